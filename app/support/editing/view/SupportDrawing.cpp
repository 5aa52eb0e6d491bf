/*
 * Draws the supports of a data set's parts: walls, graphs, selected elements, projection, current
 * surface and base plates. DrawSupportsPass gathers the settings, picks the parts and calls the
 * other drawing functions for each one, then draws the base plates once at the end. In module 1
 * the geometry is written afresh for each full frame, while module 0 and fast frames draw walls
 * and graphs from the SupportRenderer kept for the mesh. The renderer holds one material colour at
 * a time, so each colour is set just before the geometry that uses it. Model matrices and clip
 * planes are scoped objects, so an early return also ends them.
 */
#include "support/editing/view/SupportDrawing.h"

#include <memory>
#include <vector>

#include "document/DocumentHooks.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/ColorRgbHsl.h"
#include "model/scene/items/Material.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/tracking/MStlStorageState.h"
#include "model/scene/parts/Part.h"
#include "model/scene/render/BorderDrawing.h"
#include "model/scene/render/RenderState.h"
#include "model/scene/render/RenderingContext.h"
#include "render/ColorPacking.h"
#include "render/Render.h"
#include "render/RenderFactory.h"
#include "render/VertexStream.h"
#include "support/MSupport.h"
#include "support/MSupportSurface.h"
#include "support/SupportServices.h"
#include "support/editing/view/SupportRenderCache.h"
#include "support/items/ViewParameters.h"
#include "support/items/VolumeSupportBasePlate.h"

namespace SupportGeneration {

namespace {

constexpr const wchar_t* kSupportColours = L"Visualisation/Colors/Support";
// A part drawn as slices shows no supports.
constexpr int32_t kSlicesViewMode = 6;

// Names not listed fall through to red, so "normal_support" and "surface" are both red without
// preferences.
MColor DefaultSupportColour(const wchar_t* name)
{
    // The chapter's defaults, for a program without preferences.
    const std::wstring n = name;
    if (n == L"current_support" || n == L"edges")
        return MColor(1, 1, 0, 1);
    if (n == L"selected_support")
        return MColor(0, 1, 0, 1);
    if (n == L"triangle")
        return MColor(0, 0, 0, 1);
    return MColor(1, 0, 0, 1);
}

uint32_t Packed(const std::array<float, 4>& colour)
{
    return PackColorRGBA(colour.data());
}

// Front and back get the same colour, so a wall looks alike from either side.
void SetColour(IVRender& renderer, const std::array<float, 4>& colour)
{
    renderer.SetMaterialColor(Packed(colour));
    renderer.SetBackMaterialColor(Packed(colour));
}

// A part that does not implement IVisible counts as shown.
bool IsPartShown(CorvanCore::Part* part)
{
    auto* visible = dynamic_cast<CorvanCore::IVisible*>(part);
    return !visible || visible->IsVisible();
}

// A frame's surfaces written afresh into a dynamic stream.
void DrawFresh(IVRender& renderer, const MSupport& support, const SupportFill& fill, bool edges, uint32_t edgeColour)
{
    // The stream lives for this one call. If none can be created, this share of the geometry is
    // left out and the frame goes on.
    std::unique_ptr<IIVVertexStream<IVVertexPN>> stream(CreateVertexStream<IVVertexPN>(&renderer, true, false));
    if (!stream)
        return;
    // The edge settings go on the stream before any geometry is written to it.
    stream->wire = edges;
    stream->wireColour = edgeColour;
    FillSupportGeometry(*stream, support, fill);
}

// Plates are drawn once per frame in scene position; the pass only skips plates that are no
// longer wanted (removing them belongs to the edit that made them unwanted).
void DrawBasePlates(IVRender& renderer, CorvanCore::DataSet* set, const ViewParameters& view)
{
    std::vector<VolumeSupportBasePlate*> plates;
    // The collecting call comes first because it fills the list. A count of zero returns here,
    // which is what lets plates.front() be used below.
    if (CollectVolumeSupportBasePlates(set, plates) == 0 || !VolumeSupportBasePlatesWanted(set))
        return;
    std::unique_ptr<IIVVertexStream<IVVertexPN>> stream(CreateVertexStream<IVVertexPN>(&renderer, true, false));
    if (!stream)
        return;
    SetColour(renderer, SupportColour(L"normal_support", view));
    stream->BeginTriangles();
    // No model matrix is set, so the mesh points are used as scene coordinates. The return inside
    // the lambda skips just the one triangle with a missing point, and the three corners share the
    // facet normal, which gives flat shading.
    plates.front()->GetMesh().ForEachTriangle([&](MStlTriangle* t) {
        if (!t->points[0] || !t->points[1] || !t->points[2])
            return;
        IVVertexPN v[3];
        for (int i = 0; i < 3; ++i)
            v[i] = IVVertexPN{{float(t->points[i]->x), float(t->points[i]->y), float(t->points[i]->z)},
                              {t->normal[0], t->normal[1], t->normal[2]}};
        stream->AddTriangle(v[0], v[1], v[2]);
    });
    stream->End();
}

// The current surface of a selected part over the part: its triangles as a filled highlight
// (with HighlightSurface in every module, else in the support module unless it is drawn as
// its border), or its border as lines, cut by the section planes with AutoSelection. Only
// for meshes in standard storage, whose triangles the surface refers to.
void DrawCurrentSurface(CorvanCore::IRenderingContext* context, CorvanCore::Part& part, const ViewParameters& view,
                        const SupportPassSettings& settings)
{
    // The context is used without a null test, so callers must have checked it, as
    // DrawSupportsPass does.
    IVRender* renderer = context->GetRenderer();
    MStlBase* mesh = part.GetStl();
    const MSupport* support = mesh ? SupportAttachment::Get(mesh)->support : nullptr;
    MSupportSurface* surface = support ? support->currentSurface : nullptr;
    if (!renderer || !part.IsSelected() || !surface || mesh->GetStorageState() != MStlStorageState::Standard)
        return;
    const bool highlight = view.highlightSurface;
    // With highlightSurface set, neither the module nor the ShowSurface flag matters. Without it,
    // both module 1 and the flag are needed.
    if (!highlight && (settings.module != 1 || !(view.displayFlags & ViewParameters::ShowSurface)))
        return;
    const std::array<float, 4> colour = SupportColour(L"surface", view);
    CorvanCore::ScopedModelMatrix model(context, part.GetTransformation());
    if (!highlight && (view.displayFlags & ViewParameters::SurfaceAsOutline)) {
        // The clip planes cover just the border lines; the filled highlight below is drawn without
        // them.
        CorvanCore::ScopedClipPlanes clip(context->GetClipPlaneState(),
                                          (view.displayFlags & ViewParameters::SectionCut) != 0);
        // The border must be brought up to date before DrawBorderLines reads it.
        surface->EnsureBorder();
        CorvanCore::DrawBorderLines(context, &surface->border, colour.data());
        return;
    }
    std::unique_ptr<IIVVertexStream<IVVertexPN>> stream(CreateVertexStream<IVVertexPN>(renderer, true, false));
    if (!stream)
        return;
    SetColour(*renderer, colour);
    FillSurfaceTriangles(*stream, *surface);
}

} // namespace

// A null context, a part without a mesh or support, or a support without a current surface draws
// nothing. DrawSupportsPass calls this right after RenderSupport and inside the same clip scope,
// so the highlight is cut by the section planes like the walls.
void HighlightSelectedElements(CorvanCore::IRenderingContext* context, CorvanCore::Part& part,
                               const ViewParameters& view)
{
    IVRender* renderer = context ? context->GetRenderer() : nullptr;
    const MSupport* support = part.GetStl() ? SupportAttachment::Get(part.GetStl())->support : nullptr;
    if (!renderer || !support || !support->currentSurface)
        return;
    CorvanCore::ScopedModelMatrix model(context, part.GetTransformation());
    std::unique_ptr<IIVVertexStream<IVVertexPN>> stream(CreateVertexStream<IVVertexPN>(renderer, true, false));
    if (!stream)
        return;
    SetColour(*renderer, SupportColour(L"selected_support", view));
    FillSelectedElements(*stream, *support->currentSurface);
}

// Reads the preference at each call, so a changed colour shows in the next frame drawn.
MColor SupportPreferenceColour(const wchar_t* name)
{
    return CorvanCore::GetPreference<MColor>(kSupportColours, name, DefaultSupportColour(name));
}

// The alpha of the preference is ignored. It comes from the Transparent flag alone: 0.5 when set,
// otherwise 1.
std::array<float, 4> SupportColour(const wchar_t* name, const ViewParameters& view)
{
    const MColor c = SupportPreferenceColour(name);
    const float alpha = (view.displayFlags & ViewParameters::Transparent) ? 0.5f : 1.0f;
    return {c.red, c.green, c.blue, alpha};
}

// Takes a tenth off the lightness and keeps hue, saturation and alpha: a grey of 0.5 becomes 0.45,
// and black stays black. Note the order h, l, s in both calls.
std::array<float, 4> DarkerShade(const std::array<float, 4>& colour)
{
    CorvanCore::ColorRgbHsl hsl(colour[0], colour[1], colour[2]);
    float h = 0, l = 0, s = 0;
    hsl.GetHsl(h, l, s);
    hsl.SetHsl(h, l * 0.9f, s);
    return {hsl.red, hsl.green, hsl.blue, colour[3]};
}

// Has two paths: module 1 on a full frame tells the current surface from the others by colour, and
// everything else draws all walls from the cache in the normal colour.
void RenderSupport(CorvanCore::IRenderingContext* context, CorvanCore::Part* part, const ViewParameters& view,
                   const SupportPassSettings& settings)
{
    IVRender* renderer = context ? context->GetRenderer() : nullptr;
    if (!renderer || !part || !IsPartShown(part) || (view.displayFlags & ViewParameters::Hidden))
        return;
    MStlBase* mesh = part->GetStl();
    MSupport* support = mesh ? SupportAttachment::Get(mesh)->support : nullptr;
    if (!support)
        return;
    const std::array<float, 4> normal = SupportColour(L"normal_support", view);
    const std::array<float, 4> current = SupportColour(L"current_support", view);
    const bool edges = (view.displayFlags & ViewParameters::ShadedTriangles) != 0;
    const uint32_t edgeColour = Packed(SupportColour(L"triangle", view));

    CorvanCore::ScopedModelMatrix model(context, part->GetTransformation());
    // A fast frame takes the cached path below even in module 1, which avoids rewriting the
    // geometry.
    if (settings.module == 1 && !settings.fast) {
        SetColour(*renderer, current);
        // Each group is drawn twice, with the last SupportFill flag false in the plain colour and
        // then true in the darker shade. Both runs are needed for the whole group.
        DrawFresh(*renderer, *support, SupportFill{SupportFill::CurrentOnly, false, false}, edges, edgeColour);
        SetColour(*renderer, DarkerShade(current));
        DrawFresh(*renderer, *support, SupportFill{SupportFill::CurrentOnly, false, true}, edges, edgeColour);
        SetColour(*renderer, normal);
        // When showAllSurfaces is off, the other surfaces are limited to the shown ones.
        DrawFresh(*renderer, *support, SupportFill{SupportFill::OthersOnly, !settings.showAllSurfaces, false}, edges,
                  edgeColour);
        SetColour(*renderer, DarkerShade(normal));
        DrawFresh(*renderer, *support, SupportFill{SupportFill::OthersOnly, !settings.showAllSurfaces, true}, edges,
                  edgeColour);
        // The graphs: every surface's in the normal colour when all are shown, then the shown
        // surfaces' in the current colour over them.
        if (SupportRenderer* cached = GetSupportRenderer(mesh, true)) {
            // The walls are already drawn here, so a missing cached renderer costs only the
            // graphs.
            if (settings.showAllSurfaces) {
                SetColour(*renderer, normal);
                cached->DrawGraphs(*renderer, *support, false);
            }
            // Drawn second so that the current colour ends up over the normal one.
            SetColour(*renderer, current);
            cached->DrawGraphs(*renderer, *support, true);
        }
        return;
    }
    // Unlike the path above, this one has nothing to draw without the cached renderer, so it gives
    // up.
    SupportRenderer* cached = GetSupportRenderer(mesh, true);
    if (!cached)
        return;
    SetColour(*renderer, normal);
    cached->DrawCached(*renderer, *support, false, edges, edgeColour);
    SetColour(*renderer, DarkerShade(normal));
    cached->DrawCached(*renderer, *support, true, edges, edgeColour);
    // The darker shade is still set from the walls, so the normal colour has to be put back for
    // the graphs.
    SetColour(*renderer, normal);
    cached->DrawGraphs(*renderer, *support, false);
}

// Needs the ShowProjectedSupport flag, and Hidden overrides it. The colour is the "edges" one, not
// that of the walls.
void DrawProjectedSupport(CorvanCore::IRenderingContext* context, CorvanCore::Part& part, const ViewParameters& view,
                          const SupportPassSettings& settings)
{
    IVRender* renderer = context ? context->GetRenderer() : nullptr;
    const MSupport* support = part.GetStl() ? SupportAttachment::Get(part.GetStl())->support : nullptr;
    if (!renderer || !support || (view.displayFlags & ViewParameters::Hidden) ||
        !(view.displayFlags & ViewParameters::ShowProjectedSupport))
        return;
    CorvanCore::ScopedModelMatrix model(context, part.GetTransformation());
    SetColour(*renderer, SupportColour(L"edges", view));
    // Every surface in the standard module, kept like the walls; in the support module the
    // shown ones (or all of them) written afresh.
    if (settings.module == 0) {
        // Without a cached renderer nothing is drawn; module 0 does not fall back to a fresh
        // stream.
        if (SupportRenderer* cached = GetSupportRenderer(part.GetStl(), true))
            cached->DrawCachedProjection(*renderer, *support);
        return;
    }
    std::unique_ptr<IIVVertexStream<IVVertexPN>> stream(CreateVertexStream<IVVertexPN>(renderer, true, false));
    if (!stream)
        return;
    SupportFill fill;
    // The other fields keep their defaults, so just the choice between shown and all surfaces
    // follows the settings.
    fill.shownOnly = !settings.showAllSurfaces;
    FillProjectedSupport(*stream, *support, fill);
}

// Collects the settings from the running program and passes them on. Callers that already have
// settings use the other overload directly.
void DrawSupportsPass(CorvanCore::IRenderingContext* context, CorvanCore::DataSet* set)
{
    SupportPassSettings settings;
    settings.module = DocumentHooks::GetApplicationHost().GetActiveModuleNumber();
    settings.showAllSurfaces = CorvanCore::GetPreference<bool>(L"Module_Settings/Support", L"ShowViewAllSupports", false);
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    // Without an application object the frame counts as a full one.
    settings.fast = application && application->GetRenderSettings().fastFrame;
    DrawSupportsPass(context, set, settings);
}

// A null set means the active support data set. Modules other than 0 and 1 draw no supports, nor
// does a set without view parameters.
void DrawSupportsPass(CorvanCore::IRenderingContext* context, CorvanCore::DataSet* set,
                      const SupportPassSettings& settings)
{
    set = set ? set : ActiveSupportDataSet();
    IVRender* renderer = context ? context->GetRenderer() : nullptr;
    if (!set || !renderer || (settings.module != 0 && settings.module != 1))
        return;
    const ViewParameters* found = GetViewParameters(set);
    if (!found)
        return;
    // A copy: nothing the drawing calls may replace the set under us.
    const ViewParameters view = *found;
    if (view.displayFlags & ViewParameters::Hidden)
        return;
    bool drewAny = false;
    for (CorvanCore::IDataItem* item : set->GetItems()) {
        // Items that are not parts give null and are skipped. In module 1 just the selected parts
        // are drawn, in module 0 selection does not matter.
        auto* part = dynamic_cast<CorvanCore::Part*>(item);
        if (!part || (settings.module == 1 && !part->IsSelected()))
            continue;
        MStlBase* mesh = part->GetStl();
        if (!mesh || !SupportAttachment::Get(mesh)->support)
            continue;
        // A part without a material counts as not sliced and is drawn.
        if (CorvanCore::PartMaterial* material = CorvanCore::GetOrCreatePartMaterial(*part);
            material && material->GetViewMode() == kSlicesViewMode)
            continue;
        {
            // The braces end the clipping before the projection and the current surface are drawn;
            // the latter sets its own clip planes where it needs them.
            CorvanCore::ScopedClipPlanes clip(context->GetClipPlaneState(),
                                              (view.displayFlags & ViewParameters::SectionCut) != 0);
            RenderSupport(context, part, view, settings);
            if (settings.module == 1 && !settings.fast)
                HighlightSelectedElements(context, *part, view);
        }
        // Set before the test for a fast frame, so that the base plates are drawn on fast frames
        // too.
        drewAny = true;
        // Fast frames leave out the projection and the current surface.
        if (settings.fast)
            continue;
        DrawProjectedSupport(context, *part, view, settings);
        DrawCurrentSurface(context, *part, view, settings);
    }
    // Waits until the loop has ended, so the plates are drawn once however many parts there are,
    // and no part's model matrix is in force.
    if (drewAny)
        DrawBasePlates(*renderer, set, view);
}

} // namespace SupportGeneration
