#pragma once
// The XML document object over libxml2: build a document and save it in a declared
// encoding, or load one from a file and walk its nodes. Texts are UTF-8.
//
// A document labelled GB2312 is read as GBK (its superset that Windows programs write
// under that label). It is written with the GB2312 bytes of a character only where strict
// GB2312 and GBK both read those bytes as that character, and with a character reference
// otherwise, so that every reader of the label reads the same text.
//
// Entity references in attribute values expand to at most 1,000,000 bytes or five times
// the size of the file, whichever is more; a file beyond that does not load. External
// entities, external DTDs, XInclude and the network are never loaded.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct _xmlDoc;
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

class XmlNodeList;

// A node of a document: a handle that owns nothing and stays valid while its document
// lives. A default-constructed node is null.
class XmlNode {
public:
    XmlNode() = default;
    explicit XmlNode(_xmlNode *node) : Node(node) {}

    bool IsNull() const { return Node == nullptr; }
    bool IsElement() const;
    // The element's qualified name; for other nodes the name libxml2 gives them.
    std::string NodeName() const;
    // Every child node of any kind, in document order.
    XmlNodeList ChildNodes() const;
    // Appends a new child element after the existing children.
    XmlNode AddChild(const std::string &tagName);

    // The attribute's value, or null when the node is no element or lacks the attribute.
    Variant Attribute(const std::string &name) const;
    // Sets the attribute; a new attribute goes after those already set.
    void SetAttribute(const std::string &name, const std::string &value);
    // The qualified names of the element's attributes, in document order.
    std::vector<std::string> AttributeNames() const;

private:
    _xmlNode *Node = nullptr;
};

class XmlNodeList {
public:
    int Count() const { return static_cast<int>(Nodes.size()); }
    XmlNode operator[](int index) const;

private:
    friend class XmlNode;
    std::vector<_xmlNode *> Nodes;
};

class XmlDocument {
public:
    // A new, empty document with the version "1.0".
    XmlDocument();
    ~XmlDocument();
    XmlDocument(const XmlDocument &) = delete;
    XmlDocument &operator=(const XmlDocument &) = delete;

    // Creates the root element of the empty document.
    XmlNode AddChild(const std::string &tagName);
    // The root element; null when there is none.
    XmlNode DocumentElement() const;

    // The encoding named in the XML declaration, which the document is also written in.
    std::string Encoding() const;
    void SetEncoding(const std::string &encoding);

    // Writes the document without indentation, atomically: the file is replaced only once
    // the whole document is written. Raises EXMLDocError naming the file on failure.
    void SaveToFile(const std::string &fileName) const;
    // Replaces the content by the parsed file. Text between elements that is only
    // whitespace becomes no node. Raises EDOMParseError with the parser's first reason
    // and its line; the content is then unchanged.
    void LoadFromFile(const std::string &fileName);

private:
    struct FreeDoc {
        void operator()(_xmlDoc *doc) const;
    };
    std::unique_ptr<_xmlDoc, FreeDoc> Doc;
};

// Parses a file as XmlDocument::LoadFromFile does, without keeping its tree, for files
// too large to hold as one. The root element and every node below it go to visit in
// document order with their depth (0 for the root), and are freed after: an element
// with its attributes, before its child nodes. Text that is only whitespace does not
// come. Raises the errors of LoadFromFile; once visit raises an error, no more nodes come,
// and the error is raised again when the rest of the file has parsed without one and
// within the entity limit.
using XmlVisitor = std::function<void(const XmlNode &node, int depth)>;
void ReadXmlFile(const std::string &fileName, const XmlVisitor &visit);

// Writes a document of elements and attributes straight into GB2312 text, the way
// XmlDocument::SaveToFile writes it, without building a tree first.
class XmlWriter {
public:
    XmlWriter();

    // Opens an element: the root, or a child of the open element.
    void StartElement(const std::string &tagName);
    // Adds an attribute to the element just opened; each name once.
    void Attribute(const std::string &name, const std::string &value);
    void EndElement();
    // Writes the text atomically, as XmlDocument::SaveToFile does.
    void SaveToFile(const std::string &fileName) const;

private:
    std::string Text;
    std::vector<std::string> Open;
    bool InStartTag = false;
    bool HasRoot = false;
};

} // namespace vcl
