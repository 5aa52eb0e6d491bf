#pragma once
// Rational values n/d (d > 0) of the exact boolean: an enclosing double interval, and exact
// comparisons that try the intervals first and form products only when they overlap.
#include <cstdint>

struct MrtLongInteger;

// An interval [lower, upper] that encloses n/d. Values beyond the double range get an
// infinite side (and tiny ones a side at 0), so that filters leave them to the exact path.
void ComputeRationalBounds(const MrtLongInteger& n, const MrtLongInteger& d, double& lower, double& upper);

// sign(i - n/d); `lower` is a double not above n/d.
int CompareIntegerWithRational(int32_t i, const MrtLongInteger& n, const MrtLongInteger& d, double lower);

// sign(nb/db - na/da) with the intervals of both; the same pair of objects gives 0.
int CompareRationals(const MrtLongInteger& na, const MrtLongInteger& da, const MrtLongInteger& nb,
                     const MrtLongInteger& db, double lowerB, double upperB, double lowerA, double upperA);

namespace MrtExtended {
// tn / (td + 1) one unit in the last place lower and (tn + 1) / td one unit higher, for the
// top words of numerator and denominator (both in 2^31 .. 2^32 - 1).
void TopWordBounds(uint32_t tn, uint32_t td, double& lower, double& upper);
// The integer part of m + 0.5 (m >= 0) or m - 0.5 (m < 0) for m = (lower + upper) / 2,
// saturated to the 32-bit range.
int32_t RoundMidpoint(double lower, double upper);

// The same with exact integer steps; the forms above use them on every target but x86-64,
// where long double is the x87 extended format.
void TopWordBoundsExact(uint32_t tn, uint32_t td, double& lower, double& upper);
int32_t RoundMidpointExact(double lower, double upper);
} // namespace MrtExtended
