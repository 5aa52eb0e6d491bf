/*
 * Works out integer boxes around a data set's items, its machine and extra geometry, places the
 * view point on them and asks the views to redraw. ComputeDataSetBoundingBox gathers the box from
 * the items and the Sources functions, FitViewPointToDataSet falls back on the machine when that
 * box is empty, and FitViewPointToBox sets window and centre. The FitViewPoint functions leave the
 * redraw to their caller, while the Zoom functions request it themselves. A box holds six
 * integers, minimum and maximum for x, then y, then z.
 */
#include "ui/mainframe/commands/ViewFit.h"

#include <cmath>

#include "kernel/mesh/core/MStlBase.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/database/DataSetView.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/ViewPoint.h"
#include "model/scene/items/MachineLayer.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CDocView.h"
#include "platform/mfc/CWinApp.h"
#include "support/MSupport.h"
#include "ui/mainframe/MainFrame.h"
#include "ui/view/CorvanView.h"

namespace ViewFit {

namespace {

using CorvanCore::DataSet;
using CorvanCore::DataSetView;

// Null when there is no main window or it is of another type; callers take that as nothing to do.
CMainFrame* MainFrame() { return dynamic_cast<CMainFrame*>(AfxGetMainWnd()); }

DataSetView* ActiveView()
{
    CMainFrame* frame = MainFrame();
    return frame ? dynamic_cast<DataSetView*>(frame->GetActiveView()) : nullptr;
}

void PostCameraChanged()
{
    if (CMainFrame* frame = MainFrame(); frame && frame->m_hWnd)
        ::PostMessageW(frame->m_hWnd, kCameraChangedMessage, 0, 0);
}

bool MeshBox(MStlBase& mesh, IntegerBox& box)
{
    // A mesh without points has no extent: its limits are not read and the box keeps what it held.
    if (mesh.CountPoints() == 0)
        return false;
    box = IntegerBox(int32_t(mesh.GetBoundingBoxMinX()), int32_t(mesh.GetBoundingBoxMaxX()),
                     int32_t(mesh.GetBoundingBoxMinY()), int32_t(mesh.GetBoundingBoxMaxY()),
                     int32_t(mesh.GetBoundingBoxMinZ()), int32_t(mesh.GetBoundingBoxMaxZ()));
    return true;
}

// Stands in for the outline when Sources has no platformOutlineBox. It takes the active machine of
// the application's database, which need not be the machine of the data set being fitted.
bool ActivePlatformPlate(IntegerBox& box)
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    MachineLayer::IMachine* machine =
        application ? MachineLayer::GetActiveMachine(application->GetDatabase()) : nullptr;
    return machine && MeshBox(machine->GetPlatformMesh(true), box);
}

void AddSupportBox(CorvanCore::Part& part, IntegerBox& box)
{
    MStlBase* mesh = part.GetStl();
    MSupport* support = mesh ? SupportAttachment::Get(mesh)->support : nullptr;
    if (!support)
        return;
    IntegerBox own;
    // The three minima go first and the three maxima after them, while IntegerBox stores the pair
    // of each axis together, hence the index order 0, 2, 4, 1, 3, 5.
    support->ExtendBox(own[0], own[2], own[4], own[1], own[3], own[5]);
    Unite(box, own);
}

// An item without the visibility interface counts as visible. Both tests must pass: flags 0 takes
// visible items whether selected or not, and 0x03 takes hidden ones too, but drops those that are
// selectable and not selected.
bool Counts(CorvanCore::IDataItem* item, uint32_t flags)
{
    if (!(flags & kWithInvisible))
        if (auto* visible = dynamic_cast<CorvanCore::IVisible*>(item); visible && !visible->IsVisible())
            return false;
    if (flags & kSelectedOnly)
        if (auto* selectable = dynamic_cast<CorvanCore::ISelectable*>(item); selectable && !selectable->IsSelected())
            return false;
    return true;
}

// The square of the box's space diagonal about its x/y centre, in doubles: extents and
// sums of 32-bit corners do not fit 32 bits.
void PlaceWindow(CorvanCore::ViewPoint& viewPoint, const IntegerBox& box) { viewPoint.FitBox(box); }

MMPoint3d<double> FloatCentre(const IntegerBox& box)
{
    // The half is kept: corners 1 and 4 give 2.5, where ZoomActiveViewToBox gives 2.
    return MMPoint3d<double>((double(box[0]) + box[1]) / 2, (double(box[2]) + box[3]) / 2,
                             (double(box[4]) + box[5]) / 2);
}

} // namespace

// Expects a non-empty box and does not test it; the callers here check IsNonEmpty first.
void FitViewPointToBox(CorvanCore::ViewPoint& viewPoint, const IntegerBox& box)
{
    PlaceWindow(viewPoint, box);
    viewPoint.SetCenter(FloatCentre(box));
}

void InstallViewHooks()
{
    CorvanViewHooks& hooks = CCorvanView::Hooks();
    // With itemBox the flags add up to 0x160, which drops the outline, the overlay layer and the
    // machine extra; support boxes still count, and so does the outline for machine kind 6.
    hooks.fitViewPointToDataSet = [](DataSet* set, bool itemBox) {
        if (set)
            FitViewPointToDataSet(set, set->GetViewPoint(),
                                  itemBox ? kNoPlatformOutline | kNoOverlayLayer | kNoMachineExtra : 0);
    };
    hooks.fitViewPointToBox = [](DataSet* set, const IntegerBox& box) {
        if (set && box.IsNonEmpty())
            FitViewPointToBox(set->GetViewPoint(), box);
    };
}

Sources& GetSources()
{
    // One shared instance, returned for writing so that callers can fill in the functions. Each
    // function is tested before its call, because calling an empty std::function throws.
    static Sources sources;
    return sources;
}

void Unite(IntegerBox& box, const IntegerBox& other)
{
    box.Unite(other);
}

void RedrawFrameViews(CMainFrame& frame, bool overlaysOnly)
{
    auto request = [overlaysOnly](DataSetView* view) {
        if (!view)
            return;
        if (overlaysOnly)
            view->RequestOverlayRedraw();
        else
            view->RequestRedraw();
    };
    request(dynamic_cast<DataSetView*>(frame.GetActiveView()));
    if (MainFrameHooks::FrameHost().GetModule() != kSupportModule)
        return;
    // A missing tool window, or one that is no DataSetView, becomes null in the cast and is
    // skipped by the lambda.
    for (FrameToolWindow slot : {FrameToolWindow::SupportEdit2D, FrameToolWindow::VolumeEdit2D})
        request(dynamic_cast<DataSetView*>(frame.GetToolWindow(slot)));
}

void RedrawAllViews()
{
    if (CMainFrame* frame = MainFrame())
        RedrawFrameViews(*frame, false);
}

void RefreshAllViewOverlays()
{
    if (CMainFrame* frame = MainFrame())
        RedrawFrameViews(*frame, true);
}

IntegerBox ComputeMachineBox(MachineLayer::IMachine* machine)
{
    IntegerBox box;
    if (!machine)
        return box;
    IntegerBox plate, volume;
    // The plate decides: a machine with a build volume but an empty platform mesh gives an empty
    // box, and its volume is not asked for.
    if (!MeshBox(machine->GetPlatformMesh(true), plate))
        return box;
    MachineLayer::GetEnvelopeBox(volume, machine);
    Unite(box, plate);
    Unite(box, volume);
    return box;
}

// Fills the caller's box and returns that same box. A null set is allowed: the items are skipped
// and only the machine extra, the outline and the overlay layer can add to it.
IntegerBox& ComputeDataSetBoundingBox(DataSet* set, IntegerBox& box, uint32_t flags)
{
    box.SetEmpty();
    const Sources& sources = GetSources();
    // Used twice below: kinds 2 and 3 may add the extra geometry, and kind 6 makes the outline
    // count in spite of its flag.
    const int32_t kind = sources.currentMachineKind ? sources.currentMachineKind() : 0;
    IntegerBox extra;
    if (!(flags & kNoMachineExtra) && (kind == 2 || kind == 3) && sources.machineExtraBox &&
        sources.machineExtraBox(kind, extra))
        Unite(box, extra);
    if (set) {
        for (CorvanCore::IDataItem* item : set->GetItems()) {
            if (!item || !Counts(item, flags))
                continue;
            // A machine leaves the loop here with or without kMachineBoxes, so it never gets into
            // the box through its IBoundingBox interface.
            if (auto* machine = dynamic_cast<MachineLayer::IMachine*>(item)) {
                if (flags & kMachineBoxes)
                    Unite(box, ComputeMachineBox(machine));
                continue;
            }
            auto* part = dynamic_cast<CorvanCore::Part*>(item);
            if (part && !(flags & kNoSupportBoxes))
                AddSupportBox(*part, box);
            if (auto* bounded = dynamic_cast<CorvanCore::IBoundingBox*>(item)) {
                IntegerBox own;
                bounded->GetBoundingBox(own, false, MMTransformMatrix());
                Unite(box, own);
            }
        }
    }
    IntegerBox outline;
    // With flag 0x20 set, kind 6 still takes the outline and kind 2 does not. When it does not
    // count, no outline source is asked.
    const bool outlineCounts = !(flags & kNoPlatformOutline) || kind == kPlatformMachineKind;
    if (outlineCounts && (sources.platformOutlineBox ? sources.platformOutlineBox(outline) : ActivePlatformPlate(outline)))
        Unite(box, outline);
    IntegerBox overlay;
    if (!(flags & kNoOverlayLayer) && sources.overlayLayerBox && sources.overlayLayerBox(overlay))
        Unite(box, overlay);
    return box;
}

void FitViewPointToDataSet(DataSet* set, CorvanCore::ViewPoint& viewPoint, uint32_t flags)
{
    IntegerBox box;
    ComputeDataSetBoundingBox(set, box, flags);
    // The items, outline and overlay gave nothing, so the set's own machine is tried;
    // kMachineBoxes is not needed for this.
    if (!box.IsNonEmpty())
        if (MachineLayer::IMachine* machine = MachineLayer::GetMachine(set))
            box = ComputeMachineBox(machine);
    if (box.IsNonEmpty())
        FitViewPointToBox(viewPoint, box);
}

void FitViewPointToPlatform(DataSet* set)
{
    if (!set)
        return;
    CorvanCore::ViewPoint& viewPoint = set->GetViewPoint();
    // The standard view comes first, so the window and centre of the fit are the last to be
    // written.
    viewPoint.SetStandardView(kDefaultView);
    // Posted rather than sent: the main window handles it from its message loop, when the fit
    // below is done.
    PostCameraChanged();
    IntegerBox box;
    if (MachineLayer::IMachine* machine = MachineLayer::GetMachine(set))
        box = ComputeMachineBox(machine);
    // The machine's box leaves the items out, so parts lying beside the platform do not widen the
    // window; only the fallback takes them in.
    if (box.IsNonEmpty())
        FitViewPointToBox(viewPoint, box);
    else
        FitViewPointToDataSet(set, viewPoint, 0);
}

void ZoomActiveViewToFit()
{
    DataSetView* view = ActiveView();
    DataSet* set = view ? view->GetDataSet() : nullptr;
    if (!set)
        return;
    FitViewPointToDataSet(set, set->GetViewPoint(), 0);
    view->RequestRedraw();
}

void ZoomActiveViewToBox(const IntegerBox& box)
{
    DataSetView* view = ActiveView();
    if (!view || !view->GetDataSet())
        return;
    CorvanCore::ViewPoint& viewPoint = view->GetViewPoint();
    PlaceWindow(viewPoint, box);
    // FitViewPointToBox sets no depth range, so this function places the window itself and adds
    // the z limits.
    viewPoint.SetDepthRange(box[4], box[5]);
    // The sum is made in 64 bits, as two large corners would overflow 32. The integer division
    // drops the half towards zero: 1 and 4 give 2, -4 and -1 give -2.
    auto middle = [&box](int axis) { return double((int64_t(box[2 * axis]) + box[2 * axis + 1]) / 2); };
    viewPoint.SetCenter(MMPoint3d<double>(middle(0), middle(1), middle(2)));
    view->RequestRedraw();
}

void ZoomActiveViewToPlatform()
{
    DataSetView* view = ActiveView();
    if (!view || !view->GetDataSet())
        return;
    FitViewPointToPlatform(view->GetDataSet());
    view->RequestRedraw();
}

// Turns the camera without fitting it to a box. Without a view or data set no message is posted
// either.
void ShowStandardView(int32_t code, DataSetView* view)
{
    if (!view || !view->GetDataSet())
        return;
    view->GetViewPoint().SetStandardView(code);
    PostCameraChanged();
    view->RequestRedraw();
}

void ShowPresetView() { ShowStandardView(kPresetView, ActiveView()); }

void ResetActiveView()
{
    DataSetView* view = ActiveView();
    if (!view || !view->GetDataSet() || view->Is2DViewMode())
        return;
    view->GetViewPoint().SetStandardView(kDefaultView);
    view->RequestRedraw();
}

void ResetViewAfterLoad(bool onlyWhenSingle)
{
    // The preference is read only when onlyWhenSingle is set. If it is off, the part count
    // decides: one part resets, while none or two keep the camera.
    bool reset = !onlyWhenSingle || CorvanCore::GetPreference<bool>(kResetChapter, kResetElement, false);
    if (!reset) {
        CorvanCore::Application* application = CorvanCore::Application::Instance();
        DataSet* active = application ? application->GetDatabase()->GetActiveDataSet() : nullptr;
        reset = active && DataSet::CountParts(active, false) == 1;
    }
    if (!reset)
        return;
    // In 2D mode this call changes nothing, but the fit after it still runs.
    ResetActiveView();
    ZoomActiveViewToFit();
}

} // namespace ViewFit
