/*
 * Builds closed contours over six shared points and checks how their records group into runs with
 * the same partner border. A record stands for the segment from its point to the next, and its
 * partner runs along the same segment the other way on another contour. Each case adds its
 * contours before asking for partners, because a new contour can change the partners of those
 * already there.
 */
#include <gtest/gtest.h>
#include <vector>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/features/MStlPartnerRuns.h"

namespace {

// Contours on borders that track partners, built point by point.
struct Fixture {
    MStlBase mesh;
    // The borders take the address of mesh, so mesh has to be declared before them: members are
    // built in declaration order and destroyed in reverse.
    MStlSurfaceBorder a{&mesh, true, true}, b{&mesh, true, true}, c{&mesh, true, true};
    std::vector<MStlPoint*> p;

    Fixture()
    {
        for (int i = 0; i < 6; ++i)
            p.push_back(mesh.AddPoint(i * 10, (i % 2) * 10, 0));
    }
    MStlSurfaceBorderContour* Contour(MStlSurfaceBorder& border, std::vector<int> points)
    {
        MStlSurfaceBorderContour* contour = border.AddContour(nullptr);
        for (int i : points)
            contour->AppendPoint(p[size_t(i)]);
        return contour;
    }
    static MStlContourPoint* Record(MStlSurfaceBorderContour* contour, int i)
    {
        MStlContourPoint* r = contour->GetFirst();
        while (i-- > 0)
            r = r->next;
        return r;
    }
};

} // namespace

TEST(MStlPartnerRuns, OnePartnerBorderAllRoundIsTheWholeContour)
{
    Fixture f;
    MStlSurfaceBorderContour* ring = f.Contour(f.a, {0, 1, 2});
    f.Contour(f.b, {2, 1, 0}); // every segment of the ring, the other way
    for (int i = 0; i < 3; ++i) {
        MStlContourPoint* r = Fixture::Record(ring, i);
        EXPECT_EQ(GetPartnerBorder(r), &f.b);
        const MStlPartnerRun run = GetPartnerRun(r);
        EXPECT_TRUE(run.whole);
        EXPECT_EQ(run.start, ring->GetFirst());
        EXPECT_EQ(run.end, ring->GetFirst());
    }
    // With a single run there is no change of border to stop at: the search goes once round,
    // returns false and ends on record 1 again with moved set.
    MStlPartnerRunIterator it{Fixture::Record(ring, 1), false};
    EXPECT_FALSE(NextPartnerRunEnd(it));
    EXPECT_EQ(it.record, Fixture::Record(ring, 1));
    EXPECT_TRUE(it.moved);
}

TEST(MStlPartnerRuns, NoPartnersAtAllIsTheWholeContour)
{
    Fixture f;
    MStlSurfaceBorderContour* ring = f.Contour(f.a, {0, 1, 2, 3});
    const MStlPartnerRun run = GetPartnerRun(Fixture::Record(ring, 2));
    EXPECT_TRUE(run.whole);
    EXPECT_EQ(run.start, ring->GetFirst());
    EXPECT_EQ(run.end, ring->GetFirst());
    MStlPartnerRunIterator it{Fixture::Record(ring, 2), false};
    EXPECT_FALSE(PreviousPartnerRunStart(it));
}

TEST(MStlPartnerRuns, RunsSplitWhereThePartnerBorderChanges)
{
    // Records 0-1 partnered on b, 2-3 on c, 4-5 without partner.
    Fixture f;
    MStlSurfaceBorderContour* ring = f.Contour(f.a, {0, 1, 2, 3, 4, 5});
    f.Contour(f.b, {2, 1, 0});
    f.Contour(f.c, {4, 3, 2});
    MStlContourPoint* r[6];
    for (int i = 0; i < 6; ++i)
        r[i] = Fixture::Record(ring, i);
    const MStlSurfaceBorder* expected[6] = {&f.b, &f.b, &f.c, &f.c, nullptr, nullptr};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(GetPartnerBorder(r[i]), expected[i]) << i;

    struct Case {
        int from, start, end;
    };
    // The end is the record after the first one of the next run.
    const Case cases[] = {{0, 0, 3}, {1, 0, 3}, {2, 2, 5}, {3, 2, 5}, {4, 4, 1}, {5, 4, 1}};
    for (const Case& k : cases) {
        const MStlPartnerRun run = GetPartnerRun(r[k.from]);
        EXPECT_FALSE(run.whole) << k.from;
        EXPECT_EQ(run.start, r[k.start]) << k.from;
        EXPECT_EQ(run.end, r[k.end]) << k.from;
    }

    MStlPartnerRunIterator it{r[1], false};
    EXPECT_TRUE(NextPartnerRunEnd(it));
    EXPECT_EQ(it.record, r[2]);
    // Record 0 already starts a run, since record 5 before it has no partner, so the search stops
    // without a step and leaves moved false.
    MStlPartnerRunIterator back{r[0], true};
    EXPECT_TRUE(PreviousPartnerRunStart(back));
    EXPECT_EQ(back.record, r[0]);
    EXPECT_FALSE(back.moved);
}

TEST(MStlPartnerRuns, StalePartnersAreFoundAgain)
{
    Fixture f;
    MStlSurfaceBorderContour* ring = f.Contour(f.a, {0, 1, 2});
    MStlContourPoint* r = ring->GetFirst();
    EXPECT_EQ(GetPartnerBorder(r), nullptr);
    // A new contour running 1 -> 0 clears the flag of the record along 0 -> 1.
    f.Contour(f.c, {1, 0});
    EXPECT_FALSE(r->partnerValid);
    EXPECT_EQ(GetPartnerBorder(r), &f.c);
    EXPECT_TRUE(r->partnerValid);
}
