#include "NumText.h"

#include <clocale>

namespace vcl {

namespace {
char &separator()
{
    static char value = [] {
        std::setlocale(LC_NUMERIC, "");
        const std::lconv *conv = std::localeconv();
        const char point = conv && conv->decimal_point && conv->decimal_point[0] ? conv->decimal_point[0] : '.';
        std::setlocale(LC_NUMERIC, "C");
        return point;
    }();
    return value;
}
} // namespace

char DecimalSeparator()
{
    return separator();
}

void SetDecimalSeparator(char value)
{
    separator() = value;
}

// FloatToStr, StrToFloat, StrToFloatDef: to be written.

} // namespace vcl
