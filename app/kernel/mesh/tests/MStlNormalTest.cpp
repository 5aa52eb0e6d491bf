// A triangle's stored normal must not depend on how it is computed: the float normal of
// integer corners is the extended-precision unit cross product rounded once to float.
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include "kernel/mesh/elements/MStlElements.h"

namespace {

// The rule worked out independently: exact integer cross product, extended precision for
// the length and the quotients, then float.
bool Reference(const int32_t a[3], const int32_t b[3], const int32_t c[3], float out[3])
{
    __int128 u[3], v[3];
    for (int i = 0; i < 3; ++i) {
        u[i] = __int128(b[i]) - a[i];
        v[i] = __int128(c[i]) - a[i];
    }
    const long double n[3] = {(long double)(u[1]) * (long double)(v[2]) - (long double)(u[2]) * (long double)(v[1]),
                              (long double)(u[2]) * (long double)(v[0]) - (long double)(u[0]) * (long double)(v[2]),
                              (long double)(u[0]) * (long double)(v[1]) - (long double)(u[1]) * (long double)(v[0])};
    const long double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (!(len > 0)) {
        out[0] = out[1] = out[2] = 0.0f;
        return false;
    }
    for (int i = 0; i < 3; ++i)
        out[i] = float(n[i] / len);
    return true;
}

struct Family {
    const char* name;
    int64_t spread; // corners within this distance of a random centre
    int64_t centre; // centres within +-this
};

TEST(StlNormal, SameFloatsAsTheExtendedPrecisionRule)
{
    // Small and large triangles, sides both sides of 2^26, far from and near the origin,
    // and slivers whose corners nearly line up.
    const Family families[] = {
        {"tiny", 4, 1000},
        {"small", 5000, 2000000},
        {"below 2^26", (int64_t(1) << 25) - 1, 100000000},
        {"beyond 2^26", int64_t(1) << 28, 1000000000},
        {"near the limits", int64_t(1) << 30, int64_t(1) << 30},
    };
    std::mt19937_64 random(12345);
    for (const Family& f : families) {
        std::uniform_int_distribution<int64_t> centre(-f.centre, f.centre), spread(-f.spread, f.spread);
        auto clamp = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
        int mismatches = 0;
        for (int n = 0; n < 100000 && mismatches < 5; ++n) {
            int32_t c[9];
            const int64_t o[3] = {centre(random), centre(random), centre(random)};
            for (int k = 0; k < 9; ++k)
                c[k] = clamp(o[k % 3] + spread(random));
            if (n % 4 == 0) // a sliver: the third corner near the middle of the first side
                for (int i = 0; i < 3; ++i)
                    c[6 + i] = clamp((int64_t(c[i]) + c[3 + i]) / 2 + spread(random) / 1000);
            float got[3], want[3];
            const bool gotOk = CalculateStlNormal(c, c + 3, c + 6, got);
            const bool wantOk = Reference(c, c + 3, c + 6, want);
            if (gotOk != wantOk || std::memcmp(got, want, sizeof got) != 0) {
                ++mismatches;
                ADD_FAILURE() << f.name << ": (" << c[0] << "," << c[1] << "," << c[2] << ") (" << c[3] << "," << c[4]
                              << "," << c[5] << ") (" << c[6] << "," << c[7] << "," << c[8] << ") gives " << got[0]
                              << " " << got[1] << " " << got[2] << ", expected " << want[0] << " " << want[1] << " "
                              << want[2];
            }
        }
    }
}

TEST(StlNormal, CollinearAndCoincidentCornersHaveNone)
{
    const int32_t cases[][9] = {
        {0, 0, 0, 10, 10, 10, 20, 20, 20},
        {5, 5, 5, 5, 5, 5, 7, 8, 9},
        {-100000000, 3, 3, 0, 3, 3, 100000000, 3, 3},
    };
    for (const auto& c : cases) {
        float n[3] = {1, 1, 1};
        EXPECT_FALSE(CalculateStlNormal(c, c + 3, c + 6, n));
        EXPECT_EQ(n[0], 0.0f);
        EXPECT_EQ(n[1], 0.0f);
        EXPECT_EQ(n[2], 0.0f);
    }
}

} // namespace
