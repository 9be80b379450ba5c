#include "morvane.h"
#include "picturearea.h"

#include <QtTest>

#include <memory>

// The picture area's input, met as the program builds it: inside a shown
// Morvane window, mostly fed through the window as the platform feeds it, so
// keys go to the focus widget, presses grab the pointer and double clicks are
// made by Qt itself from their timing.
class TestPictureArea : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void keys_data();
    void keys();
    void tabKeepsTheFocus();
    void click_data();
    void click();
    void releaseWithoutPressIsNoClick();
    void doubleClick();
    void move_data();
    void move();
    void moveThroughTheWindow_data();
    void moveThroughTheWindow();

private:
    struct Move
    {
        qint16 button;
        qint16 shift;
        float x;
        float y;
    };

    // Showing the window activates it, which queues the endless playback loop;
    // this holds that call back.
    struct HoldBackPlayback : QObject
    {
        bool eventFilter(QObject *, QEvent *event) override
        {
            return event->type() == QEvent::MetaCall;
        }
    };

    PictureArea *area() const { return window->picture1(); }
    QWindow *handle() const { return window->windowHandle(); }

    HoldBackPlayback holdBack;
    std::unique_ptr<Morvane> window;
    QStringList clicks; // "Click" and "DblClick", in the order they came
    QList<int> keyCodes;
    QList<Move> moves;
};

Q_DECLARE_METATYPE(Qt::Key)

namespace {

// The user scale: 449 inner columns and 764 inner rows, counted from the inner
// area's top-left pixel, which is local (2, 2).
float scaleX(int local)
{
    return static_cast<float>(14.88282 * (local - 2) / 449);
}

float scaleY(int local)
{
    return static_cast<float>(29.84375 * (local - 2) / 764);
}

} // namespace

void TestPictureArea::init()
{
    clicks.clear();
    keyCodes.clear();
    moves.clear();

    window = std::make_unique<Morvane>();
    window->installEventFilter(&holdBack);
    // The window's own handlers would end the test process on Escape or a double
    // click; only what the area emits is of interest here.
    QVERIFY(QObject::disconnect(area(), nullptr, window.get(), nullptr));
    connect(area(), &PictureArea::Click, this, [this] { clicks << QStringLiteral("Click"); });
    connect(area(), &PictureArea::DblClick, this, [this] { clicks << QStringLiteral("DblClick"); });
    connect(area(), &PictureArea::KeyPress, this, [this](qint16 &code) { keyCodes << code; });
    connect(area(), &PictureArea::MouseMove, this,
            [this](qint16 button, qint16 shift, float &x, float &y) {
                moves << Move{button, shift, x, y};
            });
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QCOMPARE(area()->geometry(), QRect(0, 0, 453, 768));
    QCOMPARE(window->size(), QSize(453, 502));
}

void TestPictureArea::cleanup()
{
    window.reset();
}

void TestPictureArea::keys_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("codes"); // empty: the key emits nothing

    const auto none = Qt::KeyboardModifiers();
    const auto shift = Qt::KeyboardModifiers(Qt::ShiftModifier);
    const auto ctrl = Qt::KeyboardModifiers(Qt::ControlModifier);

    // The program's own keys.
    QTest::newRow("-") << Qt::Key_Minus << none << "-" << QList<int>{45};
    QTest::newRow("+") << Qt::Key_Plus << shift << "+" << QList<int>{43};
    QTest::newRow(",") << Qt::Key_Comma << none << "," << QList<int>{44};
    QTest::newRow("/") << Qt::Key_Slash << none << "/" << QList<int>{47};
    QTest::newRow("*") << Qt::Key_Asterisk << shift << "*" << QList<int>{42};
    QTest::newRow("space") << Qt::Key_Space << none << " " << QList<int>{32};
    QTest::newRow(".") << Qt::Key_Period << none << "." << QList<int>{46};
    // Any other character goes through as its code.
    QTest::newRow("a") << Qt::Key_A << none << "a" << QList<int>{97};
    QTest::newRow("shift+a") << Qt::Key_A << shift << "A" << QList<int>{65};
    QTest::newRow("7") << Qt::Key_7 << none << "7" << QList<int>{55};
    QTest::newRow("e acute") << Qt::Key_Eacute << none << QStringLiteral("\u00e9")
                             << QList<int>{233};
    QTest::newRow("return") << Qt::Key_Return << none << "\r" << QList<int>{13};
    QTest::newRow("tab") << Qt::Key_Tab << none << "\t" << QList<int>{9};
    // Escape, with its character and without.
    QTest::newRow("escape with text") << Qt::Key_Escape << none << "\x1b" << QList<int>{27};
    QTest::newRow("escape without text") << Qt::Key_Escape << none << "" << QList<int>{27};
    QTest::newRow("ctrl+[") << Qt::Key_BracketLeft << ctrl << "\x1b" << QList<int>{27};
    // Keys that type nothing.
    QTest::newRow("shift alone") << Qt::Key_Shift << shift << "" << QList<int>{};
    QTest::newRow("control alone") << Qt::Key_Control << ctrl << "" << QList<int>{};
    QTest::newRow("F1") << Qt::Key_F1 << none << "" << QList<int>{};
    QTest::newRow("left") << Qt::Key_Left << none << "" << QList<int>{};
    QTest::newRow("up") << Qt::Key_Up << none << "" << QList<int>{};
    QTest::newRow("shift+down") << Qt::Key_Down << shift << "" << QList<int>{};
}

// A key press and its release, sent to the window: the release adds nothing.
void TestPictureArea::keys()
{
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, text);
    QFETCH(QList<int>, codes);

    QTest::sendKeyEvent(QTest::Click, handle(), key, text, modifiers);
    QCOMPARE(keyCodes, codes);
    QVERIFY(clicks.isEmpty());
    QVERIFY(moves.isEmpty());
}

// Tab would move the focus on in any other window; here it is a character and
// the area keeps the keyboard, so the next key reaches it too.
void TestPictureArea::tabKeepsTheFocus()
{
    QTest::sendKeyEvent(QTest::Click, handle(), Qt::Key_Tab, QStringLiteral("\t"), Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Click, handle(), Qt::Key_Backtab, QStringLiteral("\t"),
                        Qt::ShiftModifier);
    QTest::sendKeyEvent(QTest::Click, handle(), Qt::Key_Minus, QStringLiteral("-"), Qt::NoModifier);
    QCOMPARE(window->focusWidget(), area());
    QCOMPARE(keyCodes, (QList<int>{9, 9, 45}));
}

void TestPictureArea::click_data()
{
    QTest::addColumn<QPoint>("press");
    QTest::addColumn<QPoint>("release");
    QTest::addColumn<bool>("isClick");

    // Positions are the window's, which are also the area's: it sits at (0, 0).
    // The part of the area inside the window is columns 0..452, rows 0..501.
    // QTest warns of the releases outside the window; they are the point here.
    const QPoint centre(226, 251);
    QTest::newRow("centre") << centre << centre << true;
    QTest::newRow("on the border, top-left corner") << QPoint(0, 0) << QPoint(0, 0) << true;
    QTest::newRow("on the border, top-right corner") << QPoint(452, 0) << QPoint(452, 0) << true;
    QTest::newRow("released elsewhere inside") << centre << QPoint(40, 400) << true;
    QTest::newRow("released on the window's last row") << centre << QPoint(226, 501) << true;
    QTest::newRow("released on the window's bottom-left pixel") << centre << QPoint(0, 501) << true;
    QTest::newRow("released on the window's bottom-right pixel")
        << centre << QPoint(452, 501) << true;
    QTest::newRow("pressed and released on the last row")
        << QPoint(100, 501) << QPoint(100, 501) << true;
    QTest::newRow("released on the first row below the window")
        << centre << QPoint(226, 502) << false;
    QTest::newRow("released below the window, still over the area")
        << centre << QPoint(226, 700) << false;
    QTest::newRow("released on the area's last row") << centre << QPoint(226, 767) << false;
    QTest::newRow("released below the area") << centre << QPoint(226, 900) << false;
    QTest::newRow("released left of the window") << centre << QPoint(-1, 251) << false;
    QTest::newRow("released right of the window") << centre << QPoint(453, 251) << false;
    QTest::newRow("released above the window") << centre << QPoint(226, -1) << false;
}

// The release goes to the area that took the press, wherever it happens, as the
// platform's pointer grab delivers it.
void TestPictureArea::click()
{
    QFETCH(QPoint, press);
    QFETCH(QPoint, release);
    QFETCH(bool, isClick);

    QTest::mousePress(handle(), Qt::LeftButton, Qt::NoModifier, press);
    QVERIFY(clicks.isEmpty());
    QTest::mouseRelease(handle(), Qt::LeftButton, Qt::NoModifier, release);
    QCOMPARE(clicks, isClick ? QStringList{"Click"} : QStringList{});

    // Whatever the last release was, the next click inside counts once.
    clicks.clear();
    QTest::mouseClick(handle(), Qt::LeftButton, Qt::NoModifier, press);
    QCOMPARE(clicks, QStringList{"Click"});
}

// Released over the area, but the press that went with it happened elsewhere
// (or was already taken by an earlier release).
void TestPictureArea::releaseWithoutPressIsNoClick()
{
    const QPoint centre(226, 251);
    QMouseEvent release(QEvent::MouseButtonRelease, centre, area()->mapToGlobal(centre),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(area(), &release);
    QVERIFY(clicks.isEmpty());

    QTest::mouseClick(handle(), Qt::LeftButton, Qt::NoModifier, centre);
    QCOMPARE(clicks, QStringList{"Click"});
    QCoreApplication::sendEvent(area(), &release);
    QCOMPARE(clicks, QStringList{"Click"});
}

// The first press and release make a click; the second press makes the double
// click, and the release after it is no click of its own.
void TestPictureArea::doubleClick()
{
    const QPoint at(120, 300);
    QTest::mouseDClick(handle(), Qt::LeftButton, Qt::NoModifier, at);
    QCOMPARE(clicks, (QStringList{"Click", "DblClick"}));

    // The next single click is a click again.
    QTest::mouseClick(handle(), Qt::LeftButton, Qt::NoModifier, at);
    QCOMPARE(clicks, (QStringList{"Click", "DblClick", "Click"}));
}

void TestPictureArea::move_data()
{
    QTest::addColumn<QPoint>("local");
    QTest::addColumn<Qt::MouseButtons>("buttons");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("reported");
    QTest::addColumn<int>("button"); // the reported button state
    QTest::addColumn<int>("shift");  // the reported shift state

    const auto free = Qt::MouseButtons();
    const auto left = Qt::MouseButtons(Qt::LeftButton);
    const auto none = Qt::KeyboardModifiers();

    // No button held: the inner area, columns 2..450 and rows 2..765, and no more.
    QTest::newRow("inner top-left") << QPoint(2, 2) << free << none << true << 0 << 0;
    QTest::newRow("inner top-right") << QPoint(450, 2) << free << none << true << 0 << 0;
    QTest::newRow("inner bottom-left") << QPoint(2, 765) << free << none << true << 0 << 0;
    QTest::newRow("inner bottom-right") << QPoint(450, 765) << free << none << true << 0 << 0;
    QTest::newRow("centre of the window") << QPoint(226, 251) << free << none << true << 0 << 0;
    QTest::newRow("window's last row") << QPoint(100, 501) << free << none << true << 0 << 0;
    QTest::newRow("with shift and control")
        << QPoint(300, 40) << free << Qt::KeyboardModifiers(Qt::ShiftModifier | Qt::ControlModifier)
        << true << 0 << 3;
    QTest::newRow("border, column 0") << QPoint(0, 100) << free << none << false << 0 << 0;
    QTest::newRow("border, column 1") << QPoint(1, 100) << free << none << false << 0 << 0;
    QTest::newRow("border, column 451") << QPoint(451, 100) << free << none << false << 0 << 0;
    QTest::newRow("border, column 452") << QPoint(452, 100) << free << none << false << 0 << 0;
    QTest::newRow("border, row 0") << QPoint(100, 0) << free << none << false << 0 << 0;
    QTest::newRow("border, row 1") << QPoint(100, 1) << free << none << false << 0 << 0;
    QTest::newRow("border, row 766") << QPoint(100, 766) << free << none << false << 0 << 0;
    QTest::newRow("border, row 767") << QPoint(100, 767) << free << none << false << 0 << 0;
    QTest::newRow("border, top-left corner") << QPoint(0, 0) << free << none << false << 0 << 0;
    QTest::newRow("border, inside top-left corner")
        << QPoint(1, 1) << free << none << false << 0 << 0;
    QTest::newRow("border, bottom-right corner")
        << QPoint(452, 767) << free << none << false << 0 << 0;
    QTest::newRow("border, inside bottom-right corner")
        << QPoint(451, 766) << free << none << false << 0 << 0;

    // A button held: every position, on the border and beyond the area too.
    QTest::newRow("held, inner top-left") << QPoint(2, 2) << left << none << true << 1 << 0;
    QTest::newRow("held, border, top-left corner")
        << QPoint(0, 0) << left << none << true << 1 << 0;
    QTest::newRow("held, border, column 1") << QPoint(1, 300) << left << none << true << 1 << 0;
    QTest::newRow("held, border, bottom-right corner")
        << QPoint(452, 767) << left << none << true << 1 << 0;
    QTest::newRow("held, below the window") << QPoint(226, 600) << left << none << true << 1 << 0;
    QTest::newRow("held, beyond the area, left and below")
        << QPoint(-30, 900) << left << none << true << 1 << 0;
    QTest::newRow("held, beyond the area, right and above")
        << QPoint(700, -50) << left << none << true << 1 << 0;
    QTest::newRow("right button held, beyond the area")
        << QPoint(500, 800) << Qt::MouseButtons(Qt::RightButton) << none << true << 2 << 0;
    QTest::newRow("middle button held, on the border")
        << QPoint(452, 0) << Qt::MouseButtons(Qt::MiddleButton) << none << true << 4 << 0;
    QTest::newRow("left and right held")
        << QPoint(-5, -5) << Qt::MouseButtons(Qt::LeftButton | Qt::RightButton) << none << true << 3
        << 0;
}

// Sent straight to the area, in its own positions, so that the rule is met on
// every border pixel, also the bottom rows that lie below the window; the
// window's part in it (tracking, the grab) is moveThroughTheWindow's.
void TestPictureArea::move()
{
    QFETCH(QPoint, local);
    QFETCH(Qt::MouseButtons, buttons);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, reported);
    QFETCH(int, button);
    QFETCH(int, shift);

    QMouseEvent event(QEvent::MouseMove, local, area()->mapToGlobal(local), Qt::NoButton, buttons,
                      modifiers);
    QCoreApplication::sendEvent(area(), &event);

    if (!reported) {
        QCOMPARE(moves.size(), 0);
        return;
    }
    QCOMPARE(moves.size(), 1);
    QCOMPARE(moves[0].button, qint16(button));
    QCOMPARE(moves[0].shift, qint16(shift));
    QCOMPARE(moves[0].x, scaleX(local.x()));
    QCOMPARE(moves[0].y, scaleY(local.y()));
    QVERIFY(clicks.isEmpty());
}

void TestPictureArea::moveThroughTheWindow_data()
{
    QTest::addColumn<QPoint>("pressAt"); // null: no button held
    QTest::addColumn<QPoint>("moveTo");
    QTest::addColumn<bool>("reported");

    QTest::newRow("no button, inner top-left") << QPoint() << QPoint(2, 2) << true;
    QTest::newRow("no button, centre") << QPoint() << QPoint(226, 251) << true;
    QTest::newRow("no button, window's bottom-right inner pixel")
        << QPoint() << QPoint(450, 501) << true;
    QTest::newRow("no button, border") << QPoint() << QPoint(1, 251) << false;
    QTest::newRow("held, border") << QPoint(226, 251) << QPoint(0, 251) << true;
    QTest::newRow("held, below the window") << QPoint(226, 251) << QPoint(226, 640) << true;
    QTest::newRow("held, left of the window") << QPoint(226, 251) << QPoint(-40, 251) << true;
}

// The pointer moving over the window, as the platform reports it: the area
// tracks the pointer with no button held, and keeps it while one is.
void TestPictureArea::moveThroughTheWindow()
{
    QFETCH(QPoint, pressAt);
    QFETCH(QPoint, moveTo);
    QFETCH(bool, reported);

    // Qt drops a move to where it last saw the pointer, so each case starts
    // from another place.
    if (pressAt.isNull())
        QTest::mouseMove(handle(), moveTo - QPoint(1, 1));
    else
        QTest::mousePress(handle(), Qt::LeftButton, Qt::NoModifier, pressAt);
    moves.clear();
    QTest::mouseMove(handle(), moveTo);

    if (!reported) {
        QCOMPARE(moves.size(), 0);
    } else {
        QCOMPARE(moves.size(), 1);
        QCOMPARE(moves[0].button, qint16(pressAt.isNull() ? 0 : 1));
        QCOMPARE(moves[0].x, scaleX(moveTo.x()));
        QCOMPARE(moves[0].y, scaleY(moveTo.y()));
    }
    if (!pressAt.isNull())
        QTest::mouseRelease(handle(), Qt::LeftButton, Qt::NoModifier, moveTo);
}

QTEST_MAIN(TestPictureArea)
#include "tst_picturearea.moc"
