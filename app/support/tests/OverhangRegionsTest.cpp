#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>
#include "SupportTestSupport.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "support/meshes/OverhangRegions.h"

namespace {

using Corner = std::array<int32_t, 3>;
using Face = std::array<Corner, 3>;

std::unique_ptr<MStlBase> MeshOf(const std::vector<Face>& faces)
{
    auto m = std::make_unique<MStlBase>();
    for (const Face& f : faces)
        m->AddTriangle(f[0].data(), f[1].data(), f[2].data());
    m->RecalculateNormals(false);
    return m;
}

// Facing straight down: (0,0,0), (0,1000,0), (1000,0,0) and its neighbour across the
// diagonal, consistently ordered (the shared edge runs the other way) or flipped (the
// shared edge runs the same way in both).
const Face kDown{{{0, 0, 0}, {0, 1000, 0}, {1000, 0, 0}}};
const Face kDownNext{{{1000, 0, 0}, {0, 1000, 0}, {1000, 1000, 0}}};
const Face kDownNextFlipped{{{0, 1000, 0}, {1000, 0, 0}, {1000, 1000, 0}}};

TEST(OverhangRegions, CountsTable)
{
    // 40 degrees off straight down: tan 40 * 1000 = 839.
    const Face tilted{{{0, 0, 0}, {0, 1000, 0}, {1000, 0, 839}}};
    const Face up{{{0, 0, 0}, {1000, 0, 0}, {0, 1000, 0}}};
    const Face far{{{5000, 0, 0}, {5000, 1000, 0}, {6000, 0, 0}}};
    const Face corner{{{1000, 0, 0}, {1000, 1000, 0}, {2000, 0, 0}}};
    // A third triangle on the shared edge makes it non-manifold.
    const Face fin{{{0, 1000, 0}, {1000, 0, 0}, {500, 500, 900}}};
    struct Case {
        const char* what;
        std::vector<Face> faces;
        float angle;
        int count;
        // Every stored normal straight down, whatever the corners' order says.
        bool normalsDown;
    } cases[] = {
        {"empty mesh", {}, 30.0f, 0, false},
        {"one face down", {kDown}, 30.0f, 1, false},
        {"one face up", {up}, 30.0f, 0, false},
        {"two sharing a consistent edge", {kDown, kDownNext}, 30.0f, 1, false},
        {"one of them flipped", {kDown, kDownNextFlipped}, 30.0f, 2, true},
        {"the same consistent", {kDown, kDownNext}, 30.0f, 1, true},
        {"apart", {kDown, far}, 30.0f, 2, false},
        {"meeting at a corner only", {kDown, corner}, 30.0f, 2, false},
        {"across a non-manifold edge", {kDown, kDownNext, fin}, 30.0f, 2, false},
        {"normal z at -cos exactly", {kDown}, 0.0f, 0, false},
        {"40 degrees off at 30", {tilted}, 30.0f, 0, false},
        {"40 degrees off at 45", {tilted}, 45.0f, 1, false},
        {"an angle that is not a number", {kDown}, std::nanf(""), -1, false},
    };
    for (const Case& c : cases) {
        auto mesh = MeshOf(c.faces);
        if (c.normalsDown)
            mesh->ForEachTriangle([](MStlTriangle* t) {
                t->normal[0] = t->normal[1] = 0.0f;
                t->normal[2] = -1.0f;
            });
        EXPECT_EQ(CountOverhangRegions(*mesh, c.angle), c.count) << c.what;
    }
}

TEST(OverhangRegions, MarksAreLeftOnTheCountedTrianglesAndTwoCallsAgree)
{
    auto box = supporttest::MakeBox();
    // The box's bottom: two triangles, one region; its sides and top are not overhangs.
    for (int round = 0; round < 2; ++round) {
        box->ForEachTriangle([](MStlTriangle* t) { t->attributes[3] = 7; });
        EXPECT_EQ(CountOverhangRegions(*box, 30.0f), 1) << round;
        int marked = 0;
        box->ForEachTriangle([&](MStlTriangle* t) {
            EXPECT_EQ(t->attributes[3], t->normal[2] < -0.9f ? 1 : 0);
            marked += t->attributes[3];
        });
        EXPECT_EQ(marked, 2);
    }
    // A mesh that cannot be walked is refused, its marks untouched.
    auto flat = MeshOf({kDown});
    flat->GetHybrid().SetStorageState(MStlStorageState::Compact);
    EXPECT_EQ(CountOverhangRegions(*flat, 30.0f), -1);
}

} // namespace
