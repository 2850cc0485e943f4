#pragma once
// Builds an XML document of elements and attributes, with no whitespace between elements,
// and saves it as GB2312 text through ReplaceFile (SafeFile.h). Texts are UTF-8; names are
// ASCII, so every other character lies in an attribute value, and there, on saving, one
// without GB2312 bytes becomes a character reference.
//
// It refuses, with EXMLDocError and leaving the document as it was, whatever would make a
// file that does not load: a second root, a name that is not an XML name or not ASCII, an
// attribute given twice on one element, and a value with a character that XML does not
// allow.
#include <string>
#include <vector>

namespace vcl {

class XmlWriter {
public:
    XmlWriter();

    // Opens an element: the root, or a child of the open element.
    void StartElement(const std::string &tagName);
    // Adds an attribute to the element just opened; raises EXMLDocError also where no start
    // tag is open.
    void Attribute(const std::string &name, const std::string &value);
    // Raises EXMLDocError when no element is open.
    void EndElement();
    // Replaces the file by the document. Raises EXMLDocError "Cannot save "<file>": <reason>"
    // when the document is not complete or the machine lacks the GB2312/GBK converter (the
    // file is then not touched), or when ReplaceFile fails.
    void SaveToFile(const std::string &fileName) const;

private:
    std::string Text; // UTF-8
    std::vector<std::string> Open;
    std::vector<std::string> Attributes; // of the element just opened
    bool InStartTag = false;
    bool HasRoot = false;
};

} // namespace vcl
