#include "Gb2312.h"

#include "Utf8.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <string_view>
#include <vector>

#include <iconv.h>
#include <libxml/encoding.h>

namespace vcl {

namespace {

// An iconv converter, closed with the object.
struct Converter {
    Converter() = default;
    Converter(const char *to, const char *from) { Open(to, from); }
    ~Converter()
    {
        if (Ok())
            iconv_close(Cd);
    }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;
    bool Ok() const { return Cd != reinterpret_cast<iconv_t>(-1); }
    // Opens the converter unless it is open; false, with errno set, when it cannot be.
    bool Open(const char *to, const char *from)
    {
        if (!Ok())
            Cd = iconv_open(to, from);
        return Ok();
    }
    iconv_t Cd = reinterpret_cast<iconv_t>(-1);
};

// Per thread: the handler functions of libxml2 carry no context. The converter opens on
// first use, and on each later use while it cannot.
thread_local Converter fromGbk;
thread_local bool gbkMissing = false;

// libxml2's convention: 0 done, -1 output full, -2 a character that cannot be converted
// (*inlen then stops before it), -3 input that ends inside a character.
int gbkToUtf8(unsigned char *out, int *outlen, const unsigned char *in, int *inlen)
{
    if (!out || !outlen || !in || !inlen) {
        // A call without buffers flushes: nothing to do, nothing written.
        if (outlen)
            *outlen = 0;
        if (inlen)
            *inlen = 0;
        return 0;
    }
    if (!fromGbk.Open("UTF-8", "GBK")) {
        if (errno == EINVAL)
            gbkMissing = true;
        *outlen = 0;
        *inlen = 0;
        return -2;
    }
    const iconv_t cd = fromGbk.Cd;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char *src = reinterpret_cast<char *>(const_cast<unsigned char *>(in));
    char *dst = reinterpret_cast<char *>(out);
    size_t srcLeft = static_cast<size_t>(*inlen), dstLeft = static_cast<size_t>(*outlen);
    const size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    const int error = errno;
    *inlen -= static_cast<int>(srcLeft);
    *outlen -= static_cast<int>(dstLeft);
    if (rc == static_cast<size_t>(-1)) {
        if (error == E2BIG)
            return -1;
        if (error == EINVAL)
            return -3;
        return -2;
    }
    return 0;
}

// The characters that a converter makes of the 94 pairs lead A1 to lead FE; -1 where a
// pair gives none.
std::array<long, 94> decodeRow(iconv_t cd, unsigned lead)
{
    std::array<long, 94> chars;
    chars.fill(-1);
    unsigned char row[2 * 94], out[4 * 94];
    for (unsigned k = 0; k < 94; ++k) {
        row[2 * k] = static_cast<unsigned char>(lead);
        row[2 * k + 1] = static_cast<unsigned char>(0xA1 + k);
    }
    for (unsigned pair = 0; pair < 94;) {
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        char *src = reinterpret_cast<char *>(row + 2 * pair), *dst = reinterpret_cast<char *>(out);
        size_t srcLeft = 2 * (94 - pair), dstLeft = sizeof out;
        const size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        const std::string_view text(reinterpret_cast<const char *>(out), sizeof out - dstLeft);
        for (size_t i = 0; i < text.size() && pair < 94; ++pair)
            chars[pair] = NextCodePoint(text, i);
        if (rc == static_cast<size_t>(-1))
            ++pair; // no character there
    }
    return chars;
}

struct ConvertersMissing {};

// For each character of the Basic Multilingual Plane, the two bytes of the GB2312 range
// (A1A1 to FEFE) that both strict GB2312 and GBK, which the reader uses, decode to it;
// 0 when there are none. Raises ConvertersMissing when the converters cannot be opened.
std::vector<uint16_t> makeGb2312Bytes()
{
    std::vector<uint16_t> bytes(0x10000);
    const Converter strict("UTF-8", "GB2312"), gbk("UTF-8", "GBK");
    if (!strict.Ok() || !gbk.Ok())
        throw ConvertersMissing();
    for (unsigned lead = 0xA1; lead <= 0xFE; ++lead) {
        const std::array<long, 94> a = decodeRow(strict.Cd, lead), b = decodeRow(gbk.Cd, lead);
        for (unsigned k = 0; k < 94; ++k)
            if (a[k] == b[k] && a[k] >= 0x80 && a[k] < 0x10000 && !bytes[static_cast<size_t>(a[k])])
                bytes[static_cast<size_t>(a[k])] = static_cast<uint16_t>(lead << 8 | (0xA1 + k));
    }
    return bytes;
}

// The table above, made once; null while the converters cannot be opened.
const std::vector<uint16_t> *gb2312Bytes()
{
    try {
        // A static whose initializer throws is initialized again on the next call.
        static const std::vector<uint16_t> table = makeGb2312Bytes();
        return &table;
    } catch (const ConvertersMissing &) {
        return nullptr;
    }
}

} // namespace

bool Gb2312BytesKnown()
{
    return gb2312Bytes() != nullptr;
}

bool AppendGb2312(long cp, std::string &out)
{
    if (cp < 0)
        return false;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
        return true;
    }
    const std::vector<uint16_t> *table = gb2312Bytes();
    const uint16_t bytes = table && cp < 0x10000 ? (*table)[static_cast<size_t>(cp)] : 0;
    if (!bytes)
        return false;
    out += static_cast<char>(bytes >> 8);
    out += static_cast<char>(bytes & 0xFF);
    return true;
}

void ReadGb2312AsGbk()
{
    // Reading only: nothing is written through libxml2.
    xmlNewCharEncodingHandler("GB2312", gbkToUtf8, nullptr);
}

bool GbkConverterMissing()
{
    return gbkMissing;
}

void ClearGbkConverterMissing()
{
    gbkMissing = false;
}

} // namespace vcl
