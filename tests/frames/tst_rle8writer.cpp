// The RLE8 writer: exact codes for small lines, and whole pictures that Qt's own
// BMP reader must decode back to the same pixels.
#include "bytesof.h"
#include "checker.h"
#include "palette.h"
#include "rle8.h"

#include <QImage>
#include <QTest>

#include <random>

using namespace framefile;

namespace {

// The value is cast to char, so indices above 127 keep their byte value even though char may be
// signed.
QByteArray repeated(int count, int value)
{
    return QByteArray(count, char(value));
}

// Values 1, 2, 3, ... with no two neighbours equal.
QByteArray distinct(int count, int first = 1)
{
    // The value climbs by one from first and wraps after 200 steps, so with first = 1 the bytes
    // run 1..200 and then 1 again; neighbours differ even at the wrap.
    QByteArray b;
    for (int i = 0; i < count; ++i)
        b.append(char(first + i % 200));
    return b;
}

QByteArray padded(QByteArray line, int fill = 0)
{
    // Fills the line up to kFrameWidth bytes, so the line passed in must not already be longer
    // than that.
    line.append(QByteArray(kFrameWidth - line.size(), char(fill)));
    return line;
}

// The upper and lower halves differ so that an upside-down decode cannot pass.
IndexedImage pictureFromLine(const QByteArray &line)
{
    // Every row repeats line, so line should hold kFrameWidth bytes. In the lower half each byte
    // gains 7, wrapping modulo 256: 250 becomes 1.
    IndexedImage img{kFrameWidth, kFrameHeight, {}};
    img.pixels.reserve(std::size_t(kFrameWidth) * kFrameHeight);
    for (int row = 0; row < kFrameHeight; ++row)
        for (char c : line)
            img.pixels.push_back(std::uint8_t(row < kFrameHeight / 2 ? c : char(c + 7)));
    return img;
}

} // namespace

class TestRle8Writer : public QObject
{
    Q_OBJECT
private slots:
    void encodesLine_data();
    void encodesLine();
    void roundTripsThroughQt_data();
    void roundTripsThroughQt();
};

void TestRle8Writer::encodesLine_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("codes");

    // An encoded run holds at most 255 pixels, so 450 becomes 255 + 195.
    QTest::newRow("full frame line of background") << repeated(450, 0) << bytesOf({255, 0, 195, 0});
    QTest::newRow("run of exactly 255") << repeated(255, 9) << bytesOf({255, 9});
    QTest::newRow("run of 256 splits") << repeated(256, 9) << bytesOf({255, 9, 1, 9});
    QTest::newRow("pair is a run") << bytesOf({7, 7}) << bytesOf({2, 7});
    // Fewer than four singles are written as runs of one, each taking two bytes.
    QTest::newRow("three singles stay encoded runs")
        << bytesOf({1, 2, 3}) << bytesOf({1, 1, 1, 2, 1, 3});
    QTest::newRow("four singles become one absolute run")
        << bytesOf({1, 2, 3, 4}) << bytesOf({0, 4, 1, 2, 3, 4});
    // The absolute run keeps an even count, four here, and the fifth pixel follows as a run of
    // one.
    QTest::newRow("odd literal leaves its last pixel as a run of one")
        << bytesOf({1, 2, 3, 4, 5}) << bytesOf({0, 4, 1, 2, 3, 4, 1, 5});
    // Traced: 6,6 becomes the run 2,6; the six distinct pixels become one absolute run of 6; 8,8
    // becomes 2,8.
    QTest::newRow("literal between runs")
        << bytesOf({6, 6, 1, 2, 3, 4, 5, 6, 8, 8}) << bytesOf({2, 6, 0, 6, 1, 2, 3, 4, 5, 6, 2, 8});
    // 449 pixels of 3 split as 255 + 194, then the lone 4 is a run of one.
    QTest::newRow("single differing pixel at line end")
        << (repeated(449, 3) + bytesOf({4})) << bytesOf({255, 3, 194, 3, 1, 4});
    {
        // 255 literals: one absolute run of 254 and a run of one for the odd pixel.
        const QByteArray line = distinct(255);
        // 254 is the largest even count that fits in one code byte.
        QByteArray codes = bytesOf({0, 254}) + line.left(254) + bytesOf({1, line.at(254)});
        QTest::newRow("literal of 255") << line << codes;
    }
    {
        const QByteArray line = distinct(257);
        // After the first 254 pixels, three are left, and three singles stay runs of one.
        QByteArray codes = bytesOf({0, 254}) + line.left(254) + bytesOf({1, line.at(254)}) +
                           bytesOf({1, line.at(255), 1, line.at(256)});
        QTest::newRow("literal of 257") << line << codes;
    }
}

void TestRle8Writer::encodesLine()
{
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, codes);
    // The expected codes hold no end-of-line marker, so encodeLine must emit only the pixel codes.
    const auto got =
        encodeLine(reinterpret_cast<const std::uint8_t *>(line.constData()), int(line.size()));
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(got.data()), qsizetype(got.size())), codes);
}

void TestRle8Writer::roundTripsThroughQt_data()
{
    QTest::addColumn<QByteArray>("line");

    // Traced: 300 pixels of 5 become 255 + 45, then a single 6, then 149 pixels of 9.
    QTest::newRow("run longer than 255") << padded(repeated(300, 5) + bytesOf({6}), 9);
    QTest::newRow("full line of one index") << repeated(450, 12);
    QTest::newRow("full line of background") << repeated(450, 0);
    {
        QByteArray alt;
        for (int i = 0; i < 450; ++i)
            alt.append(char(i % 2 ? 200 : 3));
        QTest::newRow("alternating pixels") << alt;
    }
    // The pieces total 5 + 4 + 7 + 2 + 255 = 273 pixels. The remaining 177 are filled with 0.
    QTest::newRow("odd literal stretches") << padded(
        distinct(5) + repeated(4, 9) + distinct(7, 30) + repeated(2, 9) + distinct(255, 1));
    QTest::newRow("three-pixel literal before a run") << padded(bytesOf({1, 2, 3}), 8);
    QTest::newRow("single differing pixel at line end") << repeated(449, 3) + bytesOf({4});
    QTest::newRow("single differing pixel at line start") << bytesOf({4}) + repeated(449, 3);
    QTest::newRow("literal to the line end") << distinct(450, 40);
    {
        // A fixed seed gives the same noise line on every run.
        std::mt19937 rng(1234);
        std::uniform_int_distribution<int> index(0, 255);
        std::uniform_int_distribution<int> runLength(1, 6);
        QByteArray noise;
        // The last run can overshoot by up to five bytes, which left(450) cuts off. Equal
        // neighbouring draws merge into a longer run.
        while (noise.size() < 450)
            noise.append(repeated(runLength(rng), index(rng)));
        QTest::newRow("short runs and noise") << noise.left(450);
    }
}

void TestRle8Writer::roundTripsThroughQt()
{
    QFETCH(QByteArray, line);
    // pictureFromLine repeats the line for every row, so a short line would give a picture of the
    // wrong size.
    QCOMPARE(line.size(), kFrameWidth);
    const IndexedImage picture = pictureFromLine(line);
    const auto file = encodeBmp(picture);

    // Only the first problem is shown in the failure message.
    const auto problems = checkBmpFile(file);
    QVERIFY2(problems.empty(), problems.empty() ? "" : problems.front().c_str());

    QImage decoded;
    QVERIFY(decoded.loadFromData(reinterpret_cast<const uchar *>(file.data()), int(file.size()),
                                 "BMP"));
    // An indexed decode lets row[x] be compared with the written palette index, not with a colour.
    QCOMPARE(decoded.format(), QImage::Format_Indexed8);
    QCOMPARE(decoded.size(), QSize(kFrameWidth, kFrameHeight));
    // Row 0 of picture.pixels is compared with Qt's top scanline, so a bottom-up mix-up meets the
    // shifted lower half and fails.
    for (int y = 0; y < kFrameHeight; ++y) {
        const uchar *row = decoded.constScanLine(y);
        for (int x = 0; x < kFrameWidth; ++x) {
            const int want = picture.pixels[std::size_t(y) * kFrameWidth + std::size_t(x)];
            if (row[x] != want)
                QFAIL(qPrintable(QString("pixel (%1, %2) decodes to %3, written %4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(row[x])
                                     .arg(want)));
        }
    }
}

QTEST_GUILESS_MAIN(TestRle8Writer)
#include "tst_rle8writer.moc"
