#pragma once
// What one frame of the view draws besides the scene's items: the context each pass hands
// its clients, and the layers of the neighbouring tools (locked areas, machine, slices,
// supports, cut preview, labels, coordinate systems, tooling, annotations, mouse modes)
// which those tools register here, since they live above the view or beside it.
#include <cstdint>
#include <functional>
#include <vector>

#include "model/scene/items/ItemInterfaces.h"
#include "model/scene/render/RenderState.h"
#include "model/scene/render/RenderingContext.h"
#include "platform/win/gdi/RasterDC.h"

class CutPreview;

namespace CorvanCore {
class DataSet;
class SectionParameters;
class ViewPoint;
} // namespace CorvanCore

// The context of one pass, filled on the stack. The 3D one binds its clip-plane state to
// the renderer with every plane off and frees it when it goes; the overlay one has a
// state bound to no renderer.
class RenderingContext : public CorvanCore::FixedRenderingContext {
public:
    RenderingContext(IVRender* renderer, IVDisplaySurface* surface, CorvanCore::ViewPoint* viewPoint);
    RenderingContext(CDC* dc, CorvanCore::ViewPoint* viewPoint);
    ~RenderingContext() override;
    RenderingContext(const RenderingContext&) = delete;
    RenderingContext& operator=(const RenderingContext&) = delete;

private:
    CorvanCore::ClipPlaneState m_clipPlaneState;
};

using FrameLayer = std::function<void(CorvanCore::IRenderingContext*, CorvanCore::DataSet*)>;

// The item-box flags of the camera set-up.
enum SceneBoxFlags : uint32_t {
    kSceneBoxSelectedOnly = 0x01,
    kSceneBoxNoPlatformOutline = 0x20,
    kSceneBoxNoMachineExtra = 0x100,
};

struct ViewFrameLayers {
    // The data set's item box with the flags above (the main frame's fitting code); without
    // it the union of the items' own boxes.
    std::function<void(CorvanCore::DataSet*, CorvanCore::IntegerBox&, uint32_t flags)> itemBox;
    // What else the camera takes in; without it the data set's machine platform and its
    // locked areas while they are enabled.
    std::function<void(CorvanCore::DataSet*, CorvanCore::IntegerBox&)> extraBoxes;
    // The document's tooling project reports its special state (tooling quotation).
    std::function<bool()> toolingProjectSpecial;
    // The 3D layers after the items and the machine's locked areas, in order; fast frames
    // skip them. First the machine's own layer, the build preparation and the slice
    // preview; then the cut tool's preview; then label planning, coordinate
    // systems and tooling; the data set's grid and free points; then the rest.
    std::vector<FrameLayer> layers;
    // The 3D layers fast frames draw too, after the items: what the scene must not lose
    // while the camera moves (the supports, from their kept buffers). Each keeps to what
    // it has kept: nothing here may walk the whole scene's meshes per frame.
    std::vector<FrameLayer> everyFrame;
    CutPreview* cutPreview = nullptr;
    std::vector<FrameLayer> layersBeforeGrid;
    std::vector<FrameLayer> layersAfterGrid;
    // Drawn in both passes while "show_orientation_indicator" is set, also in fast frames.
    FrameLayer orientationIndicator;
    // The overlay pass: before the items unless fast (IGES points, the slice overlay), the
    // rulers after the items always (the view's own without a drawer here), then unless
    // fast the annotations, the open cut tool's outlines (on screen only, also while no
    // mouse mode runs) and the active mouse mode.
    std::vector<FrameLayer> overlayBeforeItems;
    FrameLayer rulers;
    std::vector<FrameLayer> annotations;
    FrameLayer cutTool;
    FrameLayer mouseMode;
};

// The background of the preferences' main scene.
COLORREF MainSceneBackground();
// The lights of the preferences on the renderer, lighting on: every 3D drawing of the scene.
void ApplyViewLights(IVRender* renderer);

// The clip plane of a section, normalised; false when the section does not clip.
bool SectionClipPlane(const CorvanCore::SectionParameters& section, double plane[4]);
