// The frames in assets/frames are what the player loads: each must pass the checker,
// and Qt's reader must see exactly the palette and the pixels the stream holds.
#include "checker.h"
#include "framelist.h"
#include "palette.h"
#include "rle8.h"

#include <QImage>
#include <QTest>

#include <set>

using namespace framefile;

namespace {

QString frameName(int frame)
{
    const std::string_view name = framelist::files[std::size_t(frame)];
    return QString::fromUtf8(name.data(), qsizetype(name.size()));
}

QString framePath(int frame)
{
    return FRAME_DIR "/" + frameName(frame);
}

std::vector<std::uint8_t> readFrame(int frame)
{
    return readFile(framePath(frame).toStdString());
}

} // namespace

class TestCommittedFrames : public QObject
{
    Q_OBJECT
private slots:
    void frames_data();
    void passesChecker_data() { frames_data(); }
    void passesChecker();
    void qtDecodesPaletteAndPixels_data() { frames_data(); }
    void qtDecodesPaletteAndPixels();
    void shadesInUse_data() { frames_data(); }
    void shadesInUse();
    void eachFrameChangesSomething();
};

void TestCommittedFrames::frames_data()
{
    QTest::addColumn<int>("frame");
    for (int i = 0; i < framelist::count; ++i)
        QTest::newRow(qPrintable(frameName(i))) << i;
}

void TestCommittedFrames::passesChecker()
{
    QFETCH(int, frame);
    const auto bytes = readFrame(frame);
    QVERIFY2(!bytes.empty(), qPrintable(framePath(frame) + " is missing or empty"));
    const auto problems = checkFrameFile(bytes);
    QVERIFY2(problems.empty(), problems.empty() ? "" : problems.front().c_str());
}

void TestCommittedFrames::qtDecodesPaletteAndPixels()
{
    QFETCH(int, frame);
    const auto bytes = readFrame(frame);
    std::string problem;
    const auto ours = decodeBmp(bytes, &problem);
    QVERIFY2(ours, problem.c_str());

    const QImage qt(framePath(frame));
    QVERIFY(!qt.isNull());
    QCOMPARE(qt.format(), QImage::Format_Indexed8);
    QCOMPARE(qt.size(), QSize(kFrameWidth, kFrameHeight));

    QList<QRgb> expectedTable;
    for (const Rgb &c : palette())
        expectedTable.append(qRgb(c.r, c.g, c.b));
    QCOMPARE(qt.colorTable(), expectedTable);

    for (int y = 0; y < kFrameHeight; ++y) {
        const uchar *row = qt.constScanLine(y);
        const std::uint8_t *want = &ours->pixels[std::size_t(y) * kFrameWidth];
        for (int x = 0; x < kFrameWidth; ++x)
            if (row[x] != want[x])
                QFAIL(qPrintable(QString("pixel (%1, %2): Qt reads entry %3, the stream holds %4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(row[x])
                                     .arg(want[x])));
    }
}

void TestCommittedFrames::shadesInUse()
{
    // A shaded render of the whole machine takes many shades of each part's colour, the
    // cyan part alone about ten; far fewer means the frames have gone flat again, far
    // more that the lighting now spills over into colours the parts do not have.
    QFETCH(int, frame);
    const auto image = decodeBmp(readFrame(frame));
    QVERIFY2(image, qPrintable(framePath(frame) + " does not decode"));
    std::set<std::uint8_t> used(image->pixels.begin(), image->pixels.end());
    const bool wholeMachine = frame <= 10;
    const std::size_t fewest = wholeMachine ? 53 : 10;
    const std::size_t most = wholeMachine ? 89 : 11;
    QVERIFY2(used.size() >= fewest && used.size() <= most,
             qPrintable(QString("%1 palette entries in use, not %2 to %3")
                            .arg(used.size())
                            .arg(fewest)
                            .arg(most)));
    QVERIFY2(*used.rbegin() <= kHighestUsedEntry,
             qPrintable(QString("entry %1 is in use; none above %2 is")
                            .arg(*used.rbegin())
                            .arg(kHighestUsedEntry)));
}

void TestCommittedFrames::eachFrameChangesSomething()
{
    // Every step of the take-apart shows a change; two equal neighbours mean a step
    // that did nothing in the scene.
    std::optional<IndexedImage> previous;
    for (int frame = 0; frame < framelist::count; ++frame) {
        auto current = decodeBmp(readFrame(frame));
        QVERIFY2(current, qPrintable(framePath(frame) + " does not decode"));
        if (previous)
            QVERIFY2(
                previous->pixels != current->pixels,
                qPrintable(
                    QString("frame %1 is the same picture as frame %2").arg(frame).arg(frame - 1)));
        previous = std::move(current);
    }
}

QTEST_GUILESS_MAIN(TestCommittedFrames)
#include "tst_committedframes.moc"
