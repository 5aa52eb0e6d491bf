#include <gtest/gtest.h>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/regions/MStlGrowBorder.h"

// The split and merge searches find the border point a mesh point stands on through a
// per-point map; here they are checked against walking the contours, on regions whose
// rings pass through points several times.
namespace {

using Point = MStlBorderPoint;
using Contour = MStlBorderContour;

class CheckingGrowBorder : public MStlGrowBorder {
public:
    explicit CheckingGrowBorder(uint32_t refuseOneIn) : m_refuseOneIn(refuseOneIn) {}

    bool CanTake(MStlTriangle* t) override
    {
        // A fixed pseudo-random refusal per triangle pinches the rings.
        if (m_refuseOneIn != 0) {
            uint64_t h = reinterpret_cast<uintptr_t>(t) * 0x9E3779B97F4A7C15ull;
            if ((h >> 40) % m_refuseOneIn == 0)
                return false;
        }
        return MStlGrowBorder::CanTake(t);
    }

    bool FindCandidate() override
    {
        const bool found = MStlGrowBorder::FindCandidate();
        if (m_thirdPoint && m_currentPoint && m_currentContour && m_thirdPoint->state != 0) {
            Point* later = WalkLater(m_thirdPoint);
            Contour* expectedContour = nullptr;
            Point* any = WalkAny(m_thirdPoint, expectedContour);
            Contour* contour = nullptr;
            EXPECT_EQ(FindLaterInContour(m_thirdPoint), later);
            EXPECT_EQ(FindInAnyContour(m_thirdPoint, contour), any);
            EXPECT_EQ(contour, expectedContour);
            ++checked;
            if (CountOn(m_thirdPoint) > 1)
                ++several;
            if (m_case == CASE_SPLIT)
                ++splits;
            if (m_case == CASE_MERGE)
                ++merges;
        }
        return found;
    }

    int checked = 0, several = 0, splits = 0, merges = 0;

private:
    Point* WalkLater(const MStlPoint* r) const
    {
        Point* f = Contour::Next(Contour::Next(m_currentPoint));
        for (uint32_t i = 0; i < m_currentContour->pointCount && f != m_currentPoint; ++i, f = Contour::Next(f))
            if (f->data.point == r)
                return f;
        return nullptr;
    }
    Point* WalkAny(const MStlPoint* r, Contour*& contour) const
    {
        contour = nullptr;
        for (Contour* c = head; c; c = c->next) {
            if (c == m_currentContour)
                continue;
            Point* x = c->head;
            for (uint32_t i = 0; i < c->pointCount; ++i, x = Contour::Next(x))
                if (x->data.point == r) {
                    contour = c;
                    return x;
                }
        }
        return nullptr;
    }
    int CountOn(const MStlPoint* r) const
    {
        int n = 0;
        for (Contour* c = head; c; c = c->next) {
            Point* x = c->head;
            for (uint32_t i = 0; i < c->pointCount; ++i, x = Contour::Next(x))
                n += x->data.point == r ? 1 : 0;
        }
        return n;
    }

    uint32_t m_refuseOneIn;
};

// An n x n grid with jittered points and a share of its squares left out (holes).
void AddHoledGrid(MStlBase& m, int n, std::mt19937& random, int holeOneIn)
{
    std::uniform_int_distribution<int32_t> jitter(-3, 3);
    std::vector<MStlPoint*> grid;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
            grid.push_back(m.AddPoint(i * 10 + jitter(random), j * 10 + jitter(random), 0, true));
    auto at = [&](int i, int j) { return grid[size_t(j * (n + 1) + i)]; };
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            if (holeOneIn && random() % holeOneIn == 0)
                continue;
            m.AddTriangle(at(i, j), at(i + 1, j), at(i + 1, j + 1));
            m.AddTriangle(at(i, j), at(i + 1, j + 1), at(i, j + 1));
        }
}

// A torus of u x v quads, optionally with a share of its squares left out. A region that
// wraps around its tube has two contours on one untaken area, whose fronts then merge.
void AddTorus(MStlBase& m, int u, int v, std::mt19937& random, int holeOneIn)
{
    std::vector<MStlPoint*> grid;
    for (int i = 0; i < u; ++i)
        for (int j = 0; j < v; ++j) {
            const double a = 2 * M_PI * i / u, b = 2 * M_PI * j / v;
            const double big = 50000, small = 20000;
            grid.push_back(m.AddPoint(int32_t(std::lround((big + small * std::cos(b)) * std::cos(a))),
                                      int32_t(std::lround((big + small * std::cos(b)) * std::sin(a))),
                                      int32_t(std::lround(small * std::sin(b))), true));
        }
    auto at = [&](int i, int j) { return grid[size_t((i % u) * v + (j % v))]; };
    for (int i = 0; i < u; ++i)
        for (int j = 0; j < v; ++j) {
            if (holeOneIn && random() % holeOneIn == 0)
                continue;
            m.AddTriangle(at(i, j), at(i + 1, j), at(i + 1, j + 1));
            m.AddTriangle(at(i, j), at(i + 1, j + 1), at(i, j + 1));
        }
}

} // namespace

TEST(MStlGrowBorderSearch, MapAgreesWithWalkingTheContours)
{
    int checked = 0, several = 0, splits = 0, merges = 0;
    struct Setup {
        bool torus;
        int holeOneIn;
        uint32_t refuseOneIn;
    } setups[] = {{false, 7, 0}, {false, 0, 5}, {false, 5, 4}, {true, 0, 0}, {true, 9, 0}, {true, 0, 7}};
    for (const Setup& s : setups)
        for (uint32_t seed = 1; seed <= 3; ++seed) {
            SCOPED_TRACE(testing::Message() << s.torus << " " << s.holeOneIn << " " << s.refuseOneIn << " " << seed);
            std::mt19937 random(seed);
            MStlBase m;
            if (s.torus)
                AddTorus(m, 30, 12, random, s.holeOneIn);
            else
                AddHoledGrid(m, 24, random, s.holeOneIn);
            CheckingGrowBorder g(s.refuseOneIn);
            g.SetMesh(&m);
            g.GrowAll();
            checked += g.checked;
            several += g.several;
            splits += g.splits;
            merges += g.merges;
        }
    // The fixtures reach every branch: splits, merges and points under several border points.
    EXPECT_GT(checked, 1000);
    EXPECT_GT(splits, 10);
    EXPECT_GT(merges, 5);
    EXPECT_GT(several, 10);
}

TEST(MStlGrowBorderSearch, GrowingAgainStartsFromAnEmptyMap)
{
    // Border points from an earlier growth, on another mesh too, are never found.
    std::mt19937 random(9);
    MStlBase a, b;
    AddHoledGrid(a, 12, random, 6);
    AddHoledGrid(b, 12, random, 6);
    CheckingGrowBorder g(0);
    for (MStlBase* m : {&a, &b, &a}) {
        g.SetMesh(m);
        g.GrowAll();
        MStlTriangle* first = nullptr;
        m->ForEachTriangle([&](MStlTriangle* t) {
            if (!first)
                first = t;
        });
        g.Grow(first);
        ClearGrowState(g, true);
    }
    EXPECT_GT(g.checked, 100);
}
