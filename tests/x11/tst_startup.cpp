// How the real program meets displays it cannot use: one line on stderr and
// status 1. It never gets as far as a window, so no X server is needed.

#include "x11player.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

namespace {

// An X display number that no server on this machine holds.
QString freeDisplay()
{
    for (int number = 190; number < 300; ++number) {
        if (!QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)) &&
            !QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)))
            return QStringLiteral(":%1").arg(number);
    }
    return {};
}

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void displayCases_data();
    void displayCases();
};

void TestStartup::displayCases_data()
{
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<QString>("line");

    QTest::newRow("nothing set") << QStringList{}
                                 << QStringLiteral("neither DISPLAY nor WAYLAND_DISPLAY is set");
    QTest::newRow("an X display that does not answer")
        << QStringList{QStringLiteral("DISPLAY=") + freeDisplay()}
        << QStringLiteral("X display \":\\d+\" does not answer; set DISPLAY");
    QTest::newRow("a malformed DISPLAY")
        << QStringList{QStringLiteral("DISPLAY=garbage")}
        << QStringLiteral("DISPLAY=\"garbage\" is not an X display name");
    // Without Qt's Wayland platform the line says so; with it, the compositor
    // is missing. Either way it names what to set.
    QTest::newRow("only a Wayland display")
        << QStringList{QStringLiteral("WAYLAND_DISPLAY=morvane-no-such-compositor")}
        << QStringLiteral("morvane-no-such-compositor.*set (DISPLAY|WAYLAND_DISPLAY)");
    QTest::newRow("a platform that does not exist")
        << QStringList{QStringLiteral("QT_QPA_PLATFORM=nonesuch"), QStringLiteral("DISPLAY=:0")}
        << QStringLiteral("\"nonesuch\" named by QT_QPA_PLATFORM cannot start");
}

void TestStartup::displayCases()
{
    QFETCH(QStringList, environment);
    QFETCH(QString, line);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"})
        env.remove(QLatin1String(name));
    for (const QString &setting : environment)
        env.insert(setting.section(u'=', 0, 0), setting.section(u'=', 1));
    QVERIFY2(!env.value(QStringLiteral("DISPLAY"), QStringLiteral("x")).endsWith(u':'),
             "no free X display number");

    QProcess player;
    player.setProcessEnvironment(env);
    player.start(QStringLiteral(MORVANE_PROGRAM), {});
    QVERIFY(player.waitForStarted(Deadline));
    if (!player.waitForFinished(Deadline)) {
        player.kill();
        player.waitForFinished();
        QFAIL("the player did not end");
    }
    const QString err = QString::fromUtf8(player.readAllStandardError());
    QVERIFY2(player.exitStatus() == QProcess::NormalExit, qPrintable("it crashed: " + err));
    QCOMPARE(player.exitCode(), 1);
    QVERIFY2(err.endsWith(u'\n') && err.count(u'\n') == 1, qPrintable("not one line: " + err));
    const QRegularExpression wanted(QStringLiteral("^morvane: .*") + line);
    QVERIFY2(wanted.match(err).hasMatch(), qPrintable(err));
    QVERIFY(player.readAllStandardOutput().isEmpty());
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
