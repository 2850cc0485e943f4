#pragma once
// Number text: doubles written in the general format with at most 15 significant digits,
// and read back by a strict conversion. The decimal separator is the user's locale's.
#include <string>

namespace vcl {

// The decimal separator in use, one character as UTF-8 text (possibly several bytes, as
// U+066B). Read once from the C library's LC_NUMERIC of the environment unless set.
std::string DecimalSeparator();
// Sets the separator (the application object hands over the desktop locale's; tests set it).
void SetDecimalSeparator(const std::string &separator);

std::string FloatToStr(double value);
// Raises EConvertError "'<text>' is not a valid floating point value" on any other text.
double StrToFloat(const std::string &text);
// As StrToFloat, but yields def where StrToFloat would raise.
double StrToFloatDef(const std::string &text, double def);

} // namespace vcl
