#include "XmlReader.h"

#include "Exceptions.h"
#include "Gb2312.h"
#include "SafeFile.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <string_view>

#include <libxml/SAX2.h>
#include <libxml/entities.h>
#include <libxml/globals.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

namespace vcl {

namespace {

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

[[noreturn]] void loadFailed(const std::string &reason, int line = 0)
{
    throw EDOMParseError(line > 0 ? reason + " (line " + std::to_string(line) + ")" : reason, reason, line);
}

// The whole file, for the parser.
std::string readInput(const std::string &fileName)
{
    std::string data;
    if (const int error = ReadWholeFile(fileName, data))
        loadFailed("Cannot read \"" + fileName + "\": " + std::strerror(error));
    if (data.size() > static_cast<size_t>(INT32_MAX))
        loadFailed("Cannot read \"" + fileName + "\": the file is too large");
    return data;
}

// Raises the missing converter where decoding met one, else the cause that errors hold.
[[noreturn]] void parseFailed(const ErrorCollector &errors, const std::string &fileName)
{
    if (GbkConverterMissing())
        loadFailed("Cannot read \"" + fileName + "\": " + NoGb2312Converter);
    const ErrorCollector::Entry *cause = errors.Cause();
    if (!cause)
        loadFailed("The file \"" + fileName + "\" is not an XML document");
    loadFailed(cause->Message, errors.LineOf(cause));
}

// --- Names -----------------------------------------------------------------------------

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
    if (node->type != XML_ELEMENT_NODE)
        return nullptr;
    for (const xmlAttr *attr = node->properties; attr; attr = attr->next)
        if (hasName(attr, name))
            return attr;
    return nullptr;
}

// --- Entities in attribute values --------------------------------------------------------

// What libxml2 charges for each expanded reference, and the most it lets entity
// references expand to: 5 times the input, 1,000,000 bytes in any case.
constexpr size_t ReferenceCost = 20;
constexpr size_t MaxEntityDepth = 40;

size_t entityLimit(size_t fileSize)
{
    return std::max<size_t>(1000000, 5 * fileSize);
}

// Appends the text of a node list with entity references expanded. budget is what entity
// text may still take; false when it would run out.
bool appendText(const xmlNode *list, std::string &out, size_t &budget, size_t depth = 0)
{
    for (const xmlNode *node = list; node; node = node->next) {
        if (node->type == XML_TEXT_NODE && node->content) {
            const size_t length = std::strlen(reinterpret_cast<const char *>(node->content));
            if (depth > 0 && length > budget)
                return false;
            budget -= depth > 0 ? length : 0;
            out.append(reinterpret_cast<const char *>(node->content), length);
        } else if (node->type == XML_ENTITY_REF_NODE) {
            const xmlEntity *entity = xmlGetDocEntity(node->doc, node->name);
            if (!entity)
                continue;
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
    for (const xmlAttr *attr = element->properties; attr; attr = attr->next) {
        std::string text;
        if (hasReference(attr->children) && !appendText(attr->children, text, budget))
            loadFailed("Entity references expand to more than " + std::to_string(limit) + " bytes",
                       static_cast<int>(xmlGetLineNo(element)));
    }
}

bool isBlankText(const xmlNode *node)
{
    return node->type == XML_TEXT_NODE && xmlIsBlankNode(const_cast<xmlNode *>(node));
}

// --- Parsing ---------------------------------------------------------------------------

// Hands the nodes of a file to a visitor as the parser builds them, and frees them then.
struct Streamer {
    Streamer(const XmlVisitor &visit, size_t limit) : Visit(visit), Limit(limit), Budget(limit) {}

    const XmlVisitor &Visit;
    size_t Limit;
    size_t Budget;
    xmlParserCtxt *Ctxt = nullptr;
    std::exception_ptr VisitFailure;  // the first error of the visitor; no more visits then
    std::exception_ptr EntityFailure; // the entity limit; it wins over an error of the visitor

    void Call(const XmlNode &node, int depth)
    {
        if (VisitFailure || EntityFailure)
            return;
        try {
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
        return streamer && streamer->Ctxt == ctxt ? streamer : nullptr;
    }
    static void StartElement(void *ctx, const xmlChar *name, const xmlChar *prefix, const xmlChar *uri, int namespaceCount,
                             const xmlChar **namespaces, int attributeCount, int defaulted, const xmlChar **attributes)
    {
        xmlSAX2StartElementNs(ctx, name, prefix, uri, namespaceCount, namespaces, attributeCount, defaulted, attributes);
        auto *ctxt = static_cast<xmlParserCtxt *>(ctx);
        if (Streamer *streamer = Of(ctx); streamer && ctxt->node)
            streamer->Started(ctxt->node, ctxt->nodeNr - 1);
    }
    static void EndElement(void *ctx, const xmlChar *name, const xmlChar *prefix, const xmlChar *uri)
    {
        auto *ctxt = static_cast<xmlParserCtxt *>(ctx);
        xmlNode *element = ctxt->node;
        xmlSAX2EndElementNs(ctx, name, prefix, uri);
        if (Streamer *streamer = Of(ctx); streamer && element)
            streamer->Ended(element, ctxt->nodeNr);
    }
};

void initialize()
{
    static const bool done = [] {
        xmlInitParser();
        ReadGb2312AsGbk();
        return true;
    }();
    (void)done;
}

// Parses the file's data, handing the nodes to the streamer; raises the parser's first
// fatal error, else its first error. The document keeps no node but its root element.
void parse(const std::string &fileName, const std::string &data, Streamer &streamer)
{
    initialize();
    ClearGbkConverterMissing();
    ErrorCollector errors;
    std::unique_ptr<xmlParserCtxt, decltype(&xmlFreeParserCtxt)> ctxt(xmlNewParserCtxt(), xmlFreeParserCtxt);
    if (!ctxt)
        loadFailed("Out of memory");
    streamer.Ctxt = ctxt.get();
    ctxt->_private = &streamer;
    ctxt->sax->startElementNs = Streamer::StartElement;
    ctxt->sax->endElementNs = Streamer::EndElement;
    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(
        xmlCtxtReadMemory(ctxt.get(), data.data(), static_cast<int>(data.size()), fileName.c_str(), nullptr, XML_PARSE_NONET),
        xmlFreeDoc);
    if (!doc || !ctxt->wellFormed || !xmlDocGetRootElement(doc.get()))
        parseFailed(errors, fileName);
}

} // namespace

std::string Variant::AsString() const
{
    if (!Text)
        throw EVariantTypeCastError("Could not convert variant of type (Null) into type (String)");
    return *Text;
}

bool XmlNode::IsElement() const
{
    return Node->type == XML_ELEMENT_NODE;
}

std::string XmlNode::NodeName() const
{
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

Variant XmlNode::Attribute(const std::string &name) const
{
    const xmlAttr *attr = findAttribute(Node, name);
    if (!attr)
        return Variant();
    std::string text;
    size_t unlimited = SIZE_MAX; // the element's references were checked before its visit
    appendText(attr->children, text, unlimited);
    return Variant(std::move(text));
}

std::vector<std::string> XmlNode::AttributeNames() const
{
    std::vector<std::string> names;
    if (IsElement())
        for (const xmlAttr *attr = Node->properties; attr; attr = attr->next)
            names.push_back(attributeName(attr));
    return names;
}

void ReadXmlFile(const std::string &fileName, const XmlVisitor &visit)
{
    const std::string data = readInput(fileName);
    Streamer streamer(visit, entityLimit(data.size()));
    parse(fileName, data, streamer);
    if (const std::exception_ptr failure = streamer.Failure())
        std::rethrow_exception(failure);
}

} // namespace vcl
