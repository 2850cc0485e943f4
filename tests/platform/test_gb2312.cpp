// The GB2312 label: which characters get bytes and which get references, seen through the
// writer's output and read back through the reader.
#include "FileTest.h"
#include "Gb2312.h"
#include "Recode.h"
#include "XmlReader.h"
#include "XmlWriter.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace {

using Gb2312Test = testsupport::FileTest;

// Each row writes one character as an attribute, checks the file's exact bytes and reads it back.
// Characters that GB2312 and GBK read alike are written as two bytes. Characters only GBK has,
// characters outside GBK, and the A1AA and A1A4 readings where the two disagree are written as
// decimal references, so every reader gets the same character.
TEST_F(Gb2312Test, Gb2312LabelWritesBytesEveryReaderAgreesOnAndReadsGbk)
{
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
        {"FirstAboveAscii", "\u0080", "&#128;"},
        {"FirstBeyondTheTable", "\U00010000", "&#65536;"},
    };
    for (const auto &k : cases) {
        vcl::XmlWriter writer;
        writer.StartElement("R");
        writer.Attribute("v", k.character);
        writer.EndElement();
        // The same file name is reused, so each row overwrites the file of the one before.
        writer.SaveToFile(Path("a.xml"));
        EXPECT_EQ(Read(Path("a.xml")), std::string("<?xml version=\"1.0\" encoding=\"GB2312\"?>\n<R v=\"") + k.written + "\"/>\n")
            << k.name;
        // Bytes and references alike must read back as the original character.
        EXPECT_EQ(RootValue(Path("a.xml")), k.character) << k.name;
    }

    // A file written on Windows under the GB2312 label holds raw GBK bytes; A1AA is then "—".
    EXPECT_EQ(RootValue(Write("gbk.xml", "<?xml version=\"1.0\" encoding=\"gb2312\"?><R v=\"\xB3\xA4\xE9\x46\xA1\xAA\"/>")),
              "长镕—");
}

// -1 gives false and leaves the output untouched rather than cut or emptied.
TEST(Gb2312, NegativeValueHasNoBytes)
{
    std::string out = "kept";
    EXPECT_FALSE(vcl::AppendGb2312(-1, out));
    EXPECT_EQ(out, "kept");
}

TEST_F(Gb2312Test, Gb2312WriterWritesBytesOnlyWhereStrictGb2312AndGbkAgree)
{
    // Every character that strict GB2312 or GBK makes of two bytes of the GB2312 range, with
    // what the writer must write for it.
    std::vector<std::pair<std::string, std::string>> expected;
    size_t agreed = 0;
    // All 94 by 94 pairs from A1A1 to FEFE, decoded both ways; a pair that neither encoding
    // decodes adds no entry.
    for (int lead = 0xA1; lead <= 0xFE; ++lead) {
        for (int trail = 0xA1; trail <= 0xFE; ++trail) {
            const std::string bytes{static_cast<char>(lead), static_cast<char>(trail)};
            const std::string strict = testsupport::Recode(bytes, "GB2312", "UTF-8");
            const std::string gbk = testsupport::Recode(bytes, "GBK", "UTF-8");
            // A pair that both decode to the same character must be written as those two bytes.
            if (!strict.empty() && strict == gbk) {
                expected.emplace_back(strict, bytes);
                ++agreed;
                continue;
            }
            // Where they disagree or only one decodes, each character either one gives is expected
            // as a decimal reference.
            for (const std::string &character : {strict, gbk}) {
                if (character.empty())
                    continue;
                const std::string wide = testsupport::Recode(character, "UTF-8", "UTF-32LE");
                unsigned long cp = 0;
                // UTF-32LE puts the low byte first, so the bytes are read from last to first: 00
                // 21 00 00 gives 0x2100.
                for (size_t i = 4; i-- > 0;)
                    cp = cp << 8 | static_cast<unsigned char>(wide.at(i));
                expected.emplace_back(character, "&#" + std::to_string(cp) + ";");
            }
        }
    }
    // Fails if Recode fails for most pairs, which would leave the comparison below nearly empty.
    ASSERT_GT(agreed, 7400u) << "GB2312 holds 7445 characters";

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
    // Recode gives an empty string when it cannot convert, as the loop above relies on, so a
    // non-empty result means the strict decoder accepts every byte written.
    EXPECT_NE(testsupport::Recode(text, "GB2312", "UTF-8"), "") << "a strict GB2312 reader reads the whole file";

    std::vector<std::string> mismatches;
    size_t at = 0;
    for (const auto &[character, bytes] : expected) {
        // Entries are written in order, so each search starts past the previous attribute; adding
        // 6 skips the text <c v=".
        at = text.find("<c v=\"", at) + 6;
        const std::string written = text.substr(at, text.find('"', at) - at);
        if (written != bytes)
            mismatches.push_back(character + " written as " + written + ", not " + bytes);
    }
    EXPECT_EQ(mismatches, std::vector<std::string>{});

    std::vector<std::string> read;
    vcl::ReadXmlFile(Path("w.xml"), [&](const vcl::XmlNode &node, int depth) {
        if (depth == 1)
            read.push_back(node.Attribute("v").AsString());
    });
    // Depth 1 is each c element under the root r.
    ASSERT_EQ(read.size(), expected.size());
    for (size_t i = 0; i < read.size(); ++i)
        EXPECT_EQ(read[i], expected[i].first) << "read back";
}

} // namespace
