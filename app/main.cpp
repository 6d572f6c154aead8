// The program's entry: the start-up sequence, then the message loop until the window closes.

#include "engine/architecture.h"
#include "engine/enginefile.h"
#include "forms/frmveilgate.h"
#include "mtu/system_mtu_pass.h"
#include "platform/errorbox.h"
#include "platform/quitsignals.h"
#include "platform/style.h"
#include "platform/uipost.h"

#include <QApplication>
#include <QDir>
#include <QSessionManager>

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
    return services;
}

} // namespace

int main(int, char** argv) {
    const TArchitecture architecture = NativeArchitecture();
    // The program reads no command line of its own and hands none to Qt either.
    int argumentCount = 1;
    char* arguments[] = {argv[0], nullptr};
    QApplication application(argumentCount, arguments);
    TrySetStyle(QStringLiteral("Tablet Light"));

    TFrmVeilgate window(SystemServices(architecture));
    RouteQuitSignals([&window] { RunHandler([&window] { window.close(); }); });
    QObject::connect(&application, &QGuiApplication::commitDataRequest, &window,
                     [&window](QSessionManager&) { window.CloseQuery(); });
    window.show();
    application.exec();
    return 0;
}
