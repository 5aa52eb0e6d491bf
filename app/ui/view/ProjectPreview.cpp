/*
 * Draws items into a small picture in two passes and registers that drawing with the project
 * files. The first pass renders into an off-screen software surface, which is then copied to the
 * target; the second lets the same items draw straight onto the target with GDI. A private copy of
 * the view point supplies the camera to both passes. Scoped helpers hold the renderer, the parts'
 * view modes and the surface attachment, so their declaration order determines the clean-up order.
 */
#include "ui/view/ProjectPreview.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

#include "document/project/ProjectFile.h"
#include "model/scene/database/ViewPoint.h"
#include "model/scene/items/ItemInterfaces.h"
#include "model/scene/items/Material.h"
#include "model/scene/parts/Part.h"
#include "model/scene/render/RenderState.h"
#include "render/Render.h"
#include "render/RenderFactory.h"
#include "render/soft/DisplaySurfaceSoft.h"
#include "ui/view/FrameDrawing.h"

namespace {

constexpr int kPreviewSize = 128;
// Grey, 0.75 in each channel.
constexpr uint32_t kPreviewGrey = 0x00BFBFBFu;
// The view mode the items are drawn in.
constexpr int32_t kShaded = 1;

// The off-screen renderer for a scope.
struct OffscreenRenderer {
    IVRender* renderer = AcquireOffscreenRenderer();
    ~OffscreenRenderer()
    {
        if (renderer)
            ReleaseOffscreenRenderer();
    }
};

// Every part in the view mode of the preview while it is drawn, its own afterwards.
struct ShadedWhileDrawn {
    // Holds plain pointers, so the materials must outlive this object.
    std::vector<std::pair<CorvanCore::PartMaterial*, int32_t>> saved;
    explicit ShadedWhileDrawn(const std::vector<CorvanCore::IDataItem*>& items)
    {
        for (CorvanCore::IDataItem* item : items)
            if (auto* part = dynamic_cast<CorvanCore::Part*>(item))
                if (CorvanCore::PartMaterial* material = CorvanCore::GetOrCreatePartMaterial(*part)) {
                    saved.emplace_back(material, material->GetViewMode());
                    material->SetViewMode(kShaded);
                }
    }
    ~ShadedWhileDrawn()
    {
        for (auto& [material, mode] : saved)
            material->SetViewMode(mode);
    }
};

// The depth range of the items as the camera turns them.
void FitDepth(CorvanCore::ViewPoint& camera, const std::vector<CorvanCore::IDataItem*>& items)
{
    // The range starts inverted, so the first corner replaces both ends and an untouched range can
    // be recognised afterwards.
    double zMin = std::numeric_limits<double>::max(), zMax = -std::numeric_limits<double>::max();
    const MMTransformMatrix& rotation = camera.GetRotationMatrix();
    for (CorvanCore::IDataItem* item : items) {
        auto* bounded = dynamic_cast<CorvanCore::IBoundingBox*>(item);
        CorvanCore::IntegerBox box;
        // The comma expression fills the box before testing it; an empty box would otherwise add
        // meaningless corners to the range.
        if (!bounded || (bounded->GetBoundingBox(box, false, MMTransformMatrix()), !box.IsNonEmpty()))
            continue;
        // The bits of the corner number pick one bound per axis: corner 5, binary 101, takes
        // box[1], box[2] and box[5].
        for (int corner = 0; corner < 8; ++corner) {
            MMPoint3d<double> turned;
            rotation.Transform(turned, MMPoint3d<double>(box[corner & 1], box[2 + (corner >> 1 & 1)],
                                                         box[4 + (corner >> 2 & 1)]),
                               false);
            zMin = std::min(zMin, turned.z);
            zMax = std::max(zMax, turned.z);
        }
    }
    // Still inverted when no item had a usable box; the camera then keeps the depth range it came
    // with.
    if (zMin <= zMax)
        camera.SetDepthRange(zMin, zMax);
}

void DrawEach(const std::vector<CorvanCore::IDataItem*>& items, CorvanCore::IRenderingContext& context)
{
    for (CorvanCore::IDataItem* item : items)
        if (auto* renderable = dynamic_cast<CorvanCore::IRenderable*>(item))
            renderable->Render(&context);
}

} // namespace

void DrawProjectPreview(HDC dc, const std::vector<CorvanCore::IDataItem*>& items, const CorvanCore::ViewPoint& viewPoint)
{
    // Declared before the surface, so the renderer is released only after the surface has been
    // destroyed.
    OffscreenRenderer offscreen;
    IVRender* renderer = offscreen.renderer;
    IVDisplaySurfaceSoft surface;
    CDC target(dc);
    if (!renderer || !surface.CreateBuffers(kPreviewSize, kPreviewSize) || !renderer->Attach(&surface, &target))
        return;
    CorvanCore::ViewPoint camera = viewPoint;
    FitDepth(camera, items);
    // Stays in force through the overlay pass too, and puts the modes back on leaving the
    // function.
    ShadedWhileDrawn shaded(items);
    {
        // Declared ahead of the rendering context, so the context frees its clip planes while the
        // renderer is still attached; the detach follows, before the surface is presented.
        struct Detach {
            IVRender* renderer;
            ~Detach() { renderer->Detach(); }
        } detach{renderer};
        surface.Clear(MainSceneBackground(), true, true);
        CorvanCore::LoadViewPointMatrices(renderer, camera, MMTransformMatrix());
        ApplyViewLights(renderer);
        renderer->SetMaterialColor(kPreviewGrey);
        RenderingContext context(renderer, &surface, &camera);
        DrawEach(items, context);
    }
    // Must precede the overlay pass, since copying the surface later would paint over what the
    // items drew with GDI.
    surface.Present(&target);
    RenderingContext overlay(&target, &camera);
    DrawEach(items, overlay);
}

void InstallViewServices()
{
    ProjectFileSlots& slots = GetProjectFileSlots();
    slots.previewRenderer = &DrawProjectPreview;
    slots.previewBackground = &MainSceneBackground;
}
