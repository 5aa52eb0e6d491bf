// Validity of the exact boolean on large curved operands: unions, differences and
// intersections of sphere pairs, crossing torus pairs and tori through spheres, of 200k to 1M
// triangles together and at several offsets. Each result, outside the timed run, must be a
// closed solid without duplicate or zero-area triangles whose triangles cross none of the
// others after the cut points went onto the grid (the exact intersection marker on a copy),
// with union + intersection and difference + intersection keeping the operands' volumes.
// The time is the boolean's alone.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "kernel/boolean/tests/SolidTestSupport.h"
#include "kernel/mesh/core/MStlBase.h"

namespace {

using solid_test::Combine;
using solid_test::kDifference;
using solid_test::kIntersection;
using solid_test::kUnion;
using solid_test::Op;

enum Kind { kSpheres, kCrossingTori, kTorusThroughSphere };

struct Case {
    Kind kind;
    int triangles;          // both operands together, about
    double offset, dy, dz;  // where the second operand stands, in units of the first's radius
};

// Offsets from nearly concentric spheres (whose surfaces cut at a shallow angle) over a deep
// overlap to a shallow cut, off every axis so that no cut is special.
const double kOffsets[][3] = {{0.03, -13797, 7135}, {0.05, 13543, 1302}, {0.37, 19449, 11743}, {0.5, 3000, 1700},
                              {0.77, -4113, 11433}, {1.2, -15000, 9000},  {1.7, -4060, 13665}};
const int kSizes[] = {200000, 500000, 1000000};

std::vector<Case> Cases()
{
    std::vector<Case> cases;
    for (int size : kSizes) {
        for (const auto& o : kOffsets)
            cases.push_back({kSpheres, size, o[0], o[1], o[2]});
    }
    for (int size : {200000, 1000000}) {
        for (int o = 0; o < 3; ++o) {
            cases.push_back({kCrossingTori, size, 0.01 + 0.1 * o, kOffsets[o][1] / 4, kOffsets[o][2] / 4});
            cases.push_back({kTorusThroughSphere, size, 0.4 + 0.3 * o, kOffsets[o + 4][1], kOffsets[o + 4][2]});
        }
    }
    return cases;
}

void MakeOperands(const Case& c, MStlBase& a, MStlBase& b)
{
    switch (c.kind) {
    case kSpheres: {
        // 4 s^2 triangles for s stacks.
        const int stacks = int(std::sqrt(c.triangles / 8.0));
        solid_test::AddSphere(a, 0, 0, 0, 100000, 2 * stacks, stacks);
        solid_test::AddSphere(b, 100000 * c.offset, c.dy, c.dz, 97000, 2 * stacks + 1, stacks + 1);
        break;
    }
    case kCrossingTori: {
        // 6 k^2 triangles for k tube segments; the second torus stands upright near the
        // first's axis, its tube through the first's tube on both sides.
        const int k = int(std::sqrt(c.triangles / 12.0));
        solid_test::AddTorus(a, 0, 0, 0, 100000, 30000, 3 * k, k);
        solid_test::AddTorusAroundY(b, 100000 * c.offset, c.dy, c.dz, 97000, 29000, 3 * k + 1, k + 1);
        break;
    }
    case kTorusThroughSphere: {
        const int k = int(std::sqrt(c.triangles / 12.0));
        const int stacks = int(std::sqrt(c.triangles / 8.0));
        solid_test::AddTorus(a, 0, 0, 0, 100000, 30000, 3 * k, k);
        solid_test::AddSphere(b, 100000 * c.offset, c.dy, c.dz, 60000, 2 * stacks + 1, stacks);
        break;
    }
    }
}

// Runs the three operations of one case; each result is checked, the volumes together.
void BM_Validity(benchmark::State& state, Case c)
{
    double volume[3] = {0, 0, 0}, va = 0, vb = 0;
    long crossing = 0, broken = 0;
    size_t triangles = 0;
    std::string faults;
    for (auto _ : state) {
        for (Op op : {kUnion, kDifference, kIntersection}) {
            state.PauseTiming();
            MStlBase a, b;
            MakeOperands(c, a, b);
            va = double(solid_test::Measure(a).sixVolume) / 6;
            vb = double(solid_test::Measure(b).sixVolume) / 6;
            state.ResumeTiming();
            if (Combine(a, b, op) != 0) {
                state.SkipWithError("boolean failed");
                return;
            }
            state.PauseTiming();
            const solid_test::Shape s = solid_test::Measure(a);
            const long n = solid_test::CountCrossing(a);
            crossing += n;
            if (!s.closed || s.nonManifold || s.duplicates || s.zeroArea || s.triangles == 0 || n != 0) {
                ++broken;
                static const char* const names[] = {"union", "difference", "intersection"};
                faults += std::string(faults.empty() ? "" : "; ") + names[op] + ": " + std::to_string(n) +
                          " crossing, " + std::to_string(s.nonManifold) + " non-manifold, " +
                          std::to_string(s.duplicates) + " duplicate, " + std::to_string(s.zeroArea) +
                          " zero-area" + (s.closed ? "" : ", open");
            }
            state.counters[std::string("crossing_") + "udi"[op]] = double(n);
            volume[op] = double(s.sixVolume) / 6;
            triangles += s.triangles;
            state.ResumeTiming();
        }
    }
    // The rounding moves each cut point by less than a unit: the volumes agree closely.
    const double rel = std::max(std::fabs(volume[kUnion] + volume[kIntersection] - va - vb),
                                std::fabs(volume[kDifference] + volume[kIntersection] - va)) / va;
    state.counters["crossing_triangles"] = double(crossing);
    state.counters["broken_results"] = double(broken);
    state.counters["volume_error"] = rel;
    state.counters["result_triangles"] = double(triangles);
    if (broken)
        state.SkipWithError(("not a valid solid: " + faults).c_str());
    else if (rel > 1e-6)
        state.SkipWithError("volumes of the operations disagree");
}

const bool kRegistered = [] {
    const char* const kinds[] = {"Spheres", "CrossingTori", "TorusThroughSphere"};
    const std::vector<Case> cases = Cases();
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const std::string name = std::string("BM_Validity/") + kinds[c.kind] + "/" + std::to_string(c.triangles) +
                                 "/offset:" + std::to_string(int(std::lround(c.offset * 100)));
        benchmark::RegisterBenchmark(name.c_str(), BM_Validity, c)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

} // namespace
