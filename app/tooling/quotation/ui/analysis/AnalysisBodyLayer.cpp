/*
 * Draws the body that AnalysisViews currently shows into the 3D view, in the place of the quoted
 * part. InstallAnalysisBodyLayer adds the drawing function to the list of frame layers, and the
 * function decides at each call whether there is something to draw. It changes the renderer's
 * lighting and puts the saved state back before it returns.
 */
#include "tooling/quotation/ui/analysis/AnalysisBodyLayer.h"

#include <memory>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/features/MStlTriangleColors.h"
#include "model/scene/parts/Part.h"
#include "model/scene/render/RenderState.h"
#include "model/scene/render/RenderingContext.h"
#include "render/Render.h"
#include "render/RenderFactory.h"
#include "tooling/quotation/ui/analysis/AnalysisViews.h"
#include "ui/view/CorvanView.h"
#include "ui/view/FrameDrawing.h"

namespace quotation::analysis_ui {

void DrawAnalysisBodyLayer(CorvanCore::IRenderingContext* context, CorvanCore::DataSet*)
{
    AnalysisViews* views = AnalysisViews::Current();
    MStlBase* body = views ? views->ShownBody() : nullptr;
    CorvanCore::Part* part = views ? views->Part() : nullptr;
    IVRender* renderer = context && context->Is3D() ? context->GetRenderer() : nullptr;
    if (!body || !part || !renderer)
        return;
    // Saved before the matrix and the lighting change, and restored on the path without a stream
    // too.
    IVRenderState saved;
    renderer->GetState(saved);
    {
        CorvanCore::ScopedModelMatrix model(context, part->GetTransformation());
        std::unique_ptr<IIVVertexStream<IVVertexPNC>> stream(CreateVertexStream<IVVertexPNC>(renderer, true, false));
        if (stream) {
            renderer->lighting = true;
            renderer->ApplyLightingSwitch();
            stream->BeginTriangles();
            body->ForEachTriangle([&](MStlTriangle* t) {
                const MStlColor own = GetTriangleColor(*body, t);
                // Red is the lowest byte of the colour. The body colour 0x0000C0FF therefore
                // splits into red 255, green 192 and blue 0, with alpha fixed at 255.
                const uint32_t c = ColorsEqual(own, STL_NO_COLOR) ? kBodyColour : uint32_t(own);
                const uint8_t rgba[4] = {uint8_t(c & 0xFF), uint8_t((c >> 8) & 0xFF), uint8_t((c >> 16) & 0xFF), 255};
                IVVertexPNC v[3];
                for (int k = 0; k < 3; ++k)
                    v[k] = IVVertexPNC{{float(t->points[k]->x), float(t->points[k]->y), float(t->points[k]->z)},
                                       {t->normal[0], t->normal[1], t->normal[2]},
                                       {rgba[0], rgba[1], rgba[2], rgba[3]}};
                stream->AddTriangle(v[0], v[1], v[2]);
            });
            stream->End();
        }
    }
    renderer->RestoreState(saved);
    // As after setting the flag above, the restored lighting flag needs this call to be applied.
    renderer->ApplyLightingSwitch();
}

void InstallAnalysisBodyLayer()
{
    using Draw = void (*)(CorvanCore::IRenderingContext*, CorvanCore::DataSet*);
    std::vector<FrameLayer>& layers = CCorvanView::FrameLayers().layers;
    // Function wrappers cannot be compared with each other, so the plain function pointer is taken
    // out of each layer. A layer holding something else gives null and is passed over.
    for (const FrameLayer& layer : layers)
        if (const Draw* target = layer.target<Draw>(); target && *target == &DrawAnalysisBodyLayer)
            return;
    layers.emplace_back(&DrawAnalysisBodyLayer);
}

} // namespace quotation::analysis_ui
