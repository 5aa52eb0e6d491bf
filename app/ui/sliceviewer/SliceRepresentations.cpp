/*
 * Turns a layer's contours into an indexed triangle mesh, keeps it per layer, and streams the kept
 * meshes to the renderer as flat areas or slabs. Prepare loads and triangulates; the Draw methods
 * read only what it stored, so a requested height without a prepared layer draws nothing. Both
 * draws open a triangle stream through BeginDrawing, visit the matching entries and close the
 * stream with End. ForEachSlabTriangle produces the slab geometry for both BuildSliceSlab and
 * Slices3D, so the two agree in triangle order and winding.
 */
#include "ui/sliceviewer/SliceRepresentations.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "kernel/mesh/elements/MStlElements.h"
#include "kernel/polygon2d/MMBaseTriangleFiller.h"
#include "model/scene/render/RenderingContext.h"
#include "render/ColorPacking.h"
#include "render/Render.h"
#include "render/RenderFactory.h"
#include "render/VertexStream.h"
#include "slicing/layers/M2DSlice.h"

namespace SliceViewer {

namespace {

// A one-layer set has no thickness: its slab is flat.
int32_t TopOf(int32_t height, int32_t thickness) { return int32_t(int64_t(height) + std::max(thickness, 1) - 1); }

// Bottom faces, reversed top faces, then the walls, as triangles of integer points.
template <class Visit>
void ForEachSlabTriangle(const FlatLayerMesh& mesh, int32_t height, int32_t thickness, Visit&& visit)
{
    // Height 100 and thickness 50 put the top at 149, one unit below a next layer at 150.
    // Thickness 0 or 1 gives top = height: the two faces coincide and the walls have no area.
    const int32_t top = TopOf(height, thickness);
    auto at = [&](uint32_t index, int32_t z) {
        const FlatLayerMesh::Point& p = mesh.points[index];
        return std::array<int32_t, 3>{p.x, p.y, z};
    };
    // The bottom keeps the filler's winding and the top swaps b and c, so the two faces point in
    // opposite directions.
    for (size_t k = 0; k + 2 < mesh.faces.size(); k += 3) {
        const uint32_t a = mesh.faces[k], b = mesh.faces[k + 1], c = mesh.faces[k + 2];
        visit(at(a, height), at(b, height), at(c, height));
        visit(at(a, top), at(c, top), at(b, top));
    }
    // Only ring ends are stored, so a ring starts where the one before it stopped. With ends {4,
    // 7} the second ring is points 4 to 6, and at i = 6 next goes back to 4, which closes the
    // ring.
    uint32_t start = 0;
    for (uint32_t end : mesh.ringEnds) {
        for (uint32_t i = start; i < end; ++i) {
            const uint32_t next = i + 1 < end ? i + 1 : start;
            visit(at(i, height), at(next, height), at(next, top));
            visit(at(i, height), at(next, top), at(i, top));
        }
        start = end;
    }
}

SlabTriangle ToSlabTriangle(const std::array<int32_t, 3>& a, const std::array<int32_t, 3>& b,
                            const std::array<int32_t, 3>& c)
{
    SlabTriangle t{};
    const std::array<int32_t, 3>* corners[3] = {&a, &b, &c};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            t.points[i][j] = (*corners[i])[j];
    return t;
}

// The renderer's material set to the colour, unlit, as both representations draw.
IVRender* PrepareRenderer(CorvanCore::IRenderingContext& context, const MColor& colour)
{
    IVRender* renderer = context.GetRenderer();
    if (!renderer)
        return nullptr;
    const float rgba[4] = {colour.red, colour.green, colour.blue, colour.alpha};
    const uint32_t packed = PackColorRGBA(rgba);
    // Front and back get the same colour, so a face looks alike from either side. The former
    // material and lighting are not restored after drawing.
    renderer->SetMaterialColor(packed);
    renderer->SetBackMaterialColor(packed);
    renderer->lighting = false;
    renderer->ApplyLightingSwitch();
    return renderer;
}

// A triangle stream begun on the prepared renderer and the requested heights sorted; null
// without a renderer or stream.
std::unique_ptr<IIVVertexStream<IVVertexPN>> BeginDrawing(CorvanCore::IRenderingContext& context, const MColor& colour,
                                                          const std::vector<int32_t>& heights,
                                                          std::vector<int32_t>& sorted)
{
    IVRender* renderer = PrepareRenderer(context, colour);
    if (!renderer)
        return nullptr;
    std::unique_ptr<IIVVertexStream<IVVertexPN>> stream(CreateVertexStream<IVVertexPN>(renderer, true, false));
    // The stream is handed over with its triangle batch already begun: the caller adds triangles
    // and must finish with End.
    if (stream) {
        stream->fill = true;
        stream->wire = false;
        stream->BeginTriangles();
    }
    // ForEachShown finds heights by binary search, which needs them ascending. The request may
    // come in another order, so a copy is sorted.
    sorted = heights;
    std::sort(sorted.begin(), sorted.end());
    return stream;
}


} // namespace

FlatLayerMesh TriangulateContours(const M2DSliceContourLayer& contours)
{
    FlatLayerMesh mesh;
    MMBaseTriangleFiller filler;
    for (const M2DSliceContour* c = contours.head; c; c = c->next) {
        // This test must precede the count below: for an open contour 0 - 1 would wrap round to
        // the largest unsigned value.
        if (c->pointCount == 0)
            continue;
        // An open contour of 5 points gives 4, and one with a single point gives none and is
        // skipped. The ring is closed back to its start later, whichever kind it came from.
        const uint32_t count = c->closed ? c->pointCount : c->pointCount - 1;
        if (count == 0)
            continue;
        MMFillerContour* loop = filler.contours.AddContour();
        const M2DSliceContourPoint* p = c->head;
        for (uint32_t k = 0; k < count; ++k, p = M2DSliceContour::Next(p)) {
            MMBaseTriangleFillerPointInfo info;
            info.x = p->x;
            info.y = p->y;
            // The point's index in the mesh travels through the filler in the pointer-sized
            // reference field; it is a number, never an address to follow. It must be taken before
            // the push_back below, while size() still equals the index the point will get.
            info.reference = reinterpret_cast<void*>(uintptr_t(mesh.points.size()));
            mesh.points.push_back({p->x, p->y});
            loop->AddPoint(info, double(p->x), double(p->y));
        }
        mesh.ringEnds.push_back(uint32_t(mesh.points.size()));
    }
    if (mesh.points.empty())
        return mesh;
    // The filler takes clockwise rings as outlines; slice files may store them the other way.
    if (filler.contours.GetArea() < 0)
        for (MMFillerContour* c = filler.contours.head; c; c = c->next)
            c->Reverse();
    // Reversing turns all rings together, so holes keep the opposite direction to their outlines.
    // The faces are read back through the index carried by each corner, so they refer to the right
    // mesh points even when the filler walked the ring backwards.
    filler.Fill();
    mesh.faces.reserve(filler.triangles.size() * 3);
    for (const auto& triangle : filler.triangles)
        for (const MMBaseTriangleFillerPointInfo& corner : triangle)
            mesh.faces.push_back(uint32_t(reinterpret_cast<uintptr_t>(corner.reference)));
    return mesh;
}

// The z coordinates are not assigned: they stay 0 from the value-initialised triangle.
std::vector<SlabTriangle> TriangulateSliceFlat(const FlatLayerMesh& mesh)
{
    std::vector<SlabTriangle> out;
    out.reserve(mesh.FaceCount());
    for (size_t k = 0; k + 2 < mesh.faces.size(); k += 3) {
        SlabTriangle t{};
        for (int i = 0; i < 3; ++i) {
            const FlatLayerMesh::Point& p = mesh.points[mesh.faces[k + i]];
            t.points[i][0] = p.x;
            t.points[i][1] = p.y;
        }
        out.push_back(t);
    }
    return out;
}

std::vector<SlabTriangle> BuildSliceSlab(const FlatLayerMesh& mesh, int32_t height, int32_t thickness)
{
    std::vector<SlabTriangle> out;
    // Each face gives a bottom and a top triangle. Rings are closed, so there are as many edges as
    // points, with two wall triangles each: a square of 4 points and 2 faces needs 2 * 2 + 2 * 4 =
    // 12.
    out.reserve(2 * mesh.FaceCount() + 2 * mesh.points.size());
    ForEachSlabTriangle(mesh, height, thickness,
                        [&](const auto& a, const auto& b, const auto& c) { out.push_back(ToSlabTriangle(a, b, c)); });
    return out;
}

void SliceRepresentation::Prepare(M2DSlice& layer)
{
    if (Has(&layer))
        return;
    // The contours must be loaded before they are read. The height is copied into the entry, so
    // dropping and drawing later work without touching the layer, whose address serves only as the
    // key. To pick up changed contours, the entry has to be dropped first.
    layer.LoadContours();
    m_entries.emplace(&layer, Entry{layer.GetHeight(), TriangulateContours(layer.GetContours().GetLayer())});
}

// Compares the layers' own heights, without the display offset, and keeps both ends: with 100 to
// 300, a layer at 300 stays and one at 301 goes.
void SliceRepresentation::DropOutside(int64_t lowest, int64_t highest)
{
    std::erase_if(m_entries, [&](const auto& entry) {
        return entry.second.height < lowest || entry.second.height > highest;
    });
}

size_t SliceRepresentation::MemoryBytes() const
{
    size_t bytes = 0;
    for (const auto& [layer, entry] : m_entries)
        bytes += entry.mesh.MemoryBytes();
    return bytes;
}

// The pointer leads into the map's node: adding other layers leaves it valid, while Clear or a
// DropOutside that removes the entry ends it.
const FlatLayerMesh* SliceRepresentation::Find(const M2DSlice* layer) const
{
    auto it = m_entries.find(layer);
    return it == m_entries.end() ? nullptr : &it->second.mesh;
}

void SolidSlices::Draw(CorvanCore::IRenderingContext& context, const std::vector<int32_t>& heights,
                       const MColor& colour, int32_t displayOffset)
{
    std::vector<int32_t> shown;
    auto stream = BeginDrawing(context, colour, heights, shown);
    if (!stream)
        return;
    ForEachShown(shown, [&](const Entry& entry) {
        // The sum is formed in 64 bits so that a height near the int limit cannot overflow before
        // the conversion. The offset moves only the drawn z; entries are still matched by their
        // unplaced height.
        const float z = float(int64_t(entry.height) + displayOffset);
        const FlatLayerMesh& mesh = entry.mesh;
        auto vertex = [&](uint32_t index, float nz) {
            const FlatLayerMesh::Point& p = mesh.points[index];
            return IVVertexPN{{float(p.x), float(p.y), z}, {0, 0, nz}};
        };
        for (size_t k = 0; k + 2 < mesh.faces.size(); k += 3) {
            const uint32_t a = mesh.faces[k], b = mesh.faces[k + 1], c = mesh.faces[k + 2];
            // Each face is sent twice in the same plane, with opposite winding and normals, so one
            // copy faces the viewer from either side.
            stream->AddTriangle(vertex(a, -1), vertex(b, -1), vertex(c, -1));
            stream->AddTriangle(vertex(a, 1), vertex(c, 1), vertex(b, 1));
        }
    });
    stream->End();
}

void Slices3D::Draw(CorvanCore::IRenderingContext& context, const std::vector<int32_t>& heights,
                    const MColor& colour, int32_t displayOffset)
{
    (void)displayOffset;
    std::vector<int32_t> shown;
    auto stream = BeginDrawing(context, colour, heights, shown);
    if (!stream)
        return;
    ForEachShown(shown, [&](const Entry& entry) {
        ForEachSlabTriangle(entry.mesh, entry.height, m_thickness,
                            [&](const std::array<int32_t, 3>& a, const std::array<int32_t, 3>& b,
                                const std::array<int32_t, 3>& c) {
                                float n[3];
                                // The normal comes from the integer corners and is shared by all
                                // three vertices, so the slab's edges stay sharp instead of
                                // blending between faces.
                                CalculateStlNormal(a.data(), b.data(), c.data(), n);
                                auto v = [&](const std::array<int32_t, 3>& p) {
                                    return IVVertexPN{{float(p[0]), float(p[1]), float(p[2])}, {n[0], n[1], n[2]}};
                                };
                                stream->AddTriangle(v(a), v(b), v(c));
                            });
    });
    stream->End();
}

} // namespace SliceViewer
