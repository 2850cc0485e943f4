/*
 * Checks how TManager saves its catalogue to a file and loads it back. The writing tests build a
 * catalogue with addGroup and addUnit, save it to Unit.XML in a temporary folder, and compare the
 * exact bytes, which are GB2312 with other characters as numeric references. The reading tests
 * write raw bytes and load them into a catalogue that already holds a group Old, then compare
 * describe() and the exception type and message. The decimal separator is global state: SetUp
 * resets it to a point, and one test changes it partway through. Failed saves and loads are
 * checked to leave both the file and the catalogue in memory as they were.
 */
#include "Exceptions.h"
#include "FileSizeLimit.h"
#include "NumText.h"
#include "Recode.h"
#include "TempFolder.h"
#include "Unitmanager.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

using testsupport::FileSizeLimit;
using testsupport::Recode;

namespace {

// The catalogue in one line: stay-on-top flag, then each group with its units.
std::string describe(const TManager &m)
{
    // Example: a visible group A with reference m and no remark, holding unit a at rate 1, gives
    // "normal | A(m,v,) a=1". A unit's remark is added after a slash only when it is not empty.
    std::string out = m.IsAtTop ? "top" : "normal";
    for (int i = 0; i < m.UnitTypes.Count(); ++i) {
        const TUnitType *g = m.UnitTypes[i];
        out += " | " + g->Name + "(" + g->InternationalUnit + "," + (g->Visible ? "v" : "h") + "," + g->Remark + ")";
        for (int j = 0; j < g->Units.Count(); ++j) {
            const TUnit *u = g->Units[j];
            // Rates go through vcl::FloatToStr, so they follow the current decimal separator:
            // 0.3048 under a comma prints as 0,3048.
            out += " " + u->Name + "=" + vcl::FloatToStr(u->Dynameter) + (u->Remark.empty() ? "" : "/" + u->Remark);
        }
    }
    return out;
}

// Returns what AppendUnitType returns, which the read test expects to be nullptr when the name is
// already taken. The defaults give a visible group with reference m and no remark.
TUnitType *addGroup(TManager &m, const std::string &name, const std::string &reference = "m", bool visible = true,
                    const std::string &remark = "")
{
    auto g = std::make_unique<TUnitType>();
    g->Name = name;
    g->InternationalUnit = reference;
    g->Visible = visible;
    g->Remark = remark;
    return m.AppendUnitType(g);
}

// g must not be null. A group from addGroup is only non-null while its name was new.
void addUnit(TUnitType *g, const std::string &name, double rate, const std::string &remark = "")
{
    auto u = std::make_unique<TUnit>();
    u->Name = name;
    u->Dynameter = rate;
    u->Remark = remark;
    g->AppendUnit(u);
}

class CatalogueFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Other tests change the global separator, so each test here starts from a point and
        // expects rates written like 0.3048.
        vcl::SetDecimalSeparator(".");
    }

    // Writes in binary mode, so the reading rows control every byte, including an empty file.
    void Write(const std::string &bytes) const { std::ofstream(File, std::ios::binary) << bytes; }
    std::string Read() const { return testsupport::ReadBytes(File); }
    std::vector<std::string> Entries() const { return Temp.Entries(); }

    // Temp is declared before Dir and File, so the folder already exists when those members are
    // initialized from its path.
    testsupport::TempFolder Temp;
    const fs::path Dir = Temp.Path();
    const std::string File = (Dir / "Unit.XML").string();
};

// --- Writing ---------------------------------------------------------------------------

TEST_F(CatalogueFileTest, WritesTheFormatExactly)
{
    TManager m;
    m.SaveToFile(File);
    // Recode turns the expected UTF-8 text into GB2312, so the comparison is on the file's exact
    // bytes. An empty catalogue gives a self-closing root with IsAtTop fsNormal.
    EXPECT_EQ(Read(), Recode("<?xml version=\"1.0\" encoding=\"GB2312\"?>\n"
                             "<TManager Version=\"1.0\" CopyRight=\"Torvane软件公司\" Remark=\"\" IsAtTop=\"fsNormal\"/>\n",
                             "UTF-8", "GB2312"));

    // A hidden group is written as UnVisible, and a group with no units closes itself. The only
    // line breaks come after the declaration and at the end.
    TUnitType *length = addGroup(m, "长度", "米", false, "r");
    addUnit(length, "米", 1);
    addUnit(length, "英尺", 0.3048, "ft");
    addGroup(m, "", "");
    m.IsAtTop = true;
    m.SaveToFile(File);
    EXPECT_EQ(Read(), Recode("<?xml version=\"1.0\" encoding=\"GB2312\"?>\n"
                             "<TManager Version=\"1.0\" CopyRight=\"Torvane软件公司\" Remark=\"\" IsAtTop=\"fsStayOnTop\">"
                             "<TUnitType Name=\"长度\" InternationalUnit=\"米\" Visible=\"UnVisible\" Remark=\"r\">"
                             "<TUnit Name=\"米\" Dynameter=\"1\" Remark=\"\"/>"
                             "<TUnit Name=\"英尺\" Dynameter=\"0.3048\" Remark=\"ft\"/></TUnitType>"
                             "<TUnitType Name=\"\" InternationalUnit=\"\" Visible=\"IsVisible\" Remark=\"\"/></TManager>\n",
                             "UTF-8", "GB2312"));
}

TEST_F(CatalogueFileTest, RootValuesOfTheFileAreNotKept)
{
    Write("<R Version='9' CopyRight='x' Remark='y'/>");
    TManager m;
    m.LoadFromFile(File);
    m.SaveToFile(File);
    EXPECT_NE(Read().find(Recode("<TManager Version=\"1.0\" CopyRight=\"Torvane软件公司\" Remark=\"\" IsAtTop=\"fsNormal\"/>",
                                 "UTF-8", "GB2312")),
              std::string::npos);
}

TEST_F(CatalogueFileTest, RoundTripKeepsEverything)
{
    TManager m;
    m.IsAtTop = true;
    // These names and remarks hold markup characters, a character GBK has but GB2312 lacks,
    // characters outside GBK, and control characters. The test checks both escaping on save and
    // decoding on load.
    TUnitType *a = addGroup(m, "长度 & <\"x\">", "米", true, "备注 '&'");
    addUnit(a, "米", 1);
    addUnit(a, "镕", 1.0 / 3, "GBK only");
    addUnit(a, "😀€", 2.5e20, "outside GBK");
    addUnit(a, "", 1e-5, "tab\tand\nline");
    TUnitType *b = addGroup(m, "质量", "千克", false);
    addUnit(b, "米", -0.5); // the same name in another group
    addGroup(m, "空", "");
    m.SaveToFile(File);

    const std::string bytes = Read();
    // An empty result from Recode counts as a failed decode, so a non-empty result means the whole
    // file is valid GB2312.
    EXPECT_NE(Recode(bytes, "GB2312", "UTF-8"), "") << "a strict GB2312 decoder reads the file";
    // Characters GB2312 cannot encode are written as decimal character references rather than in a
    // wider encoding.
    EXPECT_NE(bytes.find("&#38229;"), std::string::npos) << "镕 as a character reference";
    EXPECT_NE(bytes.find("&#128512;&#8364;"), std::string::npos);
    EXPECT_NE(bytes.find("&amp; &lt;&quot;x&quot;&gt;"), std::string::npos);

    TManager back;
    back.LoadFromFile(File);
    // Rates come back as 15 significant digits, so 1/3 reads as 0.333333333333333, and 2.5e20 and
    // 1e-5 come back in E notation. The tab and line break in the remark survive the round trip.
    EXPECT_EQ(describe(back), "top | 长度 & <\"x\">(米,v,备注 '&') 米=1 镕=0.333333333333333/GBK only "
                              "😀€=2.5E20/outside GBK =1E-5/tab\tand\nline | 质量(千克,h,) 米=-0.5 | 空(,v,)");
    // This compares the stored double, not only its text: the loaded value is the 15-digit
    // decimal, not 1.0 / 3.
    EXPECT_EQ(back.UnitTypes[0]->Units[1]->Dynameter, 0.333333333333333);
}

TEST_F(CatalogueFileTest, RatesFollowTheLocaleSeparator)
{
    TManager m;
    addUnit(addGroup(m, "A"), "a", 0.3048);
    // The separator changes after the catalogue is built, so only the save and the loads see the
    // comma.
    vcl::SetDecimalSeparator(",");
    m.SaveToFile(File);
    EXPECT_NE(Read().find("Dynameter=\"0,3048\""), std::string::npos);
    TManager comma;
    comma.LoadFromFile(File);
    EXPECT_EQ(describe(comma), "normal | A(m,v,) a=0,3048");

    vcl::SetDecimalSeparator(".");
    TManager point;
    // A file written under a comma fails to load under a point, because the rate text is parsed
    // with the separator in force at load time.
    try {
        point.LoadFromFile(File);
        FAIL() << "no error";
    } catch (const vcl::EConvertError &e) {
        EXPECT_EQ(e.Message, "'0,3048' is not a valid floating point value");
    }
}

TEST_F(CatalogueFileTest, FailedSaveLeavesTheOldFileAndTheCatalogue)
{
    TManager small;
    addUnit(addGroup(small, "A"), "a", 2);
    small.SaveToFile(File);
    const std::string old = Read();

    TManager big;
    TUnitType *g = addGroup(big, "大");
    // 300 units push the document well past the 4096-byte limit set below.
    for (int i = 0; i < 300; ++i)
        addUnit(g, "单位" + std::to_string(i), i);
    const std::string before = describe(big);
    {
        // The braces end the limit's scope before the checks below read the file back.
        FileSizeLimit limit(4096);
        try {
            big.SaveToFile(File);
            ADD_FAILURE() << "no error";
        } catch (const vcl::EXMLDocError &e) {
            EXPECT_EQ(e.Message, "Cannot save \"" + File + "\": File too large");
        }
    }
    EXPECT_EQ(Read(), old);
    // Entries lists the folder, so a temporary file left by the failed save would show up as a
    // second name.
    EXPECT_EQ(Entries(), std::vector<std::string>{"Unit.XML"}) << "no temporary file is left";
    EXPECT_EQ(describe(big), before);

    // A text that XML cannot hold fails while the document is built.
    TManager control;
    // \x01 is a control character that XML 1.0 does not allow in text. Building the document
    // throws before the file is touched, so the old bytes stay.
    addGroup(control, "a\x01z");
    EXPECT_THROW(control.SaveToFile(File), vcl::EXMLDocError);
    EXPECT_EQ(Read(), old);
}

// The parent in this path is a regular file. The save fails with the system's Not a directory
// message and leaves that file and the catalogue unchanged.
TEST_F(CatalogueFileTest, SaveIntoAFileAsFolderRaises)
{
    Write("a file");
    const std::string path = File + "/Unit.XML";
    TManager m;
    addGroup(m, "A");
    try {
        m.SaveToFile(path);
        FAIL() << "no error";
    } catch (const vcl::EXMLDocError &e) {
        EXPECT_EQ(e.Message, "Cannot save \"" + path + "\": Not a directory");
    }
    EXPECT_EQ(Read(), "a file");
    EXPECT_EQ(describe(m), "normal | A(m,v,)");
}

// --- Reading ---------------------------------------------------------------------------

enum class Error { None, Parse, Null, Convert };

// One row of the read table: the bytes to write, the describe() result expected afterwards, and
// which exception the load throws, if any.
struct ReadCase {
    ReadCase(std::string name, std::string bytes, std::string state, Error error = Error::None, std::string message = "",
             bool onTop = false)
        : name(std::move(name)), bytes(std::move(bytes)), state(std::move(state)), error(error), message(std::move(message)),
          onTop(onTop)
    {
    }
    std::string name;
    std::string bytes;
    std::string state; // the catalogue afterwards, as describe() gives it
    Error error;
    std::string message; // checked when not empty
    bool onTop;          // the catalogue's IsAtTop before
};
// gtest calls this to print a row by its name instead of dumping its bytes.
void PrintTo(const ReadCase &k, std::ostream *os)
{
    *os << k.name;
}

// Attributes are single-quoted and name and units go in as given, so callers can pass entity
// references or malformed content.
std::string group(const std::string &name, const std::string &units = "", const std::string &visible = "IsVisible")
{
    return "<TUnitType Name='" + name + "' InternationalUnit='m' Visible='" + visible + "' Remark=''>" + units + "</TUnitType>";
}
std::string unit(const std::string &name, const std::string &rate = "1")
{
    return "<TUnit Name='" + name + "' Dynameter='" + rate + "' Remark=''/>";
}
// attributes must start with a space, as the callers' " IsAtTop=..." strings do. An encoding label
// can be passed so rows can declare GB2312 over other bytes.
std::string root(const std::string &content, const std::string &attributes = "", const std::string &encoding = "UTF-8")
{
    return "<?xml version=\"1.0\" encoding=\"" + encoding + "\"?><TManager Version='1.0'" + attributes + ">" + content +
           "</TManager>";
}

// Zero or negative times gives an empty string.
std::string repeat(const std::string &text, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

// The message expected when a node the load reads lacks an attribute, or is a comment, text,
// instruction or CDATA inside the root or a group.
const std::string Null = "Could not convert variant of type (Null) into type (String)";

// A parse error leaves Old untouched. A parse that succeeds replaces the catalogue, and whatever
// was read before a later error stays, so CommentInsideRoot keeps A. Element names are not
// checked, and attributes are matched by name in any order. IsAtTop is stay-on-top only for
// exactly fsStayOnTop, and a group is hidden only for exactly UnVisible.
std::vector<ReadCase> readCases()
{
    // With duplicate names the first group or unit wins. A dropped duplicate group is still read
    // in full, so its missing attribute or bad rate still raises. Parsing ends before any node is
    // applied, so the 1000000-byte entity limit raises even after an earlier bad rate.
    return {
        {"EmptyCatalogue", root("", " IsAtTop='fsStayOnTop'"), "top"},
        {"BareRoot", "<TManager/>", "normal"},
        {"WhitespaceAndCommentBeforeRoot",
         "<?xml version=\"1.0\"?>\n<!-- comment -->\n\n<TManager>\n  " + group("A", "\n    " + unit("a") + "\n  ") + "\n</TManager>\n",
         "normal | A(m,v,) a=1"},
        {"CommentInsideRoot", root(group("A") + "<!-- c -->" + group("B")), "normal | A(m,v,)", Error::Null, Null},
        {"CommentInsideGroup", root(group("A", unit("a") + "<!-- c -->" + unit("b"))), "normal | A(m,v,) a=1", Error::Null, Null},
        {"TextInsideRoot", root("text"), "normal", Error::Null, Null},
        {"InstructionInsideRoot", root("<?pi x?>"), "normal", Error::Null, Null},
        {"CdataInsideGroup", root(group("A", "<![CDATA[x]]>")), "normal | A(m,v,)", Error::Null, Null},
        {"GroupWithoutName", root(group("A") + "<TUnitType InternationalUnit='m' Visible='IsVisible' Remark=''/>"),
         "normal | A(m,v,)", Error::Null, Null},
        {"GroupWithoutReference", root("<TUnitType Name='A' Visible='IsVisible' Remark=''/>"), "normal", Error::Null, Null},
        {"GroupWithoutVisible", root("<TUnitType Name='A' InternationalUnit='m' Remark=''/>"), "normal", Error::Null, Null},
        {"GroupWithoutRemark", root("<TUnitType Name='A' InternationalUnit='m' Visible='IsVisible'/>"), "normal", Error::Null, Null},
        {"UnitWithoutName", root(group("A", unit("a") + "<TUnit Dynameter='1' Remark=''/>")), "normal | A(m,v,) a=1", Error::Null, Null},
        {"UnitWithoutRate", root(group("A", "<TUnit Name='a' Remark=''/>")), "normal | A(m,v,)", Error::Null, Null},
        {"UnitWithoutRemark", root(group("A", "<TUnit Name='a' Dynameter='1'/>")), "normal | A(m,v,)", Error::Null, Null},
        {"EmptyRate", root(group("A", unit("a", ""))), "normal | A(m,v,)", Error::Convert, "'' is not a valid floating point value"},
        {"LettersAsRate", root(group("A", unit("a", "abc"))), "normal | A(m,v,)", Error::Convert, "'abc' is not a valid floating point value"},
        {"CommaAsRate", root(group("A", unit("a", "0,5"))), "normal | A(m,v,)", Error::Convert, "'0,5' is not a valid floating point value"},
        {"RateForms", root(group("A", unit("a", "1E-5") + unit("b", " 1e-5 ") + unit("c", "+3") + unit("d", " -0.5"))),
         "normal | A(m,v,) a=1E-5 b=1E-5 c=3 d=-0.5"},
        {"DuplicateGroupsFirstWins", root(group("A", unit("a")) + group("B", unit("b")) + group("A", unit("x") + unit("y"))),
         "normal | A(m,v,) a=1 | B(m,v,) b=1"},
        {"DroppedGroupStillNeedsItsAttributes",
         root(group("A") + group("A", unit("a") + "<TUnit Name='b' Dynameter='1'/>") + group("C")), "normal | A(m,v,)", Error::Null, Null},
        {"DroppedGroupStillNeedsNumberRates", root(group("A") + group("A", unit("a", "x"))), "normal | A(m,v,)", Error::Convert,
         "'x' is not a valid floating point value"},
        {"DuplicateUnitsFirstWins", root(group("A", unit("a", "1") + unit("b", "2") + unit("a", "3"))), "normal | A(m,v,) a=1 b=2"},
        {"OtherElementNames",
         "<Catalogue IsAtTop='fsStayOnTop'><Group Name='A' InternationalUnit='m' Visible='IsVisible' Remark=''>"
         "<Item Name='a' Dynameter='2' Remark=''/></Group></Catalogue>",
         "top | A(m,v,) a=2"},
        {"AttributesByNameInAnyOrder",
         root("<TUnitType Remark='r' Extra='1' Visible='UnVisible' InternationalUnit='kg' Name='M'>"
              "<TUnit Remark='u' Dynameter='4' Name='t' Other=''/></TUnitType>"),
         "normal | M(kg,h,r) t=4/u"},
        {"IsAtTopNormal", root("", " IsAtTop='fsNormal'"), "normal"},
        {"IsAtTopNormalClearsTop", root("", " IsAtTop='fsNormal'"), "normal", Error::None, "", true},
        {"FailedLoadKeepsTheIsAtTopItRead", root(group("A", unit("a", "x")), " IsAtTop='fsNormal'"), "normal | A(m,v,)",
         Error::Convert, "'x' is not a valid floating point value", true},
        {"IsAtTopEmpty", root("", " IsAtTop=''"), "normal"},
        {"IsAtTopOtherCase", root("", " IsAtTop='fsstayontop'"), "normal"},
        {"IsAtTopWithBlank", root("", " IsAtTop='fsStayOnTop '"), "normal"},
        {"VisibleValues",
         root(group("A", "", "IsVisible") + group("B", "", "") + group("C", "", "unVisible") + group("D", "", "UnVisible") +
              group("E", "", " UnVisible")),
         "normal | A(m,v,) | B(m,v,) | C(m,v,) | D(m,h,) | E(m,v,)"},
        {"UnitContentIgnored", root(group("A", "<TUnit Name='a' Dynameter='1' Remark=''><!-- c -->text<X/></TUnit>")),
         "normal | A(m,v,) a=1"},
        {"Latin1Declared",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><TManager><TUnitType Name='\xB5m' InternationalUnit='\xE9' "
         "Visible='IsVisible' Remark=''/></TManager>",
         "normal | µm(é,v,)"},
        {"GbkUnderGb2312Label", Recode(root(group("镕铁", unit("长度")), "", "GB2312"), "UTF-8", "GBK"),
         "normal | 镕铁(m,v,) 长度=1"},
        {"NotWellFormed", "<TManager IsAtTop='fsStayOnTop'>" + group("A", unit("a")), "normal | Old(m,v,) old=1", Error::Parse},
        {"SmallEntities", "<!DOCTYPE TManager [<!ENTITY m \"&#x7C73;\">]><TManager>" + group("A&amp;B", unit("&m;&m;")) + "</TManager>",
         "normal | A&B(m,v,) 米米=1"},
        {"EntitiesBeyondTheLimit",
         "<!DOCTYPE TManager [<!ENTITY e \"" + std::string(10000, 'x') + "\">]><TManager IsAtTop='fsStayOnTop'>" +
             group("A", unit(repeat("&e;", 200))) + "</TManager>",
         "normal | Old(m,v,) old=1", Error::Parse, "Entity references expand to more than 1000000 bytes (line 1)"},
        {"EntitiesBeyondTheLimitAfterABadRate",
         "<!DOCTYPE TManager [<!ENTITY e \"" + std::string(10000, 'x') + "\">]><TManager>" + group("A", unit("a", "x")) +
             group("B", unit(repeat("&e;", 200))) + "</TManager>",
         "normal | Old(m,v,) old=1", Error::Parse, "Entity references expand to more than 1000000 bytes (line 1)"},
        {"EmptyFile", "", "normal | Old(m,v,) old=1", Error::Parse, "Document is empty (line 1)"},
    };
}

// Runs the read table on the file fixture, so each row gets its own folder and a point as
// separator.
class CatalogueReadTest : public CatalogueFileTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(CatalogueReadTest, ReadsOrRaises)
{
    const ReadCase &k = GetParam();
    Write(k.bytes);
    TManager m;
    m.IsAtTop = k.onTop;
    // Old is there before the load, to show what a failed parse leaves and that a successful parse
    // clears it.
    addUnit(addGroup(m, "Old"), "old", 1);
    // Each exception type maps to one Error. Parse messages are compared only when the row gives
    // one; Null and Convert messages are always compared.
    try {
        m.LoadFromFile(File);
        EXPECT_EQ(k.error, Error::None) << "no error";
    } catch (const vcl::EDOMParseError &e) {
        EXPECT_EQ(k.error, Error::Parse) << e.Message;
        if (!k.message.empty()) {
            EXPECT_EQ(e.Message, k.message);
        }
    } catch (const vcl::EVariantTypeCastError &e) {
        EXPECT_EQ(k.error, Error::Null) << e.Message;
        EXPECT_EQ(e.Message, k.message);
    } catch (const vcl::EConvertError &e) {
        EXPECT_EQ(k.error, Error::Convert) << e.Message;
        EXPECT_EQ(e.Message, k.message);
    }
    EXPECT_EQ(describe(m), k.state);
    // Whatever the outcome, the lookups must find each listed group and unit by name, and a second
    // group with a taken name must be refused.
    for (int i = 0; i < m.UnitTypes.Count(); ++i) {
        TUnitType *g = m.UnitTypes[i];
        EXPECT_EQ(m.FindUnitType(g->Name), g) << "group " << g->Name;
        for (int j = 0; j < g->Units.Count(); ++j)
            EXPECT_EQ(g->FindUnit(g->Units[j]->Name), g->Units[j]) << "unit " << g->Units[j]->Name;
        EXPECT_EQ(addGroup(m, g->Name), nullptr) << "a second group " << g->Name;
    }
}

// The row name becomes the test name, so it must stay alphanumeric for gtest.
INSTANTIATE_TEST_SUITE_P(CatalogueFile, CatalogueReadTest, ::testing::ValuesIn(readCases()),
                         [](const auto &info) { return info.param.name; });

// root() without attributes writes no IsAtTop, so the value already in the catalogue stays.
TEST_F(CatalogueFileTest, IsAtTopIsKeptWhenTheFileHasNone)
{
    Write(root(group("A")));
    TManager m;
    m.IsAtTop = true;
    m.LoadFromFile(File);
    EXPECT_EQ(describe(m), "top | A(m,v,)");
}

TEST_F(CatalogueFileTest, MissingFileRaisesAndChangesNothing)
{
    TManager m;
    m.IsAtTop = true;
    addGroup(m, "A");
    // A missing file is reported as a parse error, raised before the catalogue is touched.
    EXPECT_THROW(m.LoadFromFile(File), vcl::EDOMParseError);
    EXPECT_EQ(describe(m), "top | A(m,v,)");
}

} // namespace
