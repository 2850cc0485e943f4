#pragma once
// Reads an XML file through libxml2: the file is read whole into memory (a file of 2 GiB or
// more is refused), then parsed; each node goes to a visitor as the parser builds it and is
// freed after, so that the parser keeps only the nodes of the open elements. Texts are
// UTF-8; the file is decoded by its declared encoding (GB2312 as GBK, see Gb2312.h).
//
// Entity references in attribute values expand to at most 1,000,000 bytes or five times
// the size of the file, whichever is more; a file beyond that does not load. External
// entities, external DTDs, XInclude and the network are never loaded.
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct _xmlNode;

namespace vcl {

// A value that is either null or a text, as an attribute read by name yields it.
class Variant {
public:
    Variant() = default;
    explicit Variant(std::string text) : Text(std::move(text)) {}
    bool IsNull() const { return !Text; }
    // The text; raises EVariantTypeCastError when the value is null.
    std::string AsString() const;

private:
    std::optional<std::string> Text;
};

// A node as the visitor sees it: a handle that owns nothing and is valid during the visit.
class XmlNode {
public:
    explicit XmlNode(_xmlNode *node) : Node(node) {}

    bool IsElement() const;
    // The element's qualified name; for other nodes the name libxml2 gives them.
    std::string NodeName() const;
    // The attribute's value, or null when the node is no element or lacks the attribute.
    Variant Attribute(const std::string &name) const;
    // The qualified names of the element's attributes, in document order.
    std::vector<std::string> AttributeNames() const;

private:
    _xmlNode *Node;
};

// The root element and every node below it go to visit in document order with their depth
// (0 for the root): an element with its attributes, before its child nodes. Text that is
// only whitespace does not come, and neither does anything inside an entity.
//
// Raises EDOMParseError when the file cannot be read or parsed or breaks the entity limit:
// "Cannot read "<file>": <reason>" when it cannot be read, or is labelled GB2312 on a
// machine without the GB2312/GBK converter; else the parser's first fatal error (or, where
// there is none, its first error) with its line. Once visit raises an error, no more nodes
// come, and the error is raised again when the rest of the file has parsed without one and
// within the entity limit.
using XmlVisitor = std::function<void(const XmlNode &node, int depth)>;
void ReadXmlFile(const std::string &fileName, const XmlVisitor &visit);

} // namespace vcl
