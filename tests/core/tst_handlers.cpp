#include "fakeplatform.h"

#include <QtTest>

#include <cfenv>
#include <cmath>
#include <cstdint>

namespace {

// Pointer coordinates of a pixel of the inner area, worked out in double and
// reported as singles, the way the window's scale gives them.
float columnX(int column)
{
    return static_cast<float>(14.88282 * column / 449);
}
float rowY(int row)
{
    return static_cast<float>(29.84375 * row / 764);
}

} // namespace

class TestHandlers : public QObject
{
    Q_OBJECT

private slots:
    void keys_data();
    void keys();
    void escape_data();
    void escape();
    void pointer_data();
    void pointer();
    void pointerOverflow_data();
    void pointerOverflow();
    void pointerIgnoresEarlierFlags();
    void clicks_data();
    void clicks();
    void doubleClick_data();
    void doubleClick();
    void steering_data();
    void steering();
    void frameDelayFollowsPointer();
};

void TestHandlers::keys_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<Variant>("before");
    QTest::addColumn<Variant>("after");

    QTest::newRow("-") << 45 << empty() << i16(ReversePlay);
    QTest::newRow("+") << 43 << i16(StepBack) << i16(ForwardPlay);
    QTest::newRow(",") << 44 << empty() << i16(ForwardPlay);
    QTest::newRow("/") << 47 << i16(ForwardPlay) << i16(StepBack);
    QTest::newRow("*") << 42 << i16(ReversePlay) << i16(StepForward);
    QTest::newRow("space") << 32 << empty() << i16(StepForward);
    QTest::newRow(".") << 46 << i16(Hold) << i16(StepForward);
    QTest::newRow("- replaces the same command") << 45 << i16(ReversePlay) << i16(ReversePlay);

    // Anything else leaves the waiting command as it is.
    const struct
    {
        const char *name;
        int code;
    } others[] = {
        {"a", 'a'},
        {"A", 'A'},
        {"z", 'z'},
        {"Z", 'Z'},
        {"0", '0'},
        {"9", '9'},
        {"= (the unshifted +)", '='},
        {"_ (the shifted -)", '_'},
        {"code 0", 0},
        {"code 255", 255},
        {"code 300", 300},
        // Only the low byte is a command character: a conversion that drops the
        // high byte would see "-" or "+".
        {"code 0x012D", 0x012D},
        {"code 0x7F2B", 0x7F2B},
        {"unicode minus", 0x2212},
        {"fullwidth plus (0xFF0B as a signed code)", -245},
        {"code -1", -1},
        {"code -32768", -32768},
        {"negative with low byte -", -32768 + 45},
    };
    const Variant waiting[] = {i16(ReversePlay), i16(ForwardPlay), i16(StepBack), i16(StepForward),
                               empty()};
    int i = 0;
    for (const auto &other : others) {
        const Variant &before = waiting[i++ % 5];
        QTest::newRow(other.name) << other.code << before << before;
    }
}

// A key writes only n, and hands its code back unchanged.
void TestHandlers::keys()
{
    QFETCH(int, code);
    QFETCH(Variant, before);
    QFETCH(Variant, after);

    Bench bench;
    Playback &pb = bench.pb;
    pb.n = before;
    pb.k = i32(1000000);
    pb.l = i16(7);
    pb.m = i16(1);
    pb.mm = i16(0);
    pb.nm = i16(1);
    pb.yyy = f32(2.5f);

    std::int16_t key = static_cast<std::int16_t>(code);
    pb.OnKeyPress(key);

    QCOMPARE(int(key), code);
    QCOMPARE(pb.n, after);
    QCOMPARE(pb.k, i32(1000000));
    QCOMPARE(pb.l, i16(7));
    QCOMPARE(pb.m, i16(1));
    QCOMPARE(pb.mm, i16(0));
    QCOMPARE(pb.nm, i16(1));
    QCOMPARE(pb.yyy, f32(2.5f));
    QCOMPARE(pb.n1, empty());
    QVERIFY(bench.fake.trace.empty());
}

void TestHandlers::escape_data()
{
    QTest::addColumn<bool>("clearFails");

    QTest::newRow("clear works") << false;
    QTest::newRow("clear fails") << true;
}

// Escape quits without writing n; a failing clear is a run-time error instead of the end.
void TestHandlers::escape()
{
    QFETCH(bool, clearFails);

    Bench bench;
    bench.fake.clearFails = clearFails;
    bench.pb.n = i16(ForwardPlay);
    std::int16_t key = Playback::Escape;

    bench.attempt([&] { bench.pb.OnKeyPress(key); });

    QCOMPARE(bench.outcome, clearFails ? Bench::Outcome::Failed : Bench::Outcome::Ended);
    QCOMPARE(bench.fake.clears, 1);
    QCOMPARE(bench.fake.ends, clearFails ? 0 : 1);
    QCOMPARE(bench.pb.n, i16(ForwardPlay));
}

void TestHandlers::pointer_data()
{
    QTest::addColumn<Variant>("nm");
    QTest::addColumn<Variant>("yyy");
    QTest::addColumn<float>("x");
    QTest::addColumn<float>("y");
    QTest::addColumn<Variant>("k");
    QTest::addColumn<Variant>("n");
    QTest::addColumn<Variant>("yyyAfter");

    const Variant e = empty();
    const Variant waiting = i16(ForwardPlay); // n before every move
    const Variant on = i16(1);
    const Variant mouseStep = i16(10000);

    // Mode off: the delay from the position, nothing else.
    QTest::newRow("first move of the run") << e << e << 1.0f << 2.0f << f32(140.0f) << waiting << e;
    QTest::newRow("mode switched off")
        << i16(0) << f32(5.0f) << 1.0f << 2.0f << f32(140.0f) << waiting << f32(5.0f);
    QTest::newRow("top-left pixel") << e << e << columnX(0) << rowY(0) << f32(0.0f) << waiting << e;
    QTest::newRow("left column") << e << e << columnX(0) << rowY(300) << f32(0.0f) << waiting << e;
    QTest::newRow("top row") << e << e << columnX(300) << rowY(0) << f32(0.0f) << waiting << e;
    QTest::newRow("centre of the window")
        << e << e << columnX(224) << rowY(249) << f32(5055.26953f) << waiting << e;
    QTest::newRow("bottom-right pixel in the window")
        << e << e << columnX(448) << rowY(499) << f32(20261.6836f) << waiting << e;
    QTest::newRow("X negative") << e << e << -2.0f << 3.0f << f32(-420.0f) << waiting << e;
    QTest::newRow("Y negative") << e << e << 2.0f << -3.0f << f32(-420.0f) << waiting << e;
    QTest::newRow("both negative") << e << e << -2.0f << -3.0f << f32(420.0f) << waiting << e;
    QTest::newRow("far outside") << e << e << 1000.0f << 1000.0f << f32(7e7f) << waiting << e;
    // Underflow and inexact results are no error: the delay is simply 0.
    QTest::newRow("product too small for a single")
        << e << e << 1e-30f << 1e-30f << f32(0.0f) << waiting << e;
    // Rounded once, from the double product. Rounding X x 70 to single first gives
    // 0.699999988, 3730.30005 and 0.0906352103 here.
    QTest::newRow("rounded once, 0.1 x 0.1")
        << e << e << 0.1f << 0.1f << f32(0.700000048f) << waiting << e;
    QTest::newRow("rounded once, 7.3 x 7.3")
        << e << e << 7.3f << 7.3f << f32(3730.30029f) << waiting << e;
    QTest::newRow("rounded once, pixel 1,1")
        << e << e << columnX(1) << rowY(1) << f32(0.0906352177f) << waiting << e;

    // Mode on: a step command from the direction, the delay fixed.
    const Variant forward = i16(StepForward), back = i16(StepBack);
    QTest::newRow("first step, Y 0")
        << on << e << 3.0f << 0.0f << mouseStep << forward << f32(0.0f);
    QTest::newRow("first step, inside")
        << on << e << 3.0f << rowY(249) << mouseStep << forward << f32(rowY(249));
    QTest::newRow("first step, above the area")
        << on << e << 3.0f << -0.0390625f << mouseStep << back << f32(-0.0390625f);
    QTest::newRow("down") << on << f32(5.0f) << 0.0f << 6.0f << mouseStep << forward << f32(6.0f);
    QTest::newRow("sideways") << on << f32(5.0f) << 14.0f << 5.0f << mouseStep << forward
                              << f32(5.0f);
    QTest::newRow("up") << on << f32(5.0f) << 0.0f << 4.0f << mouseStep << back << f32(4.0f);
    const float justAbove = std::nextafter(5.0f, 0.0f);
    QTest::newRow("up by the smallest amount")
        << on << f32(5.0f) << 0.0f << justAbove << mouseStep << back << f32(justAbove);
    QTest::newRow("above the area, moving down")
        << on << f32(-3.0f) << 1.0f << -2.0f << mouseStep << forward << f32(-2.0f);
    // X is not used: not even in a product that would overflow.
    QTest::newRow("X far outside")
        << on << f32(5.0f) << 1e30f << 5.0f << mouseStep << forward << f32(5.0f);
    QTest::newRow("X negative, up")
        << on << f32(5.0f) << -7.0f << 1.0f << mouseStep << back << f32(1.0f);
}

// Every move with several button and shift states, which must make no difference;
// the coordinates are handed back unchanged.
void TestHandlers::pointer()
{
    QFETCH(Variant, nm);
    QFETCH(Variant, yyy);
    QFETCH(float, x);
    QFETCH(float, y);
    QFETCH(Variant, k);
    QFETCH(Variant, n);
    QFETCH(Variant, yyyAfter);

    const std::int16_t states[][2] = {{0, 0}, {1, 0}, {2, 1}, {4, 7}};
    for (const auto &state : states) {
        Bench bench;
        Playback &pb = bench.pb;
        pb.nm = nm;
        pb.yyy = yyy;
        pb.n = i16(ForwardPlay);
        pb.k = i32(1000000);
        pb.l = i16(4);
        pb.m = i16(0);
        pb.mm = i16(1);

        float px = x, py = y;
        pb.OnMouseMove(state[0], state[1], px, py);

        QCOMPARE(pb.k, k);
        QCOMPARE(pb.n, n);
        QCOMPARE(pb.yyy, yyyAfter);
        QCOMPARE(pb.nm, nm);
        QCOMPARE(pb.l, i16(4));
        QCOMPARE(pb.m, i16(0));
        QCOMPARE(pb.mm, i16(1));
        QCOMPARE(px, x);
        QCOMPARE(py, y);
    }
}

void TestHandlers::pointerOverflow_data()
{
    QTest::addColumn<Variant>("nm");
    QTest::addColumn<float>("x");
    QTest::addColumn<float>("y");

    QTest::newRow("both huge") << empty() << 1e30f << 1e30f;
    QTest::newRow("huge, mode 0") << i16(0) << 1e30f << 1e30f;
    QTest::newRow("huge negative") << empty() << -1e30f << 1e30f;
    // Fine in double; only the rounding to single overflows.
    QTest::newRow("overflow in the rounding") << empty() << 1e20f << 1e20f;
}

// A product beyond single precision is a floating-point run-time error, and the
// move then changes nothing.
void TestHandlers::pointerOverflow()
{
    QFETCH(Variant, nm);
    QFETCH(float, x);
    QFETCH(float, y);

    Bench bench;
    Playback &pb = bench.pb;
    pb.nm = nm;
    pb.k = i32(1000000);
    pb.n = i16(ForwardPlay);
    pb.yyy = f32(2.0f);

    QVERIFY_THROWS_EXCEPTION(RuntimeError, pb.OnMouseMove(0, 0, x, y));
    QCOMPARE(pb.k, i32(1000000));
    QCOMPARE(pb.n, i16(ForwardPlay));
    QCOMPARE(pb.yyy, f32(2.0f));
    QCOMPARE(pb.nm, nm);
}

// Other code running in the same event processing may leave exception flags set;
// they are not this move's.
void TestHandlers::pointerIgnoresEarlierFlags()
{
    Bench bench;
    float x = 1.0f, y = 2.0f;
    std::feraiseexcept(FE_OVERFLOW | FE_INVALID | FE_DIVBYZERO);
    bench.pb.OnMouseMove(0, 0, x, y);
    std::feclearexcept(FE_ALL_EXCEPT);
    QCOMPARE(bench.pb.k, f32(140.0f));
}

void TestHandlers::clicks_data()
{
    // n, mm and m at the first and at the second switch-on.
    QTest::addColumn<Variant>("a");
    QTest::addColumn<Variant>("b");
    QTest::addColumn<Variant>("c");
    QTest::addColumn<Variant>("d");
    QTest::addColumn<Variant>("e");
    QTest::addColumn<Variant>("f");

    const Variant none = empty();
    const Variant playOn = i16(PlayOn);
    QTest::newRow("empty flags, then forward play")
        << playOn << none << none << playOn << i16(1) << i16(0);
    QTest::newRow("all empty, then a command waiting")
        << none << none << none << i16(ForwardPlay) << none << none;
    QTest::newRow("forward play, then stopped")
        << playOn << i16(1) << i16(0) << i16(Hold) << i16(0) << i16(0);
    QTest::newRow("reverse play, then all empty")
        << playOn << i16(0) << i16(1) << none << none << none;
    QTest::newRow("commands waiting")
        << i16(StepBack) << i16(0) << i16(0) << i16(ReversePlay) << i16(1) << i16(0);
}

// Four clicks: on, off, on, off. Each switch-off puts back exactly what the switch-on
// before it saved, kinds included; nothing else changes.
void TestHandlers::clicks()
{
    QFETCH(Variant, a);
    QFETCH(Variant, b);
    QFETCH(Variant, c);
    QFETCH(Variant, d);
    QFETCH(Variant, e);
    QFETCH(Variant, f);

    // Values no play field ever holds, left by the mode's own stepping; a restore
    // that misses one of them shows.
    const Variant x = i32(101), y = i32(102), z = i32(103);
    const Variant u = i32(201), v = i32(202), w = i32(203);

    // n, mm, m before each click; nm after it; n, mm, m and their copies after it.
    const struct
    {
        Variant n, mm, m, nm, nAfter, mmAfter, mAfter;
    } sequence[] = {
        {a, b, c, i16(1), a, b, c}, // on: saves
        {x, y, z, i16(0), a, b, c}, // off: puts back
        {d, e, f, i16(1), d, e, f}, // on: saves again
        {u, v, w, i16(0), d, e, f}, // off: puts back the second save
    };

    Bench bench;
    Playback &pb = bench.pb;
    pb.k = f32(77.5f);
    pb.l = i16(4);
    pb.yyy = f32(8.0f);
    for (const auto &step : sequence) {
        pb.n = step.n;
        pb.mm = step.mm;
        pb.m = step.m;
        pb.OnClick();
        QCOMPARE(pb.nm, step.nm);
        QCOMPARE(pb.n, step.nAfter);
        QCOMPARE(pb.mm, step.mmAfter);
        QCOMPARE(pb.m, step.mAfter);
        QCOMPARE(pb.n1, step.nAfter);
        QCOMPARE(pb.mm1, step.mmAfter);
        QCOMPARE(pb.m1, step.mAfter);
    }
    QCOMPARE(pb.k, f32(77.5f));
    QCOMPARE(pb.l, i16(4));
    QCOMPARE(pb.yyy, f32(8.0f));
    QVERIFY(bench.fake.trace.empty());
}

void TestHandlers::doubleClick_data()
{
    QTest::addColumn<Variant>("nm");
    QTest::addColumn<Variant>("nmAfter");
    QTest::addColumn<Variant>("nAfter");
    QTest::addColumn<Variant>("n1After");

    // n is PlayOn and n1 is ForwardPlay before each double click.
    QTest::newRow("mode off: saves") << empty() << i16(1) << i16(PlayOn) << i16(PlayOn);
    QTest::newRow("mode on: restores") << i16(1) << i16(0) << i16(ForwardPlay) << i16(ForwardPlay);
}

// The first click of a double click toggles the mode once; the second ends the program.
void TestHandlers::doubleClick()
{
    QFETCH(Variant, nm);
    QFETCH(Variant, nmAfter);
    QFETCH(Variant, nAfter);
    QFETCH(Variant, n1After);

    Bench bench;
    bench.pb.nm = nm;
    bench.pb.n = i16(PlayOn);
    bench.pb.n1 = i16(ForwardPlay);
    bench.play({{afterPass(1), "dbl"}}, 5);

    QCOMPARE(bench.outcome, Bench::Outcome::Ended);
    QCOMPARE(bench.pb.nm, nmAfter);
    QCOMPARE(bench.pb.n, nAfter);
    QCOMPARE(bench.pb.n1, n1After);
    QCOMPARE(bench.fake.clears, 1);
    QCOMPARE(bench.passFrames(), QList<int>{1});
}

void TestHandlers::steering_data()
{
    QTest::addColumn<Script>("script");
    QTest::addColumn<QList<int>>("frames");

    QTest::newRow("click while loading, off after it: holds")
        << Script{{afterSlot(3), "c"}, {afterPass(2), "c"}} << QList<int>{1, 2, 2, 2, 2};
    QTest::newRow("key and click while loading, off after it: key applies")
        << Script{{afterSlot(3), "k- c"}, {afterPass(2), "c"}} << QList<int>{1, 2, 0, 14, 13};
    QTest::newRow("mode on while loading: moves step after it")
        << Script{{afterSlot(5), "c"}, {afterPass(2), "m0,1"}, {afterPass(3), "m0,0.5"}}
        << QList<int>{1, 2, 3, 2, 2};
    QTest::newRow("previous Y from loading")
        << Script{{afterSlot(2), "c m0,8"}, {afterPass(1), "m0,7"}} << QList<int>{1, 0, 0};
    QTest::newRow("command waiting at switch-on applies again after it")
        << Script{{afterPass(1), "k+ c"}, {afterPass(3), "c"}} << QList<int>{1, 3, 4, 6, 7, 8};
    QTest::newRow("mode on in forward play: first move stops, later ones step")
        << Script{{afterPass(1), "k+"},
                  {afterPass(2), "c m1,1"},
                  {afterPass(3), "m1,2"},
                  {afterPass(4), "m1,1"},
                  {afterPass(5), "m9,1"}}
        << QList<int>{1, 3, 3, 4, 3, 4, 4};
    QTest::newRow("mode on in reverse play: first move stops on 0")
        << Script{{afterPass(2), "k-"}, {afterPass(3), "c m0,0.5"}, {afterPass(4), "m0,1"}}
        << QList<int>{1, 2, 0, 0, 1, 1};
    QTest::newRow("several moves: the last one counts")
        << Script{{afterPass(1), "c m0,5 m0,3 m0,4"}, {afterPass(2), "m0,6 m0,2"}}
        << QList<int>{1, 2, 1, 1};
    QTest::newRow("play changed in the mode does not outlast it") << Script{{afterPass(1), "k+"},
                                                                            {afterPass(2), "c"},
                                                                            {afterPass(3), "k/"},
                                                                            {afterPass(4), "c"}}
                                                                  << QList<int>{1, 3, 4, 4, 5, 6};
    QTest::newRow("keys work in the mode")
        << Script{{afterPass(1), "c"}, {afterPass(2), "k-"}} << QList<int>{1, 2, 0, 14};
    QTest::newRow("two clicks together change nothing")
        << Script{{afterPass(1), "k- c c"}} << QList<int>{1, 14, 13};
    QTest::newRow("move after switch-off only sets the delay")
        << Script{{afterPass(1), "c m0,1"}, {afterPass(2), "c m0,0"}} << QList<int>{1, 2, 3, 4};
    QTest::newRow("key after a step move wins")
        << Script{{afterPass(1), "c m0,1 k-"}} << QList<int>{1, 14, 13};
    QTest::newRow("step move after a key wins")
        << Script{{afterPass(1), "c k- m0,1"}} << QList<int>{1, 2, 2};
}

// Clicks and pointer moves steering the loop, delivered inside event processing.
void TestHandlers::steering()
{
    QFETCH(Script, script);
    QFETCH(QList<int>, frames);
    compareFramesShown(script, frames);
}

// Each pass counts to the k left by the last move, once, then processes events once,
// also after a count of none.
void TestHandlers::frameDelayFollowsPointer()
{
    Bench bench;
    bench.play({{afterPass(1), "m1,2"},
                {afterPass(2), "c m3,4"},
                {afterPass(3), "c"},
                {afterPass(4), "m-1,5"},
                {afterPass(5), "m2,3.5"}},
               6);

    QCOMPARE(bench.outcome, Bench::Outcome::Stopped);
    QCOMPARE(bench.fake.counts, QList<qint64>({1000001, 141, 10001, 10001, 0, 491}));
    const std::vector<std::string> &trace = bench.fake.trace;
    for (std::size_t i = 0; i < trace.size(); ++i) {
        if (trace[i] == "count") {
            QVERIFY(i + 1 < trace.size());
            QCOMPARE(trace[i + 1], std::string("events"));
        }
    }
    QCOMPARE(bench.fake.eventCalls, afterPass(6));
}

QTEST_APPLESS_MAIN(TestHandlers)
#include "tst_handlers.moc"
