#include "support/SupportStlExport.h"

#include <map>
#include <string>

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

// Plane types whose walls run on into the next plane of the list: head and continuation.
bool SameWallFamily(uint8_t a, uint8_t b)
{
    static constexpr uint8_t kFamilies[][2] = {{1, 2}, {5, 6}, {7, 8}, {10, 11}, {14, 15}, {19, 20}, {24, 25}, {38, 39}};
    for (const auto& f : kFamilies)
        if ((a == f[0] || a == f[1]) && (b == f[0] || b == f[1]))
            return true;
    return false;
}

bool Continues(const SupportPlane& plane, const SupportPlane& next)
{
    return SameWallFamily(plane.type, next.type) && int64_t(next.startX) == int64_t(plane.startX) + plane.dirX &&
           int64_t(next.startY) == int64_t(plane.startY) + plane.dirY;
}

void Flush(MStlBase& chain, MStlBase& target)
{
    if (chain.CountTriangles() == 0)
        return;
    target.AppendMesh(&chain, target.GetSurfaceList().AddSurface());
    chain.Clear(true);
}

bool WriteItem(MStlFileWriter* writer, SupportStlItem* item, bool solid)
{
    if (!writer || !item)
        return true;
    MStlBase* mesh = item->CurrentMesh();
    if (!mesh)
        return true;
    mesh->GetProperties().isSupport = true;
    mesh->GetProperties().isSupposedSolid = solid;
    return writer->WriteMesh(mesh);
}

bool IsClosedMesh(MStlBase* mesh)
{
    return mesh && mesh->CountTriangles() != 0 && mesh->GetProperties().GetBadEdgeCount() == 0;
}

} // namespace

void AddSpanQuad(MStlBase& target, const SupportPlane& plane, const ProfileSpan& span)
{
    const float x0 = float(plane.startX), y0 = float(plane.startY), dx = float(plane.dirX), dy = float(plane.dirY);
    float c[4][3] = {{x0 + dx * span.x1, y0 + dy * span.x1, span.lower1},
                     {x0 + dx * span.x1, y0 + dy * span.x1, span.upper1},
                     {x0 + dx * span.x2, y0 + dy * span.x2, span.lower2},
                     {x0 + dx * span.x2, y0 + dy * span.x2, span.upper2}};
    const AngledTransformation* t = GetAngledTransformation(plane);
    MStlPoint* p[4];
    for (int i = 0; i < 4; ++i) {
        double x = c[i][0], y = c[i][1];
        if (t && t->Active)
            AngulationApply(c[i][0], c[i][1], c[i][2], -1, *t, x, y);
        const double xyz[3] = {x, y, double(c[i][2])};
        p[i] = target.AddPoint(xyz);
    }
    target.AddTriangle(p[0], p[1], p[2]);
    target.AddTriangle(p[2], p[1], p[3]);
}

void BuildSurfaceWallMeshes(MStlBase* thin, MStlBase* solid, MSupportSurface& surface, int32_t thickness)
{
    MStlBase* target = thickness > 0 ? solid : thin;
    if (!target)
        return;
    // Odd thicknesses put the extra unit on the outer side.
    const int32_t inner = -(thickness / 2), outer = thickness + inner;
    MStlBase chain;
    const auto flush = [&] {
        if (thickness > 0 && chain.CountTriangles() != 0) {
            VertexOffsetSettings s;
            s.mesh = &chain;
            s.outer = {outer, outer, outer};
            s.inner = {inner, inner, inner};
            s.twoSided = true;
            ApplyThickeningInPlace(s);
        }
        Flush(chain, *target);
    };
    const SupportPlane* previous = nullptr;
    for (const auto& plane : surface.planes) {
        if (previous && !Continues(*previous, *plane))
            flush();
        for (ProfileSpan* span : plane->profile.Spans())
            AddSpanQuad(chain, *plane, *span);
        previous = plane.get();
    }
    flush();
}

bool WriteSupportStlFiles(MStlFileWriter* closedItems, const SupportStlExportOptions& options,
                          MStlFileWriter* thinWalls, MStlFileWriter* solidWalls)
{
    if (!options.support)
        return false;
    bool ok = true;
    MStlBase thin, solid;
    const auto reset = [&] {
        thin.Clear(true);
        solid.Clear(true);
        thin.GetProperties().isSupport = solid.GetProperties().isSupport = true;
        thin.GetProperties().isSupposedSolid = false;
        solid.GetProperties().isSupposedSolid = true;
    };
    reset();
    for (size_t i = 0; i < options.support->SurfaceCount(); ++i) {
        MSupportSurface* surface = options.support->Surface(i);
        if (thinWalls || solidWalls) {
            BuildSurfaceWallMeshes(thinWalls ? &thin : nullptr, solidWalls ? &solid : nullptr, *surface,
                                   options.wallThickness);
            if (thinWalls && thin.CountTriangles() != 0)
                ok = thinWalls->WriteMesh(&thin) && ok;
            if (solidWalls && solid.CountTriangles() != 0)
                ok = solidWalls->WriteMesh(&solid) && ok;
            reset();
        }
        SupportStlSet& set = surface->meshes;
        ok = WriteItem(closedItems, set.volumeItem.get(), true) && ok;
        ok = WriteItem(closedItems, set.thicknessItem.get(), true) && ok;
        for (const auto& item : set.items) {
            if (IsClosedMesh(item->raw.get()))
                ok = WriteItem(closedItems, item.get(), true) && ok;
            else
                ok = WriteItem(thinWalls, item.get(), false) && ok;
        }
    }
    return ok;
}

bool ExportSupportStl(const wchar_t* closedItemsPath, const SupportStlExportOptions& options,
                      const wchar_t* thinWallsPath, const wchar_t* solidWallsPath)
{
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
    bool ok = WriteSupportStlFiles(closed.get(), options, thin.get(), solid.get());
    for (auto& [path, writer] : writers)
        ok = writer->Finish() && ok;
    return ok;
}
