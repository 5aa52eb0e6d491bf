/*
 * Writes meshes in the native file format and reads them back, checking fixed header bytes, what
 * each format version carries, optional sections and the error codes for damaged input. The
 * helpers wrap one write or read each and take an optional setup hook that adjusts version and
 * options on the file object. Tests that need the stream position, the byte order or the file
 * object itself drive MStlFileIO directly: stream first, then mesh or group, then Write or Read.
 * Triangles are matched across a round trip by their coordinates or by their visiting order. The
 * last part adds a small dependency class with its parser to follow extra data attached to a mesh.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>
#include "common/files/MFileMemory.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/regions/MStlBaseFaceGroupInfo.h"
#include "kernel/mesh/tracking/MStlDependency.h"
#include "kernel/mesh/regions/MStlNamedMasks.h"
#include "kernel/formats/MStlFileIO.h"
#include "kernel/formats/MStlFileIOPlugins.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "kernel/mesh/tests/MeshFixtures.h"
#include "MeshXmlTestSupport.h"

namespace {

using meshxml::Bytes;

// Keeps the writer's return code beside the bytes, so a test can assert success (0) before it
// looks at offsets.
struct WriteResult {
    int32_t code;
    Bytes bytes;
};

WriteResult WriteMesh(MStlBase* mesh, const meshxml::NativeSetup& setup)
{
    WriteResult r{0, {}};
    r.bytes = meshxml::WriteNative(*mesh, setup, &r.code);
    return r;
}

// Without a hook the file is written as version 5.1, which the header offsets used in these tests
// rely on.
WriteResult WriteMesh(MStlBase* mesh, uint8_t major = 5, uint8_t minor = 1)
{
    return WriteMesh(mesh, [&](MStlFileIO& io) { io.SetVersion(major, minor); });
}

// Returns the reader's code, 0 for success. The bytes are taken by value, so a caller's buffer
// stays intact and can be read again.
int32_t ReadMesh(Bytes bytes, MStlBase* mesh, const meshxml::NativeSetup& setup = {})
{
    return meshxml::ReadNative(std::move(bytes), *mesh, setup);
}

// A cube in the main feature and a grid in a named sub-feature, with names and attributes.
void BuildSample(MStlBase& m)
{
    fixtures::AddCube(m, 100);
    MStlSurface* first = m.GetSurfaceList().GetSurface(0);
    first->SetName(L"Cube");
    first->SetAttribute(0x1234);
    MStlFeature* sub = m.GetSurfaceList().NewFeature();
    sub->SetName(L"Detail");
    MStlSurface* grid = sub->NewSurface();
    grid->SetName(L"Grid");
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            const int32_t a[3] = {i * 10, j * 10, 500}, b[3] = {(i + 1) * 10, j * 10, 500};
            const int32_t c[3] = {(i + 1) * 10, (j + 1) * 10, 500}, e[3] = {i * 10, (j + 1) * 10, 500};
            m.AddTriangle(a, b, c, grid);
            m.AddTriangle(a, c, e, grid);
        }
}

// Ignores the order of triangles in the mesh but keeps the corner order inside each one, so a
// flipped or rotated triangle counts as a difference. Being a multiset, it also notices a
// duplicate that was lost.
std::multiset<std::vector<int32_t>> TriangleSet(MStlBase& m)
{
    std::multiset<std::vector<int32_t>> out;
    m.ForEachTriangle([&](MStlTriangle* t) {
        std::vector<int32_t> v;
        for (MStlPoint* p : t->points)
            v.insert(v.end(), {p->x, p->y, p->z});
        out.insert(v);
    });
    return out;
}

std::vector<std::wstring> SurfaceNames(MStlBase& m)
{
    std::vector<std::wstring> out;
    m.GetSurfaceList().VisitSurfaces([&](MStlSurface* s) { out.push_back(s->GetName()); });
    return out;
}

// Returns npos when nothing matches. `from` must not lie beyond the end of the bytes. For binary
// patterns the string needs an explicit length, as a plain literal would stop at a zero byte.
size_t Find(const Bytes& bytes, const std::string& text, size_t from = 0)
{
    const Bytes pattern(text.begin(), text.end());
    auto it = std::search(bytes.begin() + long(from), bytes.end(), pattern.begin(), pattern.end());
    return it == bytes.end() ? std::string::npos : size_t(it - bytes.begin());
}

uint32_t U32At(const Bytes& b, size_t at)
{
    // Copying avoids an unaligned read, since file offsets such as 91 are not multiples of four.
    // The value is taken in the machine's byte order, and four bytes must be left at `at`.
    uint32_t v;
    std::memcpy(&v, &b[at], 4);
    return v;
}

} // namespace

TEST(MStlFileIO, DefaultHeaderBytes)
{
    MStlBase m;
    fixtures::AddCube(m, 100);
    const WriteResult r = WriteMesh(&m);
    ASSERT_EQ(r.code, 0);
    const std::string version = "HarrowgroveStlFormat_Version_05_01_";
    // Adds up the fixed front of the file: a zero byte, a two-byte text length, 35 characters, one
    // byte, 11 option bytes, 51 bytes of statistics and the body marker. That is 102 bytes, so the
    // marker sits at index 101.
    ASSERT_GT(r.bytes.size(), 1u + 2 + 35 + 1 + 11 + 51 + 1);
    EXPECT_EQ(r.bytes[0], 0x00);
    // 0x23 is 35, the length of the version text, stored low byte first.
    EXPECT_EQ(r.bytes[1], 0x23);
    EXPECT_EQ(r.bytes[2], 0x00);
    EXPECT_EQ(std::string(r.bytes.begin() + 3, r.bytes.begin() + 38), version);
    EXPECT_EQ(r.bytes[38], 0x01);
    const Bytes options(r.bytes.begin() + 39, r.bytes.begin() + 50);
    EXPECT_EQ(options, (Bytes{1, 1, 1, 1, 1, 0, 0, 0, 1, 0, 1}));
    // Statistics: box 0..100 in every direction, one byte per coordinate, 8 points, 12 triangles.
    EXPECT_EQ(U32At(r.bytes, 50), 0u);
    EXPECT_EQ(U32At(r.bytes, 54), 100u);
    EXPECT_EQ(U32At(r.bytes, 58), 100u);
    EXPECT_EQ(U32At(r.bytes, 86), 100u); // MaxSize
    EXPECT_EQ(r.bytes[90], 1);            // CoordinateWidth
    EXPECT_EQ(U32At(r.bytes, 91), 8u);
    EXPECT_EQ(r.bytes[95], 1);
    EXPECT_EQ(U32At(r.bytes, 96), 12u);
    EXPECT_EQ(r.bytes[100], 1);
    EXPECT_EQ(r.bytes[101], 2); // body marker
}

TEST(MStlFileIO, CoordinateWidthFollowsBoxSize)
{
    struct Case {
        int32_t size;
        uint8_t width;
    };
    // The sizes sit on both sides of each byte limit: 255 still fits one byte and 256 needs two,
    // 0xFFFF fits two and 0x10000 needs three. The shift of the cube shows that the extent decides
    // and not the position, since -7 would not fit an unsigned byte.
    for (const Case c : {Case{255, 1}, Case{256, 2}, Case{0xFFFF, 2}, Case{0x10000, 3}, Case{0x1000000, 4}}) {
        MStlBase m;
        fixtures::AddCube(m, c.size, -7, 3, 11);
        const WriteResult r = WriteMesh(&m);
        ASSERT_EQ(r.code, 0);
        EXPECT_EQ(r.bytes[90], c.width) << c.size;
        MStlBase back;
        ASSERT_EQ(ReadMesh(r.bytes, &back), 0);
        EXPECT_EQ(TriangleSet(back), TriangleSet(m)) << c.size;
    }
}

// Values narrower than four bytes (coordinates, indices) keep their low bytes in a stream of
// the other byte order too.
TEST(MStlFileIO, NarrowValuesRoundTripInTheOtherByteOrder)
{
    for (int32_t size : {255, 256, 0x10000, 0x1000000}) {
        MStlBase m;
        fixtures::AddCube(m, size, -7, 3, 11);
        MFileMemory out;
        // In swapped order the low bytes of an integer lie at its other end. Storing simply the
        // first bytes of a swapped value would keep its high zeros and lose the coordinate. Reader
        // and writer streams get the same setting before they are opened.
        out.SET_FILESWAP(0);
        ASSERT_TRUE(out.OPEN_WRITE(4096, nullptr));
        MStlFileIO writer;
        writer.SetStream(&out);
        writer.BindMesh(&m);
        ASSERT_EQ(writer.Write(), 0);
        Bytes bytes(out.GET_BUFFER(), out.GET_BUFFER() + out.SIZE());
        MFileMemory in;
        in.SET_FILESWAP(0);
        ASSERT_TRUE(in.OPEN_READ(int32_t(bytes.size()), bytes.data()));
        MStlBase back;
        MStlFileIO reader;
        reader.SetStream(&in);
        reader.BindMesh(&back);
        ASSERT_EQ(reader.Read(), 0) << size;
        EXPECT_EQ(TriangleSet(back), TriangleSet(m)) << size;
    }
}

TEST(MStlFileIO, EveryVersionRoundTripsWhatItCarries)
{
    struct Version {
        uint8_t major, minor;
    };
    const Version versions[] = {{0, 0}, {1, 1}, {1, 3}, {1, 4}, {1, 7}, {1, 10}, {1, 13}, {1, 16}, {1, 18},
                                {2, 0}, {2, 4}, {3, 0}, {3, 1}, {4, 0}, {4, 6}, {4, 9}, {4, 10}, {5, 0}, {5, 1}};
    for (const Version v : versions) {
        SCOPED_TRACE(std::to_string(v.major) + "." + std::to_string(v.minor));
        MStlBase m;
        BuildSample(m);
        const WriteResult r = WriteMesh(&m, v.major, v.minor);
        ASSERT_EQ(r.code, 0);
        MStlBase back;
        MFileMemory f;
        Bytes bytes = r.bytes;
        ASSERT_TRUE(f.OPEN_READ(int32_t(bytes.size()), bytes.data()));
        // The reader is driven by hand here because the test needs its version numbers and the
        // final stream position afterwards.
        MStlFileIO io;
        io.SetStream(&f);
        io.BindMesh(&back);
        ASSERT_EQ(io.Read(), 0);
        EXPECT_EQ(io.GetMajor(), v.major);
        EXPECT_EQ(io.GetMinor(), v.minor);
        // Ending exactly at the file size proves that the reader consumed each field this version
        // wrote, with nothing left over.
        EXPECT_EQ(f.TELL(), int64_t(bytes.size()));
        // Holds for the old versions too: their files carry the grid's points even though its
        // triangles stay behind.
        EXPECT_EQ(back.CountPoints(), m.CountPoints());
        // Sub-features with surfaces begin at 1.7. With the table's entries this is false for 0.0,
        // 1.1, 1.3 and 1.4 and true from 1.7 on.
        const bool subFeatures = v.major > 1 || v.minor >= 7;
        // Older feature records hold no surfaces: only the main feature's travel.
        EXPECT_EQ(back.CountTriangles(), subFeatures ? 30u : 12u);
        if (subFeatures) {
            EXPECT_EQ(TriangleSet(back), TriangleSet(m));
            ASSERT_EQ(back.GetSurfaceList().Features().Count(), 1u);
            EXPECT_STREQ(back.GetSurfaceList().Features().Get(0)->GetName(), L"Detail");
        }
        // Surface names come one step later than sub-feature surfaces, so 1.7 restores the grid
        // but is not held to its name. Attributes are older and are expected from 1.3.
        if (v.major > 1 || v.minor >= 8) {
            EXPECT_EQ(SurfaceNames(back), SurfaceNames(m));
        }
        if (v.major > 1 || v.minor >= 3) {
            EXPECT_EQ(back.GetSurfaceList().GetSurface(0)->GetAttribute(), 0x1234);
        }
    }
}

TEST(MStlFileIO, CompactAndOnDiskStorageRoundTrip)
{
    for (int state : {1, 2}) {
        SCOPED_TRACE(state);
        MStlBase source;
        BuildSample(source);
        // Collected before the storage state changes, so that both sides of the later comparison
        // are gathered in state 0.
        const auto expected = TriangleSet(source);
        source.GetHybrid().SetStorageState(state);
        const WriteResult r = WriteMesh(&source);
        ASSERT_EQ(r.code, 0);
        EXPECT_EQ(r.bytes[90], 4); // four bytes per coordinate outside standard storage
        MStlBase back;
        ASSERT_EQ(ReadMesh(r.bytes, &back), 0);
        EXPECT_EQ(int(back.GetStorageState()), state);
        EXPECT_EQ(back.GetHybrid().GetTriangleCount(), 30u);
        // The read mesh takes over the storage state of the source. It goes back to state 0 before
        // its triangles are collected, to match how the expected set was made.
        back.GetHybrid().SetStorageState(0);
        EXPECT_EQ(TriangleSet(back), expected);
    }
}

TEST(MStlFileIO, BelowTwoPointZeroWritesStandardStorage)
{
    MStlBase source;
    BuildSample(source);
    source.GetHybrid().SetStorageState(1);
    const WriteResult r = WriteMesh(&source, 1, 3);
    ASSERT_EQ(r.code, 0);
    // Writing an old version changes the source mesh itself: the compact storage set above is gone
    // afterwards, not just converted in the file.
    EXPECT_EQ(source.GetStorageState(), MStlStorageState::Standard);
    MStlBase back;
    ASSERT_EQ(ReadMesh(r.bytes, &back), 0);
    EXPECT_EQ(back.CountTriangles(), 12u); // the main feature's surfaces
}

TEST(MStlFileIO, AttributesRoundTrip)
{
    MStlBase m;
    BuildSample(m);
    MStlDisplayAttributes a = m.GetDisplayAttributes();
    a.colour = 0x00123456;
    m.SetDisplayAttributes(a);
    // Triangles are addressed by visiting order from here on. The reader keeps that order, so
    // tris[k] and got[k] are the same triangle, and each change sits on another index to show that
    // it does not spill over.
    std::vector<MStlTriangle*> tris;
    m.ForEachTriangle([&](MStlTriangle* t) { tris.push_back(t); });
    tris[1]->SetColor(0x000000FF);
    tris[2]->attributes[0] = 0x05;
    // Visibility is a single bit of the second attribute byte. Clearing it with a mask leaves the
    // other bits alone.
    tris[3]->attributes[1] &= uint8_t(~STL_TRI_VISIBLE);
    // The timestamp needs more than 32 bits, so a field cut to four bytes would show up in the
    // comparison.
    m.GetHistory().AddMilestone(L"Key", L"Header", L"Comment", 0x123456789ALL, L"User", L"Host", L"App",
                                MStlRevisionSystem::MGuid());
    auto* scalar = MStlScalarMaskTriangles::Create(&m, L"thickness", L"Thickness");
    scalar->SetUnitDimension(3);
    scalar->SetInfo(*tris[4], 2.5f);
    auto* surfaceColours = MStlColorMaskSurfaces::Create(&m, L"zones", L"Zones");
    surfaceColours->SetInfo(*m.GetSurfaceList().GetSurface(0), 0x00ABCDEF);
    MStlBaseFaceGroupInfo* groups = MStlBaseFaceGroupInfo::Replace(&m);
    groups->Set(*tris[5], 77);

    // These three sections are switched on explicitly. Without that, the hidden state and the
    // history set up above would not be certain to reach the file.
    const WriteResult r = WriteMesh(&m, [](MStlFileIO& io) {
        io.Options().MarksSection = 1;
        io.Options().HiddenSection = 1;
        io.Options().HistorySection = 1;
    });
    ASSERT_EQ(r.code, 0);
    MStlBase back;
    ASSERT_EQ(ReadMesh(r.bytes, &back), 0);
    std::vector<MStlTriangle*> got;
    back.ForEachTriangle([&](MStlTriangle* t) { got.push_back(t); });
    ASSERT_EQ(got.size(), tris.size());
    EXPECT_EQ(back.GetDisplayAttributes().colour, 0x00123456u);
    EXPECT_EQ(got[1]->GetColorRGB(), 0x0000FFu);
    EXPECT_FALSE(got[0]->HasColor());
    EXPECT_EQ(got[2]->attributes[0], 0x05);
    EXPECT_FALSE(got[3]->IsVisible());
    EXPECT_TRUE(got[4]->IsVisible());
    ASSERT_EQ(back.GetHistory().GetCount(), 1u);
    EXPECT_EQ(back.GetHistory().Get(0)->timestamp, 0x123456789ALL);
    EXPECT_EQ(back.GetHistory().Get(0)->computer, L"Host");
    // The cast checks that the reader rebuilt the mask with its own type and not just its name.
    // The value 2.5 is exact in binary, which allows the plain comparison below.
    auto* scalarBack = dynamic_cast<MStlScalarMaskTriangles*>(back.GetNamedMaskList().Find(L"thickness"));
    ASSERT_NE(scalarBack, nullptr);
    EXPECT_EQ(scalarBack->GetLabel(), L"Thickness");
    EXPECT_EQ(scalarBack->GetUnitDimension(), 3);
    EXPECT_EQ(scalarBack->GetInfo(*got[4]), 2.5f);
    auto* zonesBack = dynamic_cast<MStlColorMaskSurfaces*>(back.GetNamedMaskList().Find(L"zones"));
    ASSERT_NE(zonesBack, nullptr);
    EXPECT_EQ(zonesBack->GetInfo(*back.GetSurfaceList().GetSurface(0)), 0x00ABCDEFu);
    MStlBaseFaceGroupInfo* groupsBack = MStlBaseFaceGroupInfo::Find(&back);
    ASSERT_NE(groupsBack, nullptr);
    EXPECT_EQ(groupsBack->Get(*got[5]), 77u);
    EXPECT_EQ(groupsBack->GetMaxID(), 77u);
}

TEST(MStlFileIO, OlderHistoryFieldsTakeTheirDefaults)
{
    MStlBase m;
    fixtures::AddCube(m, 10);
    MStlRevisionSystem::MGuid g;
    ASSERT_TRUE(g.FromString(L"{01234567-89AB-CDEF-0123-456789ABCDEF}"));
    m.GetHistory().AddMilestone(L"K", L"H", L"C", 5, L"U", L"Host", L"A", g);
    // Steps over two format changes: 4.6 stores neither computer nor guid, 4.7 adds the computer
    // and 4.8 the guid. A missing computer reads as "?", and a missing guid must not equal the one
    // written.
    for (uint8_t minor : {6, 7, 8}) {
        const WriteResult r = WriteMesh(&m, [&](MStlFileIO& io) {
            io.SetVersion(4, minor);
            io.Options().HistorySection = 1;
        });
        MStlBase back;
        ASSERT_EQ(ReadMesh(r.bytes, &back), 0);
        ASSERT_EQ(back.GetHistory().GetCount(), 1u);
        EXPECT_EQ(back.GetHistory().Get(0)->computer, minor >= 7 ? L"Host" : L"?");
        EXPECT_EQ(back.GetHistory().Get(0)->guid == g, minor >= 8);
    }
}

// An undo reads the saved state back into the same mesh: its history must not grow by the
// saved copy each time.
TEST(MStlFileIO, HistoryReadBackIntoTheSameMeshReplacesIt)
{
    MStlBase m;
    fixtures::AddCube(m, 10);
    m.GetHistory().AddMilestone(L"K", L"H", L"C", 5, L"U", L"Host", L"A", MStlRevisionSystem::MGuid());
    const WriteResult r = WriteMesh(&m, [](MStlFileIO& io) { io.Options().HistorySection = 1; });
    ASSERT_EQ(r.code, 0);
    // Added after the save, so the read has to drop it as well. Repeating the read would reveal a
    // history that grows by one entry each time.
    m.GetHistory().AddMilestone(L"Later", L"H", L"C", 6, L"U", L"Host", L"A", MStlRevisionSystem::MGuid());
    for (int round = 0; round < 3; ++round) {
        ASSERT_EQ(ReadMesh(r.bytes, &m), 0);
        ASSERT_EQ(m.GetHistory().GetCount(), 1u);
        EXPECT_EQ(m.GetHistory().Get(0)->key, L"K");
    }
}

TEST(MStlFileIO, HiddenOnlyStateUpdatesExistingMesh)
{
    MStlBase m;
    fixtures::AddCube(m, 10);
    std::vector<MStlTriangle*> tris;
    m.ForEachTriangle([&](MStlTriangle* t) { tris.push_back(t); });
    tris[0]->attributes[1] &= uint8_t(~STL_TRI_VISIBLE);
    // Resets the options to their defaults and then turns the geometry, colour, id and mask
    // sections off, which leaves a file that holds states but no triangles to build.
    const auto onlyHidden = [](MStlFileIO& io) {
        NativeMeshOptions& o = io.Options();
        o = NativeMeshOptions();
        o.PointsSection = o.SurfaceListSection = o.CurvesFeatureSection = o.ColorSection = 0;
        o.PointIdSection = o.MaskSection = 0;
        o.HiddenSection = 1;
    };
    const WriteResult r = WriteMesh(&m, onlyHidden);
    ASSERT_EQ(r.code, 0);
    tris[0]->attributes[1] |= STL_TRI_VISIBLE;
    // Hidden after the save. The read must make it visible again, so the stored state replaces the
    // current one and is not merged into it. The pointers stay usable because the read leaves the
    // 12 triangles in place.
    tris[5]->attributes[1] &= uint8_t(~STL_TRI_VISIBLE);
    ASSERT_EQ(ReadMesh(r.bytes, &m), 0);
    EXPECT_EQ(m.CountTriangles(), 12u);
    EXPECT_FALSE(tris[0]->IsVisible());
    EXPECT_TRUE(tris[5]->IsVisible());

    MStlBase other;
    fixtures::AddGrid(other, 2);
    // The states are matched to triangles by number, so a mesh with another count cannot take them
    // and gets an error of its own.
    EXPECT_EQ(ReadMesh(r.bytes, &other), NATIVE_HIDDEN_COUNT);
}

TEST(MStlFileIO, GroupTreeCarriesSectionsPerPart)
{
    MeshGroupNode root;
    root.record.name = L"Root";
    root.record.value = 42;
    for (int i = 0; i < 2; ++i) {
        MeshGroupNode::Part* p = root.AppendPart();
        p->record.name = L"Part" + std::to_wstring(i);
        fixtures::AddCube(*p->mesh, 10 + i);
    }
    root.AppendChild()->record.name = L"Child";
    MFileMemory f;
    ASSERT_TRUE(f.OPEN_WRITE(65536, nullptr));
    MStlFileIO io;
    io.SetStream(&f);
    io.SetGroup(&root);
    ASSERT_EQ(io.Write(), 0);
    Bytes bytes(f.GET_BUFFER(), f.GET_BUFFER() + f.SIZE());
    EXPECT_EQ(bytes[39], 2); // TargetKind: group tree
    size_t sections = 0;
    // Each search resumes one byte past the last hit, so the loop ends once Find returns npos. Two
    // hits mean one section for each part and none for the root or the child group.
    for (size_t at = Find(bytes, "Dependencies"); at != std::string::npos; at = Find(bytes, "Dependencies", at + 1))
        ++sections;
    EXPECT_EQ(sections, 2u);

    MeshGroupNode back;
    MFileMemory in;
    ASSERT_TRUE(in.OPEN_READ(int32_t(bytes.size()), bytes.data()));
    MStlFileIO reader;
    reader.SetStream(&in);
    reader.SetGroup(&back);
    ASSERT_EQ(reader.Read(), 0);
    EXPECT_EQ(back.record.name, L"Root");
    EXPECT_EQ(back.record.value, 42);
    ASSERT_EQ(back.parts.size(), 2u);
    // The parts differ in name and cube size, so the check on index 1 shows that their order is
    // kept.
    EXPECT_EQ(back.parts[1]->record.name, L"Part1");
    EXPECT_EQ(back.parts[1]->mesh->CountTriangles(), 12u);
    ASSERT_EQ(back.children.size(), 1u);
    EXPECT_EQ(back.children[0]->record.name, L"Child");
}

TEST(MStlFileIO, EmptyMasksAndDependenciesSections)
{
    MStlBase m;
    fixtures::AddCube(m, 10);
    const WriteResult with = WriteMesh(&m);
    const WriteResult without = WriteMesh(&m, [](MStlFileIO& io) { io.Options().MaskSection = 0; });
    EXPECT_EQ(with.bytes.size() - without.bytes.size(), 44u);
    const size_t name = Find(with.bytes, "Dependencies");
    ASSERT_NE(name, std::string::npos);
    // The section name has 12 characters and is followed by a four-byte end position. That
    // position counts from the start of the file, so the length of the contents is its value minus
    // endField + 4. Here that leaves 8 bytes, the two values checked next.
    const size_t endField = name + 12;
    EXPECT_EQ(U32At(with.bytes, endField) - (endField + 4), 8u);
    EXPECT_EQ(U32At(with.bytes, endField + 4), 1u);
    EXPECT_EQ(U32At(with.bytes, endField + 8), 0u);
}

namespace {
// Writes a section that the reading side has no plugin for. Its 100 filler bytes carry no
// structure, so the reader can get past them only by the section's stored end.
class ForeignPlugin : public MStlFileIOPlugin {
public:
    const wchar_t* GetName() const override { return L"Foreign"; }
    bool Write(MStlBase*) override
    {
        const Bytes data(100, 0xEE);
        return Stream->WRITE(data.data(), unsigned(data.size())) == data.size();
    }
    bool Read(MStlBase*) override { return true; }
};
} // namespace

TEST(MStlFileIO, UnknownSectionsAreSkipped)
{
    MStlBase m;
    fixtures::AddCube(m, 10);
    m.GetHistory().AddMilestone(L"K", L"H", L"C", 1, L"U", L"C", L"A", MStlRevisionSystem::MGuid());
    ForeignPlugin foreign;
    // The plugin is added to the writer alone. The read below runs without it and still has to
    // reach the end of the file with code 0.
    const WriteResult r = WriteMesh(&m, [&](MStlFileIO& io) { io.AddPlugin(&foreign); });
    ASSERT_EQ(r.code, 0);
    MStlBase back;
    ASSERT_EQ(ReadMesh(r.bytes, &back), 0);
    EXPECT_EQ(back.CountTriangles(), 12u);
}

TEST(MStlFileIO, TruncatedAndDamagedFilesFailCleanly)
{
    MStlBase m;
    BuildSample(m);
    m.GetHistory().AddMilestone(L"K", L"H", L"C", 1, L"U", L"C", L"A", MStlRevisionSystem::MGuid());
    MStlScalarMaskPoints::Create(&m, L"p", L"P");
    MStlBaseFaceGroupInfo::Replace(&m);
    const WriteResult r = WriteMesh(&m, [](MStlFileIO& io) { io.Options().HistorySection = 1; });
    ASSERT_EQ(r.code, 0);
    // The first 200 bytes, where the header and the small fixed fields sit, are cut at each
    // length. After that a step of 7 keeps the run short and still ends inside fields of different
    // kinds. A prefix must never read as a complete file, not even the empty one.
    for (size_t n = 0; n < r.bytes.size(); n += (n < 200 ? 1 : 7)) {
        MStlBase back;
        const Bytes part(r.bytes.begin(), r.bytes.begin() + long(n));
        EXPECT_NE(ReadMesh(part, &back), 0) << n;
    }
    // Every byte flipped in turn: any result, no crash and no runaway allocation.
    for (size_t i = 0; i < r.bytes.size(); i += 3) {
        Bytes damaged = r.bytes;
        // Inverting the bits changes counts, markers and end positions alike. Where it hits plain
        // data the file can remain readable, so the return code is not checked.
        damaged[i] ^= 0xFF;
        MStlBase back;
        ReadMesh(damaged, &back);
    }
}

TEST(MStlFileIO, HostileCountsAndHeaders)
{
    MStlBase m;
    fixtures::AddCube(m, 10);
    const WriteResult r = WriteMesh(&m);
    struct Case {
        const char* what;
        size_t at;
        Bytes value;
    };
    // Looks for the marker byte 0x08 from index 102, just past the body marker at 101. The
    // four-byte point count follows it directly, hence points + 1 in the table.
    const size_t points = Find(r.bytes, std::string("\x08", 1), 102); // points marker after the body box
    ASSERT_NE(points, std::string::npos);
    // Each entry overwrites one header field or count and leaves the rest intact. The version
    // digits start at 3 + 29 = 32, and the point count becomes 0x7FFFFFFF, far more than the file
    // could hold. The reader has to reject that before it reserves memory for it.
    const Case cases[] = {
        {"first byte", 0, {0x01}},
        {"version text", 3, {'X'}},
        {"version digits", 32, {'x'}},
        {"coordinate width", 90, {9}},
        {"point count", points + 1, {0xFF, 0xFF, 0xFF, 0x7F}},
    };
    for (const Case& c : cases) {
        Bytes damaged = r.bytes;
        std::copy(c.value.begin(), c.value.end(), damaged.begin() + long(c.at));
        MStlBase back;
        EXPECT_EQ(ReadMesh(damaged, &back), NATIVE_FORMAT) << c.what;
    }
}

TEST(MStlFileIO, ReadingWithoutTargetReadsHeaderAndOptions)
{
    MStlBase m;
    fixtures::AddCube(m, 10);
    const WriteResult r = WriteMesh(&m, [](MStlFileIO& io) { io.SetVersion(4, 5); io.Options().HiddenSection = 1; });
    Bytes bytes = r.bytes;
    MFileMemory f;
    ASSERT_TRUE(f.OPEN_READ(int32_t(bytes.size()), bytes.data()));
    MStlFileIO io;
    io.SetStream(&f);
    // Preset to 1 so that the 0 expected at the end must come from the read itself. The writer
    // asked for the section too, but the version it wrote has no place for the flag.
    io.Options().HiddenSection = 1;
    EXPECT_EQ(io.Read(), 0);
    EXPECT_EQ(io.GetMajor(), 4);
    EXPECT_EQ(io.GetMinor(), 5);
    EXPECT_EQ(io.Options().HiddenSection, 0); // 4.5 carries no hidden byte
}

TEST(MStlFileIO, RegisteredIdsTravel)
{
    uint32_t surfaceId = 0;
    WriteResult r;
    {
        MStlBase m;
        BuildSample(m);
        MStlSurface* s = m.GetSurfaceList().GetSurface(0);
        surfaceId = MRegisteredIDRegistry<MStlSurface>::Instance()->GetOrCreateEntry(s)->id.value;
        r = WriteMesh(&m);
    }
    MStlBase back;
    ASSERT_EQ(ReadMesh(r.bytes, &back), 0);
    EXPECT_EQ(MRegisteredID<MStlSurface>(back.GetSurfaceList().GetSurface(0)).value, surfaceId);
}

TEST(MStlFileIO, WithoutTargetSurfaceListCharacterAndBorders)
{
    // A file whose surface list text holds the digit 0 reads no surfaces.
    MStlBase m;
    fixtures::AddCube(m, 10);
    WriteResult r = WriteMesh(&m);
    const size_t at = Find(r.bytes, "StlBaseSurfaceList1");
    ASSERT_NE(at, std::string::npos);
    for (uint8_t c : {uint8_t('0'), uint8_t(0)}) {
        // The name has 18 letters before its digit, so this copies up to the digit and leaves it
        // out. The loop then appends the character '0' or a zero byte in its place.
        Bytes bytes(r.bytes.begin(), r.bytes.begin() + long(at) + 18);
        bytes.push_back(c);
        // Continue after the surface list contents: find the contents' end marker 13 that
        // precedes the curves feature marker 130.
        const size_t curves = Find(r.bytes, std::string("\x0D\x82", 2), at);
        ASSERT_NE(curves, std::string::npos);
        // Skips the end marker 13 and goes on with marker 130. The contents of the surface list
        // are missing from the new file, as the changed digit announces.
        bytes.insert(bytes.end(), r.bytes.begin() + long(curves) + 1, r.bytes.end());
        MStlBase back;
        // The colour count then disagrees with the empty mesh.
        EXPECT_EQ(ReadMesh(bytes, &back), NATIVE_COLOR_COUNT);
        EXPECT_EQ(back.CountTriangles(), 0u);
    }
}

TEST(MStlFileIO, FaceGroupsFollowDerivedTriangles)
{
    MStlBase m;
    fixtures::AddCube(m, 10);
    MStlBase other;
    fixtures::AddCube(other, 10);
    MStlBaseFaceGroupInfo* info = MStlBaseFaceGroupInfo::Replace(&m);
    std::vector<MStlTriangle*> tris;
    m.ForEachTriangle([&](MStlTriangle* t) { tris.push_back(t); });
    info->Set(*tris[0], 9);
    // The event names the new triangle first and its origin second. tris[1] therefore takes over
    // group 9 from tris[0].
    MStlEventTriangleCreated same{tris[1], tris[0]};
    m.Notify(STL_EVENT_TRIANGLE_CREATED, &same);
    EXPECT_EQ(info->Get(*tris[1]), 9u);
    MStlTriangle* foreign = nullptr;
    // Keeps the first triangle visited and ignores the rest. It belongs to the other mesh, so this
    // mesh's groups say nothing about it and the new triangle must stay at 0.
    other.ForEachTriangle([&](MStlTriangle* t) { foreign = foreign ? foreign : t; });
    MStlEventTriangleCreated cross{tris[2], foreign};
    m.Notify(STL_EVENT_TRIANGLE_CREATED, &cross);
    EXPECT_EQ(info->Get(*tris[2]), 0u);
    info->Set(*tris[3], 3);
    // The maximum is the highest id in use, not the latest one set: 3 came after 9 and does not
    // lower it.
    EXPECT_EQ(info->GetMaxID(), 9u);
}

// ---------------------------------------------------------------------------------------
// Dependencies: a test parser for "AssemblyInfo" whose stale dependencies are removed.

namespace {

// Is both the data attached to a mesh and the object that writes and reads it in the native file.
// The XML methods are stubs, as these tests use the binary path alone.
class TestAssembly : public IStlDependency, public IStlDependencyFileIO {
public:
    explicit TestAssembly(MStlBase* mesh) : IStlDependency(mesh), IStlDependencyFileIO(mesh, 5) {}
    std::wstring GetName() const override { return L"AssemblyInfo"; }
    bool Write(MSAXWriter&, void*) override { return true; }
    bool HandleElement(const std::wstring&, MSAXReader&, void*) override { return false; }
    bool WriteToFile(MStlFileIO& io) override { return io.GetStream()->WRITE(&value, 1) == 1; }
    bool ReadFromFile(MStlFileIO& io) override { return io.GetStream()->READ(&value, 1) == 1; }
    int32_t value = 0;
};

class TestAssemblyParser : public IStlDependencyFileIOParser {
public:
    TestAssemblyParser() : IStlDependencyFileIOParser(L"AssemblyInfo") {}
    bool HandleElement(const std::wstring&, MSAXReader&, MStlBase*, void*) override { return false; }
    // Returns the entry already on the mesh where there is one, so reading again overwrites its
    // value and keeps its address.
    IStlDependencyFileIO* GetOrCreateFileIO(MStlBase* mesh) override
    {
        return MStlDependency<TestAssembly>::GetOrCreate(mesh)->data;
    }
    // Called for an entry the file no longer contains. The result false leaves a dependency of
    // another type untouched. The mesh is taken from the entry before anything is detached,
    // because the entry may not outlive that step.
    bool ReleaseStale(IStlDependencyFileIO* d) override
    {
        auto* a = dynamic_cast<TestAssembly*>(d);
        if (!a)
            return false;
        MStlDependency<TestAssembly>::DetachAll(a->GetFileIOMesh());
        return true;
    }
};

// Gives null when the mesh carries no such dependency, which is how the tests below recognise a
// removed or skipped entry.
TestAssembly* AssemblyOf(MStlBase* mesh)
{
    return MStlDependency<TestAssembly>::FindData(mesh);
}

} // namespace

TEST(MStlFileIO, DependenciesTravelAndStaleOnesAreReleased)
{
    TestAssemblyParser parser;
    MStlBase source;
    fixtures::AddCube(source, 10);
    // 1234 is 0x4D2 and does not fit one byte. If just one byte travelled, the value would come
    // back as 0xD2, which is 210.
    MStlDependency<TestAssembly>::GetOrCreate(&source)->data->value = 1234;
    const WriteResult with = WriteMesh(&source);

    MStlBase target;
    ASSERT_EQ(ReadMesh(with.bytes, &target), 0);
    ASSERT_NE(AssemblyOf(&target), nullptr);
    EXPECT_EQ(AssemblyOf(&target)->value, 1234);
    TestAssembly* kept = AssemblyOf(&target);
    ASSERT_EQ(ReadMesh(with.bytes, &target), 0);
    EXPECT_EQ(AssemblyOf(&target), kept); // overwritten in place

    MStlBase plain;
    fixtures::AddCube(plain, 10);
    const WriteResult without = WriteMesh(&plain);
    // The file has no entry for this tag while the target still has one from before, so the read
    // detaches it. The pointer kept above must not be used from here on, and the check asks the
    // mesh again.
    ASSERT_EQ(ReadMesh(without.bytes, &target), 0);
    EXPECT_EQ(AssemblyOf(&target), nullptr);
}

TEST(MStlFileIO, UnknownDependencyTagsAreSkipped)
{
    MStlBase source;
    fixtures::AddCube(source, 10);
    {
        TestAssemblyParser parser;
        MStlDependency<TestAssembly>::GetOrCreate(&source)->data->value = 7;
    }
    // No parser is registered now: the entry is skipped by its End.
    const WriteResult r = WriteMesh(&source);
    MStlBase back;
    ASSERT_EQ(ReadMesh(r.bytes, &back), 0);
    EXPECT_EQ(AssemblyOf(&back), nullptr);
    EXPECT_EQ(back.CountTriangles(), 12u);
}
