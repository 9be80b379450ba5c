// The checker must reject each way a frame file can go wrong, and say where.
#include "bytesof.h"
#include "checker.h"
#include "rle8.h"

#include <QTest>

using namespace framefile;

namespace {

// Error messages give byte positions from the start of the file, so expected positions add this
// offset to positions within the stream. The headers from headerOfBlankFrame are exactly this
// long.
constexpr int kStreamStart = int(kPixelDataOffset);

// One all-background line: 255 + 195 pixels.
const QByteArray kBlankLine = bytesOf({255, 0, 195, 0});
// The RLE8 escape pairs: 0 0 ends a line and 0 1 ends the bitmap.
const QByteArray kEndOfLine = bytesOf({0, 0});
const QByteArray kEndOfBitmap = bytesOf({0, 1});

// A blank frame whose data lines 1..n are replaced by the given codes (each with its
// own end code), so each case only spells out the lines that matter.
QByteArray streamWithFirstLines(const QList<QByteArray> &firstLines)
{
    QByteArray stream;
    for (int line = 1; line <= kFrameHeight; ++line) {
        const bool own = line <= firstLines.size();
        if (own) {
            stream += firstLines[line - 1];
            // A caller's line brings its own end code; when the caller's lines reach the last
            // line, no end of bitmap is added.
            continue;
        }
        stream += kBlankLine;
        stream += line == kFrameHeight ? kEndOfBitmap : kEndOfLine;
    }
    return stream;
}

QByteArray headerOfBlankFrame()
{
    // An all-entry-0 frame, encoded only to borrow its headers and palette.
    const IndexedImage blank{kFrameWidth, kFrameHeight,
                             std::vector<std::uint8_t>(std::size_t(kFrameWidth) * kFrameHeight, 0)};
    const auto file = encodeBmp(blank);
    return QByteArray(reinterpret_cast<const char *>(file.data()), kStreamStart);
}

void put32(QByteArray &b, int at, quint32 v)
{
    // Writes v little-endian, low byte first, over four existing bytes at the offset.
    for (int i = 0; i < 4; ++i)
        b[at + i] = char(v >> (8 * i));
}

// Headers made consistent with the stream's length, so only the stream is at fault.
QByteArray fileWithStream(const QByteArray &stream)
{
    QByteArray file = headerOfBlankFrame() + stream;
    // Offset 2 holds bfSize, the whole file length. Offset 34 holds biSizeImage, the stream
    // length.
    put32(file, 2, quint32(file.size()));
    put32(file, 34, quint32(stream.size()));
    return file;
}

std::vector<std::uint8_t> toBytes(const QByteArray &b)
{
    return {b.begin(), b.end()};
}

QByteArray lastLineWith(const QByteArray &codes)
{
    // Six bytes are chopped here: the four of the blank line and the two of end of bitmap.
    QByteArray stream = streamWithFirstLines({});
    // Replace the 500th line (its runs and end of bitmap) with `codes`.
    stream.chop(kBlankLine.size() + kEndOfBitmap.size());
    return stream + codes;
}

} // namespace

class TestFrameChecker : public QObject
{
    Q_OBJECT
private slots:
    void acceptsBlankFrame();
    void rejects_data();
    void rejects();
};

void TestFrameChecker::acceptsBlankFrame()
{
    // The fixture itself must be valid, or every rejection below proves nothing.
    const auto problems = checkFrameFile(toBytes(fileWithStream(streamWithFirstLines({}))));
    QVERIFY2(problems.empty(), problems.empty() ? "" : problems.front().c_str());
}

void TestFrameChecker::rejects_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("message");

    const int line2 = kStreamStart + kBlankLine.size() + kEndOfLine.size();
    const int lastLine = kStreamStart + (kFrameHeight - 1) * (kBlankLine.size() + 2);

    QTest::newRow("delta code")
        << fileWithStream(streamWithFirstLines(
               {kBlankLine + kEndOfLine, bytesOf({0, 2, 5, 0}) + kBlankLine + kEndOfLine}))
        << QString("byte %1, line 2: delta code (0x00 0x02) is not allowed").arg(line2);
    // 255 + 194 = 449 pixels. The fault is reported at the end-of-line pair, 4 bytes into the
    // stream.
    QTest::newRow("line of 449 pixels")
        << fileWithStream(streamWithFirstLines({bytesOf({255, 0, 194, 0}) + kEndOfLine}))
        << QString("byte %1, line 1: end of line after 449 pixels, expected 450")
               .arg(kStreamStart + 4);
    // The second run starts at pixel 255 and needs 196 pixels, reaching 451. It is reported at
    // that run's own byte.
    QTest::newRow("line of 451 pixels as a run over the line end")
        << fileWithStream(streamWithFirstLines({bytesOf({255, 0, 196, 0}) + kEndOfLine}))
        << QString("byte %1, line 1: run of 196 pixels from pixel 255 crosses the end of the "
                   "line (450 pixels)")
               .arg(kStreamStart + 2);
    QTest::newRow("end of line before end of bitmap")
        << fileWithStream(lastLineWith(kBlankLine + kEndOfLine + kEndOfBitmap))
        << QString("byte %1, line 500: end of line before end of bitmap on the last line")
               .arg(lastLine + 4);
    // Five values plus a fill byte make up the absolute run, and then 5 + 255 + 190 = 450 pixels.
    // Only the odd length is at fault.
    QTest::newRow("odd absolute run with its fill byte")
        << fileWithStream(streamWithFirstLines(
               {bytesOf({0, 5, 1, 2, 3, 4, 5, 0, 255, 0, 190, 0}) + kEndOfLine}))
        << QString("byte %1, line 1: absolute run of odd length 5 (needs a fill byte), allowed "
                   "are even lengths 4 to 254")
               .arg(kStreamStart);
    {
        QByteArray file = fileWithStream(streamWithFirstLines({}));
        // Palette entries are 4 bytes each and start at byte 54. In BMP order blue comes first, so
        // offset +1 is the green byte.
        file[54 + 4 * 7 + 1] = char(78); // green ramp entry L1 is (0, 26, 0)
        QTest::newRow("wrong palette entry")
            << file
            << QString("byte %1: palette entry 7 is (r 0, g 78, b 0, reserved 0), expected "
                       "(r 0, g 26, b 0, reserved 0)")
                   .arg(54 + 4 * 7);
    }
    // One line and then end of bitmap; the fault sits at that end code, 4 bytes in.
    QTest::newRow("end of bitmap too early")
        << fileWithStream(kBlankLine + kEndOfBitmap)
        << QString("byte %1, line 1: end of bitmap on line 1, expected on line 500")
               .arg(kStreamStart + 4);
    // 255 + 100 = 355 pixels on the top row.
    QTest::newRow("last line short before end of bitmap")
        << fileWithStream(lastLineWith(bytesOf({255, 0, 100, 0}) + kEndOfBitmap))
        << QString("byte %1, line 500: end of bitmap after 355 pixels, expected 450")
               .arg(lastLine + 4);
    QTest::newRow("no end of bitmap")
        << fileWithStream(lastLineWith(kBlankLine))
        << QString("byte %1, line 500: data ends without end of bitmap").arg(lastLine + 4);
    {
        // Two extra bytes follow the end of bitmap. Because fileWithStream counts them in both
        // sizes, only their presence is wrong.
        const QByteArray stream = streamWithFirstLines({}) + bytesOf({0, 0});
        QTest::newRow("bytes after end of bitmap")
            << fileWithStream(stream)
            << QString("byte %1: 2 bytes after end of bitmap, expected it to end the file")
                   .arg(kStreamStart + stream.size() - 2);
    }
    {
        QByteArray file = fileWithStream(streamWithFirstLines({}));
        put32(file, 2, quint32(file.size() + 1));
        QTest::newRow("bfSize is not the file length")
            << file
            << QString("byte 2: bfSize is %1, expected %2").arg(file.size() + 1).arg(file.size());
    }
    {
        QByteArray file = fileWithStream(streamWithFirstLines({}));
        // 1 is the RLE8 compression value, which the checker expects.
        put32(file, 30, 0);
        QTest::newRow("not compressed")
            << file << QString("byte 30: biCompression is 0, expected 1");
    }
    {
        QByteArray file = fileWithStream(streamWithFirstLines({}));
        // A negative height would mean a top-down bitmap.
        put32(file, 22, quint32(-500));
        QTest::newRow("top-down height")
            << file << QString("byte 22: biHeight is -500, expected 500");
    }
    // Only the first 100 header bytes, with no stream and no size fixes.
    QTest::newRow("truncated headers")
        << headerOfBlankFrame().left(100)
        << QString(
               "byte 100: file is 100 bytes, shorter than the 1078 bytes of headers and palette");
    // 10 + 1 + 255 + 184 = 450 pixels. The single pixel of entry 5 sits at pixel 10 of the top
    // row.
    QTest::newRow("top row not background")
        << fileWithStream(lastLineWith(bytesOf({10, 0, 1, 5, 255, 0, 184, 0}) + kEndOfBitmap))
        << QString("line 500 (top row), pixel 10: entry 5, the top row must be background "
                   "(entry 0)");
    // 3 + 1 + 255 + 191 = 450 pixels, with entry 40 at pixel 3.
    QTest::newRow("second black used")
        << fileWithStream(
               streamWithFirstLines({bytesOf({3, 0, 1, 40, 255, 0, 191, 0}) + kEndOfLine}))
        << QString("line 1, pixel 3: entry 40 (second black) is used; background must be entry 0");
}

void TestFrameChecker::rejects()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, message);
    // Only the first problem is compared, so each row must make its own fault the first one the
    // checker finds.
    const auto problems = checkFrameFile(toBytes(file));
    QVERIFY(!problems.empty());
    QCOMPARE(QString::fromStdString(problems.front()), message);
}

QTEST_GUILESS_MAIN(TestFrameChecker)
#include "tst_framechecker.moc"
