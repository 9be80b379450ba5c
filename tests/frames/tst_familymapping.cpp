// Mapping a shaded render with its identity render: every pixel must land on an entry
// of a family that is present at that pixel, whatever colour anti-aliasing mixed.
#include "families.h"
#include "palette.h"
#include "ppm.h"

#include <QTest>

#include <set>

using namespace framefile;

Q_DECLARE_METATYPE(Family)

namespace {

constexpr Rgb kRedCode{255, 0, 0};
constexpr Rgb kBlueCode{0, 0, 255};
constexpr Rgb kYellowCode{255, 255, 0};
constexpr Rgb kGreyCode{255, 255, 255};
constexpr Rgb kGreyGreenCode{188, 255, 188};
constexpr Rgb kSectionCode{188, 0, 0};
constexpr Rgb kBackgroundCode{0, 0, 0};

// One frame pixel: its shaded colour and its identity subsamples, the first `split`
// of them painted `a` and the rest `b`.
std::uint8_t mapOnePixel(Rgb shaded, Rgb a, Rgb b, int split)
{
    RgbImage s{1, 1, {shaded}};
    RgbImage id{kIdentityScale, kIdentityScale, {}};
    for (int i = 0; i < kIdentityScale * kIdentityScale; ++i)
        id.pixels.push_back(i < split ? a : b);
    return mapWithFamilies(s, id).pixels.at(0);
}

bool inFamily(std::uint8_t entry, Family family)
{
    const auto &e = familyEntries(family);
    return std::find(e.begin(), e.end(), entry) != e.end();
}

} // namespace

class TestFamilyMapping : public QObject
{
    Q_OBJECT
private slots:
    void entriesStayInTheUsableRange();
    void pixelTakesAPresentFamily_data();
    void pixelTakesAPresentFamily();
    void partsMeetOnPureShades_data();
    void partsMeetOnPureShades();
    void huesKeepTheirChannelOrder();
    void sectionStaysDarkerThanLitRed();
    void rejectsUnknownCodeAndWrongSize();
    void shrinkAveragesEachBlock();
};

void TestFamilyMapping::entriesStayInTheUsableRange()
{
    for (int f = 0; f < kFamilyCount; ++f) {
        for (std::uint8_t e : familyEntries(Family(f))) {
            QVERIFY2(e != kSecondBlack, qPrintable(QString("family %1 holds entry 40").arg(f)));
            QVERIFY2(e <= kHighestUsedEntry,
                     qPrintable(QString("family %1 holds entry %2").arg(f).arg(e)));
        }
    }
}

void TestFamilyMapping::pixelTakesAPresentFamily_data()
{
    QTest::addColumn<Rgb>("shaded");
    QTest::addColumn<Rgb>("codeA");
    QTest::addColumn<Rgb>("codeB");
    QTest::addColumn<int>("split");
    QTest::addColumn<Family>("familyA");
    QTest::addColumn<Family>("familyB");

    // Plain nearest colour would give magenta, green or grey in these cases.
    QTest::newRow("red meets blue")
        << Rgb{150, 0, 160} << kRedCode << kBlueCode << 4 << Family::Red << Family::Blue;
    QTest::newRow("yellow edge on blue")
        << Rgb{120, 140, 150} << kYellowCode << kBlueCode << 3 << Family::Yellow << Family::Blue;
    QTest::newRow("dim yellow against background")
        << Rgb{60, 60, 0} << kYellowCode << kBackgroundCode << 3 << Family::Yellow
        << Family::Background;
    QTest::newRow("shaded grey-green inside its part")
        << Rgb{110, 128, 108} << kGreyGreenCode << kGreyGreenCode << 9 << Family::GreyGreen
        << Family::GreyGreen;
    QTest::newRow("greenish light on the grey shaft")
        << Rgb{120, 200, 120} << kGreyCode << kGreyCode << 9 << Family::Grey << Family::Grey;
}

void TestFamilyMapping::pixelTakesAPresentFamily()
{
    QFETCH(Rgb, shaded);
    QFETCH(Rgb, codeA);
    QFETCH(Rgb, codeB);
    QFETCH(int, split);
    QFETCH(Family, familyA);
    QFETCH(Family, familyB);
    const std::uint8_t entry = mapOnePixel(shaded, codeA, codeB, split);
    QVERIFY2(inFamily(entry, familyA) || inFamily(entry, familyB),
             qPrintable(QString("entry %1 belongs to neither family").arg(entry)));
}

void TestFamilyMapping::partsMeetOnPureShades_data()
{
    QTest::addColumn<Rgb>("shaded");
    QTest::addColumn<Rgb>("codeA");
    QTest::addColumn<Rgb>("codeB");

    // Mixes that lie nearest a pale tint of one of the two: pink-grey, lavender,
    // grey-olive.
    QTest::newRow("red needle on the blue shaft") << Rgb{110, 45, 100} << kRedCode << kBlueCode;
    QTest::newRow("blue disc rim on the red cam") << Rgb{90, 60, 120} << kRedCode << kBlueCode;
    QTest::newRow("yellow boss on the blue roller")
        << Rgb{110, 110, 90} << kYellowCode << kBlueCode;
}

void TestFamilyMapping::partsMeetOnPureShades()
{
    QFETCH(Rgb, shaded);
    QFETCH(Rgb, codeA);
    QFETCH(Rgb, codeB);
    const Rgb c = palette()[mapOnePixel(shaded, codeA, codeB, 4)];
    // A pure shade of a hue has nothing in the channels the hue leaves out.
    const int channels[3] = {c.r, c.g, c.b};
    const int leftOut = std::count(std::begin(channels), std::end(channels), 0);
    QVERIFY2(leftOut >= 1,
             qPrintable(QString("(%1, %2, %3) is a pale tint").arg(c.r).arg(c.g).arg(c.b)));
}

void TestFamilyMapping::huesKeepTheirChannelOrder()
{
    // Tints and shades may vary the level, never the hue: the leading channels stay
    // equal and above the trailing ones, which stay equal. A slip here is a red
    // highlight turning orange or a blue shadow turning violet.
    struct Hue
    {
        Family family;
        bool lead[3];
    };
    const Hue hues[] = {
        {Family::Red, {true, false, false}},       {Family::Green, {false, true, false}},
        {Family::Blue, {false, false, true}},      {Family::Yellow, {true, true, false}},
        {Family::Cyan, {false, true, true}},       {Family::Section, {true, false, false}},
        {Family::GreyGreen, {false, true, false}},
    };
    for (const Hue &h : hues) {
        for (std::uint8_t e : familyEntries(h.family)) {
            const Rgb c = palette()[e];
            const int ch[3] = {c.r, c.g, c.b};
            std::set<int> leading, trailing;
            for (int i = 0; i < 3; ++i)
                (h.lead[i] ? leading : trailing).insert(ch[i]);
            const QString where = QString("family %1, entry %2").arg(int(h.family)).arg(e);
            QVERIFY2(leading.size() == 1 && trailing.size() == 1, qPrintable(where));
            QVERIFY2(*leading.begin() > *trailing.begin(), qPrintable(where));
        }
    }
    // Grey-green two steps off grey only where it is light: a dark one reads as the
    // bright green stem.
    for (std::uint8_t e : familyEntries(Family::GreyGreen)) {
        const Rgb c = palette()[e];
        QVERIFY2(c.g - c.r <= 51 || c.r >= 102, qPrintable(QString("entry %1").arg(e)));
    }
}

void TestFamilyMapping::sectionStaysDarkerThanLitRed()
{
    // Even a brightly lit cut face must not reach the levels of the red parts.
    const std::uint8_t cut = mapOnePixel({255, 0, 0}, kSectionCode, kSectionCode, 9);
    const std::uint8_t lit = mapOnePixel({255, 0, 0}, kRedCode, kRedCode, 9);
    QVERIFY(palette()[cut].r <= 77);
    QVERIFY(palette()[lit].r >= 230);
    // And black background next to nothing else stays entry 0, never the second black.
    QCOMPARE(int(mapOnePixel({0, 0, 0}, kBackgroundCode, kBackgroundCode, 9)), 0);
}

void TestFamilyMapping::rejectsUnknownCodeAndWrongSize()
{
    QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                             mapOnePixel({10, 10, 10}, Rgb{255, 0, 255}, kRedCode, 1));
    RgbImage shaded{2, 1, {Rgb{}, Rgb{}}};
    RgbImage identity{kIdentityScale, kIdentityScale,
                      std::vector<Rgb>(kIdentityScale * kIdentityScale)};
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, mapWithFamilies(shaded, identity));
}

void TestFamilyMapping::shrinkAveragesEachBlock()
{
    // An edge pixel four ninths covered by a lit part, beside one the part fills: its
    // light is four ninths of the part's, which in sRGB is well above 4/9 of 255
    // (113, what averaging the numbers would give).
    RgbImage render{2 * kIdentityScale, kIdentityScale, {}};
    for (int y = 0; y < kIdentityScale; ++y)
        for (int x = 0; x < 2 * kIdentityScale; ++x)
            render.pixels.push_back(x >= 2 || (x == 1 && y == 2) ? Rgb{0, 255, 90} : Rgb{});
    const RgbImage frame = shrink(render, kIdentityScale);
    QCOMPARE(frame.width, 2);
    QCOMPARE(frame.height, 1);
    QVERIFY(frame.pixels[0] == (Rgb{0, 178, 60}));
    QVERIFY(frame.pixels[1] == (Rgb{0, 255, 90}));
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, shrink(RgbImage{4, 3, std::vector<Rgb>(12)}, 3));
}

QTEST_GUILESS_MAIN(TestFamilyMapping)
#include "tst_familymapping.moc"
