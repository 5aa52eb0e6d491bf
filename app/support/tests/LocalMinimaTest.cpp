#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>
#include "kernel/mesh/core/MStlBase.h"
#include "support/MSupport.h"
#include "support/SupportContext.h"
#include "support/meshes/LocalMinima.h"
#include "SupportTestSupport.h"

namespace {

using supporttest::DownFacing;
using Points = std::vector<std::pair<int32_t, int32_t>>;

// A closed pyramid pointing down: its apex, its flat top 2 * half wide at apex + height.
void AddSpike(MStlBase& mesh, int32_t x, int32_t y, int32_t z, int32_t half, int32_t height)
{
    const int32_t P[3] = {x, y, z};
    const int32_t top = z + height;
    const int32_t Q[4][3] = {
        {x - half, y - half, top}, {x + half, y - half, top}, {x + half, y + half, top}, {x - half, y + half, top}};
    for (int i = 0; i < 4; ++i)
        mesh.AddTriangle(P, Q[(i + 1) % 4], Q[i]);
    mesh.AddTriangle(Q[0], Q[1], Q[2]);
    mesh.AddTriangle(Q[0], Q[2], Q[3]);
}

struct Part {
    Part() : mesh(std::make_unique<MStlBase>()) {}
    ~Part() { ShutdownSupports(); }

    MSupportSurface& Surface()
    {
        mesh->RecalculateNormals(false);
        MSupport* support = SupportAttachment::Create(nullptr, mesh.get())->support;
        MSupportSurface* s = support->NewSurface(14);
        s->triangles = DownFacing(*mesh);
        s->ComputeBox();
        return *s;
    }
    Points Find(MSupportSurface& s)
    {
        LocalMinimaFinder finder(s, false);
        FindLocalMinima(finder);
        return s.localMinima;
    }

    std::unique_ptr<MStlBase> mesh;
};

TEST(LocalMinima, EachSmallDipGivesOnePointFromItsLowestCut)
{
    Part part;
    // Two spikes 0.05 mm apart, the second 0.1 mm higher, and one far off.
    AddSpike(*part.mesh, 0, 0, 50000, 10000, 10000);
    AddSpike(*part.mesh, 500, 0, 51000, 10000, 10000);
    AddSpike(*part.mesh, 100000, 0, 52000, 10000, 10000);
    MSupportSurface& s = part.Surface();
    EXPECT_EQ(part.Find(s), (Points{{0, 0}, {100000, 0}}));

    // Found once: a valid list stays as it is.
    s.localMinima = {{7, 7}};
    EXPECT_EQ(part.Find(s), (Points{{7, 7}}));
    s.localMinimaValid = false;
    EXPECT_EQ(part.Find(s).size(), 2u);

    // Point supports at the points: a star of ribs through each.
    s.localMinimaValid = false;
    LocalMinimaFinder finder(s, true);
    AddLocalMinimumPointSupports(finder);
    ASSERT_FALSE(s.planes.Empty());
    for (const auto& plane : s.planes) {
        const double mx = plane->startX + plane->dirX / 2.0, my = plane->startY + plane->dirY / 2.0;
        const bool first = std::hypot(mx, my) < 20000, second = std::hypot(mx - 100000, my) < 20000;
        EXPECT_TRUE(first || second) << mx << " " << my;
    }
}

TEST(LocalMinima, TheListIsMadeAgainForAnotherFilterOrAfterClearing)
{
    Part part;
    AddSpike(*part.mesh, 0, 0, 50000, 10000, 10000);
    MSupportSurface& s = part.Surface();
    ASSERT_EQ(part.Find(s), (Points{{0, 0}}));
    // A stand-in list shows whether the next finder looked again.
    s.localMinima = {{7, 7}};
    LocalMinimaFinder keepAll(s, true);
    FindLocalMinima(keepAll);
    EXPECT_EQ(s.localMinima, (Points{{0, 0}})) << "a finder keeping failed tests too";
    s.localMinima = {{7, 7}};
    FindLocalMinima(keepAll);
    EXPECT_EQ(s.localMinima, (Points{{7, 7}})) << "the same finder again";
    s.Clear();
    EXPECT_TRUE(part.Find(s).empty()) << "a cleared surface has no triangles left";
}

TEST(LocalMinima, FlatWideOrLowSurfacesGiveNone)
{
    struct Case {
        int32_t half, height;
    };
    // Less than 0.05 mm high; a cut 6.25 mm wide at its lowest height.
    for (const Case& c : {Case{10000, 400}, Case{50000, 800}}) {
        Part part;
        AddSpike(*part.mesh, 0, 0, 50000, c.half, c.height);
        MSupportSurface& s = part.Surface();
        EXPECT_TRUE(part.Find(s).empty()) << c.half << " " << c.height;
        EXPECT_TRUE(s.localMinimaValid);
    }
}

} // namespace
