#include <gtest/gtest.h>
#include <memory>
#include "DocumentFixture.h"
#include "kernel/geometry/transforms/MMTransform.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/regions/MStlMarkTriangles.h"
#include "kernel/modelling/PolygonTriangleMarker.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/StlMarking.h"

TEST(PolygonMarkerParts, APartsOwnMarkingTakesTheMarksOfTheVisibleTriangles)
{
    // A part and its virtual copy, the copy 1 mm nearer the viewer: the lasso reaches the
    // copy's top through the copy's own marking and leaves the part (hidden) and the shared
    // mesh's marking alone.
    CorvanCore::Part part(doctest_support::CubeMesh(100000));
    std::unique_ptr<CorvanCore::Part> copy(part.CreateVirtualCopy());
    MMTransformMatrix nearer;
    nearer.SetTranslation(MMPoint3d<double>(0, 0, 10000));
    copy->SetTransformation(nearer);
    MMTransformMatrix view;
    view.SetUniformScale(0.001);

    for (bool mark : {true, false}) {
        PolygonTriangleMarker marker;
        marker.SetContour({{-10, -10}, {110, -10}, {110, 110}, {-10, 110}});
        marker.SetMark(mark);
        for (CorvanCore::Part* p : {&part, copy.get()})
            marker.AddPart(p->GetStl(), p->GetTransformation(), view, p->GetMarking());
        ASSERT_TRUE(marker.Run());
        EXPECT_EQ(marker.GetChangedCount(), 2u);
        EXPECT_EQ(copy->GetMarking()->CountMarkedTriangles(), mark ? 2u : 0u);
        EXPECT_EQ(part.GetMarking()->CountMarkedTriangles(), 0u);
        size_t own = 0;
        part.GetStl()->ForEachTriangle([&](MStlTriangle* t) { own += part.GetStl()->GetMarking().IsMarked(t); });
        EXPECT_EQ(own, 0u);
    }
}
