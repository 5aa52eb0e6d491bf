#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <memory>
#include <random>
#include <vector>
#include "support/MSupport.h"
#include "support/PlaneProfile.h"
#include "support/SupportContext.h"
#include "support/SupportPlane.h"

namespace {

ProfileSpan* Span(float x1, float x2, float lower1, float lower2, float upper1, float upper2, uint32_t marks = 0)
{
    ProfileSpan* s = TakeSpan();
    *s = ProfileSpan{marks, x1, x2, lower1, lower2, upper1, upper2};
    return s;
}

struct Row {
    float x1, x2, lower1, lower2, upper1, upper2;
    bool operator==(const Row&) const = default;
};

std::vector<Row> Rows(const PlaneProfile& p)
{
    std::vector<Row> out;
    for (const ProfileSpan* s : p.Spans())
        out.push_back({s->x1, s->x2, s->lower1, s->lower2, s->upper1, s->upper2});
    return out;
}

// The search the profile's own must agree with: from the first span on.
const ProfileSpan* ScanFromFirst(const PlaneProfile& p, float x)
{
    for (const ProfileSpan* s : p.Spans())
        if (s->x2 >= x)
            return s;
    return nullptr;
}

TEST(PlaneProfiles, SplittingOutsideTheOpenRangeDoesNothing)
{
    PlaneProfile p;
    InsertSpanOrdered(Span(0, 1, 0, 10, 50, 70), nullptr, p);
    for (float x : {0.0f, 1.0f, -0.5f, 1.5f}) {
        EXPECT_EQ(SplitAt(p, nullptr, x), nullptr) << x;
        EXPECT_EQ(p.Count(), 1u) << x;
    }
}

TEST(PlaneProfiles, TwoStackedSpansSplitIntoFourInKeyOrder)
{
    PlaneProfile p;
    InsertSpanOrdered(Span(0, 1, 100, 200, 300, 400, 0x0305), nullptr, p);
    InsertSpanOrdered(Span(0, 1, 0, 20, 40, 60), nullptr, p);
    ProfileSpan* lowest = p.First();
    EXPECT_EQ(SplitAt(p, nullptr, 0.5f), lowest);
    EXPECT_EQ(Rows(p), (std::vector<Row>{{0, 0.5f, 0, 10, 40, 50},
                                         {0, 0.5f, 100, 150, 300, 350},
                                         {0.5f, 1, 10, 20, 50, 60},
                                         {0.5f, 1, 150, 200, 350, 400}}));
    // The right part keeps the marks of the span it came from.
    EXPECT_EQ(p.At(3)->marks, 0x0305u);
    // A split where every span already ends changes nothing.
    EXPECT_EQ(SplitAt(p, nullptr, 0.5f), nullptr);
    EXPECT_EQ(p.Count(), 4u);
}

TEST(PlaneProfiles, OrderedInsertionGoesBeforeEqualKeys)
{
    PlaneProfile p;
    ProfileSpan* a = Span(0, 1, 5, 5, 9, 9);
    ProfileSpan* b = Span(0, 1, 5, 5, 8, 8);
    InsertSpanOrdered(a, nullptr, p);
    InsertSpanOrdered(b, a, p);
    EXPECT_EQ(p.First(), b);
    EXPECT_EQ(p.Next(b), a);
    EXPECT_EQ(RemoveSpan(p, b, true), a);
    EXPECT_EQ(RemoveSpan(p, a, true), nullptr);
    EXPECT_TRUE(p.Empty());
}

TEST(PlaneProfiles, FindSpanAgreesWithAScanFromTheFirstSpan)
{
    std::mt19937 random(104);
    std::uniform_real_distribution<float> where(-0.1f, 1.1f);
    for (int round = 0; round < 20; ++round) {
        PlaneProfile p;
        InsertSpanOrdered(Span(0, 1, 0, 0, 100, 100), nullptr, p);
        if (round % 2)
            InsertSpanOrdered(Span(0, 1, 200, 300, 400, 500), nullptr, p);
        for (int step = 0; step < 200; ++step) {
            const float x = where(random);
            if (step % 3 == 0)
                SplitAt(p, nullptr, x);
            ASSERT_EQ(FindSpan(p, x), ScanFromFirst(p, x)) << round << " " << step << " " << x;
        }
        // Past the last span there is none.
        EXPECT_EQ(FindSpan(p, 1.01f), nullptr);
        // Spans out of order (put straight behind the first) still find as the scan does.
        InsertSpanAfter(Span(0.9f, 0.95f, 0, 0, 1, 1), p.First(), p);
        for (float x : {0.0f, 0.3f, 0.92f, 0.99f, 1.0f})
            EXPECT_EQ(FindSpan(p, x), ScanFromFirst(p, x)) << x;
    }
}

TEST(PlaneProfiles, LongProfilesKeepTheirOrderAcrossChunks)
{
    PlaneProfile p;
    InsertSpanOrdered(Span(0, 1, 0, 0, 100, 100), nullptr, p);
    InsertSpanOrdered(Span(0, 1, 200, 200, 300, 300), nullptr, p);
    constexpr int kRanges = 700;
    std::vector<int> cuts;
    for (int k = 1; k < kRanges; ++k)
        cuts.push_back(k);
    std::mt19937 random(7);
    std::shuffle(cuts.begin(), cuts.end(), random);
    for (int k : cuts)
        ASSERT_NE(SplitAt(p, nullptr, float(k) / kRanges), nullptr) << k;
    ASSERT_EQ(p.Count(), size_t(2 * kRanges));
    std::vector<ProfileSpan*> order;
    for (ProfileSpan* s : p.Spans())
        order.push_back(s);
    ASSERT_EQ(order.size(), p.Count());
    for (size_t i = 0; i < order.size(); ++i) {
        const int range = int(i / 2);
        EXPECT_EQ(order[i]->x1, range == 0 ? 0.0f : float(range) / kRanges) << i;
        EXPECT_EQ(order[i]->lower1, i % 2 ? 200 : 0) << i;
        EXPECT_EQ(p.At(i), order[i]);
        EXPECT_EQ(p.IndexOf(order[i]), i);
        EXPECT_EQ(p.Next(order[i]), i + 1 < order.size() ? order[i + 1] : nullptr);
    }
    std::uniform_real_distribution<float> where(0.0f, 1.0f);
    for (int step = 0; step < 500; ++step) {
        const float x = where(random);
        EXPECT_EQ(FindSpan(p, x), ScanFromFirst(p, x)) << x;
    }
    // Removing gives the span that followed, across chunk ends too.
    for (size_t i = 0; i < order.size(); i += 3) {
        ProfileSpan* next = i + 1 < order.size() ? order[i + 1] : nullptr;
        EXPECT_EQ(RemoveSpan(p, order[i], true), next) << i;
    }
    EXPECT_EQ(p.Count(), order.size() - (order.size() + 2) / 3);
    for (int step = 0; step < 500; ++step) {
        const float x = where(random);
        EXPECT_EQ(FindSpan(p, x), ScanFromFirst(p, x)) << x;
    }
}

TEST(PlaneProfiles, InterpolationAndCrossings)
{
    EXPECT_FLOAT_EQ(InterpolateHeight(nullptr, -1, 0.25f, 0, 100, 1, 200), 125);
    // A line without extent has one height.
    EXPECT_FLOAT_EQ(InterpolateHeight(nullptr, -1, 0.5f, 0.5f, 7, 0.5f, 9), 7);

    // An angled plane that narrows downwards weights the heights by its lengths.
    MSupport support(nullptr);
    MSupportSurface* surface = support.NewSurface(1);
    auto plane = std::make_unique<SupportPlane>();
    MakePlaneLine(*plane, 0, 0, 1000, 0);
    AngledTransformation t;
    t.Active = true;
    t.Top = 200;
    t.Bottom = 0;
    t.ReferenceHeight = 200;
    t.DraftShift[0] = -5000; // half the width at the bottom
    SetAngledTransformation(*plane, t);
    SupportPlane* p = surface->planes.Append(std::move(plane));
    const float plain = InterpolateHeight(nullptr, 0, 0.5f, 0, 0, 1, 200);
    const float weighted = InterpolateHeight(p, -1, 0.5f, 0, 0, 1, 200);
    EXPECT_FLOAT_EQ(plain, 100);
    // The line is 500 long at height 0 and 1000 at 200: the weight is 2.
    EXPECT_NEAR(weighted, 200.0 / 3, 1e-3);
    EXPECT_FLOAT_EQ(InterpolateHeight(p, 0, 0.5f, 0, 0, 1, 200), plain);

    ProfileSpan span{0, 0, 1, 0, 100, 200, 200};
    PlaneSegment rising{0, 0, 0, 1, -50, 150};
    EXPECT_FLOAT_EQ(LowerCrossing(rising, span), 0.5f);
    PlaneSegment parallel{0, 0, 0, 1, 10, 110};
    EXPECT_EQ(LowerCrossing(parallel, span), FLT_MAX);
    PlaneSegment flat{0, 0, 0, 1, 150, 150};
    EXPECT_EQ(UpperCrossing(flat, span), FLT_MAX);
    const ProfileSpan risingTop{0, 0, 1, 0, 100, 100, 200};
    EXPECT_FLOAT_EQ(UpperCrossing(flat, risingTop), 0.5f);

    PlaneSegment backwards{0, 0, 0.8f, 0.2f, 5, 1};
    NormaliseSegment(backwards);
    EXPECT_FLOAT_EQ(backwards.x1, 0.2f);
    EXPECT_FLOAT_EQ(backwards.z1, 1);
    PlaneSegment vertical{0, 0, 0.5f, 0.5f, 9, 3};
    NormaliseSegment(vertical);
    EXPECT_FLOAT_EQ(vertical.z1, 3);
}

TEST(PlaneProfiles, ThePoolGoesWithTheLastSupportAndComesBack)
{
    ShutdownSupports();
    SpanPool& pool = GetSpanPool();
    {
        auto support = std::make_unique<MSupport>(nullptr);
        auto plane = std::make_unique<SupportPlane>();
        InsertSpanOrdered(TakeSpan(), nullptr, plane->profile);
        support->NewSurface(1)->planes.Append(std::move(plane));
        EXPECT_GE(pool.BlockCount(), 1u);
        EXPECT_EQ(pool.FreeCount(), pool.BlockCount() * SpanPool::kBlockSpans - pool.SpansOut());
    }
    ASSERT_TRUE(GetSupportContext().allSupports.empty());
    EXPECT_EQ(pool.BlockCount(), 0u);
    EXPECT_EQ(pool.FreeCount(), 0u);
    ProfileSpan* s = TakeSpan();
    EXPECT_EQ(pool.BlockCount(), 1u);
    EXPECT_EQ(pool.FreeCount(), SpanPool::kBlockSpans - 1);
    EXPECT_EQ(s->Marks0() | s->Marks1(), 0);
    pool.Give(s);

    // A profile outside any support keeps its spans past the last support: the blocks go
    // once they are back.
    PlaneProfile held;
    InsertSpanOrdered(TakeSpan(), nullptr, held);
    {
        MSupport passing(nullptr);
    }
    EXPECT_EQ(pool.BlockCount(), 1u);
    ReleaseSpans(held);
    EXPECT_EQ(pool.BlockCount(), 0u);
}

TEST(PlaneProfiles, SpansAreTakenFirstInFirstOut)
{
    ProfileSpan* a = TakeSpan();
    ProfileSpan* b = TakeSpan();
    a->marks = b->marks = 0x00FFFFFFu;
    GetSpanPool().Give(b);
    GetSpanPool().Give(a);
    // Spans earlier tests gave back come out first; a is the last of them all.
    const size_t waiting = GetSpanPool().FreeCount();
    std::vector<ProfileSpan*> taken;
    for (size_t i = 0; i < waiting + 2 && (taken.empty() || (taken.back() != a)); ++i)
        taken.push_back(TakeSpan());
    ASSERT_GE(taken.size(), 2u);
    EXPECT_EQ(taken[taken.size() - 2], b);
    EXPECT_EQ(taken.back(), a);
    // Both mark bytes cleared, the third kept.
    EXPECT_EQ(a->marks, 0x00FF0000u);
    for (ProfileSpan* s : taken)
        GetSpanPool().Give(s);
}

} // namespace
