// Marking what lies inside a region drawn on the screen into markings of the marker's own:
// which items are reported, how the polyline's width widens it, and that one region is
// computed once.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "MouseTestSupport.h"
#include "model/scene/parts/StlMarking.h"
#include "ui/mouse/ItemProviders.h"
#include "ui/mouse/marking/ScreenRegionMarker.h"

namespace {

using CorvanCore::IPickable;
using CorvanCore::Part;
using Region = std::vector<ScreenRegionTriangleMarker::RegionPoint>;

// Four squares of two triangles at pixels 80..100, 120..140, 160..180 and 200..220 along x,
// rows 140..160.
class ScreenRegionMarking : public ::testing::Test {
protected:
    ScreenRegionMarking()
    {
        for (int32_t cx : {-60, -20, 20, 60})
            squares.push_back(view.AddSquare(10, cx, 0));
    }
    std::unique_ptr<ScreenRegionTriangleMarker> Marker()
    {
        return std::make_unique<ScreenRegionTriangleMarker>(std::make_unique<ProviderFromContainer>(
            std::vector<IPickable*>(squares.begin(), squares.end()), view.set.GetViewPoint()));
    }
    static Region Window(double left, double top, double right, double bottom)
    {
        return {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
    }

    mousetest::SceneView view;
    std::vector<Part*> squares;
};

TEST_F(ScreenRegionMarking, ItemsWithoutTrianglesInsideHaveAMarkingButAreNotReported)
{
    auto marker = Marker();
    marker->SetRegion(Window(70, 130, 150, 170), false, 0);
    std::vector<IPickable*> items;
    marker->MarkedItems(items);
    EXPECT_EQ(items, (std::vector<IPickable*>{squares[0], squares[1]}));
    std::vector<Part*> parts;
    marker->MarkedParts(parts);
    EXPECT_EQ(parts, (std::vector<Part*>{squares[0], squares[1]}));
    for (Part* square : squares)
        EXPECT_TRUE(marker->HasMarking(square));

    std::vector<MStlTriangle*> triangles;
    marker->RememberedTriangles(squares[0], triangles);
    EXPECT_EQ(triangles.size(), 2u);
    marker->RememberedTriangles(squares[3], triangles);
    EXPECT_TRUE(triangles.empty());
    // The marker's markings are its own: the parts' markings stay as they were.
    for (Part* square : squares)
        EXPECT_EQ(square->GetMarking()->CountMarkedTriangles(), 0u);

    marker->ClearMarkings();
    EXPECT_FALSE(marker->HasMarking(squares[0]));
}

TEST_F(ScreenRegionMarking, OneRegionIsComputedOnceAndANewRegionAgain)
{
    auto marker = Marker();
    marker->SetRegion(Window(70, 130, 110, 170), false, 0);
    std::vector<IPickable*> items;
    marker->MarkedItems(items);
    ASSERT_EQ(items, std::vector<IPickable*>{squares[0]});
    // The second square moves into the window: the region's answer stands until it is set
    // again.
    MMTransformMatrix moved;
    moved.SetTranslation(MMPoint3d<double>(-40, 0, 0));
    squares[1]->SetTransformation(moved);
    items.clear();
    marker->MarkedItems(items);
    EXPECT_EQ(items, std::vector<IPickable*>{squares[0]});
    marker->SetRegion(Window(70, 130, 110, 170), false, 0);
    items.clear();
    marker->MarkedItems(items);
    EXPECT_EQ(items, (std::vector<IPickable*>{squares[0], squares[1]}));
}

TEST_F(ScreenRegionMarking, APolylineTakesWhatLiesWithinHalfItsWidthInWholePixels)
{
    // A stroke along the squares' middle row; their corners lie 10 pixels off it.
    const Region stroke = {{60, 150}, {240, 150}};
    struct Case {
        unsigned width;
        size_t marked;
    };
    for (const Case c : {Case{0, 0}, Case{1, 0}, Case{19, 0}, Case{20, 4}, Case{21, 4}}) {
        auto marker = Marker();
        marker->SetRegion(stroke, true, c.width);
        std::vector<IPickable*> items;
        marker->MarkedItems(items);
        EXPECT_EQ(items.size(), c.marked) << c.width;
    }
}

TEST_F(ScreenRegionMarking, APartThatCannotBeMadeMarkableIsSkipped)
{
    mousetest::AnsweringMemory declining;
    DocumentHooks::InstallPartMemoryStates(&declining);
    auto marker = Marker();
    marker->SetRegion(Window(0, 0, 300, 300), false, 0);
    std::vector<IPickable*> items;
    marker->MarkedItems(items);
    DocumentHooks::InstallPartMemoryStates(nullptr);
    EXPECT_TRUE(items.empty());
    EXPECT_FALSE(marker->HasMarking(squares[0]));
}

} // namespace
