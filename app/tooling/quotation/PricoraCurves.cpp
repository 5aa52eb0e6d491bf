// The curves and tables of the tool cost model.
#include "tooling/quotation/PricoraCurves.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>

namespace {

// One corner of a piecewise linear price curve. The tables must be sorted by rising area, because
// PriceTableLookup stops at the first point that is not below the area.
struct PricoraPricePoint {
    double area;
    double price;
};

constexpr PricoraPricePoint kPricoraBlockPrices[] = {
    {1, 272},     {16, 318},    {40, 409},    {60, 454},    {100, 590},   {160, 771},
    {225, 1452},  {400, 2042},  {625, 2269},  {900, 3176},  {1225, 4084}, {1600, 4991},
    {2025, 5899}, {2500, 6806}, {3000, 7714}, {3500, 8622}, {4000, 9529}, {4500, 10437},
    {5000, 12932}, {6000, 14657}, {7000, 16381}, {8000, 18106}, {9000, 19830}};

constexpr PricoraPricePoint kPricoraSizePrices[] = {
    {1, 227},     {16, 317},    {40, 363},    {100, 454},   {225, 545},   {400, 727},
    {625, 908},   {900, 1135},  {1225, 1361}, {1600, 1589}, {2025, 1815}, {2500, 2043},
    {3000, 2270}, {3500, 2496}, {4000, 2724}, {4500, 2950}, {5000, 3881}, {6000, 4312},
    {7000, 4743}, {8000, 5175}, {9000, 5606}};

// Grid positions for the rows of kPricoraHours; the next line holds those of its columns. Both
// must rise strictly, since neighbouring differences are divisors.
constexpr double kPricoraHourAreas[4] = {1, 600, 1250, 2500};
constexpr double kPricoraHourComplexities[4] = {9, 20, 40, 51};
// [table][complexity column][area row]
constexpr double kPricoraHours[4][4][4] = {
    {{3, 8, 12, 19}, {9, 23, 34, 47}, {21, 39, 54, 72}, {37, 55, 70, 88}},
    {{8, 13, 17, 24}, {27, 30, 41, 54}, {31, 49, 64, 82}, {47, 65, 80, 98}},
    {{13, 18, 22, 28}, {24, 37, 48, 61}, {40, 58, 73, 91}, {56, 74, 89, 107}},
    {{23, 28, 32, 38}, {39, 52, 63, 76}, {60, 78, 93, 111}, {76, 94, 109, 127}}};

constexpr double kPricoraSizeClassFactors[11] = {50, 65, 85, 100, 115, 130, 140, 150, 160, 180, 160};

// The first of 1, 2, 3 whose grid value is not below v, else 3.
int PricoraSegment(const double (&grid)[4], double v)
{
    // The result is the upper index of a segment. Values below the first grid point also get 1 and
    // values above the last get 3, which is how the callers come to extrapolate.
    for (int i = 1; i < 3; ++i)
        if (v <= grid[i])
            return i;
    return 3;
}

} // namespace

// Requires hi ≠ lo and xh ≠ x0, as both differences are divisors. With lo 0, hi 2, x0 0 and xh 5,
// k is 0.1 and j is 0.5, so x = 5 gives 2 − 1 / 1 = 1.
float PricoraSaturate(double x, double lo, double hi, double x0, double xh)
{
    const double dy = float(hi - lo);
    const double dx = float(xh - x0);
    const double k = float(1.0 / (dy * dx));
    const double j = float((1.0 - x0 / dx) / dy);
    return float(hi - 1.0 / (x * k + j));
}

float PricoraRoundToStep(float x, float step)
{
    if (step == 0.0f)
        return 0.0f;
    const double q = float(double(x) / double(step));
    double r = q >= 0.0 ? std::trunc(q + 0.5) : std::trunc(q - 0.5);
    // A NaN would pass through the clamp, and converting it to an integer is undefined.
    if (std::isnan(r))
        r = 0.0;
    r = std::clamp(r, double(INT32_MIN), double(INT32_MAX));
    return float(double(step) * double(int32_t(r)));
}

float PricoraHourTable(float a, float b, int t)
{
    t = std::clamp(t, 0, 3);
    const double ap = std::max(double(a), 1.0);
    const double bp = b;
    const int i = PricoraSegment(kPricoraHourAreas, ap);
    const int j = PricoraSegment(kPricoraHourComplexities, bp);
    const double* ra = kPricoraHourAreas;
    const double* rb = kPricoraHourComplexities;
    // Interpolates over the area within one complexity column; the two results are then
    // interpolated over the complexity. Table 0 at area 925 gives 10 and 28.5 in the first two
    // columns, and complexity 14.5, halfway between 9 and 20, gives 19.25.
    auto row = [&](int column) {
        const double* v = kPricoraHours[t][column];
        return double(float(double(float(v[i - 1] * (ra[i] - ap) + v[i] * (ap - ra[i - 1]))) / (ra[i] - ra[i - 1])));
    };
    const double p0 = row(j - 1);
    const double p1 = row(j);
    return float(double(float((bp - rb[j - 1]) * p1 + (rb[j] - bp) * p0)) / (rb[j] - rb[j - 1]));
}

namespace quotation {

float SaturateFrom(double x, double hi, double x0, double xh)
{
    // Left of x0 the curve turns negative and runs into a pole, so it is not evaluated there.
    return x < x0 ? 0.0f : PricoraSaturate(x, 0.0, hi, x0, xh);
}

float PriceTableLookup(bool blockTable, float area)
{
    const PricoraPricePoint* points = blockTable ? kPricoraBlockPrices : kPricoraSizePrices;
    const size_t n = blockTable ? std::size(kPricoraBlockPrices) : std::size(kPricoraSizePrices);
    const double m = area;
    size_t i = 0;
    while (i < n && !(m <= points[i].area))
        ++i;
    // Beyond the table the last segment goes on: a block area of 10000 gives 19830 + 1724 = 21554.
    if (i == n)
        i = n - 1;
    const double hi = points[i].area;
    // The first segment starts at an implied point of area 0 and price 0, so a block area of 0.5
    // costs 136. Between points the price is linear: 50 lies midway between 409 and 454 and gives
    // 431.5.
    const double lo = i == 0 ? 0.0 : points[i - 1].area;
    const double plo = i == 0 ? 0.0 : points[i - 1].price;
    return float(double(float(points[i].price * (m - lo) + plo * (hi - m))) / (hi - lo));
}

float SizeClassFactor(int sizeClass)
{
    return float(kPricoraSizeClassFactors[std::clamp(sizeClass, 0, 10)]);
}

} // namespace quotation
