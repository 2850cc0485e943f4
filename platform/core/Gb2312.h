#pragma once
// The GB2312 label. Files so labelled are read as GBK, its superset that Windows programs
// write under that label. A character is written with GB2312 bytes only where strict GB2312
// and GBK both read those bytes as that character, so that every reader of the label reads
// the same text; every other character needs a character reference.
#include <string>

namespace vcl {

// Appends an ASCII character as it is, or the two bytes described above; false, with
// nothing appended, when the character has no such bytes.
bool AppendGb2312(long cp, std::string &out);

// Makes libxml2 decode the GB2312 label as GBK. Once per process, before the first parse.
void ReadGb2312AsGbk();

} // namespace vcl
