/*
 * Data-driven Qt tests of Variant's arithmetic (+, - and %), its equality with a 16-bit constant,
 * its notAbove comparison with a float, assignment that keeps the stored kind, and count, which
 * calls a callback a number of times set by a bound. Each test slot reads the rows its _data slot
 * builds with the empty, i16, i32 and f32 helpers. Those helpers come from variantprinting.h,
 * which also registers Variant as a metatype and gives QCOMPARE a printable form for failures.
 */
#include "variantprinting.h"

#include <QtTest>

#include <cmath>
#include <cstdint>
#include <limits>

class TestVariant : public QObject
{
    Q_OBJECT

private slots:
    void arithmetic_data();
    void arithmetic();
    void equalsConstant_data();
    void equalsConstant();
    void notAbove_data();
    void notAbove();
    void copyKeepsKind_data();
    void copyKeepsKind();
    void count_data();
    void count();
};

// Each row is a left operand, an operator character, a right operand and the expected result.
// Across the rows, an empty operand acts as 0 on either side.
void TestVariant::arithmetic_data()
{
    QTest::addColumn<Variant>("a");
    QTest::addColumn<char>("op");
    QTest::addColumn<Variant>("b");
    QTest::addColumn<Variant>("result");

    // The first pass and the first click add to empty fields.
    QTest::newRow("empty + 1") << empty() << '+' << i16(1) << i16(1);
    QTest::newRow("1 + empty") << i16(1) << '+' << empty() << i16(1);
    QTest::newRow("largest sum of a pass") << i16(15) << '+' << i16(14) << i16(29);
    QTest::newRow("difference with empty") << i16(6) << '-' << empty() << i16(6);
    QTest::newRow("difference to zero") << i16(1) << '-' << i16(1) << i16(0);
    QTest::newRow("difference below zero") << i16(0) << '-' << i16(1) << i16(-1);
    // Remainder by 15 brings 15 back to 0 and 29 down to 14, so a sum up to 29 lands in 0..14.
    QTest::newRow("remainder wraps") << i16(15) << '%' << i16(15) << i16(0);
    QTest::newRow("remainder of 29") << i16(29) << '%' << i16(15) << i16(14);
    QTest::newRow("remainder below divisor") << i16(14) << '%' << i16(15) << i16(14);
    // Truncation toward zero: the sign of the left operand, never a wrap to 14.
    QTest::newRow("remainder of -1") << i16(-1) << '%' << i16(15) << i16(-1);
    // -16 = -1 × 15 + (-1), so truncating division leaves -1, not 14.
    QTest::newRow("remainder of -16") << i16(-16) << '%' << i16(15) << i16(-1);
    QTest::newRow("remainder of empty") << empty() << '%' << i16(15) << i16(0);
    // Remainder by 2 maps 2 to 0 and leaves 1 as 1.
    QTest::newRow("mode toggles off") << i16(2) << '%' << i16(2) << i16(0);
    QTest::newRow("mode toggles on") << i16(1) << '%' << i16(2) << i16(1);
}

void TestVariant::arithmetic()
{
    QFETCH(Variant, a);
    QFETCH(char, op);
    QFETCH(Variant, b);
    QFETCH(Variant, result);

    // The copy lets the last compare show that the operator left its left operand unchanged.
    const Variant before = a;
    // got starts as Variant(), the same value that empty() builds.
    Variant got;
    switch (op) {
    case '+':
        got = a + b;
        break;
    case '-':
        got = a - b;
        break;
    case '%':
        got = a % b;
        break;
    }
    QCOMPARE(got, result);
    QCOMPARE(a, before);
}

void TestVariant::equalsConstant_data()
{
    QTest::addColumn<Variant>("value");
    QTest::addColumn<int>("constant");
    QTest::addColumn<bool>("equal");

    // Empty equals the constant 0 and nothing else, in line with its acting as 0 in the arithmetic
    // rows.
    QTest::newRow("empty is 0") << empty() << 0 << true;
    QTest::newRow("empty is not 1") << empty() << 1 << false;
    QTest::newRow("empty is not -1") << empty() << -1 << false;
    QTest::newRow("empty is not 2") << empty() << 2 << false;
    QTest::newRow("0 is 0") << i16(0) << 0 << true;
    QTest::newRow("1 is not 0") << i16(1) << 0 << false;
    QTest::newRow("-2 is -2") << i16(-2) << -2 << true;
    QTest::newRow("2 is not -2") << i16(2) << -2 << false;
    QTest::newRow("3 is 3") << i16(3) << 3 << true;
    QTest::newRow("-1 is -1") << i16(-1) << -1 << true;
}

void TestVariant::equalsConstant()
{
    QFETCH(Variant, value);
    QFETCH(int, constant);
    QFETCH(bool, equal);

    // The column is int, so each constant is narrowed to 16 bits before equals sees it.
    QCOMPARE(value.equals(static_cast<std::int16_t>(constant)), equal);
}

void TestVariant::notAbove_data()
{
    QTest::addColumn<Variant>("previous");
    QTest::addColumn<float>("y");
    QTest::addColumn<bool>("holds");

    // Across the rows, notAbove(y) holds when y is at or beyond the stored value, and empty acts
    // as 0. The ulp rows show that the comparison is exact, with no tolerance.
    const float five = 5.0f;
    QTest::newRow("empty, top row") << empty() << 0.0f << true;
    // -0.0f compares equal to 0.0f, so it holds like the top row.
    QTest::newRow("empty, negative zero") << empty() << -0.0f << true;
    QTest::newRow("empty, one row above the area") << empty() << -0.0390625f << false;
    QTest::newRow("empty, inside") << empty() << 9.7265625f << true;
    QTest::newRow("equal") << f32(five) << five << true;
    // nextafter toward 0 gives the largest float below 5, which already fails.
    QTest::newRow("one ulp below") << f32(five) << std::nextafter(five, 0.0f) << false;
    QTest::newRow("one ulp above") << f32(five) << std::nextafter(five, 10.0f) << true;
    QTest::newRow("negative equal") << f32(-1.5f) << -1.5f << true;
    // Both sides hold the same float 0.1f, so no decimal rounding can split them.
    QTest::newRow("no decimal rounding") << f32(0.1f) << 0.1f << true;
    QTest::newRow("far above") << f32(-1000.0f) << 19.4921875f << true;
    QTest::newRow("far below") << f32(1000.0f) << 19.4921875f << false;
}

void TestVariant::notAbove()
{
    QFETCH(Variant, previous);
    QFETCH(float, y);
    QFETCH(bool, holds);

    QCOMPARE(previous.notAbove(y), holds);
}

void TestVariant::copyKeepsKind_data()
{
    QTest::addColumn<Variant>("source");
    QTest::addColumn<int>("kind");

    // Kinds are stored as int because the column type is int.
    QTest::newRow("empty") << empty() << int(Variant::Kind::Empty);
    QTest::newRow("16-bit 0") << i16(0) << int(Variant::Kind::Int16);
    QTest::newRow("16-bit -2") << i16(-2) << int(Variant::Kind::Int16);
    QTest::newRow("32-bit") << i32(1000000) << int(Variant::Kind::Int32);
    QTest::newRow("single") << f32(12.7f) << int(Variant::Kind::Single);
}

// Restores put back empty fields as empty; the tests of the handlers rely on
// comparisons that tell a 16-bit 0 from an empty value.
void TestVariant::copyKeepsKind()
{
    QFETCH(Variant, source);
    QFETCH(int, kind);

    // The target starts as a 16-bit 7, so the assignment has to replace both the kind and the
    // value.
    Variant target = i16(7);
    target = source;
    QCOMPARE(int(target.kind()), kind);
    QCOMPARE(target, source);
    QCOMPARE(target.isEmpty(), kind == int(Variant::Kind::Empty));

    // One zero value of each kind. For every kind other than the source's, == must be false; for
    // example, empty and the 16-bit 0 differ, even though empty.equals(0) is true.
    const Variant others[] = {empty(), i16(0), i32(0), f32(0.0f)};
    for (const Variant &other : others) {
        if (other.kind() != source.kind())
            QVERIFY2(!(target == other), qPrintable(QString::fromStdString(other.toString())));
    }
}

void TestVariant::count_data()
{
    QTest::addColumn<Variant>("bound");
    QTest::addColumn<qint64>("steps");

    // Steps are floor(bound) + 1 for a bound of 0 or more, and 0 for a negative bound. For
    // example, 12.7 gives 13 and 0.999 gives 1.
    QTest::newRow("16-bit 0") << i16(0) << qint64(1);
    QTest::newRow("32-bit 0") << i32(0) << qint64(1);
    QTest::newRow("single 0") << f32(0.0f) << qint64(1);
    QTest::newRow("single -0") << f32(-0.0f) << qint64(1);
    QTest::newRow("single below 1") << f32(0.999f) << qint64(1);
    // The counter values 0 and 1 both stay within the bound 1, so the callback runs twice.
    QTest::newRow("single 1") << f32(1.0f) << qint64(2);
    QTest::newRow("single 12.7") << f32(12.7f) << qint64(13);
    QTest::newRow("single 1234.5") << f32(1234.5f) << qint64(1235);
    QTest::newRow("single 1235.5") << f32(1235.5f) << qint64(1236);
    QTest::newRow("mouse-step 10000") << i16(10000) << qint64(10001);
    QTest::newRow("start value 1000000") << i32(1000000) << qint64(1000001);
    // A 16-bit counter can never pass this bound.
    QTest::newRow("largest 16-bit") << i16(32767) << qint64(32768);
    QTest::newRow("single -3.5") << f32(-3.5f) << qint64(0);
    // Truncating the bound toward zero would give one step here.
    QTest::newRow("single -0.5") << f32(-0.5f) << qint64(0);
    // Negative integer bounds of either width give no steps at all.
    QTest::newRow("16-bit -1") << i16(-1) << qint64(0);
    QTest::newRow("32-bit -1") << i32(-1) << qint64(0);
    QTest::newRow("single far below") << f32(-7e7f) << qint64(0);
    // A single-precision counter sticks at 2^24, where adding 1 no longer changes
    // it; the count must still end, after the right number of steps.
    QTest::newRow("single 2^24") << f32(16777216.0f) << qint64(16777217);
    // This bound is beyond 2^24, so the callback runs 20000001 times, the slowest row.
    QTest::newRow("single 2e7") << f32(2e7f) << qint64(20000001);
}

void TestVariant::count()
{
    QFETCH(Variant, bound);
    QFETCH(qint64, steps);

    // Counted in qint64 to match the steps column.
    qint64 got = 0;
    // The lambda captures got by reference, so each callback call adds one to it.
    bound.count([&got] { ++got; });
    QCOMPARE(got, steps);
}

QTEST_APPLESS_MAIN(TestVariant)
#include "tst_variant.moc"
