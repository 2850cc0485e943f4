// The XML writer: the exact text it writes, and what it refuses.
#include "Exceptions.h"
#include "FileTest.h"
#include "XmlWriter.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using XmlWriterTest = testsupport::FileTest;

// Attributes come out in call order, not sorted. No whitespace goes between elements, a childless
// element closes as an empty tag, and the declaration names GB2312.
TEST_F(XmlWriterTest, WritesDeclarationAttributesInOrderEscapesAndNoWhitespace)
{
    vcl::XmlWriter writer;
    writer.StartElement("Root");
    writer.Attribute("b", "2");
    writer.Attribute("a", "& < > \" ' \t\n\r长镕😀—·―・");
    writer.StartElement("Child");
    writer.Attribute("t", "");
    writer.StartElement("Leaf");
    writer.EndElement();
    writer.EndElement();
    writer.StartElement("Child");
    writer.EndElement();
    EXPECT_THROW(writer.Attribute("c", ""), vcl::EXMLDocError) << "no start tag is open";
    EXPECT_THROW(writer.SaveToFile(Path("w.xml")), vcl::EXMLDocError) << "the root is open";
    writer.EndElement();
    // A document has one root, so once it is closed no further top-level element is accepted.
    EXPECT_THROW(writer.StartElement("Second"), vcl::EXMLDocError);
    EXPECT_THROW(writer.EndElement(), vcl::EXMLDocError) << "no element is open";
    writer.SaveToFile(Path("w.xml"));
    // Ampersand, less-than, greater-than and double quote become entities, while the apostrophe
    // stays. Tab, newline and carriage return become numeric references, and the non-ASCII
    // characters appear as raw bytes or as decimal character references.
    EXPECT_EQ(Read(Path("w.xml")), "<?xml version=\"1.0\" encoding=\"GB2312\"?>\n"
                                   "<Root b=\"2\" a=\"&amp; &lt; &gt; &quot; ' &#9;&#10;&#13;\xB3\xA4&#38229;&#128512;"
                                   "&#8212;&#183;&#8213;&#12539;\"><Child t=\"\"><Leaf/></Child><Child/></Root>\n");
    // Only the target file exists, so neither the refused save nor the successful one left other
    // entries in the folder.
    EXPECT_EQ(Entries(), std::vector<std::string>{"w.xml"});
}

TEST_F(XmlWriterTest, RefusesTextsThatXmlCannotHold)
{
    vcl::XmlWriter writer;
    writer.StartElement("R");
    writer.Attribute("v", "first");
    enum Call { StartElement, Attribute };
    const struct {
        Call call;
        std::string name, value;
        const char *what;
    } cases[] = {
        {Attribute, "w", "a\x01z", "control character"},
        {Attribute, "w", std::string("a\0z", 3), "NUL"},
        {Attribute, "w", "\x1F", "U+001F"},
        {Attribute, "w", "\xB3\xA4", "not UTF-8"},
        {Attribute, "w", "\xC0\xAF", "overlong"},
        {Attribute, "w", "\xE0\x80\xAF", "overlong three bytes"},
        {Attribute, "w", "\xED\xA0\x80", "surrogate"},
        {Attribute, "bad name", "x", "space in an attribute name"},
        {StartElement, "1x", "", "element name beginning with a digit"},
        {StartElement, "长", "", "non-ASCII element name"},
        {Attribute, "长", "x", "non-ASCII attribute name"},
        {Attribute, "v", "second", "the same attribute twice on one element"},
    };
    // Every case runs against the same open element R, so a refusal that wrote part of a start tag
    // or closed R would show in later cases or in the saved text.
    for (const auto &k : cases)
        EXPECT_THROW(k.call == StartElement ? writer.StartElement(k.name) : writer.Attribute(k.name, k.value), vcl::EXMLDocError)
            << k.what;
    writer.EndElement();
    writer.SaveToFile(Path("w.xml"));
    EXPECT_EQ(Read(Path("w.xml")), "<?xml version=\"1.0\" encoding=\"GB2312\"?>\n<R v=\"first\"/>\n") << "nothing refused was written";
}

TEST_F(XmlWriterTest, FailedSaveNamesTheFileAndTheReason)
{
    // A regular file named "file" makes any path under it fail with the system's "Not a directory"
    // error.
    Write("file", "not a folder");
    vcl::XmlWriter incomplete;
    vcl::XmlWriter writer;
    writer.StartElement("R");
    writer.EndElement();
    const struct {
        const vcl::XmlWriter &writer;
        std::string path, reason;
    } cases[] = {
        {writer, Path("file/a.xml"), "Not a directory"},
        {incomplete, Path("a.xml"), "the document is not complete"},
    };
    for (const auto &k : cases) {
        try {
            k.writer.SaveToFile(k.path);
            // Reaching this line means the save did not throw.
            ADD_FAILURE() << "no error for " << k.path;
        } catch (const vcl::EXMLDocError &e) {
            // The message joins the quoted path and the reason, which is the system's error text
            // or the writer's own.
            EXPECT_EQ(e.Message, "Cannot save \"" + k.path + "\": " + k.reason);
        }
    }
    // Neither failed save created anything in the folder.
    EXPECT_EQ(Entries(), std::vector<std::string>{"file"});
}

} // namespace
