#include "opener/desktop_shell_win32.h"

#include "com/com_apartment.h"
#include "com/com_objects.h"

#include <windows.h>

#include <exdisp.h>
#include <shldisp.h>
#include <shlguid.h>
#include <shlobj.h>

namespace {

// The shell's automation object of the desktop window: ShellWindows finds the desktop, its
// browser's view hands out the folder view, whose application is the shell itself.
bool DesktopShell(ComPtr<IShellDispatch2>& shell) {
    ComPtr<IShellWindows> windows;
    if (FAILED(CoCreateInstance(CLSID_ShellWindows, nullptr, CLSCTX_LOCAL_SERVER, IID_IShellWindows,
                                windows.OutVoid())))
        return false;
    Variant none;
    long window = 0;
    ComPtr<IDispatch> desktop;
    if (windows->FindWindowSW(none.Out(), none.Out(), SWC_DESKTOP, &window, SWFO_NEEDDISPATCH,
                              desktop.Out()) != S_OK ||
        !desktop.Get())
        return false;
    ComPtr<IServiceProvider> provider;
    ComPtr<IShellBrowser> browser;
    ComPtr<IShellView> view;
    ComPtr<IDispatch> background;
    ComPtr<IShellFolderViewDual> folderView;
    ComPtr<IDispatch> application;
    return SUCCEEDED(desktop->QueryInterface(IID_IServiceProvider, provider.OutVoid())) &&
           SUCCEEDED(provider->QueryService(SID_STopLevelBrowser, IID_IShellBrowser,
                                            browser.OutVoid())) &&
           SUCCEEDED(browser->QueryActiveShellView(view.Out())) && view.Get() &&
           SUCCEEDED(view->GetItemObject(SVGIO_BACKGROUND, IID_IDispatch, background.OutVoid())) &&
           SUCCEEDED(background->QueryInterface(IID_IShellFolderViewDual, folderView.OutVoid())) &&
           SUCCEEDED(folderView->get_Application(application.Out())) && application.Get() &&
           SUCCEEDED(application->QueryInterface(IID_IShellDispatch2, shell.OutVoid())) &&
           shell.Get();
}

} // namespace

bool OpenThroughDesktopShell(const std::u16string& address) {
    ComApartment com;
    ComPtr<IShellDispatch2> shell;
    if (!DesktopShell(shell))
        return false;
    BSTR file = SysAllocString(reinterpret_cast<const wchar_t*>(address.c_str()));
    if (!file)
        return false;
    Variant none;
    Variant operation;
    operation.Out()->vt = VT_BSTR;
    operation.Out()->bstrVal = SysAllocString(L"open");
    Variant show;
    show.Out()->vt = VT_I4;
    show.Out()->lVal = SW_SHOWNORMAL;
    const HRESULT result =
        shell->ShellExecute(file, none.Value(), none.Value(), operation.Value(), show.Value());
    SysFreeString(file);
    return SUCCEEDED(result);
}
