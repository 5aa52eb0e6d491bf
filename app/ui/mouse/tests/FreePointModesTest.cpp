// User points deleted only within reach of the pointer, as one undo step the document hears
// of; added on a grid node before any surface; circles through three clicked points lie
// flat at the highest one, and a fourth click starts the next circle.
#include <gtest/gtest.h>

#include "ToolingTestSupport.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "model/scene/database/GridParameters.h"
#include "ui/mouse/tooling/FreePointModes.h"

using P = MMPoint3d<double>;

namespace freepointtest {

// Code and data of each notification heard.
class Heard : public MListener {
public:
    void OnNotify(INotification* n) override
    {
        if (auto* coded = dynamic_cast<CorvanCore::Notifications::Old::Notification*>(n))
            codes.emplace_back(coded->GetCode(), coded->GetData());
    }
    std::vector<std::pair<int32_t, void*>> codes;
};

class FreePoints : public toolingtest::Scene {
protected:
    FreePoints()
    {
        part = view.AddPart(50);
        // A user point at model (20, 20): pixel (170, 130).
        kept = part->GetStl()->AddPoint(20, 20, 0);
        kept->flags = uint8_t(kept->flags | STL_POINT_KEEP);
        notifier.SetEnabled(true);
        notifier.AddListener(&heard);
        heard.SetEnabled(true);
    }
    size_t Kept()
    {
        size_t n = 0;
        for (MStlPoint* q = part->GetStl()->GetPointContainer().GetHead(); q; q = q->Next())
            n += (q->flags & STL_POINT_KEEP) != 0;
        return n;
    }
    MMouseFreePoints* Mode(int subMode)
    {
        auto* mode = Activate<MMouseFreePoints>(MMouseFreePoints::kIndex);
        mode->SetSubMode(subMode);
        mode->SetNotifier(&notifier);
        return mode;
    }

    CorvanCore::Part* part = nullptr;
    MStlPoint* kept = nullptr;
    MNotifier notifier;
    Heard heard;
};

TEST_F(FreePoints, ADeleteClickTakesOnlyAPointWithinTenPixels)
{
    Mode(FreePointSubMode::Delete);
    Click({170 + 8, 130 + 8}); // 11.3 pixels away
    EXPECT_EQ(Kept(), 1u);
    EXPECT_TRUE(Kinds().empty());
    EXPECT_TRUE(heard.codes.empty());

    Click({170 + 6, 130 + 8}); // 10 pixels away
    EXPECT_EQ(Kept(), 0u);
    EXPECT_EQ(Kinds(), std::vector<int32_t>{Operations::OperationDeleteFreePoint::kKind});
    ASSERT_EQ(heard.codes.size(), 1u);
    EXPECT_EQ(heard.codes[0].first, 22);
    EXPECT_EQ(heard.codes[0].second, part->GetStl());
    // Undo brings the point back (the mesh's stored form keeps no point labels).
    ASSERT_TRUE(operations.Undo());
    EXPECT_NE(part->GetStl()->FindPoint(20, 20, 0), nullptr);
}

TEST_F(FreePoints, OnlyThePointsOfSelectedPartsAreDeleted)
{
    Mode(FreePointSubMode::Delete);
    part->SetSelected(false);
    Click({170, 130});
    EXPECT_EQ(Kept(), 1u);
    EXPECT_TRUE(Kinds().empty());
}

TEST_F(FreePoints, AnAddClickTakesTheGridNodeBeforeTheSurface)
{
    std::vector<std::array<int32_t, 3>> added;
    ToolingModes::Services services = ToolingModes::GetServices();
    services.addUserPoint = [&](const int32_t p[3]) {
        added.push_back({p[0], p[1], p[2]});
        return true;
    };
    ToolingModes::SetServices(services);
    Mode(FreePointSubMode::Add);
    // On the surface, coordinates rounded half away from zero.
    Click({150 - 12, 150 + 7});
    CorvanCore::GridParameters& grid = *CorvanCore::GetOrCreateGridParameters(*view.GetDataSet());
    grid.visible = true;
    grid.size = 10;
    grid.extent = 100;
    grid.height = 0;
    ASSERT_TRUE(preferences.SetValue(L"Snapping", L"points_grid", CorvanCore::PreferenceValue(true)));
    Click({150 + 21, 150 - 32});
    Click({290, 290}); // off the grid and the part: nothing
    EXPECT_EQ(added, (std::vector<std::array<int32_t, 3>>{{-12, -7, 0}, {20, 30, 0}}));
}

class Circles : public toolingtest::Scene {
protected:
    Circles()
    {
        IgesPoints::MMouseIndicateIgesPoints::SetCircleTaker([this](const MMArc& c) { circles.push_back(c); });
        view.AddPart(10, -60, 0, 5);
        view.AddPart(10, 0, 60, 20);
        view.AddPart(10, 60, 0, -3);
        mode = Activate<IgesPoints::MMouseIndicateIgesPoints>(IgesPoints::MMouseIndicateIgesPoints::kIndex);
    }
    ~Circles() override { IgesPoints::MMouseIndicateIgesPoints::SetCircleTaker({}); }
    std::vector<MMArc> circles;
    MMouseIndicateCircle* mode = nullptr;
};

TEST_F(Circles, ThreePointsGiveAFlatCircleAtTheHighestAndAFourthStartsAgain)
{
    ASSERT_NE(mode, nullptr);
    int done = 0;
    mode->SetDoneCallback([&](int code) { done += code == 0; });
    for (POINT at : {POINT{150 - 60, 150}, POINT{150, 150 - 60}, POINT{150 + 60, 150}})
        Click(at);
    ASSERT_EQ(circles.size(), 1u);
    EXPECT_EQ(circles[0].centre, P(0, 0, 20));
    EXPECT_EQ(circles[0].normal, P(0, 0, 1));
    EXPECT_DOUBLE_EQ(circles[0].radius, 60.0);
    EXPECT_EQ(done, 3);

    Click({150 - 60, 150});
    EXPECT_EQ(mode->GetPointCount(), 1);
    EXPECT_EQ(circles.size(), 1u);
    // A click on nothing stores no point.
    Click({10, 290});
    EXPECT_EQ(mode->GetPointCount(), 1);
}

TEST(CircleThroughPoints, CollinearPointsGiveNoCircle)
{
    MMArc circle;
    const P line[3] = {P(0, 0, 0), P(10, 10, 4), P(20, 20, 9)};
    EXPECT_FALSE(MMouseIndicateCircle::CircleThroughPoints(line, circle));
    // Coordinates are truncated before the circle is made.
    const P round[3] = {P(-10.7, 0, 0), P(0, 10.2, 1.9), P(10.9, 0, 0.5)};
    ASSERT_TRUE(MMouseIndicateCircle::CircleThroughPoints(round, circle));
    EXPECT_EQ(circle.centre, P(0, 0, 1));
    EXPECT_DOUBLE_EQ(circle.radius, 10.0);
}

} // namespace freepointtest
