#include "framelist.h"
#include "imageholder.h"
#include "morvane.h"
#include "picturearea.h"

#include <QtTest>

// The window as built. Playback, an endless loop, never starts here: no test
// but placementAtActivation shows the window, and that one holds back the call
// that would start it.
class TestMorvane : public QObject
{
    Q_OBJECT

private slots:
    void titleAndFrame();
    void pictureArea();
    void scale_data();
    void scale();
    void holdersCarryTheirFrames();
    void holderPictureIsShared();
    void unknownHolderIsAnError();
    void frameIsDrawnUnscaledInsideTheBorder();
    void runTimeErrorEndsTheProgram();
    void placementAtActivation_data();
    void placementAtActivation();
};

namespace {

QImage frameFile(int frame)
{
    const std::string_view name = framelist::files[std::size_t(frame)];
    return QImage(QStringLiteral(":/frames/") + QLatin1String(name.data(), qsizetype(name.size())));
}

} // namespace

void TestMorvane::titleAndFrame()
{
    Morvane window;
    const QString title = window.windowTitle();
    QCOMPARE(title.size(), 73);
    QCOMPARE(title, QStringLiteral("BRISMOLT Kestrune Quindle") + QString(9, u' ') +
                        QStringLiteral("Use: + - / * mouse , .") + QString(6, u' ') +
                        QStringLiteral("ESC to Quit"));

    const Qt::WindowFlags flags = window.windowFlags();
    QVERIFY(flags & Qt::WindowTitleHint);
    QVERIFY(flags & Qt::CustomizeWindowHint);
    for (Qt::WindowType button : {Qt::WindowCloseButtonHint, Qt::WindowMinimizeButtonHint,
                                  Qt::WindowMaximizeButtonHint, Qt::WindowSystemMenuHint})
        QVERIFY2(!(flags & button), "no button and no system menu in the title bar");

    QCOMPARE(window.size(), QSize(453, 502));
    QCOMPARE(window.minimumSize(), QSize(453, 502));
    QCOMPARE(window.maximumSize(), QSize(453, 502));
}

void TestMorvane::pictureArea()
{
    Morvane window;
    PictureArea *area = window.picture1();
    QCOMPARE(area->objectName(), QStringLiteral("Picture1"));
    QCOMPARE(area->parentWidget(), &window);
    QCOMPARE(area->geometry(), QRect(0, 0, 453, 768));
    QCOMPARE(area->frameWidth(), 2);
    QCOMPARE(area->frameShadow(), QFrame::Sunken);
    QCOMPARE(area->contentsRect(), QRect(2, 2, 449, 764));
    QVERIFY(area->picture().isNull());

    // The picture area is the only control that can take the keyboard focus.
    QCOMPARE(window.focusWidget(), area);
    for (const QWidget *child : window.findChildren<QWidget *>())
        if (child != area)
            QCOMPARE(child->focusPolicy(), Qt::NoFocus);
}

void TestMorvane::scale_data()
{
    QTest::addColumn<QPointF>("local");
    QTest::addColumn<float>("x");
    QTest::addColumn<float>("y");

    // Local positions are the area's own pixels; the inner area starts at (2, 2).
    QTest::newRow("top-left inner pixel") << QPointF(2, 2) << 0.0f << 0.0f;
    QTest::newRow("bottom-right pixel inside the window")
        << QPointF(450, 501) << float(14.88282f * 448.0 / 449) << 19.4921875f;
    QTest::newRow("centre of the window")
        << QPointF(226, 251) << float(14.88282f * 224.0 / 449) << float(249 * 0.0390625);
    QTest::newRow("first row below the window") << QPointF(2, 502) << 0.0f << 19.53125f;
    QTest::newRow("far corner of the inner area") << QPointF(451, 766) << 14.88282f << 29.84375f;
    QTest::newRow("on the border, left of the inner area")
        << QPointF(0, 2) << float(14.88282f * -2.0 / 449) << 0.0f;
}

void TestMorvane::scale()
{
    QFETCH(QPointF, local);
    QFETCH(float, x);
    QFETCH(float, y);
    const QPointF scaled = PictureArea::toScale(local);
    QCOMPARE(float(scaled.x()), x);
    QCOMPARE(float(scaled.y()), y);
}

void TestMorvane::holdersCarryTheirFrames()
{
    Morvane window;
    for (int frame = 0; frame < framelist::count; ++frame) {
        const QString name = QStringLiteral("Image%1").arg(frame + 1);
        const auto *holder = window.picture1()->findChild<ImageHolder *>(name);
        QVERIFY2(holder, qPrintable(name));
        QVERIFY(holder->isHidden());
        QCOMPARE(holder->geometry(), QRect(2, 2, 450, 500));
        QVERIFY(holder->picture());
        const QImage carried = holder->picture()->pixmap.toImage();
        QCOMPARE(carried.size(), QSize(450, 500));
        QCOMPARE(carried, frameFile(frame).convertToFormat(carried.format()));
    }
    QCOMPARE(window.picture1()->findChildren<ImageHolder *>().size(), framelist::count);
}

void TestMorvane::holderPictureIsShared()
{
    Morvane window;
    const PictureRef picture = window.holderPicture("Image7");
    const auto *holder = window.picture1()->findChild<ImageHolder *>("Image7");
    QCOMPARE(picture.get(), holder->picture().get());
}

void TestMorvane::unknownHolderIsAnError()
{
    Morvane window;
    QVERIFY_THROWS_EXCEPTION(RuntimeError, window.holderPicture("Image16"));
    QVERIFY_THROWS_EXCEPTION(RuntimeError, window.holderPicture("Image0"));
}

void TestMorvane::frameIsDrawnUnscaledInsideTheBorder()
{
    Morvane window;
    QVERIFY(window.assignPicture(window.holderPicture("Image1")));
    QCOMPARE(window.picture1()->geometry(), QRect(0, 0, 453, 768));

    const QImage shot = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shot.size(), QSize(453, 502));
    const QImage frame = frameFile(0).convertToFormat(QImage::Format_RGB32);
    for (int row = 0; row < 500; ++row)
        for (int column = 0; column < 449; ++column)
            if (shot.pixel(column + 2, row + 2) != frame.pixel(column, row))
                QFAIL(qPrintable(QStringLiteral("frame pixel %1,%2 differs").arg(column).arg(row)));

    // The border stays the border: each of its lines is one colour from end to
    // end, so the frame's last column (and anything else) never spills onto it.
    auto uniform = [&](QPoint from, QPoint step, int count) {
        for (int i = 1; i < count; ++i)
            if (shot.pixel(from + i * step) != shot.pixel(from))
                return false;
        return true;
    };
    for (int column : {0, 1, 451, 452})
        QVERIFY2(uniform({column, 2}, {0, 1}, 500), qPrintable(QString::number(column)));
    for (int row : {0, 1})
        QVERIFY2(uniform({2, row}, {1, 0}, 449), qPrintable(QString::number(row)));
}

// The error report ends the process, so the window that fails runs in a child:
// this same test program, started again for this one function.
void TestMorvane::runTimeErrorEndsTheProgram()
{
    if (qEnvironmentVariableIsSet("MORVANE_FAILING_CHILD")) {
        Morvane window;
        // A button held lets positions far outside the area through; this one
        // makes a frame delay beyond the range of a single-precision float.
        QMouseEvent move(QEvent::MouseMove, QPointF(1e20, 1e20), QPointF(1e20, 1e20), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window.picture1(), &move);
        QFAIL("the program went on after a run-time error");
    }

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("MORVANE_FAILING_CHILD"), QStringLiteral("1"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("runTimeErrorEndsTheProgram")});
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 1);
    const QByteArray err = child.readAllStandardError();
    QVERIFY2(err.contains("morvane: run-time error: Floating-point error"), err.constData());
    QVERIFY2(!child.readAllStandardOutput().contains("FAIL!"), "the child test failed");
}

void TestMorvane::placementAtActivation_data()
{
    QTest::addColumn<QPoint>("moveBy"); // (0, 0): left where start() put it
    QTest::newRow("not moved: centred with its frame") << QPoint(0, 0);
    QTest::newRow("moved by the user: stays") << QPoint(-60, 40);
}

// start() centres the client area before any frame is known; the first
// activation centres the whole frame, unless the user has moved the window
// since. The offscreen platform gives windows a thin frame once they are shown.
void TestMorvane::placementAtActivation()
{
    QFETCH(QPoint, moveBy);

    // The activation queues the endless playback loop; it is held back here
    // and counted instead.
    int playbackCalls = 0;
    struct HoldBack : QObject
    {
        int &calls;
        explicit HoldBack(int &calls) : calls(calls) {}
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() != QEvent::MetaCall)
                return false;
            ++calls;
            return true;
        }
    } holdBack(playbackCalls);

    Morvane window;
    window.installEventFilter(&holdBack);
    window.start();
    const QRect screenArea = window.screen()->availableGeometry();
    QVERIFY2(window.frameGeometry().size() != window.size(), "no frame to centre");
    const QPoint shownAt = window.pos();
    if (!moveBy.isNull())
        window.move(shownAt + moveBy);

    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(&window, &activate);
    QCoreApplication::processEvents();
    QCOMPARE(playbackCalls, 1);

    if (moveBy.isNull()) {
        // start() centred the client area; now the frame around it is centred,
        // to the pixel or so that halving odd sizes leaves.
        const QRect outer = window.frameGeometry();
        QVERIFY(window.pos() != shownAt);
        const QPoint margin = outer.topLeft() - screenArea.topLeft();
        QVERIFY(qAbs(margin.x() * 2 + outer.width() - screenArea.width()) <= 3);
        QVERIFY(qAbs(margin.y() * 2 + outer.height() - screenArea.height()) <= 3);
    } else {
        QCOMPARE(window.pos(), shownAt + moveBy);
    }

    // Focus that comes back must not start a second loop.
    QCoreApplication::sendEvent(&window, &activate);
    QCoreApplication::processEvents();
    QCOMPARE(playbackCalls, 1);
}

QTEST_MAIN(TestMorvane)
#include "tst_morvane.moc"
