// The catalogue file under a decimal separator outside ASCII: U+066B of ps_AF and fa_IR.
#include "NumText.h"
#include "TempFolder.h"
#include "Unitmanager.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

class CatalogueLocaleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        vcl::SetDecimalSeparator("٫");
    }
    void TearDown() override { vcl::SetDecimalSeparator(previous); }

    // Initialized when the fixture is built, before SetUp runs, so it holds the separator from
    // before the test and TearDown can restore it.
    const std::string previous = vcl::DecimalSeparator();
    testsupport::TempFolder Temp;
    const std::string File = (Temp.Path() / "Unit.XML").string();
};

TEST_F(CatalogueLocaleTest, RatesReadBackUnderTheSeparatorTheyWereWrittenWith)
{
    const double rates[] = {0.3048, 1.0 / 3, -2.5e-20};
    TManager m;
    auto group = std::make_unique<TUnitType>();
    TUnitType *length = m.AppendUnitType(group);
    for (const double rate : rates) {
        auto unit = std::make_unique<TUnit>();
        // The count before appending gives the names u0, u1 and u2.
        unit->Name = "u" + std::to_string(length->Units.Count());
        unit->Dynameter = rate;
        length->AppendUnit(unit);
    }
    m.SaveToFile(File);

    const std::string bytes = testsupport::ReadBytes(File);
    // GB2312 cannot encode U+066B, so the separator inside the rate is written as a decimal
    // character reference.
    EXPECT_NE(bytes.find("Dynameter=\"0&#1643;3048\""), std::string::npos) << bytes;

    TManager back;
    back.LoadFromFile(File);
    ASSERT_EQ(back.UnitTypes.Count(), 1);
    ASSERT_EQ(back.UnitTypes[0]->Units.Count(), 3);
    EXPECT_EQ(back.UnitTypes[0]->Units[0]->Dynameter, 0.3048);
    // 1/3 comes back as 15 significant digits, so it is compared to the shortened value rather
    // than to 1.0 / 3.
    EXPECT_EQ(back.UnitTypes[0]->Units[1]->Dynameter, 0.333333333333333);
    EXPECT_EQ(back.UnitTypes[0]->Units[2]->Dynameter, -2.5e-20);
}

} // namespace
