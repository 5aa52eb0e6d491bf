/*
 * Round-trips supports through the archive code and checks the bytes, the values that come back
 * and what is refused. The same Archive functions write or read depending on how the memory stream
 * under the SupportArchive was opened, so most tests make bytes from one box and read them onto an
 * identical second box. Part archives, support files and undo records are covered, and they differ
 * in what they keep: the undo record carries parameters and heights that the part archive leaves
 * out. Reading a part replaces the support attached to the mesh, so values needed for a comparison
 * are copied beforehand.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "SupportTestSupport.h"
#include "common/files/MFileMemory.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlIndexScopes.h"
#include "kernel/mesh/regions/MStlMarkTriangles.h"
#include "kernel/polygon2d/ContourLayer.h"
#include "machines/support/SupportParameters.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/CodePage.h"
#include "support/MSupport.h"
#include "support/MSupportSurface.h"
#include "support/SupportContext.h"
#include "support/walls/HatchGrid.h"
#include "support/SupportStlSet.h"
#include "support/archive/SupportArchive.h"

namespace {

// Bytes written by `write` into memory, in the stream's byte order `order`.
std::string ArchiveBytes(const std::function<bool(SupportArchive&)>& write, unsigned char order = 7)
{
    // The byte order is set before the stream opens, so that it holds from the first value on.
    MFileMemory f;
    f.SET_FILESWAP(order);
    EXPECT_TRUE(f.OPEN_WRITE(1024, nullptr));
    SupportArchive a(&f);
    EXPECT_TRUE(write(a));
    // Copied with an explicit size because the bytes contain zeros, and before CLOSE, while the
    // stream still has its buffer.
    std::string out(reinterpret_cast<const char*>(f.GET_BUFFER()), size_t(f.SIZE()));
    f.CLOSE();
    return out;
}

// `read` over the bytes; false when it fails. The position reached goes to `at`.
bool ReadArchiveBytes(std::string bytes, const std::function<bool(SupportArchive&)>& read, unsigned char order = 7,
                      int64_t* at = nullptr)
{
    // The stream takes a writable pointer into bytes, which is why the string comes in by value:
    // it is a private copy that outlives the stream's use of it.
    MFileMemory f;
    f.SET_FILESWAP(order);
    EXPECT_TRUE(f.OPEN_READ(int32_t(bytes.size()), reinterpret_cast<unsigned char*>(bytes.data())));
    SupportArchive a(&f);
    const bool ok = read(a);
    // Asked for on failure too, so a test can see how far a refused read went.
    if (at)
        *at = f.TELL();
    f.CLOSE();
    return ok;
}

// Writes the whole part archive: the mesh with the supports attached to it. ReadPart passes the
// same function a stream opened for reading.
std::string PartBytes(MStlBase& mesh, unsigned char order = 7)
{
    return ArchiveBytes([&](SupportArchive& a) { return ArchivePartSupport(*a.stream, mesh); }, order);
}

bool ReadPart(const std::string& bytes, MStlBase& mesh, unsigned char order = 7)
{
    return ReadArchiveBytes(bytes, [&](SupportArchive& a) { return ArchivePartSupport(*a.stream, mesh); }, order);
}

// Puts the least significant byte first, which fits streams written in order 7 only: 0d 00 00 00
// gives 13. The cast to uint8_t keeps bytes from 0x80 up from being sign-extended into the higher
// bits.
int32_t Int32At(const std::string& b, size_t at)
{
    uint32_t v = 0;
    for (int k = 3; k >= 0; --k)
        v = (v << 8) | uint8_t(b[at + size_t(k)]);
    return int32_t(v);
}

// A corner by value, so positions can be compared after the mesh has moved or with those of
// another mesh, where pointers would say nothing.
struct Corner {
    int32_t x, y, z;
    bool operator==(const Corner&) const = default;
};

// Keeps the order of the triangles and of the corners in them, so a comparison also fails when the
// same triangles come back in another order.
std::vector<std::vector<Corner>> CornersOf(const std::vector<MStlTriangle*>& triangles)
{
    std::vector<std::vector<Corner>> out;
    for (const MStlTriangle* t : triangles) {
        out.emplace_back();
        for (const MStlPoint* p : t->points)
            out.back().push_back({p->x, p->y, p->z});
    }
    return out;
}

// Lists corners triangle by triangle, so a shared point appears once for each triangle that uses
// it: 36 entries for the 12 triangles of a box.
std::vector<Corner> MeshPoints(MStlBase& mesh)
{
    std::vector<Corner> out;
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        for (const MStlPoint* p : t->points)
            out.push_back({p->x, p->y, p->z});
    });
    return out;
}

// A missing mesh counts as 0, which lets a test report it as a wrong count and not crash on it.
size_t TrianglesOf(const std::unique_ptr<MStlBase>& mesh)
{
    return mesh ? mesh->CountTriangles() : 0;
}

class SupportArchiveFixture : public ::testing::Test {
protected:
    SupportArchiveFixture() : mesh(supporttest::MakeBox())
    {
        support = SupportAttachment::Create(nullptr, mesh.get())->support;
    }
    // Runs before the members are destroyed, so the support is shut down while its mesh still
    // exists.
    ~SupportArchiveFixture() override { ShutdownSupports(); }

    // A plane surface under the box: planes with values, a lean of their own and a
    // selection, a gusset, polylines, a support mesh item with all its meshes.
    MSupportSurface* FullSurface()
    {
        MSupportSurface* s = support->NewSurface(1);
        // The box and the border are made after the triangles are set, and the border has to exist
        // before the gusset below can point into it.
        s->triangles = supporttest::DownFacing(*mesh);
        s->ComputeBox();
        s->BuildBorder();
        // PLANE_ALLOW_PERFORATION is set so that a test can see it dropped, while the teeth and
        // selection flags must survive.
        SupportPlane* p = supporttest::AddPlane(*s, 3, -40000, -40000, 30000, 0,
                                                PLANE_BLOCK_LOWER_TEETH | PLANE_SELECTED | PLANE_ALLOW_PERFORATION);
        // The first argument locks the edge: true here comes back as PLANE_BOTTOM_LOCKED.
        SetPlaneBottom(true, *p, 15000.0f, 16000.0f);
        SetPlaneTop(false, *p, 45000.0f, 46000.0f);
        SetPlaneContact(*p, 0.25f, 0.5f);
        SupportPlane* q = supporttest::AddPlane(*s, 4, -10000, 0, 0, 20000, PLANE_TRIM_LOWER);
        SetPlaneSunkenDistance(*q, 700.0f);
        AngledTransformation own;
        own.Active = true;
        // These values are sums of powers of two, so float64 holds them exactly and a difference
        // after reading is not a rounding matter.
        own.Top = 50000.5;
        own.Bottom = 20000.25;
        own.Shift[1] = -3.75;
        own.DraftShift[0] = 0.125;
        SetAngledTransformation(*q, own);
        // Has length 0, so the archive does not write it. As it is selected and the planes before
        // it are not both selected, the stored selection bits have to be counted over the written
        // planes alone.
        supporttest::AddPlane(*s, 3, 100, 100, 0, 0, PLANE_SELECTED);
        auto g = std::make_unique<SupportGusset>();
        InitGusset(*g);
        MakePlaneLine(*g, 1000, 2000, 500, 0);
        g->type = 35;
        g->tanAngle = 0.75f;
        g->flags = PLANE_SELECTED;
        // Points at an element inside the surface's border, so the archive cannot store it as it
        // is; reading has to find the matching element in the new border.
        g->borderPoint = MStlBorderContour::Next(s->border.head->head);
        s->gussets.push_back(std::move(g));
        CONTOUR c;
        CONTOUR_POINT pts[2] = {{1, 2}, {3, 4}};
        c.count = 2;
        c.points = pts;
        AddContourCopy(&s->crossLines.layer, &c);
        // c merely borrowed the array on the stack. Clearing the pointer before c goes out of
        // scope keeps anything from releasing pts through it.
        c.points = nullptr;
        SupportStlItem* item = s->meshes.AddItem();
        item->raw = supporttest::MakeBox(30, 0, 5);
        item->trimmed = supporttest::MakeBox(30, 0, 6);
        item->selected = true;
        supporttest::GiveTreeTypes(*item);
        // Flipped from its default, like the odd values that follow, so that a field that was
        // never read cannot pass by holding its default.
        s->parameters.block.FragmentBorders = !s->parameters.block.FragmentBorders;
        s->parameters.common.FilterShortSegments = 31337;
        s->parameters.angulation.XAngleDegrees = 12.5;
        s->edited = true;
        s->area = 123.5f;
        return s;
    }

    testsupport::TempFolder folder{"supportarchive-"};
    std::unique_ptr<MStlBase> mesh;
    MSupport* support = nullptr;
};

TEST_F(SupportArchiveFixture, TheLayoutHasItsMagicVersionAndMarkers)
{
    support->supportType = 9;
    const std::string bytes = PartBytes(*mesh);
    ASSERT_GT(bytes.size(), 60u);
    EXPECT_EQ(bytes.substr(0, 4), "0123");
    EXPECT_EQ(Int32At(bytes, 4), 13);
    EXPECT_EQ(uint8_t(bytes[8]), 20);
    EXPECT_EQ(Int32At(bytes, 9), 12);
    // The nested records are written alone to learn their lengths, from which the offsets of the
    // fields behind them are worked out.
    const std::string body = ArchiveBytes([&](SupportArchive& a) { return ArchiveMeshBody(a, *mesh); });
    const std::string selection = ArchiveBytes(
        [&](SupportArchive& a) { return ArchiveSelectionParameters(a, support->selectionParameters); });
    const std::string parameters =
        ArchiveBytes([&](SupportArchive& a) { return ArchiveBuildParameters(a, support->buildParameters); });
    // This record has a fixed length; the parameter record's is measured, not stated.
    EXPECT_EQ(selection.size(), 107u);
    // The mesh body is the native mesh file (its own offsets differ with where it starts).
    size_t at = 41 + body.size();
    // Makes sure the four bytes after the mesh body exist before they are indexed.
    ASSERT_GT(bytes.size(), at + 4);
    EXPECT_EQ(bytes.substr(41, 3), body.substr(0, 3));
    EXPECT_EQ(uint8_t(bytes[at]), 1);
    EXPECT_EQ(uint8_t(bytes[at + 1]), 9);
    EXPECT_EQ(uint8_t(bytes[at + 2]), 3);
    EXPECT_EQ(uint8_t(bytes[at + 3]), 9);
    // Steps over those four bytes, both parameter records and 12 more bytes to reach the platform
    // height.
    at += 4 + selection.size() + parameters.size() + 12;
    EXPECT_EQ(Int32At(bytes, at), support->platformHeight);
    EXPECT_EQ(Int32At(bytes, at + 9), 0); // surfaces
    EXPECT_EQ(uint8_t(bytes[at + 18]), 0); // no current surface
    EXPECT_EQ(uint8_t(bytes[at + 19]), 4);
    EXPECT_EQ(uint8_t(bytes[at + 20]), 21);
    // Ties the layout down to the end: the marker 21 is the last byte, so a field added anywhere
    // behind the mesh body would show here.
    EXPECT_EQ(bytes.size(), at + 21);

    // A layer and a border as their records.
    SupportContourLayer layer;
    CONTOUR c;
    CONTOUR_POINT pts[2] = {{5, 6}, {7, 8}};
    c.count = 2;
    c.points = pts;
    c.closed = 0;
    AddContourCopy(&layer.layer, &c);
    c.points = nullptr;
    // The record starts with the layer's bounds, so they must be current. The points (5, 6) and
    // (7, 8) give the four values 5, 6, 7, 8, followed by a contour count of 1.
    UpdateContourLayerBounds(&layer.layer);
    const std::string l = ArchiveBytes([&](SupportArchive& a) { return ArchiveContourLayer(a, layer.layer); });
    // The 16 near the end is two points of two int32 each; their count stands at 1 + 16 + 4 + 4 =
    // 25.
    ASSERT_EQ(l.size(), 1 + 16 + 4 + 4 + 4 + 16 + 1u);
    EXPECT_EQ(uint8_t(l[0]), 14);
    EXPECT_EQ(std::vector<int32_t>({Int32At(l, 1), Int32At(l, 5), Int32At(l, 9), Int32At(l, 13), Int32At(l, 17)}),
              std::vector<int32_t>({5, 6, 7, 8, 1}));
    EXPECT_EQ(Int32At(l, 25), 2);
    EXPECT_EQ(uint8_t(l.back()), 15);
    MSupportSurface* s = support->NewSurface(1);
    s->triangles = supporttest::DownFacing(*mesh);
    s->BuildBorder();
    // Number the mesh's points and triangles, which the surface record refers to by index. Both
    // scopes must stay alive until the record is written.
    MStlPointIndexingScope points(mesh.get());
    MStlTriangleIndexingScope triangles(mesh.get());
    const std::string r = ArchiveBytes([&](SupportArchive& a) { return ArchiveSurfaceRecord(a, *s); });
    // The underside of the box has 2 triangles. The count and two 4-byte indexes fill bytes 0 to
    // 11, so the next field is at 12.
    EXPECT_EQ(Int32At(r, 0), 2);
    EXPECT_EQ(uint8_t(r[12]), 1);
    EXPECT_EQ(uint8_t(r[13]), 12);
    EXPECT_EQ(Int32At(r, 14), 1);
    // One contour with the 4 border points of the square underside, 22 bytes each, which puts the
    // closing marker at 26 + 88 = 114.
    const size_t end = 13 + 1 + 4 + 4 + 4 + 4 * 22;
    EXPECT_EQ(uint8_t(r[end]), 13);
}

TEST_F(SupportArchiveFixture, APartComesBackAfterItMovedByWholeUnits)
{
    MSupportSurface* s = FullSurface();
    support->currentSurface = s;
    support->RebuildPlaneSurfaces();
    // Counted after the rebuild, and without the planes of length 0, because those are not
    // written.
    size_t planes = 0;
    for (const auto& p : s->planes)
        planes += p->length != 0.0f ? 1 : 0;
    const std::string bytes = PartBytes(*mesh);
    // Taken now because reading replaces the support: s and support must not be used after
    // ReadPart.
    const std::vector<std::vector<Corner>> surfaceBefore = CornersOf(s->triangles);
    const std::vector<int> treeBefore = supporttest::TreeTypes(*s->meshes.items[0]);

    mesh->Translate(1000, -2000, 30000);
    mesh->Update(0xffff);
    // The mesh stays where it has been moved to. Reading finds the shift between the stored mesh
    // and this one and applies it to the support alone.
    const std::vector<Corner> moved = MeshPoints(*mesh);
    ASSERT_TRUE(ReadPart(bytes, *mesh));
    EXPECT_EQ(MeshPoints(*mesh), moved);
    const std::vector<MSupport*> supports = SupportsOf(mesh.get());
    ASSERT_EQ(supports.size(), 1u);
    const MSupport& back = *supports[0];
    ASSERT_EQ(back.SurfaceCount(), 1u);
    const MSupportSurface& r = *back.Surface(0);
    // The current surface must be the newly read object, not a pointer to the replaced one.
    EXPECT_EQ(back.currentSurface, &r);
    // The stored corners moved by the same shift are what the read surface must refer to, in the
    // same order.
    std::vector<std::vector<Corner>> expected = surfaceBefore;
    for (auto& t : expected)
        for (Corner& c : t) {
            c.x += 1000;
            c.y -= 2000;
            c.z += 30000;
        }
    EXPECT_EQ(CornersOf(r.triangles), expected);
    EXPECT_TRUE(r.edited);
    EXPECT_FLOAT_EQ(r.area, 123.5f);
    EXPECT_EQ(r.parameters.common.FilterShortSegments, 31337);
    EXPECT_EQ(r.parameters.angulation.XAngleDegrees, 12.5);
    ASSERT_EQ(r.planes.Count(), planes);
    const SupportPlane& p = *r.planes.At(0);
    // The shift is applied to the plane's start: -40000 + 1000 = -39000 in x and -40000 - 2000 =
    // -42000 in y.
    EXPECT_EQ(p.startX, -40000 + 1000);
    EXPECT_EQ(p.startY, -40000 - 2000);
    EXPECT_EQ(p.flags & (PLANE_ALLOW_PERFORATION | PLANE_TRIM_LOWER), 0);
    EXPECT_TRUE(p.flags & PLANE_BLOCK_LOWER_TEETH);
    EXPECT_TRUE(p.flags & PLANE_SELECTED);
    EXPECT_TRUE(p.flags & PLANE_BOTTOM_LOCKED);
    ASSERT_NE(FindProperty(p, PROPERTY_CONTACT), nullptr);
    EXPECT_FLOAT_EQ(FindProperty(p, PROPERTY_CONTACT)->value1, 0.5f);
    const SupportPlane& q = *r.planes.At(1);
    EXPECT_TRUE(q.flags & PLANE_SUNKEN);
    EXPECT_FLOAT_EQ(FindProperty(q, PROPERTY_SUNKEN)->value0, 700.0f);
    ASSERT_TRUE(q.angled);
    // The lean's own shift is not a position, so the move of the mesh by -2000 in y leaves it at
    // -3.75.
    EXPECT_DOUBLE_EQ(q.angled->Shift[1], -3.75);
    EXPECT_DOUBLE_EQ(q.angled->DraftShift[0], 0.125);
    ASSERT_EQ(r.gussets.size(), 1u);
    EXPECT_FLOAT_EQ(r.gussets[0]->tanAngle, 0.75f);
    EXPECT_TRUE(r.gussets[0]->flags & PLANE_SELECTED);
    // The reference into the border was found again; null would mean that the gusset lost its
    // place on it.
    ASSERT_NE(r.gussets[0]->borderPoint, nullptr);
    ASSERT_EQ(r.meshes.items.size(), 1u);
    EXPECT_TRUE(r.meshes.items[0]->selected);
    EXPECT_EQ(TrianglesOf(r.meshes.items[0]->raw), 12u);
    EXPECT_EQ(TrianglesOf(r.meshes.items[0]->trimmed), 12u);
    EXPECT_FALSE(r.meshes.items[0]->postProcessed);
    EXPECT_EQ(supporttest::TreeTypes(*r.meshes.items[0]), treeBefore);
    EXPECT_EQ(supporttest::TreeTypes(*r.meshes.items[0]).size(), 3u + 1 + 8);
    ASSERT_NE(r.crossLines.layer.head, nullptr);
    // Guards the access to the head below, which would otherwise crash when the layer comes back
    // empty.
    EXPECT_EQ(r.crossLines.layer.head->points[1].y, 4);
}

TEST_F(SupportArchiveFixture, OnlyTheSameMeshMovedRigidlyIsAccepted)
{
    FullSurface();
    const std::string bytes = PartBytes(*mesh);
    const struct {
        int32_t drift;
        bool accepted;
    } cases[] = {{3, true}, {-3, true}, {4, false}, {-4, false}};
    for (const auto& c : cases) {
        std::unique_ptr<MStlBase> other = supporttest::MakeBox();
        // Moves one point alone, so the mesh no longer differs by a pure shift. A deviation of 3
        // units in either direction is tolerated, 4 is not.
        other->GetPointContainer().GetTailNode()->value.y += c.drift;
        // The target gets a support of its own, so that the check below can tell a removed support
        // from one that was never there.
        SupportAttachment::Create(nullptr, other.get());
        EXPECT_EQ(ReadPart(bytes, *other), c.accepted) << c.drift;
        // The old support goes either way; a refused archive attaches none.
        EXPECT_EQ(SupportsOf(other.get()).size(), c.accepted ? 1u : 0u) << c.drift;
    }
    // A mesh without triangles cannot match the 12 of the stored one.
    std::unique_ptr<MStlBase> smaller = std::make_unique<MStlBase>();
    EXPECT_FALSE(ReadPart(bytes, *smaller));
}

TEST_F(SupportArchiveFixture, AnotherByteOrderReadsBackEveryValue)
{
    FullSurface();
    // Four different bytes, so any wrong order changes the value; a height such as 0 would read
    // the same both ways.
    support->platformHeight = 0x01020304;
    const std::string swapped = PartBytes(*mesh, 0);
    // Version 13 with its most significant byte first. The explicit length is needed because the
    // literal starts with zeros, where a plain C string would end.
    EXPECT_EQ(swapped.substr(4, 4), std::string("\0\0\0\x0d", 4));
    std::unique_ptr<MStlBase> other = supporttest::MakeBox();
    ASSERT_TRUE(ReadPart(swapped, *other, 0));
    // at(0) throws when no support came back, which ends the test and avoids an access out of
    // range.
    const MSupport& back = *SupportsOf(other.get()).at(0);
    EXPECT_EQ(back.platformHeight, 0x01020304);
    EXPECT_EQ(back.selectionParameters, support->selectionParameters);
    EXPECT_DOUBLE_EQ(back.Surface(0)->parameters.angulation.XAngleDegrees, 12.5);
    EXPECT_EQ(MeshPoints(*other), MeshPoints(*mesh));
}

TEST_F(SupportArchiveFixture, ParameterRecordsKeepTheirOwnRules)
{
    SupportBuildParameters p;
    // Again values of four different bytes, this time searched for in the record: these two fields
    // keep one byte order in both kinds of stream.
    p.angulation.Type = 0x01020304;
    p.radius.SelectionType = 0x0A0B0C0D;
    p.block.perforation.rectangular.Number = 0xBEEF;
    for (unsigned char order : {7, 0}) {
        const std::string bytes = ArchiveBytes([&](SupportArchive& a) { return ArchiveBuildParameters(a, p); }, order);
        // Most significant byte first whatever the stream's order.
        EXPECT_NE(bytes.find(std::string("\x01\x02\x03\x04", 4)), std::string::npos) << int(order);
        EXPECT_NE(bytes.find(std::string("\x0a\x0b\x0c\x0d", 4)), std::string::npos) << int(order);
        // Fields the record does not carry keep the target's values.
        SupportBuildParameters target;
        // From here on target gets values that differ from p in the fields left out of the record,
        // so overwriting one of them would show.
        target.block.FragmentBorders = !p.block.FragmentBorders;
        target.gusset.MinLength = 4711;
        target.point.Surface = 2.5f;
        target.cone.Direction = 3;
        target.teethSynchronization.TeethSynchronization = !p.teethSynchronization.TeethSynchronization;
        target.postProcessing.WallThickness = 9.0f;
        target.block.hatchingConditions[2].HatchingX = 77;
        // Starts as the source and takes back from target what the record leaves out; the rest
        // must therefore have come through the archive.
        SupportBuildParameters expected = p;
        expected.block.FragmentBorders = target.block.FragmentBorders;
        expected.gusset.MinLength = 4711;
        expected.point.Surface = 2.5f;
        expected.cone.Direction = 3;
        expected.cone.PreviewNeeded = target.cone.PreviewNeeded;
        expected.teethSynchronization = target.teethSynchronization;
        expected.postProcessing = target.postProcessing;
        expected.block.hatchingConditions[2].HatchingX = 77;
        // None of the hatching conditions is carried, so all of them are expected as target had
        // them.
        for (int i = 0; i < SupportBlockParameters::kConditions; ++i)
            expected.block.hatchingConditions[i] = target.block.hatchingConditions[i];
        expected.block.reservedFloat0 = target.block.reservedFloat0;
        ASSERT_TRUE(ReadArchiveBytes(bytes, [&](SupportArchive& a) { return ArchiveBuildParameters(a, target); }, order));
        // Compares the structures as a whole, which also catches a field that is lost or carried
        // without being named above.
        EXPECT_TRUE(target == expected) << int(order);
        // The source is as it was: writing converts copies only.
        EXPECT_EQ(p.localMinima.LocalMinima, SupportBuildParameters().localMinima.LocalMinima);
        EXPECT_EQ(target.block.reservedInt0, expected.block.reservedInt0);
        EXPECT_EQ(target.block.reservedFloat1, expected.block.reservedFloat1);
    }
    // "Web" twice, and never "Combi".
    SupportSelectionParameters s;
    // With Web and Combi both true in the source and both false in the target, Web must turn true
    // and Combi must stay false.
    s.Web = true;
    s.Combi = true;
    const std::string bytes = ArchiveBytes([&](SupportArchive& a) { return ArchiveSelectionParameters(a, s); });
    SupportSelectionParameters back;
    back.Combi = false;
    back.Web = false;
    ASSERT_TRUE(ReadArchiveBytes(bytes, [&](SupportArchive& a) { return ArchiveSelectionParameters(a, back); }));
    EXPECT_TRUE(back.Web);
    EXPECT_FALSE(back.Combi);
    // The two places lie 5 bytes apart, at 96 and 101 of the record's 107 bytes.
    EXPECT_EQ(bytes[bytes.size() - 11], 1); // the first "Web"
    EXPECT_EQ(bytes[bytes.size() - 6], 1);  // the second
}

TEST_F(SupportArchiveFixture, StoredFieldsComeBackAsTheRecordsHoldThem)
{
    MSupportSurface* s = FullSurface();
    // Lines go through float32; regions are stored but made again before use.
    s->planes.At(0)->startX = 16777217;
    SupportRegion& region = s->regions[0];
    CONTOUR c;
    CONTOUR_POINT pts[3] = {{0, 0}, {10, 0}, {10, 10}};
    c.count = 3;
    c.points = pts;
    AddContourCopy(&region.contours.layer, &c);
    c.points = nullptr;
    // Set on purpose: the contour comes back but the mark does not, so that the region is made
    // again before it is used.
    region.valid = true;
    MStlPointIndexingScope points(mesh.get());
    MStlTriangleIndexingScope triangles(mesh.get());
    const std::string bytes = ArchiveBytes([&](SupportArchive& a) { return ArchiveSurfaceRecord(a, *s); });
    // Has no mesh to find triangles in. Switched to index form before the surface is added, it
    // keeps the stored numbers as they are.
    MSupport detached(nullptr);
    detached.TrianglesToIndices();
    MSupportSurface* r = detached.NewSurface(0);
    ASSERT_TRUE(ReadArchiveBytes(bytes, [&](SupportArchive& a) { return ArchiveSurfaceRecord(a, *r); }));
    // 16777217 is 2^24 + 1, which float32 cannot hold; it rounds to the even neighbour 16777216.
    // Coordinates beyond 2^24 can therefore come back slightly changed.
    EXPECT_EQ(r->planes.At(0)->startX, 16777216);
    // The plane of length 0 is not written, and the selection bits still agree.
    EXPECT_EQ(r->planes.Count(), 2u);
    EXPECT_EQ(r->regions[0].contours.layer.count, 1);
    EXPECT_FALSE(r->regions[0].valid);
    // The two triangles of the underside, still as indexes.
    EXPECT_EQ(r->triangleIndices.size(), 2u);
}

TEST_F(SupportArchiveFixture, TrianglesKeepTheHighHalfOfTheirSupportByteAndTakeTheLowHalf)
{
    const std::vector<MStlTriangle*> from = supporttest::Triangles(*mesh);
    // Gives each of the 12 triangles another low half: 37 is 5 modulo 16, so they run 5, 10, 15,
    // 4, 9 and so on without a repeat. A flag read onto the wrong triangle is noticed.
    for (size_t i = 0; i < from.size(); ++i)
        from[i]->attributes[1] = uint8_t(i * 37 + 5);
    // A support in index form stores the flags as the triangles hold them.
    support->TrianglesToIndices();
    const std::string bytes = ArchiveBytes([&](SupportArchive& a) { return ArchiveSupportRecord(a, *support, *mesh); });
    std::unique_ptr<MStlBase> other = supporttest::MakeBox();
    const std::vector<MStlTriangle*> to = supporttest::Triangles(*other);
    ASSERT_EQ(to.size(), from.size());
    // Set to a high half that must stay and an empty low half that must be filled.
    for (MStlTriangle* t : to)
        t->attributes[1] = 0xA0;
    MSupport detached(nullptr);
    detached.TrianglesToIndices();
    ASSERT_TRUE(ReadArchiveBytes(bytes, [&](SupportArchive& a) { return ArchiveSupportRecord(a, detached, *other); }));
    // Triangle 1 held 1 * 37 + 5 = 0x2A, so it must end as 0xA0 | 0x0A = 0xAA; the 2 of the source
    // is not taken over.
    for (size_t i = 0; i < to.size(); ++i)
        EXPECT_EQ(to[i]->attributes[1], 0xA0 | (from[i]->attributes[1] & 0x0F)) << i;
}

// A support over triangles has its flags computed again when read: it stores them as they
// come back, whatever its part's triangles hold before the first write.
TEST_F(SupportArchiveFixture, AStructureSurfaceWritesTheSameBytesAfterItsFirstRoundTrip)
{
    const struct {
        const char* name;
        bool downFacing;
    } cases[] = {{"structure mesh", false}, {"structure mesh on triangles", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<MStlBase> part = supporttest::MakeBox();
        MSupport* own = SupportAttachment::Create(nullptr, part.get())->support;
        // A surface of this type already has one mesh item when it is made, which is why
        // items.at(0) can be filled without AddItem.
        MSupportSurface* s = own->NewSurface(16);
        s->meshes.items.at(0)->raw = supporttest::MakeBox(20, 0, 2);
        if (c.downFacing)
            s->triangles = supporttest::DownFacing(*part);
        // Flags left behind by no computation of the support's.
        for (MStlTriangle* t : supporttest::Triangles(*part))
            t->attributes[1] = uint8_t((t->attributes[1] & 0xF0) | 0x05);
        // Written while the triangles hold the planted 0x05. Storing that would make the second
        // archive differ, because reading computes the flags afresh.
        const std::string first = PartBytes(*part);
        std::unique_ptr<MStlBase> other = supporttest::MakeBox();
        ASSERT_TRUE(ReadPart(first, *other));
        const std::string second = PartBytes(*other);
        // Finds the first byte that differs, so a failure names a position and does not print two
        // whole archives. Equal archives run to the shorter length, which is then the length of
        // both.
        size_t same = 0;
        while (same < std::min(first.size(), second.size()) && first[same] == second[same])
            ++same;
        EXPECT_EQ(first.size(), second.size());
        EXPECT_EQ(same, std::min(first.size(), second.size())) << "the archives differ from this byte";
        // Writing leaves the part's flags as they were.
        for (MStlTriangle* t : supporttest::Triangles(*part))
            EXPECT_EQ(t->attributes[1] & 0x0F, 0x05);
    }
}

// The records leave out the height the support meshes stand at: they come back on the
// support's platform, where every item is built, not at 0.
TEST_F(SupportArchiveFixture, SupportMeshesComeBackStandingOnThePlatform)
{
    // Two heights, so a fixed default cannot pass for the support's own platform height.
    for (int32_t platform : {MSupport::kDefaultPlatformHeight, 777}) {
        SCOPED_TRACE(platform);
        std::unique_ptr<MStlBase> part = supporttest::MakeBox();
        MSupport* own = SupportAttachment::Create(nullptr, part.get())->support;
        own->platformHeight = platform;
        MSupportSurface* s = own->NewSurface(16);
        SupportStlItem& item = *s->meshes.items.at(0);
        item.raw = supporttest::MakeBox(20, 0, 2);
        item.baseHeight = platform;
        // The volume item is kept outside the items list, so its height has to be restored
        // separately.
        s->meshes.volumeItem = std::make_unique<SupportStlItem>();
        s->meshes.volumeItem->raw = supporttest::MakeBox(-20, 0, 2);
        s->meshes.volumeItem->baseHeight = platform;
        std::unique_ptr<MStlBase> other = supporttest::MakeBox();
        ASSERT_TRUE(ReadPart(PartBytes(*part), *other));
        const MSupportSurface& back = *SupportsOf(other.get()).at(0)->Surface(0);
        ASSERT_EQ(back.meshes.items.size(), 1u);
        EXPECT_EQ(back.meshes.items[0]->baseHeight, platform);
        ASSERT_TRUE(back.meshes.volumeItem);
        EXPECT_EQ(back.meshes.volumeItem->baseHeight, platform);
    }
    // The undo record keeps them exactly, also where the platform moved since they were built.
    MSupportSurface* s = support->NewSurface(16);
    s->meshes.items.at(0)->raw = supporttest::MakeBox(20, 0, 2);
    // 4321 here and -5 below are not the platform's height, so they can come back only if the undo
    // record stores them.
    s->meshes.items.at(0)->baseHeight = 4321;
    s->meshes.thicknessItem = std::make_unique<SupportStlItem>();
    s->meshes.thicknessItem->raw = supporttest::MakeBox(-20, 0, 2);
    s->meshes.thicknessItem->baseHeight = -5;
    MFileMemory f;
    ASSERT_TRUE(f.OPEN_WRITE(1024, nullptr));
    ASSERT_TRUE(WriteUndoPartSupport(f, *mesh));
    std::string bytes(reinterpret_cast<const char*>(f.GET_BUFFER()), size_t(f.SIZE()));
    f.CLOSE();
    MFileMemory in;
    // in reads straight from bytes, which therefore has to live as long as the reading goes on.
    ASSERT_TRUE(in.OPEN_READ(int32_t(bytes.size()), reinterpret_cast<unsigned char*>(bytes.data())));
    std::unique_ptr<MStlBase> other = supporttest::MakeBox();
    ASSERT_TRUE(ReadUndoPartSupport(in, *other));
    const MSupportSurface& back = *SupportsOf(other.get()).at(0)->Surface(0);
    EXPECT_EQ(back.meshes.items.at(0)->baseHeight, 4321);
    ASSERT_TRUE(back.meshes.thicknessItem);
    EXPECT_EQ(back.meshes.thicknessItem->baseHeight, -5);
}

TEST_F(SupportArchiveFixture, MeshMarksAreABitATriangleEightToAByte)
{
    const std::vector<MStlTriangle*> from = supporttest::Triangles(*mesh);
    ASSERT_EQ(from.size(), 12u);
    // The first and last bit of the first byte and two bits of the second, which is only half used
    // by 12 triangles.
    const std::vector<size_t> marked = {0, 7, 8, 11};
    for (size_t i : marked)
        mesh->GetMarking().Mark(from[i]);
    const std::string bytes = ArchiveBytes([&](SupportArchive& a) { return ArchiveMeshMarks(a, mesh.get()); });
    // A byte count of 2, then the marks with triangle i in bit i % 8 of byte i / 8: 0 and 7 give
    // 0x01 + 0x80 = 0x81, 8 and 11 give 0x01 + 0x08 = 0x09.
    EXPECT_EQ(bytes, std::string("\x02\0\0\0\x81\x09", 6));
    std::unique_ptr<MStlBase> other = supporttest::MakeBox();
    const std::vector<MStlTriangle*> to = supporttest::Triangles(*other);
    // Everything is marked beforehand, so the test also shows that a 0 bit takes a mark away.
    for (MStlTriangle* t : to)
        other->GetMarking().Mark(t);
    ASSERT_TRUE(ReadArchiveBytes(bytes, [&](SupportArchive& a) { return ArchiveMeshMarks(a, other.get()); }));
    for (size_t i = 0; i < to.size(); ++i)
        EXPECT_EQ(other->GetMarking().IsMarked(to[i]), std::count(marked.begin(), marked.end(), i) == 1) << i;
    // Cuts off the second byte of marks although the count still promises two, which must fail.
    EXPECT_FALSE(
        ReadArchiveBytes(bytes.substr(0, 5), [&](SupportArchive& a) { return ArchiveMeshMarks(a, other.get()); }));
}

TEST_F(SupportArchiveFixture, DamagedStreamsAreRefusedWithoutHarm)
{
    FullSurface();
    const std::string bytes = PartBytes(*mesh);
    // The boxes read into below are made alike, so this is also what each of them must still look
    // like after a refusal.
    const std::vector<Corner> before = MeshPoints(*mesh);
    // Cut anywhere: refused, the mesh whole, no support half read.
    for (size_t cut : {size_t(2), size_t(9), size_t(60), bytes.size() / 2, bytes.size() - 30, bytes.size() - 1}) {
        // A cut at 2 falls inside the magic, one at 9 right behind the opening marker, and the
        // last one drops a single byte. Even then, with nearly everything read, nothing may be
        // attached.
        std::unique_ptr<MStlBase> other = supporttest::MakeBox();
        EXPECT_FALSE(ReadPart(bytes.substr(0, cut), *other)) << cut;
        EXPECT_EQ(MeshPoints(*other), before) << cut;
        EXPECT_TRUE(SupportsOf(other.get()).empty()) << cut;
    }
    // A whole body of another triangle count than the record names: refused, the mesh whole.
    std::unique_ptr<MStlBase> fewer = supporttest::MakeBox();
    // Leaves 11 triangles, while the header copied below still says 12.
    fewer->RemoveTriangle(supporttest::Triangles(*fewer).front());
    // Once with a proper ending, a zero and the marker 21, and once cut off right after the mesh
    // body, so the refusal does not depend on running out of bytes.
    for (const std::string& tail : {std::string("\0\x15", 2), std::string()}) {
        std::string head = bytes.substr(0, 41);
        const std::string other = ArchiveBytes([&](SupportArchive& a) {
            return a.Raw(head.data(), head.size()) && ArchiveMeshBody(a, *fewer);
        });
        std::unique_ptr<MStlBase> box = supporttest::MakeBox();
        EXPECT_FALSE(ReadPart(other + tail, *box)) << tail.size();
        EXPECT_EQ(MeshPoints(*box), before) << tail.size();
    }
    // A wrong magic leaves the stream where it was; another version is refused.
    std::string magic = bytes;
    // Damages the first byte, and at starts at -1 so that the 0 expected below must have been set
    // by the call.
    magic[0] = 'X';
    int64_t at = -1;
    EXPECT_FALSE(ReadArchiveBytes(magic, [&](SupportArchive& a) { return ArchivePartSupport(*a.stream, *mesh); }, 7,
                                  &at));
    // Back at the start, a caller can still try to read the bytes as something else.
    EXPECT_EQ(at, 0);
    std::string version = bytes;
    // Byte 4 is the lowest byte of the version, so 13 becomes 14.
    version[4] = 14;
    EXPECT_FALSE(ReadPart(version, *mesh));
    // Huge counts end the read before anything is allocated for them.
    const std::string body = ArchiveBytes([&](SupportArchive& a) { return ArchiveMeshBody(a, *mesh); });
    // Written anew from the same mesh: the refusals for magic and version left its support in
    // place, as the surface count of 1 below confirms.
    std::string huge = PartBytes(*mesh);
    // The same steps as in the layout test: 41 bytes of header, the mesh body, 4 bytes, both
    // parameter records, 12 bytes, and 9 more to the surface count.
    const size_t counts = 41 + body.size() + 4 +
                          ArchiveBytes([&](SupportArchive& a) {
                              return ArchiveSelectionParameters(a, support->selectionParameters);
                          }).size() +
                          ArchiveBytes([&](SupportArchive& a) {
                              return ArchiveBuildParameters(a, support->buildParameters);
                          }).size() +
                          12 + 9;
    // Checks the computed offset first; a shifted layout would otherwise have the loop damage some
    // other field and be refused for the wrong reason.
    ASSERT_EQ(Int32At(huge, counts), 1);
    // The largest int32 and a negative count, which would turn into a huge size if it were
    // converted to an unsigned type.
    for (int32_t n : {0x7fffffff, -5}) {
        std::memcpy(huge.data() + counts, &n, 4);
        std::unique_ptr<MStlBase> other = supporttest::MakeBox();
        EXPECT_FALSE(ReadPart(huge, *other));
        EXPECT_TRUE(SupportsOf(other.get()).empty());
    }
    // The triangle count of the surface: past what is left.
    std::string triangles = bytes;
    // The surface's record begins 9 bytes after the count, with its number of triangles. At 4
    // bytes each, 0x40000000 of them make 2^32, which wraps to 0 in 32 bits, so a limit computed
    // that way would let it pass.
    const int32_t many = 0x40000000;
    std::memcpy(triangles.data() + counts + 9, &many, 4);
    EXPECT_FALSE(ReadPart(triangles, *supporttest::MakeBox()));
}

TEST_F(SupportArchiveFixture, SupportFilesAreWrittenWholeOrNotAtAll)
{
    FullSurface();
    const std::wstring path = folder.WFile("part.sup");
    // Starts with a value that is neither success nor left alone, so the 0 below shows that a
    // successful write sets it.
    uint32_t error = 99;
    ASSERT_TRUE(WriteSupportFile(path, *mesh, &error));
    EXPECT_EQ(error, 0u);
    // A successful write marks the support as belonging to a file; the failed one below must leave
    // the mark off.
    EXPECT_TRUE(support->fromFile);
    const std::string bytes = folder.Read("part.sup");
    EXPECT_EQ(bytes.size(), PartBytes(*mesh).size());
    std::unique_ptr<MStlBase> other = supporttest::MakeBox();
    EXPECT_TRUE(ReadPart(bytes, *other));

    support->fromFile = false;
    // The folder named here does not exist, so the file cannot be created.
    EXPECT_FALSE(WriteSupportFile(folder.WFile("missing/part.sup"), *mesh, &error));
    EXPECT_NE(error, 0u);
    EXPECT_FALSE(support->fromFile);
    // One entry means that part.sup is the only file: neither the successful nor the failed write
    // left a temporary one behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
}

TEST_F(SupportArchiveFixture, UndoRecordsKeepEveryParameterAndSkipADamagedPart)
{
    MSupportSurface* s = FullSurface();
    // This and the next three fields are among those the part archive leaves out, so their return
    // shows that the undo record stores them in addition.
    s->parameters.gusset.MinLength = 4711;
    s->parameters.cone.Direction = 2;
    s->parameters.postProcessing.WallThickness = 3.5f;
    s->parameters.block.hatchingConditions[1].HatchingY = 99;
    support->selectionParameters.Combi = !support->selectionParameters.Combi;
    support->selectionParameters.MinimumSelfSupportForRejection = 12.5f;
    support->buildParameters.teethSynchronization.TeethSynchronization =
        !support->buildParameters.teethSynchronization.TeethSynchronization;
    // A second part with its own platform height, so that the two records in one stream can be
    // told apart.
    std::unique_ptr<MStlBase> second = supporttest::MakeBox(40, 0, 10);
    SupportAttachment::Create(nullptr, second.get())->support->platformHeight = 777;
    // Reading takes the hatch shifts from the planes: stored in step with them, they come
    // back as they were.
    UpdateHatchShifts(*s);
    // Copied after the hatch shifts were updated; copies taken earlier could differ from what is
    // stored.
    const SupportBuildParameters surfaceParameters = s->parameters;
    const SupportBuildParameters supportParameters = support->buildParameters;
    const SupportSelectionParameters selection = support->selectionParameters;

    MFileMemory f;
    ASSERT_TRUE(f.OPEN_WRITE(1024, nullptr));
    ASSERT_TRUE(WriteUndoPartSupport(f, *mesh));
    ASSERT_TRUE(WriteUndoPartSupport(f, *second));
    std::string bytes(reinterpret_cast<const char*>(f.GET_BUFFER()), size_t(f.SIZE()));
    f.CLOSE();
    // Reads both parts from one stream, one after the other. The bytes are passed by value because
    // the stream needs a writable buffer of its own.
    const auto read = [&](std::string b, MStlBase& one, MStlBase& two, bool& firstOk, bool& secondOk) {
        MFileMemory in;
        ASSERT_TRUE(in.OPEN_READ(int32_t(b.size()), reinterpret_cast<unsigned char*>(b.data())));
        firstOk = ReadUndoPartSupport(in, one);
        secondOk = ReadUndoPartSupport(in, two);
        // The end must be reached also when the first part is refused: the reader has to skip
        // exactly that record, or the second one would start at the wrong place.
        EXPECT_EQ(in.TELL(), int64_t(b.size()));
    };
    std::unique_ptr<MStlBase> one = supporttest::MakeBox(), two = supporttest::MakeBox(40, 0, 10);
    bool firstOk = false, secondOk = false;
    read(bytes, *one, *two, firstOk, secondOk);
    ASSERT_TRUE(firstOk);
    ASSERT_TRUE(secondOk);
    const MSupport& back = *SupportsOf(one.get()).at(0);
    EXPECT_TRUE(back.selectionParameters == selection);
    EXPECT_TRUE(back.buildParameters == supportParameters);
    EXPECT_TRUE(back.Surface(0)->parameters == surfaceParameters);
    EXPECT_EQ(SupportsOf(two.get()).at(0)->platformHeight, 777);

    // The first part damaged: refused without a support, the second still read.
    std::string damaged = bytes;
    // The undo record puts 8 bytes in front of the part archive, whose own byte 8 is the marker
    // 20.
    damaged[8 + 8] = 99; // its part record's opening marker
    std::unique_ptr<MStlBase> three = supporttest::MakeBox(), four = supporttest::MakeBox(40, 0, 10);
    read(damaged, *three, *four, firstOk, secondOk);
    EXPECT_FALSE(firstOk);
    // The refused part ends up without a support, as with a refused part archive.
    EXPECT_TRUE(SupportsOf(three.get()).empty());
    EXPECT_TRUE(secondOk);
    EXPECT_EQ(SupportsOf(four.get()).size(), 1u);
}

} // namespace
