/*
 * Tests the tree-building vcl::XmlDocument against the streamed vcl::ReadXmlFile and
 * vcl::XmlWriter: the exact bytes written, what both readers see in a file, the errors and lines
 * they raise, and how saving treats the target path. Each test works in a fresh temporary folder
 * from the fixture. It writes input files with Write and compares output read back with Read. Many
 * cases run both readers on one file and expect identical node lists, values or messages. Several
 * build the same content with the writer and with the document and expect byte-identical files.
 * The GB2312 tests derive their expectations from testsupport::Recode rather than from a fixed
 * table.
 */
#include "Exceptions.h"
#include "Recode.h"
#include "TempFolder.h"
#include "XmlDocument.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class XmlDocumentTest : public ::testing::Test {
protected:
    std::string Path(const std::string &name) const { return (Dir / name).string(); }
    std::string Write(const std::string &name, const std::string &bytes) const
    {
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its path is returned. Binary mode keeps newlines and high bytes exactly as given.
        std::ofstream(Path(name), std::ios::binary) << bytes;
        return Path(name);
    }
    static std::string Read(const std::string &path) { return testsupport::ReadBytes(path); }
    std::vector<std::string> Entries() const { return Temp.Entries(); }

    testsupport::TempFolder Temp;
    // Declared after Temp, so Temp is constructed first; moving this above Temp would read the
    // path of a folder not yet built.
    const fs::path Dir = Temp.Path();
};

// Names of a node's direct children in order, as NodeName reports them, for example #text or
// #comment for nodes that are not elements.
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
    // Setting an existing attribute changes its value where it stands, so the output lists b
    // before a.
    root.SetAttribute("b", "2"); // keeps its place
    vcl::XmlNode child = root.AddChild("Child");
    // &, <, > and the double quote become entities and the apostrophe stays. Tab and newline
    // become character references, so a reader gets them back instead of spaces.
    child.SetAttribute("t", "& < > \" ' \t\n");
    root.AddChild("Child").AddChild("Leaf");
    // A document holds one root, so a second AddChild on the document throws.
    EXPECT_THROW(doc.AddChild("Second"), vcl::EXMLDocError);

    doc.SaveToFile(Path("a.xml"));
    // No encoding was set, so the declaration names none. Childless elements close themselves, and
    // no whitespace is written between elements.
    EXPECT_EQ(Read(Path("a.xml")), "<?xml version=\"1.0\"?>\n"
                                   "<Root b=\"2\" a=\"\"><Child t=\"&amp; &lt; &gt; &quot; ' &#9;&#10;\"/>"
                                   "<Child><Leaf/></Child></Root>\n");
}

// The value of attribute v of the root, as the streamed reader reads the file.
std::string rootValue(const std::string &path)
{
    // Depth 0 is the root, so only its value is kept and nested nodes are ignored.
    std::string value;
    vcl::ReadXmlFile(path, [&](const vcl::XmlNode &node, int depth) {
        if (depth == 0)
            value = node.Attribute("v").AsString();
    });
    return value;
}

// For each character, the writer must write the given bytes under its GB2312 label and the
// streamed reader must give the character back. A document set to GB2312 must then write the very
// same file.
TEST_F(XmlDocumentTest, Gb2312LabelWritesBytesEveryReaderAgreesOnAndReadsGbk)
{
    // By the case names, the pairs A1AA and A1A4 mean different characters to GBK and to strict
    // GB2312. So none of the four characters they can stand for is written as bytes; each becomes
    // a decimal reference.
    const struct {
        const char *name, *character, *written;
    } cases[] = {
        {"InGb2312", "长", "\xB3\xA4"},
        {"GbkOnly", "镕", "&#38229;"},
        {"OutsideGbk", "😀", "&#128512;"},
        {"TagCharacter", "\xF3\xA0\x81\x81", "&#917569;"}, // U+E0041
        {"GbkOnlySmallRomanOne", "ⅰ", "&#8560;"},
        {"EmDashGbkReadingOfA1AA", "—", "&#8212;"},
        {"MiddleDotGbkReadingOfA1A4", "·", "&#183;"},
        {"HorizontalBarGb2312ReadingOfA1AA", "―", "&#8213;"},
        {"KatakanaDotGb2312ReadingOfA1A4", "・", "&#12539;"},
    };
    for (const auto &k : cases) {
        // A fresh writer for each case, because a writer whose root has closed refuses any further
        // element.
        vcl::XmlWriter writer;
        writer.StartElement("R");
        writer.Attribute("v", k.character);
        writer.EndElement();
        writer.SaveToFile(Path("a.xml"));
        EXPECT_EQ(Read(Path("a.xml")), std::string("<?xml version=\"1.0\" encoding=\"GB2312\"?>\n<R v=\"") + k.written + "\"/>\n")
            << k.name;
        EXPECT_EQ(rootValue(Path("a.xml")), k.character) << k.name;

        vcl::XmlDocument doc;
        doc.AddChild("R").SetAttribute("v", k.character);
        doc.SetEncoding("GB2312");
        doc.SaveToFile(Path("d.xml"));
        EXPECT_EQ(Read(Path("d.xml")), Read(Path("a.xml"))) << k.name;
    }

    // A file written on Windows under the GB2312 label holds raw GBK bytes; A1AA is then "—".
    EXPECT_EQ(rootValue(Write("gbk.xml", "<?xml version=\"1.0\" encoding=\"gb2312\"?><R v=\"\xB3\xA4\xE9\x46\xA1\xAA\"/>")),
              "长镕—");
}

TEST_F(XmlDocumentTest, Gb2312WriterWritesBytesOnlyWhereStrictGb2312AndGbkAgree)
{
    // Every character that strict GB2312 or GBK makes of two bytes of the GB2312 range, with
    // what the writer must write for it.
    std::vector<std::pair<std::string, std::string>> expected;
    // Counts the byte pairs that both decoders read as the same character; only those may be
    // written raw.
    size_t agreed = 0;
    // All 94 × 94 = 8,836 pairs with lead and trail bytes in A1..FE are tried.
    for (int lead = 0xA1; lead <= 0xFE; ++lead) {
        for (int trail = 0xA1; trail <= 0xFE; ++trail) {
            const std::string bytes{static_cast<char>(lead), static_cast<char>(trail)};
            // An empty result marks a pair the decoder rejects, as the check below and the
            // whole-file check further down rely on.
            const std::string strict = testsupport::Recode(bytes, "GB2312", "UTF-8");
            const std::string gbk = testsupport::Recode(bytes, "GBK", "UTF-8");
            if (!strict.empty() && strict == gbk) {
                expected.emplace_back(strict, bytes);
                ++agreed;
                continue;
            }
            // Where the two decoders disagree, or only one accepts the pair, each character either
            // one makes must be written as a decimal reference, so no reader can take the bytes
            // the other way.
            for (const std::string &character : {strict, gbk}) {
                if (character.empty())
                    continue;
                // UTF-32LE gives four bytes, least significant first, so the loop runs i from 3
                // down to 0. For example, 14 20 00 00 becomes 0x2014 = 8212, written as &#8212;.
                const std::string wide = testsupport::Recode(character, "UTF-8", "UTF-32LE");
                unsigned long cp = 0;
                for (size_t i = 4; i-- > 0;)
                    cp = cp << 8 | static_cast<unsigned char>(wide.at(i));
                expected.emplace_back(character, "&#" + std::to_string(cp) + ";");
            }
        }
    }
    // Guards against a Recode that rejects most pairs, which would leave almost nothing to test.
    ASSERT_GT(agreed, 7400u) << "GB2312 holds 7445 characters";

    // One c element per expected entry, in order, so the n-th value in the output belongs to entry
    // n.
    vcl::XmlWriter writer;
    writer.StartElement("r");
    for (const auto &entry : expected) {
        writer.StartElement("c");
        writer.Attribute("v", entry.first);
        writer.EndElement();
    }
    writer.EndElement();
    writer.SaveToFile(Path("w.xml"));
    const std::string text = Read(Path("w.xml"));
    // Every byte the writer emits, raw pairs included, must decode as strict GB2312.
    EXPECT_NE(testsupport::Recode(text, "GB2312", "UTF-8"), "") << "a strict GB2312 reader reads the whole file";

    std::vector<std::string> mismatches;
    size_t at = 0;
    for (const auto &[character, bytes] : expected) {
        // Six is the length of the text searched for. Each search resumes after the previous value
        // and stays in step with the entries, because a written value never holds an unescaped
        // double quote.
        at = text.find("<c v=\"", at) + 6;
        const std::string written = text.substr(at, text.find('"', at) - at);
        if (written != bytes)
            mismatches.push_back(character + " written as " + written + ", not " + bytes);
    }
    // Comparing against an empty vector prints every mismatch at once rather than stopping at the
    // first.
    EXPECT_EQ(mismatches, std::vector<std::string>{});

    std::vector<std::string> read;
    // Depth 1 holds the c elements; the root r at depth 0 carries no v.
    vcl::ReadXmlFile(Path("w.xml"), [&](const vcl::XmlNode &node, int depth) {
        if (depth == 1)
            read.push_back(node.Attribute("v").AsString());
    });
    // Read back in the same order, each value must equal its character, whether it was written as
    // bytes or as a reference.
    ASSERT_EQ(read.size(), expected.size());
    for (size_t i = 0; i < read.size(); ++i)
        EXPECT_EQ(read[i], expected[i].first) << "read back";
}

TEST_F(XmlDocumentTest, StreamWriterWritesWhatTheDocumentWrites)
{
    // The value mixes characters that need escaping, whitespace including \r, and characters
    // written either raw or as references under GB2312.
    const std::string value = "& < > \" ' \t\n\r长镕😀—·―・";
    vcl::XmlDocument doc;
    vcl::XmlNode root = doc.AddChild("Root");
    root.SetAttribute("a", value);
    vcl::XmlNode child = root.AddChild("Child");
    child.SetAttribute("b", "");
    child.AddChild("Leaf");
    root.AddChild("Child");
    doc.SetEncoding("GB2312");
    doc.SaveToFile(Path("doc.xml"));

    vcl::XmlWriter writer;
    writer.StartElement("Root");
    writer.Attribute("a", value);
    writer.StartElement("Child");
    writer.Attribute("b", "");
    writer.StartElement("Leaf");
    writer.EndElement();
    writer.EndElement();
    writer.StartElement("Child");
    writer.EndElement();
    // Child is closed, so Root is open again, but Root's start tag has already been written and no
    // attribute can be added to it.
    EXPECT_THROW(writer.Attribute("c", ""), vcl::EXMLDocError) << "no start tag is open";
    // SaveToFile needs every element closed.
    EXPECT_THROW(writer.SaveToFile(Path("w.xml")), vcl::EXMLDocError) << "the root is open";
    writer.EndElement();
    // Once the root has closed, no second root may start.
    EXPECT_THROW(writer.StartElement("Second"), vcl::EXMLDocError);
    writer.SaveToFile(Path("w.xml"));
    // Byte equality with the document's file checks escaping, self-closing tags and the
    // declaration all together.
    EXPECT_EQ(Read(Path("w.xml")), Read(Path("doc.xml")));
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
    // Each file declares or defaults to a different encoding, and the attribute must come back as
    // the same UTF-8 text. Without a declaration the file is read as UTF-8, and a byte-order mark
    // before the declaration is skipped.
    for (const Case &k : cases) {
        vcl::XmlDocument doc;
        doc.LoadFromFile(Write("e.xml", k.bytes));
        EXPECT_EQ(doc.DocumentElement().Attribute("n").AsString(), k.value) << k.name;
    }
}

// Each node below the root with its depth and name, in document order.
std::vector<std::string> walk(const vcl::XmlNode &node, int depth = 0)
{
    // The node itself comes first at the given depth, followed by each child's lines, depth first.
    std::vector<std::string> lines{std::to_string(depth) + " " + node.NodeName()};
    const vcl::XmlNodeList children = node.ChildNodes();
    for (int i = 0; i < children.Count(); ++i)
        for (const std::string &line : walk(children[i], depth + 1))
            lines.push_back(line);
    return lines;
}

// Uses the same line format as walk, so a streamed read and a loaded tree compare directly.
std::vector<std::string> stream(const std::string &path)
{
    std::vector<std::string> lines;
    vcl::ReadXmlFile(path, [&](const vcl::XmlNode &node, int depth) {
        lines.push_back(std::to_string(depth) + " " + node.NodeName());
    });
    return lines;
}

TEST_F(XmlDocumentTest, LoadKeepsEveryNodeKindButBlankText)
{
    vcl::XmlDocument doc;
    const std::string path = Write("a.xml", "<?xml version=\"1.0\"?>\n<!-- before -->\n<Root x=\"1\">\n"
                                            "  <A>\n   </A>\n  <!-- c -->\n  <?pi data?>\n  text\n"
                                            "  <B><C/> <![CDATA[ ]]></B>\n</Root>\n");
    doc.LoadFromFile(path);
    const vcl::XmlNode root = doc.DocumentElement();
    EXPECT_EQ(root.NodeName(), "Root");
    // The comment before Root and the XML declaration are not children of Root. A processing
    // instruction is named by its target, and text is named #text.
    EXPECT_EQ(childNames(root), (std::vector<std::string>{"A", "#comment", "pi", "#text", "B"}));
    const vcl::XmlNodeList children = root.ChildNodes();
    // A's content is only a newline and spaces, so A has no children, yet the single space inside
    // the CDATA section is kept as a node.
    EXPECT_EQ(children[0].ChildNodes().Count(), 0) << "whitespace-only content is no node";
    EXPECT_EQ(childNames(children[4]), (std::vector<std::string>{"C", "#cdata-section"}));
    EXPECT_TRUE(children[0].IsElement());
    EXPECT_FALSE(children[1].IsElement());
    // Asking a non-element for an attribute gives Null instead of throwing.
    EXPECT_TRUE(children[1].Attribute("x").IsNull()) << "a comment has no attributes";
    EXPECT_TRUE(children[1].AttributeNames().empty());
    EXPECT_EQ(stream(path), walk(root)) << "the stream visits the same nodes";

    // The entity's replacement text holds an element, yet the reference stays a single node named
    // g.
    const std::string markup = Write("m.xml", "<!DOCTYPE R [<!ENTITY g \"<B x='1'/>\">]><R><A/>&g;<C/></R>");
    EXPECT_EQ(stream(markup), (std::vector<std::string>{"0 R", "1 A", "1 g", "1 C"})) << "nothing of the entity's own markup";
}

TEST_F(XmlDocumentTest, AttributesAreFoundByExactName)
{
    vcl::XmlDocument doc;
    doc.LoadFromFile(Write("a.xml", "<R xmlns:p=\"urn:p\" Name=\"n\" p:Name=\"q\" Empty=\"\" Ent=\"&lt;&#x9547;\"/>"));
    const vcl::XmlNode root = doc.DocumentElement();
    // Names come in document order, and the namespace declaration xmlns:p is left out.
    EXPECT_EQ(root.AttributeNames(), (std::vector<std::string>{"Name", "p:Name", "Empty", "Ent"}));
    EXPECT_EQ(root.Attribute("Name").AsString(), "n");
    EXPECT_EQ(root.Attribute("p:Name").AsString(), "q");
    EXPECT_EQ(root.Attribute("Empty").AsString(), "");
    EXPECT_FALSE(root.Attribute("Empty").IsNull());
    // Entity and hexadecimal character references inside values are expanded on load.
    EXPECT_EQ(root.Attribute("Ent").AsString(), "<镇");
    // Lookup is exact: a different case, a trailing space, the empty name and a namespace
    // declaration all miss.
    for (const char *absent : {"name", "NAME", "Name ", "", "xmlns:p"}) {
        const vcl::Variant value = root.Attribute(absent);
        EXPECT_TRUE(value.IsNull()) << absent;
        // A missing attribute is a Null variant whose AsString throws with this message, while an
        // empty attribute is a string.
        try {
            value.AsString();
            ADD_FAILURE() << "no error for " << absent;
        } catch (const vcl::EVariantTypeCastError &e) {
            EXPECT_EQ(e.Message, "Could not convert variant of type (Null) into type (String)");
        }
    }
}

// One failing input: the file bytes, the expected message with %s standing for the file's path,
// and the line the error must carry, which is 0 when the file cannot be opened.
struct ParseCase {
    const char *name;
    const char *bytes; // null: no such file
    std::string message;
    int line;
};
// Makes gtest print the case name instead of the raw bytes when a case fails.
void PrintTo(const ParseCase &k, std::ostream *os)
{
    *os << k.name;
}

class ParseErrorTest : public XmlDocumentTest, public ::testing::WithParamInterface<ParseCase> {};

TEST_P(ParseErrorTest, BothReadersRaiseTheFirstCauseWithItsLine)
{
    const ParseCase &k = GetParam();
    // A null bytes field reads a path that was never written.
    const std::string path = k.bytes ? Write("bad.xml", k.bytes) : Path("missing.xml");
    std::string expected = k.message;
    if (const size_t at = expected.find("%s"); at != std::string::npos)
        expected.replace(at, 2, path);
    const auto expectError = [&](const char *reader, const std::function<void()> &load) {
        ::testing::internal::CaptureStderr();
        try {
            load();
            ADD_FAILURE() << reader << ": no error";
        } catch (const vcl::EDOMParseError &e) {
            EXPECT_EQ(e.Message, expected) << reader;
            EXPECT_EQ(e.Line, k.line) << reader;
        }
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << reader;
    };

    vcl::XmlDocument doc;
    // The document gets a root beforehand, so the test can tell that a failed load keeps it.
    doc.AddChild("Old");
    expectError("document", [&] { doc.LoadFromFile(path); });
    EXPECT_EQ(doc.DocumentElement().NodeName(), "Old") << "a failed load changes nothing";
    expectError("stream", [&] { vcl::ReadXmlFile(path, [](const vcl::XmlNode &, int) {}); });
}

// The generator uses each name as a test suffix, so names must be unique and hold only letters,
// digits or underscores. Truncated reports the third line because the data ends after the second
// newline. FatalAfterALesserError expects the tag mismatch on the fourth line, not the undeclared
// prefix on the second, so errors that are not fatal are not raised.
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
        ParseCase{"FatalAfterALesserError", "<a>\n<p:b/>\n<c>\n</a>", "Opening and ending tag mismatch: c line 3 and a (line 4)", 4},
        ParseCase{"BadUtf8", "<a>\n<c x=\"\xE9\"/></a>",
                  "Input is not proper UTF-8, indicate encoding ! Bytes: 0xE9 0x22 0x2F 0x3E (line 2)", 2}),
    [](const auto &info) { return std::string(info.param.name); });

// Passing the folder itself must fail as a parse error, not as some other exception type.
TEST_F(XmlDocumentTest, ReadingAFolderFails)
{
    vcl::XmlDocument doc;
    EXPECT_THROW(doc.LoadFromFile(Dir.string()), vcl::EDOMParseError);
}

TEST_F(XmlDocumentTest, RefusesTextsThatXmlCannotHold)
{
    vcl::XmlDocument doc;
    vcl::XmlNode root = doc.AddChild("R");
    vcl::XmlWriter writer;
    writer.StartElement("R");
    // Each value breaks XML's character rules or UTF-8: a C0 control, NUL, bytes that are not
    // UTF-8, overlong forms and an encoded surrogate.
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
    // The document and the writer must each refuse every value with EXMLDocError.
    for (const auto &k : cases) {
        EXPECT_THROW(root.SetAttribute("v", k.value), vcl::EXMLDocError) << k.what;
        EXPECT_THROW(writer.Attribute("v", k.value), vcl::EXMLDocError) << k.what;
    }
    EXPECT_THROW(root.SetAttribute("bad name", "x"), vcl::EXMLDocError);
    EXPECT_THROW(writer.Attribute("bad name", "x"), vcl::EXMLDocError);
    // A name may not hold a space or start with a digit.
    EXPECT_THROW(root.AddChild("1x"), vcl::EXMLDocError);
    EXPECT_THROW(writer.StartElement("1x"), vcl::EXMLDocError);
    // Refused calls add nothing, so the root still has no attributes.
    EXPECT_TRUE(root.AttributeNames().empty());
}

// Attribute values of every node that ReadXmlFile visits.
std::vector<std::string> streamedValues(const std::string &path, const std::string &attribute)
{
    // AsString throws on a Null value, so every visited node must carry the attribute.
    std::vector<std::string> values;
    vcl::ReadXmlFile(path, [&](const vcl::XmlNode &node, int) { values.push_back(node.Attribute(attribute).AsString()); });
    return values;
}

TEST_F(XmlDocumentTest, EntityReferencesExpandWithinALimit)
{
    const std::string small = Write("small.xml", "<!DOCTYPE R [<!ENTITY e \"e&amp;&#x9547;\"><!ENTITY f \"[&e;]\">]>\n"
                                                 "<R a=\"&amp;&f;&f;\"/>");
    vcl::XmlDocument doc;
    // Expansion nests: e gives e&镇, f wraps that in brackets, and the value's own &amp; adds the
    // leading &.
    doc.LoadFromFile(small);
    EXPECT_EQ(doc.DocumentElement().Attribute("a").AsString(), "&[e&镇][e&镇]");
    EXPECT_EQ(streamedValues(small, "a"), std::vector<std::string>{"&[e&镇][e&镇]"});

    const auto uses = [](const std::string &reference, int times) {
        std::string out;
        for (int i = 0; i < times; ++i)
            out += reference;
        return out;
    };
    // Each reference to e expands to 10,000 bytes. Amplified uses it 200 times, 2,000,000 bytes in
    // one value. CountedPerFileNotPerElement uses it 60 times in each of two elements: 600,000
    // bytes each but 1,200,000 together, so the limit trips on the second element, on the file's
    // third line.
    const std::string tenThousand = "<!ENTITY e \"" + std::string(10000, 'x') + "\">";
    // An element named Big breaks the limit; message empty: the file loads.
    const struct {
        const char *name;
        std::string bytes, message;
    } cases[] = {
        {"Amplified", "<!DOCTYPE R [" + tenThousand + "]>\n<Big a=\"" + uses("&e;", 200) + "\"/>",
         "Entity references expand to more than 1000000 bytes (line 2)"},
        {"Nested",
         "<!DOCTYPE R [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
         "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">]>\n"
         "<Big a=\"&d;&d;&d;&d;&d;&d;&d;&d;\"/>",
         "Detected an entity reference loop (line 2)"}, // the parser's own guard
        {"CountedPerFileNotPerElement",
         "<!DOCTYPE R [" + tenThousand + "]>\n<R a=\"" + uses("&e;", 60) + "\">\n<Big a=\"" + uses("&e;", 60) + "\"/></R>",
         "Entity references expand to more than 1000000 bytes (line 3)"},
        {"ManyReferencesToOneCharacter", "<!DOCTYPE R [<!ENTITY c \"c\">]><R a=\"" + uses("&c;", 40000) + "\"/>", ""},
        {"UnderFiveTimesALargeFile",
         "<!DOCTYPE R [<!ENTITY k \"" + std::string(1000, 'k') + "\">]><!--" + std::string(300000, ' ') + "--><R a=\"" +
             uses("&k;", 1200) + "\"/>",
         ""},
    };
    // ManyReferencesToOneCharacter expands to only 40,000 bytes. Nested reaches only 8 × 10,000 =
    // 80,000, so its error comes from the parser's loop guard, not the limit.
    // UnderFiveTimesALargeFile expands 1,200 × 1,000 = 1,200,000 bytes, over 1,000,000, yet must
    // load; by its name the allowance grows with a file that its 300,000-byte comment makes large.
    for (const auto &k : cases) {
        const std::string path = Write("big.xml", k.bytes);
        std::vector<std::string> visited;
        const auto streamed = [&] {
            vcl::ReadXmlFile(path, [&](const vcl::XmlNode &node, int) {
                visited.push_back(node.NodeName());
                node.Attribute("a").AsString();
            });
        };
        // Each case must pass or fail the same way through a full load and through a streamed
        // read; only the streamed read fills visited.
        for (const auto &load : std::vector<std::function<void()>>{[&] { vcl::XmlDocument().LoadFromFile(path); }, streamed}) {
            try {
                load();
                // Reached only when the load succeeded, which is allowed only for cases with an
                // empty message.
                EXPECT_EQ(k.message, "") << k.name << ": no error";
            } catch (const vcl::EDOMParseError &e) {
                EXPECT_EQ(e.Message, k.message) << k.name;
            }
        }
        // The limit must stop the read before the element holding the offending value reaches the
        // visitor.
        EXPECT_EQ(std::count(visited.begin(), visited.end(), "Big"), 0) << k.name << ": the visitor saw the element";
    }
}

TEST_F(XmlDocumentTest, NothingOutsideTheFileIsLoaded)
{
    Write("secret.txt", "secret");
    Write("ext.dtd", "<!ATTLIST R d CDATA 'from the DTD'><!ENTITY x 'from the DTD'>");
    // A non-blocking listener on loopback. The zeroed address binds port 0, so the system picks a
    // free port, which getsockname then reads back.
    const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    ASSERT_GE(server, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(server, reinterpret_cast<sockaddr *>(&address), length), 0);
    ASSERT_EQ(::listen(server, 4), 0);
    ASSERT_EQ(::getsockname(server, reinterpret_cast<sockaddr *>(&address), &length), 0);
    const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/";

    // The file tries every way to reach outside itself: an external DTD declaring a default
    // attribute d and an entity x, external entities naming the local file and the listener, and
    // XInclude of both.
    const std::string path =
        Write("a.xml", "<!DOCTYPE R SYSTEM \"ext.dtd\" [<!ENTITY file SYSTEM \"secret.txt\"><!ENTITY net SYSTEM \"" + url +
                           "n\">]>\n<R a=\"&x;\" xmlns:xi=\"http://www.w3.org/2001/XInclude\">"
                           "<xi:include href=\"secret.txt\" parse=\"text\"/><xi:include href=\"" + url +
                           "i\" parse=\"text\"/>&file;&net;</R>");
    const std::vector<std::string> nodes{"0 R", "1 xi:include", "1 xi:include", "1 file", "1 net"};
    vcl::XmlDocument doc;
    doc.LoadFromFile(path);
    // The xi:include elements stay plain elements, and &file; and &net; stay reference nodes.
    EXPECT_EQ(walk(doc.DocumentElement()), nodes) << "no entity is replaced, nothing is included";
    EXPECT_EQ(doc.DocumentElement().AttributeNames(), (std::vector<std::string>{"a"})) << "no attribute of the DTD";
    // x is declared only in the external DTD, which is not read, so a is empty.
    EXPECT_EQ(doc.DocumentElement().Attribute("a").AsString(), "");
    EXPECT_EQ(stream(path), nodes);
    // On a non-blocking socket, accept fails at once when no client has connected, so -1 shows
    // that neither reader fetched the URL.
    EXPECT_EQ(::accept(server, nullptr, nullptr), -1) << "no connection";
    ::close(server);
}

TEST_F(XmlDocumentTest, SaveReplacesTheFileAndLeavesNoTemporaryFile)
{
    // The old content is longer than the new, so any leftover tail would show in the compare.
    Write("a.xml", "old content that is longer than the new document");
    vcl::XmlDocument doc;
    doc.AddChild("R");
    doc.SaveToFile(Path("a.xml"));
    EXPECT_EQ(Read(Path("a.xml")), "<?xml version=\"1.0\"?>\n<R/>\n");
    // Only a.xml remains, so no temporary or backup file was left beside it.
    EXPECT_EQ(Entries(), std::vector<std::string>{"a.xml"});
}

TEST_F(XmlDocumentTest, FailedSaveNamesTheFileAndLeavesTheFolderAsItWas)
{
    Write("file", "not a folder");
    fs::create_directory(Path("dir"));
    Write("dir/inside", "kept");
    vcl::XmlDocument doc;
    doc.AddChild("R");

    // Three targets that cannot be written: a parent that is a file, a parent that does not exist,
    // and a path that is itself a folder. Each error names the path and gives the system's reason.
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
        // After each failure the folder still holds just dir and file.
        EXPECT_EQ(Entries(), (std::vector<std::string>{"dir", "file"})) << k.path;
    }
    // Neither the file used as a parent nor the folder's content is touched.
    EXPECT_EQ(Read(Path("file")), "not a folder");
    EXPECT_EQ(Read(Path("dir/inside")), "kept");
}

TEST_F(XmlDocumentTest, SaveThroughALinkReplacesTheLinkedFile)
{
    Write("real.xml", "old");
    // The link target is relative, so it resolves against the folder holding the link.
    fs::create_symlink("real.xml", Path("link.xml"));
    vcl::XmlDocument doc;
    doc.AddChild("R");
    doc.SaveToFile(Path("link.xml"));
    // The save goes through the link: the link stays a link, and real.xml gets the new content.
    EXPECT_TRUE(fs::is_symlink(Path("link.xml")));
    EXPECT_EQ(Read(Path("real.xml")), "<?xml version=\"1.0\"?>\n<R/>\n");
}

} // namespace
