// The streamed XML reader: what it visits, attributes by name, declared encodings, errors
// with their lines, and the entity limit.
#include "Exceptions.h"
#include "FileTest.h"
#include "XmlReader.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using XmlReaderTest = testsupport::FileTest;

// Each node that the reader visits, as its depth and name, in order.
std::vector<std::string> stream(const std::string &path)
{
    // Depth 0 is the root; each callback adds one line, so the result lists the visits in order.
    std::vector<std::string> lines;
    vcl::ReadXmlFile(path, [&](const vcl::XmlNode &node, int depth) {
        lines.push_back(std::to_string(depth) + " " + node.NodeName());
    });
    return lines;
}

TEST_F(XmlReaderTest, ReadsOtherDeclaredEncodings)
{
    struct Case {
        const char *name, *bytes, *value;
    } cases[] = {
        {"Latin1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><R n=\"\xE9\"/>", "é"},
        {"Utf8Default", "<R n=\"\xE9\x95\x95\"/>", "镕"},
        {"Utf8Bom", "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?><R n=\"\xE9\x95\x95\"/>", "镕"},
        {"Gbk", "<?xml version=\"1.0\" encoding=\"GBK\"?><R n=\"\xE9\x46\"/>", "镕"},
    };
    // Each file holds one node, so value is set once, by the root's callback.
    for (const Case &k : cases) {
        std::string value;
        vcl::ReadXmlFile(Write("e.xml", k.bytes), [&](const vcl::XmlNode &node, int) { value = node.Attribute("n").AsString(); });
        EXPECT_EQ(value, k.value) << k.name;
    }
}

TEST_F(XmlReaderTest, VisitsEveryNodeKindButBlankTextAndNothingInsideAnEntity)
{
    const std::string path = Write("a.xml", "<?xml version=\"1.0\"?>\n<!-- before -->\n<Root x=\"1\">\n"
                                            "  <A>\n   </A>\n  <!-- c -->\n  <?pi data?>\n  text\n"
                                            "  <B><C/> <![CDATA[ ]]></B>\n</Root>\n");
    std::vector<std::string> lines;
    vcl::ReadXmlFile(path, [&](const vcl::XmlNode &node, int depth) {
        // Nodes that are not elements are marked, so the expected list also shows which kinds the
        // reader reports as elements.
        lines.push_back(std::to_string(depth) + " " + node.NodeName() + (node.IsElement() ? "" : " (no element)"));
        // Comments, processing instructions, text and CDATA must report no attributes.
        if (!node.IsElement()) {
            EXPECT_TRUE(node.Attribute("x").IsNull()) << node.NodeName() << " has no attributes";
            EXPECT_TRUE(node.AttributeNames().empty());
        }
    });
    // Blank text between tags is skipped, but the one-space CDATA section is still visited.
    EXPECT_EQ(lines, (std::vector<std::string>{"0 Root", "1 A", "1 #comment (no element)", "1 pi (no element)",
                                                "1 #text (no element)", "1 B", "2 C", "2 #cdata-section (no element)"}))
        << "whitespace-only content is no node";

    // The reference g is visited as one node, with nothing of its replacement markup inside it.
    const std::string markup = Write("m.xml", "<!DOCTYPE R [<!ENTITY g \"<B x='1'/>\">]><R><A/>&g;<C/></R>");
    EXPECT_EQ(stream(markup), (std::vector<std::string>{"0 R", "1 A", "1 g", "1 C"})) << "nothing of the entity's own markup";
}

TEST_F(XmlReaderTest, AttributesAreFoundByExactName)
{
    const std::string path = Write("a.xml", "<R xmlns:p=\"urn:p\" Name=\"n\" p:Name=\"q\" Empty=\"\" Ent=\"&lt;&#x9547;\"/>");
    // Counting visits ensures the checks actually ran, because a visitor that is never called
    // would pass silently.
    int visits = 0;
    vcl::ReadXmlFile(path, [&](const vcl::XmlNode &root, int) {
        ++visits;
        EXPECT_EQ(root.AttributeNames(), (std::vector<std::string>{"Name", "p:Name", "Empty", "Ent"}));
        EXPECT_EQ(root.Attribute("Name").AsString(), "n");
        EXPECT_EQ(root.Attribute("p:Name").AsString(), "q");
        EXPECT_EQ(root.Attribute("Empty").AsString(), "");
        EXPECT_FALSE(root.Attribute("Empty").IsNull());
        EXPECT_EQ(root.Attribute("Ent").AsString(), "<镇");
        // Names that differ in case or by a trailing space, the empty name and the namespace
        // declaration all give Null.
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
    });
    EXPECT_EQ(visits, 1);
}

// One failing input: its bytes, or null for a missing file, the message with %s for the path, and
// the expected line, which is 0 for a missing file.
struct ParseCase {
    const char *name;
    const char *bytes; // null: no such file
    std::string message;
    int line;
};
// Prints only the name, so failing cases stay readable.
void PrintTo(const ParseCase &k, std::ostream *os)
{
    *os << k.name;
}

class ParseErrorTest : public XmlReaderTest, public ::testing::WithParamInterface<ParseCase> {};

TEST_P(ParseErrorTest, RaisesTheFirstCauseWithItsLine)
{
    const ParseCase &k = GetParam();
    const std::string path = k.bytes ? Write("bad.xml", k.bytes) : Path("missing.xml");
    std::string expected = k.message;
    if (const size_t at = expected.find("%s"); at != std::string::npos)
        expected.replace(at, 2, path);
    ::testing::internal::CaptureStderr();
    // Stderr was captured just before, so any diagnostic the parser prints there fails the final
    // check.
    try {
        vcl::ReadXmlFile(path, [](const vcl::XmlNode &, int) {});
        ADD_FAILURE() << "no error";
    } catch (const vcl::EDOMParseError &e) {
        EXPECT_EQ(e.Message, expected);
        EXPECT_EQ(e.Line, k.line);
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "nothing on stderr";
}

// The names become test suffixes. FatalAfterALesserError shows that the undeclared prefix on the
// second line is not raised; the first fatal error, on the fourth line, is.
INSTANTIATE_TEST_SUITE_P(
    XmlReader, ParseErrorTest,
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

// A folder given as the path must fail with EDOMParseError.
TEST_F(XmlReaderTest, ReadingAFolderFails)
{
    EXPECT_THROW(vcl::ReadXmlFile(Dir.string(), [](const vcl::XmlNode &, int) {}), vcl::EDOMParseError);
}

// Attribute values of every node that ReadXmlFile visits.
std::vector<std::string> streamedValues(const std::string &path, const std::string &attribute)
{
    std::vector<std::string> values;
    vcl::ReadXmlFile(path, [&](const vcl::XmlNode &node, int) { values.push_back(node.Attribute(attribute).AsString()); });
    return values;
}

TEST_F(XmlReaderTest, EntityReferencesExpandWithinALimit)
{
    const std::string small = Write("small.xml", "<!DOCTYPE R [<!ENTITY e \"e&amp;&#x9547;\"><!ENTITY f \"[&e;]\">]>\n"
                                                 "<R a=\"&amp;&f;&f;\"/>");
    EXPECT_EQ(streamedValues(small, "a"), std::vector<std::string>{"&[e&镇][e&镇]"});

    const auto uses = [](const std::string &reference, int times) {
        std::string out;
        for (int i = 0; i < times; ++i)
            out += reference;
        return out;
    };
    // Each expansion of e is 10,000 bytes.
    const std::string tenThousand = "<!ENTITY e \"" + std::string(10000, 'x') + "\">";
    // 100 references of 20 + 9,980 bytes: exactly the limit of a small file.
    const std::string atTheLimit = "<!DOCTYPE R [<!ENTITY e \"" + std::string(9980, 'x') + "\">]>\n<R a=\"";
    // An element named Big breaks the limit; message empty: the file loads, and the root's
    // value a has the length given.
    const struct {
        // Per the comment above, each reference is charged 20 bytes plus its expansion.
        // ExactlyAtTheLimit charges 100 × (20 + 9,980) = 1,000,000 and still loads, so only going
        // over fails; its value is 100 × 9,980 = 998,000 bytes. LiteralTextIsNotCharged adds 14
        // literal bytes to the value, 998,014, without tripping the limit.
        const char *name;
        std::string bytes, message;
        // Expected size of the root's value a when the file loads, and 0 where it fails.
        size_t length;
    } cases[] = {
        {"Amplified", "<!DOCTYPE R [" + tenThousand + "]>\n<Big a=\"" + uses("&e;", 200) + "\"/>",
         "Entity references expand to more than 1000000 bytes (line 2)", 0},
        {"Nested",
         "<!DOCTYPE R [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
         "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">]>\n"
         "<Big a=\"&d;&d;&d;&d;&d;&d;&d;&d;\"/>",
         "Detected an entity reference loop (line 2)", 0}, // the parser's own guard
        {"CountedPerFileNotPerElement",
         "<!DOCTYPE R [" + tenThousand + "]>\n<R a=\"" + uses("&e;", 60) + "\">\n<Big a=\"" + uses("&e;", 60) + "\"/></R>",
         "Entity references expand to more than 1000000 bytes (line 3)", 0},
        {"ManyReferencesToOneCharacter", "<!DOCTYPE R [<!ENTITY c \"c\">]><R a=\"" + uses("&c;", 40000) + "\"/>", "", 40000},
        {"ExactlyAtTheLimit", atTheLimit + uses("&e;", 100) + "\"/>", "", 998000},
        {"LiteralTextIsNotCharged", atTheLimit + "literal" + uses("&e;", 100) + "literal\"/>", "", 998014},
        {"UnderFiveTimesALargeFile",
         "<!DOCTYPE R [<!ENTITY k \"" + std::string(1000, 'k') + "\">]><!--" + std::string(300000, ' ') + "--><R a=\"" +
             uses("&k;", 1200) + "\"/>",
         "", 1200000},
    };
    // ManyReferencesToOneCharacter charges 40,000 × 21 = 840,000, under the limit.
    // UnderFiveTimesALargeFile charges 1,200 × 1,020 = 1,224,000, over 1,000,000, yet must load;
    // by its name the allowance grows with the file, which its 300,000-byte comment makes large.
    for (const auto &k : cases) {
        const std::string path = Write("big.xml", k.bytes);
        std::vector<std::string> visited;
        size_t length = 0;
        try {
            vcl::ReadXmlFile(path, [&](const vcl::XmlNode &node, int depth) {
                visited.push_back(node.NodeName());
                const std::string value = node.Attribute("a").AsString();
                // Only the root's value length is kept; the value is still read on every node, so
                // each one is expanded.
                if (depth == 0)
                    length = value.size();
            });
            // Reached only on success, which the cases allow only with an empty message.
            EXPECT_EQ(k.message, "") << k.name << ": no error";
            EXPECT_EQ(length, k.length) << k.name;
        } catch (const vcl::EDOMParseError &e) {
            EXPECT_EQ(e.Message, k.message) << k.name;
        }
        // No Big element may be visited, because the limit must stop the read first.
        EXPECT_EQ(std::count(visited.begin(), visited.end(), "Big"), 0) << k.name << ": the visitor saw the element";
    }
}

TEST_F(XmlReaderTest, NothingOutsideTheFileIsLoaded)
{
    Write("secret.txt", "secret");
    Write("ext.dtd", "<!ATTLIST R d CDATA 'from the DTD'><!ENTITY x 'from the DTD'>");
    // A listener on a loopback port the system chooses. It is non-blocking, so the accept at the
    // end returns at once.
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

    const std::string path =
        Write("a.xml", "<!DOCTYPE R SYSTEM \"ext.dtd\" [<!ENTITY file SYSTEM \"secret.txt\"><!ENTITY net SYSTEM \"" + url +
                           "n\">]>\n<R a=\"&x;\" xmlns:xi=\"http://www.w3.org/2001/XInclude\">"
                           "<xi:include href=\"secret.txt\" parse=\"text\"/><xi:include href=\"" + url +
                           "i\" parse=\"text\"/>&file;&net;</R>");
    std::vector<std::string> nodes, attributes;
    vcl::ReadXmlFile(path, [&](const vcl::XmlNode &node, int depth) {
        nodes.push_back(std::to_string(depth) + " " + node.NodeName());
        // The root's attribute names are taken at depth 0, to check that the external DTD's
        // default attribute d never appears.
        if (depth == 0) {
            attributes = node.AttributeNames();
            // &x; names an entity declared only in the unread external DTD, so the value is empty.
            EXPECT_EQ(node.Attribute("a").AsString(), "");
        }
    });
    EXPECT_EQ(nodes, (std::vector<std::string>{"0 R", "1 xi:include", "1 xi:include", "1 file", "1 net"}))
        << "no entity is replaced, nothing is included";
    EXPECT_EQ(attributes, (std::vector<std::string>{"a"})) << "no attribute of the DTD";
    // -1 from the non-blocking accept means the reader never connected to the URL.
    EXPECT_EQ(::accept(server, nullptr, nullptr), -1) << "no connection";
    ::close(server);
}

} // namespace
