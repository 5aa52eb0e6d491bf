/*
 * Turns the walls, gussets and stored meshes of a support into STL output. Each profile span
 * becomes a quadrilateral of two triangles in a temporary mesh, which is cleaned on request,
 * thickened where solid walls are wanted, and appended to the target as a new surface.
 * WriteSupportStlFiles does this one support surface at a time with two reused buffers, then
 * writes the surface's stored items, using up to three writers. ExportSupportStl creates those
 * writers from paths and finishes them. Between building and thickening, attribute byte 2 of a
 * triangle carries its thickness class.
 */
#include "support/SupportStlExport.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>
#include "common/MInternalUnits.h"
#include "common/progress/MProgress.h"
#include "kernel/boolean/operator/MStlDataReducer.h"
#include "kernel/boolean/operator/MStlShellJoiner.h"
#include "kernel/repair/profile/AutomaticFix.h"
#include "support/surface/SupportGusset.h"

#include "kernel/formats/MStlFileWriter.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBaseProperties.h"
#include "kernel/mesh/features/MStlSurface.h"
#include "support/AngledTransformation.h"
#include "support/MSupport.h"
#include "support/MSupportSurface.h"
#include "support/PlaneProfile.h"
#include "support/SupportPlane.h"
#include "support/SupportStlSet.h"
#include "support/VertexOffset.h"

namespace {

constexpr double kDegree = 3.14159265358979323846 / 180.0;

// Plane types whose walls run on into the next plane of the list: head and continuation.
bool SameWallFamily(uint8_t a, uint8_t b)
{
    // A pair matches in either order and also with itself: 5 with 6 or 5 with 5 belong together, 6
    // with 7 do not. A type missing from the table continues nothing, not even its own type.
    static constexpr uint8_t kFamilies[][2] = {{1, 2}, {5, 6}, {7, 8}, {10, 11}, {14, 15}, {19, 20}, {24, 25}, {38, 39}};
    for (const auto& f : kFamilies)
        if ((a == f[0] || a == f[1]) && (b == f[0] || b == f[1]))
            return true;
    return false;
}

bool Continues(const SupportPlane& plane, const SupportPlane& next)
{
    // The next plane must start exactly where this one ends: a start of (100, 200) with direction
    // (50, 0) continues at (150, 200). The sums are made in 64 bits so that large coordinates
    // cannot overflow.
    return SameWallFamily(plane.type, next.type) && int64_t(next.startX) == int64_t(plane.startX) + plane.dirX &&
           int64_t(next.startY) == int64_t(plane.startY) + plane.dirY;
}

// The flags go to the file only: an item's mesh belongs to the document and keeps its own.
bool WriteItem(MStlFileWriter* writer, MStlBase* mesh, bool solid)
{
    auto& properties = mesh->GetProperties();
    const bool wasSupport = properties.isSupport, wasSolid = properties.isSupposedSolid;
    properties.isSupport = true;
    properties.isSupposedSolid = solid;
    const bool written = writer->WriteMesh(mesh);
    properties.isSupport = wasSupport;
    properties.isSupposedSolid = wasSolid;
    return written;
}

bool IsClosedMesh(MStlBase* mesh)
{
    // An empty mesh has no bad edges either, so the triangle count is tested to keep it from
    // passing as closed.
    return mesh && mesh->CountTriangles() != 0 && mesh->GetProperties().GetBadEdgeCount() == 0;
}

} // namespace

namespace {

// A tooth-area factor smaller than this counts as zero, and the spans of that area are then
// treated as thin walls.
constexpr float kTiny = 1.1920929e-7f;
// The thickness class a solid wall triangle keeps in attribute byte 2 until it is thickened.
constexpr uint8_t kMiddle = 0, kLower = 1, kUpper = 2;

// Thinner walls in the tooth areas: the factors of the middle thickness there.
struct ThicknessFactors {
    // While this is false the tooth marks of the spans are ignored and the whole wall gets the
    // middle thickness.
    bool on = false;
    float lower = 1.0f, upper = 1.0f;
};

ThicknessFactors FactorsOf(const MSupportSurface& surface)
{
    const SupportThicknessParameters& t = surface.parameters.thickness;
    // Without a middle thickness there is nothing to take a share of.
    if (!t.ThicknessEnabled || t.MiddleAreaThickness == 0 ||
        (t.MiddleAreaThickness == t.UpperTeethAreaThickness && t.MiddleAreaThickness == t.LowerTeethAreaThickness))
        return {};
    // A middle thickness of 200 with 100 for the lower teeth and 50 for the upper gives the
    // factors 0.5 and 0.25.
    return {true, float(t.LowerTeethAreaThickness) / float(t.MiddleAreaThickness),
            float(t.UpperTeethAreaThickness) / float(t.MiddleAreaThickness)};
}

// The quadrilateral over the corner parameters (x along the plane, z height), leaning by the
// plane's angled transformation; its two triangles.
std::array<MStlTriangle*, 2> AddQuad(MStlBase& target, const SupportPlane& plane, const float x[4], const float z[4])
{
    const float x0 = float(plane.startX), y0 = float(plane.startY), dx = float(plane.dirX), dy = float(plane.dirY);
    const AngledTransformation* t = GetAngledTransformation(plane);
    MStlPoint* p[4];
    for (int i = 0; i < 4; ++i) {
        // The parameter counts in lengths of the direction vector, not in units: start 100,
        // direction 50 and x 0.5 give 125. Without an active transformation the corner stays
        // there, and leaning moves x and y but never z.
        const float cx = x0 + dx * x[i], cy = y0 + dy * x[i];
        double ox = cx, oy = cy;
        if (t && t->Active)
            AngulationApply(cx, cy, z[i], -1, *t, ox, oy);
        const double xyz[3] = {ox, oy, double(z[i])};
        p[i] = target.AddPoint(xyz);
    }
    // Corners arrive as lower and upper at the first end, then lower and upper at the second. The
    // triangles run along their shared edge in opposite directions, so both face the same way.
    return {target.AddTriangle(p[0], p[1], p[2]), target.AddTriangle(p[2], p[1], p[3])};
}

void Thicken(MStlBase& mesh, int32_t outer, int32_t inner, const ThicknessFactors* factors)
{
    if (mesh.CountTriangles() == 0)
        return;
    VertexOffsetSettings s;
    s.mesh = &mesh;
    s.outer = {outer, outer, outer};
    s.inner = {inner, inner, inner};
    s.twoSided = true;
    // The function keeps its own copy of the factors. Triangles of the middle class get weight 1,
    // the full distances.
    if (factors && factors->on)
        s.weight = [f = *factors](const MStlTriangle* t) {
            return t->attributes[2] == kUpper ? f.upper : t->attributes[2] == kLower ? f.lower : 1.0f;
        };
    ApplyThickeningInPlace(s);
    // The classes are used up once the walls are thick, so the byte is zeroed before the mesh is
    // handed on.
    mesh.ForEachTriangle([](MStlTriangle* t) { t->attributes[2] = 0; });
}

// The temporary's triangles into a new surface of the target, sorted along the plane when
// asked; the temporary is emptied.
void Append(MStlBase& temporary, MStlBase* target, const SupportPlane* sortAlong)
{
    // The temporary is emptied on this path too, because the caller goes on to fill the same mesh
    // with the next chain.
    if (!target || temporary.CountTriangles() == 0) {
        temporary.Clear(true);
        return;
    }
    MStlSurface* surface = target->GetSurfaceList().AddSurface();
    target->AppendMesh(&temporary, surface);
    if (sortAlong)
        SortSurfaceTriangles(surface, *sortAlong);
    temporary.Clear(true);
}

void Clean(MStlBase& mesh, bool joinShells, bool reduce)
{
    if (mesh.CountTriangles() == 0)
        return;
    // Joining comes first, so that the reducer works on connected walls and not on loose
    // quadrilaterals.
    if (joinShells)
        JoinSupportShells(mesh);
    if (reduce)
        ReduceSupportMesh(mesh);
}

} // namespace

void AddSpanQuad(MStlBase& target, const SupportPlane& plane, const ProfileSpan& span)
{
    const float x[4] = {span.x1, span.x1, span.x2, span.x2};
    const float z[4] = {span.lower1, span.upper1, span.lower2, span.upper2};
    AddQuad(target, plane, x, z);
}

void SortSurfaceTriangles(MStlSurface* surface, const SupportPlane& plane)
{
    if (!surface)
        return;
    struct Key {
        std::array<double, 3> s;
        MStlTriangle* t;
    };
    std::vector<Key> keys;
    MStlTriangleList& list = surface->GetTriangles();
    const double x0 = plane.startX, y0 = plane.startY, dx = plane.dirX, dy = plane.dirY;
    for (MStlTriangle* t = list.GetHead(); t; t = t->Next()) {
        Key k{{}, t};
        // The position is a projection on the direction, not divided by its length, which does not
        // alter the order. Sorting the three values makes the key independent of the corner order.
        // For a wall from 0 to 10 the two triangles get (0, 0, 10) and (0, 10, 10), so the first
        // one leads.
        for (int i = 0; i < 3; ++i)
            k.s[i] = dy * (double(t->points[i]->y) - y0) + dx * (double(t->points[i]->x) - x0);
        std::sort(k.s.begin(), k.s.end());
        keys.push_back(k);
    }
    // Equal keys fall back on the addresses through std::less, which orders even unrelated
    // pointers, so the comparison stays a valid strict order.
    std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        return a.s != b.s ? a.s < b.s : std::less<MStlTriangle*>()(a.t, b.t);
    });
    // Triangles are moved only after all keys are collected, since the walk above follows the very
    // links that Splice changes.
    for (const Key& k : keys)
        list.Splice(k.t);
}

void ReduceSupportMesh(MStlBase& mesh)
{
    MSupportStlReducer reducer;
    reducer.Run(&mesh, int32_t(std::trunc(std::trunc(StdBase::MInternalUnits::Get()) * 0.001)), 1.0);
}

void JoinSupportShells(MStlBase& mesh)
{
    // The tolerances scale with the internal unit and are cut to whole numbers: a unit value of
    // 25450 would give a distance of 254 and a delta of 25. The angle limit is one degree, passed
    // as its cosine.
    const double units = std::trunc(StdBase::MInternalUnits::Get());
    MStlShellJoiner joiner;
    joiner.mesh = &mesh;
    joiner.mode = MStlShellJoiner::STITCH;
    joiner.distance = int32_t(std::trunc(units * 0.01));
    joiner.delta = int32_t(std::trunc(units * 0.001));
    joiner.cosAngle = std::cos(kDegree);
    joiner.Run();
}

void BuildSurfaceWallMeshes(MStlBase* thin, MStlBase* solid, MSupportSurface& surface, int32_t thickness,
                            bool joinShells, bool reduce)
{
    // Planes that continue one another are gathered into one chain, so that joining and thickening
    // can work across the bend between them. Either target may be null, and both may be the same
    // mesh.
    const ThicknessFactors factors = FactorsOf(surface);
    const bool thinUsed = thin != nullptr;
    // Thin walls (no thickness) put nothing solid out: a tooth-area factor of no thickness
    // would give shells of no volume, and unthickened gussets open walls.
    const bool solidUsed = solid && thickness > 0;
    if (!thinUsed && !solidUsed)
        return;
    // Odd thicknesses put the extra unit on the outer side.
    const int32_t inner = -(thickness / 2), outer = thickness + inner;
    MStlBase thinChain, solidChain;
    const auto flush = [&](const SupportPlane& last) {
        // Cleaning happens while the walls are still single sheets; only then is the solid chain
        // thickened, as one piece. A thickness of 5 arrives here as outer 3 and inner -2.
        Clean(thinChain, joinShells, reduce);
        Clean(solidChain, joinShells, reduce);
        Thicken(solidChain, outer, inner, &factors);
        Append(thinChain, thin, thin != solid ? &last : nullptr);
        Append(solidChain, solid, &last);
    };
    const SupportPlane* previous = nullptr;
    for (const auto& plane : surface.planes) {
        // At a break the finished chain is flushed with its own last plane, which gives the
        // direction for sorting, before spans of the new plane are added.
        if (previous && !Continues(*previous, *plane))
            flush(*previous);
        for (ProfileSpan* span : plane->profile.Spans()) {
            const uint8_t marks = span->Marks0();
            // Mark 0x02 is tested before 0x01, so a span with both counts as upper. With a middle
            // thickness of 200 and an upper one of 0 the factor is 0, and upper spans go to the
            // thin walls while the middle ones stay solid.
            bool toSolid = thickness > 0;
            uint8_t kind = kMiddle;
            if (toSolid && factors.on && (marks & 0x02)) {
                toSolid = std::fabs(factors.upper) >= kTiny;
                kind = kUpper;
            } else if (toSolid && factors.on && (marks & 0x01)) {
                toSolid = std::fabs(factors.lower) >= kTiny;
                kind = kLower;
            }
            // A span whose target is not wanted is left out, not moved to the other one.
            if (toSolid ? !solidUsed : !thinUsed)
                continue;
            const float x[4] = {span->x1, span->x1, span->x2, span->x2};
            const float z[4] = {span->lower1, span->upper1, span->lower2, span->upper2};
            const auto made = AddQuad(toSolid ? solidChain : thinChain, *plane, x, z);
            if (toSolid)
                for (MStlTriangle* t : made)
                    if (t)
                        t->attributes[2] = kind;
        }
        previous = plane.get();
    }
    // The loop flushes only at breaks, so the last chain is still waiting here. Without any planes
    // there is nothing to flush.
    if (previous)
        flush(*previous);

    // Gussets lean along their lines: a corner at height z lies (h - z) / d back from its
    // parameter, h the height the gusset starts from and d its slope times its length.
    MStlBase& gussetMesh = solidUsed ? solidChain : thinChain;
    // The first gusset with a usable slope supplies the sorting direction for all of them; if it
    // stays null, nothing is appended.
    const SupportGusset* first = nullptr;
    for (const auto& g : surface.gussets) {
        // The height gained over one whole step of the parameter: a slope of 2 with direction (3,
        // 4) gives 2 * 5 = 10.
        const double d = double(g->tanAngle) * std::hypot(double(g->dirX), double(g->dirY));
        // Written as a negated comparison so that a NaN is skipped along with zero, before
        // anything is divided by it.
        if (!(std::fabs(d) > 0))
            continue; // a flat or empty gusset has no wall to lean
        if (!first)
            first = g.get();
        // With h 100 and d 10, a corner at z 80 and parameter 3 moves to 3 - 20 / 10 = 1, while
        // one at z 100 stays at 3.
        const double h = g->topHeight;
        for (ProfileSpan* span : g->profile.Spans()) {
            const float z[4] = {span->lower1, span->upper1, span->lower2, span->upper2};
            const float x[4] = {float(span->x1 - (h - z[0]) / d), float(span->x1 - (h - z[1]) / d),
                                float(span->x2 - (h - z[2]) / d), float(span->x2 - (h - z[3]) / d)};
            AddQuad(gussetMesh, *g, x, z);
        }
    }
    if (!first)
        return;
    // The last flush left both chains empty, so this mesh holds nothing but gussets. They are
    // thickened evenly, without tooth-area factors.
    Clean(gussetMesh, joinShells, reduce);
    if (thickness > 0)
        Thicken(gussetMesh, outer, inner, nullptr);
    Append(gussetMesh, solidUsed ? solid : thin, first);
}

void BuildSurfaceSolidMesh(MStlBase& target, MSupportSurface& surface)
{
    BuildSurfaceWallMeshes(nullptr, &target, surface, surface.parameters.thickness.MiddleAreaThickness);
    // The reduction covers the whole target, so triangles that were in it before the call are
    // reduced as well.
    if (target.CountTriangles() != 0)
        ReduceSupportMesh(target);
}

bool WriteSupportStlFiles(MStlFileWriter* closedItems, const MMTransform* transformation,
                          const SupportStlExportOptions& options, MStlFileWriter* thinWalls,
                          MStlFileWriter* solidWalls)
{
    if (!options.support)
        return false;
    bool ok = true;
    MStlBase thin, solid;
    const auto reset = [&] {
        // The flags are set anew after each Clear, so that the walls of every surface go out with
        // the right marks.
        thin.Clear(true);
        solid.Clear(true);
        thin.GetProperties().isSupport = solid.GetProperties().isSupport = true;
        thin.GetProperties().isSupposedSolid = false;
        solid.GetProperties().isSupposedSolid = true;
    };
    reset();
    const auto write = [&](MStlFileWriter* writer, SupportStlItem* item, bool asSolid) {
        // Having nothing to write counts as success, so a missing writer, item or mesh does not
        // turn the overall result false.
        if (!writer || !item || !item->CurrentMesh())
            return true;
        if (!transformation)
            return WriteItem(writer, item->CurrentMesh(), asSolid);
        // A copy is transformed, because the item's mesh belongs to the support and must stay
        // where it is. The wall buffers below are temporary and are transformed in place.
        MStlBase placed;
        placed.CopyFrom(*item->CurrentMesh());
        placed.Transform(*transformation);
        return WriteItem(writer, &placed, asSolid);
    };
    MProgress progress(0, double(options.support->SurfaceCount()));
    for (size_t i = 0; i < options.support->SurfaceCount(); ++i) {
        MSupportSurface* surface = options.support->Surface(i);
        if (thinWalls || solidWalls) {
            BuildSurfaceWallMeshes(thinWalls ? &thin : nullptr, solidWalls ? &solid : nullptr, *surface,
                                   options.wallThickness, options.joinShells, options.reduce);
            progress.Increment();
            if (transformation) {
                thin.Transform(*transformation);
                solid.Transform(*transformation);
            }
            if (options.fixSolid && solid.CountTriangles() != 0) {
                AutomaticFixTarget fix;
                fix.mesh = &solid;
                fix.ownProfile.automatic.holes = true;
                fix.ownProfile.automatic.unify = true;
                fix.ownProfile.automatic.sharpTriangles = true;
                RunAutomaticFix(fix);
            }
            // The write stands left of the && so that it still runs after an earlier failure; only
            // the result remembers the failure.
            if (thinWalls && thin.CountTriangles() != 0)
                ok = thinWalls->WriteMesh(&thin) && ok;
            if (solidWalls && solid.CountTriangles() != 0)
                ok = solidWalls->WriteMesh(&solid) && ok;
            reset();
        }
        // Stored items are handled even when no wall writer was given. Volume and thickness items
        // go out as solid without a test, while the others are divided by whether they are closed.
        SupportStlSet& set = surface->meshes;
        ok = write(closedItems, set.volumeItem.get(), true) && ok;
        ok = write(closedItems, set.thicknessItem.get(), true) && ok;
        for (const auto& item : set.items) {
            // The mesh written decides: a trim can open a closed raw item.
            if (IsClosedMesh(item->CurrentMesh()))
                ok = write(closedItems, item.get(), true) && ok;
            else
                ok = write(thinWalls, item.get(), false) && ok;
        }
    }
    return ok;
}

bool ExportSupportStl(const wchar_t* closedItemsPath, const SupportStlExportOptions& options,
                      const wchar_t* thinWallsPath, const wchar_t* solidWallsPath, const MMTransform* transformation)
{
    // Keyed by path, so outputs naming the same path share one writer: closed items and solid
    // walls both sent to a.stl end up in one file. A null or empty path means that output is not
    // wanted.
    std::map<std::wstring, std::shared_ptr<MStlFileWriter>> writers;
    const auto writerFor = [&](const wchar_t* path) -> std::shared_ptr<MStlFileWriter> {
        if (!path || !*path)
            return nullptr;
        auto& slot = writers[path];
        if (!slot)
            slot = std::make_shared<MStlFileWriter>(path);
        return slot;
    };
    const std::shared_ptr<MStlFileWriter> closed = writerFor(closedItemsPath);
    const std::shared_ptr<MStlFileWriter> thin = writerFor(thinWallsPath);
    const std::shared_ptr<MStlFileWriter> solid = writerFor(solidWallsPath);
    bool ok = WriteSupportStlFiles(closed.get(), transformation, options, thin.get(), solid.get());
    // Going through the map finishes each writer once, even where several outputs share it, and
    // Finish runs also when writing has failed.
    for (auto& [path, writer] : writers)
        ok = writer->Finish() && ok;
    return ok;
}
