// The catalogue file under a decimal separator outside ASCII: U+066B of ps_AF and fa_IR.
#include "NumText.h"
#include "Unitmanager.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace {

class CatalogueLocaleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "catalogue-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        Dir = pattern;
        File = (Dir / "Unit.XML").string();
        vcl::SetDecimalSeparator("٫");
    }
    void TearDown() override
    {
        vcl::SetDecimalSeparator(previous);
        fs::remove_all(Dir);
    }

    const std::string previous = vcl::DecimalSeparator();
    fs::path Dir;
    std::string File;
};

TEST_F(CatalogueLocaleTest, RatesReadBackUnderTheSeparatorTheyWereWrittenWith)
{
    const double rates[] = {0.3048, 1.0 / 3, -2.5e-20};
    TManager m;
    auto group = std::make_unique<TUnitType>();
    TUnitType *length = m.AppendUnitType(group);
    for (const double rate : rates) {
        auto unit = std::make_unique<TUnit>();
        unit->Name = "u" + std::to_string(length->Units.Count());
        unit->Dynameter = rate;
        length->AppendUnit(unit);
    }
    m.SaveToFile(File);

    std::ifstream in(File, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_NE(bytes.find("Dynameter=\"0&#1643;3048\""), std::string::npos) << bytes;

    TManager back;
    back.LoadFromFile(File);
    ASSERT_EQ(back.UnitTypes.Count(), 1);
    ASSERT_EQ(back.UnitTypes[0]->Units.Count(), 3);
    EXPECT_EQ(back.UnitTypes[0]->Units[0]->Dynameter, 0.3048);
    EXPECT_EQ(back.UnitTypes[0]->Units[1]->Dynameter, 0.333333333333333);
    EXPECT_EQ(back.UnitTypes[0]->Units[2]->Dynameter, -2.5e-20);
}

} // namespace
