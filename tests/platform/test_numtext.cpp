/*
 * Checks FloatToStr, StrToFloat and StrToFloatDef. Numbers are written in a general format with 15
 * significant digits, which switches to an exponent below 0.0001 and from 1E15. The decimal
 * separator is a whole string set with SetDecimalSeparator. The reader is strict: it takes only
 * optional spaces around, a sign, digits, one separator and an exponent. Each parameterised suite
 * sets the separator back to a point first, because the separator test leaves U+066B in place.
 */
#include "Exceptions.h"
#include "NumText.h"

#include <cfloat>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <ostream>
#include <string>

namespace {

// The extremes that must survive a write and a read.
constexpr double Max = std::numeric_limits<double>::max();
constexpr double MinSub = std::numeric_limits<double>::denorm_min();

struct WriteCase {
    const char *name;
    double value;
    const char *text;
};
// Makes gtest name a failing case by its expected text instead of printing the struct's bytes.
void PrintTo(const WriteCase &k, std::ostream *os)
{
    *os << k.text;
}

class FloatToStrTest : public ::testing::TestWithParam<WriteCase> {
protected:
    void SetUp() override { vcl::SetDecimalSeparator("."); }
};

TEST_P(FloatToStrTest, WritesGeneralFormat)
{
    const WriteCase &k = GetParam();
    EXPECT_EQ(vcl::FloatToStr(k.value), k.text);
}

// Written text read back and written again must give itself. Exact equality is required only at
// ±Max, where 1.79769313486232E308 lies above DBL_MAX yet must read as Max rather than fail as
// overflow.
TEST_P(FloatToStrTest, ReadsBackToTheFifteenDigitValue)
{
    const WriteCase &k = GetParam();
    const double back = vcl::StrToFloat(k.text);
    EXPECT_EQ(vcl::FloatToStr(back), k.text);
    if (k.value == Max || k.value == -Max) {
        EXPECT_EQ(back, k.value);
    }
}

// CarryIntoE15: 999999999999999.9 rounded to 15 digits is 1000000000000000, which reaches 1E15 and
// so takes the exponent form. CarryIntoFixed rounds up to 0.0001 and so stays fixed. Negative zero
// is written without a sign.
INSTANTIATE_TEST_SUITE_P(
    NumText, FloatToStrTest,
    ::testing::Values(
        WriteCase{"One", 1, "1"}, WriteCase{"Foot", 0.3048, "0.3048"}, WriteCase{"Hundred", 100, "100"},
        WriteCase{"SmallestFixed", 0.0001, "0.0001"}, WriteCase{"BelowFixed", 0.00001, "1E-5"},
        WriteCase{"OneThird", 1.0 / 3, "0.333333333333333"}, WriteCase{"E15", 1e15, "1E15"},
        WriteCase{"E20", 2.5e20, "2.5E20"}, WriteCase{"MinusHalf", -0.5, "-0.5"}, WriteCase{"Zero", 0, "0"},
        WriteCase{"NegativeZero", -0.0, "0"}, WriteCase{"LargestFixed", 999999999999999, "999999999999999"},
        WriteCase{"CarryIntoE15", 999999999999999.9, "1E15"},
        WriteCase{"CarryIntoFixed", 0.000099999999999999999, "0.0001"},
        WriteCase{"FixedWithFraction", 123456.789, "123456.789"},
        WriteCase{"RoundedFraction", 0.1 + 0.2, "0.3"}, WriteCase{"TwoThirdsNegative", -2.0 / 3, "-0.666666666666667"},
        WriteCase{"SmallNegative", -1.5e-7, "-1.5E-7"}, WriteCase{"Largest", Max, "1.79769313486232E308"},
        WriteCase{"LargestNegative", -Max, "-1.79769313486232E308"},
        WriteCase{"SmallestNormal", DBL_MIN, "2.2250738585072E-308"},
        WriteCase{"SmallestSubnormal", MinSub, "4.94065645841247E-324"}),
    [](const auto &info) { return std::string(info.param.name); });

// Non-finite values are written as upper-case words, with a sign for negative infinity.
TEST(NumText, WritesNonFiniteValues)
{
    EXPECT_EQ(vcl::FloatToStr(std::numeric_limits<double>::quiet_NaN()), "NAN");
    EXPECT_EQ(vcl::FloatToStr(std::numeric_limits<double>::infinity()), "INF");
    EXPECT_EQ(vcl::FloatToStr(-std::numeric_limits<double>::infinity()), "-INF");
}

// The separator is the locale's whole character: a comma, or U+066B of ps_AF and fa_IR,
// which takes two bytes in UTF-8.
TEST(NumText, WritesAndReadsTheLocaleSeparator)
{
    // With a comma or U+066B set, the point in 0.3048 is rejected and 1.5 falls back to the
    // default.
    for (const std::string sep : {",", "٫"}) {
        SCOPED_TRACE(sep);
        vcl::SetDecimalSeparator(sep);
        EXPECT_EQ(vcl::FloatToStr(0.3048), "0" + sep + "3048");
        EXPECT_EQ(vcl::FloatToStr(1.609344), "1" + sep + "609344");
        // The exponent form keeps the set separator in its mantissa.
        EXPECT_EQ(vcl::FloatToStr(2.5e-20), "2" + sep + "5E-20");
        EXPECT_EQ(vcl::FloatToStr(1e15), "1E15");
        EXPECT_EQ(vcl::StrToFloat("0" + sep + "3048"), 0.3048);
        // Spaces around, a sign, no digit before the separator and a lower-case exponent: -.5e1 is
        // -0.5 × 10 = -5.
        EXPECT_EQ(vcl::StrToFloat(" -" + sep + "5e1 "), -5);
        // The separator alone reads as 0, as "." does in the table below.
        EXPECT_EQ(vcl::StrToFloat(sep), 0);
        EXPECT_THROW(vcl::StrToFloat("0.3048"), vcl::EConvertError);
        EXPECT_EQ(vcl::StrToFloatDef("1.5", 7), 7);
        EXPECT_EQ(vcl::StrToFloatDef("1" + sep + "2" + sep + "3", 7), 7);
    }
    // Either byte alone is no separator.
    EXPECT_EQ(vcl::StrToFloatDef("0\xD9" "3048", 7), 7);
    // The second byte of U+066B alone is not the separator, and neither is the first byte cut
    // short at the end of the text.
    EXPECT_EQ(vcl::StrToFloatDef("0\xAB" "3048", 7), 7);
    EXPECT_EQ(vcl::StrToFloatDef("1\xD9", 7), 7);
}

struct ReadCase {
    const char *name;
    const char *text;
    // Unused when ok is false.
    double value; // when ok
    bool ok;
};
void PrintTo(const ReadCase &k, std::ostream *os)
{
    *os << '"' << k.text << '"';
}

class StrToFloatTest : public ::testing::TestWithParam<ReadCase> {
protected:
    void SetUp() override { vcl::SetDecimalSeparator("."); }
};

TEST_P(StrToFloatTest, ReadsOrRaises)
{
    const ReadCase &k = GetParam();
    if (k.ok) {
        const double v = vcl::StrToFloat(k.text);
        EXPECT_EQ(v, k.value);
        // signbit tells -0.0 from 0, which == cannot; NegativeZero, MinusSeparator and
        // NegativeUnderflow rely on it.
        EXPECT_EQ(std::signbit(v), std::signbit(k.value));
        EXPECT_EQ(vcl::StrToFloatDef(k.text, 42), k.value);
    } else {
        try {
            vcl::StrToFloat(k.text);
            FAIL() << "no error";
        } catch (const vcl::EConvertError &e) {
            // The message quotes the text exactly as given, spaces included.
            EXPECT_EQ(e.Message, "'" + std::string(k.text) + "' is not a valid floating point value");
        }
        // StrToFloatDef gives the default for every text StrToFloat rejects.
        EXPECT_EQ(vcl::StrToFloatDef(k.text, 42), 42);
    }
}

ReadCase ok(const char *name, const char *text, double value)
{
    return {name, text, value, true};
}
ReadCase bad(const char *name, const char *text)
{
    return {name, text, 0, false};
}

// Underflow gives a zero of the input's sign, while overflow is an error. HalfSubnormal: 3e-324
// lies above half the smallest subnormal (2.47e-324), so it rounds to it. An exponent may have any
// number of digits while its value stays small, but HugeExponent fails like Overflow. A tab is not
// taken as a space.
INSTANTIATE_TEST_SUITE_P(
    NumText, StrToFloatTest,
    ::testing::Values(
        ok("Scientific", "1E-5", 1e-5), ok("LowerE", "1e-5", 1e-5), ok("PlusSign", "+3", 3),
        ok("SpacesAround", "  -0.5  ", -0.5), ok("ExponentWithoutDigits", "1e", 1),
        ok("ExponentSignWithoutDigits", "1e+", 1), ok("PlusExponent", "2.5E+20", 2.5e20),
        ok("LeadingSeparator", ".5", 0.5), ok("TrailingSeparator", "5.", 5), ok("SeparatorAlone", ".", 0),
        ok("MinusSeparator", "-.", -0.0), ok("NegativeZero", "-0", -0.0), ok("LeadingZeros", "007.50", 7.5),
        ok("ManyDigits", "0.33333333333333333333333333", 1.0 / 3),
        ok("LongExponentZeros", "1e0000000000000000000002", 100), ok("ZeroHugeExponent", "0e99999", 0),
        ok("Underflow", "1e-400", 0), ok("NegativeUnderflow", "-1e-400", -0.0),
        ok("Subnormal", "4.94065645841247E-324", MinSub), ok("HalfSubnormal", "3e-324", MinSub),
        ok("RoundsToLargest", "1.7976931348623158e308", Max), ok("WrittenLargest", "1.79769313486232E308", Max),
        ok("WrittenLargestNegative", "-1.79769313486232E308", -Max),
        ok("WrittenLargestTrailingZero", "1.797693134862320E308", Max),
        ok("LongFractionSmall", "0.000000000000000000000000000000000000000000001e45", 1),
        bad("Empty", ""), bad("Spaces", "   "), bad("Letters", "abc"), bad("Thousands", "1,000"),
        bad("TextAfter", "1.5m"), bad("CommaUnderPoint", "0,5"), bad("TwoSeparators", "1.2.3"),
        bad("SignAlone", "-"), bad("TwoSigns", "+-1"), bad("ExponentAlone", "e5"), bad("SeparatorExponent", "E"),
        bad("Tab", "\t1"), bad("SpaceInside", "1 5"), bad("SpaceAfterSign", "- 1"), bad("Inf", "inf"),
        bad("Nan", "nan"), bad("Infinity", "INF"), bad("Hex", "0x10"), bad("ExponentTwice", "1e5e5"),
        bad("DecimalExponent", "1e2.5"), bad("Overflow", "1e400"), bad("NegativeOverflow", "-1e400"),
        bad("E1000", "1e1000"),
        bad("JustAboveWrittenLargest", "1.797693134862321E308"), bad("E309", "1E309"),
        bad("HugeExponent", "1e99999999999999999999")),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
