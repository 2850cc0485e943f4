#include "Exceptions.h"
#include "XmlDocument.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class XmlDocumentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "xmldoc-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        Dir = pattern;
    }
    void TearDown() override { fs::remove_all(Dir); }

    std::string Path(const std::string &name) const { return (Dir / name).string(); }
    std::string Write(const std::string &name, const std::string &bytes) const
    {
        std::ofstream(Path(name), std::ios::binary) << bytes;
        return Path(name);
    }
    static std::string Read(const std::string &path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::vector<std::string> Entries() const
    {
        std::vector<std::string> names;
        for (const auto &entry : fs::directory_iterator(Dir))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path Dir;
};

std::vector<std::string> childNames(const vcl::XmlNode &node)
{
    std::vector<std::string> names;
    const vcl::XmlNodeList children = node.ChildNodes();
    for (int i = 0; i < children.Count(); ++i)
        names.push_back(children[i].NodeName());
    return names;
}

TEST_F(XmlDocumentTest, WritesDeclarationAttributesInOrderAndNoWhitespace)
{
    vcl::XmlDocument doc;
    vcl::XmlNode root = doc.AddChild("Root");
    root.SetAttribute("b", "1");
    root.SetAttribute("a", "");
    root.SetAttribute("b", "2"); // keeps its place
    vcl::XmlNode child = root.AddChild("Child");
    child.SetAttribute("t", "& < > \" ' \t\n");
    root.AddChild("Child").AddChild("Leaf");
    EXPECT_THROW(doc.AddChild("Second"), vcl::EXMLDocError);

    doc.SaveToFile(Path("a.xml"));
    EXPECT_EQ(Read(Path("a.xml")), "<?xml version=\"1.0\"?>\n"
                                   "<Root b=\"2\" a=\"\"><Child t=\"&amp; &lt; &gt; &quot; ' &#9;&#10;\"/>"
                                   "<Child><Leaf/></Child></Root>\n");
}

TEST_F(XmlDocumentTest, Gb2312LabelWritesStrictGb2312AndReadsGbk)
{
    vcl::XmlDocument doc;
    // 长 is GB2312 (B3 A4); 镕 is GBK only (E9 46); 😀 lies outside GBK.
    doc.AddChild("R").SetAttribute("n", "长镕😀");
    doc.SetEncoding("GB2312");
    EXPECT_EQ(doc.Encoding(), "GB2312");
    doc.SaveToFile(Path("a.xml"));
    EXPECT_EQ(Read(Path("a.xml")), "<?xml version=\"1.0\" encoding=\"GB2312\"?>\n<R n=\"\xB3\xA4&#38229;&#128512;\"/>\n");

    vcl::XmlDocument back;
    back.LoadFromFile(Path("a.xml"));
    EXPECT_EQ(back.DocumentElement().Attribute("n").AsString(), "长镕😀");

    // A file written on Windows under the GB2312 label holds raw GBK bytes.
    vcl::XmlDocument gbk;
    gbk.LoadFromFile(Write("gbk.xml", "<?xml version=\"1.0\" encoding=\"gb2312\"?><R n=\"\xB3\xA4\xE9\x46\"/>"));
    EXPECT_EQ(gbk.DocumentElement().Attribute("n").AsString(), "长镕");
}

TEST_F(XmlDocumentTest, ReadsOtherDeclaredEncodings)
{
    struct Case {
        const char *name, *bytes, *value;
    } cases[] = {
        {"Latin1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><R n=\"\xE9\"/>", "é"},
        {"Utf8Default", "<R n=\"\xE9\x95\x95\"/>", "镕"},
        {"Utf8Bom", "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?><R n=\"\xE9\x95\x95\"/>", "镕"},
        {"Gbk", "<?xml version=\"1.0\" encoding=\"GBK\"?><R n=\"\xE9\x46\"/>", "镕"},
    };
    for (const Case &k : cases) {
        vcl::XmlDocument doc;
        doc.LoadFromFile(Write("e.xml", k.bytes));
        EXPECT_EQ(doc.DocumentElement().Attribute("n").AsString(), k.value) << k.name;
    }
}

TEST_F(XmlDocumentTest, LoadKeepsEveryNodeKindButBlankText)
{
    vcl::XmlDocument doc;
    doc.LoadFromFile(Write("a.xml", "<?xml version=\"1.0\"?>\n<!-- before -->\n<Root x=\"1\">\n"
                                    "  <A>\n   </A>\n  <!-- c -->\n  <?pi data?>\n  text\n"
                                    "  <B><C/> <![CDATA[ ]]></B>\n</Root>\n"));
    const vcl::XmlNode root = doc.DocumentElement();
    EXPECT_EQ(root.NodeName(), "Root");
    EXPECT_EQ(childNames(root), (std::vector<std::string>{"A", "#comment", "pi", "#text", "B"}));
    const vcl::XmlNodeList children = root.ChildNodes();
    EXPECT_EQ(children[0].ChildNodes().Count(), 0) << "whitespace-only content is no node";
    EXPECT_EQ(childNames(children[4]), (std::vector<std::string>{"C", "#cdata-section"}));
    EXPECT_TRUE(children[0].IsElement());
    EXPECT_FALSE(children[1].IsElement());
    EXPECT_TRUE(children[1].Attribute("x").IsNull()) << "a comment has no attributes";
    EXPECT_TRUE(children[1].AttributeNames().empty());
}

TEST_F(XmlDocumentTest, AttributesAreFoundByExactName)
{
    vcl::XmlDocument doc;
    doc.LoadFromFile(Write("a.xml", "<R xmlns:p=\"urn:p\" Name=\"n\" p:Name=\"q\" Empty=\"\" Ent=\"&lt;&#x9547;\"/>"));
    const vcl::XmlNode root = doc.DocumentElement();
    EXPECT_EQ(root.AttributeNames(), (std::vector<std::string>{"Name", "p:Name", "Empty", "Ent"}));
    EXPECT_EQ(root.Attribute("Name").AsString(), "n");
    EXPECT_EQ(root.Attribute("p:Name").AsString(), "q");
    EXPECT_EQ(root.Attribute("Empty").AsString(), "");
    EXPECT_FALSE(root.Attribute("Empty").IsNull());
    EXPECT_EQ(root.Attribute("Ent").AsString(), "<镇");
    for (const char *absent : {"name", "NAME", "Name ", "", "xmlns:p"}) {
        const vcl::Variant value = root.Attribute(absent);
        EXPECT_TRUE(value.IsNull()) << absent;
        try {
            value.AsString();
            ADD_FAILURE() << "no error for " << absent;
        } catch (const vcl::EVariantTypeCastError &e) {
            EXPECT_EQ(e.Message, "Could not convert variant of type (Null) into type (String)");
        }
    }
}

struct ParseCase {
    const char *name;
    const char *bytes; // null: no such file
    std::string message;
    int line;
};
void PrintTo(const ParseCase &k, std::ostream *os)
{
    *os << k.name;
}

class ParseErrorTest : public XmlDocumentTest, public ::testing::WithParamInterface<ParseCase> {};

TEST_P(ParseErrorTest, RaisesTheFirstCauseWithItsLine)
{
    const ParseCase &k = GetParam();
    const std::string path = k.bytes ? Write("bad.xml", k.bytes) : Path("missing.xml");
    vcl::XmlDocument doc;
    doc.AddChild("Old");
    ::testing::internal::CaptureStderr();
    try {
        doc.LoadFromFile(path);
        ADD_FAILURE() << "no error";
    } catch (const vcl::EDOMParseError &e) {
        std::string expected = k.message;
        const size_t at = expected.find("%s");
        if (at != std::string::npos)
            expected.replace(at, 2, path);
        EXPECT_EQ(e.Message, expected);
        EXPECT_EQ(e.Line, k.line);
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(doc.DocumentElement().NodeName(), "Old") << "a failed load changes nothing";
}

INSTANTIATE_TEST_SUITE_P(
    XmlDocument, ParseErrorTest,
    ::testing::Values(
        ParseCase{"Missing", nullptr, "Cannot read \"%s\": No such file or directory", 0},
        ParseCase{"Empty", "", "Document is empty (line 1)", 1},
        ParseCase{"Truncated", "<a>\n<b/>\n", "Premature end of data in tag a line 1 (line 3)", 3},
        ParseCase{"TagMismatch", "<a>\n<b>\n</a>", "Opening and ending tag mismatch: b line 2 and a (line 3)", 3},
        ParseCase{"TwoRoots", "<a/>\n<b/>", "Extra content at the end of the document (line 2)", 2},
        ParseCase{"DuplicateAttribute", "<a>\n<b x='1' x='2'/></a>", "Attribute x redefined (line 2)", 2},
        ParseCase{"UnknownEncoding", "<?xml version=\"1.0\" encoding=\"bogus\"?><a/>", "Unsupported encoding bogus (line 1)", 1},
        ParseCase{"BadGbkBytes", "<?xml version=\"1.0\" encoding=\"GB2312\"?>\n<a>\n<c x=\"\x81\x20\"/></a>",
                  "input conversion failed due to input error, bytes 0x81 0x20 0x22 0x2F (line 3)", 3},
        ParseCase{"BadUtf8", "<a>\n<c x=\"\xE9\"/></a>",
                  "Input is not proper UTF-8, indicate encoding ! Bytes: 0xE9 0x22 0x2F 0x3E (line 2)", 2}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(XmlDocumentTest, ReadingAFolderFails)
{
    vcl::XmlDocument doc;
    EXPECT_THROW(doc.LoadFromFile(Dir.string()), vcl::EDOMParseError);
}

TEST_F(XmlDocumentTest, RefusesTextsThatXmlCannotHold)
{
    vcl::XmlDocument doc;
    vcl::XmlNode root = doc.AddChild("R");
    EXPECT_THROW(root.SetAttribute("v", std::string("a\x01z")), vcl::EXMLDocError);
    EXPECT_THROW(root.SetAttribute("v", std::string("a\0z", 3)), vcl::EXMLDocError);
    EXPECT_THROW(root.SetAttribute("v", "\xB3\xA4"), vcl::EXMLDocError) << "not UTF-8";
    EXPECT_THROW(root.SetAttribute("v", "\xC0\xAF"), vcl::EXMLDocError) << "overlong";
    EXPECT_THROW(root.SetAttribute("bad name", "x"), vcl::EXMLDocError);
    EXPECT_THROW(root.AddChild("1x"), vcl::EXMLDocError);
    EXPECT_TRUE(root.AttributeNames().empty());
}

TEST_F(XmlDocumentTest, SaveReplacesTheFileAndLeavesNoTemporaryFile)
{
    Write("a.xml", "old content that is longer than the new document");
    vcl::XmlDocument doc;
    doc.AddChild("R");
    doc.SaveToFile(Path("a.xml"));
    EXPECT_EQ(Read(Path("a.xml")), "<?xml version=\"1.0\"?>\n<R/>\n");
    EXPECT_EQ(Entries(), std::vector<std::string>{"a.xml"});
}

TEST_F(XmlDocumentTest, FailedSaveNamesTheFileAndLeavesTheFolderAsItWas)
{
    Write("file", "not a folder");
    fs::create_directory(Path("dir"));
    Write("dir/inside", "kept");
    vcl::XmlDocument doc;
    doc.AddChild("R");

    const struct {
        std::string path, reason;
    } cases[] = {
        {Path("file/a.xml"), "Not a directory"},
        {Path("nofolder/a.xml"), "No such file or directory"},
        {Path("dir"), "Is a directory"},
    };
    for (const auto &k : cases) {
        try {
            doc.SaveToFile(k.path);
            ADD_FAILURE() << "no error for " << k.path;
        } catch (const vcl::EXMLDocError &e) {
            EXPECT_EQ(e.Message, "Cannot save \"" + k.path + "\": " + k.reason);
        }
        EXPECT_EQ(Entries(), (std::vector<std::string>{"dir", "file"})) << k.path;
    }
    EXPECT_EQ(Read(Path("file")), "not a folder");
    EXPECT_EQ(Read(Path("dir/inside")), "kept");
}

TEST_F(XmlDocumentTest, SaveThroughALinkReplacesTheLinkedFile)
{
    Write("real.xml", "old");
    fs::create_symlink("real.xml", Path("link.xml"));
    vcl::XmlDocument doc;
    doc.AddChild("R");
    doc.SaveToFile(Path("link.xml"));
    EXPECT_TRUE(fs::is_symlink(Path("link.xml")));
    EXPECT_EQ(Read(Path("real.xml")), "<?xml version=\"1.0\"?>\n<R/>\n");
}

} // namespace
