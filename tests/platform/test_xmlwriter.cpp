// The XML writer: the exact text it writes, and what it refuses.
#include "Exceptions.h"
#include "FileTest.h"
#include "XmlWriter.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using XmlWriterTest = testsupport::FileTest;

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
    EXPECT_THROW(writer.StartElement("Second"), vcl::EXMLDocError);
    EXPECT_THROW(writer.EndElement(), vcl::EXMLDocError) << "no element is open";
    writer.SaveToFile(Path("w.xml"));
    EXPECT_EQ(Read(Path("w.xml")), "<?xml version=\"1.0\" encoding=\"GB2312\"?>\n"
                                   "<Root b=\"2\" a=\"&amp; &lt; &gt; &quot; ' &#9;&#10;&#13;\xB3\xA4&#38229;&#128512;"
                                   "&#8212;&#183;&#8213;&#12539;\"><Child t=\"\"><Leaf/></Child><Child/></Root>\n");
    EXPECT_EQ(Entries(), std::vector<std::string>{"w.xml"});
}

TEST_F(XmlWriterTest, RefusesTextsThatXmlCannotHold)
{
    vcl::XmlWriter writer;
    writer.StartElement("R");
    const struct {
        std::string value;
        const char *what;
    } cases[] = {
        {"a\x01z", "control character"},
        {std::string("a\0z", 3), "NUL"},
        {"\x1F", "U+001F"},
        {"\xB3\xA4", "not UTF-8"},
        {"\xC0\xAF", "overlong"},
        {"\xE0\x80\xAF", "overlong three bytes"},
        {"\xED\xA0\x80", "surrogate"},
    };
    for (const auto &k : cases)
        EXPECT_THROW(writer.Attribute("v", k.value), vcl::EXMLDocError) << k.what;
    EXPECT_THROW(writer.Attribute("bad name", "x"), vcl::EXMLDocError);
    EXPECT_THROW(writer.StartElement("1x"), vcl::EXMLDocError);
    writer.EndElement();
    writer.SaveToFile(Path("w.xml"));
    EXPECT_EQ(Read(Path("w.xml")), "<?xml version=\"1.0\" encoding=\"GB2312\"?>\n<R/>\n") << "nothing refused was written";
}

TEST_F(XmlWriterTest, FailedSaveNamesTheFileAndTheReason)
{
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
            ADD_FAILURE() << "no error for " << k.path;
        } catch (const vcl::EXMLDocError &e) {
            EXPECT_EQ(e.Message, "Cannot save \"" + k.path + "\": " + k.reason);
        }
    }
    EXPECT_EQ(Entries(), std::vector<std::string>{"file"});
}

} // namespace
