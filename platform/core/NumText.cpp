/*
 * Converts doubles to text and back using the locale's decimal separator. FloatToStr rounds to 15
 * significant digits with to_chars and writes plain notation for decimal exponents -4 to 14, and
 * d.dddE±x otherwise. StrToFloat and StrToFloatDef both call parse, which reduces a text to its
 * significant digits and a power of ten, rebuilds them as a canonical C-form text
 * "0.<digits>e<magnitude>" and reads that with from_chars. The separator is one shared static: it
 * is read from the environment on first use, and SetDecimalSeparator can replace it for both
 * directions.
 */
#include "NumText.h"

#include "Exceptions.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <system_error>

#include <langinfo.h>

namespace vcl {

namespace {
// The static sits inside a function, so the locale is read on the first call, and
// SetDecimalSeparator writes through the reference this returns.
std::string &separator()
{
    // The environment's LC_NUMERIC, read without touching the program's C locale. glibc
    // has a non-ASCII decimal point only in UTF-8 locales, so its text is UTF-8.
    static std::string value = [] {
        std::string point = ".";
        // A locale name of "" takes LC_NUMERIC from the environment. If newlocale fails or the
        // radix text is empty, the separator stays ".".
        if (const locale_t numeric = newlocale(LC_NUMERIC_MASK, "", locale_t())) {
            if (const char *text = nl_langinfo_l(RADIXCHAR, numeric); text && *text)
                point = text;
            freelocale(numeric);
        }
        return point;
    }();
    return value;
}

constexpr int Precision = 15;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The significant digits of the written form of the largest double; a text up to that
// value reads as the largest double although it lies just beyond the double range.
constexpr std::string_view LargestDigits = "179769313486232";
constexpr int LargestExponent = 308;

// Parses text strictly; nullopt when it is not a number text.
std::optional<double> parse(const std::string &text, const std::string &sep)
{
    // Only plain spaces are trimmed, at both ends. A tab or other whitespace stops the scan and
    // later fails the i != end check.
    size_t i = 0, end = text.size();
    while (i < end && text[i] == ' ')
        ++i;
    while (end > i && text[end - 1] == ' ')
        --end;

    bool negative = false;
    if (i < end && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';

    // Mantissa: significant digits without leading zeros, and the decimal exponent of the
    // first of them (the value is 0.d1d2d3... * 10^(point)).
    std::string digits;
    // Leading zeros add no digit but lower point when they follow the separator: "0.005" gives
    // digits "5" and point -2, which is 0.5e-2. For "12.5", digits is "125" and point is 2.
    int64_t point = 0;
    bool seenDigit = false, seenSeparator = false;
    for (; i < end; ++i) {
        const char c = text[i];
        if (isDigit(c)) {
            seenDigit = true;
            if (digits.empty() && c == '0') {
                if (seenSeparator)
                    --point;
                continue;
            }
            digits.push_back(c);
            if (!seenSeparator)
                ++point;
        } else if (!seenSeparator && !sep.empty() && std::string_view(text).substr(i, end - i).starts_with(sep)) {
            seenSeparator = true;
            i += sep.size() - 1;
        } else {
            break;
        }
    }
    // A lone separator counts as a number, so "." reads as 0. An empty text, "-" or "E5" is
    // rejected.
    if (!seenDigit && !seenSeparator)
        return std::nullopt;

    int64_t exponent = 0;
    // The exponent may have no digits, so "1E" reads as 1. The cap of a billion keeps exponent
    // from overflowing, and any value that large is settled by the ±400 checks.
    if (i < end && (text[i] == 'E' || text[i] == 'e')) {
        ++i;
        bool expNegative = false;
        if (i < end && (text[i] == '+' || text[i] == '-'))
            expNegative = text[i++] == '-';
        for (; i < end && isDigit(text[i]); ++i)
            if (exponent < 1'000'000'000)
                exponent = exponent * 10 + (text[i] - '0');
        if (expNegative)
            exponent = -exponent;
    }
    if (i != end)
        return std::nullopt;

    // Trailing zeros are dropped so that digits can be compared with LargestDigits by content. If
    // only zeros remain, the result is a zero with the text's sign, so "-0" gives -0.0.
    while (!digits.empty() && digits.back() == '0')
        digits.pop_back();
    const double zero = negative ? -0.0 : 0.0;
    if (digits.empty())
        return zero;

    const int64_t magnitude = point + exponent; // value is 0.digits * 10^magnitude
    const auto largest = [&] {
        const double max = std::numeric_limits<double>::max();
        return std::optional<double>(negative ? -max : max);
    };
    // Digit strings with no leading or trailing zeros order like their values at the same
    // magnitude, so plain string comparison decides. For "1.79769313486232E308", magnitude is 309,
    // so the test reads 308 == 308 and digits equals LargestDigits, which gives the largest
    // double.
    const auto withinLargest = [&] {
        return magnitude - 1 < LargestExponent ||
               (magnitude - 1 == LargestExponent && digits <= LargestDigits);
    };
    // Past these bounds the result overflows or underflows for sure, and the bounds keep the
    // canonical text short.
    if (magnitude > 400)
        return std::nullopt;
    if (magnitude < -400)
        return zero;

    // The canonical text always uses '.', whatever the separator is, because from_chars reads the
    // C form. With separator ",", "12,5" becomes "0.125e2".
    const std::string canonical = "0." + digits + "e" + std::to_string(magnitude);
    double value = 0;
    const auto [ptr, ec] = std::from_chars(canonical.data(), canonical.data() + canonical.size(), value);
    // from_chars reports both overflow and underflow as result_out_of_range. A negative magnitude
    // can only mean underflow, which reads as a signed zero.
    if (ec == std::errc::result_out_of_range) {
        if (magnitude < 0)
            return zero;
        if (withinLargest())
            return largest();
        return std::nullopt;
    }
    if (ec != std::errc() || ptr != canonical.data() + canonical.size())
        return std::nullopt;
    return negative ? -value : value;
}
} // namespace

std::string DecimalSeparator()
{
    return separator();
}

void SetDecimalSeparator(const std::string &value)
{
    separator() = value;
}

std::string FloatToStr(double value)
{
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";
    // Both zeros give "0", because -0.0 compares equal to 0.
    if (value == 0)
        return "0";

    // d.ddddddddddddddde[+-]x: the value rounded to 15 significant digits.
    char buf[64];
    // Scientific precision counts the digits after the point, so Precision - 1 yields 15
    // significant digits. For example, 1234.5 gives "1.23450000000000e+03".
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, Precision - 1);
    const std::string sci(buf, res.ptr);
    const size_t e = sci.find('e');
    // This drops the point: "123450000000000" with exponent 3. Trimming the trailing zeros then
    // leaves "12345", which the last branch below writes as "1234.5".
    std::string digits = sci.substr(0, 1) + sci.substr(2, e - 2);
    int exponent = 0;
    // The read starts past a '+' because from_chars accepts no plus sign.
    std::from_chars(sci.data() + e + (sci[e + 1] == '+' ? 2 : 1), sci.data() + sci.size(), exponent);
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    const std::string sep = DecimalSeparator();
    std::string out = value < 0 ? "-" : "";
    if (exponent >= -4 && exponent < Precision) {
        // For 0.00012 the exponent is -4, which writes "0", the separator, three zeros and "12".
        if (exponent < 0) {
            out += '0';
            out += sep;
            out.append(static_cast<size_t>(-exponent - 1), '0');
            out += digits;
        } else if (digits.size() <= static_cast<size_t>(exponent) + 1) {
            out += digits;
            out.append(static_cast<size_t>(exponent) + 1 - digits.size(), '0');
        } else {
            out += digits.substr(0, static_cast<size_t>(exponent) + 1);
            out += sep;
            out += digits.substr(static_cast<size_t>(exponent) + 1);
        }
    } else {
        // 1E15 gives "1E15" and 0.000015 gives "1.5E-5". The exponent has no padding and no plus
        // sign.
        out += digits[0];
        if (digits.size() > 1) {
            out += sep;
            out += digits.substr(1);
        }
        out += 'E';
        out += std::to_string(exponent);
    }
    return out;
}

double StrToFloat(const std::string &text)
{
    if (const auto value = parse(text, DecimalSeparator()))
        return *value;
    throw EConvertError("'" + text + "' is not a valid floating point value");
}

// def is returned for every text that parse rejects, including texts beyond the largest double.
double StrToFloatDef(const std::string &text, double def)
{
    return parse(text, DecimalSeparator()).value_or(def);
}

} // namespace vcl
