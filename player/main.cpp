#include "morvane.h"

#include <QApplication>
#include <QList>
#include <QRegularExpression>

#include <csignal>
#include <cstdio>
#include <cstdlib>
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

// Why the platform could not start, and what to set. Called only once Qt has
// given up, with the platform it was asked for.
QString displayProblem(const QString &fatal)
{
    const QString display = variable("DISPLAY");
    const QString wayland = variable("WAYLAND_DISPLAY");
    const QString platform = variable("QT_QPA_PLATFORM").section(u';', 0, 0).section(u':', 0, 0);
    if (platform == QLatin1String("xcb")) {
        if (display.isEmpty())
            return QStringLiteral("DISPLAY is not set; set it to an X display such as :0");
        if (!isXDisplayName(display)) {
            return QStringLiteral("DISPLAY=\"%1\" is not an X display name; "
                                  "set DISPLAY to one such as :0 or host:0")
                .arg(display);
        }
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

} // namespace

int main(int argc, char *argv[])
{
    std::signal(SIGTERM, endOnSignal);
    std::signal(SIGHUP, endOnSignal);

    choosePlatform();
    const QtMessageHandler qtHandler = qInstallMessageHandler(collectStartupMessage);
    QApplication app(argc, argv);
    qInstallMessageHandler(qtHandler);
    for (const StartupMessage &message : std::as_const(startupMessages)) {
        const QMessageLogContext context(nullptr, 0, nullptr, message.category);
        qtHandler(message.type, context, message.text);
    }
    startupMessages.clear();

    Morvane window;
    window.start();
    return app.exec();
}
