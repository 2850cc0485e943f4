#pragma once
// The maker's lines of the About box: settings, kept here in one place.
#include <string>

namespace Maker {

inline constexpr const char *CopyrightLine = "版权所有(C) 2026 Torvane软件公司";
inline constexpr const char *WebSiteLine = "技术支持网站：https://www.torvane.example";
inline constexpr const char *EmailLine = "技术支持邮箱：support@torvane.example";
inline constexpr const char *TelephoneLine = "联系电话：010-5555-0100";

} // namespace Maker

// The five lines of the About box, joined by single line feeds.
inline std::string AboutText()
{
    return std::string(Maker::CopyrightLine) + "\n" + "    版本：1.0.0.0" + "\n" + Maker::WebSiteLine + "\n" +
           Maker::EmailLine + "\n" + Maker::TelephoneLine;
}
