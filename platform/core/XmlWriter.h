#pragma once
// Writes an XML document of elements and attributes straight into GB2312 text, with no
// whitespace between elements, and saves it safely (SafeFile): a failed save leaves the old
// file whole. Texts are UTF-8; a character without GB2312 bytes becomes a reference.
#include <string>
#include <vector>

namespace vcl {

class XmlWriter {
public:
    XmlWriter();

    // Opens an element: the root, or a child of the open element. Raises EXMLDocError for
    // a second root or a name that XML does not allow.
    void StartElement(const std::string &tagName);
    // Adds an attribute to the element just opened; each name once. Raises EXMLDocError
    // where no start tag is open, or for a name or value that XML cannot hold.
    void Attribute(const std::string &name, const std::string &value);
    void EndElement();
    // Replaces the file by the document. Raises EXMLDocError naming the file and the
    // reason when the document is not complete or the file cannot be written.
    void SaveToFile(const std::string &fileName) const;

private:
    std::string Text;
    std::vector<std::string> Open;
    bool InStartTag = false;
    bool HasRoot = false;
};

} // namespace vcl
