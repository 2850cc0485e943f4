/*
 * Builds the document as UTF-8 in Text, call by call. StartElement writes "<name" and leaves the
 * start tag open (InStartTag) so that Attribute can append to it; the tag is closed with '>' when
 * a child starts, or with "/>" by EndElement if nothing came. Open is the stack of open element
 * names: it gives the end tags and shows when the root has closed. Attributes holds the names
 * already set on the current start tag. Every check runs before Text changes, so a refused call
 * leaves the document as it was, and only SaveToFile turns the whole text into GB2312.
 */
#include "XmlWriter.h"

#include "Exceptions.h"
#include "Gb2312.h"
#include "SafeFile.h"
#include "Utf8.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include <libxml/tree.h>

namespace vcl {

namespace {

// The pointer is valid only while text lives and is unchanged.
const xmlChar *x(const std::string &text)
{
    return reinterpret_cast<const xmlChar *>(text.c_str());
}

bool isXmlChar(long cp)
{
    // The XML 1.0 character range: tab, LF, CR, 0x20 to 0xFFFD without the surrogates 0xD800 to
    // 0xDFFF, and 0x10000 to 0x10FFFF.
    return cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xFFFD && (cp < 0xD800 || cp > 0xDFFF)) ||
           (cp >= 0x10000 && cp <= 0x10FFFF);
}

// Well-formed UTF-8 of characters that XML 1.0 allows (no NUL, no other control
// characters than tab, line feed and carriage return).
bool isXmlText(std::string_view s)
{
    // The loop has no increment of its own: NextCodePoint moves i past each character.
    for (size_t i = 0; i < s.size();)
        if (!isXmlChar(NextCodePoint(s, i)))
            return false;
    return true;
}

// An XML name of ASCII characters only: a character reference cannot stand in a name.
void checkName(const std::string &name, const char *what)
{
    // Only bytes 1 to 0x7F count as ASCII here, so a name with a NUL byte is refused as well;
    // xmlValidateName returns 0 for a valid name.
    const bool ascii = std::all_of(name.begin(), name.end(), [](unsigned char c) { return c > 0 && c < 0x80; });
    if (name.empty() || !ascii || xmlValidateName(x(name), 0) != 0)
        throw EXMLDocError(std::string("Invalid ") + what + " name \"" + name + "\"");
}

// The value escaped for a double-quoted attribute.
void appendAttributeValue(std::string &out, std::string_view value)
{
    // This works byte by byte. Bytes of multibyte UTF-8 characters never equal these ASCII
    // specials, so they pass unchanged. Tab, LF and CR become references because a parser turns
    // literal ones in attribute values into spaces. For example, a"b followed by a line feed
    // becomes a&quot;b&#10;.
    for (const char c : value) {
        switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        case '\t': out += "&#9;"; break;
        case '\n': out += "&#10;"; break;
        case '\r': out += "&#13;"; break;
        default: out += c;
        }
    }
}

// The UTF-8 text in GB2312 bytes; a character without such bytes as a character reference,
// which is right for text whose non-ASCII characters all lie in attribute values.
std::string toGb2312(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        // A run of ASCII is copied as it is, because GB2312 bytes for ASCII are the ASCII bytes.
        const size_t ascii = i;
        while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80)
            ++i;
        out.append(text, ascii, i - ascii);
        if (i == text.size())
            break;
        // For example, U+1F600 has no GB2312 bytes and becomes "&#128512;". The reference is added
        // after escaping, so its '&' is not escaped again.
        const long cp = NextCodePoint(text, i);
        if (!AppendGb2312(cp, out))
            out += "&#" + std::to_string(cp) + ";";
    }
    return out;
}

void checkAttribute(const std::string &name, const std::string &value)
{
    checkName(name, "attribute");
    if (!isXmlText(value))
        throw EXMLDocError("The value of the attribute \"" + name + "\" holds a character that XML does not allow");
}

// Being [[noreturn]], it lets SaveToFile go straight on after each failed check.
[[noreturn]] void saveFailed(const std::string &fileName, const std::string &reason)
{
    throw EXMLDocError("Cannot save \"" + fileName + "\": " + reason);
}

} // namespace

// The declaration names GB2312 to match the bytes SaveToFile writes, although Text itself stays
// UTF-8 until then.
XmlWriter::XmlWriter() : Text("<?xml version=\"1.0\" encoding=\"GB2312\"?>\n") {}

void XmlWriter::StartElement(const std::string &tagName)
{
    // An empty stack with HasRoot set means the root has already been closed.
    if (Open.empty() && HasRoot)
        throw EXMLDocError("Only one top level element is allowed in an XML document");
    checkName(tagName, "element");
    if (InStartTag)
        Text += '>';
    Text += '<';
    Text += tagName;
    Open.push_back(tagName);
    Attributes.clear();
    InStartTag = HasRoot = true;
}

void XmlWriter::Attribute(const std::string &name, const std::string &value)
{
    // Once a child has started or an element has ended, no start tag is open, so attributes are
    // refused there.
    if (!InStartTag)
        throw EXMLDocError("Cannot set the attribute \"" + name + "\" here");
    checkAttribute(name, value);
    if (std::find(Attributes.begin(), Attributes.end(), name) != Attributes.end())
        throw EXMLDocError("The attribute \"" + name + "\" is already set on this element");
    Attributes.push_back(name);
    Text += ' ';
    Text += name;
    Text += "=\"";
    appendAttributeValue(Text, value);
    Text += '"';
}

void XmlWriter::EndElement()
{
    if (Open.empty())
        throw EXMLDocError("No element is open");
    // An element with no children is written as "<a/>".
    if (InStartTag)
        Text += "/>";
    else
        Text += "</" + Open.back() + ">";
    Open.pop_back();
    InStartTag = false;
    if (Open.empty())
        Text += '\n';
}

void XmlWriter::SaveToFile(const std::string &fileName) const
{
    // These checks come before any conversion, so a failure here leaves the file untouched.
    if (!HasRoot || !Open.empty())
        saveFailed(fileName, "the document is not complete");
    if (!Gb2312BytesKnown())
        saveFailed(fileName, NoGb2312Converter);
    // A nonzero result from ReplaceFile is treated as an errno value for strerror.
    if (const int error = ReplaceFile(fileName, toGb2312(Text)))
        saveFailed(fileName, std::strerror(error));
}

} // namespace vcl
