/*
 * Moves meshes between standard storage (state 0), compact storage (1) and files on disk (2) and
 * checks that nothing is lost or altered. Most tests build a cube with colours, marks and mask
 * values, switch its state through the hybrid object, act on it there and return to state 0 before
 * inspecting it, because the ordinary triangle and point lists are empty in the other two states.
 * Comparisons use sorted rows, so list order does not matter. Reading directly from the on-disk
 * store needs its files opened first and closed before the next conversion.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <array>
#include <tuple>
#include <vector>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <climits>
#include "platform/tests/TempFolder.h"
#include "kernel/mesh/tests/MeshFixtures.h"
#include "common/files/MFile.h"
#include "common/files/MFileName.h"
#include "kernel/mesh/core/MStlBaseMasks.h"
#include "kernel/mesh/core/MStlBaseProperties.h"
#include "kernel/mesh/features/MStlCurve.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "kernel/mesh/storage/MStlOnDiskStore.h"

namespace {

// A cube split over two surfaces (the second in a sub-feature), with colours on some
// triangles, marks on others, a scalar triangle mask and a point mask.
struct Fixture {
    // Has to stay the first member: both masks below are initialised from its mask container, and
    // they must be destroyed before it.
    MStlBase mesh;
    MStlSurface* second;
    MDataMask<MStlTriangle, float> scalar{&mesh.GetMasks(), -1.0f};
    MDataMask<MStlPoint, int> pointValue{&mesh.GetMasks(), 0};

    Fixture()
    {
        fixtures::AddCube(mesh, 10);
        second = mesh.GetSurfaceList().NewFeature()->NewSurface();
        mesh.GetCurveList()->NewCurveSet()->SetName(L"rims");
        MStlSurface* first = mesh.GetDefaultSurface();
        int k = 0;
        // The triangles are gathered first because Splice moves them to another surface's list,
        // which must not happen while the lists are being visited.
        std::vector<MStlTriangle*> all;
        mesh.ForEachTriangle([&](MStlTriangle* t) { all.push_back(t); });
        for (MStlTriangle* t : all) {
            // Triangles 0, 3, 6 and 9 move, leaving eight on the default surface and four on the
            // second. Other tests count on this split.
            if (k % 3 == 0)
                second->GetTriangles().Splice(t);
            // Colours go to triangles 0, 4 and 8. Number 0 is also on the second surface, so
            // colour and surface are tested together.
            if (k % 4 == 0)
                t->SetColor(0x000000FFu + uint32_t(k));
            // Marks 1, 6 and 11 land on the triangles of the same number; none is zero, so a lost
            // mark is visible.
            if (k % 5 == 1)
                t->attributes[0] = uint8_t(k);
            scalar.SetInfo(*t, float(k) * 0.5f);
            ++k;
        }
        (void)first;
        // The weights tie the value to the position: a point at (10, 0, 10) gets 10 + 310 = 320,
        // while one at (10, 10, 0) gets 80.
        for (MStlPoint* p = mesh.GetPointContainer().GetHead(); p; p = p->Next())
            pointValue.SetInfo(*p, p->x + 7 * p->y + 31 * p->z);
    }
};

using Corner = std::array<int32_t, 3>;
using Row = std::tuple<int, std::array<Corner, 3>, uint32_t, int, float>;

// Every triangle with its surface, corners, colour, mark and scalar, in a canonical order.
std::vector<Row> Snapshot(Fixture& f)
{
    std::vector<Row> rows;
    // Surfaces are numbered in visit order and the number goes into each row, so a triangle that
    // comes back on the wrong surface makes the snapshots differ.
    int surface = 0;
    f.mesh.GetSurfaceList().VisitSurfaces([&](MStlSurface* s) {
        for (MStlTriangle* t = s->GetTriangles().GetHead(); t; t = t->Next()) {
            // Corners are compared by coordinates, since the points are new objects after a
            // conversion. Rotating keeps the winding, so a triangle that comes back reversed still
            // compares unequal.
            std::array<Corner, 3> c;
            for (int k = 0; k < 3; ++k)
                c[k] = {t->points[k]->x, t->points[k]->y, t->points[k]->z};
            // Start at the smallest corner so that rotations compare equal.
            std::rotate(c.begin(), std::min_element(c.begin(), c.end()), c.end());
            rows.emplace_back(surface, c, *t->GetColor(), t->attributes[0], f.scalar.GetInfo(*t));
        }
        ++surface;
    });
    std::sort(rows.begin(), rows.end());
    return rows;
}

std::vector<std::pair<Corner, int>> PointValues(Fixture& f)
{
    std::vector<std::pair<Corner, int>> v;
    for (MStlPoint* p = f.mesh.GetPointContainer().GetHead(); p; p = p->Next())
        v.push_back({{p->x, p->y, p->z}, f.pointValue.GetInfo(*p)});
    // Sorted by position, so the points may come back in another order as long as each keeps its
    // value.
    std::sort(v.begin(), v.end());
    return v;
}

class StorageEvents : public MStlCallback {
public:
    explicit StorageEvents(MStlBase* m)
    {
        Attach(m);
        for (int e : {STL_EVENT_STORAGE_BEGIN, STL_EVENT_STORAGE_MOVED, STL_EVENT_STORAGE_END})
            Subscribe(e);
    }
    void Notify(int event, void* data) override
    {
        // The cast holds only because the constructor subscribes to nothing but the three storage
        // events. Subscribing to another kind would need a test of the event first.
        auto* r = static_cast<MStlEventStorage*>(data);
        seen.push_back({event, int(r->current), int(r->target)});
    }
    std::vector<std::array<int, 3>> seen;
};

} // namespace

TEST(MStlHybrid, EveryPairOfStatesRoundTripsTheFixture)
{
    // A -1 fills up the shorter paths and ends the loop below; it is never passed on as a state.
    const int paths[][3] = {{1, 0, -1}, {2, 0, -1}, {1, 2, 0}, {2, 1, 0}};
    for (const auto& path : paths) {
        Fixture f;
        const auto before = Snapshot(f);
        const auto points = PointValues(f);
        for (int s : path) {
            if (s < 0)
                break;
            f.mesh.GetHybrid().SetStorageState(s);
            ASSERT_EQ(int(f.mesh.GetStorageState()), s);
            if (s != 0) {
                // The mesh's own counts cover the standard lists, which a conversion empties. The
                // hybrid object's counts describe the mesh in whichever form holds it.
                EXPECT_EQ(f.mesh.CountTriangles(), 0u);
                EXPECT_EQ(f.mesh.GetHybrid().GetTriangleCount(), 12u);
                EXPECT_EQ(f.mesh.GetHybrid().GetPointCount(), 8u);
            }
        }
        EXPECT_EQ(Snapshot(f), before) << path[0] << path[1];
        // A curve set without any contour must survive too, with its name.
        ASSERT_EQ(f.mesh.GetCurveList()->CountCurveSets(true), 1);
        EXPECT_STREQ(f.mesh.GetCurveList()->CurveSets().Get(0)->GetName(), L"rims");
        EXPECT_EQ(PointValues(f), points);
        for (const Row& r : Snapshot(f))
            EXPECT_NE(std::get<2>(r), 0u); // no colour reads 0x80FFFFFF, never 0
    }
}

TEST(MStlHybrid, ConversionsAnnounceThemselvesAndVolumeStaysValid)
{
    Fixture f;
    StorageEvents events(&f.mesh);
    // Computed while the mesh is in standard storage; the same value is expected in compact
    // storage and after the way back, to the last bit.
    const double volume = f.mesh.GetProperties().GetStatistics().volume;
    f.mesh.GetHybrid().SetStorageState(1);
    f.mesh.GetHybrid().SetStorageState(1); // nothing
    EXPECT_EQ(f.mesh.GetProperties().GetStatistics().volume, volume);
    // Values outside 0 to 2 are ignored: the state stays compact and no event is sent, so the list
    // below goes straight from the first conversion to the return.
    f.mesh.GetHybrid().SetStorageState(3);
    f.mesh.GetHybrid().SetStorageState(-1);
    f.mesh.GetHybrid().SetStorageState(0);
    // Begin, moved and end arrive in this order as 12, 13 and 14. Each of them, the end included,
    // names the state being left and then the one being entered.
    const std::vector<std::array<int, 3>> expect = {{12, 0, 1}, {13, 0, 1}, {14, 0, 1},
                                                    {12, 1, 0}, {13, 1, 0}, {14, 1, 0}};
    EXPECT_EQ(events.seen, expect);
    EXPECT_EQ(f.mesh.GetProperties().GetStatistics().volume, volume);
}

TEST(MStlHybrid, DiskAndBackKeepsTheStoreValidSoTheNextConversionWritesNothing)
{
    Fixture f;
    MStlHybrid& h = f.mesh.GetHybrid();
    h.SetStorageState(2);
    h.SetStorageState(0);
    // Loading does not use up the files. As long as the mesh is unedited, they still match it and
    // can serve the next conversion.
    EXPECT_TRUE(h.GetStore().IsValid());
    const std::string name = h.GetStore().GetFileName(1);
    struct stat before{};
    ASSERT_EQ(::stat(name.c_str(), &before), 0);
    // The store's files are readable and writable by their owner only.
    EXPECT_EQ(before.st_mode & 0777, 0600u);
    // Make any rewrite visible: the file would be truncated and rewritten.
    FILE* mark = std::fopen(name.c_str(), "ab");
    std::fputc(0x55, mark);
    std::fclose(mark);
    h.SetStorageState(2);
    struct stat after{};
    ASSERT_EQ(::stat(name.c_str(), &after), 0);
    // The appended byte is still there, so the file was reused as it was. A rewrite would have
    // brought back the earlier size.
    EXPECT_EQ(after.st_size, before.st_size + 1);
    // An edit invalidates it.
    h.SetStorageState(0);
    // Moving the points in memory leaves the files out of date, so the store has to give up its
    // validity or the next conversion would bring back old positions.
    f.mesh.Translate(1, 0, 0);
    EXPECT_FALSE(h.GetStore().IsValid());
}

TEST(MStlHybrid, TranslatingOnDiskGivesTranslatedPointsAndAnInvalidStore)
{
    Fixture f;
    MStlHybrid& h = f.mesh.GetHybrid();
    h.SetStorageState(2);
    f.mesh.Translate(100, 0, -5);
    // On disk the move is recorded as a pending transformation, which is applied when the points
    // are loaded.
    EXPECT_TRUE(h.HasTransformation());
    h.SetStorageState(0);
    EXPECT_FALSE(h.HasTransformation());
    // The loaded points include the shift but the files were written before it, so they may not be
    // reused.
    EXPECT_FALSE(h.GetStore().IsValid());
    int32_t minX = INT32_MAX, minZ = INT32_MAX;
    for (MStlPoint* p = f.mesh.GetPointContainer().GetHead(); p; p = p->Next()) {
        minX = std::min(minX, p->x);
        minZ = std::min(minZ, p->z);
    }
    EXPECT_EQ(minX, 100);
    EXPECT_EQ(minZ, -5);
    EXPECT_EQ(f.mesh.CountTriangles(), 12u);
}

TEST(MStlHybrid, MirroringOnDiskTogglesInvertedAndReadsTrianglesReversed)
{
    MStlBase mesh;
    for (int i = 0; i < 9; ++i) {
        const int32_t p[3] = {i, 0, 0};
        mesh.AddPoint(p);
    }
    // The first two corners match existing points 7 and 8, and the third is new and becomes point
    // 9. The stored triangle is therefore 7, 8, 9.
    const int32_t a[3] = {7, 0, 0}, b[3] = {8, 0, 0}, c[3] = {9, 5, 0};
    MStlTriangle* t = mesh.AddTriangle(a, b, c);
    ASSERT_NE(t, nullptr);
    MStlHybrid& h = mesh.GetHybrid();
    h.SetStorageState(2);
    MStlOnDiskStore& s = h.GetStore();
    EXPECT_FALSE(s.inverted);
    mesh.MirrorAxis(0, 0);
    // Mirroring sets a flag on the store, and triangles are turned round as they are read.
    EXPECT_TRUE(s.inverted);
    s.OpenForReading();
    // Triangle numbers are relative to the selected surface, so the selection comes before the
    // read.
    ASSERT_EQ(s.SelectSurface(mesh.GetDefaultSurface()), 1);
    uint32_t x, y, z;
    s.ReadSurfaceTriangle(0, x, y, z);
    s.CloseFiles();
    // The stored 7, 8, 9 comes out as 8, 7, 9: swapping the first two corners reverses the
    // winding.
    EXPECT_EQ(x, 8u);
    EXPECT_EQ(y, 7u);
    EXPECT_EQ(z, 9u);
    h.SetStorageState(0);
    ASSERT_EQ(mesh.CountTriangles(), 1u);
    MStlTriangle* back = mesh.GetDefaultSurface()->GetTriangles().GetHead();
    // Mirrored in x and reversed: the normal still points to +z.
    EXPECT_GT(back->normal[2], 0.9f);
}

TEST(MStlHybrid, CompactEditsFollowTheMesh)
{
    Fixture f;
    MStlHybrid& h = f.mesh.GetHybrid();
    h.SetStorageState(1);
    f.mesh.Translate(0, 0, 50);
    f.mesh.InvertNormals();
    h.SetStorageState(0);
    int32_t minZ = INT32_MAX;
    for (MStlPoint* p = f.mesh.GetPointContainer().GetHead(); p; p = p->Next())
        minZ = std::min(minZ, p->z);
    EXPECT_EQ(minZ, 50);
    // Inverting the normals turns the sign of the volume, which proves that the edit made in
    // compact storage reached the triangles.
    EXPECT_LT(f.mesh.GetProperties().GetStatistics().volume, 0.0);
}

TEST(MStlStorageStateScope, RestoresTheEntryStateAndIgnoresANullMesh)
{
    Fixture f;
    {
        MStlStorageStateScope outer(&f.mesh, 1);
        EXPECT_EQ(f.mesh.GetStorageState(), MStlStorageState::Compact);
        {
            // Scopes nest: each remembers the state it found, so the inner one returns to compact
            // and the outer one to standard.
            MStlStorageStateScope inner(&f.mesh, 2);
            EXPECT_EQ(f.mesh.GetStorageState(), MStlStorageState::OnDisk);
        }
        EXPECT_EQ(f.mesh.GetStorageState(), MStlStorageState::Compact);
    }
    EXPECT_EQ(f.mesh.GetStorageState(), MStlStorageState::Standard);
    MStlStorageStateScope none(nullptr, 2);
    EXPECT_FALSE(none.active);
    // Restoring an inactive scope must do nothing, as there is no mesh to convert.
    RestoreStlStorageState(none);
}

TEST(MStlOnDiskStore, FailingReadsThrowAndLeaveTheStateUnchanged)
{
    Fixture f;
    MStlHybrid& h = f.mesh.GetHybrid();
    h.SetStorageState(2);
    // A truncated point file: the conversion fails and the mesh stays on disk.
    ASSERT_EQ(::truncate(h.GetStore().GetFileName(0).c_str(), 20), 0);
    EXPECT_THROW(h.SetStorageState(0), MStlOnDiskError);
    EXPECT_EQ(f.mesh.GetStorageState(), MStlStorageState::OnDisk);
    // Nothing half loaded may stay in the lists, because the mesh still counts as being on disk.
    EXPECT_EQ(f.mesh.CountTriangles(), 0u);
    EXPECT_EQ(f.mesh.CountPoints(), 0);
}

TEST(MStlOnDiskStore, SlotIsHeldAndFilesAreDeletedWithTheStore)
{
    const uint32_t slot = AcquireStlOnDiskSlot();
    EXPECT_GE(slot, 1u);
    // A second request returns the slot already held instead of taking another.
    EXPECT_EQ(AcquireStlOnDiskSlot(), slot);
    EXPECT_TRUE(IsStlOnDiskSlotAlive(slot));
    // The lock file belonging to this made-up slot number is unlinked right after, so the probe
    // leaves nothing in the folder.
    EXPECT_FALSE(IsStlOnDiskSlotAlive(slot + 1000));
    ::unlink((GetStlOnDiskFolder() + "StlOnDiskMutex" + std::to_string(slot + 1000) + ".lock").c_str());
    std::string name;
    {
        // A store works without a mesh when it is used for points alone.
        MStlOnDiskStore s(nullptr);
        s.OpenForWriting(true);
        s.WritePoint(1, 2, 3);
        s.CloseFiles();
        name = s.GetFileName(0);
        EXPECT_NE(name.find("~StlOnDisk_" + std::to_string(slot) + "_"), std::string::npos);
        s.OpenForReading();
        int32_t x, y, z;
        s.ReadPoint(0, x, y, z);
        EXPECT_EQ(z, 3);
        // One point was written, so index 1 is the first one past the end and must throw rather
        // than return leftover values.
        EXPECT_THROW(s.ReadPoint(1, x, y, z), MStlOnDiskError);
    }
    // The name was copied out of the block because the store is gone by now, and its destructor
    // has deleted the file.
    EXPECT_NE(::access(name.c_str(), F_OK), 0);
}

TEST(MStlHybrid, BinaryStlReadsIntoEveryState)
{
    const testsupport::TempFolder folder("stlstate-");
    ASSERT_TRUE(folder.IsValid());
    const std::string path = folder.File("cube.stl");
    // Widens the path one char at a time, which is right only for plain ASCII paths.
    const std::wstring wpath(path.begin(), path.end());
    {
        MStlBase m;
        fixtures::AddCube(m, 1000);
        m.GetDefaultSurface()->GetTriangles().GetHead()->SetColor(0x0000FF);
        MFile file;
        ASSERT_TRUE(file.OPEN_WRITE(MFileName(wpath.c_str())));
        ASSERT_TRUE(m.WriteBinaryStl(file, true));
    }
    for (int state : {0, 1, 2}) {
        MStlBase r;
        // The state is chosen while the mesh is empty, so the reader fills that storage directly.
        r.GetHybrid().SetStorageState(state);
        MFile in;
        ASSERT_TRUE(in.OPEN_READ(MFileName(wpath.c_str())));
        EXPECT_EQ(r.ReadStl(in, 1, 0), 1);
        EXPECT_EQ(r.GetHybrid().GetTriangleCount(), 12u);
        // Standard storage shares corners while reading, giving 8 points. The other two keep three
        // points for each of the 12 triangles, 36 in all, until the return to standard storage
        // merges them.
        EXPECT_EQ(r.GetHybrid().GetPointCount(), state == 0 ? 8u : 36u);
        r.GetHybrid().SetStorageState(0);
        EXPECT_EQ(r.CountTriangles(), 12u) << state;
        EXPECT_EQ(r.CountPoints(), 8) << state;
        int coloured = 0;
        r.ForEachTriangle([&](MStlTriangle* t) { coloured += t->HasColor() ? 1 : 0; });
        EXPECT_EQ(coloured, 1) << state;
        EXPECT_GT(r.GetProperties().GetStatistics().volume, 0.0);
    }
    // The thread entry reads on a worker thread.
    MStlBase worker;
    MFile in;
    ASSERT_TRUE(in.OPEN_READ(MFileName(wpath.c_str())));
    MStlBase::ReadStlArguments args;
    args.mesh = &worker;
    args.file = &in;
    args.sameOrientation = 1;
    std::thread t(MStlBase::ReadStlEntry, &args);
    // The thread works on the mesh, file and arguments by pointer, so they must outlive it, and
    // the result may be read only after the join.
    t.join();
    EXPECT_EQ(args.result, 1);
    EXPECT_EQ(worker.CountTriangles(), 12u);
}

TEST(MStlHybrid, PropertiesAreComputedInEveryState)
{
    Fixture f;
    const double volume = f.mesh.GetProperties().GetStatistics().volume;
    const double area = f.mesh.GetProperties().GetStatistics().area;
    for (int state : {1, 2}) {
        f.mesh.GetHybrid().SetStorageState(state);
        MStlBaseProperties& p = f.mesh.GetProperties();
        EXPECT_EQ(p.GetTriangleCount(), 12) << state;
        EXPECT_EQ(p.GetSurfaceCount(), 2) << state;
        EXPECT_EQ(p.GetPointCount(), 8) << state;
        f.mesh.Translate(0, 0, 10); // recomputation from the representation that holds the mesh
        MStlBaseStatistics s;
        p.CalculateStatistics(s, nullptr);
        EXPECT_NEAR(s.volume, volume, 1e-6) << state;
        EXPECT_NEAR(s.area, area, 1e-6) << state;
        int32_t box[6];
        p.CalculateBoundingBox(box, nullptr, nullptr);
        // The fixture is shared by both passes, so the shifts add up: the lowest z is 0 + 10 in
        // the first pass and 10 + 10 in the second.
        EXPECT_EQ(box[4], state == 1 ? 10 : 20) << state;
        f.mesh.GetHybrid().SetStorageState(0);
    }
}

TEST(MStlHybrid, BadEdgesAndColoursInCompactStorage)
{
    Fixture f;
    f.mesh.RemoveTriangle(f.mesh.GetDefaultSurface()->GetTriangles().GetHead());
    const int32_t bad = f.mesh.GetProperties().GetBadEdgeCount();
    // Removing one triangle from the closed cube leaves its three edges with a single neighbour
    // each.
    EXPECT_EQ(bad, 3);
    int coloured = 0;
    // Counted rather than assumed, since the triangle just removed may have been a coloured one.
    f.mesh.ForEachTriangle([&](MStlTriangle* t) { coloured += t->HasColor() ? 1 : 0; });
    f.mesh.GetHybrid().SetStorageState(1);
    // Marking the topology as changed discards the known count, so the next call has to work it
    // out from compact storage.
    f.mesh.GetTracker(TrackTopology).MarkChanged();
    EXPECT_EQ(f.mesh.GetProperties().GetBadEdgeCount(), bad);
    f.mesh.GetColourTracker().MarkChanged();
    EXPECT_EQ(f.mesh.HasColours(), coloured > 0);
    f.mesh.GetHybrid().SetStorageState(2);
    f.mesh.GetTracker(TrackTopology).MarkChanged();
    // Bad edges are not counted on disk. The hole is still there, so a zero in this state does not
    // mean that the mesh is closed.
    EXPECT_EQ(f.mesh.GetProperties().GetBadEdgeCount(), 0);
}

TEST(MStlHybrid, ASurfaceDeletedOutsideStandardStorageHandsItsTrianglesToTheDefault)
{
    for (int state : {1, 2}) {
        Fixture f;
        f.mesh.GetHybrid().SetStorageState(state);
        MStlSurfaceList& list = f.mesh.GetSurfaceList();
        list.DeleteFeature(list.Features().Get(0));
        f.mesh.GetHybrid().SetStorageState(0);
        EXPECT_EQ(f.mesh.CountTriangles(), 12u) << state;
        // The eight triangles already there plus the four of the deleted surface.
        EXPECT_EQ(f.mesh.GetDefaultSurface()->GetTriangles().GetCount(), 12u) << state;
    }
}

TEST(MStlHybrid, WritersReadSurfaceTrianglesInCompactAndOnDisk)
{
    for (int state : {1, 2}) {
        Fixture f;
        MStlHybrid& h = f.mesh.GetHybrid();
        h.SetStorageState(state);
        // Only the on-disk state needs its files opened before surfaces and points can be read;
        // compact storage is read from memory.
        if (state == 2)
            h.GetStore().OpenForReading();
        EXPECT_EQ(h.GetSurfaceTriangleCount(f.second), 4u);
        EXPECT_EQ(h.GetSurfaceTriangleCount(f.mesh.GetDefaultSurface()), 8u);
        uint32_t total = 0;
        for (MStlSurface* s : {f.mesh.GetDefaultSurface(), f.second}) {
            // This call also selects the surface: GetSurfaceTriangle takes only an index, so the
            // count must be asked for each surface just before its triangles are read.
            const uint32_t n = h.GetSurfaceTriangleCount(s);
            for (uint32_t i = 0; i < n; ++i) {
                uint32_t a, b, c;
                ASSERT_TRUE(h.GetSurfaceTriangle(i, a, b, c));
                EXPECT_LT(std::max({a, b, c}), 8u);
                int32_t x, y, z;
                ASSERT_TRUE(h.GetPoint(a, x, y, z));
                ++total;
            }
        }
        EXPECT_EQ(total, 12u);
        if (state == 2)
            h.GetStore().CloseFiles();
        EXPECT_EQ(h.GetSurfaceTriangleCount(nullptr), 0u);
    }
}

TEST(MStlHybrid, ReadersFillCompactAndOnDiskStorage)
{
    for (int state : {1, 2}) {
        MStlBase mesh;
        MStlHybrid& h = mesh.GetHybrid();
        h.SetStorageState(state);
        // Loading follows a fixed order: reset, points, surface, triangles, and then colours,
        // which refer to triangles by number.
        h.ResetForLoading(false);
        h.ResetStoredBoundingBox();
        // The fifth point repeats the first, so five are added but four remain once the mesh is
        // back in standard storage.
        const int32_t v[5][3] = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {0, 0, 10}, {0, 0, 0}};
        for (const auto& p : v)
            h.AddPoint(p[0], p[1], p[2]);
        h.BeginSurface(mesh.GetDefaultSurface());
        // The second triangle uses point 4 where its neighbours use point 0, so the tetrahedron
        // closes only after the two are merged.
        const uint32_t f[4][3] = {{0, 2, 1}, {4, 1, 3}, {0, 3, 2}, {1, 2, 3}};
        for (const auto& t : f)
            h.AddTriangle(t[0], t[1], t[2]);
        h.BeginColorValues();
        h.SetTriangleColor(0x00FF00, 3);
        EXPECT_TRUE(h.HasColorValues());
        if (state == 2) {
            h.GetStore().CloseFiles();
            // Points cannot be merged while on disk, and the call says so by returning false.
            EXPECT_FALSE(h.EnsureVerticesShared());
        }
        if (state == 1) {
            // Only points 0 to 4 exist. The rejected triangle must leave no trace, as the count of
            // 4 below confirms.
            EXPECT_THROW(h.AddTriangle(0, 1, 9), std::out_of_range);
        }
        h.SetStorageState(0);
        EXPECT_EQ(mesh.CountPoints(), 4) << state;
        EXPECT_EQ(mesh.CountTriangles(), 4u) << state;
        int coloured = 0;
        mesh.ForEachTriangle([&](MStlTriangle* t) { coloured += t->HasColor() ? 1 : 0; });
        EXPECT_EQ(coloured, 1) << state;
        EXPECT_GT(mesh.GetProperties().GetStatistics().volume, 0.0) << state;
    }
}

TEST(MStlHybrid, AMeshClearedOutsideStandardStorageComesBackEmpty)
{
    for (int state : {1, 2}) {
        Fixture f;
        f.mesh.GetHybrid().SetStorageState(state);
        f.mesh.Clear(true);
        f.mesh.GetHybrid().SetStorageState(0);
        EXPECT_EQ(f.mesh.CountTriangles(), 0u) << state;
        EXPECT_EQ(f.mesh.CountPoints(), 0) << state;
        // Refilling and converting again shows that nothing from before the clearing lingers:
        // leftovers would push the count above 12.
        fixtures::AddCube(f.mesh, 5);
        f.mesh.GetHybrid().SetStorageState(state);
        f.mesh.GetHybrid().SetStorageState(0);
        EXPECT_EQ(f.mesh.CountTriangles(), 12u) << state;
    }
}
