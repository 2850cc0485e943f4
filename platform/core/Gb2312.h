#pragma once
// The GB2312 label. Files so labelled are read as GBK, its superset that Windows programs
// write under that label. A character is written with GB2312 bytes only where strict GB2312
// and GBK both read those bytes as that character, so that every reader of the label reads
// the same text; every other character needs a character reference.
//
// Both ways need iconv's GB2312 and GBK converters. Where the machine lacks them, nothing is
// kept of the failure: the next use tries to open them again.
#include <string>

namespace vcl {

// Why a file of the label cannot be read or written on a machine without the converters.
inline constexpr char NoGb2312Converter[] = "the GB2312/GBK converter is not available on this machine";

// Whether the GB2312 bytes of the characters are known; false while the machine lacks the
// converters they are found with.
bool Gb2312BytesKnown();

// Appends an ASCII character as it is, or the two bytes described above; false, with
// nothing appended, for a negative value, a character without such bytes, or while the
// bytes are not known.
bool AppendGb2312(long cp, std::string &out);

// Makes libxml2 decode the GB2312 label as GBK. Once per process, before the first parse.
void ReadGb2312AsGbk();

// Per thread: whether a decoding since the last ClearGbkConverterMissing has failed because
// the machine lacks the GBK converter. The parser reports that only as an input error.
bool GbkConverterMissing();
void ClearGbkConverterMissing();

} // namespace vcl
