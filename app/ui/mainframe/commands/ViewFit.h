#pragma once
// Redraw requests for the views of the main window and the placing of a data set's camera
// on a box, on the data set's items or on the machine platform. Every command that changes
// something visible ends here, so the requests only set the views' flags and invalidate;
// the views draw at their next paint.
#include <cstdint>
#include <functional>

#include "model/scene/items/ItemInterfaces.h"
#include "platform/win/Types.h"

class CMainFrame;

namespace CorvanCore {
class DataSet;
class DataSetView;
class ViewPoint;
} // namespace CorvanCore

namespace MachineLayer {
class IMachine;
}

namespace ViewFit {

using CorvanCore::IntegerBox;

// Which items and extra boxes a data set's box takes in.
enum BoxFlags : uint32_t {
    kSelectedOnly = 0x01,     // items that cannot be selected count all the same
    kWithInvisible = 0x02,
    kMachineBoxes = 0x10,     // machine items with their platform and build volume
    kNoPlatformOutline = 0x20,
    kNoOverlayLayer = 0x40,
    kNoSupportBoxes = 0x80,
    kNoMachineExtra = 0x100,
};

// Standard view codes.
constexpr int32_t kDefaultView = 7;
constexpr int32_t kPresetView = 5;
// Posted to the main window after its camera took a standard view.
constexpr UINT kCameraChangedMessage = 1267;
// The module whose 2D edit windows show the model as well.
constexpr int32_t kSupportModule = 1;
// The machine kind whose platform always counts.
constexpr int32_t kPlatformMachineKind = 6;

// What the box takes from the machine definitions and the overlay layer. Each answers
// false when it has nothing; the defaults: no machine kind (0), no extra geometry, the
// active machine's platform plate as the outline, no overlay layer.
struct Sources {
    std::function<int32_t()> currentMachineKind;
    // The extra geometry of a current machine of kind 2 or 3.
    std::function<bool(int32_t kind, IntegerBox&)> machineExtraBox;
    std::function<bool(IntegerBox&)> platformOutlineBox;
    std::function<bool(IntegerBox&)> overlayLayerBox;
};
Sources& GetSources();

// Smaller minima and larger maxima; an empty box adds nothing.
void Unite(IntegerBox& box, const IntegerBox& other);

// The active view of the main window; in the support module also the views of its 2D edit
// windows.
void RedrawAllViews();
void RefreshAllViewOverlays();
void RedrawFrameViews(CMainFrame& frame, bool overlaysOnly);

IntegerBox& ComputeDataSetBoundingBox(CorvanCore::DataSet* set, IntegerBox& box, uint32_t flags);
// The platform plate and the build volume, empty without a platform.
IntegerBox ComputeMachineBox(MachineLayer::IMachine* machine);
// The square of the box's space diagonal about its x/y centre, turned about its centre.
void FitViewPointToBox(CorvanCore::ViewPoint& viewPoint, const IntegerBox& box);
// Nothing changes when neither the items nor the data set's machine give a box.
void FitViewPointToDataSet(CorvanCore::DataSet* set, CorvanCore::ViewPoint& viewPoint, uint32_t flags);
void FitViewPointToPlatform(CorvanCore::DataSet* set);
void ZoomActiveViewToFit();
// With the box's depth range and its integer centre.
void ZoomActiveViewToBox(const IntegerBox& box);
void ZoomActiveViewToPlatform();
void ShowStandardView(int32_t code, CorvanCore::DataSetView* view);
void ShowPresetView();
// Standard view 7 unless the active view is in 2D mode.
void ResetActiveView();
// With `onlyWhenSingle` and the reset switch off only a data set of one part is reset.
void ResetViewAfterLoad(bool onlyWhenSingle);

// The view's own fit commands take these fits.
void InstallViewHooks();

// The preference that resets the view after every load.
inline constexpr const wchar_t* kResetChapter = L"View/Mode";
inline constexpr const wchar_t* kResetElement = L"reset_view_after_load";
// The shading the user chose last, in the preference numbering (1 shade, 2 wireframe,
// 3 shade and wire, 4 triangles, 5 bounding box).
inline constexpr const wchar_t* kShadingChapter = L"View/Mode";
inline constexpr const wchar_t* kShadingElement = L"shading_mode";

} // namespace ViewFit
