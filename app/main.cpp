// The program's entry: the start-up sequence, then the message loop until the window closes.

#include "engine/architecture.h"
#include "engine/enginefile.h"
#include "forms/frmveilgate.h"
#include "mtu/system_mtu_pass.h"
#include "norr/http.h"
#include "opener/open_with_shell.h"
#include "platform/errorbox.h"
#include "platform/library_loading.h"
#include "platform/qt_arguments.h"
#include "platform/single_instance.h"
#include "platform/style.h"
#include "platform/uipost.h"
#include "quit/end_at_once.h"
#include "quit/end_switch_off.h"
#include "quit/quit_signals.h"
#include "quit/quit_watch.h"
#include "startup/get_http.h"
#include "startup/server_list.h"
#include "startup/server_settings.h"
#include "startup/workers_stop.h"

#include <QApplication>
#include <QDir>

namespace {

TVeilgateServices SystemServices(TArchitecture architecture) {
    TVeilgateServices services;
    services.ProgramFolder = [] {
        return QDir::toNativeSeparators(QCoreApplication::applicationDirPath() + u'/')
            .toStdU16String();
    };
    services.Architecture = architecture;
    services.EnginePresent = EngineFilePresent;
    services.MTUPass = RunSystemMTUPass;
    services.PostToUI = PostToUIThread;
    services.ServerURL = VeilgateServerURL;
    services.OpenAddress = OpenWithShell;
    services.EndProcess = EndProcessAtOnce;
    return services;
}

} // namespace

int main(int, char** argv) {
    LimitLibrarySearch();
    // Before any thread of ours runs: the environment is changed only while nothing reads it.
    DropQtLoadingVariables();
    // A second start only brings the first one's window to the front: it must not ask the
    // server, nor touch the engine or the adapters.
    if (!ClaimSingleInstance())
        return 0;
    // Ends the requests' workers before anything of the program's exit runs.
    const TWorkersStop workersStop;
    const TArchitecture architecture = NativeArchitecture();
    if (VeilgateServerCA[0] != '\0')
        norr::TrustOnlyCertificates(VeilgateServerCA);
    // The start-up exchange goes out first, so that its answer travels while the window is
    // built; the window's creation collects it.
    SendGetHTTPEarly(InitAnswerAddresses(VeilgateServerURL));

    // The program reads no command line of its own and hands Qt only its platform's options.
    std::vector<std::string> platformArguments = QtPlatformArguments();
    std::vector<char*> arguments{argv[0]};
    for (auto& argument : platformArguments)
        arguments.push_back(argument.data());
    arguments.push_back(nullptr);
    int argumentCount = static_cast<int>(arguments.size()) - 1;
    QApplication application(argumentCount, arguments.data());
    WatchQuitRequests(application);
    TrySetStyle(QStringLiteral("Tablet Light"));

    // Before the window is shown (the start-up exchange may be waiting) a signal becomes a
    // quit request that ends the wait; afterwards it closes the window through its guard.
    RouteQuitSignals([] {
        if (FrmVeilgate && FrmVeilgate->isVisible())
            RunHandler([] { FrmVeilgate->close(); });
        else
            PostQuitRequest();
    });
    TFrmVeilgate window(SystemServices(architecture));
    SwitchOffOnEveryEnd([] {
        if (FrmVeilgate)
            FrmVeilgate->SwitchOffAtEnd();
    });
    // A quit request taken during the start-up ends the program instead of its loop.
    if (ApplicationTerminated())
        return 0;
    ServeLaterStarts(window);
    window.show();
    application.exec();
    return 0;
}
