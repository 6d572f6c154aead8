#include "startup/shell_routes_win32.h"

#include "mtu/com_apartment.h"

#include <windows.h>

#include <exdisp.h>
#include <shellapi.h>
#include <shldisp.h>
#include <shlguid.h>
#include <shlobj.h>

namespace {

// Owns one reference of a COM interface.
template <typename T> class TComRef {
public:
    TComRef() = default;
    ~TComRef() {
        if (FPointer)
            FPointer->Release();
    }
    TComRef(const TComRef&) = delete;
    TComRef& operator=(const TComRef&) = delete;
    T** Out() { return &FPointer; }
    void** OutVoid() { return reinterpret_cast<void**>(&FPointer); }
    T* operator->() const { return FPointer; }
    explicit operator bool() const { return FPointer != nullptr; }

private:
    T* FPointer = nullptr;
};

// Owns a VARIANT.
class TVariant {
public:
    TVariant() { VariantInit(&Value); }
    ~TVariant() { VariantClear(&Value); }
    TVariant(const TVariant&) = delete;
    TVariant& operator=(const TVariant&) = delete;
    VARIANT Value;
};

// The shell's automation object of the desktop window: ShellWindows finds the desktop, its
// browser's view hands out the folder view, whose application is the shell itself.
bool DesktopShell(TComRef<IShellDispatch2>& shell) {
    TComRef<IShellWindows> windows;
    if (FAILED(CoCreateInstance(CLSID_ShellWindows, nullptr, CLSCTX_LOCAL_SERVER, IID_IShellWindows,
                                windows.OutVoid())))
        return false;
    TVariant none;
    long window = 0;
    TComRef<IDispatch> desktop;
    if (windows->FindWindowSW(&none.Value, &none.Value, SWC_DESKTOP, &window, SWFO_NEEDDISPATCH,
                              desktop.Out()) != S_OK ||
        !desktop)
        return false;
    TComRef<IServiceProvider> provider;
    TComRef<IShellBrowser> browser;
    TComRef<IShellView> view;
    TComRef<IDispatch> background;
    TComRef<IShellFolderViewDual> folderView;
    TComRef<IDispatch> application;
    return SUCCEEDED(desktop->QueryInterface(IID_IServiceProvider, provider.OutVoid())) &&
           SUCCEEDED(provider->QueryService(SID_STopLevelBrowser, IID_IShellBrowser,
                                            browser.OutVoid())) &&
           SUCCEEDED(browser->QueryActiveShellView(view.Out())) && view &&
           SUCCEEDED(view->GetItemObject(SVGIO_BACKGROUND, IID_IDispatch, background.OutVoid())) &&
           SUCCEEDED(background->QueryInterface(IID_IShellFolderViewDual, folderView.OutVoid())) &&
           SUCCEEDED(folderView->get_Application(application.Out())) && application &&
           SUCCEEDED(application->QueryInterface(IID_IShellDispatch2, shell.OutVoid())) && shell;
}

} // namespace

bool OpenThroughDesktopShell(const std::u16string& address) {
    ComApartment com;
    TComRef<IShellDispatch2> shell;
    if (!DesktopShell(shell))
        return false;
    BSTR file = SysAllocString(reinterpret_cast<const wchar_t*>(address.c_str()));
    if (!file)
        return false;
    TVariant none;
    TVariant operation;
    operation.Value.vt = VT_BSTR;
    operation.Value.bstrVal = SysAllocString(L"open");
    TVariant show;
    show.Value.vt = VT_I4;
    show.Value.lVal = SW_SHOWNORMAL;
    const HRESULT result =
        shell->ShellExecute(file, none.Value, none.Value, operation.Value, show.Value);
    SysFreeString(file);
    return SUCCEEDED(result);
}

void OpenFromThisProcess(const std::u16string& address) {
    // Shown normally, no parameters and no working folder; the result is not examined.
    ShellExecuteW(nullptr, L"open", reinterpret_cast<const wchar_t*>(address.c_str()), nullptr,
                  nullptr, SW_SHOWNORMAL);
}
