#pragma once
// Text between UTF-8 and a legacy encoding through iconv, as an independent reader or
// writer of that encoding would convert it. No Qt.
#include <iconv.h>
#include <string>

namespace testsupport {

// The text in the other encoding; "" when it does not convert whole.
inline std::string Recode(const std::string &text, const char *from, const char *to)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return "";
    std::string out(text.size() * 4 + 16, '\0');
    char *src = const_cast<char *>(text.data()), *dst = out.data();
    size_t srcLeft = text.size(), dstLeft = out.size();
    const size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    if (rc == static_cast<size_t>(-1))
        return "";
    out.resize(out.size() - dstLeft);
    return out;
}

} // namespace testsupport
