// Stands in for the math.h of the Windows C runtime (UCRT). Wine's lacks erfc and the long double
// functions that libc++'s <cmath> names: MSVC's long double is double, and UCRT's math.h defines
// them inline in C++ as these do.
#pragma once
#include_next <math.h>

#ifdef __cplusplus
extern "C" {
double __cdecl erfc(double x);
float __cdecl erfcf(float x);
}

#define FSV_LONG_DOUBLE_1(name) \
    inline long double name##l(long double x) { return name(static_cast<double>(x)); }
#define FSV_LONG_DOUBLE_2(name) \
    inline long double name##l(long double x, long double y) \
    { return name(static_cast<double>(x), static_cast<double>(y)); }
FSV_LONG_DOUBLE_1(acos) FSV_LONG_DOUBLE_1(asin) FSV_LONG_DOUBLE_1(atan) FSV_LONG_DOUBLE_2(atan2)
FSV_LONG_DOUBLE_1(ceil) FSV_LONG_DOUBLE_1(cos) FSV_LONG_DOUBLE_1(cosh) FSV_LONG_DOUBLE_1(exp)
FSV_LONG_DOUBLE_1(fabs) FSV_LONG_DOUBLE_1(floor) FSV_LONG_DOUBLE_2(fmod) FSV_LONG_DOUBLE_1(log)
FSV_LONG_DOUBLE_1(log10) FSV_LONG_DOUBLE_2(pow) FSV_LONG_DOUBLE_1(sin) FSV_LONG_DOUBLE_1(sinh)
FSV_LONG_DOUBLE_1(sqrt) FSV_LONG_DOUBLE_1(tan) FSV_LONG_DOUBLE_1(tanh) FSV_LONG_DOUBLE_1(acosh)
FSV_LONG_DOUBLE_1(asinh) FSV_LONG_DOUBLE_1(atanh) FSV_LONG_DOUBLE_1(cbrt) FSV_LONG_DOUBLE_1(erf)
FSV_LONG_DOUBLE_1(erfc) FSV_LONG_DOUBLE_1(exp2) FSV_LONG_DOUBLE_1(expm1) FSV_LONG_DOUBLE_2(fdim)
FSV_LONG_DOUBLE_2(fmax) FSV_LONG_DOUBLE_2(fmin) FSV_LONG_DOUBLE_2(hypot) FSV_LONG_DOUBLE_1(lgamma)
FSV_LONG_DOUBLE_1(log1p) FSV_LONG_DOUBLE_1(log2) FSV_LONG_DOUBLE_1(logb) FSV_LONG_DOUBLE_1(nearbyint)
FSV_LONG_DOUBLE_2(nextafter) FSV_LONG_DOUBLE_2(remainder) FSV_LONG_DOUBLE_1(tgamma)
#undef FSV_LONG_DOUBLE_1
#undef FSV_LONG_DOUBLE_2
inline long double frexpl(long double x, int *e) { return frexp(static_cast<double>(x), e); }
inline long double ldexpl(long double x, int e) { return ldexp(static_cast<double>(x), e); }
inline long double scalbnl(long double x, int e) { return scalbn(static_cast<double>(x), e); }
inline long double scalblnl(long double x, long e) { return scalbln(static_cast<double>(x), e); }
inline int ilogbl(long double x) { return ilogb(static_cast<double>(x)); }
inline long double modfl(long double x, long double *i)
{
    double whole;
    const double fraction = modf(static_cast<double>(x), &whole);
    *i = whole;
    return fraction;
}
inline long double remquol(long double x, long double y, int *q)
{
    return remquo(static_cast<double>(x), static_cast<double>(y), q);
}
inline double nexttoward(double x, long double y) { return nextafter(x, static_cast<double>(y)); }
inline float nexttowardf(float x, long double y) { return nextafterf(x, static_cast<float>(y)); }
inline long double nexttowardl(long double x, long double y) { return nextafter(static_cast<double>(x), static_cast<double>(y)); }
#endif
