#include "morvane.h"

#include <QApplication>
#include <QList>
#include <QRegularExpression>
#include <QScreen>

#include <xcb/xcb.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A termination request from the system ends the program as quitting does.
extern "C" void endOnSignal(int)
{
    _exit(0);
}

// What Qt says while it opens the display. A failure there is Qt's abort with
// advice about reinstalling; the user gets one line of ours instead, and Qt's
// messages only when the display opens after all.
struct StartupMessage
{
    QtMsgType type;
    const char *category; // Qt's categories are names with static storage
    QString text;
};
QList<StartupMessage> startupMessages;

QString variable(const char *name)
{
    return qEnvironmentVariable(name);
}

// The platform Qt will try first, without its options ("xcb", "wayland" ...).
QString chosenPlatform()
{
    return variable("QT_QPA_PLATFORM").section(u';', 0, 0).section(u':', 0, 0);
}

bool qtSaid(const QString &words)
{
    for (const StartupMessage &message : std::as_const(startupMessages))
        if (message.text.contains(words))
            return true;
    return false;
}

// [host]:display[.screen], the form every X client accepts.
bool isXDisplayName(const QString &name)
{
    static const QRegularExpression form(QStringLiteral("^.*:\\d+(\\.\\d+)?$"));
    return form.match(name).hasMatch();
}

// When the server of an X display name answers but has no such screen (":0.5"),
// the name is at fault rather than the server.
QString screenProblem(const QString &display)
{
    static const QRegularExpression withScreen(QStringLiteral("^(.*:\\d+)\\.(\\d+)$"));
    const QRegularExpressionMatch match = withScreen.match(display);
    if (!match.hasMatch())
        return {};
    const QByteArray server = match.captured(1).toLocal8Bit();
    int screen = 0;
    xcb_connection_t *connection = xcb_connect(server.constData(), &screen);
    const bool answers = !xcb_connection_has_error(connection);
    const int screens = answers ? xcb_setup_roots_length(xcb_get_setup(connection)) : 0;
    xcb_disconnect(connection);
    if (!answers || match.captured(2).toInt() < screens)
        return {};
    return QStringLiteral("the X display \"%1\" answers but has no screen %2 (it has %3); "
                          "set DISPLAY to %1.0 or another screen that exists")
        .arg(match.captured(1), match.captured(2))
        .arg(screens);
}

// Why the platform could not start, and what to set. Called only once Qt has
// given up, with the platform it was asked for.
QString displayProblem(const QString &fatal)
{
    const QString display = variable("DISPLAY");
    const QString wayland = variable("WAYLAND_DISPLAY");
    const QString platform = chosenPlatform();
    if (platform == QLatin1String("xcb")) {
        if (display.isEmpty())
            return QStringLiteral("DISPLAY is not set; set it to an X display such as :0");
        if (!isXDisplayName(display)) {
            return QStringLiteral("DISPLAY=\"%1\" is not an X display name; "
                                  "set DISPLAY to one such as :0 or host:0")
                .arg(display);
        }
        const QString missingScreen = screenProblem(display);
        if (!missingScreen.isEmpty())
            return missingScreen;
        return QStringLiteral("the X display \"%1\" does not answer; "
                              "set DISPLAY to the display of a running X server")
            .arg(display);
    }
    if (platform == QLatin1String("wayland")) {
        if (qtSaid(QStringLiteral("Could not find the Qt platform plugin"))) {
            if (!display.isEmpty()) {
                return QStringLiteral("Qt has no Wayland platform here; unset QT_QPA_PLATFORM to "
                                      "run on the X display \"%1\"")
                    .arg(display);
            }
            return QStringLiteral("only a Wayland display is set (WAYLAND_DISPLAY=\"%1\") and Qt "
                                  "has no Wayland platform here; set DISPLAY to an X display "
                                  "(XWayland's, on a Wayland desktop) or install Qt's Wayland "
                                  "platform")
                .arg(wayland);
        }
        if (wayland.isEmpty()) {
            return QStringLiteral("QT_QPA_PLATFORM names Wayland but WAYLAND_DISPLAY is not set "
                                  "(and no compositor answers at wayland-0); set WAYLAND_DISPLAY "
                                  "to a running compositor's display, or unset QT_QPA_PLATFORM "
                                  "and set DISPLAY to an X display");
        }
        return QStringLiteral("the Wayland display \"%1\" does not answer; set WAYLAND_DISPLAY "
                              "to the display of a running compositor, or DISPLAY to an X display")
            .arg(wayland);
    }
    const QString said = startupMessages.isEmpty() ? fatal : startupMessages.first().text;
    return QStringLiteral("the platform \"%1\" named by QT_QPA_PLATFORM cannot start (%2); "
                          "unset QT_QPA_PLATFORM or name one that works here")
        .arg(variable("QT_QPA_PLATFORM"), said.section(u'\n', 0, 0));
}

[[noreturn]] void refuse(const QString &problem)
{
    std::fprintf(stderr, "morvane: %s\n", qPrintable(problem));
    std::fflush(stderr);
    std::_Exit(EXIT_FAILURE);
}

void collectStartupMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    // qFatal aborts once this returns; ending here keeps it from doing so.
    if (type == QtFatalMsg)
        refuse(displayProblem(text));
    // See noRuntimeDirectoryOnX().
    if (chosenPlatform() == QLatin1String("xcb") &&
        text.startsWith(QLatin1String("QStandardPaths: ")))
        return;
    startupMessages.append({type, context.category, text});
}

// The window's placement and its title-only frame are X window hints, which a
// Wayland client cannot give: on a Wayland desktop, run on X through XWayland
// whenever it is there, unless the user has chosen a platform.
void choosePlatform()
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return;
    if (!variable("DISPLAY").isEmpty())
        qputenv("QT_QPA_PLATFORM", "xcb");
    else if (!variable("WAYLAND_DISPLAY").isEmpty())
        qputenv("QT_QPA_PLATFORM", "wayland");
    else
        refuse(QStringLiteral("no display to open: neither DISPLAY nor WAYLAND_DISPLAY is set; "
                              "start it from a desktop session or set DISPLAY (such as :0)"));
}

// A Wayland display named by a bare name is a socket in the user's runtime
// directory. Without a usable one libwayland prints a line of its own and the
// connection fails, so the directory is checked first and named as the cause.
void checkWaylandRuntimeDirectory()
{
    const QString wayland = variable("WAYLAND_DISPLAY");
    if (chosenPlatform() != QLatin1String("wayland") || wayland.startsWith(u'/'))
        return;
    const QByteArray directory = qgetenv("XDG_RUNTIME_DIR");
    const QString named = QString::fromLocal8Bit(directory);
    const QString advice =
        QStringLiteral(", and the Wayland display \"%1\" lies there; set it to your private "
                       "runtime directory (mode 0700, owned by you), or set DISPLAY to an X "
                       "display")
            .arg(wayland.isEmpty() ? QStringLiteral("wayland-0") : wayland);
    if (directory.isEmpty())
        refuse(QStringLiteral("XDG_RUNTIME_DIR is not set") + advice);
    if (!directory.startsWith('/'))
        refuse(QStringLiteral("XDG_RUNTIME_DIR=\"%1\" is not an absolute path").arg(named) +
               advice);
    struct stat info = {};
    if (::stat(directory.constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        refuse(QStringLiteral("XDG_RUNTIME_DIR=\"%1\" is not a directory").arg(named) + advice);
    if (info.st_uid != ::geteuid() || (info.st_mode & 07777) != 0700) {
        refuse(QStringLiteral("XDG_RUNTIME_DIR=\"%1\" is not private (mode %2, owner uid %3)")
                   .arg(named)
                   .arg(info.st_mode & 07777, 4, 8, QLatin1Char('0'))
                   .arg(info.st_uid) +
               advice);
    }
}

// The program keeps to its window. No session bus: Qt's accessibility bridge
// opens one when the window shows (a hung bus would keep it from ever showing,
// and without one libdbus starts dbus-launch), and an address of no known
// transport fails at once, before any connection or file is tried. No input
// method, whose daemon is reached over a bus of its own: the picture area takes
// single characters. No session manager: the program keeps nothing to save, and
// the desktop still ends it through its window.
void keepToTheWindow()
{
    qputenv("DBUS_SESSION_BUS_ADDRESS", "none:");
    qunsetenv("AT_SPI_BUS_ADDRESS");
    qputenv("QT_IM_MODULE", "none");
    qunsetenv("SESSION_MANAGER");
}

// On X the program needs no runtime directory, but Qt looks for a sandbox's
// marker file in it and creates it (or a fallback under the temporary
// directory) when it is missing. Both point where no directory can be made, so
// nothing is created; Qt's complaints about that are dropped at start-up.
void noRuntimeDirectoryOnX()
{
    if (chosenPlatform() != QLatin1String("xcb"))
        return;
    qputenv("XDG_RUNTIME_DIR", "/dev/null/morvane");
    qputenv("TMPDIR", "/dev/null");
}

// Qt cannot paint on an X screen of fewer than 15 bits (a colour-mapped 8-bit
// one): the window would stay black while every paint fails with a warning.
void checkScreenDepth()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (screen && screen->depth() < 15) {
        refuse(QStringLiteral("the screen's depth is %1 bits, and the frames need at least 15 "
                              "(true colour); run it on a screen of depth 15, 16, 24 or 30")
                   .arg(screen->depth()));
    }
}

} // namespace

int main(int argc, char **)
{
    // It takes no command line, and Qt must not read its own options from one
    // (-display, -platform ...).
    if (argc > 1) {
        std::fprintf(stderr, "morvane: it takes no command line arguments; start it as "
                             "\"morvane\" alone\n");
        return 2;
    }
    static char programName[] = "morvane";
    int qtArgc = 1;
    char *qtArgv[] = {programName, nullptr};

    std::signal(SIGTERM, endOnSignal);
    std::signal(SIGHUP, endOnSignal);

    keepToTheWindow();
    choosePlatform();
    checkWaylandRuntimeDirectory();
    noRuntimeDirectoryOnX();
    const QtMessageHandler qtHandler = qInstallMessageHandler(collectStartupMessage);
    QApplication app(qtArgc, qtArgv);
    qInstallMessageHandler(qtHandler);
    for (const StartupMessage &message : std::as_const(startupMessages)) {
        const QMessageLogContext context(nullptr, 0, nullptr, message.category);
        qtHandler(message.type, context, message.text);
    }
    startupMessages.clear();
    checkScreenDepth();

    Morvane window;
    window.start();
    return app.exec();
}
