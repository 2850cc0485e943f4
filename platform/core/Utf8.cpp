/*
 * Decodes one UTF-8 sequence at a time. The lead byte gives the sequence length and its payload
 * bits, and each continuation byte adds six more bits. The result is rejected if it is overlong, a
 * surrogate, or above U+10FFFF.
 */
#include "Utf8.h"

namespace vcl {

long NextCodePoint(std::string_view s, size_t &i)
{
    const auto lead = static_cast<unsigned char>(s[i]);
    size_t n = 1;
    long cp = lead;
    if (lead >= 0xF0 && lead < 0xF8) {
        n = 4;
        cp = lead & 0x07;
    } else if (lead >= 0xE0 && lead < 0xF0) {
        n = 3;
        cp = lead & 0x0F;
    } else if (lead >= 0xC0 && lead < 0xE0) {
        n = 2;
        cp = lead & 0x1F;
    } else if (lead >= 0x80) {
        return -1;
    }
    if (i + n > s.size())
        return Utf8Truncated;
    for (size_t k = 1; k < n; ++k) {
        const auto c = static_cast<unsigned char>(s[i + k]);
        if ((c & 0xC0) != 0x80)
            return -1;
        cp = (cp << 6) | (c & 0x3F);
    }
    // Least[n] is the smallest code point that needs n bytes. Anything below it is overlong, such
    // as C0 80 for U+0000.
    static constexpr long Least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < Least[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return -1;
    i += n;
    return cp;
}

} // namespace vcl
