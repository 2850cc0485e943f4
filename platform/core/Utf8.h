#pragma once
// UTF-8, a character at a time: the decoder that the writer and the GB2312 tables use to
// walk a text by code points.
#include <cstddef>
#include <string_view>

namespace vcl {

// NextCodePoint's result when the text ends inside a sequence.
constexpr long Utf8Truncated = -2;

// The code point of the UTF-8 sequence at s[i], moving i past it. -1 for a sequence that
// is not well-formed (overlong, a surrogate, beyond U+10FFFF), Utf8Truncated when s ends
// inside it; i then stays.
long NextCodePoint(std::string_view s, size_t &i);

} // namespace vcl
