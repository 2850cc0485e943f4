#include "XmlDocument.h"

#include "Exceptions.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string_view>

#include <fcntl.h>
#include <iconv.h>
#include <libxml/encoding.h>
#include <libxml/globals.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vcl {

namespace {

// --- The GB2312 label: read as GBK, written as strict GB2312 ------------------------------

// Per-thread converters; the handler functions of libxml2 carry no context.
struct Converters {
    iconv_t FromGbk = iconv_open("UTF-8", "GBK");
    iconv_t ToGb2312 = iconv_open("GB2312", "UTF-8");
    ~Converters()
    {
        if (FromGbk != reinterpret_cast<iconv_t>(-1))
            iconv_close(FromGbk);
        if (ToGb2312 != reinterpret_cast<iconv_t>(-1))
            iconv_close(ToGb2312);
    }
};

Converters &converters()
{
    thread_local Converters value;
    return value;
}

// libxml2's convention: 0 done, -1 output full, -2 a character that cannot be converted
// (*inlen then stops before it), -3 input that ends inside a character.
int convert(iconv_t cd, unsigned char *out, int *outlen, const unsigned char *in, int *inlen)
{
    if (!out || !outlen || !in || !inlen) {
        if (outlen)
            *outlen = 0;
        if (inlen)
            *inlen = 0;
        return 0;
    }
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        *outlen = 0;
        *inlen = 0;
        return -2;
    }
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

int gbkToUtf8(unsigned char *out, int *outlen, const unsigned char *in, int *inlen)
{
    return convert(converters().FromGbk, out, outlen, in, inlen);
}

int utf8ToGb2312(unsigned char *out, int *outlen, const unsigned char *in, int *inlen)
{
    return convert(converters().ToGb2312, out, outlen, in, inlen);
}

void initialize()
{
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

    ErrorCollector()
        : OldStructured(xmlStructuredError), OldStructuredContext(xmlStructuredErrorContext),
          OldGeneric(xmlGenericError), OldGenericContext(xmlGenericErrorContext)
    {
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

std::string takeXmlString(xmlChar *text)
{
    std::string result = text ? reinterpret_cast<const char *>(text) : "";
    xmlFree(text);
    return result;
}

// Well-formed UTF-8 of characters that XML 1.0 allows (no NUL, no other control
// characters than tab, line feed and carriage return).
bool isXmlText(std::string_view s)
{
    size_t i = 0;
    while (i < s.size()) {
        const auto lead = static_cast<unsigned char>(s[i]);
        uint32_t cp = 0;
        size_t n = 0;
        if (lead < 0x80) {
            cp = lead;
            n = 1;
        } else if ((lead & 0xE0) == 0xC0) {
            cp = lead & 0x1Fu;
            n = 2;
        } else if ((lead & 0xF0) == 0xE0) {
            cp = lead & 0x0Fu;
            n = 3;
        } else if ((lead & 0xF8) == 0xF0) {
            cp = lead & 0x07u;
            n = 4;
        } else {
            return false;
        }
        if (i + n > s.size())
            return false;
        for (size_t k = 1; k < n; ++k) {
            const auto c = static_cast<unsigned char>(s[i + k]);
            if ((c & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (c & 0x3Fu);
        }
        if ((n == 2 && cp < 0x80) || (n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000))
            return false;
        const bool allowed = cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) ||
                             (cp >= 0xE000 && cp <= 0xFFFD) || (cp >= 0x10000 && cp <= 0x10FFFF);
        if (!allowed)
            return false;
        i += n;
    }
    return true;
}

void checkName(const std::string &name, const char *what)
{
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

const xmlAttr *findAttribute(const xmlNode *node, const std::string &name)
{
    if (!node || node->type != XML_ELEMENT_NODE)
        return nullptr;
    for (const xmlAttr *attr = node->properties; attr; attr = attr->next)
        if (attributeName(attr) == name)
            return attr;
    return nullptr;
}

// Removes the text nodes that hold only whitespace, at every level.
void dropBlankText(xmlNode *parent)
{
    xmlNode *child = parent->children;
    while (child) {
        xmlNode *next = child->next;
        if (child->type == XML_TEXT_NODE && xmlIsBlankNode(child)) {
            xmlUnlinkNode(child);
            xmlFreeNode(child);
        } else if (child->type == XML_ELEMENT_NODE) {
            dropBlankText(child);
        }
        child = next;
    }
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
    throw EDOMParseError(line > 0 ? reason + " (line " + std::to_string(line) + ")" : reason, reason, line);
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
    if (fs::is_symlink(target, ec)) {
        const fs::path resolved = fs::weakly_canonical(target, ec);
        if (!ec)
            target = resolved;
    }
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    const std::string base = target.filename().string();

    std::string temp;
    int fdValue = -1;
    for (int attempt = 0; fdValue < 0; ++attempt) {
        temp = (folder / ("." + base + "." + std::to_string(::getpid()) + "-" + std::to_string(attempt) + ".tmp")).string();
        fdValue = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fdValue < 0 && (errno != EEXIST || attempt >= 100))
            saveFailed(fileName, errnoText(errno));
    }
    FileDescriptor fd(fdValue);
    struct stat old {};
    if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        ::fchmod(fd.Get(), old.st_mode & 07777);

    int error = writeAll(fd.Get(), data);
    if (!error && ::fsync(fd.Get()) != 0)
        error = errno;
    const int closeError = fd.Close();
    if (!error)
        error = closeError;
    if (!error && ::rename(temp.c_str(), target.c_str()) != 0)
        error = errno;
    if (error) {
        ::unlink(temp.c_str());
        saveFailed(fileName, errnoText(error));
    }
}

} // namespace

// --- Variant ---------------------------------------------------------------------------

std::string Variant::AsString() const
{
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
    xmlNode *child = xmlNewDocNode(Node->doc, nullptr, x(tagName), nullptr);
    if (!child)
        throw EXMLDocError("Out of memory");
    xmlAddChild(Node, child);
    return XmlNode(child);
}

Variant XmlNode::Attribute(const std::string &name) const
{
    const xmlAttr *attr = findAttribute(Node, name);
    if (!attr)
        return Variant();
    return Variant(takeXmlString(xmlNodeListGetString(Node->doc, attr->children, 1)));
}

void XmlNode::SetAttribute(const std::string &name, const std::string &value)
{
    if (!IsElement())
        throw EXMLDocError("Cannot set the attribute \"" + name + "\" here");
    checkName(name, "attribute");
    if (!isXmlText(value))
        throw EXMLDocError("The value of the attribute \"" + name + "\" holds a character that XML does not allow");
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
    xmlDocDumpFormatMemoryEnc(Doc.get(), &mem, &size, Doc->encoding ? reinterpret_cast<const char *>(Doc->encoding) : nullptr, 0);
    const std::unique_ptr<xmlChar, XmlFree> text(mem);
    const ErrorCollector::Entry *cause = errors.Cause();
    if (!mem || size < 0 || cause)
        saveFailed(fileName, cause ? cause->Message : "the document cannot be written");
    replaceFile(fileName, std::string_view(reinterpret_cast<const char *>(mem), static_cast<size_t>(size)));
}

void XmlDocument::LoadFromFile(const std::string &fileName)
{
    std::string data;
    if (const int error = readFile(fileName, data))
        loadFailed("Cannot read \"" + fileName + "\": " + errnoText(error));
    if (data.size() > static_cast<size_t>(INT32_MAX))
        loadFailed("Cannot read \"" + fileName + "\": the file is too large");

    ErrorCollector errors;
    std::unique_ptr<xmlParserCtxt, decltype(&xmlFreeParserCtxt)> ctxt(xmlNewParserCtxt(), xmlFreeParserCtxt);
    if (!ctxt)
        loadFailed("Out of memory");
    std::unique_ptr<_xmlDoc, FreeDoc> doc(
        xmlCtxtReadMemory(ctxt.get(), data.data(), static_cast<int>(data.size()), fileName.c_str(), nullptr, XML_PARSE_NONET));
    if (!doc || !ctxt->wellFormed || !xmlDocGetRootElement(doc.get())) {
        const ErrorCollector::Entry *cause = errors.Cause();
        if (!cause)
            loadFailed("The file \"" + fileName + "\" is not an XML document");
        loadFailed(cause->Message, errors.LineOf(cause));
    }
    dropBlankText(xmlDocGetRootElement(doc.get()));
    Doc = std::move(doc);
}

} // namespace vcl
