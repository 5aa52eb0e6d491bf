// The bounding-box measurement: a click on a part measures it once, as one undo step with
// its feature; the page is shown the extents; leaving for another tool ends measuring.
#include <gtest/gtest.h>

#include "ToolingTestSupport.h"
#include "model/projectmodel/Assembly.h"
#include "model/projectmodel/assembly/AssemblyComponent.h"
#include "model/scene/items/MeasureInfo.h"
#include "ui/mouse/tooling/BoundingBoxMode.h"

using Measure::RPMeasurement;
using Measure::IMeasurementFeature;

namespace boxtest {

// Fixture for the three tests below: two flat squares, the measuring mode already active, and
// callbacks that record what the mode reports, so a test can check calls as well as scene items.
class Box : public toolingtest::Scene {
protected:
    Box()
    {
        // A half size of 50 about the origin covers pixels 100 to 200 both ways: x is 150 plus the
        // unit, y is 150 minus it. The second square, about (100, 100), is therefore centred on
        // pixel (250, 50).
        part = view.AddPart(50, 0, 0, 0);
        view.AddPart(10, 100, 100, 0);
        // The services are read, changed in two places and set back whole, so the other entries
        // stay as the base scene left them.
        ToolingModes::Services services = ToolingModes::GetServices();
        services.showMeasurement = [this](const CorvanCore::MeasureInfo& info) { shown.push_back(info); };
        services.endMeasuring = [this] { ++ended; };
        ToolingModes::SetServices(services);
        mode = Activate<MMouseMeasurementBBox>(MMouseMeasurementBBox::kIndex);
    }

    CorvanCore::Part* part = nullptr;
    MMouseMeasurementBBox* mode = nullptr;
    std::vector<CorvanCore::MeasureInfo> shown;
    int ended = 0;
};

TEST_F(Box, AClickMeasuresThePartOnceAndOneUndoRemovesItAll)
{
    // World (140, -140) lies outside both squares, so nothing is measured.
    Click({290, 290});
    EXPECT_TRUE(view.Items<RPMeasurement>().empty());

    Click({160, 140});
    // This point is still inside the first square, so the counts of one below show that a repeated
    // click adds no measurement, page call or undo step.
    Click({130, 170});
    const std::vector<RPMeasurement*> boxes = view.Items<RPMeasurement>();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]->kind, Measure::MeasurementKind::BoundingBox);
    // Twice the half size in x and y; the square is flat, so z is 0.
    EXPECT_EQ(boxes[0]->extents, (std::array<double, 3>{100, 100, 0}));
    EXPECT_EQ(boxes[0]->name, L"A");
    EXPECT_EQ(boxes[0]->displayMode, 3);
    ASSERT_EQ(view.Items<IMeasurementFeature>().size(), 1u);
    EXPECT_EQ(boxes[0]->features[0], view.Items<IMeasurementFeature>()[0]);
    EXPECT_EQ(boxes[0]->features[0]->pickedItem, part);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, 4);
    EXPECT_EQ((std::vector<int32_t>{shown[0].deltaX, shown[0].deltaY, shown[0].deltaZ}),
              (std::vector<int32_t>{100, 100, 0}));
    EXPECT_EQ(Kinds(), std::vector<int32_t>{MMouseMeasurementBBox::kUndoKind});

    // Another part gets its own.
    Click({250, 50});
    EXPECT_EQ(view.Items<RPMeasurement>().size(), 2u);

    // Two parts were measured, one step each; each undo must take the feature along with its
    // measurement, or the second list would not be empty.
    ASSERT_TRUE(operations.Undo());
    ASSERT_TRUE(operations.Undo());
    EXPECT_TRUE(view.Items<RPMeasurement>().empty());
    EXPECT_TRUE(view.Items<IMeasurementFeature>().empty());
}

TEST_F(Box, ASubPartCountsAsItsPartOnce)
{
    // A small part far up right whose two components lie low left and low right.
    auto* assembled = new CorvanCore::Part(mousetest::SceneView::SquareMesh(5, 130, 130));
    db.MoveItemToDataSet(db.GetMainDataSet(), assembled, false);
    HvnAM::Assembly* assembly = HvnAM::GetAssemblyInfo(assembled->GetStl(), true);
    // The components centre on pixels (50, 250) and (250, 250), well away from the part's own mesh
    // near (280, 20), so each click below can only hit a component.
    for (int32_t x : {-100, 100})
        assembly->GetMainComponent()->AddSubComponent()->SetMesh(mousetest::SceneView::SquareMesh(20, x, -100), true);
    ASSERT_TRUE(assembled->HasSubPartData());

    Click({50, 250});
    Click({250, 250});
    const std::vector<RPMeasurement*> boxes = view.Items<RPMeasurement>();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]->features[0]->pickedItem, assembled);
    EXPECT_EQ(Kinds().size(), 1u);
}

TEST_F(Box, OnlyARealSwitchToAnotherToolEndsMeasuring)
{
    // The callback runs after the camera mode, where measuring must still be on; the count of 1
    // afterwards comes from the other tool alone.
    CameraThenOtherTool([&] { EXPECT_EQ(ended, 0); });
    EXPECT_EQ(ended, 1);
}

} // namespace boxtest
