#include "FloatMath.h"

#include "Exceptions.h"

#include <cfenv>

namespace vcl {

double MulDiv(double a, double b, double c)
{
    std::feclearexcept(FE_ALL_EXCEPT);
    // volatile keeps each step in order and ahead of the flag test.
    volatile long double product = static_cast<long double>(a) * b;
    volatile long double quotient = product / c;
    volatile double result = static_cast<double>(quotient);
    const int raised = std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
    std::feclearexcept(FE_ALL_EXCEPT);
    if (raised & FE_INVALID)
        throw EInvalidOp();
    if (raised & FE_DIVBYZERO)
        throw EZeroDivide();
    if (raised & FE_OVERFLOW)
        throw EOverflow();
    return result;
}

} // namespace vcl
