// The real program on desktops that are not what it would wish for: a session
// bus that hangs, no session bus at all, no runtime directory. It shows its
// window and plays all the same, and touches nothing outside its window: it
// starts no other program and creates no file or directory. Run through
// x11-session.sh, like the window tests.

#include "x11player.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {

// The window is up and start play runs: a frame, and then another.
bool playing(const Player &p)
{
    const int first = p.waitForFrame();
    return first >= 0 && p.waitForChange(first) >= 0;
}

// Escape ends the player with status 0.
bool endsOnEscape(Player &p)
{
    return p.escape() && p.process.waitForFinished(Deadline) &&
           p.process.exitStatus() == QProcess::NormalExit && p.process.exitCode() == 0;
}

} // namespace

class DesktopX11Test : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void hungBus_data();
    void hungBus();
    void nothingOutside_data();
    void nothingOutside();

private:
    FrameBank bank;
};

void DesktopX11Test::initTestCase()
{
    const QString problem = bank.load();
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void DesktopX11Test::hungBus_data()
{
    QTest::addColumn<QString>("variable");
    // Qt's accessibility bridge asks the session bus for the accessibility bus,
    // or goes to the latter straight away when the desktop names it.
    QTest::newRow("session bus") << QStringLiteral("DBUS_SESSION_BUS_ADDRESS");
    QTest::newRow("accessibility bus") << QStringLiteral("AT_SPI_BUS_ADDRESS");
}

// A bus daemon that accepts connections and then never answers, as a stuck
// daemon after a suspend does.
void DesktopX11Test::hungBus()
{
    QFETCH(QString, variable);

    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const QString address = QStringLiteral("unix:path=") + scratch.filePath(QStringLiteral("bus"));
    const ToolResult daemon = runTool(
        QStringLiteral("dbus-daemon"),
        {QStringLiteral("--session"), QStringLiteral("--fork"), QStringLiteral("--print-pid=1"),
         QStringLiteral("--address=") + address, QStringLiteral("--nopidfile")});
    QVERIFY2(daemon.finished && daemon.exitCode == 0, qPrintable(daemon.err));
    const pid_t daemonPid = daemon.out.trimmed().toInt();
    QVERIFY2(daemonPid > 0, qPrintable(daemon.out));
    ::kill(daemonPid, SIGSTOP);
    const auto endDaemon = qScopeGuard([daemonPid] {
        ::kill(daemonPid, SIGKILL);
        ::kill(daemonPid, SIGCONT);
    });

    Player p(bank);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(variable, address);
    p.process.setProcessEnvironment(env);
    PLAYER_VERIFY(p, p.start());
    QVERIFY(playing(p));
    QVERIFY(endsOnEscape(p));
}

void DesktopX11Test::nothingOutside_data()
{
    QTest::addColumn<bool>("runtimeDirectoryNamed");
    // Without XDG_RUNTIME_DIR, Qt falls back to one under TMPDIR.
    QTest::newRow("no runtime directory") << false;
    QTest::newRow("a runtime directory that is missing") << true;
}

// No session bus: libdbus would start dbus-launch from PATH, which outlives the
// program, and Qt would create the runtime directory it looks in.
void DesktopX11Test::nothingOutside()
{
    QFETCH(bool, runtimeDirectoryNamed);

    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const QDir place(scratch.path());
    QVERIFY(place.mkdir(QStringLiteral("bin")) && place.mkdir(QStringLiteral("tmp")));
    // Any program of these names that the player starts leaves a mark.
    const QString marks = place.filePath(QStringLiteral("started"));
    for (const char *name : {"dbus-launch", "dbus-daemon", "ibus-daemon"}) {
        QFile stub(place.filePath(QStringLiteral("bin/") + QLatin1String(name)));
        QVERIFY(stub.open(QIODevice::WriteOnly));
        stub.write("#!/bin/sh\necho \"$0 $*\" >>'" + marks.toLocal8Bit() + "'\n");
        stub.close();
        QVERIFY(stub.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    Player p(bank);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    env.remove(QStringLiteral("AT_SPI_BUS_ADDRESS"));
    env.insert(QStringLiteral("PATH"),
               place.filePath(QStringLiteral("bin")) + u':' + env.value(QStringLiteral("PATH")));
    env.insert(QStringLiteral("TMPDIR"), place.filePath(QStringLiteral("tmp")));
    if (runtimeDirectoryNamed)
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), place.filePath(QStringLiteral("runtime")));
    else
        env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    p.process.setProcessEnvironment(env);
    PLAYER_VERIFY(p, p.start());
    // The bus was started half a second after the window showed; two frames
    // at the start pace give it four times as long.
    QVERIFY(playing(p));
    QVERIFY(playing(p));
    QVERIFY(endsOnEscape(p));

    QFile started(marks);
    if (started.open(QIODevice::ReadOnly))
        QFAIL(qPrintable("it started: " + QString::fromLocal8Bit(started.readAll())));
    QVERIFY2(!place.exists(QStringLiteral("runtime")), "it created the runtime directory");
    QVERIFY2(QDir(place.filePath(QStringLiteral("tmp")))
                 .isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             "it created something in TMPDIR");
    // Nor does it say anything about a runtime directory it does not need.
    const QByteArray err = p.process.readAllStandardError();
    QVERIFY2(err.isEmpty(), err.constData());
}

QTEST_MAIN(DesktopX11Test)
#include "tst_desktop_x11.moc"
