#include "fakeplatform.h"

#include <QtTest>

#include <cstdint>
#include <random>
#include <string>

namespace {

bool isInt16(const Variant &v, int low, int high)
{
    return v.kind() == Variant::Kind::Int16 && v.toInt() >= low && v.toInt() <= high;
}

// Empty, or a 16-bit integer in the range.
bool isEmptyOr(const Variant &v, int low, int high)
{
    return v.isEmpty() || isInt16(v, low, high);
}

// Long random runs of keys, pointer moves and clicks, delivered inside the event
// processing of loading and of the passes, a few at a time or none. Escape only
// comes at the end, and double clicks not at all, so that the run lasts.
class RandomRun
{
public:
    RandomRun(unsigned seed, int events) : rng(seed), remaining(events) {}

    // The first broken rule, or nothing.
    QString broken;

    void run()
    {
        bench.fake.assignmentLimit = 100000;
        bench.fake.onEvents = [this](int call) {
            check(call);
            if (!broken.isEmpty())
                throw StopLoop();
            deliverSome();
        };
        bench.run();
    }

    Bench bench;

private:
    void fail(int call, const QString &what)
    {
        if (broken.isEmpty())
            broken = QString("event processing %1: %2").arg(call).arg(what);
    }

    static QString show(const Variant &v) { return QString::fromStdString(v.toString()); }

    void check(int call)
    {
        const Playback &pb = bench.pb;
        if (call <= afterSlot(14)) {
            if (!pb.l.isEmpty() || !pb.m.isEmpty() || !pb.mm.isEmpty())
                fail(call, "l, m or mm written during loading");
        } else {
            if (!isInt16(pb.l, 0, 14))
                return fail(call, "l is " + show(pb.l));
            const int frame = pb.l.toInt();
            if (bench.fake.shown.back() != frame)
                fail(call, "the frame shown is not l");
            // No command moves more than two frames in one pass.
            if (previousFrame >= 0) {
                const int moved = (frame - previousFrame + 15) % 15;
                if (moved > 2 && moved < 13)
                    fail(call, QString("moved from %1 to %2").arg(previousFrame).arg(frame));
            }
            previousFrame = frame;
            if (!(pb.n.isEmpty() || isInt16(pb.n, Hold, PlayOn)))
                fail(call, "n after a pass is " + show(pb.n));
        }
        if (!isEmptyOr(pb.m, 0, 1) || !isEmptyOr(pb.mm, 0, 1))
            fail(call, "m " + show(pb.m) + ", mm " + show(pb.mm));
        if (pb.m.isEmpty() != pb.mm.isEmpty() || (pb.m.equals(1) && pb.mm.equals(1)))
            fail(call, "m and mm out of step: " + show(pb.m) + ", " + show(pb.mm));
        if (!isEmptyOr(pb.nm, 0, 1))
            fail(call, "nm is " + show(pb.nm));
        if (!isEmptyOr(pb.n1, StepBack, ForwardPlay) || !isEmptyOr(pb.mm1, 0, 1) ||
            !isEmptyOr(pb.m1, 0, 1))
            fail(call, "saved copies " + show(pb.n1) + ", " + show(pb.mm1) + ", " + show(pb.m1));
        if (call > afterSlot(14) && pb.k.isEmpty())
            fail(call, "k empty at a count");
    }

    void deliverSome()
    {
        Playback &pb = bench.pb;
        if (remaining <= 0) {
            std::int16_t escape = Playback::Escape;
            pb.OnKeyPress(escape);
            return;
        }
        static const int howMany[] = {0, 1, 1, 1, 2, 2, 2, 3, 3, 4};
        for (int i = howMany[pick(0, 9)]; i > 0 && remaining > 0; --i, --remaining) {
            const int kind = pick(0, 99);
            if (kind < 40)
                pressKey();
            else if (kind < 85)
                movePointer();
            else
                pb.OnClick();
        }
    }

    void pressKey()
    {
        static const char commands[] = "-+,/*. ";
        std::int16_t code;
        if (pick(0, 1) == 0) {
            code = static_cast<std::int16_t>(commands[pick(0, 6)]);
        } else {
            do
                code = static_cast<std::int16_t>(pick(-32768, 32767));
            while (code == Playback::Escape);
        }
        const std::int16_t sent = code;
        bench.pb.OnKeyPress(code);
        if (code != sent)
            fail(bench.fake.eventCalls, "key code changed");
    }

    // Inside and well beyond the window on both sides. The product X x 70 x Y is the
    // next count, and every step of it is a call of the fake: with both coordinates
    // within 25, or one up to 1000 with the other within 1, a pass counts at most
    // about 70000, which keeps 20 runs of 2000 events to a few seconds even in a
    // debug build.
    void movePointer()
    {
        float x = uniform(-25.0f, 25.0f);
        float y = uniform(-25.0f, 25.0f);
        if (pick(0, 9) == 0) {
            const float far = uniform(-1000.0f, 1000.0f);
            const float near = uniform(-1.0f, 1.0f);
            if (pick(0, 1) == 0) {
                x = far;
                y = near;
            } else {
                x = near;
                y = far;
            }
        }
        bench.pb.OnMouseMove(static_cast<std::int16_t>(pick(0, 7)),
                             static_cast<std::int16_t>(pick(0, 7)), x, y);
    }

    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); }
    float uniform(float low, float high)
    {
        return std::uniform_real_distribution<float>(low, high)(rng);
    }

    std::mt19937 rng;
    int remaining;
    int previousFrame = -1;
};

} // namespace

class TestRandomPlay : public QObject
{
    Q_OBJECT

private slots:
    void rulesHold_data();
    void rulesHold();
};

void TestRandomPlay::rulesHold_data()
{
    QTest::addColumn<unsigned>("seed");
    for (unsigned seed = 1; seed <= 20; ++seed)
        QTest::addRow("seed %u", seed) << seed;
}

// Whatever arrives, after every pass the frame index stays in the store, the play
// flags are never both set, the command is consumed, the mode is on or off, and
// nothing fails until Escape ends the run.
void TestRandomPlay::rulesHold()
{
    QFETCH(unsigned, seed);

    RandomRun run(seed, 2000);
    run.run();

    QVERIFY2(run.broken.isEmpty(), qPrintable(run.broken));
    const char *why = run.bench.outcome == Bench::Outcome::Failed ? run.bench.error.c_str()
                                                                  : "the run did not end at Escape";
    QVERIFY2(run.bench.outcome == Bench::Outcome::Ended, why);
    QCOMPARE(run.bench.fake.clears, 1);
    QVERIFY(run.bench.fake.eventCalls > afterPass(100));
    QVERIFY(run.bench.fake.shown.size() < run.bench.fake.assignmentLimit);
}

QTEST_APPLESS_MAIN(TestRandomPlay)
#include "tst_randomplay.moc"
