// The surface record of the binary support archive and its sub-records.
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "kernel/mesh/features/MStlFeatureTriangles.h"
#include "kernel/mesh/features/MStlGraph.h"
#include "kernel/mesh/features/MStlSurface.h"
#include "kernel/mesh/regions/MStlMarkTriangles.h"
#include "kernel/polygon2d/ContourLayer.h"
#include "support/MSupport.h"
#include "support/MSupportSurface.h"
#include "support/walls/HatchGrid.h"
#include "support/SupportPlane.h"
#include "support/SupportStlSet.h"
#include "support/archive/SupportArchive.h"
#include "support/surface/SupportGusset.h"
#include "support/xml/SupportXml.h"

namespace {

// Moves one support surface between memory and the stream, using the same routines for both
// directions. ArchiveSurfaceRecord calls the sub-records in stream order, and later ones lean on
// earlier ones: gussets refer to border points by number, and the selection bits and mesh marks
// take their expected lengths from the planes, gussets and meshes already in place. Changing the
// order therefore breaks more than the layout. A failure returns false at once and leaves the
// surface partly filled, so reading needs a target that can be thrown away.
constexpr uint32_t kNoIndex = 0xFFFFFFFFu;

// Tells whether the surface names its triangles by number instead of by pointer. A surface without
// an owner counts as pointer-based.
bool Indexed(const MSupportSurface& s)
{
    return s.owner && s.owner->trianglesAsIndices != 0;
}

// Folds every negative list index into -1, so the stream has a single value for no index: -5
// becomes -1, while 7 stays 7.
int32_t IndexOf(int32_t listIndex)
{
    return listIndex < 0 ? -1 : listIndex;
}

// Both forms of a surface give the same bytes, a count and one 32-bit index per triangle. Reading
// always produces the index form, and the pointers are not looked up here.
bool ArchiveTriangles(SupportArchive& a, MSupportSurface& s)
{
    const bool indexed = Indexed(s);
    int32_t count = int32_t(s.TriangleCount());
    if (!a.I32(count))
        return false;
    if (a.writing) {
        if (indexed) {
            for (int32_t& i : s.triangleIndices)
                if (!a.I32(i))
                    return false;
        } else {
            for (const MStlTriangle* t : s.triangles) {
                int32_t i = IndexOf(t->GetListIndex());
                if (!a.I32(i))
                    return false;
            }
        }
        return true;
    }
    // Each index takes four bytes, so a count of 1000 is accepted only with 4000 bytes still to
    // come. The test has to precede the assign below, which allocates by that count.
    if (count < 0 || !a.Fits(uint64_t(count), 4))
        return false;
    // The pointer list is emptied so that it cannot disagree with the indices about to be read.
    s.triangles.clear();
    s.triangleIndices.assign(size_t(count), -1);
    for (int32_t& i : s.triangleIndices)
        if (!a.I32(i))
            return false;
    return true;
}

bool ArchiveBorder(SupportArchive& a, MSupportSurface& s)
{
    // The bytes 12 and 13 frame the border. A mismatch shows that reader and stream are out of
    // step.
    if (!a.Marker(12))
        return false;
    const bool indexed = Indexed(s);
    int32_t contours = int32_t(s.border.contourCount);
    if (!a.I32(contours))
        return false;
    // A contour takes at least 8 bytes: four flag bytes and its 32-bit point count.
    if (a.reading && (contours < 0 || !a.Fits(uint64_t(contours), 8)))
        return false;
    MStlBorderContour* c = a.writing ? s.border.head : nullptr;
    for (int32_t k = 0; k < contours; ++k) {
        if (a.reading)
            c = s.border.AddContour();
        // Writing walks the contour list but loops by contourCount. A list that ends before the
        // count is reached fails here instead of being dereferenced.
        if (!c)
            return false;
        uint8_t flags[4] = {c->closed, c->outer, c->group, c->spare};
        int32_t points = int32_t(c->pointCount);
        if (!a.Values(flags[0], flags[1], flags[2], flags[3], points))
            return false;
        if (a.reading) {
            c->closed = flags[0];
            c->outer = flags[1];
            c->group = flags[2];
            c->spare = flags[3];
            // A point is 22 bytes: 16 for the two doubles, 2 for the flags and 4 for the index.
            if (points < 0 || !a.Fits(uint64_t(points), 22))
                return false;
        }
        MStlBorderPoint* p = a.writing ? c->head : nullptr;
        for (int32_t i = 0; i < points; ++i) {
            double x = p ? p->x : 0.0, y = p ? p->y : 0.0;
            MStlBorderPointData data = p ? p->data : MStlBorderPointData{};
            int32_t index = -1;
            // In an indexed surface the spare field already holds the point's number. Otherwise
            // the number comes from the mesh point, or is -1 when the border point has none.
            if (a.writing)
                index = indexed ? int32_t(data.spare) : data.point ? IndexOf(data.point->GetListIndex()) : -1;
            if (!a.Values(x, y, data.flags[0], data.flags[1], index))
                return false;
            if (a.reading) {
                MStlBorderPointData read;
                read.flags[0] = data.flags[0];
                read.flags[1] = data.flags[1];
                // The number goes into the spare field, where -1 turns into 0xFFFFFFFF. The mesh
                // point itself is not resolved here, so the border read is in the indexed form,
                // like the triangles.
                read.spare = uint32_t(index);
                c->AddPoint(read, x, y);
            } else {
                p = MStlBorderContour::Next(p);
            }
        }
        if (a.writing)
            c = c->next;
    }
    if (a.reading)
        s.borderValid = s.border.contourCount != 0;
    return a.Marker(13);
}

// A plane's or gusset's line as four floats; read back truncated toward zero.
bool ArchiveLine(SupportArchive& a, SupportPlane& p)
{
    // Start and direction are stored, not the length. A float holds whole numbers exactly only up
    // to 16777216, so a coordinate of 16777217 comes back as 16777216.
    float v[4] = {float(p.startX), float(p.startY), float(p.dirX), float(p.dirY)};
    if (!a.Values(v[0], v[1], v[2], v[3]))
        return false;
    if (a.reading)
        MakePlaneLine(p, SupportTruncate(v[0]), SupportTruncate(v[1]), SupportTruncate(v[2]), SupportTruncate(v[3]));
    return true;
}

// A property the plane lacks reads as 0. End 0 selects value0, and any other end selects value1.
float PropertyValue(const SupportPlane& p, int32_t kind, int end)
{
    const PlaneProperty* property = FindProperty(p, kind);
    return property ? (end ? property->value1 : property->value0) : 0.0f;
}

// After the line, type and teeth, each optional part is a flag followed by its values only if the
// flag is set. The reader therefore has to test every flag before it knows what comes next.
bool ArchivePlane(SupportArchive& a, SupportPlane& p)
{
    if (!ArchiveLine(a, p))
        return false;
    bool lower = p.flags & PLANE_BLOCK_LOWER_TEETH, upper = p.flags & PLANE_BLOCK_UPPER_TEETH;
    if (!a.Values(p.type, lower, upper))
        return false;
    // This assigns instead of or-ing, which clears all other flag bits of the plane. It has to
    // come before the setters below, or it would wipe out what they record about sunken, top,
    // bottom and contact.
    if (a.reading)
        p.flags = uint16_t((lower ? PLANE_BLOCK_LOWER_TEETH : 0) | (upper ? PLANE_BLOCK_UPPER_TEETH : 0));
    bool sunken = p.flags & PLANE_SUNKEN;
    if (!a.Flag(sunken))
        return false;
    if (sunken) {
        float d = PropertyValue(p, PROPERTY_SUNKEN, 0);
        if (!a.F32(d))
            return false;
        if (a.reading)
            SetPlaneSunkenDistance(p, d);
    }
    // Bottom comes first, then top, each with its own defined flag and, if defined, two end values
    // and the locked flag.
    for (int top = 0; top < 2; ++top) {
        const uint16_t defined = top ? PLANE_TOP_DEFINED : PLANE_BOTTOM_DEFINED;
        const uint16_t locked = top ? PLANE_TOP_LOCKED : PLANE_BOTTOM_LOCKED;
        bool has = p.flags & defined;
        if (!a.Flag(has))
            return false;
        if (!has)
            continue;
        float v0 = top ? PlaneTop(p, 0) : PlaneBottom(p, 0);
        float v1 = top ? PlaneTop(p, 1) : PlaneBottom(p, 1);
        bool isLocked = p.flags & locked;
        if (!a.Values(v0, v1, isLocked))
            return false;
        if (a.reading) {
            if (top)
                SetPlaneTop(isLocked, p, v0, v1);
            else
                SetPlaneBottom(isLocked, p, v0, v1);
        }
    }
    bool own = p.angled != nullptr;
    if (!a.Flag(own))
        return false;
    if (own) {
        // The work is done on a copy, so a transformation that breaks off halfway never reaches
        // the plane.
        AngledTransformation t = p.angled ? *p.angled : AngledTransformation{};
        if (!ArchiveAngledTransformation(a, t))
            return false;
        if (a.reading)
            SetAngledTransformation(p, t);
    }
    bool contact = p.flags & PLANE_CONTACT_DEFINED;
    if (!a.Flag(contact))
        return false;
    if (contact) {
        float t0 = PropertyValue(p, PROPERTY_CONTACT, 0), t1 = PropertyValue(p, PROPERTY_CONTACT, 1);
        if (!a.Values(t0, t1))
            return false;
        if (a.reading)
            SetPlaneContact(p, t0, t1);
    }
    return true;
}

// Planes and gussets of length 0 are never written: the reader drops them, and the
// selection bits count what was written.
std::vector<SupportPlane*> WrittenPlanes(MSupportSurface& s)
{
    // The pointers are borrowed from the surface and hold only as long as its planes are not
    // changed.
    std::vector<SupportPlane*> out;
    for (const auto& p : s.planes)
        if (p->length != 0.0f)
            out.push_back(p.get());
    return out;
}

std::vector<SupportGusset*> WrittenGussets(MSupportSurface& s)
{
    std::vector<SupportGusset*> out;
    for (const auto& g : s.gussets)
        if (g->length != 0.0f)
            out.push_back(g.get());
    return out;
}

bool ArchivePlanes(SupportArchive& a, MSupportSurface& s)
{
    const std::vector<SupportPlane*> written = a.writing ? WrittenPlanes(s) : std::vector<SupportPlane*>{};
    bool has = !written.empty();
    if (!a.Flag(has))
        return false;
    // The old planes go even when the stream holds none, so reading replaces the list and never
    // adds to it.
    if (a.reading)
        s.planes.Clear();
    if (!has)
        return true;
    int32_t count = int32_t(written.size());
    if (!a.I32(count))
        return false;
    if (a.writing) {
        for (SupportPlane* p : written)
            if (!ArchivePlane(a, *p))
                return false;
        return true;
    }
    // The smallest plane is 24 bytes: 16 for the line and 8 for the type and seven flags, with no
    // optional part present.
    if (count < 0 || !a.Fits(uint64_t(count), 24))
        return false;
    for (int32_t i = 0; i < count; ++i) {
        auto p = std::make_unique<SupportPlane>();
        InitPlane(*p, &s);
        if (!ArchivePlane(a, *p))
            return false;
        if (p->length != 0.0f)
            s.planes.Append(std::move(p));
    }
    return true;
}

bool ArchiveGussets(SupportArchive& a, MSupportSurface& s)
{
    const std::vector<SupportGusset*> written = a.writing ? WrittenGussets(s) : std::vector<SupportGusset*>{};
    bool has = !written.empty();
    if (!a.Flag(has))
        return false;
    if (a.reading)
        s.gussets.clear();
    if (!has)
        return true;
    int32_t count = int32_t(written.size());
    if (!a.I32(count))
        return false;
    // A gusset is 25 bytes: 16 for the line, 1 for the type, 4 for the border point's number and 4
    // for the angle.
    if (a.reading && (count < 0 || !a.Fits(uint64_t(count), 25)))
        return false;
    // The numbers of the border points the gussets stand on, in the border as stored.
    if (!s.borderValid && a.writing)
        s.BuildBorder();
    // The numbers are positions in the border, so writer and reader must number equal borders in
    // the same order. This is why the border record precedes the gussets.
    NumberBorderPoints(s.border);
    std::vector<MStlBorderPoint*> numbered;
    if (a.reading)
        for (MStlBorderContour* c = s.border.head; c; c = c->next) {
            MStlBorderPoint* p = c->head;
            // The walk stops at the point count or at a null pointer, whichever comes first, so it
            // ends on a closed ring as well as on a short list.
            for (uint32_t i = 0; i < c->pointCount && p; ++i, p = MStlBorderContour::Next(p))
                numbered.push_back(p);
        }
    for (int32_t i = 0; i < count; ++i) {
        // Reading fills a scratch gusset and appends a copy once its values are complete, so a
        // failed read adds no half-filled gusset to the list.
        SupportGusset scratch;
        SupportGusset& g = a.writing ? *written[size_t(i)] : scratch;
        if (a.reading) {
            InitGusset(g);
            g.owner = &s;
        }
        int32_t number = g.borderPoint ? g.borderPoint->tag : -1;
        if (!ArchiveLine(a, g) || !a.Values(g.type, number, g.tanAngle))
            return false;
        if (a.reading) {
            // A number outside the border is not an error; the gusset just stands on no point.
            // With 40 points, 39 is the last one found, and both 40 and -1 give null.
            g.borderPoint = number >= 0 && size_t(number) < numbered.size() ? numbered[size_t(number)] : nullptr;
            if (g.length != 0.0f) {
                auto copy = std::make_unique<SupportGusset>(g);
                copy->owner = &s;
                s.planeKinds |= PlaneKindMask(copy->type);
                s.gussets.push_back(std::move(copy));
            }
        }
    }
    return true;
}

// The new mesh replaces the old one only after it was read whole. Writing a missing mesh fails, so
// a caller for which the mesh may be absent has to go through ArchiveOptionalMesh.
bool ArchiveMeshFile(SupportArchive& a, std::unique_ptr<MStlBase>& mesh)
{
    if (a.reading) {
        auto read = std::make_unique<MStlBase>();
        if (!ArchiveMeshBody(a, *read))
            return false;
        mesh = std::move(read);
        return true;
    }
    if (!mesh)
        return false;
    return ArchiveMeshBody(a, *mesh);
}

bool ArchiveOptionalMesh(SupportArchive& a, std::unique_ptr<MStlBase>& mesh)
{
    bool has = mesh != nullptr;
    if (!a.Flag(has))
        return false;
    // When the flag read is false, the mesh passed in stays as it is, whereas ArchiveOptionalItem
    // drops its item in that case.
    return !has || ArchiveMeshFile(a, mesh);
}

bool ArchiveOptionalItem(SupportArchive& a, std::unique_ptr<SupportStlItem>& item)
{
    bool has = item != nullptr;
    if (!a.Flag(has))
        return false;
    // The item is replaced before its content is read, so after a failure the surface owns a
    // partly read one.
    if (a.reading)
        item = has ? std::make_unique<SupportStlItem>() : nullptr;
    return !has || ArchiveSupportStlItem(a, *item);
}

bool ArchiveSelectionBits(SupportArchive& a, MSupportSurface& s)
{
    std::vector<SupportPlane*> planes;
    // The writer must list exactly the planes ArchivePlanes wrote, or the bits would shift to
    // other planes. The reader takes its whole list, since planes of length 0 were never added.
    if (a.writing) {
        for (SupportPlane* p : WrittenPlanes(s))
            planes.push_back(p);
    } else {
        for (const auto& p : s.planes)
            planes.push_back(p.get());
    }
    std::vector<SupportPlane*> gussets;
    if (a.writing) {
        for (SupportGusset* g : WrittenGussets(s))
            gussets.push_back(g);
    } else {
        for (const auto& g : s.gussets)
            gussets.push_back(g.get());
    }
    for (const std::vector<SupportPlane*>* list : {&planes, &gussets}) {
        // Eight entries share a byte and the last byte may be partly used: 9 entries need 2 bytes,
        // and none need 0.
        const int32_t expected = int32_t((list->size() + 7) / 8);
        int32_t bytes = expected;
        // The length is known from the lists, so the stored one serves as a check. A different
        // value means that the bits belong to other lists.
        if (!a.I32(bytes) || bytes != expected)
            return false;
        for (int32_t j = 0; j < bytes; ++j) {
            uint8_t b = 0;
            // Entry j * 8 + k is bit k of byte j, lowest bit first, so entry 10 is bit 2 of byte
            // 1. The second condition stops inside the last byte.
            for (size_t k = 0; k < 8 && size_t(j) * 8 + k < list->size(); ++k)
                if ((*list)[size_t(j) * 8 + k]->flags & PLANE_SELECTED)
                    b |= uint8_t(1u << k);
            if (!a.Byte(b))
                return false;
            if (a.reading)
                for (size_t k = 0; k < 8 && size_t(j) * 8 + k < list->size(); ++k) {
                    SupportPlane& p = *(*list)[size_t(j) * 8 + k];
                    // A zero bit clears the selection as well, and the plane's other flags are
                    // kept.
                    p.flags = (b >> k) & 1 ? uint16_t(p.flags | PLANE_SELECTED) : uint16_t(p.flags & ~PLANE_SELECTED);
                }
        }
    }
    // No flag is stored for the volume item here, because both sides know from its own record
    // whether it exists. Its marks come before those of the other items.
    if (s.meshes.volumeItem && !ArchiveMeshMarks(a, s.meshes.volumeItem->CurrentMesh()))
        return false;
    for (const auto& item : s.meshes.items)
        if (!ArchiveMeshMarks(a, item->CurrentMesh()))
            return false;
    return true;
}

} // namespace

// A missing mesh is stored as a length of 0 with nothing after it. For a present mesh the length
// must match its own triangle count, so the mesh has to be read before its marks.
bool ArchiveMeshMarks(SupportArchive& a, MStlBase* mesh)
{
    const uint32_t triangles = mesh ? mesh->CountTriangles() : 0;
    // The sum is done in 64 bits because adding 7 to a count near the 32-bit limit would wrap. 17
    // triangles give 3 bytes.
    const int32_t expected = int32_t((uint64_t(triangles) + 7) / 8);
    int32_t bytes = expected;
    if (!a.I32(bytes) || bytes != expected)
        return false;
    if (!mesh)
        return true;
    if (a.reading && !a.Fits(uint64_t(bytes), 1))
        return false;
    // A bit a triangle, eight to a byte, moved in one stream call.
    std::vector<uint8_t> bits(size_t(bytes), 0);
    IStlMarkTriangles& marking = mesh->GetMarking();
    MStlFeature* root = &mesh->GetSurfaceList();
    const MStlFeatureTriangleCursor end = EndFeatureTriangles(root);
    // The walk over the surface list is bounded by the bits available, so a list with more
    // triangles than the mesh counted cannot run past the buffer.
    const size_t slots = bits.size() * 8;
    if (a.writing) {
        size_t k = 0;
        for (MStlFeatureTriangleCursor c = BeginFeatureTriangles(root); c != end && k < slots;
             NextFeatureTriangle(c), ++k)
            if (marking.IsMarked(c.triangle))
                bits[k / 8] |= uint8_t(1u << (k % 8));
    }
    if (!a.Raw(bits.data(), bits.size()))
        return false;
    if (a.reading) {
        // The stream holds no triangle numbers: bit k belongs to the k-th triangle of this walk,
        // so marks land correctly only if the surface list has the same order as at writing. Zero
        // bits unmark, so earlier marks do not survive.
        size_t k = 0;
        for (MStlFeatureTriangleCursor c = BeginFeatureTriangles(root); c != end && k < slots;
             NextFeatureTriangle(c), ++k) {
            if ((bits[k / 8] >> (k % 8)) & 1)
                marking.Mark(c.triangle);
            else
                marking.Unmark(c.triangle);
        }
    }
    return true;
}

// Used for the surface's own transformation and for that of each plane, so a change in this order
// alters both records.
bool ArchiveAngledTransformation(SupportArchive& a, AngledTransformation& t)
{
    return a.Values(t.Active, t.Bottom, t.Top, t.Shift[0], t.Shift[1], t.ScaleCenter[0], t.ScaleCenter[1],
                    t.DraftShift[0], t.DraftShift[1]);
}

bool ArchiveContourLayer(SupportArchive& a, CONTOUR_LAYER& layer)
{
    if (!a.Marker(14))
        return false;
    // The layer is emptied before anything is read, so its old contours are gone even if the read
    // then fails.
    if (a.reading) {
        ClearContourLayer(&layer);
        InitContourLayer(&layer);
    }
    // Writing sends this count but walks the list, so the two must agree; the reader relies on the
    // count alone.
    int32_t count = layer.count;
    if (!a.Values(layer.minX, layer.minY, layer.maxX, layer.maxY, count))
        return false;
    if (a.writing) {
        for (CONTOUR* c = layer.head; c; c = c->next) {
            int32_t n = c->count;
            if (!a.Values(c->outer, c->clockwise, c->closed, c->kind, n))
                return false;
            for (int32_t k = 0; k < n; ++k)
                if (!a.Values(c->points[k].x, c->points[k].y))
                    return false;
        }
        return a.Marker(15);
    }
    if (count < 0 || !a.Fits(uint64_t(count), 8))
        return false;
    // Read in order, then put in front last first, so that the list keeps the stored order.
    std::vector<std::unique_ptr<CONTOUR, void (*)(CONTOUR*)>> read;
    // Frees contours still waiting in the vector when a later one fails. The points go through
    // free and the contour through delete, as two separate allocations.
    const auto drop = [](CONTOUR* c) {
        std::free(c->points);
        delete c;
    };
    const int32_t minX = layer.minX, minY = layer.minY, maxX = layer.maxX, maxY = layer.maxY;
    for (int32_t i = 0; i < count; ++i) {
        read.emplace_back(new CONTOUR(), drop);
        CONTOUR& c = *read.back();
        c.outer = c.clockwise = c.closed = 7;
        c.kind = 0;
        int32_t n = 0;
        // The points are checked at 8 bytes each before ResizeContour makes room for them, so 100
        // points need 800 bytes left.
        if (!a.Values(c.outer, c.clockwise, c.closed, c.kind, n) || n < 0 || !a.Fits(uint64_t(n), 8) ||
            !ResizeContour(n, &c))
            return false;
        for (int32_t k = 0; k < n; ++k)
            if (!a.Values(c.points[k].x, c.points[k].y))
                return false;
    }
    // With A, B and C read, C is prepended first and A last, which leaves A, B, C. Each release
    // hands the contour over to the layer, so the vector no longer frees it.
    for (auto it = read.rbegin(); it != read.rend(); ++it)
        PrependContour(&layer, it->release());
    // The stored bounds are put back, whatever prepending the contours did to them.
    layer.minX = minX;
    layer.minY = minY;
    layer.maxX = maxX;
    layer.maxY = maxY;
    return a.Marker(15);
}

bool ArchiveSupportStlItem(SupportArchive& a, SupportStlItem& item)
{
    uint8_t selected = item.selected ? 1 : 0;
    if (!a.Byte(selected))
        return false;
    item.selected = selected != 0;
    // The types are kept over the raw mesh: a raw mesh read anew drops them first.
    if (a.reading)
        item.tree.reset();
    // The raw mesh is required, while the trimmed and post-processed ones each have a flag in
    // front.
    if (!ArchiveMeshFile(a, item.raw) || !ArchiveOptionalMesh(a, item.trimmed) ||
        !ArchiveOptionalMesh(a, item.postProcessed))
        return false;
    bool tree = item.tree != nullptr;
    if (!a.Flag(tree))
        return false;
    if (!tree)
        return true;
    // No count: the types follow the raw mesh's graph edges and points, read just before.
    if (a.reading && !item.tree)
        item.tree = std::make_unique<TreeSupportInfo>(item.raw.get());
    TreeSupportInfo& info = *item.tree;
    bool ok = true;
    // The callback cannot end the walk, so ok turns the remaining calls into no-ops after a
    // failure. Branches come before nodes, and both walks must visit the raw mesh in the order
    // used at writing.
    info.ForEachBranch([&](MStlGraphEdge& e) {
        uint8_t b = info.BranchType(e);
        if (ok && (ok = a.Byte(b)) && a.reading)
            info.SetBranchType(e, b);
    });
    info.ForEachNode([&](MStlPoint& p) {
        uint8_t b = info.NodeType(p);
        if (ok && (ok = a.Byte(b)) && a.reading)
            info.SetNodeType(p, b);
    });
    return ok;
}

bool ArchiveSurfaceRecord(SupportArchive& a, MSupportSurface& s)
{
    // A pointer-based surface gets its border built before the record starts, so writing can
    // change the surface. An indexed one is written with the border it has.
    if (a.writing && !Indexed(s) && !s.borderValid)
        s.BuildBorder();
    if (!ArchiveTriangles(a, s))
        return false;
    // Old contours must go first, because ArchiveBorder adds to whatever the border already
    // contains.
    if (a.reading)
        s.border.DeleteAllContours();
    bool hasBorder = s.border.contourCount != 0;
    if (!a.Flag(hasBorder) || (hasBorder && !ArchiveBorder(a, s)))
        return false;
    int32_t items = int32_t(s.meshes.items.size());
    if (!a.I32(items))
        return false;
    if (a.reading) {
        // Four bytes an item is only a lower bound that rejects absurd counts early; the item
        // records make their own checks.
        if (items < 0 || !a.Fits(uint64_t(items), 4))
            return false;
        s.meshes.items.clear();
        for (int32_t i = 0; i < items; ++i)
            if (!ArchiveSupportStlItem(a, *s.meshes.AddItem()))
                return false;
    } else {
        for (const auto& item : s.meshes.items)
            if (!ArchiveSupportStlItem(a, *item))
                return false;
    }
    // Stored counting from one, so index 0 is written as 1. The number read is not assigned back,
    // and the surface keeps its own index.
    int32_t number = s.index + 1;
    uint8_t reserved = 0, reserved2 = 0;
    if (!a.Values(number, s.box.xmin, s.box.xmax, s.box.ymin, s.box.ymax, s.box.zmin, s.box.zmax, s.structureLow,
                  s.structureHigh, s.area, s.borderLength, s.width, s.slenderness, s.overhang, s.pctSelfSupporting,
                  s.supEdgesGussetSupportedArea, s.allEdgesGussetSupportedArea, s.supportType, s.edited, reserved,
                  s.supportAngle, s.wallOffset, s.wallSearchLimit, reserved2, s.typeOffset))
        return false;
    // All region contours come first and then all their valid flags, so the two loops cannot be
    // merged without changing the layout.
    for (SupportRegion& r : s.regions)
        if (!ArchiveContourLayer(a, r.contours.layer))
            return false;
    for (SupportRegion& r : s.regions)
        if (!a.Flag(r.valid))
            return false;
    for (SupportContourLayer* layer : {&s.reinforcementLines, &s.advancedGussetLines, &s.volumeLines, &s.crossLines})
        if (!ArchiveContourLayer(a, layer->layer))
            return false;
    if (!ArchiveBuildParameters(a, s.parameters) || !ArchivePlanes(a, s) || !ArchiveGussets(a, s) ||
        !ArchiveOptionalItem(a, s.meshes.volumeItem) || !ArchiveOptionalItem(a, s.meshes.thicknessItem))
        return false;
    // The regions just stored or read are made again before use.
    for (SupportRegion& r : s.regions)
        r.valid = false;
    s.localMinimaValid = false;
    if (!ArchiveAngledTransformation(a, s.angulation) || !ArchiveSelectionBits(a, s))
        return false;
    // The grid's shifts follow the planes read, whatever the stored block said.
    if (a.reading)
        UpdateHatchShifts(s);
    return true;
}
