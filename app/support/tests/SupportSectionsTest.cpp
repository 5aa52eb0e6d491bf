/*
 * Cuts support planes, gussets and support meshes at a height and checks the pieces that come out.
 * SectionSupportPlane turns a profile's spans into sorted, merged pieces in the list its context
 * points to, and AddSectionVectors turns these into a block of vectors. SliceAt cuts a whole
 * support: planes, gussets and open items go to the first slice as vectors, closed items, the
 * volume and the thickness item to the second as contours. Each mesh stands at its own x, so the
 * coordinates in a slice tell where a piece came from.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>
#include "kernel/mesh/core/MStlBase.h"
#include "slicing/layers/M2DSlice.h"
#include "support/MSupport.h"
#include "support/PlaneProfile.h"
#include "support/SupportContext.h"
#include "support/SupportPlane.h"
#include "support/slicing/SupportSections.h"
#include "support/surface/SupportGusset.h"

namespace {

struct SpanRow {
    float x1, x2, lower1, lower2, upper1, upper2;
};

// Appends the rows just as listed instead of sorting them by x, so a test can give a profile whose
// spans are out of order.
void AddSpans(SupportPlane& plane, const std::vector<SpanRow>& rows)
{
    for (const SpanRow& r : rows) {
        ProfileSpan* s = TakeSpan();
        *s = ProfileSpan{0, r.x1, r.x2, r.lower1, r.lower2, r.upper1, r.upper2};
        InsertSpanAfter(s, plane.profile.Last(), plane.profile);
    }
}

// The defaulted == compares floats exactly, so expected ends have to come out bit for bit.
struct Piece {
    float start, end;
    bool operator==(const Piece&) const = default;
};

std::vector<Piece> Pieces(const SupportSliceSegments& list)
{
    std::vector<Piece> out;
    for (const auto* n = list.head; n; n = n->next)
        out.push_back({n->value.start, n->value.end});
    return out;
}

// Copies the vectors out, as the access ends with the function. An index past the last block gives
// the same empty result as an empty block, so check BlockCount first.
std::vector<M2DSliceVector> BlockVectors(M2DSlice& slice, size_t block)
{
    M2DSliceVectorsAccess v = slice.EditVectors();
    size_t i = 0;
    for (const M2DSliceVectorBlock* b = v->head; b; b = b->next, ++i)
        if (i == block)
            return {b->begin(), b->end()};
    return {};
}

// The items of a list whose links run through `next`.
template <class Access>
size_t LinkedCount(const Access& access)
{
    size_t n = 0;
    for (auto* k = access->head; k; k = k->next)
        ++n;
    return n;
}

// Counts empty blocks as well. The temporary access lives until the full expression ends, thus
// through the whole count.
size_t BlockCount(M2DSlice& slice)
{
    return LinkedCount(slice.EditVectors());
}

size_t ContourCount(M2DSlice& slice)
{
    return LinkedCount(slice.EditContours());
}

// A tetrahedron standing on z0 up to z1, closed; or missing its bottom face.
std::unique_ptr<MStlBase> Tetra(int32_t x, int32_t z0, int32_t z1, bool open)
{
    auto m = std::make_unique<MStlBase>();
    const int32_t a[3] = {x, 0, z0}, b[3] = {x + 1000, 0, z0}, c[3] = {x, 1000, z0}, d[3] = {x + 300, 300, z1};
    // The order a, c, b turns the face downwards, out of the body. Without this face the three
    // bottom edges have one triangle each, which makes the mesh open.
    if (!open)
        m->AddTriangle(a, c, b);
    m->AddTriangle(a, b, d);
    m->AddTriangle(b, c, d);
    m->AddTriangle(c, a, d);
    m->RecalculateNormals(false);
    return m;
}

class Sections : public ::testing::Test {
protected:
    ~Sections() override { ShutdownSupports(); }
    // The context only points at the plane and at the fixture's segments, so both must outlive it.
    // The contexts of a test share that one list, and each section has to replace what the last
    // one left.
    PlaneSectionContext Context(const SupportPlane& plane, int32_t z, bool slope = false)
    {
        return PlaneSectionContext{&plane, z, slope, &segments};
    }
    SupportSliceSegments segments;
};

TEST_F(Sections, SpansGiveTheirPiecesAtTheHeight)
{
    const int32_t z = 1000;
    // A piece is where z lies between the lower and the upper line of a span, with z on the lower
    // line counting as inside. An upper line falling from 2000 to 0 passes 1000 at 0.5, and a
    // lower line rising from 0 to 4000 passes it at 0.25.
    struct Case {
        const char* what;
        std::vector<SpanRow> spans;
        std::vector<Piece> pieces;
    } cases[] = {
        {"lower line at z", {{0.2f, 0.6f, 1000, 1000, 3000, 3000}}, {{0.2f, 0.6f}}},
        {"cut through at both ends", {{0.1f, 0.9f, 0, 500, 2000, 4000}}, {{0.1f, 0.9f}}},
        {"top falls below z halfway", {{0.0f, 1.0f, 0, 0, 2000, 0}}, {{0.0f, 0.5f}}},
        {"bottom rises through z", {{0.0f, 1.0f, 0, 4000, 5000, 5000}}, {{0.0f, 0.25f}}},
        {"touching spans merge", {{0.0f, 0.4f, 0, 0, 2000, 2000}, {0.4f, 0.7f, 0, 0, 2000, 2000}}, {{0.0f, 0.7f}}},
        {"a gap keeps two",
         {{0.0f, 0.3f, 0, 0, 2000, 2000}, {0.3f, 0.5f, 1500, 1500, 2000, 2000}, {0.5f, 0.8f, 0, 0, 2000, 2000}},
         {{0.0f, 0.3f}, {0.5f, 0.8f}}},
        {"a later span starting first",
         {{0.0f, 1.0f, 2000, 0, 3000, 3000}, {0.25f, 0.375f, 0, 0, 3000, 3000}},
         {{0.25f, 0.375f}, {0.5f, 1.0f}}},
        {"all above z", {{0.0f, 1.0f, 1500, 1500, 2000, 2000}}, {}},
        {"all below z", {{0.0f, 1.0f, 0, 0, 500, 500}}, {}},
    };
    for (const Case& c : cases) {
        SupportPlane plane;
        MakePlaneLine(plane, 0, 0, 10000, 0);
        AddSpans(plane, c.spans);
        PlaneSectionContext context = Context(plane, z);
        SectionSupportPlane(context);
        EXPECT_EQ(c.pieces, Pieces(segments)) << c.what;
        EXPECT_EQ(size_t(segments.count), c.pieces.size()) << c.what;
        EXPECT_EQ(segments.compare, nullptr) << c.what;
        EXPECT_EQ(segments.bucketIndex, nullptr) << c.what;
    }
}

TEST_F(Sections, PiecesOutOfOrderComeOutSortedAndMerged)
{
    // Spans listed right to left; the odd ones reach the next one's start, the even ones
    // stop short of it: each odd piece merges with the even one after it.
    std::vector<SpanRow> rows;
    for (int i = 63; i >= 0; --i)
        rows.push_back({i / 64.0f, (i + 1) / 64.0f - (i % 2 ? 0.0f : 1.0f / 256), 0, 0, 2000, 2000});
    // Span 0 stops 1/256 short of span 1 and stays alone; 1 joins 2, 3 joins 4, up to 61 with 62;
    // 63 stays alone. That makes 33 pieces. The ends are multiples of 1/256, which floats hold
    // exactly.
    std::vector<Piece> expected{{0.0f, 1.0f / 64 - 1.0f / 256}};
    for (int i = 1; i < 63; i += 2)
        expected.push_back({i / 64.0f, (i + 2) / 64.0f - 1.0f / 256});
    expected.push_back({63 / 64.0f, 1.0f});
    SupportPlane plane;
    MakePlaneLine(plane, 0, 0, 10000, 0);
    AddSpans(plane, rows);
    PlaneSectionContext context = Context(plane, 1000);
    SectionSupportPlane(context);
    EXPECT_EQ(expected, Pieces(segments));
}

TEST_F(Sections, VectorsRunAlongThePlaneAndAPlaneWithoutMaterialAddsAnEmptyBlock)
{
    SupportPlane plane;
    MakePlaneLine(plane, 1000, 2000, 10000, -5000);
    // The spans merge to 0 to 0.75, so the vector ends at 1000 + 7500 = 8500 and 2000 - 3750 =
    // -1750.
    AddSpans(plane, {{0.0f, 0.5f, 0, 0, 2000, 2000}, {0.5f, 0.75f, 0, 0, 2000, 2000}});
    M2DSlice slice;
    PlaneSectionContext at = Context(plane, 1000);
    SectionSupportPlane(at);
    AddSectionVectors(at, slice);
    // Above the tops at 2000 there are no pieces, yet AddSectionVectors still adds a block with
    // its type and support flag; SliceAt, by contrast, adds none when cut above the structure.
    PlaneSectionContext above = Context(plane, 5000);
    SectionSupportPlane(above);
    AddSectionVectors(above, slice);
    ASSERT_EQ(2u, BlockCount(slice));
    EXPECT_EQ((std::vector<M2DSliceVector>{{1000, 2000, 8500, -1750}}), BlockVectors(slice, 0));
    EXPECT_TRUE(BlockVectors(slice, 1).empty());
    M2DSliceVectorsAccess v = slice.EditVectors();
    for (const M2DSliceVectorBlock* b = v->head; b; b = b->next) {
        EXPECT_EQ(1, b->GetVectorType().type);
        EXPECT_EQ(M2DSliceVectorTypeInfo::IsSupport, b->GetVectorType().flags & M2DSliceVectorTypeInfo::IsSupport);
    }
}

TEST_F(Sections, GussetPiecesShiftBackByTheirSlope)
{
    SupportGusset gusset;
    InitGusset(gusset);
    MakePlaneLine(gusset, 0, 0, 1000, 0);
    gusset.topHeight = 3000.0f;
    gusset.tanAngle = 4.0f;
    AddSpans(gusset, {{0.5f, 0.875f, 0, 0, 3000, 3000}});
    PlaneSectionContext context = Context(gusset, 1000, true);
    SectionSupportPlane(context);
    // (3000 - 1000) / (4 * 1000) = 0.5 back along the line.
    EXPECT_EQ((std::vector<Piece>{{0.0f, 0.375f}}), Pieces(segments));
    // A flat gusset has no finite slope: nothing rather than pieces at infinity.
    gusset.tanAngle = 0.0f;
    // The context points at the gusset, so it sees the new angle without being made again; the
    // pieces from the first cut have to go as well.
    SectionSupportPlane(context);
    EXPECT_TRUE(Pieces(segments).empty());
}

TEST_F(Sections, TheSegmentListKeepsEqualStartsInInsertionOrder)
{
    SupportSliceSegments list;
    EXPECT_EQ(0, list.EnableSortedIndex(&CompareSliceSegments));
    const auto* index = list.bucketIndex.get();
    // The first call builds the index and returns 0; a second one returns 1 and keeps the index it
    // finds.
    EXPECT_EQ(1, list.EnableSortedIndex(&CompareSliceSegments));
    EXPECT_EQ(index, list.bucketIndex.get());
    for (const Piece& p : {Piece{0.5f, 1.0f}, Piece{0.2f, 0.3f}, Piece{0.5f, 2.0f}, Piece{0.1f, 0.2f}})
        list.InsertSorted(MSupportSliceSegment{p.start, p.end});
    EXPECT_EQ((std::vector<Piece>{{0.1f, 0.2f}, {0.2f, 0.3f}, {0.5f, 1.0f}, {0.5f, 2.0f}}), Pieces(list));
    // Many pieces through the bucket index still come out in order.
    SupportSliceSegments many;
    many.EnableSortedIndex(&CompareSliceSegments);
    // 37 and 101 share no factor, so the starts take all values from 0 to 100, each four or five
    // times. The end is i, so among equal starts rising ends mean insertion order.
    for (int i = 0; i < 500; ++i)
        many.InsertSorted(MSupportSliceSegment{float((i * 37) % 101), float(i)});
    std::vector<Piece> got = Pieces(many);
    ASSERT_EQ(500u, got.size());
    for (size_t i = 1; i < got.size(); ++i) {
        ASSERT_LE(got[i - 1].start, got[i].start);
        if (got[i - 1].start == got[i].start)
            EXPECT_LT(got[i - 1].end, got[i].end) << "equal starts out of insertion order";
    }
}

// Sets up one surface with a source of each kind: a plane, a gusset, a closed and an open item, a
// volume item and a thickness item. Their spans and meshes reach from 0 up to 2000, so a cut at
// 1000 meets them all.
class SupportCut : public ::testing::Test {
protected:
    SupportCut() : part(Tetra(0, 0, 100, false)), support(SupportAttachment::Create(nullptr, part.get())->support)
    {
        surface = support->NewSurface(0);
        auto plane = std::make_unique<SupportPlane>();
        MakePlaneLine(*plane, 0, 0, 10000, 0);
        AddSpans(*plane, {{0.0f, 1.0f, 0, 0, 2000, 2000}});
        surface->planes.Append(std::move(plane));
        auto gusset = std::make_unique<SupportGusset>();
        InitGusset(*gusset);
        gusset->owner = surface;
        // y = 5000 tells the gusset's vectors from the plane's at y = 0. Its topHeight equals the
        // cut height 1000, so the shift back is 0.
        MakePlaneLine(*gusset, 0, 5000, 10000, 0);
        gusset->topHeight = 1000.0f;
        gusset->tanAngle = 1.0f;
        AddSpans(*gusset, {{0.0f, 1.0f, 0, 0, 2000, 2000}});
        surface->gussets.push_back(std::move(gusset));
        surface->meshes.AddItem()->raw = Tetra(20000, 0, 2000, false); // closed
        surface->meshes.AddItem()->raw = Tetra(30000, 0, 2000, true);  // open
        surface->meshes.volumeItem = std::make_unique<SupportStlItem>();
        surface->meshes.volumeItem->raw = Tetra(40000, 0, 2000, true); // open, yet sliced closed
        surface->meshes.thicknessItem = std::make_unique<SupportStlItem>();
        surface->meshes.thicknessItem->raw = Tetra(50000, 0, 2000, false);
    }
    ~SupportCut() override
    {
        // Takes the support off the part while the part, a member, still exists.
        SupportAttachment::Remove(part.get(), nullptr);
        ShutdownSupports();
    }

    std::unique_ptr<MStlBase> part;
    MSupport* support;
    MSupportSurface* surface = nullptr;
};

// The x where a slice piece lies tells which source gave it.
int32_t SourceOf(int32_t x)
{
    return x < 20000 ? 0 : x / 10000 - 1;
}

TEST_F(SupportCut, OneSliceForBothTargetsGetsEverySourceInOrder)
{
    M2DSlice slice;
    support->SliceAt(1000, &slice, &slice);
    // Blocks: the plane, the gusset, then the open item's chain.
    M2DSliceVectorsAccess v = slice.EditVectors();
    std::vector<int32_t> blockSources;
    std::vector<int32_t> blockYs;
    for (const M2DSliceVectorBlock* b = v->head; b; b = b->next) {
        ASSERT_FALSE(b->empty());
        blockSources.push_back(SourceOf(b->front().x1));
        blockYs.push_back(b->front().y1);
        EXPECT_EQ(1, b->GetVectorType().type);
        EXPECT_TRUE(b->GetVectorType().flags & M2DSliceVectorTypeInfo::IsSupport);
    }
    v.Release();
    ASSERT_GE(blockSources.size(), 3u);
    EXPECT_EQ(0, blockSources[0]);
    EXPECT_EQ(0, blockYs[0]);
    EXPECT_EQ(0, blockSources[1]);
    EXPECT_EQ(5000, blockYs[1]);
    for (size_t i = 2; i < blockSources.size(); ++i)
        EXPECT_EQ(2, blockSources[i]) << "the open item gives vectors";
    // Contours: the closed item, the volume item (open but always closed), the thickness item.
    M2DSliceContoursAccess c = slice.EditContours();
    std::vector<int32_t> contourSources;
    for (const M2DSliceContour* k = c->head; k; k = k->next) {
        ASSERT_NE(k->head, nullptr);
        contourSources.push_back(SourceOf(k->head->x));
        EXPECT_TRUE(k->GetVectorType().flags & M2DSliceVectorTypeInfo::IsSupport);
    }
    EXPECT_EQ((std::vector<int32_t>{1, 3, 4}), contourSources);
}

TEST_F(SupportCut, TargetsAreOptionalAndNothingOutsideTheStructure)
{
    M2DSlice second;
    support->SliceAt(1000, nullptr, &second);
    EXPECT_EQ(0u, BlockCount(second)) << "no plane or open item pieces without the first target";
    EXPECT_EQ(3u, ContourCount(second));
    M2DSlice first;
    support->SliceAt(1000, &first, nullptr);
    EXPECT_EQ(0u, ContourCount(first));
    EXPECT_GE(BlockCount(first), 3u);
    // Above everything: planes without material add no block, items nothing.
    M2DSlice above;
    support->SliceAt(9000, &above, &above);
    EXPECT_EQ(0u, BlockCount(above));
    EXPECT_EQ(0u, ContourCount(above));
    // Slicing fills no cache of the surface.
    EXPECT_FALSE(surface->structureRangeSet);
}

TEST_F(SupportCut, TheTrimmedMeshIsSlicedButTheRawMeshDecidesOpen)
{
    SupportStlItem& open = *surface->meshes.items[1];
    open.trimmed = Tetra(60000, 0, 2000, false); // closed, but the raw one is open
    M2DSlice slice;
    // Only the first target is passed: if the closed trimmed mesh decided, it would yield
    // contours, and no vector from source 5 would appear.
    support->SliceAt(1000, &slice, nullptr);
    M2DSliceVectorsAccess v = slice.EditVectors();
    bool fromTrimmed = false;
    for (const M2DSliceVectorBlock* b = v->head; b; b = b->next)
        for (const M2DSliceVector& e : *b) {
            EXPECT_NE(2, SourceOf(e.x1)) << "the raw mesh is not sliced";
            fromTrimmed |= SourceOf(e.x1) == 5;
        }
    EXPECT_TRUE(fromTrimmed);
}

TEST_F(SupportCut, TheKeptItemSlicerFollowsItsMesh)
{
    SupportStlItem& closed = *surface->meshes.items[0];
    // Cuts into a fresh slice on each call; the closed item's contour comes first. Without a
    // contour the -1 maps to source 0, which no check here expects.
    const auto firstContourX = [&](int32_t z) {
        M2DSlice slice;
        support->SliceAt(z, nullptr, &slice);
        M2DSliceContoursAccess c = slice.EditContours();
        return c->head && c->head->head ? c->head->head->x : -1;
    };
    // Up and down again through the same slicer.
    for (int32_t z : {500, 1500, 1000, 200})
        EXPECT_EQ(1, SourceOf(firstContourX(z))) << z;
    ASSERT_NE(closed.slicer, nullptr);
    // Moved in place, then replaced by a mesh elsewhere: each cut sees the mesh as it is.
    closed.raw->Translate(50000, 0, 0);
    // 20000 + 50000 puts the mesh at 70000, source 6; a slicer still holding the old position
    // would give 1.
    EXPECT_EQ(6, SourceOf(firstContourX(1000)));
    closed.raw = Tetra(80000, 0, 2000, false);
    EXPECT_EQ(7, SourceOf(firstContourX(1000)));
    closed.raw.reset();
    // Without a raw mesh the trimmed one is cut and counts as closed, as it lands in the contours.
    closed.trimmed = Tetra(90000, 0, 2000, false);
    EXPECT_EQ(8, SourceOf(firstContourX(1000)));
}

TEST(SupportSlicesEmpty, ASupportWithoutSurfacesAddsNothing)
{
    auto part = Tetra(0, 0, 100, false);
    MSupport* support = SupportAttachment::Create(nullptr, part.get())->support;
    M2DSlice slice;
    support->SliceAt(50, &slice, &slice);
    EXPECT_EQ(0u, BlockCount(slice));
    EXPECT_EQ(0u, ContourCount(slice));
    // part is a local, so the support is removed before the mesh is destroyed at the end of the
    // test.
    SupportAttachment::Remove(part.get(), nullptr);
    ShutdownSupports();
}

} // namespace
