/*
 * Saves a field tree with its parting surfaces to a binary stream and builds it again from one. A
 * writer stores one field as a run of tagged sections and starts a new writer for each child; a
 * reader follows the same order and decides by the stored version which values to expect. Pointers
 * are stored as positions in lists and turned back in steps: mesh triangles at once, side sources
 * after the field's sides, surfaces to sides after the whole tree. Both work through a stream
 * wrapper that keeps the first failure, so a caller may check once after many transfers.
 */
#include "tooling/kernel/archive/MtlFieldArchive.h"
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <vector>
#include "common/files/MFile.h"
#include "kernel/field2d/M2dField.h"
#include "kernel/field2d/M2dFieldBox.h"
#include "kernel/field2d/surfaces/MtlPartingSurface.h"
#include "kernel/mesh/core/MStlBase.h"
#include "tooling/kernel/fill/MtlWorkSurface.h"

namespace {

constexpr uint8_t ARCHIVE_TAG_START = 1;
constexpr uint8_t ARCHIVE_TAG_CHILDREN = 2;
constexpr uint8_t ARCHIVE_TAG_ROOT = 3;
constexpr uint8_t ARCHIVE_TAG_TRIANGLES = 4;
constexpr uint8_t ARCHIVE_TAG_POINTS = 5;
constexpr uint8_t ARCHIVE_TAG_SIDES = 6;
constexpr uint8_t ARCHIVE_TAG_SURFACES = 7;
constexpr uint8_t ARCHIVE_TAG_TWINS = 8;

// Major in the high byte and minor in the low one, so versions compare as plain numbers: 1.3 is
// 259, 2.0 is 512, and 2.10 (522) still comes after 2.9 (521).
constexpr uint16_t ArchiveVersion(int major, int minor)
{
    return uint16_t(major * 256 + minor);
}
constexpr int32_t ARCHIVE_NO_POSITION = -1;
constexpr const char ARCHIVE_MAGIC[4] = {'0', '1', '2', '3'};

// One stream with the first failure remembered; every transfer after it does nothing.
class ArchiveStream {
public:
    // The size is taken once, and only for a stream open for reading. For one being written it
    // stays -1, and Room would then find no bytes left.
    explicit ArchiveStream(MFile& file) : m_file(file), m_size(file.IS_OPEN_READ() ? file.SIZE() : -1) {}

    bool ok() const { return m_error.empty(); }
    const std::string& error() const { return m_error; }
    // Keeps the reason given first. Later failures usually follow from it, so a caller may report
    // a problem without checking whether one is already held.
    void Fail(const std::string& why)
    {
        if (m_error.empty())
            m_error = why;
    }
    MFile& File() { return m_file; }

    // Writes the value's own bytes, so the argument's type fixes the width in the archive. That is
    // why callers cast flags and counts explicitly: leaving out a uint8_t or uint16_t cast would
    // shift everything after it for the reader.
    template <class T>
    void Put(T v)
    {
        if (ok() && m_file.WRITE(&v, 1) != 1)
            Fail("the archive could not be written");
    }
    // Low half first, then the high half, through unsigned arithmetic so that a negative value
    // splits and joins again without loss. GetI64 reads the halves in the same order.
    void PutI64(int64_t v)
    {
        Put(uint32_t(uint64_t(v) & 0xFFFFFFFFu));
        Put(uint32_t(uint64_t(v) >> 32));
    }
    void PutPosition(uint32_t v) { Put(v == M2dField::NONE ? ARCHIVE_NO_POSITION : int32_t(v)); }

    // Gives a zero value once the stream has failed. A count read after a failure is therefore 0
    // and its loop does not run, which lets the readers check ok() after a group of values instead
    // of after each.
    template <class T>
    T Get()
    {
        T v{};
        if (ok() && m_file.READ(&v, 1) != 1)
            Fail("the archive ends early");
        return ok() ? v : T{};
    }
    // Two statements and not one expression: the operands of | have no fixed order of evaluation,
    // and the low half has to be read first.
    int64_t GetI64()
    {
        const uint64_t lo = Get<uint32_t>();
        const uint64_t hi = Get<uint32_t>();
        return int64_t(lo | (hi << 32));
    }
    void ExpectTag(uint8_t tag)
    {
        const uint8_t got = Get<uint8_t>();
        if (ok() && got != tag)
            Fail("section tag " + std::to_string(tag) + " expected, " + std::to_string(got) + " found");
    }
    // Whether `count` records of at least `each` bytes can still follow.
    bool Room(uint64_t count, uint64_t each, const char* what)
    {
        if (!ok())
            return false;
        const int64_t at = m_file.TELL();
        const uint64_t left = m_size >= at ? uint64_t(m_size - at) : 0;
        if (each != 0 && count > left / each) {
            Fail(std::string("the ") + what + " count " + std::to_string(count) + " is more than the archive holds");
            return false;
        }
        return true;
    }

private:
    MFile& m_file;
    const int64_t m_size; // of a stream being read: it does not change
    std::string m_error;
};

// The filters' float pair: distance, then the angle (its sine before 1.3).
void ReadArchiveFilterPair(ArchiveStream& s, uint16_t version, float& distance, float& angle)
{
    distance = s.Get<float>();
    const float a = s.Get<float>();
    if (version >= ArchiveVersion(1, 3))
        angle = a;
    else
        angle = float(std::asin(double(a)) * 180.0 / 3.141592653589793);
}

// Compares addresses along the contour list. A null contour, or one of another border, matches
// nothing and gives NONE.
uint32_t ContourPosition(const MtlPartingBorder& border, const MtlPartingBorderContour* c)
{
    uint32_t k = 0;
    for (const MtlPartingBorderContour* x = border.head; x; x = x->next, ++k)
        if (x == c)
            return k;
    return M2dField::NONE;
}

// The walk is bounded by pointCount and does not look for a null link, as do the other walks over
// contour points here.
uint32_t PointPosition(const MtlPartingBorderContour* c, const MtlPartingBorderPoint* p)
{
    if (!c || !p)
        return M2dField::NONE;
    const MtlPartingBorderPoint* q = c->head;
    for (uint32_t k = 0; k < c->pointCount; ++k, q = q->next)
        if (q == p)
            return k;
    return M2dField::NONE;
}

// Visits contours in list order and points from each head. The twin numbers and the border point
// records carry no identity of their own and rest on this order, so writing and reading must both
// go through it.
template <class F>
void ForEachBorderPoint(MtlPartingBorder& border, F&& f)
{
    for (MtlPartingBorderContour* c = border.head; c; c = c->next) {
        MtlPartingBorderPoint* p = c->head;
        for (uint32_t k = 0; k < c->pointCount; ++k, p = p->next)
            f(*p);
    }
}

// The side records of one half-field's list, by address.
uint32_t SidePosition(M2dField* field, const MtlSinglePartingSurface* side)
{
    if (!field || !side)
        return M2dField::NONE;
    MtlSinglePartingSurfaceList& list = field->SingleSurfaces();
    for (size_t k = 0; k < list.size(); ++k)
        if (list.At(k) == side)
            return uint32_t(k);
    return M2dField::NONE;
}

// The part mesh's triangles in its own order: what positions in an archive count.
std::vector<MStlTriangle*> MeshTriangleTable(MStlBase* mesh)
{
    std::vector<MStlTriangle*> table;
    if (mesh) {
        table.reserve(mesh->CountTriangles());
        mesh->ForEachTriangle([&](MStlTriangle* t) { table.push_back(t); });
    }
    return table;
}

// ---------------------------------------------------------------- writing

class ArchiveWriter {
public:
    using MeshIndex = std::unordered_map<const void*, uint32_t>;
    ArchiveWriter(ArchiveStream& s, M2dField& root, const MeshIndex& meshIndex)
        : m_s(s), m_root(root), m_meshIndex(meshIndex)
    {
    }

    void WriteField(M2dField& f);

private:
    void WriteRootSections(M2dField& f);
    void WriteRecords(const M2dFieldZList& z);
    void WriteSide(M2dField& f, MtlSinglePartingSurface& side);
    void WriteSurface(MtlPartingSurface& s);

    ArchiveStream& m_s;
    // The root of the tree, not the field being written: surfaces find their sides in the lists of
    // its two half-fields.
    M2dField& m_root;
    const MeshIndex& m_meshIndex; // mesh triangle -> its position in the mesh's order
    std::vector<uint32_t> m_pointPos; // field point number -> position in the archive
    std::vector<uint32_t> m_trianglePos; // triangle slot -> position
    std::unordered_map<const void*, uint32_t> m_sideIndex; // the field's sides -> positions
};

// The inverse of MeshTriangleTable, built once by the caller and shared by every writer of the
// tree, so that each layer's source is found by hash and not by a search through the mesh.
ArchiveWriter::MeshIndex MeshIndexOf(MStlBase* mesh)
{
    ArchiveWriter::MeshIndex index;
    const std::vector<MStlTriangle*> table = MeshTriangleTable(mesh);
    index.reserve(table.size());
    for (uint32_t k = 0; k < table.size(); ++k)
        index.emplace(table[k], k);
    return index;
}

void ArchiveWriter::WriteRootSections(M2dField& f)
{
    // The nine box values go out in exactly the order ReadRootSections assigns them. Nothing in
    // the stream names a value, so a change here needs the same change there and a version test
    // for older archives.
    const M2dFieldBox& b = *f.GetBox();
    for (int32_t v : {b.minX, b.maxX, b.minY, b.maxY, b.minZ, b.maxZ, b.cutX, b.cutY, b.segments})
        m_s.Put(v);
    m_s.Put(b.shape);
    // A filler byte, which the reader skips from version 1.2 on.
    m_s.Put(uint8_t(0));

    // Only the first contour of the work border is stored, and only its places. Without a contour
    // the count is 0 and no points follow.
    const MtlPartingBorderContour* work = f.RootWorkSurface().Border().head;
    const uint32_t n = work ? work->pointCount : 0;
    m_s.Put(n);
    const MtlPartingBorderPoint* p = n ? work->head : nullptr;
    for (uint32_t k = 0; k < n; ++k, p = p->next) {
        m_s.Put(p->x);
        m_s.Put(p->y);
    }

    const M2dFieldGrid& g = *f.GetGrid();
    // The line counts, not the vectors' sizes, say how many positions are written, so a vector may
    // be longer than its count but not shorter. The check keeps the loops below inside the
    // vectors.
    if (g.linesX < 0 || g.linesY < 0 || size_t(g.linesX) > g.xLines.size() || size_t(g.linesY) > g.yLines.size()) {
        m_s.Fail("the grid holds fewer line positions than its line counts");
        return;
    }
    for (int32_t v : {g.cellsX, g.cellsY, g.linesX, g.linesY, g.constant, g.minX, g.minY, g.maxX, g.maxY})
        m_s.Put(v);
    for (int32_t k = 0; k < g.linesX; ++k)
        m_s.Put(g.xLines[k]);
    for (int32_t k = 0; k < g.linesY; ++k)
        m_s.Put(g.yLines[k]);

    m_s.Put(f.GetFilters()->distance);
    m_s.Put(f.GetFilters()->angle);
    for (int k = 0; k < 3; ++k)
        m_s.Put(f.GetPullDirection()[k]);
}

// Each layer takes 18 bytes: three heights of 4, facing and origin of 1 each, and a source
// position of 4. The count is 16 bits wide, hence the limit of 65535 layers.
void ArchiveWriter::WriteRecords(const M2dFieldZList& z)
{
    if (z.size() > 0xFFFF) {
        m_s.Fail("a triangle holds more than 65535 layers");
        return;
    }
    m_s.Put(uint16_t(z.size()));
    for (uint32_t k = 0; k < z.size(); ++k) {
        const M2dFieldZData& r = z[k];
        for (int32_t v : r.z)
            m_s.Put(v);
        m_s.Put(r.facing);
        m_s.Put(r.origin);
        // Positions only: an address would mean nothing once read back.
        uint32_t pos = M2dField::NONE;
        // The origin decides which list the position counts in: below 2 the mesh's triangles, 2
        // the sides of the field being written. Any other origin, or a source not found in its
        // list, is stored as -1.
        if (r.origin < 2) {
            auto it = m_meshIndex.find(r.source);
            if (it != m_meshIndex.end())
                pos = it->second;
        } else if (r.origin == 2) {
            auto it = m_sideIndex.find(r.source);
            if (it != m_sideIndex.end())
                pos = it->second;
        }
        m_s.PutPosition(pos);
    }
}

void ArchiveWriter::WriteSide(M2dField& f, MtlSinglePartingSurface& side)
{
    MtlPartingSurface* surface = side.GetSurface();
    const bool joined = surface && surface->joined;
    // The bounds are those of the contours written below, which for a joined surface are the
    // border's, not the side's own: a reader recomputes them from those contours, so any other
    // bounds would not survive a re-save.
    double bounds[4] = {side.XMin(), side.XMax(), side.YMin(), side.YMax()};
    if (joined) {
        // Starts from the widest inverted range so that the first point sets all four bounds. A
        // joined surface with no border points keeps these extremes.
        bounds[0] = bounds[2] = std::numeric_limits<double>::max();
        bounds[1] = bounds[3] = -std::numeric_limits<double>::max();
        for (MtlPartingBorderContour* c = surface->Border().head; c; c = c->next) {
            MtlPartingBorderPoint* p = c->head;
            for (uint32_t k = 0; k < c->pointCount; ++k, p = p->next) {
                bounds[0] = std::min(bounds[0], p->x);
                bounds[1] = std::max(bounds[1], p->x);
                bounds[2] = std::min(bounds[2], p->y);
                bounds[3] = std::max(bounds[3], p->y);
            }
        }
    }
    for (double v : bounds)
        m_s.Put(v);
    m_s.Put(uint8_t(side.IsBoxSide()));

    if (joined) {
        // A joined surface's sides hold no contours of their own: their points are the
        // border points' elements, written as the side would hold them.
        const bool lower = f.GetKind() == FIELD_KIND_LOWER;
        uint32_t contours = 0;
        for (MtlPartingBorderContour* c = surface->Border().head; c; c = c->next)
            ++contours;
        m_s.Put(contours);
        for (MtlPartingBorderContour* c = surface->Border().head; c; c = c->next) {
            m_s.Put(c->pointCount);
            MtlPartingBorderPoint* p = c->head;
            for (uint32_t k = 0; k < c->pointCount; ++k, p = p->next) {
                m_s.Put(p->x);
                m_s.Put(p->y);
                const MPartingBorderPointElement* e = p->data.pointElement;
                // A point without an element, or with a number beyond the table, is stored as -1,
                // which ReadSide accepts for contour points.
                const uint32_t fp = !e ? M2dField::NONE : lower ? e->lower : e->upper;
                m_s.PutPosition(fp < m_pointPos.size() ? m_pointPos[fp] : M2dField::NONE);
            }
        }
    } else {
        uint32_t contours = 0;
        for (MtlSingleBorderContour* c = side.head; c; c = c->next)
            ++contours;
        m_s.Put(contours);
        for (MtlSingleBorderContour* c = side.head; c; c = c->next) {
            m_s.Put(c->pointCount);
            MtlSingleBorderPoint* p = c->head;
            for (uint32_t k = 0; k < c->pointCount; ++k, p = p->next) {
                m_s.Put(p->x);
                m_s.Put(p->y);
                const uint32_t fp = p->data.fieldPoint;
                m_s.PutPosition(fp < m_pointPos.size() ? m_pointPos[fp] : M2dField::NONE);
            }
        }
    }

    auto& records = side.FieldRecords();
    m_s.Put(uint32_t(records.size()));
    // The triangle is stored by its position among those kept, the layer by its index in that
    // triangle's list. 16 bits are enough for the index, because WriteRecords has already failed
    // the stream for a triangle with more than 65535 layers.
    for (auto [t, index] : records) {
        m_s.PutPosition(t < m_trianglePos.size() ? m_trianglePos[t] : M2dField::NONE);
        m_s.Put(uint16_t(index));
    }
    // The near-line records are the search's own and are made anew after reading.
    m_s.Put(uint32_t(0));
    // The side's own triangles (the fills put them there, not into the field).
    m_s.Put(uint32_t(side.Triangles().size()));
    // Their corners are points of the field, so they go through the same position table as the
    // field's own triangles, and their layers through the same WriteRecords.
    for (const M2dFieldTriangle& t : side.Triangles()) {
        for (uint32_t c : t.corners)
            m_s.PutPosition(c < m_pointPos.size() ? m_pointPos[c] : M2dField::NONE);
        WriteRecords(t.zdata);
    }
}

void ArchiveWriter::WriteSurface(MtlPartingSurface& s)
{
    for (double v : {s.xMin, s.xMax, s.yMin, s.yMax})
        m_s.Put(v);
    for (int32_t v : {s.lowerMinZ, s.upperMaxZ, s.upperMinZ, s.lowerMaxZ})
        m_s.Put(v);
    // The lower side's position counts in the lower half-field's list and the upper side's in the
    // upper one's. The reader cannot follow either yet, because children are stored after the
    // surfaces; it keeps both until RelinkArchiveSurfaces.
    m_s.PutPosition(SidePosition(m_root.GetChild(FIELD_KIND_LOWER), s.lowerSide));
    m_s.PutPosition(SidePosition(m_root.GetChild(FIELD_KIND_UPPER), s.upperSide));
    m_s.Put(uint8_t(s.joined));
    m_s.Put(uint8_t(0));
    // A byte cannot hold a negative type, so any negative value is stored as 255 and comes back as
    // -1.
    m_s.Put(uint8_t(s.appliedFillType < 0 ? 255 : s.appliedFillType));
    m_s.Put(uint8_t(s.fillType < 0 ? 255 : s.fillType));
    m_s.Put(s.searchDistance);
    m_s.Put(s.searchAngle);
    // Border points are stored here only for a joined surface. The reader uses the same flag to
    // decide whether a contour count follows.
    if (s.joined) {
        uint32_t contours = 0;
        for (MtlPartingBorderContour* c = s.Border().head; c; c = c->next)
            ++contours;
        m_s.Put(contours);
        for (MtlPartingBorderContour* c = s.Border().head; c; c = c->next) {
            m_s.Put(c->pointCount);
            MtlPartingBorderPoint* p = c->head;
            for (uint32_t k = 0; k < c->pointCount; ++k, p = p->next) {
                const MtlPartingBorderElement& d = p->data;
                m_s.Put(p->x);
                m_s.Put(p->y);
                for (int32_t v : {d.lower[0], d.lower[1], d.upper[0], d.upper[1], d.height})
                    m_s.Put(v);
                m_s.Put(d.kind);
                // The low eight bits of the element's counter; a point without an element gives 0.
                // Together with the two field points it tells apart the elements that
                // RelinkArchiveSurfaces finds or adds for this point.
                m_s.Put(uint8_t(d.pointElement ? d.pointElement->counter & 0xFF : 0));
                m_s.Put(d.tag);
                m_s.Put(d.inherited);
            }
        }
    }
    const MtlSelectionRange& r = s.selection;
    m_s.Put(r.visited);
    m_s.Put(uint8_t(r.wholeContour));
    m_s.Put(uint8_t(r.crossesContours));
    // Each end of the selection is a contour position and a point position within that contour. If
    // the contour is not in this border, both are stored as -1.
    for (const MtlSelectionPlace* place : {&r.start, &r.end}) {
        const uint32_t c = ContourPosition(s.Border(), place->contour);
        m_s.PutPosition(c);
        m_s.PutPosition(c == M2dField::NONE ? M2dField::NONE : PointPosition(place->contour, place->point));
    }
    m_s.Put(s.width);
    m_s.Put(s.gap);
    const MtlBubbleParameters& b = s.bubble;
    for (int32_t v : {b.bandWidth, b.gridStepX, b.gridStepY, b.bandGridStepX, b.bandGridStepY, b.bandFillMode})
        m_s.Put(v);
    m_s.Put(b.bandRounding);
    m_s.Put(b.separateParts);
    for (double v : s.plane)
        m_s.Put(v);
}

// Works for the root and for any child, with the parent deciding which it is. Section order is
// part of the format: a reader needs points before the triangles that use them, triangles before
// the side records, and sides before the surfaces and the layers that name them are linked.
void ArchiveWriter::WriteField(M2dField& f)
{
    const bool root = !f.GetParent();
    M2dField* children[4] = {f.GetChild(FIELD_KIND_LOWER), f.GetChild(FIELD_KIND_UPPER),
                             f.GetChild(FIELD_KIND_UNDERCUT), nullptr};
    // Only a half-field has a drafted child, and which kind depends on the half. In other fields
    // the fourth flag is stored as 0.
    if (f.GetKind() == FIELD_KIND_LOWER || f.GetKind() == FIELD_KIND_UPPER)
        children[3] = f.GetChild(f.GetKind() == FIELD_KIND_LOWER ? FIELD_KIND_DRAFTED_LOWER : FIELD_KIND_DRAFTED_UPPER);

    m_s.Put(ARCHIVE_TAG_START);
    for (char c : ARCHIVE_MAGIC)
        m_s.Put(c);
    m_s.Put(FIELD_ARCHIVE_MAJOR);
    m_s.Put(FIELD_ARCHIVE_MINOR);
    m_s.Put(uint8_t(!root));
    for (M2dField* c : children)
        m_s.Put(uint8_t(c != nullptr));
    // The mesh's triangle count comes early so that the reader can refuse an archive made for
    // another mesh before it turns any position into a triangle.
    m_s.Put(uint32_t(m_meshIndex.size()));
    m_s.Put(f.GetPointCount());
    m_s.Put(f.GetTriangleCount());
    // The tag is written for children too, with nothing after it, so that the sequence of tags is
    // the same in every field.
    m_s.Put(ARCHIVE_TAG_ROOT);
    if (root)
        WriteRootSections(f);

    // Filled before the triangles are written: a layer of origin 2 is looked up here, and an empty
    // index would store it as having no source.
    MtlSinglePartingSurfaceList& sides = f.SingleSurfaces();
    for (size_t k = 0; k < sides.size(); ++k)
        m_sideIndex.emplace(sides.At(k), uint32_t(k));

    m_s.Put(ARCHIVE_TAG_POINTS);
    // Points are stored in sorted order, so a point's number in the field differs from its place
    // in the archive. Every later reference goes through this table; if sorted order is 2, 0, 1,
    // then point 2 is stored as 0, point 0 as 1 and point 1 as 2.
    m_pointPos.assign(f.GetPointCount(), M2dField::NONE);
    uint32_t pos = 0;
    for (uint32_t i : f.SortedPoints()) {
        m_pointPos[i] = pos++;
        const M2dFieldPoint& p = f.Point(i);
        m_s.PutI64(p.denominator);
        // With a denominator of 0 the numerators hold the bits of two doubles and not integers, so
        // they are written as doubles. The reader chooses the same way from the weight it has just
        // read.
        if (p.denominator != 0) {
            m_s.PutI64(p.numeratorX);
            m_s.PutI64(p.numeratorY);
        } else {
            m_s.Put(std::bit_cast<double>(p.numeratorX));
            m_s.Put(std::bit_cast<double>(p.numeratorY));
        }
    }

    m_s.Put(ARCHIVE_TAG_TRIANGLES);
    // Removed slots are left out and take no position. With slots 0, 1, 2 and slot 1 removed, slot
    // 2 is stored as position 1, and slot 1 keeps NONE.
    m_trianglePos.assign(f.GetTriangleSlotCount(), M2dField::NONE);
    pos = 0;
    for (uint32_t t = 0; t < f.GetTriangleSlotCount() && m_s.ok(); ++t) {
        const M2dFieldTriangle& tri = f.Triangle(t);
        if (tri.IsRemoved())
            continue;
        m_trianglePos[t] = pos++;
        for (uint32_t c : tri.corners)
            m_s.Put(m_pointPos[c]);
        WriteRecords(tri.zdata);
    }

    m_s.Put(ARCHIVE_TAG_SIDES);
    m_s.Put(uint32_t(sides.size()));
    for (size_t k = 0; k < sides.size() && m_s.ok(); ++k)
        WriteSide(f, *sides.At(k));

    m_s.Put(ARCHIVE_TAG_SURFACES);
    MtlPartingSurfaceList& surfaces = f.PartingSurfaces();
    m_s.Put(uint32_t(surfaces.size()));
    for (MtlPartingSurface& s : surfaces.Surfaces())
        WriteSurface(s);

    // Twins: read back only to be skipped (the relink recomputes them), kept for the layout.
    m_s.Put(ARCHIVE_TAG_TWINS);
    // Points are numbered through all surfaces in one run. The numbering has to be finished before
    // the first twin is written, because a twin may come later in the order than the point that
    // names it.
    std::unordered_map<const MtlPartingBorderPoint*, uint32_t> numbers;
    uint32_t number = 0;
    for (MtlPartingSurface& s : surfaces.Surfaces())
        ForEachBorderPoint(s.Border(), [&](MtlPartingBorderPoint& p) { numbers.emplace(&p, number++); });
    for (MtlPartingSurface& s : surfaces.Surfaces())
        ForEachBorderPoint(s.Border(), [&](MtlPartingBorderPoint& p) {
            auto it = p.data.twin ? numbers.find(p.data.twin) : numbers.end();
            m_s.Put(uint8_t(it != numbers.end()));
            if (it != numbers.end())
                m_s.Put(it->second);
        });

    m_s.Put(ARCHIVE_TAG_CHILDREN);
    // A child needs a fresh writer because its points, triangles and sides have positions of their
    // own. The stream, the root and the mesh index are passed on.
    for (M2dField* c : children)
        if (c && m_s.ok()) {
            ArchiveWriter(m_s, m_root, m_meshIndex).WriteField(*c);
        }
    m_s.Put(uint8_t(f.IsModified()));
}

// ---------------------------------------------------------------- reading

struct PendingSurface {
    MtlPartingSurface* surface;
    int32_t lowerSide, upperSide;
};

// Reads one field, in the order ArchiveWriter::WriteField stores it, and uses a new reader for
// each child. Each reader takes the version from its own field's header. The `pending` list of a
// nested reader ends with that reader; the one ReadFieldArchive holds is what gets linked.
class ArchiveReader {
public:
    ArchiveReader(ArchiveStream& s, std::vector<MStlTriangle*>& meshTriangles) : m_s(s), m_meshTriangles(meshTriangles)
    {
    }

    // Into a fresh field of the tree being built.
    void ReadField(M2dField& f);
    std::vector<PendingSurface> pending;

private:
    bool ReadHeader();
    void ReadRootSections(M2dField& f);
    void ReadRecords(M2dFieldZList& z);
    uint32_t ReadPointPosition(uint32_t count, bool allowNone);
    void ReadSide(M2dField& f, MtlSinglePartingSurface& side);
    void ReadSurface(M2dField& f, MtlPartingSurface& s);
    bool ResolveSideSources(M2dField& f);

    ArchiveStream& m_s;
    std::vector<MStlTriangle*>& m_meshTriangles;
    uint16_t m_version = 0;
};

// Leaves m_version set for every later test. Older versions are accepted and their missing values
// filled in section by section; a version above the program's own is refused, since its layout
// cannot be known.
bool ArchiveReader::ReadHeader()
{
    m_s.ExpectTag(ARCHIVE_TAG_START);
    char magic[4] = {0, 0, 0, 0};
    if (m_s.ok() && m_s.File().READ(magic, 4) != 4)
        m_s.Fail("the archive ends early");
    if (!m_s.ok())
        return false;
    if (std::memcmp(magic, ARCHIVE_MAGIC, 4) != 0) {
        m_s.File().SEEK(-4, 1);
        m_s.Fail("not a tooling field archive");
        return false;
    }
    // The declarators of one declaration are evaluated from left to right, so major is read before
    // minor.
    const uint8_t major = m_s.Get<uint8_t>(), minor = m_s.Get<uint8_t>();
    m_version = ArchiveVersion(major, minor);
    if (m_s.ok() && m_version > ArchiveVersion(FIELD_ARCHIVE_MAJOR, FIELD_ARCHIVE_MINOR))
        m_s.Fail("archive version " + std::to_string(major) + "." + std::to_string(minor) +
                 " is newer than this program reads");
    return m_s.ok();
}

void ArchiveReader::ReadRootSections(M2dField& f)
{
    M2dFieldBox& b = *f.GetBox();
    for (int32_t* v : {&b.minX, &b.maxX, &b.minY, &b.maxY, &b.minZ, &b.maxZ, &b.cutX, &b.cutY, &b.segments})
        *v = m_s.Get<int32_t>();
    b.shape = m_s.Get<uint8_t>();
    if (m_version >= ArchiveVersion(1, 2))
        m_s.Get<uint8_t>();
    if (m_s.ok() && b.shape > MOULD_CYLINDER)
        m_s.Fail("unknown mould box shape " + std::to_string(b.shape));
    // The outline is worked out from the box and is not part of the archive. It waits until the
    // shape has been checked.
    if (m_s.ok())
        ComputeBoxOutline(b);

    const uint32_t n = m_s.Get<uint32_t>();
    if (!m_s.Room(n, 16, "work contour point"))
        return;
    std::vector<std::pair<double, double>> work(n);
    for (auto& [x, y] : work) {
        x = m_s.Get<double>();
        y = m_s.Get<double>();
    }
    // Points 0, 1, 2, 3 of an older archive become 0, 3, 2, 1. With a single point or none there
    // is nothing to turn.
    if (m_version < ArchiveVersion(2, 4) && n > 1)
        std::reverse(work.begin() + 1, work.end()); // against the direction, from the same first point
    MtlPartingSurfaceList& list = f.PartingSurfaces();
    for (auto [x, y] : work)
        list.WorkSurface().Border().AppendFreePoint(list.PointElements(), x, y);

    M2dFieldGrid& g = *f.GetGrid();
    for (int32_t* v : {&g.cellsX, &g.cellsY, &g.linesX, &g.linesY, &g.constant, &g.minX, &g.minY, &g.maxX, &g.maxY})
        *v = m_s.Get<int32_t>();
    if (m_s.ok() && (g.linesX < 0 || g.linesY < 0))
        m_s.Fail("negative grid line count");
    // A negative count has already failed the stream at this point, and Room gives false for a
    // failed stream, so the casts and the resizes below see only counts of zero or more.
    if (!m_s.Room(uint64_t(g.linesX) + uint64_t(g.linesY), 4, "grid line"))
        return;
    g.xLines.resize(size_t(g.linesX));
    g.yLines.resize(size_t(g.linesY));
    for (int32_t& v : g.xLines)
        v = m_s.Get<int32_t>();
    for (int32_t& v : g.yLines)
        v = m_s.Get<int32_t>();

    ReadArchiveFilterPair(m_s, m_version, f.GetFilters()->distance, f.GetFilters()->angle);
    // From an older archive the field keeps the pull direction it was created with.
    if (m_version >= ArchiveVersion(2, 3))
        for (int k = 0; k < 3; ++k)
            f.GetPullDirection()[k] = m_s.Get<double>();
}

// Turns mesh positions into triangle pointers at once, as the mesh table is complete before
// reading starts. Side records name layers by index, so they depend on the list ending up in the
// order the layers were written.
void ArchiveReader::ReadRecords(M2dFieldZList& z)
{
    const uint16_t n = m_s.Get<uint16_t>();
    if (!m_s.Room(n, 18, "layer"))
        return;
    for (uint16_t k = 0; k < n && m_s.ok(); ++k) {
        M2dFieldZData r;
        for (int32_t& v : r.z)
            v = m_s.Get<int32_t>();
        r.facing = m_s.Get<uint8_t>();
        r.origin = m_s.Get<uint8_t>();
        const int32_t source = m_s.Get<int32_t>();
        if (!m_s.ok())
            return;
        if (r.origin < 2 && source != ARCHIVE_NO_POSITION) {
            if (source < 0 || uint32_t(source) >= m_meshTriangles.size()) {
                m_s.Fail("a layer names mesh triangle " + std::to_string(source) + " of " +
                         std::to_string(m_meshTriangles.size()));
                return;
            }
            r.source = m_meshTriangles[size_t(source)];
        }
        // A position below -1 fails here, while one beyond the list passes and becomes a null
        // source in ResolveSideSources, when the number of sides is known.
        if (r.origin == 2 && source != ARCHIVE_NO_POSITION) {
            if (source < 0) {
                m_s.Fail("a layer names a negative side position");
                return;
            }
            // Held as a position until the sides are read (ResolveSideSources).
            r.source = reinterpret_cast<void*>(uintptr_t(source) + 1);
        }
        z.Insert(r);
    }
}

// Returns a position that is used directly as a point number. NONE stands both for a failure and
// for an allowed -1, so a caller that must tell them apart has to look at ok(). Contour points may
// lack a field point; triangle corners may not.
uint32_t ArchiveReader::ReadPointPosition(uint32_t count, bool allowNone)
{
    const int32_t v = m_s.Get<int32_t>();
    if (!m_s.ok())
        return M2dField::NONE;
    if (allowNone && v == ARCHIVE_NO_POSITION)
        return M2dField::NONE;
    if (v < 0 || uint32_t(v) >= count) {
        m_s.Fail("point position " + std::to_string(v) + " outside the " + std::to_string(count) + " points");
        return M2dField::NONE;
    }
    return uint32_t(v);
}

// Needs the field's points and triangles to be in place, since both are checked against here. The
// side's contours are kept for joined surfaces too until RelinkArchiveSurfaces has taken the field
// points from them.
void ArchiveReader::ReadSide(M2dField& f, MtlSinglePartingSurface& side)
{
    for (int k = 0; k < 4; ++k)
        m_s.Get<double>(); // the bounds are recomputed from the contours
    side.SetBoxSide(m_s.Get<uint8_t>() != 0);
    const uint32_t contours = m_s.Get<uint32_t>();
    if (!m_s.Room(contours, 4, "side contour"))
        return;
    for (uint32_t c = 0; c < contours && m_s.ok(); ++c) {
        const uint32_t n = m_s.Get<uint32_t>();
        // 20 bytes a point: two doubles and a point position.
        if (!m_s.Room(n, 20, "side contour point"))
            return;
        MtlSingleBorderContour* contour = side.AddContour();
        for (uint32_t k = 0; k < n && m_s.ok(); ++k) {
            const double x = m_s.Get<double>(), y = m_s.Get<double>();
            const uint32_t fp = ReadPointPosition(f.GetPointCount(), true);
            contour->AddPoint({fp, MtlSinglePartingBorderElement::NO_HEIGHT}, x, y);
        }
    }
    side.ComputeBounds();

    const uint32_t records = m_s.Get<uint32_t>();
    // Before 1.1 a record held only the triangle, and the layer index is taken as 0.
    const uint32_t each = m_version >= ArchiveVersion(1, 1) ? 6 : 4;
    if (!m_s.Room(records, each, "side record"))
        return;
    for (uint32_t k = 0; k < records && m_s.ok(); ++k) {
        const int32_t t = m_s.Get<int32_t>();
        const uint32_t index = each == 6 ? m_s.Get<uint16_t>() : 0;
        if (!m_s.ok())
            return;
        // The triangle's position is used as its slot, which holds because the field was filled
        // from empty in stored order. Checking the layer against the list's size also refuses a
        // record for a triangle without layers.
        if (t < 0 || uint32_t(t) >= f.GetTriangleSlotCount() || index >= f.Triangle(uint32_t(t)).zdata.size()) {
            m_s.Fail("a side record names a triangle or layer that is not there");
            return;
        }
        side.FieldRecords().emplace_back(uint32_t(t), index);
    }
    // Read past and dropped, but the count still has to be followed to stay in step with an
    // archive that holds some.
    const uint32_t nearLine = m_s.Get<uint32_t>();
    if (!m_s.Room(nearLine, 4, "near-line record"))
        return;
    for (uint32_t k = 0; k < nearLine; ++k)
        m_s.Get<int32_t>();

    const uint32_t own = m_s.Get<uint32_t>();
    if (!m_s.Room(own, 14, "side triangle"))
        return;
    for (uint32_t k = 0; k < own && m_s.ok(); ++k) {
        M2dFieldTriangle t;
        for (uint32_t& c : t.corners)
            c = ReadPointPosition(f.GetPointCount(), false);
        // These layers may also name sides by position, so ResolveSideSources goes through the
        // sides' own triangles as well.
        ReadRecords(t.zdata);
        side.Triangles().push_back(std::move(t));
    }
}

// Origin-2 sources from positions into the sides; a position outside the list gives none.
bool ArchiveReader::ResolveSideSources(M2dField& f)
{
    MtlSinglePartingSurfaceList& sides = f.SingleSurfaces();
    auto resolve = [&sides](M2dFieldZList& z) {
        for (uint32_t k = 0; k < z.size(); ++k) {
            M2dFieldZData& r = z[k];
            if (r.origin != 2 || !r.source)
                continue;
            const uintptr_t pos = reinterpret_cast<uintptr_t>(r.source) - 1;
            r.source = pos < sides.size() ? sides.At(pos) : nullptr;
        }
    };
    for (uint32_t t = 0; t < f.GetTriangleSlotCount(); ++t)
        resolve(f.Triangle(t).zdata);
    for (size_t k = 0; k < sides.size(); ++k)
        for (M2dFieldTriangle& t : sides.At(k)->Triangles())
            resolve(t.zdata);
    return true;
}

// Leaves the surface half linked: its side pointers are still to be set, and its border points
// have no elements or twins. RelinkArchiveSurfaces finishes both from `pending`.
void ArchiveReader::ReadSurface(M2dField& f, MtlPartingSurface& s)
{
    for (double* v : {&s.xMin, &s.xMax, &s.yMin, &s.yMax})
        *v = m_s.Get<double>();
    for (int32_t* v : {&s.lowerMinZ, &s.upperMaxZ, &s.upperMinZ, &s.lowerMaxZ})
        *v = m_s.Get<int32_t>();
    const int32_t lower = m_s.Get<int32_t>(), upper = m_s.Get<int32_t>();
    pending.push_back({&s, lower, upper});
    s.joined = m_s.Get<uint8_t>() != 0;
    m_s.Get<uint8_t>();
    const uint8_t applied = m_s.Get<uint8_t>(), fill = m_s.Get<uint8_t>();
    auto fillType = [this](uint8_t v) -> int32_t {
        // Tested before the mapping of old codes, which would turn 255 into 4 and lose the meaning
        // of no type.
        if (v == 255)
            return -1;
        return m_version < ArchiveVersion(2, 6) ? MapOldFillType(v) : int32_t(v);
    };
    s.appliedFillType = fillType(applied);
    s.fillType = fillType(fill);
    if (m_version >= ArchiveVersion(1, 4)) {
        ReadArchiveFilterPair(m_s, m_version, s.searchDistance, s.searchAngle);
    } else {
        // Older archives have no search values for a surface, so it takes the filters of the field
        // it is read into.
        s.searchDistance = f.GetFilters()->distance;
        s.searchAngle = f.GetFilters()->angle;
    }
    if (s.joined) {
        const uint32_t contours = m_s.Get<uint32_t>();
        if (!m_s.Room(contours, 4, "border contour"))
            return;
        // The size of a point in this version: 36 bytes for two doubles and five heights, one more
        // from 2.2 for the kind, one from 2.5 for the counter and five from 2.8 for the tag and
        // the inherited byte, so 43 with all of them. The reads below test the same versions.
        const uint32_t each = 36 + (m_version >= ArchiveVersion(2, 2) ? 1 : 0) +
                              (m_version >= ArchiveVersion(2, 5) ? 1 : 0) + (m_version >= ArchiveVersion(2, 8) ? 5 : 0);
        MPartingBorderPointElements& elements = f.PartingSurfaces().PointElements();
        for (uint32_t c = 0; c < contours && m_s.ok(); ++c) {
            const uint32_t n = m_s.Get<uint32_t>();
            if (!m_s.Room(n, each, "border point"))
                return;
            s.Border().AppendNewContour();
            for (uint32_t k = 0; k < n && m_s.ok(); ++k) {
                const double x = m_s.Get<double>(), y = m_s.Get<double>();
                // Appended without an element, because the pair of field points that identifies it
                // is known only once the half-fields have been read.
                MtlPartingBorderPoint* p = s.Border().AppendFreePoint(elements, x, y);
                MtlPartingBorderElement& d = p->data;
                for (int32_t* v : {&d.lower[0], &d.lower[1], &d.upper[0], &d.upper[1], &d.height})
                    *v = m_s.Get<int32_t>();
                if (m_version >= ArchiveVersion(2, 2))
                    d.kind = m_s.Get<uint8_t>();
                // Holds the stored counter for the time being. RelinkArchiveSurfaces uses it to
                // find the point's element and then sets it back to 0.
                d.scratch = m_version >= ArchiveVersion(2, 5) ? m_s.Get<uint8_t>() : 0;
                if (m_version >= ArchiveVersion(2, 8)) {
                    d.tag = m_s.Get<uint32_t>();
                    d.inherited = m_s.Get<uint8_t>();
                }
                d.heightSet = 0;
            }
        }
    }
    s.ResetSelection();
    if (m_version >= ArchiveVersion(2, 7)) {
        const int32_t visited = m_s.Get<int32_t>();
        // Read before the selection is set, so that the stream stays in step whether or not the
        // places can still be found.
        const bool whole = m_s.Get<uint8_t>() != 0, crosses = m_s.Get<uint8_t>() != 0;
        // In the order written: contour and point of the start, then contour and point of the end.
        // A stored -1 becomes the largest uint32_t.
        int32_t at[4];
        for (int32_t& v : at)
            v = m_s.Get<int32_t>();
        s.width = m_s.Get<double>();
        s.gap = m_s.Get<int32_t>();
        // A place that no longer names a point leaves the range at its reset.
        if (m_s.ok() && s.SetSelectionPosition(s.selection.start, uint32_t(at[0]), uint32_t(at[1])) &&
            s.SetSelectionPosition(s.selection.end, uint32_t(at[2]), uint32_t(at[3]))) {
            s.selection.visited = visited;
            s.selection.wholeContour = whole;
            s.selection.crossesContours = crosses;
        } else {
            // The start may have been set before the end was refused, so the whole range is reset
            // and does not stay half filled.
            s.ResetSelection();
        }
    }
    if (m_version >= ArchiveVersion(2, 9)) {
        MtlBubbleParameters& b = s.bubble;
        for (int32_t* v :
             {&b.bandWidth, &b.gridStepX, &b.gridStepY, &b.bandGridStepX, &b.bandGridStepY, &b.bandFillMode})
            *v = m_s.Get<int32_t>();
        b.bandRounding = m_s.Get<uint8_t>();
        b.separateParts = m_s.Get<uint8_t>();
    }
    for (double& v : s.plane)
        v = m_s.Get<double>();
}

// The caller gives an empty field whose parent and kind already match what is expected. On failure
// the field is left partly filled, and with it layers whose source may still be a position, so
// callers drop it instead of using it.
void ArchiveReader::ReadField(M2dField& f)
{
    if (!ReadHeader())
        return;
    const bool root = !f.GetParent();
    const uint8_t hasParent = m_s.Get<uint8_t>();
    // The elements of a braced list are evaluated in order, so the flags are read as written. The
    // fourth exists from 2.1 on and counts as 0 before.
    uint8_t has[4] = {m_s.Get<uint8_t>(), m_s.Get<uint8_t>(), m_s.Get<uint8_t>(), 0};
    if (m_version >= ArchiveVersion(2, 1))
        has[3] = m_s.Get<uint8_t>();
    const uint32_t meshTriangles = m_s.Get<uint32_t>();
    const uint32_t points = m_s.Get<uint32_t>();
    const uint32_t triangles = m_s.Get<uint32_t>();
    if (!m_s.ok())
        return;
    // The two sides are equal exactly when the archive and the field disagree: a stored parent
    // flag with a root field, or no flag with a child.
    if ((hasParent != 0) == root) {
        m_s.Fail(root ? "the archive holds a child field where a root was expected"
                      : "the archive holds a root where a child field was expected");
        return;
    }
    const bool half = f.GetKind() == FIELD_KIND_LOWER || f.GetKind() == FIELD_KIND_UPPER;
    // Only a root may have lower, upper and undercut children, and only a half-field a drafted
    // one. This also bounds the depth of the nesting a stream can ask for.
    if ((!root && (has[0] || has[1] || has[2])) || (!half && has[3])) {
        m_s.Fail("the archive lists child fields this field cannot have");
        return;
    }
    // Compares the number of triangles only. A different mesh of equal size passes, and its
    // positions then name other triangles.
    if (meshTriangles != m_meshTriangles.size()) {
        m_s.Fail("the archive was written for a mesh of " + std::to_string(meshTriangles) + " triangles, not " +
                 std::to_string(m_meshTriangles.size()));
        return;
    }
    m_s.ExpectTag(ARCHIVE_TAG_ROOT);
    if (root)
        ReadRootSections(f);

    m_s.ExpectTag(ARCHIVE_TAG_POINTS);
    // Before 2.0 a point was two doubles without a weight. Reading the weight as 0 sends those
    // points down the branch for doubles.
    const bool weighted = m_version >= ArchiveVersion(2, 0);
    if (!m_s.Room(points, weighted ? 24 : 16, "point"))
        return;
    f.Points().reserve(points);
    for (uint32_t k = 0; k < points && m_s.ok(); ++k) {
        M2dFieldPointValue v;
        v.w = weighted ? m_s.GetI64() : 0;
        if (v.w != 0) {
            v.x = m_s.GetI64();
            v.y = m_s.GetI64();
        } else {
            v.x = std::bit_cast<int64_t>(m_s.Get<double>());
            v.y = std::bit_cast<int64_t>(m_s.Get<double>());
        }
        if (!m_s.ok())
            return;
        if (v.w < 0) {
            m_s.Fail("a point has a negative weight");
            return;
        }
        bool inserted = false;
        f.FindOrAddPointValue(v, &inserted);
        // Positions are used as point numbers, so each stored point has to add a new one. If point
        // 5 were equal to point 2, nothing would be added and each point after it would end up one
        // number too low.
        if (!inserted) {
            m_s.Fail("the archive lists a point twice");
            return;
        }
    }

    m_s.ExpectTag(ARCHIVE_TAG_TRIANGLES);
    // 14 bytes is a triangle without layers: three corners of 4 and a layer count of 2.
    if (!m_s.Room(triangles, 14, "triangle"))
        return;
    for (uint32_t k = 0; k < triangles && m_s.ok(); ++k) {
        uint32_t c[3];
        for (uint32_t& v : c)
            v = ReadPointPosition(points, false);
        if (!m_s.ok())
            return;
        const uint32_t t = f.GetOrCreateTriangle(c[0], c[1], c[2], false);
        if (t == M2dField::NONE) {
            m_s.Fail("a triangle uses one point twice");
            return;
        }
        ReadRecords(f.Triangle(t).zdata);
    }

    m_s.ExpectTag(ARCHIVE_TAG_SIDES);
    const uint32_t sides = m_s.Get<uint32_t>();
    if (!m_s.Room(sides, 41, "side"))
        return;
    for (uint32_t k = 0; k < sides && m_s.ok(); ++k)
        ReadSide(f, *f.SingleSurfaces().AddSide());
    if (!m_s.ok())
        return;
    // After the last side and before anything can use a layer's source as a pointer.
    ResolveSideSources(f);

    m_s.ExpectTag(ARCHIVE_TAG_SURFACES);
    const uint32_t surfaces = m_s.Get<uint32_t>();
    if (!m_s.Room(surfaces, 70, "parting surface"))
        return;
    for (uint32_t k = 0; k < surfaces && m_s.ok(); ++k)
        ReadSurface(f, f.PartingSurfaces().Append());

    // The flags are stored one for each border point without a count, so the walk goes over the
    // points just read. A flag of 1 is followed by a number; skipping it wrongly would put the
    // next tag out of step.
    if (m_version >= ArchiveVersion(2, 2)) {
        m_s.ExpectTag(ARCHIVE_TAG_TWINS);
        for (MtlPartingSurface& s : f.PartingSurfaces().Surfaces())
            ForEachBorderPoint(s.Border(), [this](MtlPartingBorderPoint&) {
                if (m_s.Get<uint8_t>() == 1)
                    m_s.Get<uint32_t>();
            });
    }

    m_s.ExpectTag(ARCHIVE_TAG_CHILDREN);
    // The last entry matters only when has[3] is set, which the check above allows for a
    // half-field alone, so the upper drafted kind is not used for other fields.
    const int32_t kinds[4] = {FIELD_KIND_LOWER, FIELD_KIND_UPPER, FIELD_KIND_UNDERCUT,
                              f.GetKind() == FIELD_KIND_LOWER ? FIELD_KIND_DRAFTED_LOWER : FIELD_KIND_DRAFTED_UPPER};
    for (int k = 0; k < 4 && m_s.ok(); ++k)
        if (has[k]) {
            ArchiveReader nested(m_s, m_meshTriangles);
            nested.ReadField(f.EnsureChild(kinds[k]));
        }
    // This byte follows the children, so it closes the field's block; it exists from 2.1 on.
    const uint8_t modified = m_version >= ArchiveVersion(2, 1) ? m_s.Get<uint8_t>() : 0;
    f.SetModified(modified != 0);
}

// Sides to their surfaces, border points onto the elements of the sides' field points.
void RelinkArchiveSurfaces(ArchiveStream& s, M2dField& root, const std::vector<PendingSurface>& pending)
{
    M2dField* halves[2] = {root.GetChild(FIELD_KIND_LOWER), root.GetChild(FIELD_KIND_UPPER)};
    MPartingBorderPointElements& elements = root.PartingSurfaces().PointElements();
    for (const PendingSurface& p : pending) {
        MtlSinglePartingSurface* side[2] = {nullptr, nullptr};
        const int32_t at[2] = {p.lowerSide, p.upperSide};
        for (int h = 0; h < 2; ++h)
            if (halves[h] && at[h] >= 0 && size_t(at[h]) < halves[h]->SingleSurfaces().size()) {
                side[h] = halves[h]->SingleSurfaces().At(size_t(at[h]));
                // A side points back to one surface, so a second claim would overwrite the first
                // and leave its surface with a side that belongs elsewhere.
                if (side[h]->GetSurface()) {
                    s.Fail("two parting surfaces name the same side");
                    return;
                }
                side[h]->SetSurface(p.surface);
            }
        p.surface->lowerSide = side[0];
        p.surface->upperSide = side[1];
        if (!p.surface->joined)
            continue;
        MtlSingleBorderContour* sc[2] = {side[0] ? side[0]->head : nullptr, side[1] ? side[1]->head : nullptr};
        for (MtlPartingBorderContour* c = p.surface->Border().head; c; c = c->next) {
            MtlSingleBorderPoint* sp[2] = {sc[0] ? sc[0]->head : nullptr, sc[1] ? sc[1]->head : nullptr};
            // Counts the points still to be taken, so that a side contour shorter than the
            // border's gives NONE for the rest and does not start again from its head.
            uint32_t left[2] = {sc[0] ? sc[0]->pointCount : 0, sc[1] ? sc[1]->pointCount : 0};
            MtlPartingBorderPoint* bp = c->head;
            for (uint32_t k = 0; k < c->pointCount; ++k, bp = bp->next) {
                uint32_t fp[2] = {MPartingBorderPointElement::NONE, MPartingBorderPointElement::NONE};
                for (int h = 0; h < 2; ++h)
                    if (left[h] > 0) {
                        fp[h] = sp[h]->data.fieldPoint;
                        sp[h] = sp[h]->next;
                        --left[h];
                    }
                // Border points with the same pair of field points and the same stored counter get
                // the same element. A lower point 7 with no upper one is looked up as 7, NONE and
                // the counter.
                MPartingBorderPointElement* e = elements.FindOrAdd(fp[0], fp[1], uint32_t(bp->data.scratch) & 0xFFFF);
                bp->data.pointElement = e;
                bp->data.scratch = 0;
                // The link goes both ways: the element lists the points that use it, besides each
                // point naming its element.
                e->points.push_back(bp);
            }
            for (int h = 0; h < 2; ++h)
                sc[h] = sc[h] ? sc[h]->next : nullptr;
        }
        p.surface->Border().RecomputeTwins();
        // The sides of a joined surface hold no contours of their own, and WriteSide builds them
        // from the border when they are needed.
        for (MtlSinglePartingSurface* x : side)
            if (x)
                x->DeleteAllContours();
    }
}

} // namespace

// For fill codes stored before 2.6. Code 1 gives 4, code 7 gives 1 and code 0 gives -1; two old
// codes may share a result, as 5 and 10 both give 2. Codes of 12 and above are outside the table
// and give 4.
int32_t MapOldFillType(uint8_t code)
{
    static constexpr int8_t table[12] = {-1, 4, 5, 6, 4, 2, 0, 1, 7, 3, 2, 9};
    return code < 12 ? table[code] : 4;
}

// Takes the whole tree from its root; the kind is checked besides the missing parent. On failure
// the stream may already hold part of the archive.
MtlArchiveResult WriteFieldArchive(MFile& stream, M2dField& root)
{
    if (root.GetParent() || root.GetKind() != FIELD_KIND_ROOT)
        return {false, "only a root field is archived"};
    if (!stream.IS_OPEN_WRITE())
        return {false, "the archive stream is not open for writing"};
    const ArchiveWriter::MeshIndex meshIndex = MeshIndexOf(root.GetMesh());
    ArchiveStream s(stream);
    ArchiveWriter(s, root, meshIndex).WriteField(root);
    return {s.ok(), s.error()};
}

namespace {

// The work border is stored by its places only, while the block's floor and lid are filled
// between the half-fields' points under it: a border the calculation had put onto those
// points is put back onto them. One off the halves' points stays free, so that a read tree
// gains no points it did not hold.
void PairWorkBorder(M2dField& root)
{
    const MtlPartingBorderContour* c = root.RootWorkSurface().Border().head;
    M2dField* halves[2] = {root.GetChild(FIELD_KIND_LOWER), root.GetChild(FIELD_KIND_UPPER)};
    // Pairing needs exactly one contour and at least one half-field.
    if (!c || c->next || (!halves[0] && !halves[1]))
        return;
    const MtlPartingBorderPoint* p = c->head;
    // Looks at every point before anything is changed: one point missing from either existing half
    // leaves the whole border free.
    for (uint32_t i = 0; i < c->pointCount; ++i, p = MtlPartingBorderContour::Next(p))
        for (const M2dField* h : halves)
            if (h && h->FindPointValue(M2dFieldPointValue::Double(p->x, p->y)) == M2dField::NONE)
                return;
    CommitWorkBorder(root.PartingSurfaces());
}

} // namespace

// Builds a tree apart from any live one and hands it out only when reading and linking have both
// succeeded. On failure `out.root` stays null and the partly built tree is destroyed here.
MtlFieldArchiveRead ReadFieldArchive(MFile& stream, MStlBase* mesh)
{
    MtlFieldArchiveRead out;
    if (!stream.IS_OPEN_READ()) {
        out.result = {false, "the archive stream is not open for reading"};
        return out;
    }
    std::vector<MStlTriangle*> meshTriangles = MeshTriangleTable(mesh);
    auto root = std::make_unique<M2dField>();
    // The mesh is attached before reading with the fresh root's own filter values; the stored
    // filters replace those values when the root sections are read.
    if (mesh)
        root->AttachMesh(mesh, root->GetFilters()->distance, root->GetFilters()->angle);
    ArchiveStream s(stream);
    ArchiveReader reader(s, meshTriangles);
    reader.ReadField(*root);
    if (s.ok()) {
        RelinkArchiveSurfaces(s, *root, reader.pending);
        PairWorkBorder(*root);
    }
    // Checked again after linking, which can fail on its own when two surfaces name one side.
    if (!s.ok()) {
        out.result = {false, s.error()};
        return out;
    }
    out.root = std::move(root);
    out.result = {true, {}};
    return out;
}

MtlArchiveResult WriteCurrentSurface(MFile& stream, M2dField& root)
{
    if (!stream.IS_OPEN_WRITE())
        return {false, "the archive stream is not open for writing"};
    ArchiveStream s(stream);
    s.Put(root.PartingSurfaces().CurrentNumber());
    return {s.ok(), s.error()};
}

// Selects by the stored number in the tree it is given, so the surfaces have to be in place first.
// If the number cannot be read, the selection stays as it was.
MtlArchiveResult ReadCurrentSurface(MFile& stream, M2dField& root)
{
    if (!stream.IS_OPEN_READ())
        return {false, "the archive stream is not open for reading"};
    ArchiveStream s(stream);
    const int32_t n = s.Get<int32_t>();
    if (s.ok())
        root.PartingSurfaces().SelectByNumber(n);
    return {s.ok(), s.error()};
}

namespace {
// 38 bytes: two doubles, five heights, the kind and the element's counter. It must match what
// WriteSurfaceBorderPoints puts out for a point.
constexpr uint64_t BORDER_POINT_RECORD_BYTES = 8 + 8 + 5 * 4 + 1 + 1;
}

// Stores no counts and no contour structure, only the points one after another, so the record can
// be read back only into a tree with the same surfaces, contours and point counts.
MtlArchiveResult WriteSurfaceBorderPoints(MFile& stream, M2dField& root)
{
    if (!stream.IS_OPEN_WRITE())
        return {false, "the archive stream is not open for writing"};
    ArchiveStream s(stream);
    for (MtlPartingSurface& surface : root.PartingSurfaces().Surfaces())
        ForEachBorderPoint(surface.Border(), [&s](MtlPartingBorderPoint& p) {
            const MtlPartingBorderElement& d = p.data;
            s.Put(p.x);
            s.Put(p.y);
            for (int32_t v : {d.lower[0], d.lower[1], d.upper[0], d.upper[1], d.height})
                s.Put(v);
            s.Put(d.kind);
            s.Put(uint8_t(d.pointElement ? d.pointElement->counter & 0xFF : 0));
        });
    return {s.ok(), s.error()};
}

// Reads all the values first and writes them into the points only when every one has arrived, so a
// short stream leaves the tree unchanged. The number of points comes from the tree, not from the
// stream.
MtlArchiveResult ReadSurfaceBorderPoints(MFile& stream, M2dField& root)
{
    if (!stream.IS_OPEN_READ())
        return {false, "the archive stream is not open for reading"};
    ArchiveStream s(stream);
    std::vector<MtlPartingBorderPoint*> points;
    for (MtlPartingSurface& surface : root.PartingSurfaces().Surfaces())
        ForEachBorderPoint(surface.Border(), [&points](MtlPartingBorderPoint& p) { points.push_back(&p); });
    if (!s.Room(points.size(), BORDER_POINT_RECORD_BYTES, "border point"))
        return {false, s.error()};
    struct Values {
        double x, y;
        int32_t v[5];
        uint8_t kind, counter;
    };
    std::vector<Values> values(points.size());
    for (Values& v : values) {
        v.x = s.Get<double>();
        v.y = s.Get<double>();
        for (int32_t& h : v.v)
            h = s.Get<int32_t>();
        v.kind = s.Get<uint8_t>();
        v.counter = s.Get<uint8_t>();
    }
    if (!s.ok())
        return {false, s.error()};
    for (size_t k = 0; k < points.size(); ++k) {
        MtlPartingBorderPoint& p = *points[k];
        const Values& v = values[k];
        p.x = v.x;
        p.y = v.y;
        p.data.lower[0] = v.v[0];
        p.data.lower[1] = v.v[1];
        p.data.upper[0] = v.v[2];
        p.data.upper[1] = v.v[3];
        p.data.height = v.v[4];
        p.data.kind = v.kind;
        // The counter goes into the point's scratch and not into its element, which other points
        // may share.
        p.data.scratch = v.counter;
    }
    return {true, {}};
}

namespace {

// Half 0 is the lower one, and any other value the upper. Null when either the half-field or its
// drafted child does not exist.
M2dField* DraftedField(M2dField& root, int half)
{
    M2dField* field = root.GetChild(half == 0 ? FIELD_KIND_LOWER : FIELD_KIND_UPPER);
    return field ? field->GetChild(half == 0 ? FIELD_KIND_DRAFTED_LOWER : FIELD_KIND_DRAFTED_UPPER) : nullptr;
}

} // namespace

// Two presence bytes come first, then the fields that exist, lower before upper. A field that was
// asked for but does not exist is stored as absent and is not an error.
MtlArchiveResult WriteCavityFields(MFile& stream, M2dField& root, bool lower, bool upper)
{
    if (root.GetParent() || root.GetKind() != FIELD_KIND_ROOT)
        return {false, "only a root field's drafted fields are archived"};
    if (!stream.IS_OPEN_WRITE())
        return {false, "the archive stream is not open for writing"};
    M2dField* drafted[2] = {lower ? DraftedField(root, 0) : nullptr, upper ? DraftedField(root, 1) : nullptr};
    const ArchiveWriter::MeshIndex meshIndex = MeshIndexOf(root.GetMesh());
    ArchiveStream s(stream);
    for (M2dField* f : drafted)
        s.Put(uint8_t(f != nullptr));
    for (M2dField* f : drafted)
        if (f && s.ok())
            ArchiveWriter(s, root, meshIndex).WriteField(*f);
    return {s.ok(), s.error()};
}

// Each stored field is read into a separate one and exchanged with the live field only after both
// have been read, so a failure in the second leaves the first unchanged too.
MtlArchiveResult ReadCavityFields(MFile& stream, M2dField& root)
{
    if (root.GetParent() || root.GetKind() != FIELD_KIND_ROOT)
        return {false, "only a root field's drafted fields are archived"};
    if (!stream.IS_OPEN_READ())
        return {false, "the archive stream is not open for reading"};
    ArchiveStream s(stream);
    const uint8_t present[2] = {s.Get<uint8_t>(), s.Get<uint8_t>()};
    if (!s.ok())
        return {false, s.error()};
    std::vector<MStlTriangle*> meshTriangles = MeshTriangleTable(root.GetMesh());
    M2dField* live[2] = {nullptr, nullptr};
    std::unique_ptr<M2dField> read[2];
    for (int h = 0; h < 2 && s.ok(); ++h) {
        if (present[h] > 1) {
            s.Fail("a drafted field's presence byte is " + std::to_string(present[h]));
            break;
        }
        if (!present[h])
            continue;
        live[h] = DraftedField(root, h);
        // Only a field that already exists in the tree can be replaced; none is created for the
        // archive's sake.
        if (!live[h]) {
            s.Fail(std::string("the archive holds the ") + (h == 0 ? "lower" : "upper") +
                   " drafted field, which this tree lacks");
            break;
        }
        // Built with the live field's parent and kind, because ReadField compares both with the
        // stored flags.
        read[h] = std::make_unique<M2dField>(live[h]->GetParent(), live[h]->GetKind());
        ArchiveReader reader(s, meshTriangles);
        reader.ReadField(*read[h]);
    }
    if (!s.ok())
        return {false, s.error()};
    for (int h = 0; h < 2; ++h)
        if (read[h])
            live[h]->SwapSavedState(*read[h]);
    return {true, {}};
}

// The tree record is the archive followed by the current surface's number on the same stream. The
// number is left out when the tree could not be written.
MtlArchiveResult WriteToolingRecord(MFile& stream, M2dField& root, MtlToolingRecord record)
{
    switch (record) {
    case MtlToolingRecord::Tree: {
        const MtlArchiveResult tree = WriteFieldArchive(stream, root);
        return tree.ok ? WriteCurrentSurface(stream, root) : tree;
    }
    case MtlToolingRecord::CurrentSurface:
        return WriteCurrentSurface(stream, root);
    case MtlToolingRecord::BorderPoints:
        return WriteSurfaceBorderPoints(stream, root);
    }
    return {false, "no such tooling record"};
}

// For the tree record, the archive and the surface number are read into a new tree, and `root`
// takes over its state once both are good, so a failure leaves it as it was. The other two records
// work directly on `root`.
MtlArchiveResult ReadToolingRecord(MFile& stream, M2dField& root, MtlToolingRecord record)
{
    switch (record) {
    case MtlToolingRecord::Tree: {
        if (root.GetParent() || root.GetKind() != FIELD_KIND_ROOT)
            return {false, "only a root field is archived"};
        MtlFieldArchiveRead read = ReadFieldArchive(stream, root.GetMesh());
        if (!read.result.ok)
            return read.result;
        const MtlArchiveResult current = ReadCurrentSurface(stream, *read.root);
        if (!current.ok)
            return current;
        root.SwapSavedState(*read.root);
        return {true, {}};
    }
    case MtlToolingRecord::CurrentSurface:
        return ReadCurrentSurface(stream, root);
    case MtlToolingRecord::BorderPoints:
        return ReadSurfaceBorderPoints(stream, root);
    }
    return {false, "no such tooling record"};
}
