/*
 * Builds, loads, streams and writes XML through libxml2, and gives the GB2312 label a GBK decoder
 * and an encoder that emits only bytes both encodings read alike. LoadFromFile parses a whole file
 * into an xmlDoc, drops blank text and charges entity expansion in attribute values against one
 * budget. ReadXmlFile instead hooks the SAX element callbacks, so that a Streamer hands each node
 * to the visitor and frees it. XmlWriter builds GB2312 text itself. Both save paths end in
 * replaceFile. Each parse and save runs under an ErrorCollector.
 */
#include "XmlDocument.h"

#include "Exceptions.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string_view>

#include <fcntl.h>
#include <iconv.h>
#include <libxml/encoding.h>
#include <libxml/globals.h>
#include <libxml/SAX2.h>
#include <libxml/entities.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vcl {

namespace {

// --- UTF-8 ---------------------------------------------------------------------------

constexpr long Truncated = -2;

// The code point of the UTF-8 sequence at s[i], moving i past it. -1 for a sequence that
// is not well-formed (overlong, a surrogate, beyond U+10FFFF), Truncated when s ends
// inside it; i then stays.
long nextCodePoint(std::string_view s, size_t &i)
{
    const auto lead = static_cast<unsigned char>(s[i]);
    size_t n = 1;
    long cp = lead;
    // Leads F8 to FF, and lone continuation bytes 80 to BF, fall through to the -1 branch.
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
        return Truncated;
    for (size_t k = 1; k < n; ++k) {
        const auto c = static_cast<unsigned char>(s[i + k]);
        if ((c & 0xC0) != 0x80)
            return -1;
        cp = (cp << 6) | (c & 0x3F);
    }
    static constexpr long Least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < Least[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return -1;
    i += n;
    return cp;
}

// --- The GB2312 label: read as GBK, written as its exact inverse ------------------------

// An iconv converter, closed with the object.
struct Converter {
    // iconv_open yields (iconv_t)-1 on failure, which is what Ok tests for. The destructor closes
    // only a converter that was opened.
    Converter(const char *to, const char *from) : Cd(iconv_open(to, from)) {}
    ~Converter()
    {
        if (Ok())
            iconv_close(Cd);
    }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;
    bool Ok() const { return Cd != reinterpret_cast<iconv_t>(-1); }
    iconv_t Cd;
};

// libxml2 calls a handler without buffers to flush it: nothing to do, nothing written.
bool isFlush(int *outlen, int *inlen, const unsigned char *out, const unsigned char *in)
{
    if (out && outlen && in && inlen)
        return false;
    if (outlen)
        *outlen = 0;
    if (inlen)
        *inlen = 0;
    return true;
}

// libxml2's convention: 0 done, -1 output full, -2 a character that cannot be converted
// (*inlen then stops before it), -3 input that ends inside a character.
int gbkToUtf8(unsigned char *out, int *outlen, const unsigned char *in, int *inlen)
{
    if (isFlush(outlen, inlen, out, in))
        return 0;
    // Per thread: the handler functions of libxml2 carry no context.
    thread_local Converter fromGbk("UTF-8", "GBK");
    // The converter opens on this thread's first call. If it fails to open, it stays unusable on
    // that thread, and every call returns -2 with nothing consumed.
    const iconv_t cd = fromGbk.Cd;
    if (!fromGbk.Ok()) {
        *outlen = 0;
        *inlen = 0;
        return -2;
    }
    // Resets the converter's state so that nothing carries over from an earlier call, including
    // one that failed.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char *src = reinterpret_cast<char *>(const_cast<unsigned char *>(in));
    char *dst = reinterpret_cast<char *>(out);
    size_t srcLeft = static_cast<size_t>(*inlen), dstLeft = static_cast<size_t>(*outlen);
    const size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    // errno is saved right away, before anything else can change it. By this point *inlen and
    // *outlen already show how far the conversion got.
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
    // Each pass converts the remaining pairs in one call, and the k-th decoded character is taken
    // for the k-th pair. When iconv stops at a pair it cannot convert, that pair keeps -1 and the
    // next pass starts after it.
    for (unsigned pair = 0; pair < 94;) {
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        char *src = reinterpret_cast<char *>(row + 2 * pair), *dst = reinterpret_cast<char *>(out);
        size_t srcLeft = 2 * (94 - pair), dstLeft = sizeof out;
        const size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        const std::string_view text(reinterpret_cast<const char *>(out), sizeof out - dstLeft);
        for (size_t i = 0; i < text.size() && pair < 94; ++pair)
            chars[pair] = nextCodePoint(text, i);
        if (rc == static_cast<size_t>(-1))
            ++pair; // no character there
    }
    return chars;
}

// For each character of the Basic Multilingual Plane, the two bytes of the GB2312 range
// (A1A1 to FEFE) that both strict GB2312 and GBK, which the reader uses, decode to it;
// 0 when there are none.
const std::vector<uint16_t> &gb2312Bytes()
{
    // The table is built on the first call and kept for the process. If the converters are
    // missing, the exception leaves the static uninitialized, so a later call tries again.
    static const std::vector<uint16_t> table = [] {
        std::vector<uint16_t> bytes(0x10000);
        const Converter strict("UTF-8", "GB2312"), gbk("UTF-8", "GBK");
        if (!strict.Ok() || !gbk.Ok())
            throw EXMLDocError("The GB2312 and GBK converters are not available");
        for (unsigned lead = 0xA1; lead <= 0xFE; ++lead) {
            const std::array<long, 94> a = decodeRow(strict.Cd, lead), b = decodeRow(gbk.Cd, lead);
            for (unsigned k = 0; k < 94; ++k)
                if (a[k] == b[k] && a[k] >= 0x80 && a[k] < 0x10000 && !bytes[static_cast<size_t>(a[k])])
                    bytes[static_cast<size_t>(a[k])] = static_cast<uint16_t>(lead << 8 | (0xA1 + k));
        }
        return bytes;
    }();
    return table;
}

// Appends the character in GB2312; false when reading GB2312 could not give it back.
bool appendGb2312(long cp, std::string &out)
{
    // Both callers pass only valid code points. utf8ToGb2312 tests for negatives first, and
    // XmlWriter::Attribute checks the value before appendAttributeValue is called.
    if (cp < 0x80) {
        out += static_cast<char>(cp);
        return true;
    }
    // Characters beyond the BMP have no entry. The lookup may throw EXMLDocError when the
    // converters are missing.
    const uint16_t bytes = cp < 0x10000 ? gb2312Bytes()[static_cast<size_t>(cp)] : 0;
    if (!bytes)
        return false;
    out += static_cast<char>(bytes >> 8);
    out += static_cast<char>(bytes & 0xFF);
    return true;
}

int utf8ToGb2312(unsigned char *out, int *outlen, const unsigned char *in, int *inlen)
{
    if (isFlush(outlen, inlen, out, in))
        return 0;
    const std::string_view text(reinterpret_cast<const char *>(in), static_cast<size_t>(*inlen));
    const size_t room = static_cast<size_t>(*outlen);
    std::string bytes;
    size_t i = 0;
    int rc = 0;
    // Converts one character at a time, so on any stop *inlen ends just after the last character
    // whose bytes were kept. The bytes of the failing character are cut off again.
    while (i < text.size() && rc == 0) {
        size_t next = i;
        const long cp = nextCodePoint(text, next);
        const size_t before = bytes.size();
        // A truncated sequence returns -3, so libxml2 supplies more input. A malformed sequence,
        // or a character with no GB2312 bytes, returns -2. Too little room returns -1.
        if (cp == Truncated)
            rc = -3;
        else if (cp < 0 || !appendGb2312(cp, bytes))
            rc = -2;
        else if (bytes.size() > room)
            rc = -1;
        else
            i = next;
        if (rc != 0)
            bytes.resize(before);
    }
    // bytes never exceeds room here, because a character that overflowed was removed.
    std::memcpy(out, bytes.data(), bytes.size());
    *outlen = static_cast<int>(bytes.size());
    *inlen = static_cast<int>(i);
    return rc;
}

void initialize()
{
    // The static initializer runs the setup once per process. The handler is registered under the
    // name GB2312, so that label is decoded by gbkToUtf8 and encoded by utf8ToGb2312.
    static const bool done = [] {
        xmlInitParser();
        xmlNewCharEncodingHandler("GB2312", gbkToUtf8, utf8ToGb2312);
        return true;
    }();
    (void)done;
}

// --- Errors ----------------------------------------------------------------------------

// Collects libxml2's errors for the lifetime of the object and keeps them off stderr.
class ErrorCollector {
public:
    struct Entry {
        int Level;
        int Line;
        std::string Message;
    };

    // The previous global handlers are saved first and restored by the destructor. That way
    // collectors can nest, and the old handlers come back even when a parse throws.
    ErrorCollector()
        : OldStructured(xmlStructuredError), OldStructuredContext(xmlStructuredErrorContext),
          OldGeneric(xmlGenericError), OldGenericContext(xmlGenericErrorContext)
    {
        // structured records each error, while generic discards the unstructured messages so that
        // nothing reaches stderr.
        xmlSetStructuredErrorFunc(this, &ErrorCollector::structured);
        xmlSetGenericErrorFunc(this, &ErrorCollector::generic);
    }
    ~ErrorCollector()
    {
        xmlSetStructuredErrorFunc(OldStructuredContext, OldStructured);
        xmlSetGenericErrorFunc(OldGenericContext, OldGeneric);
    }
    ErrorCollector(const ErrorCollector &) = delete;
    ErrorCollector &operator=(const ErrorCollector &) = delete;

    // The first fatal error, else the first error; null when there is none.
    const Entry *Cause() const
    {
        const Entry *first = nullptr;
        for (const Entry &e : Errors) {
            // Fatal ranks above error in libxml2's levels, so a fatal error anywhere beats an
            // earlier plain error. Warnings are never chosen.
            if (e.Level >= XML_ERR_FATAL)
                return &e;
            if (!first && e.Level >= XML_ERR_ERROR)
                first = &e;
        }
        return first;
    }
    // The line of the cause, or of the first later error that has one.
    int LineOf(const Entry *cause) const
    {
        bool after = false;
        for (const Entry &e : Errors) {
            after = after || &e == cause;
            if (after && e.Line > 0)
                return e.Line;
        }
        return 0;
    }

private:
    static void structured(void *self, xmlErrorPtr error)
    {
        if (!error)
            return;
        std::string message = error->message ? error->message : "";
        // Trailing newlines and control bytes are cut, and inner newlines become spaces, so the
        // message fits on one line.
        while (!message.empty() && static_cast<unsigned char>(message.back()) <= ' ')
            message.pop_back();
        for (char &c : message)
            if (c == '\n')
                c = ' ';
        static_cast<ErrorCollector *>(self)->Errors.push_back({static_cast<int>(error->level), error->line, message});
    }
    static void generic(void *, const char *, ...) {}

    std::vector<Entry> Errors;
    xmlStructuredErrorFunc OldStructured;
    void *OldStructuredContext;
    xmlGenericErrorFunc OldGeneric;
    void *OldGenericContext;
};

std::string errnoText(int error)
{
    return std::strerror(error);
}

// --- Texts -----------------------------------------------------------------------------

const xmlChar *x(const std::string &text)
{
    return reinterpret_cast<const xmlChar *>(text.c_str());
}

bool isXmlChar(long cp)
{
    // This is XML 1.0's Char set. The -1 and -2 results of nextCodePoint fall outside it, so
    // malformed UTF-8 fails too.
    return cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xFFFD && (cp < 0xD800 || cp > 0xDFFF)) ||
           (cp >= 0x10000 && cp <= 0x10FFFF);
}

// Well-formed UTF-8 of characters that XML 1.0 allows (no NUL, no other control
// characters than tab, line feed and carriage return).
bool isXmlText(std::string_view s)
{
    // nextCodePoint advances i only on success, and any failure returns at once, so the loop
    // always moves forward.
    for (size_t i = 0; i < s.size();)
        if (!isXmlChar(nextCodePoint(s, i)))
            return false;
    return true;
}

void checkName(const std::string &name, const char *what)
{
    // Checks for empty names, well-formed UTF-8 and allowed characters before libxml2 applies its
    // name rule.
    if (name.empty() || !isXmlText(name) || xmlValidateName(x(name), 0) != 0)
        throw EXMLDocError(std::string("Invalid ") + what + " name \"" + name + "\"");
}

std::string qualifiedName(const xmlChar *prefix, const xmlChar *name)
{
    std::string result;
    if (prefix) {
        result = reinterpret_cast<const char *>(prefix);
        result += ':';
    }
    if (name)
        result += reinterpret_cast<const char *>(name);
    return result;
}

std::string attributeName(const xmlAttr *attr)
{
    return qualifiedName(attr->ns ? attr->ns->prefix : nullptr, attr->name);
}

// Matches the name as written in the file. "xlink:href" matches prefix xlink with local name href,
// while an unprefixed name matches only an attribute that has no prefix.
bool hasName(const xmlAttr *attr, std::string_view name)
{
    const char *local = reinterpret_cast<const char *>(attr->name);
    if (!attr->ns || !attr->ns->prefix)
        return name == local;
    const std::string_view prefix = reinterpret_cast<const char *>(attr->ns->prefix);
    return name.size() > prefix.size() && name.substr(0, prefix.size()) == prefix && name[prefix.size()] == ':' &&
           name.substr(prefix.size() + 1) == local;
}

const xmlAttr *findAttribute(const xmlNode *node, const std::string &name)
{
    // Null and non-element nodes have no attributes, so they give null.
    if (!node || node->type != XML_ELEMENT_NODE)
        return nullptr;
    for (const xmlAttr *attr = node->properties; attr; attr = attr->next)
        if (hasName(attr, name))
            return attr;
    return nullptr;
}

// --- Files -----------------------------------------------------------------------------

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : Fd(fd) {}
    ~FileDescriptor()
    {
        if (Fd >= 0)
            ::close(Fd);
    }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    int Get() const { return Fd; }
    // Closes now; yields the errno of a failed close, else 0.
    int Close()
    {
        // Fd is cleared before closing so that the destructor never closes the descriptor a second
        // time, even when close fails.
        const int fd = Fd;
        Fd = -1;
        return ::close(fd) == 0 ? 0 : errno;
    }

private:
    int Fd;
};

// The whole file; yields errno on failure.
int readFile(const std::string &fileName, std::string &data)
{
    FileDescriptor fd(::open(fileName.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0)
        return errno;
    char buffer[65536];
    for (;;) {
        // EINTR is retried. Bytes are appended, so data must start empty to hold exactly the file.
        const ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return 0;
        data.append(buffer, static_cast<size_t>(n));
    }
}

int writeAll(int fd, std::string_view data)
{
    while (!data.empty()) {
        // write may take fewer bytes than asked, so the rest is sent again until nothing is left.
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
    return 0;
}

[[noreturn]] void loadFailed(const std::string &reason, int line = 0)
{
    // Message carries the line for display, while Reason and Line keep the two apart for callers.
    throw EDOMParseError(line > 0 ? reason + " (line " + std::to_string(line) + ")" : reason, reason, line);
}

// The whole file, for the parser.
std::string readInput(const std::string &fileName)
{
    std::string data;
    if (const int error = readFile(fileName, data))
        loadFailed("Cannot read \"" + fileName + "\": " + errnoText(error));
    // xmlCtxtReadMemory takes an int size, so larger data cannot be handed over.
    if (data.size() > static_cast<size_t>(INT32_MAX))
        loadFailed("Cannot read \"" + fileName + "\": the file is too large");
    return data;
}

// Raises the first cause that errors hold.
[[noreturn]] void parseFailed(const ErrorCollector &errors, const std::string &fileName)
{
    const ErrorCollector::Entry *cause = errors.Cause();
    // If the parse failed but no error was collected, the generic message is used.
    if (!cause)
        loadFailed("The file \"" + fileName + "\" is not an XML document");
    loadFailed(cause->Message, errors.LineOf(cause));
}

[[noreturn]] void saveFailed(const std::string &fileName, const std::string &reason)
{
    throw EXMLDocError("Cannot save \"" + fileName + "\": " + reason);
}

// Writes data to a new file in the target's folder and renames it over the target, so
// that a failure leaves the target as it was.
void replaceFile(const std::string &fileName, std::string_view data)
{
    namespace fs = std::filesystem;
    fs::path target(fileName);
    std::error_code ec;
    // A link is resolved to the file it names, so the temporary file and the rename happen in that
    // file's folder and the link stays. If resolution fails, the link itself is replaced.
    if (fs::is_symlink(target, ec)) {
        const fs::path resolved = fs::weakly_canonical(target, ec);
        if (!ec)
            target = resolved;
    }
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    const std::string base = target.filename().string();

    std::string temp;
    int fdValue = -1;
    // O_EXCL makes each name new for this call. An existing name moves on to the next attempt
    // number, until attempt 100 also fails, and any other error ends the save.
    for (int attempt = 0; fdValue < 0; ++attempt) {
        temp = (folder / ("." + base + "." + std::to_string(::getpid()) + "-" + std::to_string(attempt) + ".tmp")).string();
        fdValue = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fdValue < 0 && (errno != EEXIST || attempt >= 100))
            saveFailed(fileName, errnoText(errno));
    }
    FileDescriptor fd(fdValue);
    struct stat old {};
    // The new file takes the permission bits of an existing regular target. Otherwise it keeps
    // 0666 under the umask.
    if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        ::fchmod(fd.Get(), old.st_mode & 07777);

    // fsync runs before the rename so the name never points at a partly written file. A failed
    // close also counts as an error.
    int error = writeAll(fd.Get(), data);
    if (!error && ::fsync(fd.Get()) != 0)
        error = errno;
    const int closeError = fd.Close();
    if (!error)
        error = closeError;
    if (!error && ::rename(temp.c_str(), target.c_str()) != 0)
        error = errno;
    // Any failure removes the temporary file, which leaves the target as it was.
    if (error) {
        ::unlink(temp.c_str());
        saveFailed(fileName, errnoText(error));
    }
}

// --- Entities in attribute values --------------------------------------------------------

// What libxml2 charges for each expanded reference, and the most it lets entity
// references expand to: 5 times the input, 1,000,000 bytes in any case.
constexpr size_t ReferenceCost = 20;
// How deeply entity references may nest in one another before the expansion counts as failed.
constexpr size_t MaxEntityDepth = 40;

size_t entityLimit(size_t fileSize)
{
    // A 300,000-byte file may expand to 1,500,000 bytes, while a 10,000-byte file still gets
    // 1,000,000.
    return std::max<size_t>(1000000, 5 * fileSize);
}

// Appends the text of a node list with entity references expanded. budget is what entity
// text may still take; false when it would run out.
bool appendText(const xmlNode *list, std::string &out, size_t &budget, size_t depth = 0)
{
    for (const xmlNode *node = list; node; node = node->next) {
        if (node->type == XML_TEXT_NODE && node->content) {
            const size_t length = std::strlen(reinterpret_cast<const char *>(node->content));
            // Text at depth 0 is written in the value itself and costs nothing. Only text that
            // comes from entity content is charged.
            if (depth > 0 && length > budget)
                return false;
            budget -= depth > 0 ? length : 0;
            out.append(reinterpret_cast<const char *>(node->content), length);
        } else if (node->type == XML_ENTITY_REF_NODE) {
            const xmlEntity *entity = xmlGetDocEntity(node->doc, node->name);
            // An undeclared entity contributes nothing.
            if (!entity)
                continue;
            // Each reference costs ReferenceCost before its content is counted, so many references
            // to an empty entity still use up the budget. With budget 50, two references leave 10
            // and a third fails.
            if (depth >= MaxEntityDepth || budget < ReferenceCost)
                return false;
            budget -= ReferenceCost;
            if (!appendText(entity->children, out, budget, depth + 1))
                return false;
        }
    }
    return true;
}

bool hasReference(const xmlNode *list)
{
    for (const xmlNode *node = list; node; node = node->next)
        if (node->type == XML_ENTITY_REF_NODE)
            return true;
    return false;
}

// Raises EDOMParseError when the attribute values of the element expand entity references
// beyond what is left of budget, out of limit.
void checkEntities(const xmlNode *element, size_t &budget, size_t limit)
{
    // budget is shared by every attribute of every element in one document, so the limit holds for
    // the whole file.
    for (const xmlAttr *attr = element->properties; attr; attr = attr->next) {
        std::string text;
        // Only values with a reference at their top level are expanded for the check.
        if (hasReference(attr->children) && !appendText(attr->children, text, budget))
            loadFailed("Entity references expand to more than " + std::to_string(limit) + " bytes",
                       static_cast<int>(xmlGetLineNo(element)));
    }
}

bool isBlankText(const xmlNode *node)
{
    return node->type == XML_TEXT_NODE && xmlIsBlankNode(const_cast<xmlNode *>(node));
}

// Removes the text nodes that hold only whitespace and checks the entity references, at
// every level.
void prepareTree(xmlNode *parent, size_t &budget, size_t limit)
{
    // The traversal is depth-first. next is read before a blank node is unlinked and freed,
    // because child is gone afterwards.
    checkEntities(parent, budget, limit);
    xmlNode *child = parent->children;
    while (child) {
        xmlNode *next = child->next;
        if (isBlankText(child)) {
            xmlUnlinkNode(child);
            xmlFreeNode(child);
        } else if (child->type == XML_ELEMENT_NODE) {
            prepareTree(child, budget, limit);
        }
        child = next;
    }
}

// --- Writing ---------------------------------------------------------------------------

// The value as libxml2 writes an attribute value into a GB2312 document.
void appendAttributeValue(std::string &out, std::string_view value)
{
    for (size_t i = 0; i < value.size();) {
        const long cp = nextCodePoint(value, i);
        // These characters become references so the value reads back unchanged. An XML parser
        // would otherwise end the value at a quote and turn a literal tab, newline or CR into a
        // space.
        switch (cp) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        case '\t': out += "&#9;"; break;
        case '\n': out += "&#10;"; break;
        case '\r': out += "&#13;"; break;
        default:
            // Any other character with no GB2312 bytes becomes a decimal reference, so U+1F600
            // becomes "&#128512;".
            if (!appendGb2312(cp, out))
                out += "&#" + std::to_string(cp) + ";";
        }
    }
}

void checkAttribute(const std::string &name, const std::string &value)
{
    checkName(name, "attribute");
    if (!isXmlText(value))
        throw EXMLDocError("The value of the attribute \"" + name + "\" holds a character that XML does not allow");
}

// --- Parsing ---------------------------------------------------------------------------

// Hands the nodes of a file to a visitor as the parser builds them, and frees them then.
struct Streamer {
    // Budget starts at the whole limit and is charged by each element's attributes as the element
    // starts.
    Streamer(const XmlVisitor &visit, size_t limit) : Visit(visit), Limit(limit), Budget(limit) {}

    const XmlVisitor &Visit;
    size_t Limit;
    size_t Budget;
    // Set by parse to the document's own context. Of compares against it to ignore callbacks from
    // other contexts.
    xmlParserCtxt *Ctxt = nullptr;
    std::exception_ptr VisitFailure;  // the first error of the visitor; no more visits then
    std::exception_ptr EntityFailure; // the entity limit; it wins over an error of the visitor

    void Call(const XmlNode &node, int depth)
    {
        // After either failure the visitor is not called again, but the parse still runs to its
        // end.
        if (VisitFailure || EntityFailure)
            return;
        try {
            // Exceptions are stored here rather than thrown through libxml2's C callbacks.
            // ReadXmlFile raises them after the parse.
            Visit(node, depth);
        } catch (...) {
            VisitFailure = std::current_exception();
        }
    }
    // The first error to raise once the file has parsed.
    std::exception_ptr Failure() const { return EntityFailure ? EntityFailure : VisitFailure; }
    // Visits and frees the children of parent before until, which are no elements:
    // the elements among them have been freed at their end.
    void Flush(xmlNode *parent, const xmlNode *until, int depth)
    {
        // Frees children from the front until it reaches until, and blank text is dropped without
        // a visit. Child elements were already freed by Ended, so what remains is text, comments
        // and similar nodes.
        while (parent->children && parent->children != until) {
            xmlNode *child = parent->children;
            if (!isBlankText(child))
                Call(XmlNode(child), depth);
            xmlUnlinkNode(child);
            xmlFreeNode(child);
        }
    }
    void Started(xmlNode *element, int depth)
    {
        // The nodes that came before this element under the same parent are visited first, which
        // keeps document order.
        if (depth > 0)
            Flush(element->parent, element, depth);
        if (EntityFailure)
            return;
        try {
            checkEntities(element, Budget, Limit);
        } catch (...) {
            EntityFailure = std::current_exception();
            return;
        }
        Call(XmlNode(element), depth);
    }
    void Ended(xmlNode *element, int depth)
    {
        // Children left after the last child element are visited one level deeper. The element is
        // then freed unless it is the root, which the document keeps so that parse still finds a
        // root element.
        Flush(element, nullptr, depth + 1);
        if (depth > 0) {
            xmlUnlinkNode(element);
            xmlFreeNode(element);
        }
    }

    // The streamer of the document's own parser; null for the parsers of entity content.
    static Streamer *Of(void *ctx)
    {
        auto *ctxt = static_cast<xmlParserCtxt *>(ctx);
        auto *streamer = static_cast<Streamer *>(ctxt->_private);
        // Only the context whose address was stored in Ctxt counts, and any other context gets
        // null.
        return streamer && streamer->Ctxt == ctxt ? streamer : nullptr;
    }
    static void StartElement(void *ctx, const xmlChar *name, const xmlChar *prefix, const xmlChar *uri, int namespaceCount,
                             const xmlChar **namespaces, int attributeCount, int defaulted, const xmlChar **attributes)
    {
        // The default handler builds the node first, so ctxt->node is the new element and nodeNr -
        // 1 is its depth, with the root at depth 0.
        xmlSAX2StartElementNs(ctx, name, prefix, uri, namespaceCount, namespaces, attributeCount, defaulted, attributes);
        auto *ctxt = static_cast<xmlParserCtxt *>(ctx);
        if (Streamer *streamer = Of(ctx); streamer && ctxt->node)
            streamer->Started(ctxt->node, ctxt->nodeNr - 1);
    }
    static void EndElement(void *ctx, const xmlChar *name, const xmlChar *prefix, const xmlChar *uri)
    {
        auto *ctxt = static_cast<xmlParserCtxt *>(ctx);
        // The element is taken before the default handler pops it. After the pop, nodeNr is the
        // element's depth, which is 0 for the root.
        xmlNode *element = ctxt->node;
        xmlSAX2EndElementNs(ctx, name, prefix, uri);
        if (Streamer *streamer = Of(ctx); streamer && element)
            streamer->Ended(element, ctxt->nodeNr);
    }
};

// Parses the file's data into a document. With a streamer, the nodes go to it as they are
// parsed, and the document keeps its root element alone.
std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> parse(const std::string &fileName, const std::string &data, Streamer *streamer)
{
    initialize();
    // Collects errors for the whole parse and restores the old handlers on return or throw.
    ErrorCollector errors;
    std::unique_ptr<xmlParserCtxt, decltype(&xmlFreeParserCtxt)> ctxt(xmlNewParserCtxt(), xmlFreeParserCtxt);
    if (!ctxt)
        loadFailed("Out of memory");
    if (streamer) {
        streamer->Ctxt = ctxt.get();
        ctxt->_private = streamer;
        // Only the element callbacks are replaced. Text, comments and the rest still go to the
        // default tree builder, where Flush later takes them.
        ctxt->sax->startElementNs = Streamer::StartElement;
        ctxt->sax->endElementNs = Streamer::EndElement;
    }
    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(
        xmlCtxtReadMemory(ctxt.get(), data.data(), static_cast<int>(data.size()), fileName.c_str(), nullptr, XML_PARSE_NONET),
        xmlFreeDoc);
    // A document that is returned but not well-formed, or that has no root, still fails, and
    // errors supplies the reason.
    if (!doc || !ctxt->wellFormed || !xmlDocGetRootElement(doc.get()))
        parseFailed(errors, fileName);
    return doc;
}

} // namespace

// --- Variant ---------------------------------------------------------------------------

std::string Variant::AsString() const
{
    // A null Variant throws, whereas an empty attribute value is text and returns "".
    if (!Text)
        throw EVariantTypeCastError("Could not convert variant of type (Null) into type (String)");
    return *Text;
}

// --- XmlNode ---------------------------------------------------------------------------

bool XmlNode::IsElement() const
{
    return Node && Node->type == XML_ELEMENT_NODE;
}

std::string XmlNode::NodeName() const
{
    if (!Node)
        return "";
    // Elements are named with their prefix, and text, CDATA and comments get DOM's # names. Other
    // node types use the node's name.
    switch (Node->type) {
    case XML_ELEMENT_NODE:
        return qualifiedName(Node->ns ? Node->ns->prefix : nullptr, Node->name);
    case XML_TEXT_NODE:
        return "#text";
    case XML_CDATA_SECTION_NODE:
        return "#cdata-section";
    case XML_COMMENT_NODE:
        return "#comment";
    default:
        return qualifiedName(nullptr, Node->name);
    }
}

XmlNodeList XmlNode::ChildNodes() const
{
    XmlNodeList list;
    // The children of an entity reference node belong to the entity declaration, so none are
    // listed for it.
    if (Node && Node->type != XML_ENTITY_REF_NODE)
        for (xmlNode *child = Node->children; child; child = child->next)
            list.Nodes.push_back(child);
    return list;
}

XmlNode XmlNode::AddChild(const std::string &tagName)
{
    if (!IsElement())
        throw EXMLDocError("Cannot add an element \"" + tagName + "\" here");
    checkName(tagName, "element");
    // The child gets no namespace, so a tag name with a prefix is kept as a literal name.
    xmlNode *child = xmlNewDocNode(Node->doc, nullptr, x(tagName), nullptr);
    if (!child)
        throw EXMLDocError("Out of memory");
    xmlAddChild(Node, child);
    return XmlNode(child);
}

Variant XmlNode::Attribute(const std::string &name) const
{
    // A missing attribute gives a null Variant, which is distinct from an empty value.
    const xmlAttr *attr = findAttribute(Node, name);
    if (!attr)
        return Variant();
    std::string text;
    size_t unlimited = SIZE_MAX; // the load has checked the entity references
    appendText(attr->children, text, unlimited);
    return Variant(std::move(text));
}

void XmlNode::SetAttribute(const std::string &name, const std::string &value)
{
    if (!IsElement())
        throw EXMLDocError("Cannot set the attribute \"" + name + "\" here");
    checkAttribute(name, value);
    // xmlSetProp replaces an existing attribute of that name or adds a new one.
    if (!xmlSetProp(Node, x(name), x(value)))
        throw EXMLDocError("Cannot set the attribute \"" + name + "\"");
}

std::vector<std::string> XmlNode::AttributeNames() const
{
    std::vector<std::string> names;
    if (IsElement())
        for (const xmlAttr *attr = Node->properties; attr; attr = attr->next)
            names.push_back(attributeName(attr));
    return names;
}

XmlNode XmlNodeList::operator[](int index) const
{
    // at throws std::out_of_range for any index outside the list. A negative index converts to a
    // huge size_t and fails the same way.
    return XmlNode(Nodes.at(static_cast<size_t>(index)));
}

// --- XmlDocument -----------------------------------------------------------------------

void XmlDocument::FreeDoc::operator()(_xmlDoc *doc) const
{
    xmlFreeDoc(doc);
}

XmlDocument::XmlDocument()
{
    initialize();
    Doc.reset(xmlNewDoc(reinterpret_cast<const xmlChar *>("1.0")));
    if (!Doc)
        throw EXMLDocError("Cannot create an XML document");
}

XmlDocument::~XmlDocument() = default;

XmlNode XmlDocument::AddChild(const std::string &tagName)
{
    if (xmlDocGetRootElement(Doc.get()))
        throw EXMLDocError("Only one top level element is allowed in an XML document");
    checkName(tagName, "element");
    xmlNode *root = xmlNewDocNode(Doc.get(), nullptr, x(tagName), nullptr);
    if (!root)
        throw EXMLDocError("Out of memory");
    xmlDocSetRootElement(Doc.get(), root);
    return XmlNode(root);
}

XmlNode XmlDocument::DocumentElement() const
{
    return XmlNode(xmlDocGetRootElement(Doc.get()));
}

std::string XmlDocument::Encoding() const
{
    return Doc->encoding ? reinterpret_cast<const char *>(Doc->encoding) : "";
}

void XmlDocument::SetEncoding(const std::string &encoding)
{
    // The old name is freed before it is replaced. An empty name clears the encoding, and libxml2
    // then writes UTF-8.
    xmlFree(const_cast<xmlChar *>(Doc->encoding));
    Doc->encoding = encoding.empty() ? nullptr : xmlStrdup(x(encoding));
}

void XmlDocument::SaveToFile(const std::string &fileName) const
{
    struct XmlFree {
        void operator()(xmlChar *p) const { xmlFree(p); }
    };
    ErrorCollector errors;
    xmlChar *mem = nullptr;
    int size = 0;
    // With format 0, no indentation is added. A GB2312 label encodes through utf8ToGb2312.
    xmlDocDumpFormatMemoryEnc(Doc.get(), &mem, &size, Doc->encoding ? reinterpret_cast<const char *>(Doc->encoding) : nullptr, 0);
    const std::unique_ptr<xmlChar, XmlFree> text(mem);
    const ErrorCollector::Entry *cause = errors.Cause();
    // Any collected error fails the save, even when text was produced.
    if (!mem || size < 0 || cause)
        saveFailed(fileName, cause ? cause->Message : "the document cannot be written");
    replaceFile(fileName, std::string_view(reinterpret_cast<const char *>(mem), static_cast<size_t>(size)));
}

void XmlDocument::LoadFromFile(const std::string &fileName)
{
    const std::string data = readInput(fileName);
    // The document is moved from parse's deleter to FreeDoc. Doc is replaced only after
    // prepareTree succeeds, so a failed load keeps the old document.
    std::unique_ptr<_xmlDoc, FreeDoc> doc(parse(fileName, data, nullptr).release());
    const size_t limit = entityLimit(data.size());
    size_t budget = limit;
    prepareTree(xmlDocGetRootElement(doc.get()), budget, limit);
    Doc = std::move(doc);
}

// --- ReadXmlFile -----------------------------------------------------------------------

void ReadXmlFile(const std::string &fileName, const XmlVisitor &visit)
{
    const std::string data = readInput(fileName);
    Streamer streamer(visit, entityLimit(data.size()));
    // The returned document, which holds only the root, is freed at once. A parse error is raised
    // here first, and after it the stored entity or visitor failure.
    parse(fileName, data, &streamer);
    if (const std::exception_ptr failure = streamer.Failure())
        std::rethrow_exception(failure);
}

// --- XmlWriter -------------------------------------------------------------------------

XmlWriter::XmlWriter() : Text("<?xml version=\"1.0\" encoding=\"GB2312\"?>\n") {}

void XmlWriter::StartElement(const std::string &tagName)
{
    // Once the first top-level element has closed, no other element may start at the top level.
    if (Open.empty() && HasRoot)
        throw EXMLDocError("Only one top level element is allowed in an XML document");
    checkName(tagName, "element");
    // The previous start tag is closed only now, because attributes may follow it until a child
    // starts.
    if (InStartTag)
        Text += '>';
    Text += '<';
    Text += tagName;
    Open.push_back(tagName);
    InStartTag = HasRoot = true;
}

void XmlWriter::Attribute(const std::string &name, const std::string &value)
{
    // Attributes are allowed only while the last start tag is still open, before any child or end.
    if (!InStartTag)
        throw EXMLDocError("Cannot set the attribute \"" + name + "\" here");
    checkAttribute(name, value);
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
    // An element with no children is written as an empty-element tag.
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
    // Nothing is written unless a root exists and every element is closed.
    if (!HasRoot || !Open.empty())
        saveFailed(fileName, "the document is not complete");
    replaceFile(fileName, Text);
}

} // namespace vcl
