/*
 * Draws a mesh as faces, lines or points, keeping vertex containers between frames and rebuilding
 * them when the mesh's trackers report a change. The face draws meet in DrawTriangles, which first
 * lets DrawReduced show a clustered copy in fast frames; wireframe and graphs share DrawLines.
 * Both follow one order: ask the cache slots, build if stale, set the options, draw, then validate
 * the slots. Points are not cached but streamed anew on each call. The caches hang as properties
 * on a PropertyCollection, one for a single mesh and one that maps component meshes to their own
 * caches.
 */
#include "model/scene/render/RenderingData.h"

#include <algorithm>
#include <type_traits>
#include <cmath>
#include <vector>

#include "kernel/geometry/transforms/MMTransform.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/regions/MStlWireframe.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "kernel/mesh/textures/MStlTextureFactory.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/core/PropertyCollection.h"
#include "model/scene/database/ViewPoint.h"
#include "model/scene/render/RenderState.h"
#include "model/scene/render/RenderingContext.h"
#include "render/ColorPacking.h"
#include "render/Render.h"
#include "render/RenderFactory.h"
#include "render/mesh/MeshContainers.h"
#include "render/mesh/ReducedTriangles.h"
#include "render/mesh/TexturedTriangles.h"

namespace CorvanCore {

namespace {

const wchar_t kProperty[] = L"RenderingData";
// The sub-parts' caches per component mesh, under a name of their own.
const wchar_t kAssemblyProperty[] = L"AssemblyRenderingData";

// Read again on each call, so a changed preference counts from the next draw.
bool StaticVertexArrays()
{
    return GetPreference<bool>(L"Visualisation/Renderer", L"static_vertex_arrays", false);
}

// A missing property and one of another type both give null, and the callers then put a new cache
// in its place.
template <class T>
T* HeldValue(IPropertyValue* value)
{
    if (auto* complex = dynamic_cast<ComplexProperty<T>*>(value))
        return complex->GetValue();
    return nullptr;
}

// The normal a compact vertex shows: that of its first triangle in index order (0: none).
std::vector<uint32_t> FirstTriangleNormals(const MStlCompact& compact)
{
    std::vector<uint32_t> normals(compact.GetPointCount(), 0);
    const uint32_t points = compact.GetPointCount();
    for (uint32_t t = 0, n = compact.GetTriangleCount(); t < n; ++t) {
        const MStlCompactTriangle& triangle = compact.GetTriangle(t);
        // A corner index at or beyond the point count is skipped, as it would write outside the
        // vector.
        for (uint32_t corner : triangle.corners)
            if (corner < points && normals[corner] == 0)
                normals[corner] = triangle.normal | 0xFF000000u; // never 0 once set
    }
    return normals;
}

} // namespace

// The step is counted from the last point drawn. With step 3 and point 0 drawn, point 3 is next;
// if that one faces away, 4 and 5 are tried singly until one faces the viewer. Hidden points thus
// do not use up the thinned share.
void AddCompactPoints(IIVVertexStream<IVVertexPN>& batch, const MStlCompact& compact, const MMPoint3d<double>& toViewer)
{
    const uint32_t n = compact.GetPointCount();
    // Large clouds are thinned to about this many points.
    const uint32_t step = std::max<uint32_t>(1, n / kCompactCloudPoints);
    const std::vector<uint32_t> normals = FirstTriangleNormals(compact);
    for (uint32_t i = 0; i < n;) {
        const uint32_t packed = normals[i];
        // The low three bytes are x, y and z as signed values: 0x7F gives 1.0 and 0x81 gives -1.0.
        // The top byte only marks the normal as set.
        const float normal[3] = {float(int8_t(uint8_t(packed))) / 127.f, float(int8_t(uint8_t(packed >> 8))) / 127.f,
                                 float(int8_t(uint8_t(packed >> 16))) / 127.f};
        // A point that no triangle uses has packed 0 and is not drawn, unlike the loose points of
        // a full mesh in DrawPoints.
        if (packed != 0 && normal[0] * toViewer.x + normal[1] * toViewer.y + normal[2] * toViewer.z > 0) {
            const MStlCompactPoint& p = compact.GetPoint(i);
            batch.AddPoint(IVVertexPN{{float(p.x), float(p.y), float(p.z)}, {normal[0], normal[1], normal[2]}});
            i += step;
        } else {
            ++i;
        }
    }
}

uint32_t FastFrameTriangleBudget()
{
    Application* application = Application::Instance();
    if (!application || !application->GetRenderSettings().fastFrame)
        return 0;
    const double rate = GetPreference<float>(L"Visualisation/Renderer", L"minimum_framerate", 5.0f);
    const double budget = kFastFrameTrianglesPerSecond / std::max(rate, 1.0);
    return std::max(kFastFrameTriangleFloor, uint32_t(std::min(budget, 4.0e9)));
}

void StlMaterial::SetBaseColor(const float rgba[4])
{
    for (int i = 0; i < 4; ++i)
        baseColor[i] = rgba[i];
}

void StlMaterial::SetEdgeColor(const float rgba[4])
{
    for (int i = 0; i < 4; ++i)
        edgeColor[i] = rgba[i];
}

bool IsSoftwareRenderer(const IVRender* renderer)
{
    return renderer &&
           (renderer->GetTypeId() == kRenderSoftware || renderer->GetTypeId() == kRenderSoftwareDirectDraw);
}

// Containers that are built at different times have slots of their own, even on the same tracker.
// Were the wireframe to share the triangles' geometry slot, validating it after a line draw would
// pass off old triangles as current. Without a mesh no slot is registered.
StlRenderingData::StlRenderingData(MStlBase* mesh) : m_mesh(mesh)
{
    if (!m_mesh)
        return;
    m_visibilities.RegisterCacheSlot(&m_mesh->GetTracker(TrackVisibility), L"RenderDataVisibilities");
    m_triangles.RegisterCacheSlot(&m_mesh->GetTracker(TrackGeometry), L"RenderDataTriangles");
    m_colours.RegisterCacheSlot(&m_mesh->GetColourTracker(), L"RenderDataColors");
    m_wireframeSlot.RegisterCacheSlot(&m_mesh->GetTracker(TrackGeometry), L"RenderDataWireframe");
    m_graphsSlot.RegisterCacheSlot(&m_mesh->GetTracker(TrackGeometry), L"RenderDataGraphs");
    m_reducedGeometry.RegisterCacheSlot(&m_mesh->GetTracker(TrackGeometry), L"RenderDataReduced");
    m_reducedVisibilities.RegisterCacheSlot(&m_mesh->GetTracker(TrackVisibility), L"RenderDataReducedVisibilities");
}

StlRenderingData::~StlRenderingData() = default;

bool StlRenderingData::TrianglesValid(bool withColours)
{
    // Every slot is asked, so that each tracker's change reaches all of its slots.
    const bool triangles = m_triangles.IsValid();
    const bool visibilities = m_visibilities.IsValid();
    // A plain draw ignores colour changes, so repainting the mesh does not rebuild its container.
    const bool colours = !withColours || m_colours.IsValid();
    return triangles && visibilities && colours;
}

void StlRenderingData::MarkTrianglesValid(bool withColours)
{
    m_triangles.Validate();
    m_visibilities.Validate();
    if (withColours)
        m_colours.Validate();
}

// The three containers share the triangle and visibility slots, so one left from before a change
// would look current as soon as another kind was rebuilt and validated. Dropping all of them at
// each build leaves at most one alive; the price is a build whenever the kind of drawing changes.
void StlRenderingData::DropTriangleContainers()
{
    m_plain.reset();
    m_colored.reset();
    m_textured.reset();
}

// The mesh must not be null here; DrawTriangles checks it first.
bool StlRenderingData::UseStaticStream(const IVRender* renderer) const
{
    if (IsSoftwareRenderer(renderer))
        return true; // the software back-end streams every draw whatever the mode
    return StaticVertexArrays() && m_mesh->CountTriangles() >= kStaticStreamTriangles;
}

bool DrawsClusteredCopy(const IVRender* renderer, const MStlBase& mesh)
{
    // The software back-end streams every draw: a copy would be clustered on each frame.
    if (!renderer || IsSoftwareRenderer(renderer))
        return false;
    const uint32_t budget = FastFrameTriangleBudget();
    return budget != 0 && mesh.CountTriangles() > budget;
}

// Returns true when the copy was drawn and the caller has nothing left to do. The copy shows faces
// only, without the mesh's colours, textures or edges. A draw that asks for edges alone is refused
// and goes on with the full container.
bool StlRenderingData::DrawReduced(IRenderingContext* context, const StlMaterial& options)
{
    IVRender* renderer = context ? context->GetRenderer() : nullptr;
    if (!renderer || !m_mesh || !(options.flags & StlMaterial::kFaces) || !DrawsClusteredCopy(renderer, *m_mesh))
        return false;
    // The copy aims at half the budget: with a budget of 1,000,000, a mesh of 1,000,001 triangles
    // is clustered towards 500,000. Since the target follows the frame rate preference, changing
    // that can force a rebuild below.
    const uint32_t target = FastFrameTriangleBudget() / 2;
    // Both slots are asked, so that each tracker's change reaches its slot.
    const bool geometry = m_reducedGeometry.IsValid();
    const bool visibilities = m_reducedVisibilities.IsValid();
    if (!m_reduced || !geometry || !visibilities || m_reduced->GetTarget() != target) {
        m_reduced = std::make_unique<IVVertexContainerReducedTriangles>(m_mesh, target);
        ++m_builds;
    }
    // Static whatever the preference says, as the copy is meant to be drawn again over many
    // frames.
    m_reduced->SetDynamic(false);
    m_reduced->SetSmooth(options.flags & StlMaterial::kSmooth);
    m_reduced->Draw(renderer, true, false, 0);
    m_reducedGeometry.Validate();
    m_reducedVisibilities.Validate();
    return true;
}

template <class C>
void StlRenderingData::DrawTriangles(IRenderingContext* context, const StlMaterial& options,
                                     std::unique_ptr<C>& container, bool withColours, void (*prepare)(C&, const StlMaterial&))
{
    IVRender* renderer = context ? context->GetRenderer() : nullptr;
    if (!renderer || !m_mesh)
        return;
    // Asked before the build, so a frame that shows the reduced copy does not pay for a full
    // container. An existing full container and its slots are left untouched.
    if (DrawReduced(context, options))
        return;
    if (!container || !TrianglesValid(withColours)) {
        DropTriangleContainers();
        container = std::make_unique<C>(m_mesh);
        ++m_builds;
    }
    // Runs on every draw and not just after a build, so that new colours or flags reach a
    // container that is being reused.
    if (prepare)
        prepare(*container, options);
    container->SetDynamic(!UseStaticStream(renderer));
    container->SetSmooth((options.flags & StlMaterial::kSmooth) && !IsSoftwareRenderer(renderer));
    container->Draw(renderer, options.flags & StlMaterial::kFaces, options.flags & StlMaterial::kEdges,
                    PackColorRGBA(options.edgeColor));
    MarkTrianglesValid(withColours);
}

void StlRenderingData::DrawPlain(IRenderingContext* context, const StlMaterial& options)
{
    // The container type is written out because it cannot be deduced through nullptr, nor through
    // the lambdas in the two methods below. Those capture nothing, which lets them convert to the
    // plain function pointer.
    DrawTriangles<IVVertexContainerSTLDataTriangles>(context, options, m_plain, false, nullptr);
}

void StlRenderingData::DrawColored(IRenderingContext* context, const StlMaterial& options)
{
    DrawTriangles<IVVertexContainerSTLDataTrianglesColored>(
        context, options, m_colored, true, [](IVVertexContainerSTLDataTrianglesColored& c, const StlMaterial& o) {
            c.SetDefaultColour(o.baseColor);
            c.SetBlendColours(o.flags & StlMaterial::kDisplayFlag);
        });
}

void StlRenderingData::DrawTextured(IRenderingContext* context, const StlMaterial& options)
{
    // Passes true for the colours as well, so a colour change rebuilds the textured container too.
    DrawTriangles<IVVertexContainerSTLDataTrianglesTextured>(
        context, options, m_textured, true, [](IVVertexContainerSTLDataTrianglesTextured& c, const StlMaterial& o) {
            c.SetColour(o.flags & StlMaterial::kModulateTexture, o.baseColor);
        });
}

// Textures win over colours, and colours over the plain form. A texture factory with an empty list
// counts as no textures, so such a mesh can still be drawn in its colours. Without a mesh the
// plain path is taken, which returns at once.
void StlRenderingData::Draw(IRenderingContext* context, const StlMaterial& options, bool useTextures,
                            bool useColours)
{
    const MStlTextureFactory* textures = m_mesh ? m_mesh->FindTextureFactory() : nullptr;
    if (useTextures && textures && !textures->GetTextures().empty())
        DrawTextured(context, options);
    else if (useColours && m_mesh && m_mesh->HasColours())
        DrawColored(context, options);
    else
        DrawPlain(context, options);
}

void StlRenderingData::DrawColoredIfAny(IRenderingContext* context, const StlMaterial& options)
{
    if (m_mesh && m_mesh->HasColours())
        DrawColored(context, options);
    else
        DrawPlain(context, options);
}

template <class C>
void StlRenderingData::DrawLines(IRenderingContext* context, std::unique_ptr<C>& container, MCacheSlot& slot,
                                 const float colour[4])
{
    IVRender* renderer = context ? context->GetRenderer() : nullptr;
    if (!renderer || !m_mesh)
        return;
    bool built = false;
    if (!container || !slot.IsValid()) {
        container = std::make_unique<C>(m_mesh);
        ++m_builds;
        built = true;
    }
    // The renderer kind does not count here.
    container->SetDynamic(!(StaticVertexArrays() && m_mesh->CountTriangles() >= kStaticStreamTriangles));
    // The colour is renderer state and not part of the container, so changing it needs no rebuild.
    renderer->SetMaterialColor(PackColorRGBA(colour));
    // Only a build, or a fill that traces the wireframe again, writes the triangles' work
    // bytes: only then are they kept, not on every frame of a large mesh.
    MStlDataWireFrame* wireframe =
        std::is_same_v<C, IVVertexContainerSTLDataWireframe> ? m_mesh->GetWireframe() : nullptr;
    TriangleFlagSnapshotHolder keep;
    if (built || (wireframe && !wireframe->GetCacheSlot().IsValid()))
        keep = std::make_unique<TriangleFlagSnapshot>(m_mesh);
    container->Draw(renderer, true, false, 0);
    // Has to follow the draw: put back any earlier, the bytes that the draw writes would stay in
    // the mesh.
    keep.reset();
    slot.Validate();
}

void StlRenderingData::DrawWireframe(IRenderingContext* context, const float colour[4])
{
    DrawLines(context, m_wireframe, m_wireframeSlot, colour);
}

void StlRenderingData::DrawGraphs(IRenderingContext* context, const float colour[4])
{
    DrawLines(context, m_graphs, m_graphsSlot, colour);
}

void StlRenderingData::DrawPoints(IRenderingContext* context, const MMTransformMatrix& placement)
{
    IVRender* renderer = context ? context->GetRenderer() : nullptr;
    // A null mesh is treated as one on disk, so the single test below covers both.
    const MStlStorageState storage = m_mesh ? m_mesh->GetStorageState() : MStlStorageState::OnDisk;
    if (!renderer || storage == MStlStorageState::OnDisk)
        return;
    // Towards the viewer: the eye's +z taken back through the camera's rotation, then into
    // the mesh's own coordinates.
    MMPoint3d<double> toViewer(0, 0, 1);
    if (const ViewPoint* view = context->GetViewPoint()) {
        // The inverse of a pure rotation is its transpose, so turning (0, 0, 1) back only picks
        // out three elements. For the identity, elements 8 to 10 are 0, 0, 1, the same direction
        // as with no view point.
        const double* r = view->GetRotationMatrix().matrix;
        toViewer = MMPoint3d<double>(r[8], r[9], r[10]);
    }
    MMPoint3d<double> d;
    // If the placement cannot be inverted, the world direction stands in, and the facing test then
    // ignores the placement.
    if (!placement.InverseTransform(d, toViewer, true))
        d = toViewer;
    std::unique_ptr<IIVVertexStream<IVVertexPN>> batch(CreateVertexStream<IVVertexPN>(renderer, true, false));
    if (!batch)
        return;
    batch->BeginPoints();
    if (storage == MStlStorageState::Compact) {
        AddCompactPoints(*batch, m_mesh->GetHybrid().GetCompact(), d);
        batch->End();
        return;
    }
    // A point without triangles has no normal of its own. It gets this reversed viewer direction
    // and skips the facing test, so it is drawn from every side.
    const float back[3] = {float(-d.x), float(-d.y), float(-d.z)};
    for (MStlPoint* p = m_mesh->GetPointContainer().GetHead(); p; p = p->Next()) {
        IVVertexPN v{{float(p->x), float(p->y), float(p->z)}, {back[0], back[1], back[2]}};
        if (p->fanCount != 0) {
            const float* n = p->fan[0]->normal;
            // Only the first triangle of the fan decides, so a point on a sharp edge can vanish
            // while another of its faces is still in view. The negated form also drops a point
            // whose dot product is 0 or not a number.
            if (!(n[0] * d.x + n[1] * d.y + n[2] * d.z > 0))
                continue;
            v.normal[0] = n[0];
            v.normal[1] = n[1];
            v.normal[2] = n[2];
        }
        batch->AddPoint(v);
    }
    batch->End();
}

// A cache made for another mesh, or no longer bound, is replaced by a new one under the same key.
// The new object is handed to the property, so callers must not delete the result.
StlRenderingData* GetOrCreateRenderingData(PropertyCollection& collection, MStlBase* mesh)
{
    if (StlRenderingData* data = HeldValue<StlRenderingData>(collection.GetProperty(kProperty)))
        if (data->GetMesh() == mesh && data->IsBound())
            return data;
    auto* made = new StlRenderingData(mesh);
    collection.SetProperty(kProperty, new PropertyNoClone<StlRenderingData>(made));
    return made;
}

// Pointers obtained earlier from the two GetOrCreate functions should not be used after this; the
// next request makes empty caches.
void DiscardRenderingData(PropertyCollection& collection)
{
    collection.RemoveProperty(kProperty);
    collection.RemoveProperty(kAssemblyProperty);
}

StlRenderingData* AssemblyComponentRenderingData::GetRenderingData(MStlBase* componentMesh)
{
    std::unique_ptr<StlRenderingData>& data = m_caches[componentMesh];
    // The key is a bare address, which a later mesh may reuse after the first is gone, so finding
    // an entry is not enough. The reference writes the new cache straight into the map.
    if (!data || !data->IsBound())
        data = std::make_unique<StlRenderingData>(componentMesh);
    return data.get();
}

AssemblyComponentRenderingData* GetOrCreateAssemblyComponentRenderingData(PropertyCollection& collection)
{
    // No mesh is compared here, as this object holds a cache for each component mesh and checks
    // them one by one on request.
    if (auto* data = HeldValue<AssemblyComponentRenderingData>(collection.GetProperty(kAssemblyProperty)))
        return data;
    auto* made = new AssemblyComponentRenderingData;
    collection.SetProperty(kAssemblyProperty, new PropertyNoClone<AssemblyComponentRenderingData>(made));
    return made;
}

} // namespace CorvanCore
