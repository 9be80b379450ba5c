/*
 * Tests the playback core through a Bench that holds a Playback (pb) and a fake platform, which
 * records every load, frame shown, count and event call in a trace. Scripts attach key, click,
 * move and quit events to numbered event calls, named by afterSlot and afterPass, and the fake
 * delivers them inside event processing. The tests cover the order of loading, the state the first
 * pass starts from, failing holders and frame assignments, a table of single passes from set
 * states, key sequences across many passes, and quitting. Data functions add QtTest rows that the
 * matching test fetches one by one.
 */
#include "fakeplatform.h"

#include <QtTest>

namespace {

// Counts the slots of pb.pics whose PictureRef tests true, which the tests read as the number of
// pictures loaded so far.
int filledSlots(const Playback &pb)
{
    int filled = 0;
    for (const PictureRef &picture : pb.pics)
        filled += picture ? 1 : 0;
    return filled;
}

} // namespace

// Each data slot feeds its test, which QtTest runs once per row; loadingOrder has no rows and runs
// once.
class TestPlayback : public QObject
{
    Q_OBJECT

private slots:
    void loadingOrder();
    void startValues_data();
    void startValues();
    void holderFails_data();
    void holderFails();
    void assignmentFails_data();
    void assignmentFails();
    void commandTable_data();
    void commandTable();
    void keySequences_data();
    void keySequences();
    void quitting_data();
    void quitting();
};

// With no input: frame 0 at once, one event processing after each later slot and
// none before slot 1, then frame 1 with no delay before it, each pass counting to
// the start value and processing events once.
void TestPlayback::loadingOrder()
{
    Bench bench;
    QList<int> filledAtCall;
    bool stateEmptyDuringLoading = true;
    // Stops the run after the event call of pass 2, which is why the expected trace ends after the
    // second "count, events".
    bench.fake.lastEventCall = afterPass(2);
    // Called at each event processing with its call number, so the checks below run while loading
    // is still under way.
    bench.fake.onEvents = [&](int call) {
        filledAtCall.append(filledSlots(bench.pb));
        // Calls up to afterSlot(14) belong to loading, when l, m and mm must still be empty; later
        // calls fall inside passes, which set them.
        if (call <= afterSlot(14))
            stateEmptyDuringLoading = stateEmptyDuringLoading && bench.pb.l.isEmpty() &&
                                      bench.pb.m.isEmpty() && bench.pb.mm.isEmpty();
    };
    bench.run();

    QCOMPARE(bench.outcome, Bench::Outcome::Stopped);
    // Frame 0 is shown right after Image1 and before any event processing, so no event call ever
    // comes before slot 1.
    std::string expected = "Image1, show 0";
    for (int holder = 2; holder <= 15; ++holder)
        expected += ", Image" + std::to_string(holder) + ", events";
    // The count is k + 1, here 1000000 + 1; commandTable's k of 0 gives "count 1" the same way.
    expected += ", show 1, count 1000001, events, show 2, count 1000001, events";
    QCOMPARE(bench.fake.traceLine(), expected);

    // Sixteen calls: the first comes once slots 0 and 1 are filled (2), the last loading call at
    // 15, then two pass calls that still see 15.
    QCOMPARE(filledAtCall, QList<int>({2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 15, 15}));
    QVERIFY(stateEmptyDuringLoading);
    // Each slot shares the picture its holder carries.
    for (int i = 0; i < Playback::FrameCount; ++i)
        QCOMPARE(bench.pb.pics[static_cast<std::size_t>(i)], bench.fake.holder(i + 1));
}

void TestPlayback::startValues_data()
{
    QTest::addColumn<Script>("loading");
    QTest::addColumn<Variant>("nm");
    QTest::addColumn<Variant>("n1");
    QTest::addColumn<Variant>("mm1");
    QTest::addColumn<Variant>("m1");
    QTest::addColumn<Variant>("yyy");

    QTest::newRow("no events") << Script{} << empty() << empty() << empty() << empty() << empty();
    // With the mode off, keys and moves during loading leave no trace, because play start sets n
    // again.
    QTest::newRow("step keys") << Script{{afterSlot(1), "k-"}, {afterSlot(7), "k/ k+"}} << empty()
                               << empty() << empty() << empty() << empty();
    QTest::newRow("pointer moves") << Script{{afterSlot(3), "m5,5"}, {afterSlot(14), "m-2,3"}}
                                   << empty() << empty() << empty() << empty() << empty();
    // A click turns the mode on and saves n, mm and m; nothing was waiting, so the copies stay
    // empty.
    QTest::newRow("click") << Script{{afterSlot(2), "c"}} << i16(1) << empty() << empty() << empty()
                           << empty();
    // The "+" waiting at the click is saved into n1.
    QTest::newRow("key then click") << Script{{afterSlot(2), "k+ c"}} << i16(1) << i16(ForwardPlay)
                                    << empty() << empty() << empty();
    // A key after the click changes only n, which play start overwrites; n1 keeps the empty saved
    // at the click.
    QTest::newRow("key after click") << Script{{afterSlot(2), "c"}, {afterSlot(5), "k/"}} << i16(1)
                                     << empty() << empty() << empty() << empty();
    QTest::newRow("click after the last slot") << Script{{afterSlot(14), "k* c"}} << i16(1)
                                               << i16(StepForward) << empty() << empty() << empty();
    // With the mode on, a move keeps its Y in yyy, here 3.5.
    QTest::newRow("mouse-step move") << Script{{afterSlot(2), "c m1,3.5"}} << i16(1) << empty()
                                     << empty() << empty() << f32(3.5f);
    QTest::newRow("two clicks") << Script{{afterSlot(2), "c"}, {afterSlot(9), "c"}} << i16(0)
                                << empty() << empty() << empty() << empty();
    // The second click restores n from n1 but leaves the copies as they were, so n1 still reads
    // ReversePlay, and yyy keeps the -1 of the move.
    QTest::newRow("key, mode on, step, mode off")
        << Script{{afterSlot(2), "k- c"}, {afterSlot(5), "m0,-1"}, {afterSlot(8), "c"}} << i16(0)
        << i16(ReversePlay) << empty() << empty() << f32(-1.0f);
}

// Handlers during loading cannot change how play starts: the first pass always
// begins from n = PlayOn and k = 1000000 with l, m and mm empty; the mode, its saved
// copies and the previous Y survive.
void TestPlayback::startValues()
{
    QFETCH(Script, loading);
    QFETCH(Variant, nm);
    QFETCH(Variant, n1);
    QFETCH(Variant, mm1);
    QFETCH(Variant, m1);
    QFETCH(Variant, yyy);

    Bench bench;
    bench.play(loading, 1);

    QCOMPARE(bench.outcome, Bench::Outcome::Stopped);
    // Frame 0 from loading, then frame 1 from the single pass.
    QCOMPARE(bench.fake.shown, QList<int>({0, 1}));
    QCOMPARE(bench.fake.counts, QList<qint64>{1000001});
    QCOMPARE(bench.pb.n, i16(PlayOn));
    QCOMPARE(bench.pb.k, i32(1000000));
    // l ends on 1, the frame that pass showed.
    QCOMPARE(bench.pb.l, i16(1));
    QCOMPARE(bench.pb.m, empty());
    QCOMPARE(bench.pb.mm, empty());
    QCOMPARE(bench.pb.nm, nm);
    QCOMPARE(bench.pb.n1, n1);
    QCOMPARE(bench.pb.mm1, mm1);
    QCOMPARE(bench.pb.m1, m1);
    QCOMPARE(bench.pb.yyy, yyy);
}

void TestPlayback::holderFails_data()
{
    QTest::addColumn<QString>("holder");
    QTest::addColumn<int>("assignments");
    QTest::addColumn<int>("eventCalls");

    // Frame 0 is shown only after Image1 loads, so no frame is shown.
    QTest::newRow("first, before any frame is shown") << "Image1" << 0 << 0;
    // Frame 0 is already shown, but the first event call comes only once slot 1 is filled.
    QTest::newRow("second, before any event processing") << "Image2" << 1 << 0;
    // One event call after each of holders 2 to 8, so 7.
    QTest::newRow("ninth") << "Image9" << 1 << 7;
    QTest::newRow("last") << "Image15" << 1 << 13;
}

void TestPlayback::holderFails()
{
    QFETCH(QString, holder);
    QFETCH(int, assignments);
    QFETCH(int, eventCalls);

    Bench bench;
    bench.fake.failingHolder = holder.toStdString();
    bench.play({}, 1);

    QCOMPARE(bench.outcome, Bench::Outcome::Failed);
    QCOMPARE(int(bench.fake.shown.size()), assignments);
    QCOMPARE(bench.fake.eventCalls, eventCalls);
    // The failing holder is the last thing in the trace: nothing runs after it.
    QCOMPARE(bench.fake.trace.back(), holder.toStdString());
    // "ImageN".mid(5) gives N; zero-based slot N - 1 is the one that failed, so N - 1 slots are
    // filled, e.g. 8 for Image9.
    const int failedSlot = holder.mid(5).toInt() - 1;
    QCOMPARE(filledSlots(bench.pb), failedSlot);
}

void TestPlayback::assignmentFails_data()
{
    // failing is the zero-based number of the frame assignment that fails; 0 is frame 0 during
    // loading.
    QTest::addColumn<int>("failing");
    QTest::addColumn<int>("eventCalls");
    QTest::addColumn<int>("counts");

    QTest::newRow("frame 0 while loading") << 0 << 0 << 0;
    // The 14 loading event calls come before it, and no count, since each count follows its show.
    QTest::newRow("first pass") << 1 << 14 << 0;
    // 14 loading calls plus one call for each of the three earlier passes gives 17, with three
    // counts.
    QTest::newRow("fourth pass") << 4 << 17 << 3;
}

// The failing assignment ends the run there: no delay and no event processing after it.
void TestPlayback::assignmentFails()
{
    QFETCH(int, failing);
    QFETCH(int, eventCalls);
    QFETCH(int, counts);

    Bench bench;
    bench.fake.failingAssignment = failing;
    bench.play({}, 10);

    QCOMPARE(bench.outcome, Bench::Outcome::Failed);
    // The failing assignment is still recorded as shown, so there are failing + 1 entries.
    QCOMPARE(int(bench.fake.shown.size()), failing + 1);
    QCOMPARE(bench.fake.eventCalls, eventCalls);
    QCOMPARE(int(bench.fake.counts.size()), counts);
    // The last trace entry begins with "show ": neither a count nor events follow.
    QVERIFY(bench.fake.trace.back().rfind("show ", 0) == 0);
}

void TestPlayback::commandTable_data()
{
    // l, n, m and mm before one pass, then the frame it shows and n, m and mm after it; frames run
    // 0 to 14.
    QTest::addColumn<Variant>("l");
    QTest::addColumn<Variant>("n");
    QTest::addColumn<Variant>("m");
    QTest::addColumn<Variant>("mm");
    QTest::addColumn<int>("frame");
    QTest::addColumn<Variant>("nAfter");
    QTest::addColumn<Variant>("mAfter");
    QTest::addColumn<Variant>("mmAfter");

    const Variant e = empty();
    // m and mm are flags, on at 1.
    const Variant zero = i16(0), one = i16(1);
    const Variant reversePlay = i16(ReversePlay), forwardPlay = i16(ForwardPlay);
    const Variant stepBack = i16(StepBack), stepForward = i16(StepForward);
    const Variant playOn = i16(PlayOn), hold = i16(Hold);

    // "-": two back (the command's step and the reverse play of the same pass).
    QTest::newRow("ReversePlay from start play")
        << i16(5) << reversePlay << e << e << 3 << playOn << one << zero;
    QTest::newRow("ReversePlay when stopped")
        << i16(5) << reversePlay << zero << zero << 3 << playOn << one << zero;
    QTest::newRow("ReversePlay in forward play")
        << i16(5) << reversePlay << zero << one << 3 << playOn << one << zero;
    QTest::newRow("ReversePlay in reverse play")
        << i16(5) << reversePlay << one << zero << 3 << playOn << one << zero;
    // Two back from 1 wraps over the 15 frames: 1 - 2 gives 14.
    QTest::newRow("ReversePlay wraps")
        << i16(1) << reversePlay << e << e << 14 << playOn << one << zero;
    // 0 - 2 wraps to 13.
    QTest::newRow("ReversePlay wraps from 0")
        << i16(0) << reversePlay << zero << zero << 13 << playOn << one << zero;
    // "+": two forward.
    QTest::newRow("ForwardPlay from start play")
        << i16(5) << forwardPlay << e << e << 7 << playOn << zero << one;
    QTest::newRow("ForwardPlay in reverse play")
        << i16(5) << forwardPlay << one << zero << 7 << playOn << zero << one;
    QTest::newRow("ForwardPlay in forward play")
        << i16(5) << forwardPlay << zero << one << 7 << playOn << zero << one;
    // 13 + 2 wraps to 0, and 14 + 2 in the next row to 1.
    QTest::newRow("ForwardPlay wraps")
        << i16(13) << forwardPlay << zero << zero << 0 << playOn << zero << one;
    QTest::newRow("ForwardPlay wraps from 14")
        << i16(14) << forwardPlay << e << e << 1 << playOn << zero << one;
    // "/": one back from start play or stopped, else stop where it is.
    QTest::newRow("StepBack from start play")
        << i16(5) << stepBack << e << e << 4 << hold << zero << zero;
    QTest::newRow("StepBack when stopped")
        << i16(5) << stepBack << zero << zero << 4 << hold << zero << zero;
    // Stopped on 0, one step back wraps to 14.
    QTest::newRow("StepBack stopped on 0")
        << i16(0) << stepBack << zero << zero << 14 << hold << zero << zero;
    QTest::newRow("StepBack in reverse play")
        << i16(5) << stepBack << one << zero << 5 << hold << zero << zero;
    QTest::newRow("StepBack in forward play")
        << i16(5) << stepBack << zero << one << 5 << hold << zero << zero;
    // In play, a step command stops on the current frame, 0 here, without moving.
    QTest::newRow("StepBack in reverse play on 0")
        << i16(0) << stepBack << one << zero << 0 << hold << zero << zero;
    // "*": one forward from start play or stopped, else stop where it is.
    QTest::newRow("StepForward from start play")
        << i16(5) << stepForward << e << e << 6 << hold << zero << zero;
    QTest::newRow("StepForward when stopped")
        << i16(5) << stepForward << zero << zero << 6 << hold << zero << zero;
    QTest::newRow("StepForward stopped on 14")
        << i16(14) << stepForward << zero << zero << 0 << hold << zero << zero;
    QTest::newRow("StepForward in reverse play")
        << i16(5) << stepForward << one << zero << 5 << hold << zero << zero;
    QTest::newRow("StepForward in forward play")
        << i16(5) << stepForward << zero << one << 5 << hold << zero << zero;
    QTest::newRow("StepForward in reverse play on 0")
        << i16(0) << stepForward << one << zero << 0 << hold << zero << zero;
    QTest::newRow("StepForward in forward play on 14")
        << i16(14) << stepForward << zero << one << 14 << hold << zero << zero;
    // Play on.
    QTest::newRow("first pass") << e << playOn << e << e << 1 << playOn << e << e;
    QTest::newRow("PlayOn in start play") << i16(5) << playOn << e << e << 6 << playOn << e << e;
    QTest::newRow("PlayOn with m 0")
        << i16(5) << playOn << zero << zero << 6 << playOn << zero << zero;
    QTest::newRow("PlayOn in forward play")
        << i16(5) << playOn << zero << one << 6 << playOn << zero << one;
    QTest::newRow("PlayOn forward wraps")
        << i16(14) << playOn << zero << one << 0 << playOn << zero << one;
    // m at 1 makes play on go back one, 5 to 4, and 0 wraps to 14 in the next row.
    QTest::newRow("PlayOn in reverse play")
        << i16(5) << playOn << one << zero << 4 << playOn << one << zero;
    QTest::newRow("PlayOn reverse wraps")
        << i16(0) << playOn << one << zero << 14 << playOn << one << zero;
    // Stand still.
    QTest::newRow("Hold when stopped")
        << i16(5) << hold << zero << zero << 5 << hold << zero << zero;
    QTest::newRow("Hold with empty flags") << i16(5) << hold << e << e << 5 << hold << e << e;
    // With n empty the pass stands still and leaves every field as it was.
    QTest::newRow("empty n") << i16(5) << e << e << e << 5 << e << e << e;
    QTest::newRow("empty n, flags 0") << i16(9) << e << zero << zero << 9 << e << zero << zero;
}

// One pass from every row of the command effects: the frame it shows and the play
// state it leaves. Every pass shows a frame, counts once and processes events once.
void TestPlayback::commandTable()
{
    QFETCH(Variant, l);
    QFETCH(Variant, n);
    QFETCH(Variant, m);
    QFETCH(Variant, mm);
    QFETCH(int, frame);
    QFETCH(Variant, nAfter);
    QFETCH(Variant, mAfter);
    QFETCH(Variant, mmAfter);

    Bench bench;
    bench.loadStore();
    // The fields are set after loadStore and right before Pass, so the single pass starts from
    // exactly this row's values.
    bench.pb.l = l;
    bench.pb.n = n;
    bench.pb.m = m;
    bench.pb.mm = mm;
    // With k 0 the pass counts once, which the trace check below expects as "count 1".
    bench.pb.k = i16(0);
    bench.pb.Pass();

    QCOMPARE(bench.fake.shown, QList<int>{frame});
    QCOMPARE(bench.pb.l, i16(static_cast<std::int16_t>(frame)));
    QCOMPARE(bench.pb.n, nAfter);
    QCOMPARE(bench.pb.m, mAfter);
    QCOMPARE(bench.pb.mm, mmAfter);
    QCOMPARE(bench.fake.traceLine(), "show " + std::to_string(frame) + ", count 1, events");
}

void TestPlayback::keySequences_data()
{
    QTest::addColumn<Script>("script");
    QTest::addColumn<QList<int>>("frames");

    // With no input, forward play continues from 1 and wraps from 14 to 0.
    QTest::newRow("forward play wraps 14 to 0")
        << Script{} << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 0, 1};
    // "-" after pass 1 shows 14 (1 - 2 wraps), then reverse play steps back one per pass.
    QTest::newRow("- on frame 1") << Script{{afterPass(1), "k-"}} << QList<int>{1, 14, 13, 12};
    QTest::newRow("reverse play wraps 0 to 14")
        << Script{{afterPass(3), "k-"}} << QList<int>{1, 2, 3, 1, 0, 14, 13};
    QTest::newRow("+ on frame 13")
        << Script{{afterPass(13), "k+"}}
        << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 0, 1, 2};
    // "," acts as "+": 1 + 2 gives 3, then forward play.
    QTest::newRow(", as +") << Script{{afterPass(1), "k,"}} << QList<int>{1, 3, 4, 5};
    QTest::newRow("/ in start play") << Script{{afterPass(1), "k/"}} << QList<int>{1, 0, 0, 0};
    QTest::newRow("* in start play") << Script{{afterPass(1), "k*"}} << QList<int>{1, 2, 2, 2};
    // "k#32" gives a key by its code, here the space.
    QTest::newRow("space as *") << Script{{afterPass(1), "k#32"}} << QList<int>{1, 2, 2};
    QTest::newRow(". as *") << Script{{afterPass(1), "k."}} << QList<int>{1, 2, 2};
    QTest::newRow("/ stopped on 0")
        << Script{{afterPass(1), "k/"}, {afterPass(3), "k/"}} << QList<int>{1, 0, 0, 14, 14};
    QTest::newRow("* stopped on 14")
        << Script{{afterPass(13), "k*"}, {afterPass(15), "k*"}}
        << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 14, 0, 0};
    QTest::newRow("* twice after +")
        << Script{{afterPass(1), "k+"}, {afterPass(3), "k*"}, {afterPass(5), "k*"}}
        << QList<int>{1, 3, 4, 4, 4, 5, 5};
    QTest::newRow("/ twice after -")
        << Script{{afterPass(1), "k-"}, {afterPass(3), "k/"}, {afterPass(5), "k/"}}
        << QList<int>{1, 14, 13, 13, 13, 12, 12};
    // n holds a single waiting command, so the later key replaces the earlier one before the next
    // pass reads it.
    QTest::newRow("later of two commands wins")
        << Script{{afterPass(1), "k+ k-"}} << QList<int>{1, 14, 13};
    QTest::newRow("later of two commands wins, reversed")
        << Script{{afterPass(1), "k- k+"}} << QList<int>{1, 3, 4};
    // Letters, "=" and codes 0 and 300 leave the waiting "-" untouched.
    QTest::newRow("other keys leave a command waiting")
        << Script{{afterPass(1), "k- ka k= k#0 k#300"}} << QList<int>{1, 14, 13};
    QTest::newRow("+ during reverse play")
        << Script{{afterPass(1), "k-"}, {afterPass(3), "k+"}} << QList<int>{1, 14, 13, 0, 1};
    QTest::newRow("- during forward play")
        << Script{{afterPass(1), "k+"}, {afterPass(3), "k-"}} << QList<int>{1, 3, 4, 2, 1};
}

// Key commands delivered inside the event processing of the passes.
void TestPlayback::keySequences()
{
    QFETCH(Script, script);
    QFETCH(QList<int>, frames);
    compareFramesShown(script, frames);
}

void TestPlayback::quitting_data()
{
    QTest::addColumn<Script>("script");
    QTest::addColumn<bool>("clearFails");
    QTest::addColumn<int>("eventCalls");
    QTest::addColumn<int>("filled");
    QTest::addColumn<QList<int>>("frames");

    const QList<int> twoPasses{1, 2};
    // Quitting after pass 2: all 15 slots are loaded, two passes are shown, and the event calls
    // stop at that call.
    QTest::newRow("Escape while playing")
        << Script{{afterPass(2), "esc"}} << false << afterPass(2) << 15 << twoPasses;
    // Keys after the Escape in the same event processing never act.
    QTest::newRow("Escape after a command")
        << Script{{afterPass(2), "k+ esc k-"}} << false << afterPass(2) << 15 << twoPasses;
    QTest::newRow("double click while playing")
        << Script{{afterPass(2), "dbl"}} << false << afterPass(2) << 15 << twoPasses;
    // afterSlot(4) comes once slots 0 to 4 are filled, so 5 are loaded and no pass has run.
    QTest::newRow("Escape while loading")
        << Script{{afterSlot(4), "esc"}} << false << afterSlot(4) << 5 << QList<int>{};
    QTest::newRow("double click while loading")
        << Script{{afterSlot(1), "dbl"}} << false << afterSlot(1) << 2 << QList<int>{};
    QTest::newRow("Escape, failing clear")
        << Script{{afterPass(2), "esc"}} << true << afterPass(2) << 15 << twoPasses;
    QTest::newRow("double click, failing clear")
        << Script{{afterSlot(6), "dbl"}} << true << afterSlot(6) << 7 << QList<int>{};
}

// Quitting inside event processing: the clear operation, then the end, and nothing
// of the core after it. A failing clear is a run-time error in place of the end.
void TestPlayback::quitting()
{
    QFETCH(Script, script);
    QFETCH(bool, clearFails);
    QFETCH(int, eventCalls);
    QFETCH(int, filled);
    QFETCH(QList<int>, frames);

    Bench bench;
    bench.fake.clearFails = clearFails;
    // Twenty passes leave room past every script; the run must end at the quit, not at that limit.
    bench.play(script, 20);

    QCOMPARE(bench.outcome, clearFails ? Bench::Outcome::Failed : Bench::Outcome::Ended);
    QCOMPARE(bench.fake.clears, 1);
    QCOMPARE(bench.fake.ends, clearFails ? 0 : 1);
    // The last trace entry is the clear when it fails, otherwise the end.
    QCOMPARE(bench.fake.trace.back(), std::string(clearFails ? "clear" : "end"));
    QCOMPARE(bench.fake.eventCalls, eventCalls);
    QCOMPARE(filledSlots(bench.pb), filled);
    // passFrames lists only frames shown by passes, so it is empty when quitting during loading.
    QCOMPARE(bench.passFrames(), frames);
}

QTEST_APPLESS_MAIN(TestPlayback)
#include "tst_playback.moc"
