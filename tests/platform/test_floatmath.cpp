/*
 * Checks vcl::MulDiv, which gives a*b/c or raises an EMathError with a fixed message for an
 * invalid operation, a division by zero or an overflow. Some cases raise floating-point flags
 * before the call, to show that flags already set cause no error.
 */
#include "Exceptions.h"
#include "FloatMath.h"

#include <cfenv>
#include <cfloat>
#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace {

struct Case {
    const char *name;
    double a, b, c;
    double expected;      // when error is empty
    std::string error;    // the message raised
    int raisedBefore = 0; // floating-point flags already raised when MulDiv is called
};

class MulDivTest : public ::testing::TestWithParam<Case> {};

TEST_P(MulDivTest, ComputesOrRaises)
{
    const Case &k = GetParam();
    // feraiseexcept(0) raises nothing, so only earlier_flags starts with flags set.
    std::feraiseexcept(k.raisedBefore);
    if (k.error.empty()) {
        EXPECT_EQ(vcl::MulDiv(k.a, k.b, k.c), k.expected);
    } else {
        try {
            vcl::MulDiv(k.a, k.b, k.c);
            FAIL() << "no error";
        } catch (const vcl::EMathError &e) {
            EXPECT_EQ(e.Message, k.error);
        }
    }
}

// underflow_passes shows that underflow to 0 is no error; overflow_by_division overflows only when
// 1e300 is divided by 1e-300.
INSTANTIATE_TEST_SUITE_P(
    Cases, MulDivTest,
    ::testing::Values(
        Case{"plain", 2, 100, 1, 200, ""},
        Case{"own_unit", 2, 0.3048, 0.3048, 2, ""},
        Case{"earlier_flags", 2, 100, 1, 200, "", FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW},
        // a*b overflows a double but not the extended product: no error
        Case{"extended_product", 1e300, 1e300, 1e300, 1e300, ""},
        Case{"underflow_passes", 1e-300, 1e-300, 1, 0, ""},
        Case{"zero_over_zero", 1, 0, 0, 0, "Invalid floating point operation"},
        Case{"zero_amount_over_zero", 0, 5, 0, 0, "Invalid floating point operation"},
        Case{"division_by_zero", 1, 5, 0, 0, "Floating point division by zero"},
        Case{"overflow", DBL_MAX, 10, 1, 0, "Floating point overflow"},
        Case{"overflow_by_division", 1e300, 1, 1e-300, 0, "Floating point overflow"}),
    [](const auto &info) { return std::string(info.param.name); });

// After a division by zero, an exact call must return 1 without raising, so the failed call left
// no flag behind to be read by a later check.
TEST(MulDiv, ErrorsLeaveNoStickyFlags)
{
    EXPECT_THROW(vcl::MulDiv(1, 1, 0), vcl::EZeroDivide);
    EXPECT_EQ(vcl::MulDiv(3, 1, 3), 1.0);
}

} // namespace
