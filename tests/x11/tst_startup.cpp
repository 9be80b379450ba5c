// How the real program meets starts that cannot work: one line on stderr that
// names the cause, and status 1 (2 for a command line, which it never takes).
// The X rows use servers of their own, started here without a window manager.

#include "x11player.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// An X display number that no server on this machine holds.
QString freeDisplay()
{
    // Takes the first number from 190 to 299 whose socket under /tmp/.X11-unix and whose lock file
    // under /tmp are both absent, so a row aimed at it finds no server listening.
    for (int number = 190; number < 300; ++number) {
        if (!QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)) &&
            !QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)))
            return QStringLiteral(":%1").arg(number);
    }
    // Empty when all 110 numbers are held; initTestCase turns that into a failure.
    return {};
}

// An Xvfb of the given depth on a display it picks itself; its name, or an
// empty string when it did not start. Without -noreset the server resets when
// its last client leaves, and refuses connections for a moment: the player,
// which connects twice to tell a missing screen, would find it away.
QString startXvfb(QProcess &server, int depth)
{
    // With -displayfd 1 Xvfb chooses a free display itself and writes its number, ending in a
    // newline, to its standard output; -nolisten tcp leaves only the local socket.
    server.start(QStringLiteral("Xvfb"),
                 {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                  QStringLiteral("0"), QStringLiteral("640x480x%1").arg(depth),
                  QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset")});
    QString number;
    // The number may arrive over several reads, so output is gathered until a newline shows or the
    // server has already exited.
    pollUntil(
        [&] {
            server.waitForReadyRead(100);
            number += QString::fromLatin1(server.readAllStandardOutput());
            return number.contains(u'\n') || server.state() == QProcess::NotRunning;
        },
        Deadline, 0);
    // A reply of "191\n" becomes ":191"; a server that died before writing gives an empty string.
    number = number.trimmed();
    return number.isEmpty() ? QString() : u':' + number;
}

} // namespace

// Runs the player under one environment and argument list per row and checks its status and single
// stderr line; the two Xvfb servers and the directories serve every row.
class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void refusals_data();
    void refusals();

private:
    // Holds the runtime and open directories; "missing" is a path inside it that is never created.
    QTemporaryDir scratch;
    // Depth 24 and depth 8 servers, started in initTestCase and stopped in cleanupTestCase.
    QProcess trueColour;
    QProcess colourMapped;
    // Stand for these in the table's settings and lines.
    QHash<QString, QString> places;
};

void TestStartup::initTestCase()
{
    QVERIFY(scratch.isValid());
    const QString runtime = scratch.filePath(QStringLiteral("runtime"));
    const QString open = scratch.filePath(QStringLiteral("open"));
    const QFile::Permissions owner = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    const QFile::Permissions others =
        QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    // Mode 0700, private to the owner, so rows that keep it get past the runtime directory checks.
    QVERIFY(QDir().mkdir(runtime) && QFile::setPermissions(runtime, owner));
    // Mode 0755, which the "others can read" row expects the player to report.
    QVERIFY(QDir().mkdir(open) && QFile::setPermissions(open, owner | others));
    places.insert(QStringLiteral("$RUNTIME"), runtime);
    places.insert(QStringLiteral("$OPEN"), open);
    places.insert(QStringLiteral("$MISSING"), scratch.filePath(QStringLiteral("missing")));
    places.insert(QStringLiteral("$FREE"), freeDisplay());
    QVERIFY2(!places.value(QStringLiteral("$FREE")).isEmpty(), "no free X display number");
    // Both servers start before either result is checked, so the second still runs when the first
    // fails.
    places.insert(QStringLiteral("$X24"), startXvfb(trueColour, 24));
    places.insert(QStringLiteral("$X8"), startXvfb(colourMapped, 8));
    QVERIFY2(!places.value(QStringLiteral("$X24")).isEmpty(), "Xvfb did not start");
    QVERIFY2(!places.value(QStringLiteral("$X8")).isEmpty(), "Xvfb did not start at depth 8");
}

void TestStartup::cleanupTestCase()
{
    // terminate sends SIGTERM; waitForFinished then waits for each server to go.
    for (QProcess *server : {&trueColour, &colourMapped}) {
        server->terminate();
        server->waitForFinished();
    }
}

void TestStartup::refusals_data()
{
    QTest::addColumn<QStringList>("settings"); // NAME=value, or -NAME to unset it
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    // With $X24 as ":191", the setting "DISPLAY=$X24.5" becomes DISPLAY=":191.5".
    QTest::addColumn<QString>("line"); // a pattern; $NAMES stand for initTestCase's places

    // Every row but those about the runtime directory has a private one.
    QTest::newRow("nothing set") << QStringList{} << QStringList{} << 1
                                 << QStringLiteral("neither DISPLAY nor WAYLAND_DISPLAY is set");
    QTest::newRow("an X display that does not answer")
        << QStringList{QStringLiteral("DISPLAY=$FREE")} << QStringList{} << 1
        << QStringLiteral("the X display \"$FREE\" does not answer; set DISPLAY");
    QTest::newRow("a malformed DISPLAY")
        << QStringList{QStringLiteral("DISPLAY=garbage")} << QStringList{} << 1
        << QStringLiteral("DISPLAY=\"garbage\" is not an X display name");
    // Screen 5 on a server started with screen 0 alone; the parentheses are escaped because the
    // line is a regular expression.
    QTest::newRow("an X screen that does not exist")
        << QStringList{QStringLiteral("DISPLAY=$X24.5")} << QStringList{} << 1
        << QStringLiteral("the X display \"$X24\" answers but has no screen 5 \\(it has 1\\)");
    QTest::newRow("an 8-bit X screen, no runtime directory")
        << QStringList{QStringLiteral("DISPLAY=$X8"), QStringLiteral("-XDG_RUNTIME_DIR")}
        << QStringList{} << 1 << QStringLiteral("the screen's depth is 8 bits");
    QTest::newRow("only a Wayland display, no compositor")
        << QStringList{QStringLiteral("WAYLAND_DISPLAY=morvane-no-such-compositor")}
        << QStringList{} << 1
        << QStringLiteral("the Wayland display \"morvane-no-such-compositor\" does not answer; "
                          "set WAYLAND_DISPLAY");
    QTest::newRow("only a Wayland display, no runtime directory")
        << QStringList{QStringLiteral("WAYLAND_DISPLAY=wl-x"), QStringLiteral("-XDG_RUNTIME_DIR")}
        << QStringList{} << 1
        << QStringLiteral("XDG_RUNTIME_DIR is not set, and the Wayland "
                          "display \"wl-x\" lies there");
    QTest::newRow("only a Wayland display, a runtime directory that is missing")
        << QStringList{QStringLiteral("WAYLAND_DISPLAY=wl-x"),
                       QStringLiteral("XDG_RUNTIME_DIR=$MISSING")}
        << QStringList{} << 1 << QStringLiteral("XDG_RUNTIME_DIR=\"$MISSING\" is not a directory");
    // The pattern stops before the closing parenthesis, so the player may add more after the mode.
    QTest::newRow("only a Wayland display, a runtime directory that others can read")
        << QStringList{QStringLiteral("WAYLAND_DISPLAY=wl-x"),
                       QStringLiteral("XDG_RUNTIME_DIR=$OPEN")}
        << QStringList{} << 1
        << QStringLiteral("XDG_RUNTIME_DIR=\"$OPEN\" is not private \\(mode 0755");
    QTest::newRow("Wayland asked for, no Wayland display")
        << QStringList{QStringLiteral("QT_QPA_PLATFORM=wayland")} << QStringList{} << 1
        << QStringLiteral("QT_QPA_PLATFORM names Wayland but WAYLAND_DISPLAY is not set");
    QTest::newRow("a platform that does not exist")
        << QStringList{QStringLiteral("QT_QPA_PLATFORM=nonesuch"), QStringLiteral("DISPLAY=:0")}
        << QStringList{} << 1
        << QStringLiteral("\"nonesuch\" named by QT_QPA_PLATFORM cannot start");
    // Qt's own options must not reach Qt: this display answers.
    QTest::newRow("a display named on the command line")
        << QStringList{} << QStringList{QStringLiteral("-display"), QStringLiteral("$X24")} << 2
        << QStringLiteral("it takes no command line arguments");
    // Even with a display that answers, any argument at all ends the player with status 2.
    QTest::newRow("any argument") << QStringList{QStringLiteral("DISPLAY=$X24")}
                                  << QStringList{QStringLiteral("--help")} << 2
                                  << QStringLiteral("it takes no command line arguments");
}

void TestStartup::refusals()
{
    QFETCH(QStringList, settings);
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, line);

    // Each $NAME is swapped for its value; in a pattern the value is escaped first, so the dot in
    // ":191.5" or characters in a path match only themselves.
    const auto placed = [&](QString text, bool asPattern) {
        for (auto place = places.cbegin(); place != places.cend(); ++place)
            text.replace(place.key(),
                         asPattern ? QRegularExpression::escape(place.value()) : place.value());
        return text;
    };
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The caller's own desktop settings are dropped so that only the row decides which platform
    // the player tries.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"})
        env.remove(QLatin1String(name));
    // Set before the row's settings, so a row's "-XDG_RUNTIME_DIR" or its own value overrides this
    // private directory.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), places.value(QStringLiteral("$RUNTIME")));
    // "-NAME" unsets a variable; otherwise the name ends at the first '=' and the rest, with
    // places filled in, is the value.
    for (const QString &setting : std::as_const(settings)) {
        if (setting.startsWith(u'-'))
            env.remove(setting.mid(1));
        else
            env.insert(setting.section(u'=', 0, 0), placed(setting.section(u'=', 1), false));
    }
    // Arguments take places as well, such as "$X24" after "-display".
    for (QString &argument : arguments)
        argument = placed(argument, false);

    QProcess player;
    player.setProcessEnvironment(env);
    player.start(QStringLiteral(MORVANE_PROGRAM), arguments);
    QVERIFY(player.waitForStarted(Deadline));
    // A player that hangs is killed and reaped before the failure, so it does not outlive the row.
    if (!player.waitForFinished(Deadline)) {
        player.kill();
        player.waitForFinished();
        QFAIL("the player did not end");
    }
    const QString err = QString::fromUtf8(player.readAllStandardError());
    QVERIFY2(player.exitStatus() == QProcess::NormalExit, qPrintable("it crashed: " + err));
    QCOMPARE(player.exitCode(), status);
    // Exactly one newline, and it is the last character: one complete line and nothing more.
    QVERIFY2(err.endsWith(u'\n') && err.count(u'\n') == 1, qPrintable("not one line: " + err));
    // Anchored at the start to the "morvane: " prefix but not at the end, so the row's text must
    // appear somewhere after it.
    const QRegularExpression wanted(QStringLiteral("^morvane: .*") + placed(line, true));
    QVERIFY2(wanted.match(err).hasMatch(), qPrintable(err));
    // A refusal goes only to standard error.
    QVERIFY(player.readAllStandardOutput().isEmpty());
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
