// The program runs with administrator (root) rights in an environment that may be a user's: an
// elevation on a standard user's desktop keeps it. Qt's variables that choose what it loads must
// not reach Qt, and a library planted where the dynamic loader looks must stay unloaded.
#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

// What a user's environment may hold for Qt, each with a value Qt can start with.
const std::pair<const char*, const char*> UsersQtVariables[] = {
    {"QT_PLUGIN_PATH", "/nonexistent"},
    {"QT_QPA_PLATFORM_PLUGIN_PATH", "/nonexistent"},
    {"QT_QPA_PLATFORM", "offscreen"},
    {"QT_QPA_PLATFORMTHEME", "veilgate-test"},
    {"QT_QPA_GENERIC_PLUGINS", "veilgate-test"},
    {"QT_QPA_FONTDIR", "/nonexistent"},
    {"QT_STYLE_OVERRIDE", "veilgate-test"},
    {"QT_IM_MODULE", "veilgate-test"},
    {"QT_IM_MODULES", "veilgate-test"},
    {"QT_OPENGL", "software"},
    {"QT_OPENGL_DLL", "veilgate-test"},
    {"QT_XCB_GL_INTEGRATION", "none"},
    {"QT_WAYLAND_SHELL_INTEGRATION", "veilgate-test"},
    {"QT_WAYLAND_CLIENT_BUFFER_INTEGRATION", "veilgate-test"},
    {"QT_WAYLAND_DECORATION", "veilgate-test"},
    {"QT_DEBUG_PLUGINS", "0"},
    {"QT_LOAD_TESTABILITY", "1"},
};

const QString PlantedLoaded = QStringLiteral("planted library loaded");

// The probe's output lines, started as the user's environment would start the program.
QStringList ProbeOutput(bool keepVariables) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QStringList arguments;
    if (keepVariables)
        arguments.append(QStringLiteral("--keep"));
    for (const auto& [name, value] : UsersQtVariables) {
        environment.insert(QString::fromLatin1(name), QString::fromLatin1(value));
        arguments.append(QString::fromLatin1(name));
    }
    // On Linux the planted library's folder is one the loader searches; on Windows it lies
    // beside the probe, in the program's own folder.
    environment.insert(QStringLiteral("LD_LIBRARY_PATH"), QStringLiteral(PLANTED_FOLDER));
    QProcess probe;
    probe.setProcessEnvironment(environment);
    probe.start(QStringLiteral(QT_LOADING_PROBE), arguments);
    EXPECT_TRUE(probe.waitForFinished(60000)) << probe.errorString().toStdString();
    EXPECT_TRUE(probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0)
        << probe.readAllStandardError().toStdString();
    // Windows ends the probe's lines with a carriage return too.
    return QString::fromUtf8(probe.readAllStandardOutput())
        .remove(u'\r')
        .split(u'\n', Qt::SkipEmptyParts);
}

TEST(QtLoadingVariables, NoneReachesQtAndNoPlantedLibraryIsLoaded) {
    // Without the program's drop, Qt sees them all and loads what was planted: the probe would
    // tell.
    const QStringList kept = ProbeOutput(true);
    EXPECT_TRUE(kept.contains(PlantedLoaded)) << kept.join(u' ').toStdString();
    EXPECT_EQ(kept.size(), std::size(UsersQtVariables) + 1) << kept.join(u' ').toStdString();

    const QStringList dropped = ProbeOutput(false);
    EXPECT_TRUE(dropped.isEmpty()) << dropped.join(u' ').toStdString();
}

} // namespace
