// Starts as the program does and ends as soon as its window is shown, saying "shown" on its
// standard output at that moment. With the server setting (one address or several) and a CA
// file it is the program's main window against those servers; without, a bare window of the
// same size, as the yardstick.
#include "forms/frmveilgate.h"
#include "norr/http.h"
#include "platform/style.h"
#include "platform/uipost.h"
#include "quit/quit_watch.h"
#include "startup/workers_stop.h"

#include <QApplication>
#include <QWindow>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

namespace {

std::unique_ptr<QWidget> VeilgateWindow(const char* serverURL, const char* caFile) {
    std::ifstream ca(caFile);
    std::ostringstream pem;
    pem << ca.rdbuf();
    norr::TrustOnlyCertificates(pem.str());
    TrySetStyle(QStringLiteral("Tablet Light"));
    TVeilgateServices services;
    services.ProgramFolder = [] { return std::u16string(u"/nonexistent/"); };
    services.EnginePresent = [](const std::u16string&) { return false; };
    services.MTUPass = [](int32_t) {};
    services.PostToUI = PostToUIThread;
    services.ServerURL = QString::fromUtf8(serverURL).toStdU16String();
    services.OpenAddress = [](const std::u16string&) { return true; };
    services.EndProcess = [](int) {};
    return std::make_unique<TFrmVeilgate>(std::move(services));
}

} // namespace

int main(int argc, char** argv) {
    // As in the program: the attempts an exchange left behind end before the exit clean-up.
    const TWorkersStop workersStop;
    QApplication application(argc, argv);
    std::unique_ptr<QWidget> window;
    if (argc == 3) {
        WatchQuitRequests(application);
        window = VeilgateWindow(argv[1], argv[2]);
    } else {
        window = std::make_unique<QWidget>();
        window->setFixedSize(TFrmVeilgate::DesignWidth, TFrmVeilgate::DesignHeight);
    }
    window->show();
    while (!window->windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::processEvents(); // the first paint
    std::puts("shown");
    std::fflush(stdout);
    return 0;
}
