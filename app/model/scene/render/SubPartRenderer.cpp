/*
 * Draws one sub-part of an assembly in separate passes: shaded, wireframe, graphs, points, bad
 * edges and a centre dot. Each pass checks its context and the sub-part, and all but the dot then
 * go through ForEachInstance, which works out the placement of every instance, loads it as the
 * model matrix and hands over the render cache of the mesh. The shaded pass changes the renderer's
 * materials and puts them back at the end.
 */
#include "model/scene/render/SubPartRenderer.h"

#include <cmath>
#include <utility>
#include <vector>

#include "kernel/geometry/transforms/MMTransform.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/features/MStlSurfaceBorder.h"
#include "model/projectmodel/Assembly.h"
#include "model/projectmodel/assembly/AssemblyComponent.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/items/Material.h"
#include "model/scene/items/SubPart.h"
#include "model/scene/parts/Part.h"
#include "model/scene/render/BorderDrawing.h"
#include "model/scene/render/PartRenderer.h"
#include "model/scene/render/RenderState.h"
#include "model/scene/render/RenderingContext.h"
#include "model/scene/render/RenderingData.h"
#include "platform/mfc/AfxGdi.h"
#include "render/ColorPacking.h"
#include "render/Render.h"

namespace CorvanCore {

namespace {

// Covers the pointers the passes use unchecked afterwards: owner, component and mesh. A hidden
// sub-part is refused here as well, so the passes need no visibility test of their own.
bool Drawable(const SubPart* subPart)
{
    return subPart && subPart->IsVisible() && subPart->GetOwner() && subPart->GetComponent() && subPart->GetStl();
}

// Calls f(cache, placement) once per instance and shown shape, the placement under the
// owner's transformation loaded as the model matrix meanwhile. What is shown of a component
// is its render shapes (its own mesh, its preprocessed form, or the unit cells of its
// structures' preview, each at its place); `ownMeshOnly` keeps to the component's mesh, for
// what belongs to that mesh alone (its bad edges, its points).
template <class F>
void ForEachInstance(SubPart* subPart, IRenderingContext* context, F&& f, bool ownMeshOnly = false)
{
    HvnAM::AssemblyComponent* component = subPart->GetComponent();
    // Pairs of a mesh and its place within the component. Shapes without a mesh are left out, so
    // no null mesh reaches the caches.
    std::vector<std::pair<MStlBase*, MMTransformMatrix>> shown;
    if (!ownMeshOnly)
        for (const std::shared_ptr<HvnAM::ShapeInstance>& shape : component->GetRenderShapes(true).items)
            if (shape && shape->shape && shape->shape->GetMesh())
                shown.emplace_back(shape->shape->GetMesh(), shape->transform);
    // Reached with `ownMeshOnly`, or when no render shape has a mesh: the component's own mesh
    // stands in, with a default matrix as its place.
    if (shown.empty())
        shown.emplace_back(subPart->GetStl(), MMTransformMatrix());
    AssemblyComponentRenderingData* caches = GetOrCreateAssemblyComponentRenderingData(*subPart);
    std::vector<MStlBase*> meshes;
    for (const auto& [mesh, at] : shown)
        meshes.push_back(mesh);
    // The caches must learn the full set of meshes before the loop below looks each one up and
    // dereferences the result.
    caches->Refresh(meshes);
    // The callback runs for every pairing: 2 instances with 3 shown shapes make 6 calls, each with
    // its own placement.
    for (const std::shared_ptr<HvnAM::ShapeInstance>& instance : component->instances.items)
        for (const auto& [mesh, at] : shown) {
            // The product is owner, instance, shape, in that order. Matrix products do not
            // commute, so swapping the two PostMultiply calls would move shapes wherever an
            // instance is rotated.
            MMTransformMatrix placement = subPart->GetOwner()->GetTransformation();
            placement.PostMultiply(instance->transform, false);
            placement.PostMultiply(at, false);
            ModelMatrixScope scope;
            // The matrix is loaded only around the callback. A return inside the callback still
            // reaches the pop, so passes may leave it early.
            PushModelMatrix(scope, context, placement);
            f(*caches->GetRenderingData(mesh), placement);
            PopModelMatrix(scope);
        }
}

} // namespace

void SubPartRenderer::DrawShaded(SubPart* subPart, IRenderingContext* context, const StlMaterial& options)
{
    IVRender* renderer = context ? context->GetRenderer() : nullptr;
    if (!renderer || !Drawable(subPart))
        return;
    // Copies, not references: the calls below overwrite the renderer's materials, and whatever is
    // drawn next expects the earlier ones.
    const IVMaterial front = renderer->frontMaterial, back = renderer->backMaterial;
    Part* part = subPart->GetOwner();
    uint32_t packed = 0;
    if (!GetPartMaterialColor(subPart->GetComponent(), packed) && !GetPartMaterialColor(part->GetObject(), packed))
        packed = subPart->GetStl()->GetDisplayAttributes().colour;
    renderer->SetMaterialColor(packed);
    renderer->SetBackMaterialColor(packed);

    PartMaterial* material = GetOrCreatePartMaterial(*part);
    // Comes after the plain colours, as SetBackMaterialColor would otherwise overwrite the back
    // material chosen here.
    if (ApplyPartBackFaces(renderer, *material))
        SetFlippedBackMaterial(renderer);

    // The caller's options are shared between draws, so the base colour and the texture flag are
    // set on a copy.
    StlMaterial own = options;
    if (material->GetShowMeshColors()) {
        // The front colour as the device holds it: bytes, truncated.
        const D3DCOLORVALUE& d = renderer->frontMaterial.diffuse;
        // Example: a component of 0.5 gives 127.5, is cut to 127 and comes back as about 0.498.
        const float base[4] = {float(int(d.r * 255.f)) / 255.f, float(int(d.g * 255.f)) / 255.f,
                               float(int(d.b * 255.f)) / 255.f, float(int(d.a * 255.f)) / 255.f};
        own.SetBaseColor(base);
    }
    // Needs both the switch and a mesh that has colours. The flag is then written either way, so a
    // value carried over from the caller's options does not survive.
    const bool meshColours = material->GetShowMeshColors() && subPart->GetStl()->HasColours();
    own.SetRenderFlag(StlMaterial::kModulateTexture, meshColours);
    const bool textures = !IsSoftwareRenderer(renderer);
    ForEachInstance(subPart, context, [&](StlRenderingData& cache, const MMTransformMatrix&) {
        cache.Draw(context, own, textures, meshColours);
    });
    renderer->SetFrontMaterial(front);
    renderer->SetBackMaterial(back);
}

void SubPartRenderer::DrawWireframe(SubPart* subPart, IRenderingContext* context, const float colour[4])
{
    if (!context || !context->GetRenderer() || !Drawable(subPart))
        return;
    subPart->GetStl()->EnsureWireframe();
    ForEachInstance(subPart, context, [&](StlRenderingData& cache, const MMTransformMatrix&) {
        // The shapes shown may have meshes other than the component's own, which was prepared
        // above, so each cache's mesh is prepared before it is drawn.
        if (MStlBase* mesh = cache.GetMesh())
            mesh->EnsureWireframe();
        cache.DrawWireframe(context, colour);
    });
}

void SubPartRenderer::DrawGraphs(SubPart* subPart, IRenderingContext* context, const float colour[4])
{
    if (!context || !context->GetRenderer() || !Drawable(subPart))
        return;
    ForEachInstance(subPart, context,
                    [&](StlRenderingData& cache, const MMTransformMatrix&) { cache.DrawGraphs(context, colour); });
}

void SubPartRenderer::DrawPoints(SubPart* subPart, IRenderingContext* context)
{
    if (!context || !context->GetRenderer() || !Drawable(subPart))
        return;
    // Passed next to the cache because the placement given to the callback also holds the
    // instance's transformation, which is not wanted here.
    const MMTransformMatrix& owner = subPart->GetOwner()->GetTransformation();
    ForEachInstance(
        subPart, context, [&](StlRenderingData& cache, const MMTransformMatrix&) { cache.DrawPoints(context, owner); },
        true);
}

void SubPartRenderer::DrawBadEdges(SubPart* subPart, IRenderingContext* context, const float colour[4],
                                   const float selectedColour[4], int width)
{
    if (!context || !Drawable(subPart))
        return;
    MStlSurfaceBorder& border = subPart->GetStl()->GetSurfaceBorder(true);
    // Without a first border element there is nothing to draw, and the instances and their caches
    // are not touched.
    if (!border.GetFirst())
        return;
    Application* app = Application::Instance();
    const bool forced = app && app->GetRenderers()->IsForceBadEdges();
    // False only when the preference is on and nothing forces the edges; forcing wins over the
    // preference.
    const bool screenLines =
        !GetPreference<bool>(L"View/Mode", L"show_bad_edges_hidden_lines", false) || forced;
    // The thick variant is given the placement as an argument. The plain one is not, and relies on
    // the model matrix ForEachInstance has loaded. The border belongs to the component's own mesh,
    // hence `ownMeshOnly` at the end.
    ForEachInstance(subPart, context, [&](StlRenderingData&, const MMTransformMatrix& placement) {
        if (screenLines)
            DrawSurfaceBorderThick(context, &border, colour, selectedColour, placement, width);
        else
            DrawSurfaceBorderLines(context, &border, colour, selectedColour);
    }, true);
}

void SubPartRenderer::DrawCenterDot(IRenderingContext* context, SubPart* subPart)
{
    // This pass draws through the device context, so it asks for that instead of a renderer. It
    // makes one dot per sub-part, not one per instance.
    if (!context || !context->GetDC() || !Drawable(subPart))
        return;
    IntegerBox box;
    subPart->GetBoundingBox(box, false, MMTransformMatrix());
    DrawCentreDot(context, box, RGB(255, 255, 255));
}

} // namespace CorvanCore
