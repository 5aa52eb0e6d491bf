#include <gtest/gtest.h>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>
#include "common/files/MFile.h"
#include "common/files/MFileName.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/features/MStlSurface.h"
#include "kernel/mesh/features/MStlTriangleColors.h"
#include "kernel/mesh/regions/MMTriangleCollection.h"
#include "kernel/mesh/regions/MStlMarkTriangles.h"
#include "kernel/mesh/tests/MeshFixtures.h"
#include "kernel/modelling/MStlDivider.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/CodePage.h"

namespace {

using Groups = std::vector<std::vector<MStlTriangle*>>;

std::vector<size_t> Sizes(const Groups& groups)
{
    std::vector<size_t> out;
    for (const auto& g : groups)
        out.push_back(g.size());
    return out;
}

// Groups as positions of their triangles in the mesh's triangle order.
std::vector<std::vector<size_t>> Positions(MStlBase& mesh, const Groups& groups)
{
    const std::vector<MStlTriangle*> all = fixtures::Triangles(mesh);
    std::vector<std::vector<size_t>> out;
    for (const auto& g : groups) {
        auto& p = out.emplace_back();
        for (const MStlTriangle* t : g)
            p.push_back(size_t(std::find(all.begin(), all.end(), t) - all.begin()));
    }
    return out;
}

Groups Divide(MStlDivider& divider, MStlBase& mesh, int32_t criterion, int32_t action = MStlDivider::NoAction)
{
    divider.mesh = &mesh;
    divider.criterion = criterion;
    divider.action = action;
    EXPECT_TRUE(divider.Run());
    return divider.GetGroups();
}

// An open strip of ten unit quads along x, twenty triangles facing +z.
void AddStrip(MStlBase& mesh, int32_t step, int32_t x0)
{
    for (int32_t i = 0; i < 10; ++i) {
        const int32_t a[3] = {x0 + i * step, 0, 0}, b[3] = {x0 + (i + 1) * step, 0, 0};
        const int32_t c[3] = {x0 + (i + 1) * step, step, 0}, d[3] = {x0 + i * step, step, 0};
        mesh.AddTriangle(a, b, c);
        mesh.AddTriangle(a, c, d);
    }
}

} // namespace

TEST(Divider, DraftDirectionOfACubeSplitsSideDownAndUpAndReassignsWalls)
{
    struct Case {
        const char* name;
        float angle;
        bool reassign;
        int16_t defaultSide;
        bool inward;
        std::vector<size_t> sizes; // side, down, up
    };
    // A wall of the cube touches both tops, stands on neither and hangs under neither, so
    // the default decides; turned inside out, each wall hangs under the (now down-facing)
    // top and stands on the bottom, and stays side.
    const Case cases[] = {
        {"beyond 90 degrees: all side", 120.0f, false, 0, false, {12, 0, 0}},
        {"3 degrees", 3.0f, false, 0, false, {8, 2, 2}},
        {"walls up by the default", 3.0f, true, 2, false, {0, 2, 10}},
        {"walls down by the default", 3.0f, true, 1, false, {0, 10, 2}},
        {"walls stay side", 3.0f, true, 0, false, {8, 2, 2}},
        {"inside out: hanging and standing walls stay side", 3.0f, true, 2, true, {8, 2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MStlBase mesh;
        fixtures::AddCube(mesh, 10000, 0, 0, 0, c.inward);
        MStlDivider divider;
        divider.angle = c.angle;
        divider.reassignSideRegions = c.reassign;
        divider.sideRegionAngle = 30.0f;
        divider.defaultSide = c.defaultSide;
        const Groups groups = Divide(divider, mesh, MStlDivider::ByDraftDirection);
        ASSERT_EQ(Sizes(groups), c.sizes);
        // The scratch byte keeps each triangle's group code.
        for (size_t g = 0; g < 3; ++g)
            for (MStlTriangle* t : groups[g]) {
                EXPECT_EQ(t->attributes[3], g);
                if (c.sizes[g] == 2) {
                    EXPECT_EQ(t->normal[2], g == 1 ? -1.0f : 1.0f);
                }
            }
    }
}

TEST(Divider, SideRegionsGoWhereTheyTouchHangOrStand)
{
    // A step: a low top, a wall facing -x up to a high top. The wall touches up-facing
    // triangles only, so it goes up whatever the default.
    MStlBase mesh;
    const int32_t s = 10000;
    const auto quad = [&](const int32_t a[3], const int32_t b[3], const int32_t c[3], const int32_t d[3]) {
        mesh.AddTriangle(a, b, c);
        mesh.AddTriangle(a, c, d);
    };
    const int32_t l0[3] = {0, 0, s}, l1[3] = {s, 0, s}, l2[3] = {s, s, s}, l3[3] = {0, s, s};
    const int32_t h0[3] = {s, 0, 2 * s}, h1[3] = {2 * s, 0, 2 * s}, h2[3] = {2 * s, s, 2 * s}, h3[3] = {s, s, 2 * s};
    quad(l0, l1, l2, l3);              // low top, facing +z
    quad(h0, h1, h2, h3);              // high top, facing +z
    quad(l1, h0, h3, l2);              // the wall between, facing -x
    MStlDivider divider;
    divider.angle = 3.0f;
    divider.reassignSideRegions = true;
    divider.sideRegionAngle = 30.0f;
    divider.defaultSide = 1;
    const Groups groups = Divide(divider, mesh, MStlDivider::ByDraftDirection);
    EXPECT_EQ(Sizes(groups), (std::vector<size_t>{0, 0, 6}));
}

TEST(Divider, NormalAngleShellsColoursMarksAndSurfacesMakeTheirGroupsInMeshOrder)
{
    {
        MStlBase mesh;
        fixtures::AddCube(mesh, 10000);
        MStlDivider divider;
        const Groups groups = Divide(divider, mesh, MStlDivider::ByNormalAngle);
        EXPECT_EQ(Sizes(groups), std::vector<size_t>(6, 2));
        for (const auto& g : groups)
            EXPECT_FLOAT_EQ(g[0]->normal[2], g[1]->normal[2]);
        for (MStlTriangle* t : fixtures::Triangles(mesh))
            EXPECT_EQ(t->attributes[3], 1);
    }
    {
        MStlBase mesh;
        fixtures::AddCube(mesh, 10000);
        fixtures::AddCube(mesh, 10000, 50000);
        MStlDivider divider;
        const Groups groups = Divide(divider, mesh, MStlDivider::ByShell);
        std::vector<std::vector<size_t>> expected(2);
        for (size_t i = 0; i < 12; ++i) {
            expected[0].push_back(i);
            expected[1].push_back(12 + i);
        }
        EXPECT_EQ(Positions(mesh, groups), expected);
        for (MStlTriangle* t : fixtures::Triangles(mesh))
            EXPECT_EQ(t->attributes[3], 2);
    }
    {
        // Colours: no mask gives one group; then first appearance orders the keys, a colour
        // without its own (top bit) joins the no-colour group.
        MStlBase mesh;
        AddStrip(mesh, 1000, 0);
        MStlDivider divider;
        EXPECT_EQ(Sizes(Divide(divider, mesh, MStlDivider::ByColour)), std::vector<size_t>{20});
        const std::vector<MStlTriangle*> all = fixtures::Triangles(mesh);
        SetTriangleColor(mesh, all[0], 0x00123456u);
        SetTriangleColor(mesh, all[1], 0x80FFFFFFu);
        SetTriangleColor(mesh, all[2], 0x7F123456u); // the low 24 bits are the key
        SetTriangleColor(mesh, all[3], 0x80ABCDEFu);
        for (size_t i = 4; i < all.size(); ++i)
            SetTriangleColor(mesh, all[i], 0x000000FFu);
        EXPECT_EQ(Positions(mesh, Divide(divider, mesh, MStlDivider::ByColour)),
                  (std::vector<std::vector<size_t>>{{0, 2}, {1, 3}, {4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}}));
    }
    {
        // Marks: unmarked, marked with the lowest bit 0, and with the lowest bit 2.
        MStlBase mesh;
        AddStrip(mesh, 1000, 0);
        const std::vector<MStlTriangle*> all = fixtures::Triangles(mesh);
        IStlMarkTriangles& marking = mesh.GetMarking();
        marking.MarkBit(all[1], 2);
        marking.Mark(all[2]);
        marking.MarkBit(all[3], 0);
        marking.MarkBit(all[3], 2);
        marking.MarkBit(all[5], 2);
        MStlDivider divider;
        std::vector<std::vector<size_t>> expected = {{0, 4}, {1, 5}, {2, 3}};
        for (size_t i = 6; i < 20; ++i)
            expected[0].push_back(i);
        EXPECT_EQ(Positions(mesh, Divide(divider, mesh, MStlDivider::ByMarking)), expected);
    }
    {
        // Surfaces: one group per run of one surface's triangles.
        MStlBase mesh;
        mesh.GetDefaultSurface();
        MStlSurface* second = mesh.GetSurfaceList().NewSurface();
        fixtures::AddCube(mesh, 10000);
        const int32_t a[3] = {0, 0, 50000}, b[3] = {1000, 0, 50000}, c[3] = {0, 1000, 50000};
        mesh.AddTriangle(a, b, c, second);
        MStlDivider divider;
        EXPECT_EQ(Sizes(Divide(divider, mesh, MStlDivider::BySurface)), (std::vector<size_t>{12, 1}));
    }
    {
        // No such criterion: no groups, and the action still runs (colouring nothing).
        MStlBase mesh;
        fixtures::AddCube(mesh, 10000);
        for (int32_t criterion : {6, 7, -1}) {
            MStlDivider divider;
            EXPECT_TRUE(Divide(divider, mesh, criterion, MStlDivider::ColourGroups).empty());
            EXPECT_EQ(mesh.GetTriangleColors().GetMask(), nullptr);
        }
    }
}

TEST(Divider, KeepLargestDeletesTheOtherGroups)
{
    struct Case {
        const char* name;
        int32_t count, measure;
        uint32_t left; // triangles left
    };
    const Case cases[] = {
        {"by count", 1, 0, 20},
        {"by area: the large cube", 1, 1, 12},
        {"two kept", 2, 0, 32},
        {"none kept", 0, 0, 0},
        {"another measure keeps the first", 1, 7, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MStlBase mesh;
        fixtures::AddCube(mesh, 100000);
        AddStrip(mesh, 1000, 500000);
        MStlDivider divider;
        divider.keepCount = c.count;
        divider.keepMeasure = c.measure;
        const Groups groups = Divide(divider, mesh, MStlDivider::ByShell, MStlDivider::KeepLargest);
        EXPECT_EQ(mesh.CountTriangles(), c.left);
        // The groups that went are empty; the kept ones hold the mesh's triangles.
        size_t held = 0;
        for (const auto& g : groups)
            held += g.size();
        EXPECT_EQ(held, c.left);
    }
}

TEST(Divider, GroupColoursAreTheStandardHuesOrTheCallersTable)
{
    const auto colours = [](const Groups& groups) {
        std::vector<uint32_t> out;
        for (const auto& g : groups)
            out.push_back(g.empty() ? 0xDEADu : *g.front()->GetColor());
        return out;
    };
    for (int n : {3, 6}) {
        MStlBase mesh;
        for (int i = 0; i < n; ++i)
            fixtures::AddCube(mesh, 10000, 50000 * i);
        MStlDivider divider;
        const std::vector<uint32_t> got = colours(Divide(divider, mesh, MStlDivider::ByShell, MStlDivider::ColourGroups));
        if (n == 3) {
            EXPECT_EQ(got, (std::vector<uint32_t>{0x0000FF, 0x00FF00, 0xFF0000}));
        } else {
            ASSERT_EQ(got.size(), 6u);
            EXPECT_EQ(std::vector<uint32_t>(got.begin(), got.begin() + 5),
                      (std::vector<uint32_t>{0x0000FF, 0x00FFFF, 0x00FF00, 0xFFFF00, 0xFF0000}));
            // Magenta, its red a step short: the shared conversion truncates 254.99997.
            EXPECT_EQ(got[5] & 0xFFFF00u, 0xFF0000u);
            EXPECT_GE(got[5] & 0xFFu, 0xFEu);
        }
    }
    MStlBase mesh;
    fixtures::AddCube(mesh, 10000);
    const uint32_t table[3] = {0xFF112233u, 0x445566u, 0x778899u};
    MStlDivider divider;
    divider.angle = 3.0f;
    divider.SetColourTable(table, 3);
    EXPECT_EQ(colours(Divide(divider, mesh, MStlDivider::ByDraftDirection, MStlDivider::ColourGroups)),
              (std::vector<uint32_t>{0x112233, 0x445566, 0x778899}));
    // A table shorter than the groups: the rest take the standard hues.
    divider.SetColourTable(table, 2);
    EXPECT_EQ(colours(Divide(divider, mesh, MStlDivider::ByDraftDirection, MStlDivider::ColourGroups)),
              (std::vector<uint32_t>{0x112233, 0x445566, 0xFF0000}));
}

TEST(Divider, DraftMarksAndSteepnessColours)
{
    MStlBase mesh;
    fixtures::AddCube(mesh, 10000);
    // A wall 5 degrees off vertical beside the cube, and one leaning 20 degrees.
    const auto tilted = [&](double degrees, int32_t x) {
        const double r = degrees * M_PI / 180;
        const int32_t a[3] = {x, 0, 0}, b[3] = {x + 10000, 0, 0};
        const int32_t c[3] = {x, int32_t(std::lround(10000 * std::sin(r))), int32_t(std::lround(10000 * std::cos(r)))};
        return mesh.AddTriangle(a, b, c);
    };
    MStlTriangle* five = tilted(5, 100000);
    MStlTriangle* twenty = tilted(20, 200000);
    {
        // Side triangles lose their marks; down and up ones gain bit 0 and bit 1.
        for (MStlTriangle* t : fixtures::Triangles(mesh))
            mesh.GetMarking().MarkBit(t, 4);
        MStlDivider divider;
        divider.angle = 10.0f;
        const Groups groups = Divide(divider, mesh, MStlDivider::ByDraftDirection, MStlDivider::MarkDraft);
        for (size_t g = 0; g < 3; ++g)
            for (MStlTriangle* t : groups[g])
                EXPECT_EQ(mesh.GetMarking().GetMarks(t), g == 0 ? 0x00 : g == 1 ? 0x11 : 0x12);
        for (MStlTriangle* t : fixtures::Triangles(mesh))
            mesh.GetMarking().SetMarks(t, 0);
    }
    MStlDivider divider;
    divider.angle = 10.0f;
    const Groups groups = Divide(divider, mesh, MStlDivider::ByDraftDirection, MStlDivider::MarkDraftWithColours);
    ASSERT_EQ(Sizes(groups), (std::vector<size_t>{9, 2, 3}));
    for (MStlTriangle* t : groups[0]) {
        EXPECT_EQ(mesh.GetMarking().GetMarks(t), 0);
        if (t != five) {
            EXPECT_EQ(*t->GetColor(), 0x0000FFu); // vertical: red
        }
    }
    // Half the draft angle: half way from red to yellow.
    EXPECT_EQ(*five->GetColor(), 0x0080FFu);
    for (size_t g = 1; g < 3; ++g)
        for (MStlTriangle* t : groups[g])
            EXPECT_EQ(mesh.GetMarking().GetMarks(t), 0x01);
    EXPECT_EQ(twenty->attributes[3], 2);
}

TEST(Divider, GroupsBecomeSurfacesOrStayWhereTheMeshTakesNoNewOnes)
{
    {
        MStlBase mesh;
        fixtures::AddCube(mesh, 10000);
        fixtures::AddCube(mesh, 10000, 50000);
        const size_t before = mesh.GetSurfaceList().GetCount();
        MStlDivider divider;
        const Groups groups = Divide(divider, mesh, MStlDivider::ByShell, MStlDivider::MakeSurfaces);
        ASSERT_EQ(mesh.GetSurfaceList().GetCount(), before + 2);
        for (size_t g = 0; g < 2; ++g) {
            MStlSurface* s = mesh.GetSurfaceList().GetSurface(before + g);
            EXPECT_EQ(s->GetTriangles().GetCount(), 12u);
            for (MStlTriangle* t : groups[g])
                EXPECT_EQ(t->owner, &s->GetTriangles());
        }
    }
    {
        // A root that takes no new surfaces: the groups go to its first surface.
        MStlBase mesh;
        MStlSurface* first = mesh.GetDefaultSurface();
        MStlSurface* second = mesh.GetSurfaceList().NewSurface();
        fixtures::AddCube(mesh, 10000);
        const int32_t a[3] = {0, 0, 50000}, b[3] = {1000, 0, 50000}, c[3] = {0, 1000, 50000};
        mesh.AddTriangle(a, b, c, second);
        mesh.GetSurfaceList().SetMayHoldSurfaces(false);
        MStlDivider divider;
        Divide(divider, mesh, MStlDivider::BySurface, MStlDivider::MakeSurfaces);
        EXPECT_EQ(first->GetTriangles().GetCount(), 13u);
        EXPECT_EQ(second->GetTriangles().GetCount(), 0u);
    }
    {
        // Nor any surface of its own (its triangles in a sub-feature): nothing moves.
        MStlBase mesh;
        MStlSurface* inner = mesh.GetSurfaceList().NewFeature()->NewSurface();
        const int32_t a[3] = {0, 0, 0}, b[3] = {1000, 0, 0}, c[3] = {0, 1000, 0};
        mesh.AddTriangle(a, b, c, inner);
        mesh.GetSurfaceList().SetMayHoldSurfaces(false);
        MStlDivider divider;
        EXPECT_EQ(Divide(divider, mesh, MStlDivider::ByShell, MStlDivider::MakeSurfaces).size(), 1u);
        EXPECT_EQ(inner->GetTriangles().GetCount(), 1u);
        EXPECT_EQ(mesh.GetSurfaceList().GetCount(), 0u);
    }
}

TEST(Divider, GroupsRegisterAsCollectionsWithCountsAreasAndVolumes)
{
    MStlBase mesh;
    fixtures::AddCube(mesh, 10000);
    fixtures::AddCube(mesh, 20000, 0, 0, 30000);
    MStlTriangleCollectionManagerBase holder(&mesh);
    MStlDivider divider;
    // Without a holder nothing is registered.
    Divide(divider, mesh, MStlDivider::ByShell, MStlDivider::RegisterCollections);
    EXPECT_EQ(holder.GetCollectionCount(), 0u);
    divider.collectionHolder = &holder;
    for (int run = 0; run < 2; ++run) {
        const Groups groups = Divide(divider, mesh, MStlDivider::ByShell, MStlDivider::RegisterCollections);
        ASSERT_EQ(holder.GetCollectionCount(), 2u); // the second run replaces the first's
        const double sides[2] = {10000, 20000};
        for (uint32_t i = 0; i < 2; ++i) {
            const MMTriangleCollection* c = holder.GetCollections()[i];
            EXPECT_NE(dynamic_cast<const MMTriangleGroupDivider*>(c), nullptr);
            EXPECT_EQ(c->GetIndex(), i);
            EXPECT_EQ(c->GetCount(), 12u);
            EXPECT_EQ(c->GetTriangles(), groups[i]);
            EXPECT_DOUBLE_EQ(c->GetArea(), 6 * sides[i] * sides[i]);
            // A closed shell's signed volume about any height is what it holds.
            EXPECT_NEAR(c->GetVolume(), sides[i] * sides[i] * sides[i], 1e-6 * sides[i] * sides[i] * sides[i]);
            for (MStlTriangle* t : groups[i])
                EXPECT_EQ(holder.GetCollectionOf(t), c);
        }
    }
    // An open piece: its volume counts each triangle's plan area times its height above the
    // middle of the box (here 25500, the sign from the normal).
    MStlBase strip;
    AddStrip(strip, 1000, 0);
    fixtures::AddCube(strip, 1000, 0, 0, 50000);
    MStlTriangleCollectionManagerBase stripHolder(&strip);
    divider.collectionHolder = &stripHolder;
    Divide(divider, strip, MStlDivider::ByShell, MStlDivider::RegisterCollections);
    ASSERT_EQ(stripHolder.GetCollectionCount(), 2u);
    EXPECT_DOUBLE_EQ(stripHolder.GetCollections()[0]->GetVolume(), 10 * 1000.0 * 1000.0 * (0 - 25500));
}

TEST(Divider, GroupsAreWrittenAsStlFilesIntoTheCallersFolder)
{
    MStlBase mesh;
    fixtures::AddCube(mesh, 10000);
    fixtures::AddCube(mesh, 10000, 50000);
    fixtures::AddCube(mesh, 10000, 100000);
    std::vector<MStlTriangle*> all = fixtures::Triangles(mesh);
    for (size_t i = 0; i < all.size(); ++i)
        SetTriangleColor(mesh, all[i], i < 12 ? 0x00102030u : i < 24 ? 0x80FFFFFFu : 0x00405060u);
    testsupport::TempFolder folder;
    ASSERT_TRUE(folder.IsValid());

    MStlDivider divider;
    divider.mesh = &mesh;
    divider.criterion = MStlDivider::ByColour;
    divider.action = MStlDivider::WriteFiles;
    // No folder: nothing is written anywhere, and the run says so.
    EXPECT_FALSE(divider.Run());
    EXPECT_TRUE(divider.GetWrittenFiles().empty());

    divider.outputFolder = hvn::win::Utf8ToWide(folder.Path());
    ASSERT_TRUE(divider.Run());
    ASSERT_EQ(divider.GetWrittenFiles().size(), 3u);
    const uint32_t colours[3] = {0x102030, 0xFFFFFF, 0x405060};
    for (int i = 0; i < 3; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "test%03d.stl", i);
        SCOPED_TRACE(name);
        const std::string bytes = folder.Read(name);
        ASSERT_EQ(bytes.size(), 84u + 12 * 50);
        // The header's material record: {0xFF808080, the group's colour, 0xFF808080,
        // 0xFF000000, 20.0}.
        ASSERT_EQ(bytes.compare(0, 6, "COLOR="), 0);
        const auto word = [&](size_t at) {
            uint32_t v = 0;
            for (int k = 3; k >= 0; --k)
                v = (v << 8) | uint8_t(bytes[at + size_t(k)]);
            return v;
        };
        EXPECT_EQ(word(6), colours[i]);
        EXPECT_EQ(bytes.compare(10, 10, ",MATERIAL="), 0);
        EXPECT_EQ(word(20), 0xFF808080u);
        EXPECT_EQ(word(24), 0xFF808080u);
        EXPECT_EQ(word(28), 0xFF000000u);
        float shininess;
        const uint32_t w = word(32);
        std::memcpy(&shininess, &w, 4);
        EXPECT_EQ(shininess, 20.0f);

        MStlBase back;
        MFile in;
        ASSERT_TRUE(in.OPEN_READ(MFileName(folder.WFile(name).c_str())));
        back.ReadStl(in, 0, 0);
        EXPECT_EQ(back.CountTriangles(), 12u);
        EXPECT_EQ(back.CountPoints(), 8);
    }
    // A folder that does not exist: every write fails and is reported.
    divider.outputFolder = hvn::win::Utf8ToWide(folder.File("missing"));
    EXPECT_FALSE(divider.Run());
    EXPECT_TRUE(divider.GetWrittenFiles().empty());
    EXPECT_EQ(divider.GetFailedFiles().size(), 3u);
}
