/*
 * Passes field archives through a real file as plain byte vectors: BuildTree makes a tree,
 * WriteTree turns it into bytes, and ReadTree builds a new tree from bytes that a test may have
 * cut, altered or laid out by hand. Equal bytes are taken as equal trees, so much of the checking
 * is to write a tree again and compare. The record tests read into a live tree instead and compare
 * its state before and after. Expected positions rest on the order in which BuildTree adds points,
 * layers, sides and surfaces, so a change there shifts them.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>
#include "platform/tests/TempFolder.h"
#include "common/files/MFile.h"
#include "kernel/field2d/M2dField.h"
#include "kernel/field2d/M2dFieldBox.h"
#include "kernel/field2d/surfaces/MtlPartingSurface.h"
#include "tooling/kernel/archive/MtlFieldArchive.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A file of this test in a private folder, removed with the folder.
class ArchiveFile {
public:
    ArchiveFile() { m_path = std::filesystem::path(m_dir.Path()) / "undo.bin"; }

    // The file is closed before the stream reads it back, so that bytes still in a buffer are not
    // missed. A failed open is reported but does not stop f. The path is the same for each call,
    // so a later Write or Read replaces the file; a test that needs the bytes again keeps the
    // returned vector.
    Bytes Write(const std::function<void(MFile&)>& f) const
    {
        MFile file;
        EXPECT_TRUE(file.OPEN_WRITE(MFileName(m_path.wstring().c_str())));
        f(file);
        file.CLOSE();
        std::ifstream in(m_path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    // The assertion leaves just this function: after a failed open f does not run and the caller
    // goes on, so ReadTree then returns its default-made result.
    void Read(const Bytes& bytes, const std::function<void(MFile&)>& f) const
    {
        {
            // The inner block ends the stream, which flushes it, before the MFile opens the same
            // path. Truncation keeps the tail of a longer earlier archive from following a shorter
            // one, on which the cut-short cases depend.
            std::ofstream out(m_path, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        }
        MFile file;
        ASSERT_TRUE(file.OPEN_READ(MFileName(m_path.wstring().c_str())));
        f(file);
        file.CLOSE();
    }

private:
    testsupport::TempFolder m_dir{"corvan-archive-"};
    std::filesystem::path m_path;
};

Bytes WriteTree(const ArchiveFile& file, M2dField& root)
{
    return file.Write([&root](MFile& f) {
        const MtlArchiveResult r = WriteFieldArchive(f, root);
        EXPECT_TRUE(r.ok) << r.error;
    });
}

MtlFieldArchiveRead ReadTree(const ArchiveFile& file, const Bytes& bytes)
{
    MtlFieldArchiveRead out;
    file.Read(bytes, [&out](MFile& f) { out = ReadFieldArchive(f, nullptr); });
    return out;
}

// The three heights lie one apart, so 40 gives 40, 41 and 42. The source is null, a side, or the
// address of the box; the box serves as a source that has no position in a list of sides.
M2dFieldZData Layer(int32_t z, uint8_t origin, void* source)
{
    M2dFieldZData r;
    r.z[0] = z;
    r.z[1] = z + 1;
    r.z[2] = z + 2;
    r.facing = 1;
    r.origin = origin;
    r.source = source;
    return r;
}

// A root with box, grid, filters, pull, a work contour and points of every kind; the
// lower and upper half-fields with a side each, joined by one parting surface whose
// border stands on their points; a lower drafted field.
void BuildTree(M2dField& root)
{
    M2dFieldBox& box = *root.GetBox();
    box = M2dFieldBox{-100, 100, -50, 50, -10, 30, 5, 6, 8, 0, MOULD_CUT_BOX, {}};
    M2dFieldGrid& grid = *root.GetGrid();
    grid.cellsX = 2;
    grid.cellsY = 1;
    grid.linesX = 3;
    grid.linesY = 2;
    grid.xLines = {-100, 0, 100};
    grid.yLines = {-50, 50};
    root.GetFilters()->distance = 0.3f;
    root.GetFilters()->angle = 1.1f;
    for (int k = 0; k < 3; ++k)
        root.GetPullDirection()[k] = 0.25 * (k + 1);
    MtlPartingSurfaceList& list = root.PartingSurfaces();
    for (auto [x, y] : {std::pair{-100.0, -50.0}, {-100.0, 50.0}, {100.0, 50.0}, {100.0, -50.5}})
        list.WorkSurface().Border().AppendFreePoint(list.PointElements(), x, y);

    const uint32_t a = root.FindOrAddPointValue(M2dFieldPointValue::Integral(0, 0));
    const uint32_t b = root.FindOrAddPointValue({7, 3, 3}); // a fraction
    // -0.0 equals 0.0 as a double but has other bits, and 1e-300 would become 0 in a float, so
    // ExpectSamePoints catches a lost sign or lost precision here.
    const uint32_t c = root.FindOrAddPointValue(M2dFieldPointValue::Double(-0.0, 1e-300));
    const uint32_t d = root.FindOrAddPointValue(M2dFieldPointValue::Double(0.1, -7.25));
    root.Triangle(root.AddTriangle(a, b, c)).zdata.Insert(Layer(5, 0, nullptr));
    M2dFieldZList& two = root.Triangle(root.AddTriangle(a, c, d)).zdata;
    two.Insert(Layer(1, 0, nullptr));
    two.Insert(Layer(9, 10, &box)); // a work side's: its source is no position

    M2dField* halves[2] = {&root.EnsureChild(FIELD_KIND_LOWER), &root.EnsureChild(FIELD_KIND_UPPER)};
    MtlSinglePartingSurface* sides[2];
    // In both halves corner 0 is (0, 0), corner 1 is (10, 0) and corner 2 is (0, 10). The
    // triangles take them as 0, 2, 1, which runs clockwise: the cross product of (0, 10) and (10,
    // 0) is 0 * 0 - 10 * 10 = -100.
    uint32_t corners[2][3];
    for (int h = 0; h < 2; ++h) {
        M2dField& f = *halves[h];
        for (int k = 0; k < 3; ++k)
            corners[h][k] = f.FindOrAddPoint(k == 1 ? 10 : 0, k == 2 ? 10 : 0, 0, 0);
        sides[h] = f.SingleSurfaces().AddSide();
        MtlSinglePartingSurface* stray = f.SingleSurfaces().AddSide();
        const uint32_t t = f.AddTriangle(corners[h][0], corners[h][2], corners[h][1]);
        f.Triangle(t).zdata.Insert(Layer(2, 0, nullptr));
        // The side's record keeps this layer's position in the triangle's list. The heights go in
        // as 2, 40, 80, so the side's layer sits at 1 and the later one does not move it; the
        // round trip expects the record (0, 1).
        const uint32_t index = f.Triangle(t).zdata.Insert(Layer(40, 2, sides[h]));
        sides[h]->FieldRecords().emplace_back(t, index);
        f.Triangle(t).zdata.Insert(Layer(80, 2, &box)); // a side no list holds
        M2dFieldTriangle own;
        own.corners[0] = corners[h][0];
        own.corners[1] = corners[h][2];
        own.corners[2] = corners[h][1];
        own.zdata.Insert(Layer(0, 2, sides[h]));
        sides[h]->Triangles().push_back(own);
        MtlSingleBorderContour* loose = stray->AddContour();
        loose->AddPoint({corners[h][1], MtlSinglePartingBorderElement::NO_HEIGHT}, 10, 0);
        stray->SetBoxSide(true);
        stray->ComputeBounds();
    }
    halves[0]->EnsureChild(FIELD_KIND_DRAFTED_LOWER).FindOrAddPoint(3, 4, 0, 0);
    halves[0]->SetModified(true);

    // The reference s is used after the second Append, and both sides keep its address, so the
    // list has to leave its surfaces in place as it grows. Surface and side point at each other,
    // and both ends are set by hand.
    MtlPartingSurface& s = list.Append();
    list.Append().joined = false;
    s.lowerSide = sides[0];
    s.upperSide = sides[1];
    sides[0]->SetSurface(&s);
    sides[1]->SetSurface(&s);
    for (int k = 0; k < 3; ++k) {
        MtlPartingBorderPoint* p =
            s.Border().AppendPointAt(list.PointElements(), halves[0], corners[0][k], halves[1], corners[1][k]);
        p->data.height = 100 + k;
        p->data.lower[0] = -k;
        p->data.upper[1] = k * 7;
        p->data.kind = BORDER_POINT_INSERTED;
        p->data.tag = 40 + k;
    }
    // A joined surface's sides had their bounds from the contours the join took over.
    for (int h = 0; h < 2; ++h) {
        // ComputeBounds works from the contours present, so one is laid over the three corners,
        // measured and dropped, which leaves 0 to 10 in x and y. The border stands on the same
        // corners, so the bounds the reader derives from it agree.
        MtlSingleBorderContour* c = sides[h]->AddContour();
        for (int k = 0; k < 3; ++k)
            c->AddPoint({corners[h][k], MtlSinglePartingBorderElement::NO_HEIGHT}, k == 1 ? 10 : 0, k == 2 ? 10 : 0);
        sides[h]->ComputeBounds();
        sides[h]->DeleteAllContours();
    }
    s.xMin = 0;
    s.xMax = 10;
    s.yMax = 10;
    s.lowerMinZ = -3;
    s.upperMaxZ = 9;
    s.appliedFillType = -1;
    s.fillType = 7;
    s.searchDistance = 2.5f;
    s.searchAngle = 33.3f;
    s.width = 1.75;
    s.gap = 4;
    s.bubble.bandWidth = 12;
    s.bubble.bandRounding = 1;
    s.plane[2] = 1;
    s.plane[3] = 17.5;
    // The numbers are contour, then point, counted from 0: (0, 1) is the second point of the first
    // contour, which the round trip finds as head->head->next. The border points above must
    // therefore be in place first.
    s.SetSelectionPosition(s.selection.start, 0, 1);
    s.SetSelectionPosition(s.selection.end, 0, 2);
    s.selection.visited = 2;
    list.SelectByNumber(1);
    root.SetModified(false);
}

// Every point value, by the point list's order.
std::vector<M2dFieldPointValue> PointValues(const M2dField& f)
{
    std::vector<M2dFieldPointValue> out;
    for (uint32_t i : f.SortedPoints())
        out.push_back(f.Point(i).Value());
    return out;
}

void ExpectSamePoints(const M2dField& a, const M2dField& b)
{
    const auto va = PointValues(a), vb = PointValues(b);
    ASSERT_EQ(va.size(), vb.size());
    for (size_t k = 0; k < va.size(); ++k) {
        EXPECT_EQ(va[k].w, vb[k].w) << k;
        EXPECT_EQ(va[k].x, vb[k].x) << k; // the bits, for doubles too
        EXPECT_EQ(va[k].y, vb[k].y) << k;
    }
}

} // namespace

TEST(FieldArchive, RoundTripKeepsTheTreeAndWritesTheSameBytesAgain)
{
    ArchiveFile file;
    M2dField root;
    BuildTree(root);
    const Bytes first = WriteTree(file, root);
    MtlFieldArchiveRead read = ReadTree(file, first);
    ASSERT_TRUE(read.result.ok) << read.result.error;
    M2dField& back = *read.root;

    // The strongest check: the tree read back writes the very same archive.
    const Bytes second = WriteTree(file, back);
    EXPECT_EQ(second.size(), first.size());
    // The comparison stops at the end of the shorter range, so extra bytes at the end of the
    // second archive would still give first.end(); the size check above covers that case.
    const auto diff = std::mismatch(first.begin(), first.end(), second.begin(), second.end());
    EXPECT_EQ(diff.first, first.end()) << "first difference at byte " << (diff.first - first.begin()) << " of "
                                       << first.size();

    ExpectSamePoints(root, back);
    EXPECT_TRUE(BoxEquals(*root.GetBox(), *back.GetBox()));
    EXPECT_EQ(back.GetGrid()->xLines, root.GetGrid()->xLines);
    EXPECT_EQ(back.GetGrid()->yLines, root.GetGrid()->yLines);
    EXPECT_EQ(back.GetFilters()->distance, 0.3f);
    EXPECT_EQ(back.GetFilters()->angle, 1.1f);
    EXPECT_EQ(back.GetPullDirection()[2], 0.75);
    const MtlPartingBorderContour* work = back.RootWorkSurface().Border().head;
    ASSERT_TRUE(work);
    ASSERT_EQ(work->pointCount, 4u);
    EXPECT_EQ(work->head->previous->y, -50.5);
    EXPECT_EQ(back.GetTriangleCount(), 2u);

    M2dField* lower = back.GetChild(FIELD_KIND_LOWER);
    ASSERT_TRUE(lower && back.GetChild(FIELD_KIND_UPPER) && !back.GetChild(FIELD_KIND_UNDERCUT));
    ASSERT_TRUE(lower->GetChild(FIELD_KIND_DRAFTED_LOWER));
    EXPECT_EQ(lower->GetChild(FIELD_KIND_DRAFTED_LOWER)->GetPointCount(), 1u);
    EXPECT_TRUE(lower->IsModified());
    EXPECT_FALSE(back.IsModified());
    ASSERT_EQ(lower->SingleSurfaces().size(), 2u);
    MtlSinglePartingSurface* side = lower->SingleSurfaces().At(0);
    const M2dFieldZList& z = lower->Triangle(0).zdata;
    ASSERT_EQ(z.size(), 3u);
    EXPECT_EQ(z[0].source, nullptr); // a part layer without a mesh
    EXPECT_EQ(z[1].source, side);
    EXPECT_EQ(z[2].source, nullptr); // its side was in no list
    ASSERT_EQ(side->FieldRecords().size(), 1u);
    EXPECT_EQ(side->FieldRecords()[0], (std::pair<uint32_t, uint32_t>{0, 1}));
    ASSERT_EQ(side->Triangles().size(), 1u);
    EXPECT_EQ(side->Triangles()[0].zdata[0].source, side);
    EXPECT_TRUE(lower->SingleSurfaces().At(1)->IsBoxSide());
    EXPECT_EQ(side->head, nullptr); // a joined surface's side keeps no contours

    MtlPartingSurfaceList& list = back.PartingSurfaces();
    ASSERT_EQ(list.size(), 2u);
    MtlPartingSurface& s = list.Surfaces().front();
    EXPECT_EQ(list.CurrentNumber(), 0); // the current surface has its own record
    EXPECT_EQ(s.lowerSide, side);
    EXPECT_EQ(side->GetSurface(), &s);
    EXPECT_EQ(s.appliedFillType, -1);
    EXPECT_EQ(s.fillType, 7);
    EXPECT_EQ(s.searchAngle, 33.3f);
    EXPECT_EQ(s.gap, 4);
    EXPECT_EQ(s.bubble.bandWidth, 12);
    EXPECT_EQ(s.plane[3], 17.5);
    EXPECT_EQ(s.selection.start.point, s.Border().head->head->next);
    EXPECT_EQ(s.selection.visited, 2);
    ASSERT_TRUE(s.Border().head);
    const MtlPartingBorderPoint* p = s.Border().head->head;
    for (int k = 0; k < 3; ++k, p = p->next) {
        EXPECT_EQ(p->data.height, 100 + k);
        EXPECT_EQ(p->data.upper[1], k * 7);
        EXPECT_EQ(p->data.tag, uint32_t(40 + k));
        ASSERT_TRUE(p->data.pointElement);
        // Back on the half-fields' points of the same place.
        EXPECT_EQ(lower->Point(p->data.pointElement->lower).GetX(), k == 1 ? 10 : 0);
        EXPECT_EQ(back.GetChild(FIELD_KIND_UPPER)->Point(p->data.pointElement->upper).GetY(), k == 2 ? 10 : 0);
    }
}

TEST(FieldArchive, AJoinedSideWithBoundsOfItsOwnReSavesToTheSameBytes)
{
    // A side's bounds need not be its border's (a file can give any): the reader takes them
    // from the border's contours, so what was written must be those too.
    ArchiveFile file;
    M2dField root;
    BuildTree(root);
    MtlSinglePartingSurface* side = root.GetChild(FIELD_KIND_LOWER)->SingleSurfaces().At(0);
    // Both points name field point 0 but bring coordinates of their own, and the bounds come from
    // those: x from -40 to 70, y from -60 to 80. They outlast the deleted contour, so the side now
    // disagrees with its border, which spans 0 to 10.
    MtlSingleBorderContour* wide = side->AddContour();
    wide->AddPoint({0, MtlSinglePartingBorderElement::NO_HEIGHT}, -40, -60);
    wide->AddPoint({0, MtlSinglePartingBorderElement::NO_HEIGHT}, 70, 80);
    side->ComputeBounds();
    side->DeleteAllContours();
    const Bytes first = WriteTree(file, root);
    MtlFieldArchiveRead read = ReadTree(file, first);
    ASSERT_TRUE(read.result.ok) << read.result.error;
    EXPECT_TRUE(WriteTree(file, *read.root) == first);
    const MtlSinglePartingSurface* back = read.root->GetChild(FIELD_KIND_LOWER)->SingleSurfaces().At(0);
    EXPECT_EQ(back->XMin(), 0);
    EXPECT_EQ(back->XMax(), 10);
    EXPECT_EQ(back->YMax(), 10);
}

TEST(FieldArchive, LayoutOfSmallFields)
{
    ArchiveFile file;
    M2dField root; // no points, no children, zeroed grid
    const Bytes bytes = WriteTree(file, root);
    // tag, magic, version, five presence bytes, three counts, tag 3, box, work count, grid,
    // filters, pull direction.
    const size_t points = 1 + 4 + 2 + 5 + 12 + 1 + 38 + 4 + 36 + 8 + 24;
    // The sum is 135, the offset of tag 5. In it, 38 is nine 32-bit box numbers and two single
    // bytes, 36 is nine 32-bit grid numbers with no line positions, 8 is two floats and 24 is
    // three doubles.
    ASSERT_GT(bytes.size(), points + 1);
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 5), "0123");
    EXPECT_EQ(bytes[5], 2);
    EXPECT_EQ(bytes[6], 9);
    EXPECT_EQ(bytes[points], 5);
    EXPECT_EQ(bytes[points + 1], 4); // no points: the triangles follow at once
    // No children: tag 2, then the modified byte, then nothing.
    EXPECT_EQ(bytes[bytes.size() - 2], 2);
    EXPECT_EQ(bytes.back(), 0);

    // Little-endian, 64-bit integers low word first.
    root.FindOrAddPointValue({0x0102030405060708ll, 3, 1});
    const Bytes one = WriteTree(file, root);
    // A point is written with w before x. With the tag at 135, w takes bytes 136 to 143 and x
    // takes 144 to 151. The bytes of x all differ, so swapped words or bytes would show. The added
    // point does not move the tag, because the point count has a fixed width.
    const uint8_t w1[8] = {1, 0, 0, 0, 0, 0, 0, 0};
    const uint8_t x[8] = {8, 7, 6, 5, 4, 3, 2, 1};
    EXPECT_EQ(std::memcmp(one.data() + points + 1, w1, 8), 0);
    EXPECT_EQ(std::memcmp(one.data() + points + 9, x, 8), 0);
}

namespace {

// A root archive written by hand at any version, with one unjoined parting surface: the
// fields each version holds, in their places.
Bytes SyntheticArchive(uint8_t major, uint8_t minor)
{
    const int v = major * 256 + minor;
    Bytes out;
    // Copies a value's bytes as they lie in memory, so the result has the archive's little-endian
    // order only on a little-endian machine.
    auto put = [&out](const void* p, size_t n) {
        const uint8_t* b = static_cast<const uint8_t*>(p);
        out.insert(out.end(), b, b + n);
    };
    auto u8 = [&](uint8_t x) { put(&x, 1); };
    auto i32 = [&](int32_t x) { put(&x, 4); };
    auto f32 = [&](float x) { put(&x, 4); };
    auto f64 = [&](double x) { put(&x, 8); };
    u8(1);
    put("0123", 4);
    u8(major);
    u8(minor);
    for (int k = 0; k < (v >= 0x201 ? 5 : 4); ++k)
        u8(0);
    i32(0);
    i32(2); // points
    i32(0);
    u8(3);
    for (int32_t b : {-10, 10, -20, 20, -5, 5, 0, 0, 0})
        i32(b);
    u8(MOULD_BOX);
    if (v >= 0x102)
        u8(0);
    const double work[3][2] = {{-10, -20}, {-10, 20}, {10, 20}};
    i32(3);
    for (int k = 0; k < 3; ++k) {
        // Below 2.4 the first point stays and the others run backwards: k = 0, 1, 2 picks 0, 2, 1,
        // giving (-10, -20), (10, 20), (-10, 20). The reader has to turn them round, as the test
        // expects (-10, 20) right after the head at each version.
        const int at = v >= 0x204 || k == 0 ? k : 3 - k; // older: against the direction
        f64(work[at][0]);
        f64(work[at][1]);
    }
    for (int k = 0; k < 9; ++k)
        i32(0);
    f32(0.5f);
    // Below 1.3 the file holds the sine of the angle, so 30 degrees is stored as 0.5. Going back
    // through a float sine is inexact, hence the tolerance of 1e-4 in the test.
    f32(v >= 0x103 ? 30.0f : float(std::sin(30.0 * 3.141592653589793 / 180.0)));
    if (v >= 0x203)
        for (double d : {0.0, 0.0, 1.0})
            f64(d);
    u8(5);
    for (auto [x, y] : {std::pair{1.5, 2.5}, {-3.0, 4.0}}) {
        // From 2.0 a 64-bit w stands before the coordinates, put here as two zero words. With w at
        // 0 the coordinates are read as doubles, so the 16 bytes that follow are the same as in
        // the older layout.
        if (v >= 0x200) {
            i32(0);
            i32(0);
        }
        f64(x);
        f64(y);
    }
    u8(4);
    u8(6);
    i32(0);
    u8(7);
    i32(1);
    for (double d : {0.0, 1.0, 2.0, 3.0})
        f64(d);
    for (int32_t z : {1, 2, 3, 4})
        i32(z);
    i32(-1);
    i32(-1);
    u8(0); // not joined
    u8(0);
    // Below 2.6 these bytes are old codes, which MapOldFillType turns into the current numbers: 0
    // gives -1 and 2 gives 5. From 2.6 they are the current numbers themselves, with 255 as the
    // byte for -1.
    u8(v >= 0x206 ? 255 : 0); // applied: none
    u8(v >= 0x206 ? 5 : 2); // fill type 5 in either numbering
    if (v >= 0x104) {
        f32(0.5f);
        f32(v >= 0x103 ? 30.0f : 0.5f);
    }
    if (v >= 0x207) {
        i32(0);
        u8(0);
        u8(0);
        for (int k = 0; k < 4; ++k)
            i32(-1);
        f64(0);
        i32(0);
    }
    if (v >= 0x209)
        for (int k = 0; k < 8; ++k)
            k < 6 ? i32(0) : u8(0);
    for (double d : {0.0, 0.0, 1.0, 6.0})
        f64(d);
    if (v >= 0x202)
        u8(8);
    u8(2);
    if (v >= 0x201)
        u8(0);
    return out;
}

} // namespace

TEST(FieldArchive, EveryVersionGateReadsIntoTheSameTree)
{
    ArchiveFile file;
    const std::pair<int, int> versions[] = {{1, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 4}, {2, 0}, {2, 1}, {2, 2},
                                            {2, 3}, {2, 4}, {2, 5}, {2, 6}, {2, 7}, {2, 8}, {2, 9}};
    for (auto [major, minor] : versions) {
        SCOPED_TRACE(std::to_string(major) + "." + std::to_string(minor));
        MtlFieldArchiveRead read = ReadTree(file, SyntheticArchive(uint8_t(major), uint8_t(minor)));
        ASSERT_TRUE(read.result.ok) << read.result.error;
        M2dField& f = *read.root;
        EXPECT_EQ(f.GetPointCount(), 2u);
        EXPECT_EQ(f.Point(f.SortedPoints()[0]).GetX(), -3.0);
        EXPECT_NEAR(f.GetFilters()->angle, 30.0f, 1e-4);
        EXPECT_EQ(f.GetFilters()->distance, 0.5f);
        const MtlPartingBorderContour* work = f.RootWorkSurface().Border().head;
        ASSERT_TRUE(work && work->pointCount == 3);
        EXPECT_EQ(work->head->next->y, 20); // contour order whatever the version
        EXPECT_EQ(work->head->next->x, -10);
        ASSERT_EQ(f.PartingSurfaces().size(), 1u);
        const MtlPartingSurface& s = f.PartingSurfaces().Surfaces().front();
        EXPECT_EQ(s.fillType, 5);
        EXPECT_EQ(s.appliedFillType, -1);
        EXPECT_EQ(s.searchDistance, 0.5f);
        EXPECT_EQ(s.plane[3], 6.0);
        EXPECT_EQ(s.number, 1);
    }
}

TEST(FieldArchive, OldFillCodesMapToTheCurrentNumbering)
{
    // The index is the old code: 0 becomes -1, 2 becomes 5 and 8 becomes 7. Codes 1, 4, 12 and 13
    // share type 4, and so does 200, a code beyond the table.
    const int32_t expected[] = {-1, 4, 5, 6, 4, 2, 0, 1, 7, 3, 2, 9, 4, 4};
    for (uint8_t code = 0; code < 14; ++code)
        EXPECT_EQ(MapOldFillType(code), expected[code]) << int(code);
    EXPECT_EQ(MapOldFillType(200), 4);
}

TEST(FieldArchive, DamagedArchivesAreRefused)
{
    ArchiveFile file;
    M2dField root;
    BuildTree(root);
    const Bytes good = WriteTree(file, root);
    // This comes to 12, so the mesh count takes bytes 12 to 15 and the point count 16 to 19, low
    // byte first. A 1 at 12 claims one mesh triangle, and FF FF FF 7F at 16 claims 2147483647
    // points, the largest signed 32-bit number.
    const size_t counts = 1 + 4 + 2 + 5; // the point count follows the mesh count

    auto with = [&good](size_t at, std::initializer_list<uint8_t> bytes) {
        Bytes b = good;
        std::copy(bytes.begin(), bytes.end(), b.begin() + ptrdiff_t(at));
        return b;
    };
    struct Case {
        const char* name;
        Bytes bytes;
        const char* error; // a part of the message
    } cases[] = {
        {"wrong magic", with(1, {'0', '1', '2', '4'}), "not a tooling field archive"},
        {"version 3.0", with(5, {3, 0}), "newer"},
        {"version 2.10", with(5, {2, 10}), "newer"},
        {"first tag", with(0, {9}), "section tag 1"},
        {"a child where the root is", with(7, {1}), "child field"},
        {"mesh count", with(counts, {1}), "mesh of 1 triangles"},
        {"huge point count", with(counts + 4, {0xFF, 0xFF, 0xFF, 0x7F}), "point count"},
        {"empty", {}, "ends early"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MtlFieldArchiveRead read = ReadTree(file, c.bytes);
        EXPECT_FALSE(read.result.ok);
        EXPECT_FALSE(read.root);
        EXPECT_NE(read.result.error.find(c.error), std::string::npos) << read.result.error;
    }

    // A missing magic gives the four bytes back.
    file.Read(with(1, {'X', 'Y', 'Z', 'W'}), [](MFile& f) {
        EXPECT_FALSE(ReadFieldArchive(f, nullptr).result.ok);
        // The tag byte stays consumed and the four magic bytes do not, so the position is 1 and
        // not 5.
        EXPECT_EQ(f.TELL(), 1);
    });

    // Every cut-short archive fails cleanly, wherever it ends.
    for (size_t n = 0; n < good.size(); ++n) {
        MtlFieldArchiveRead read = ReadTree(file, Bytes(good.begin(), good.begin() + ptrdiff_t(n)));
        ASSERT_FALSE(read.result.ok) << n;
    }
    // Any byte changed gives a tree or a refusal, never a crash.
    for (size_t n = 0; n < good.size(); ++n) {
        Bytes b = good;
        // The mask has set bits, so the byte differs whatever it was. A changed number can still
        // make a valid archive, so the check asks only that success and a tree come together.
        b[n] ^= 0xA5;
        MtlFieldArchiveRead read = ReadTree(file, b);
        EXPECT_EQ(read.result.ok, bool(read.root));
    }
}

TEST(FieldArchive, CurrentSurfaceNumber)
{
    ArchiveFile file;
    struct Case {
        int32_t stored;
        int32_t current; // after reading
    } cases[] = {{2, 2}, {0, 1}, {7, 1}, {-1, 1}};
    // Each case gets a new root with three surfaces, numbered from 1. A stored number that fits no
    // surface selects the first and is not an error: 0, 7 and -1 all end at 1.
    for (const Case& c : cases) {
        M2dField root;
        for (int k = 0; k < 3; ++k)
            root.PartingSurfaces().Append();
        const Bytes bytes = file.Write([&c](MFile& f) { f.WRITE(&c.stored, 1); });
        file.Read(bytes, [&](MFile& f) { EXPECT_TRUE(ReadCurrentSurface(f, root).ok); });
        EXPECT_EQ(root.PartingSurfaces().CurrentNumber(), c.current) << c.stored;
    }
    M2dField empty;
    // The inner Write is an argument, so it has closed the file before Read reuses the path. With
    // no surfaces both directions succeed and there is still no current one.
    file.Read(file.Write([&empty](MFile& f) { EXPECT_TRUE(WriteCurrentSurface(f, empty).ok); }),
              [&empty](MFile& f) { EXPECT_TRUE(ReadCurrentSurface(f, empty).ok); });
    EXPECT_EQ(empty.PartingSurfaces().Current(), nullptr);
}

TEST(FieldArchive, BorderPointsComeBackAndShortDataChangesNothing)
{
    ArchiveFile file;
    M2dField root;
    BuildTree(root);
    const Bytes bytes = file.Write([&root](MFile& f) { EXPECT_TRUE(WriteSurfaceBorderPoints(f, root).ok); });
    EXPECT_EQ(bytes.size(), 3u * 38u);
    MtlPartingBorderPoint* p = root.PartingSurfaces().Surfaces().front().Border().head->head;
    p->data.height = -1;
    p->x = 99;
    // The cut falls in the last point, yet the first one, complete in the data, must keep its
    // changed height too: the reader has to take in the whole record before it stores anything.
    // The pointer p stays usable because points are updated in place.
    file.Read(Bytes(bytes.begin(), bytes.end() - 1), [&root](MFile& f) {
        const MtlArchiveResult r = ReadSurfaceBorderPoints(f, root);
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.error.find("border point"), std::string::npos);
    });
    EXPECT_EQ(p->data.height, -1);
    file.Read(bytes, [&root](MFile& f) { EXPECT_TRUE(ReadSurfaceBorderPoints(f, root).ok); });
    EXPECT_EQ(p->data.height, 100);
    EXPECT_EQ(p->x, 0);
}

TEST(FieldArchive, RefusesWhatCannotBeStored)
{
    ArchiveFile file;
    M2dField root;
    // The grid claims four x lines while xLines is empty, so the count has no positions to go with
    // it and the write must fail.
    root.GetGrid()->linesX = 4; // without positions
    file.Write([&root](MFile& f) { EXPECT_FALSE(WriteFieldArchive(f, root).ok); });
    M2dField& lower = root.EnsureChild(FIELD_KIND_LOWER);
    file.Write([&lower](MFile& f) { EXPECT_FALSE(WriteFieldArchive(f, lower).ok); });
}

namespace {

// The whole tree as the archive sees it, with the current surface's number.
Bytes TreeState(const ArchiveFile& file, M2dField& root)
{
    // The archive leaves out which surface is current, so that number is added at the end; without
    // it, selecting another surface would not show in the state. The call overwrites the shared
    // file, which does not matter for records already held as bytes.
    Bytes bytes = WriteTree(file, root);
    const int32_t current = root.PartingSurfaces().CurrentNumber();
    bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(&current),
                 reinterpret_cast<const uint8_t*>(&current) + sizeof current);
    return bytes;
}

// Every back link of the tree names the field that holds it.
void ExpectLinkedTo(M2dField& root)
{
    // Equal bytes do not prove these pointers right. Parts moved into the live tree from a
    // temporary one could still name the field they came from, so the links are checked apart from
    // TreeState.
    EXPECT_EQ(root.PartingSurfaces().GetField(), &root);
    EXPECT_EQ(root.RootWorkSurface().field, &root);
    for (MtlPartingSurface& s : root.PartingSurfaces().Surfaces())
        EXPECT_EQ(s.field, &root);
    for (int32_t kind : {FIELD_KIND_LOWER, FIELD_KIND_UPPER}) {
        M2dField* half = root.GetChild(kind);
        ASSERT_TRUE(half);
        EXPECT_EQ(half->GetParent(), &root);
        EXPECT_EQ(half->GetGrid(), root.GetGrid());
        for (size_t k = 0; k < half->SingleSurfaces().size(); ++k)
            EXPECT_EQ(half->SingleSurfaces().At(k)->GetField(), half);
        // A drafted field is reached through its half, but its parent link names the root.
        if (M2dField* drafted = half->GetChild(kind == FIELD_KIND_LOWER ? FIELD_KIND_DRAFTED_LOWER : FIELD_KIND_DRAFTED_UPPER))
            EXPECT_EQ(drafted->GetParent(), &root);
    }
}

} // namespace

TEST(FieldArchive, ToolingRecordsComeBackIntoTheLiveTree)
{
    struct Case {
        const char* name;
        MtlToolingRecord record;
        std::function<void(M2dField&)> change;
    };
    const auto firstPoint = [](M2dField& r) { return r.PartingSurfaces().Surfaces().front().Border().head->head; };
    const Case cases[] = {
        {"the range's start, a surface gone, another current", MtlToolingRecord::Tree,
         [&](M2dField& r) {
             MtlPartingSurface& s = r.PartingSurfaces().Surfaces().front();
             s.SetSelectionPosition(s.selection.start, 0, 2);
             s.fillType = 2;
             r.PartingSurfaces().Remove(&r.PartingSurfaces().Surfaces().back());
             r.GetChild(FIELD_KIND_LOWER)->FindOrAddPoint(77, 78, 0, 0);
             r.GetFilters()->angle = 45;
             r.SetModified(true);
         }},
        {"another current surface", MtlToolingRecord::CurrentSurface,
         [](M2dField& r) { r.PartingSurfaces().SelectByNumber(2); }},
        {"a point moved and raised", MtlToolingRecord::BorderPoints,
         [&](M2dField& r) {
             firstPoint(r)->x = 5.5;
             firstPoint(r)->data.height = -7;
             firstPoint(r)->data.kind = 0;
         }},
    };
    ArchiveFile file;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        M2dField root;
        BuildTree(root);
        const Bytes before = TreeState(file, root);
        const Bytes saved = file.Write([&](MFile& f) {
            const MtlArchiveResult r = WriteToolingRecord(f, root, c.record);
            EXPECT_TRUE(r.ok) << r.error;
        });
        c.change(root);
        const Bytes changed = TreeState(file, root);
        // If the change did not show in the state, the last comparison would pass even when
        // reading the record did nothing.
        ASSERT_NE(changed, before);

        // Cut short, the record changes nothing.
        file.Read(Bytes(saved.begin(), saved.end() - 1),
                  [&](MFile& f) { EXPECT_FALSE(ReadToolingRecord(f, root, c.record).ok); });
        EXPECT_EQ(TreeState(file, root), changed);

        file.Read(saved, [&](MFile& f) {
            const MtlArchiveResult r = ReadToolingRecord(f, root, c.record);
            EXPECT_TRUE(r.ok) << r.error;
        });
        EXPECT_EQ(TreeState(file, root), before);
        ExpectLinkedTo(root);
    }
}

TEST(FieldArchive, CavityFieldsComeBackOnlyForTheHalvesWritten)
{
    ArchiveFile file;
    M2dField root;
    BuildTree(root);
    M2dField& upperDrafted = root.GetChild(FIELD_KIND_UPPER)->EnsureChild(FIELD_KIND_DRAFTED_UPPER);
    upperDrafted.FindOrAddPoint(8, 9, 0, 0);
    M2dField* lowerDrafted = root.GetChild(FIELD_KIND_LOWER)->GetChild(FIELD_KIND_DRAFTED_LOWER);
    ASSERT_TRUE(lowerDrafted);

    const Bytes upperOnly = file.Write([&](MFile& f) { EXPECT_TRUE(WriteCavityFields(f, root, false, true).ok); });
    // The first two bytes tell whether the lower and the upper drafted field follow, in that
    // order. The nested archive opens with tag 1, as a root archive does.
    ASSERT_GE(upperOnly.size(), 3u);
    EXPECT_EQ(upperOnly[0], 0);
    EXPECT_EQ(upperOnly[1], 1);
    EXPECT_EQ(upperOnly[2], 1); // the nested archive's start

    const Bytes before = TreeState(file, root);
    const Bytes lowerOnly = file.Write([&](MFile& f) { EXPECT_TRUE(WriteCavityFields(f, root, true, false).ok); });
    // Both drafted fields get a second point, but the record holds just the lower one. Reading
    // brings the lower back to one point in the same object, so pointers to it stay good, while
    // the upper keeps its two.
    lowerDrafted->FindOrAddPoint(50, 60, 0, 0);
    upperDrafted.FindOrAddPoint(51, 61, 0, 0);
    file.Read(lowerOnly, [&](MFile& f) {
        const MtlArchiveResult r = ReadCavityFields(f, root);
        EXPECT_TRUE(r.ok) << r.error;
    });
    EXPECT_EQ(root.GetChild(FIELD_KIND_LOWER)->GetChild(FIELD_KIND_DRAFTED_LOWER), lowerDrafted);
    EXPECT_EQ(lowerDrafted->GetPointCount(), 1u);
    EXPECT_EQ(upperDrafted.GetPointCount(), 2u); // the upper half was not written
    // The record could not undo the upper field's extra point, so the field is emptied and given
    // (8, 9) again by hand. Then the whole state can be compared with the one from before.
    upperDrafted.ReleaseData();
    upperDrafted.FindOrAddPoint(8, 9, 0, 0);
    EXPECT_EQ(TreeState(file, root), before);
    ExpectLinkedTo(root);

    // A tree without the drafted field the archive holds refuses it whole.
    root.GetChild(FIELD_KIND_LOWER)->DeleteChild(FIELD_KIND_DRAFTED_LOWER);
    // Asking for a half that has no drafted field is not an error: its byte is 0 and the write
    // succeeds. The pointer lowerDrafted must not be used from here on, since its field was
    // deleted above.
    const Bytes both = file.Write([&](MFile& f) { EXPECT_TRUE(WriteCavityFields(f, root, true, true).ok); });
    EXPECT_EQ(both[0], 0);
    EXPECT_EQ(both[1], 1);
    upperDrafted.FindOrAddPoint(52, 62, 0, 0);
    file.Read(lowerOnly, [&](MFile& f) {
        const MtlArchiveResult r = ReadCavityFields(f, root);
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.error.find("lower drafted field"), std::string::npos) << r.error;
    });
    EXPECT_EQ(upperDrafted.GetPointCount(), 2u);
}
