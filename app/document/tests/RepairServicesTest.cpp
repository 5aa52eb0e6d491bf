#include <gtest/gtest.h>

#include "document/RepairServices.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlTriangleWalk.h"
#include "kernel/repair/profile/MStlBaseOperatorFixerProfile.h"
#include "model/operations/parts/PartOperationServices.h"

namespace {

int CountMarked(MStlBase& mesh)
{
    int n = 0;
    MStlTriangleCursor cursor(&mesh);
    while (MStlTriangle* t = cursor.Take())
        n += t->IsMarked() ? 1 : 0;
    return n;
}

} // namespace

TEST(RepairServices, OverlapDetectionMarksDoubleSurfacesEveryTime)
{
    MStlBaseOperatorFixerProfile profile;
    ResetToApplicationDefaults(profile);
    DocumentRepair::InstallRepairServices(&profile);
    auto& services = CorvanCore::GetPartOperationServices();
    ASSERT_TRUE(services.detectDoubleSurfaces);
    MStlBase mesh;
    // Two coincident triangles facing each other, and one apart.
    mesh.AddTriangle(0, 0, 0, 10000, 0, 0, 0, 10000, 0);
    mesh.AddTriangle(0, 0, 0, 0, 10000, 0, 10000, 0, 0);
    mesh.AddTriangle(0, 0, 90000, 10000, 0, 90000, 0, 10000, 90000);
    services.detectDoubleSurfaces(&mesh);
    EXPECT_EQ(CountMarked(mesh), 2);
    // Asked again after the marks went, it marks them again.
    mesh.UnmarkAllTriangles();
    services.detectDoubleSurfaces(&mesh);
    EXPECT_EQ(CountMarked(mesh), 2);
    DocumentRepair::RemoveRepairServices();
    EXPECT_FALSE(services.detectDoubleSurfaces);
}
