// The view's own commands and update rules, bound by id on its command dispatcher: the
// standard views, zooming and fitting, the navigation and select modes, the display switches,
// the marking tools' update rules, and the ids whose handlers other tools own.
#include <cmath>
#include <initializer_list>
#include <type_traits>

#include "document/StatusMessages.h"
#include "document/commands/CommandReasons.h"
#include "fixtures/items/MFBasePlate.h"
#include "fixtures/items/MFBeam.h"
#include "model/operations/undo/LogUtilities.h"
#include "model/operations/undo/UndoableAction.h"
#include "model/scene/core/Application.h"
#include "model/scene/items/MachineLayer.h"
#include "model/scene/core/IMouseManager.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/SectionData.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/StlMarking.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/CWinApp.h"
#include "ui/view/CorvanView.h"
#include "ui/view/ViewCommandSupport.h"

namespace {

constexpr const wchar_t* kNoMarked = L"no marked triangles";

using CorvanCore::IMouseManager;
namespace Modes = CorvanCore::MouseModes;
using namespace viewcommands;

// The main frame updates its camera-dependent controls.
constexpr UINT WM_FRAME_CAMERA_CHANGED = WM_USER + 243;
constexpr UINT kStatusFit = 35988;
constexpr UINT kStatusIsoView = 35982;
constexpr UINT kStatusSectionView = 35983;

constexpr int kIsoView = 7;
// The section mode's sub-kind that picks the triangle to look at.
constexpr int kPerpendicularPick = 4;
// Both module codes are compared with ApplicationMode(), which gives 0 when its hook is not set;
// without the hook neither module counts as active.
constexpr int kToolingMode = 2;
constexpr int kToolingQuotationMode = 6;
constexpr UINT kStoredSlicesWarning = 41433;
constexpr UINT kPickAndPlaceStatus = 41480;
constexpr int32_t kCoordinateSystemVisibility = 258;

// The display switches, each in the chapter that declares it.
constexpr wchar_t kDisplayChapter[] = L"Visualisation/General";
// These are named arrays because ToggleSwitch and UpdateSwitch take the chapter and the name as
// template arguments, and a string literal cannot be one.
constexpr wchar_t kCoordinateSystem[] = L"show_coordinate_system";
constexpr wchar_t kOrientationIndicator[] = L"show_orientation_indicator";
constexpr wchar_t kRulersChapter[] = L"Visualisation/Rulers";
constexpr wchar_t kRulers[] = L"show";
constexpr wchar_t kOtherChapter[] = L"General/Other";
constexpr wchar_t kPartsScene[] = L"part_scene_visible";

// Null without an application, so callers test it before use. The pointer leads into the
// application's own settings: a write through it changes them directly.
CorvanCore::RenderSettings* RenderSettings()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    return application ? &application->GetRenderSettings() : nullptr;
}

MachineLayer::IMachine* ActiveMachine()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    return application ? MachineLayer::GetActiveMachine(application->GetDatabase()) : nullptr;
}

// A machine shows a platform when its definition has one of its own or an area to plate.
bool HasPlatformToShow(const MachineLayer::IMachine& machine)
{
    return machine.GetMachineDefinition().GetPlatform().GetPlatformMesh() || MachineLayer::GetPlatformArea(&machine) > 0;
}


// The status texts of the standard views, by view code.
UINT StandardViewText(int code)
{
    switch (code) {
    case 1: return 35980;
    case 2: return 35981;
    case 3: return 35977;
    case 4: return 35978;
    case 5: return 35976;
    case 6: return 35979;
    // Codes 7 to 14 end here and share the iso text; they are the views that RegisterViewCommands
    // binds together with UpdateUnless2D.
    default: return kStatusIsoView;
    }
}

} // namespace

bool viewcommands::AnyDataSetHasParts()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    CorvanCore::Database* database = application ? application->GetDatabase() : nullptr;
    if (!database)
        return false;
    if (HasParts(database->GetMainDataSet()) || HasParts(database->GetActiveDataSet()))
        return true;
    for (CorvanCore::DataSet* set : database->GetDataSets())
        if (HasParts(set))
            return true;
    return false;
}

// The message is queued, so the frame handles it after the running handler has gone on with its
// work. Use SendToMainFrame when the next step depends on what the frame does with it.
void viewcommands::PostToMainFrame(UINT message)
{
    if (CWnd* frame = AfxGetMainWnd(); frame && frame->m_hWnd)
        frame->PostMessage(message, 0, 0);
}

// Returns after the frame has processed the message. Navigation, PickAndPlace and
// PlaceOnBasePlates rely on this: the frame must be done before they activate their mouse mode.
void viewcommands::SendToMainFrame(UINT message)
{
    if (CWnd* frame = AfxGetMainWnd(); frame && frame->m_hWnd)
        frame->SendMessage(message, 0, 0);
}

// The view's private state for its command handlers.
struct ViewCommandAccess {
    // The view code is a template argument so that each code gives a separate function with the
    // plain handler signature, which the registrar can bind without a place to keep the code.
    template <int Code>
    static void StandardView(CCmdTarget& target)
    {
        CCorvanView& view = ViewOf(target);
        ScopedText text(StandardViewText(Code));
        // Without a data set there is no camera to turn, yet the frame message, the redraw and the
        // focus change below still take place.
        if (CorvanCore::DataSet* set = view.GetDataSet())
            set->GetViewPoint().SetStandardView(Code);
        PostToMainFrame(WM_FRAME_CAMERA_CHANGED);
        view.RequestRedraw();
        view.SetFocus();
    }
    static void UpdateUnless2D(CCmdTarget& target, CCmdUI& ui) { Enable(ui, !ViewOf(target).Is2DViewMode()); }

    static void Fit(CCmdTarget& target)
    {
        CCorvanView& view = ViewOf(target);
        ScopedText text(kStatusFit);
        const CorvanViewHooks& hooks = CCorvanView::Hooks();
        // A hook must be tested before it is called, as calling an empty one would throw. The
        // second argument is therefore false both outside support generation and when that hook is
        // not set.
        if (hooks.fitViewPointToDataSet)
            hooks.fitViewPointToDataSet(view.GetDataSet(), hooks.supportGenerationMode && hooks.supportGenerationMode());
        view.RequestRedraw();
        view.SetFocus();
    }
    static void UpdateWithParts(CCmdTarget& target, CCmdUI& ui) { Enable(ui, HasParts(ViewOf(target).GetDataSet())); }

    template <int Percent>
    static void Zoom(CCmdTarget& target)
    {
        CCorvanView& view = ViewOf(target);
        // The divisor is a double on purpose: 80 gives 0.8 and 125 gives 1.25, while integer
        // division would give 0 and 1. The two registered factors multiply to 1, so one step
        // undoes the other.
        if (CorvanCore::DataSet* set = view.GetDataSet())
            set->GetViewPoint().Zoom(Percent / 100.0);
        view.RequestRedraw();
    }
    static void UpdateZoom(CCmdTarget& target, CCmdUI& ui)
    {
        const CorvanViewHooks& hooks = CCorvanView::Hooks();
        // In the fixture design zooming is offered even for a data set without parts.
        Enable(ui, HasParts(ViewOf(target).GetDataSet()) || (hooks.fixtureDesignMode && hooks.fixtureDesignMode()));
    }

    static void ZoomPrevious(CCmdTarget& target)
    {
        CCorvanView& view = ViewOf(target);
        if (CorvanCore::DataSet* set = view.GetDataSet()) {
            set->GetViewPoint().RestorePreviousWindow();
            set->GetViewPoint().SwapWithPreviousAngles();
        }
        view.RequestRedraw();
    }
    static void UpdateZoomPrevious(CCmdTarget& target, CCmdUI& ui)
    {
        CCorvanView& view = ViewOf(target);
        // The command changes the camera's angles as well as its window, and it is kept off in 2D,
        // unlike the plain zoom steps.
        Enable(ui, !view.Is2DViewMode() && HasParts(view.GetDataSet()));
    }

    // Command serves as a window message number too: the button bound to 32810 sends message 32810
    // to the frame. The argument must therefore be the same id as the one the handler is bound to
    // in RegisterViewCommands.
    template <int Mode, UINT Command>
    static void Navigation(CCmdTarget& target)
    {
        // The result is not needed here; the call is made for its check, which throws
        // BadHandlerCast when the target is not a view. The same bare call stands in other
        // handlers below.
        ViewOf(target);
        IMouseManager* mouse = Mouse();
        if (!mouse)
            return;
        // The command works as a switch: a second click while the mode is active leaves it, and
        // the frame gets no message then.
        if (mouse->IsModeActive(Mode)) {
            CCorvanView::LeaveMode();
            return;
        }
        // The frame prepares its tool state for the mode first.
        SendToMainFrame(Command);
        mouse->ActivateMode(Mode);
    }
    template <int Mode>
    static void UpdateMode(CCmdTarget& target, CCmdUI& ui)
    {
        ViewOf(target);
        IMouseManager* mouse = Mouse();
        // Without a mouse manager the item comes out enabled and unticked, and Navigation then
        // returns without doing anything.
        EnableAndTick(ui, !(mouse && mouse->IsModeDisabled(Mode)), ModeActive(Mode));
    }

    static void UpdateSelect(CCmdTarget& target, CCmdUI& ui)
    {
        EnableAndTick(ui, HasParts(ViewOf(target).GetDataSet()), ModeActive(Modes::Select));
    }

    template <const wchar_t* Chapter, const wchar_t* Name>
    static void ToggleSwitch(CCmdTarget& target)
    {
        CCorvanView& view = ViewOf(target);
        // The fallback true means that a switch without a stored value counts as on, so its first
        // toggle writes false. UpdateSwitch has to use the same fallback, or the tick would
        // disagree with what the next click does.
        TogglePreference(Chapter, Name, true);
        view.RequestRedraw();
    }
    template <const wchar_t* Chapter, const wchar_t* Name>
    static void UpdateSwitch(CCmdTarget& target, CCmdUI& ui)
    {
        ViewOf(target);
        EnableAndTick(ui, true, Preference(Chapter, Name, true));
    }

    static void ToggleFrameRate(CCmdTarget& target)
    {
        CCorvanView& view = ViewOf(target);
        view.m_frameRateShown = !view.m_frameRateShown;
        view.RequestRedraw();
    }

    static void ToggleTransparency(CCmdTarget& target)
    {
        CCorvanView& view = ViewOf(target);
        view.SetTransparencyMode(!view.m_transparencyMode, false);
    }
    static void UpdateTransparency(CCmdTarget& target, CCmdUI& ui)
    {
        EnableAndTick(ui, true, ViewOf(target).m_transparencyMode);
    }
    static void UpdateSupportToggle(CCmdTarget& target, CCmdUI& ui)
    {
        EnableAndTick(ui, true, ViewOf(target).m_supportToggle);
    }

    // The sub-kind is compared because several tools share one mouse mode: with mode 0 active and
    // sub-kind 13, the item bound with <0, 13> is ticked and the one bound with <0, 0> is not.
    template <int Mode, int SubKind>
    static void UpdatePickMarking(CCmdTarget& target, CCmdUI& ui)
    {
        EnableAndTick(ui, HasParts(ViewOf(target).GetDataSet()), ModeActiveWithKind(Mode, SubKind));
    }
    // Window, polyline and polygon marking cannot see through transparent parts.
    template <int Mode>
    static void UpdateDrawnMarking(CCmdTarget& target, CCmdUI& ui)
    {
        CCorvanView& view = ViewOf(target);
        EnableAndTick(ui, HasParts(view.GetDataSet()) && !view.m_transparencyMode, ModeActive(Mode));
    }
    // Same enabling rule as UpdateDrawnMarking, but the tick is left untouched, since this item
    // has no mode of its own to compare with.
    static void UpdateDrawnMarkingEnable(CCmdTarget& target, CCmdUI& ui)
    {
        CCorvanView& view = ViewOf(target);
        Enable(ui, HasParts(view.GetDataSet()) && !view.m_transparencyMode);
    }
    static void UpdateWithMarked(CCmdTarget& target, CCmdUI& ui)
    {
        CCorvanView& view = ViewOf(target);
        EnableCommand(ui, {{HasParts(view.GetDataSet()), CommandReason::kNoPart}, {view.HasMarkedTriangles(), kNoMarked}});
    }
    static void UpdateMarkedBorders(CCmdTarget& target, CCmdUI& ui)
    {
        CCorvanView& view = ViewOf(target);
        EnableCommand(ui, {{HasParts(view.GetDataSet()), CommandReason::kNoPart}, {view.HasMarkedTriangles(), kNoMarked}});
        // The tick follows the render setting alone, so it can stand on a greyed item. Without an
        // application RenderSettings() is null and the item is unticked.
        ui.SetCheck(RenderSettings() && RenderSettings()->showMarkedBorders ? 1 : 0);
    }

    // "View.DefaultViews.PerpendicularTriangle": the section mode picks the triangle.
    static void PerpendicularTriangle(CCmdTarget& target)
    {
        CCorvanView& view = ViewOf(target);
        IMouseManager* mouse = Mouse();
        if (!mouse)
            return;
        // The section mode has other uses, so its being active is not enough. With a different
        // sub-kind active the command does not leave the mode but goes on to switch it to the
        // triangle pick.
        if (ModeActiveWithKind(Modes::Section, kPerpendicularPick)) {
            CCorvanView::LeaveMode();
        } else {
            // The sub-kind is set ahead of the activation, so that the mode does not start under
            // the kind of its previous use. Both the leaving branch above and the tick in
            // UpdatePerpendicularTriangle depend on finding it at 4 while the mode is active.
            mouse->SetModeSubKind(Modes::Section, kPerpendicularPick);
            mouse->ResetMode(Modes::Section);
            mouse->ActivateMode(Modes::Section);
            if (const auto& start = CCorvanView::Hooks().startPerpendicularView)
                start();
        }
        view.SetFocus();
    }
    static void UpdatePerpendicularTriangle(CCmdTarget& target, CCmdUI& ui)
    {
        CCorvanView& view = ViewOf(target);
        EnableAndTick(ui, HasParts(view.GetDataSet()) && !view.Is2DViewMode(),
                      ModeActiveWithKind(Modes::Section, kPerpendicularPick));
    }

    // "View.Zoom.PlatformUnzoom": the iso view onto the machine's box; in 2D only centre and
    // zoom change.
    static void FitPlatform(CCmdTarget& target)
    {
        CCorvanView& view = ViewOf(target);
        CorvanCore::DataSet* set = view.GetDataSet();
        if (!set)
            return;
        CorvanCore::ViewPoint& camera = set->GetViewPoint();
        double angles[3];
        // The angles are saved now because SetStandardView overwrites them, and the 2D case at the
        // end needs them back.
        camera.GetAngles(angles[0], angles[1], angles[2]);
        camera.SetStandardView(kIsoView);
        // Being posted, the message waits in the queue while the rest of the handler runs, so the
        // frame is not called in the middle of the camera changes.
        PostToMainFrame(WM_FRAME_CAMERA_CHANGED);
        const CorvanViewHooks& hooks = CCorvanView::Hooks();
        CorvanCore::IntegerBox box;
        // The machine comes from the view's own data set, whereas UpdateFitPlatform asks for the
        // active machine of the database. The command may thus run with no machine here, which is
        // why the box is tested before it is used.
        if (MachineLayer::IMachine* machine = MachineLayer::GetMachine(set))
            MachineLayer::GetEnvelopeBox(box, machine);
        // The hook is preferred for fitting a box and the camera's own FitBox stands in for it.
        // Without a usable box the data set is fitted instead; if that hook is missing as well,
        // just the orientation changes.
        if (box.IsNonEmpty()) {
            if (hooks.fitViewPointToBox)
                hooks.fitViewPointToBox(set, box);
            else
                camera.FitBox(box);
        } else if (hooks.fitViewPointToDataSet) {
            hooks.fitViewPointToDataSet(set, true);
        }
        // This has to come after the fit, which runs under the iso angles. Putting the angles back
        // last keeps the centre and zoom it found, while the flat view is not tilted.
        if (view.Is2DViewMode())
            camera.SetAngles(angles[0], angles[1], angles[2]);
        view.RequestRedraw();
    }
    static void UpdateFitPlatform(CCmdTarget& target, CCmdUI& ui)
    {
        ViewOf(target);
        const int mode = ApplicationMode();
        const CorvanViewHooks& hooks = CCorvanView::Hooks();
        CorvanCore::Application* application = CorvanCore::Application::Instance();
        const bool machine = application && MachineLayer::GetActiveMachine(application->GetDatabase());
        // The fixture design makes up for a missing machine, but not for the wrong module: in
        // modes 2 and 6 the first condition fails whatever the second says.
        EnableCommand(ui, {{mode != kToolingQuotationMode && mode != kToolingMode, CommandReason::kNotInModule},
                           {machine || (hooks.fixtureDesignMode && hooks.fixtureDesignMode()), CommandReason::kNoMachine}});
    }

    // "Edit.PickAndPlace".
    static void PickAndPlace(CCmdTarget& target)
    {
        CCorvanView& view = ViewOf(target);
        IMouseManager* mouse = Mouse();
        CorvanCore::Application* application = CorvanCore::Application::Instance();
        if (!mouse || !application)
            return;
        // Pick and place has two states that must agree, the mouse mode and the application's
        // flag. EndPickAndPlace returns at once when the flag is clear, so this way out needs the
        // flag that UpdatePickAndPlace sets whenever it finds the mode active without it.
        if (mouse->IsModeActive(Modes::PickAndPlace)) {
            view.EndPickAndPlace();
            return;
        }
        mouse->ResetMode(Modes::Select);
        // The mode's start state: armed, nothing placed yet.
        mouse->ResetMode(Modes::PickAndPlace);
        if (!application->IsPickAndPlace()) {
            application->SetPickAndPlace(true);
            view.RequestRedraw();
        }
        // The warning just informs: its one button is OK, and the mode is entered afterwards
        // either way. The handler waits here until the box is closed.
        if (const auto& stored = CCorvanView::Hooks().hasStoredSlices; stored && stored(view.GetDataSet()))
            AfxMessageBox(kStoredSlicesWarning, MB_OK | MB_ICONINFORMATION);
        SendToMainFrame(32848);
        mouse->ActivateMode(Modes::PickAndPlace);
        // The mode's cursor shows only over a part; the status bar says what it does at once.
        SetStatusMessage(kPickAndPlaceStatus);
        view.RequestOverlayRedraw();
    }
    static void UpdatePickAndPlace(CCmdTarget& target, CCmdUI& ui)
    {
        CCorvanView& view = ViewOf(target);
        CorvanCore::Application* application = CorvanCore::Application::Instance();
        if (!application) {
            EnableAndTick(ui, false, false);
            return;
        }
        // The mode and the flag are brought in line first: either may have ended alone.
        const bool active = ModeActive(Modes::PickAndPlace);
        // The mode decides. If it is gone while the flag is still set, EndPickAndPlace clears the
        // flag; if it is active without the flag, the flag is set. This update therefore changes
        // state and is more than a display rule.
        if (!active && application->IsPickAndPlace()) {
            view.EndPickAndPlace();
        } else if (active && !application->IsPickAndPlace()) {
            application->SetPickAndPlace(true);
            view.RequestRedraw();
        }
        // Both are read again instead of reusing the value from above, because the alignment step
        // may have changed them.
        bool ticked = ModeActive(Modes::PickAndPlace) || application->IsPickAndPlace();
        // In tooling mode the tick shows whether the tooling window is visible, replacing the
        // value just worked out. Without that hook the item is unticked.
        if (ApplicationMode() == kToolingMode) {
            const auto& visible = CCorvanView::Hooks().toolingWindowVisible;
            ticked = visible && visible();
        }
        EnableAndTick(ui, HasParts(view.GetDataSet()), ticked);
    }

    // Placing onto base plates (33757) and onto beams (5175) in the fixture design.
    static void PlaceOnBasePlates(CCmdTarget& target)
    {
        CCorvanView& view = ViewOf(target);
        IMouseManager* mouse = Mouse();
        if (!mouse)
            return;
        // This comes before the test of the mode on purpose. With the flag set, EndPickAndPlace
        // may leave this very mode, and it is then entered afresh below. With the flag clear
        // nothing happens here and a repeated click keeps the mode, unlike the navigation
        // commands, which switch off.
        view.EndPickAndPlace();
        if (mouse->IsModeActive(Modes::PlaceOnBasePlates))
            return;
        SendToMainFrame(33757);
        mouse->ActivateMode(Modes::PlaceOnBasePlates);
        view.RequestOverlayRedraw();
    }
    static void PlaceOnBeams(CCmdTarget& target)
    {
        CCorvanView& view = ViewOf(target);
        IMouseManager* mouse = Mouse();
        if (!mouse)
            return;
        // The flag must be cleared before the mode is activated. EndPickAndPlace also leaves an
        // active beam or base plate mode, so with the flag still set the reverse order would end
        // the mode just entered.
        view.EndPickAndPlace();
        if (!mouse->IsModeActive(Modes::PlaceOnBeams))
            mouse->ActivateMode(Modes::PlaceOnBeams);
    }
    template <int Mode, class Item>
    static void UpdateFixturePlacing(CCmdTarget& target, CCmdUI& ui)
    {
        CCorvanView& view = ViewOf(target);
        const auto& fixture = CCorvanView::Hooks().fixtureDesignMode;
        // Outside the fixture design the item is unticked and greyed with its reason before the
        // data set is looked at. A missing hook counts as outside.
        if (!(fixture && fixture())) {
            ui.SetCheck(0);
            GreyCommand(ui, CommandReason::kNotInModule);
            return;
        }
        const bool active = ModeActive(Mode);
        if (active)
            view.EndPickAndPlace();
        // Comparing begin with end asks whether one item of the wanted type exists, without
        // counting them all.
        const CorvanCore::DataSetQuery<Item> items(view.GetDataSet());
        ui.SetCheck(active ? 1 : 0);
        EnableCommand(ui, items.begin() != items.end(),
                      std::is_same_v<Item, Holdrex::MFBeam> ? L"no beam" : L"no base plate");
    }

    static void NextScene(CCmdTarget& target) { ViewOf(target).ActivateNextScene(); }
    // "View.PartsScene": without the parts scene, the view moves on to the next scene.
    static void ToggleScene(CCmdTarget& target)
    {
        CCorvanView& view = ViewOf(target);
        TogglePreference(kOtherChapter, kPartsScene, true);
        CorvanCore::Application* application = CorvanCore::Application::Instance();
        CorvanCore::Database* database = application ? application->GetDatabase() : nullptr;
        // The preference is read again after the toggle, so the view moves on when the parts scene
        // has just been switched off and the view is showing it, meaning the main data set. A view
        // on another scene stays where it is.
        if (!Preference(kOtherChapter, kPartsScene, true) && database && view.GetDataSet() == database->GetMainDataSet())
            view.ActivateNextScene();
        // The tabs are rebuilt last, when both the new preference and the scene the view may have
        // moved to are settled.
        view.RebuildSceneTabs();
    }

    // "View.CoordinateSystem": every coordinate system follows the switch, each as an undo
    // step of its own with its log line.
    static void ToggleCoordinateSystems(CCmdTarget& target)
    {
        CCorvanView& view = ViewOf(target);
        TogglePreference(kDisplayChapter, kCoordinateSystem, true);
        // The value is read back instead of being worked out from the old one, so the systems
        // follow the preference even when there was no preferences object to write to.
        const bool visible = Preference(kDisplayChapter, kCoordinateSystem, true);
        if (const auto& systems = CCorvanView::Hooks().coordinateSystems) {
            for (const ViewCoordinateSystem& system : systems(view.GetDataSet())) {
                // The log scope lives inside the loop body, so it closes before the next system
                // begins; moved outside, the systems would share one operation.
                CorvanCore::LogUtilities::ScopedLogOperation log(CorvanCore::LogUtilities::ScopedLogOperation::Execution);
                CorvanCore::RegisterUndoableAction(kCoordinateSystemVisibility, log);
                CorvanCore::OperationFake::LogExtendedInfo(L"CoordinateSystem " + system.name + L" visibility set to: " +
                                                           (visible ? L"true" : L"false"));
                // A system without a setter is left unchanged, although its undo step and log line
                // have been made by then.
                if (system.setVisible)
                    system.setVisible(visible);
            }
        }
        view.RequestRedraw();
    }

    static void TogglePartDimensions(CCmdTarget& target)
    {
        CCorvanView& view = ViewOf(target);
        // This switch lives in the render settings and not in the preferences, so the update rule
        // must read it from there too. Without an application the click changes nothing.
        if (CorvanCore::RenderSettings* settings = RenderSettings())
            settings->partDimensions = !settings->partDimensions;
        view.RequestOverlayRedraw();
    }
    static void UpdatePartDimensions(CCmdTarget& target, CCmdUI& ui)
    {
        EnableAndTick(ui, HasParts(ViewOf(target).GetDataSet()), RenderSettings() && RenderSettings()->partDimensions);
    }

    // "View.BuildPlatform": the active machine's platform shown or hidden.
    static void TogglePlatform(CCmdTarget& target)
    {
        CCorvanView& view = ViewOf(target);
        if (MachineLayer::IMachine* machine = ActiveMachine())
            machine->SetVisible(!machine->IsVisible());
        view.RequestRedraw();
    }
    static void UpdatePlatform(CCmdTarget& target, CCmdUI& ui)
    {
        ViewOf(target);
        MachineLayer::IMachine* machine = ActiveMachine();
        const bool on = ApplicationMode() != kToolingMode && machine && HasPlatformToShow(*machine);
        // A platform hidden where the switch cannot reach it comes back.
        if (!on && machine && !machine->IsVisible())
            machine->SetVisible(true);
        // The last condition also fails whenever one of the first two does. Those are listed
        // separately so that the wrong module and the missing machine have reasons of their own,
        // apart from a machine that has no platform.
        EnableCommand(ui, {{ApplicationMode() != kToolingMode, CommandReason::kNotInModule},
                           {machine != nullptr, CommandReason::kNoMachine},
                           {on, L"no platform to show"}});
        // The tick is read after the platform may have been brought back above. For example, a
        // platform hidden earlier is made visible once tooling mode is on, and its item is then
        // greyed and ticked.
        ui.SetCheck(machine && machine->IsVisible() ? 1 : 0);
    }

    static void Nothing(CCmdTarget& target) { ViewOf(target); }
    // The item's state is left as it was passed in; the handler checks its target and does nothing
    // else.
    static void Unchanged(CCmdTarget& target, CCmdUI&) { ViewOf(target); }

    // Commands whose work another tool owns; without its handler they stay disabled.
    static void UpdateDelegated(CCmdTarget& target, CCmdUI& ui)
    {
        ViewOf(target);
        if (const auto& update = CCorvanView::Hooks().delegatedUpdate)
            update(ui);
        else
            Enable(ui, false);
    }
};

namespace {


using A = ViewCommandAccess;

// The pairing is added here and not in the shared Registrar because it needs UpdateDelegated,
// which belongs to this file's own handlers.
struct ViewRegistrar : Registrar {
    void DelegatedBoth(UINT id)
    {
        Forwarded(id);
        Update(id, &A::UpdateDelegated);
    }
};

} // namespace

void CCorvanView::LeaveMode()
{
    IMouseManager* mouse = Mouse();
    // PopMode must not be reached with nothing to pop, so an empty set of modes ends the call
    // here; the loop below repeats the test after each pop for the same reason.
    if (!mouse || !mouse->HasModes())
        return;
    // The marking and tooling modes under a tool are left with it.
    const auto stacked = [mouse] {
        for (int mode : {30, 29, 47, 48, Modes::Fixture})
            if (mouse->IsModeActive(mode))
                return true;
        return false;
    };
    // At least one mode is popped, whichever it is. The loop goes on while a listed mode is
    // active: if a tool was started over mode 30, the first pass ends the tool and the second ends
    // 30. A mode outside the list that comes up next stays.
    do
        mouse->PopMode(true);
    while (mouse->HasModes() && stacked());
}

void CCorvanView::OnSelectCommand()
{
    IMouseManager* mouse = Mouse();
    if (!mouse)
        return;
    // Like the navigation commands, this one switches: while select mode is active, the command
    // leaves it. Otherwise the mode is reset first, so that it does not start with what its last
    // use left behind.
    if (mouse->IsModeActive(Modes::Select)) {
        LeaveMode();
        return;
    }
    mouse->ResetMode(Modes::Select);
    mouse->ActivateMode(Modes::Select);
}

void CCorvanView::EndPickAndPlace()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    // The flag alone decides whether there is anything to end. Callers can thus call this freely
    // before entering another mode, but a mode that is active without the flag is not left.
    if (!application || !application->IsPickAndPlace())
        return;
    // The flag is cleared before the mode is left, so a further call made while leaving would
    // return at the test above instead of leaving twice.
    application->SetPickAndPlace(false);
    // One call of LeaveMode is enough, hence the break: it already goes on through the fixture
    // mode beneath. Continuing the loop could take off a further mode.
    for (int mode : {Modes::PickAndPlace, Modes::PlaceOnBeams, Modes::PlaceOnBasePlates, Modes::Fixture})
        if (ModeActive(mode)) {
            LeaveMode();
            break;
        }
    SetStatusMessage(kIdleStatusText);
    RequestRedraw();
}

namespace {

// The angle in degrees that turns `v` about one axis until its component `a` vanishes,
// leaving `b` on the positive side: atan(a / b), 0 for a vanishing `a`, 90 for a vanishing `b`.
float AxisAngle(float a, float b)
{
    constexpr float kTiny = 0.00001f;
    constexpr double kDegrees = 180.0 / 3.14159265359;
    // The tests for tiny values also keep the division below away from zero. A negative other
    // component gives the opposite angle: 180 here and 270 in the next test. When both are zero
    // the result is 0.
    if (std::fabs(a) < kTiny)
        return b < 0 ? 180.0f : 0.0f;
    if (std::fabs(b) < kTiny)
        return a < 0 ? 270.0f : 90.0f;
    const float angle = float(std::atan(double(a) / double(b)) * kDegrees);
    // The arc tangent alone cannot tell opposite directions apart, so half a turn is added for a
    // negative b. (1, 1) gives 45, (1, -1) gives -45 + 180 = 135, (-1, -1) gives 45 + 180 = 225,
    // and (-1, 1) stays at -45. Results thus run from above -90 up to 270.
    return b < 0 ? angle + 180.0f : angle;
}

// The angles are in degrees, as AxisAngle returns them.
MMPoint3d<float> Turned(const MMPoint3d<float>& v, double x, double y, double z)
{
    MMTransformMatrix turn;
    turn.RotateZYX(x, y, z);
    return turn.Transformed(v, true);
}

} // namespace

void CCorvanView::LookAtSectionPlane()
{
    CorvanCore::DataSet* set = GetDataSet();
    CorvanCore::SectionData* sections = set ? CorvanCore::GetOrCreateSectionData(*set) : nullptr;
    // ActiveSection is used as an array index below, so a value outside 0 to COUNT - 1 ends the
    // call and leaves the camera as it is.
    if (!sections || sections->ActiveSection < 0 || sections->ActiveSection >= CorvanCore::SectionData::COUNT)
        return;
    ScopedText text(kStatusSectionView);
    const MMPoint3d<double>& normal = sections->sections[sections->ActiveSection].NormalVector;
    const MMPoint3d<float> n{float(normal.x), float(normal.y), float(normal.z)};
    // The normal is turned onto the z axis in two steps. This angle about z removes its x
    // component and leaves y positive; the next one, about x, is taken from the vector already
    // turned and removes y.
    const float zAngle = AxisAngle(n.x, n.y);
    const MMPoint3d<float> turned = Turned(n, 0, 0, zAngle);
    float xAngle = AxisAngle(turned.y, turned.z);
    float yAngle = 0;
    // An x angle strictly between 0 and 180 is replaced by one taken after half a turn about y.
    // For the normal (0, 1, 1) the z angle is 0 and the x angle 45; the half turn gives (0, 1,
    // -1), whose x angle is 135, so the camera gets (135, 180, 0). The normal (0, 0, 1) gives 0
    // and skips this.
    if (xAngle > 0 && xAngle < 180) {
        yAngle = 180;
        const MMPoint3d<float> flipped = Turned(turned, 0, 180, 0);
        xAngle = AxisAngle(flipped.y, flipped.z);
    }
    set->GetViewPoint().SetAngles(xAngle, yAngle, zAngle);
    RequestRedraw();
    // Pending painting is done now, before the handler returns, while the section view's status
    // text is still showing.
    UpdateWindow();
}

void CCorvanView::RegisterViewCommands(MFCA::CmdMessageDispatcher& commands)
{
    // The inner braces fill the Registrar base with the dispatcher reference. The object is a
    // helper for this call; the bindings themselves go into the dispatcher.
    ViewRegistrar r{{commands}};
    // Ids and view codes do not run in step: 32786 is code 2 and 32787 code 1, and further down
    // 32803 is code 10 and 32804 code 9. The first six views get no update rule here, so the rule
    // against 2D does not cover them.
    r.Command(32786, &A::StandardView<2>);
    r.Command(32787, &A::StandardView<1>);
    r.Command(32788, &A::StandardView<3>);
    r.Command(32789, &A::StandardView<4>);
    r.Command(32790, &A::StandardView<5>);
    r.Command(32791, &A::StandardView<6>);
    r.Both(32792, &A::StandardView<7>, &A::UpdateUnless2D);
    // The same view as the id before it: two ids lead to one handler.
    r.Both(32801, &A::StandardView<7>, &A::UpdateUnless2D);
    r.Both(32802, &A::StandardView<8>, &A::UpdateUnless2D);
    r.Both(32803, &A::StandardView<10>, &A::UpdateUnless2D);
    r.Both(32804, &A::StandardView<9>, &A::UpdateUnless2D);
    r.Both(32805, &A::StandardView<11>, &A::UpdateUnless2D);
    r.Both(32806, &A::StandardView<12>, &A::UpdateUnless2D);
    r.Both(32807, &A::StandardView<14>, &A::UpdateUnless2D);
    r.Both(32808, &A::StandardView<13>, &A::UpdateUnless2D);
    r.Both(32813, &A::Fit, &A::UpdateWithParts);
    r.Both(32823, &A::Zoom<80>, &A::UpdateZoom);
    r.Both(32824, &A::Zoom<125>, &A::UpdateZoom);
    r.Both(33384, &A::ZoomPrevious, &A::UpdateZoomPrevious);
    r.Both(32810, &A::Navigation<Modes::Rotation, 32810>, &A::UpdateMode<Modes::Rotation>);
    r.Both(32811, &A::Navigation<Modes::Pan, 32811>, &A::UpdateMode<Modes::Pan>);
    // The frame sends the zoom-window message for the command; the view keeps its tick.
    r.Update(32812, &A::UpdateMode<Modes::ZoomWindow>);
    r.Update(32847, &A::UpdateSelect);
    r.Both(32799, &A::PerpendicularTriangle, &A::UpdatePerpendicularTriangle);
    r.Both(32932, &A::FitPlatform, &A::UpdateFitPlatform);
    r.Both(32848, &A::PickAndPlace, &A::UpdatePickAndPlace);
    r.Both(33757, &A::PlaceOnBasePlates, &A::UpdateFixturePlacing<Modes::PlaceOnBasePlates, Holdrex::MFBasePlate>);
    r.Both(5175, &A::PlaceOnBeams, &A::UpdateFixturePlacing<Modes::PlaceOnBeams, Holdrex::MFBeam>);
    r.Command(38673, &A::NextScene);
    // The tick is the ordinary one of a preference, but the command has its own handler because
    // the view may have to change scene. The coordinate systems below are paired in the same way.
    r.Both(38727, &A::ToggleScene, &A::UpdateSwitch<kOtherChapter, kPartsScene>);

    r.Both(33337, &A::ToggleCoordinateSystems, &A::UpdateSwitch<kDisplayChapter, kCoordinateSystem>);
    r.Both(38826, &A::ToggleSwitch<kRulersChapter, kRulers>, &A::UpdateSwitch<kRulersChapter, kRulers>);
    r.Both(33607, &A::TogglePartDimensions, &A::UpdatePartDimensions);
    r.Both(32887, &A::TogglePlatform, &A::UpdatePlatform);
    r.Both(33338, &A::ToggleSwitch<kDisplayChapter, kOrientationIndicator>,
           &A::UpdateSwitch<kDisplayChapter, kOrientationIndicator>);
    r.Command(38477, &A::ToggleFrameRate);
    r.Both(33512, &A::ToggleTransparency, &A::UpdateTransparency);
    r.Update(33514, &A::UpdateSupportToggle);

    // The marking tools: the frame and the mouse modes carry them out.
    r.Update(32910, &A::UpdatePickMarking<0, 0>);
    r.Update(33533, &A::UpdatePickMarking<0, 13>);
    r.Update(32911, &A::UpdatePickMarking<2, 3>);
    r.Update(33232, &A::UpdatePickMarking<3, 5>);
    r.Update(32912, &A::UpdatePickMarking<4, 9>);
    r.Update(32913, &A::UpdatePickMarking<5, 7>);
    // These five ids repeat the mode and sub-kind pairs of ids above, 145 those of 32910 for
    // instance, so both items of a pair are enabled and ticked together. A change to one has to be
    // made to the other.
    r.Update(145, &A::UpdatePickMarking<0, 0>);
    r.Update(33663, &A::UpdatePickMarking<0, 13>);
    r.Update(146, &A::UpdatePickMarking<2, 3>);
    r.Update(33661, &A::UpdatePickMarking<3, 5>);
    r.Update(33662, &A::UpdatePickMarking<4, 9>);
    r.Update(164, &A::UpdateDrawnMarking<1>);
    r.Update(38135, &A::UpdateDrawnMarking<7>);
    r.Update(38458, &A::UpdateDrawnMarking<8>);
    r.Update(33660, &A::UpdateDrawnMarkingEnable);
    for (UINT id : {38136u, 38137u, 38138u, 38139u, 32916u, 32917u})
        r.Update(id, &A::UpdateWithMarked);
    r.Update(32920, &A::UpdateMarkedBorders);
    for (UINT id : {32915u, 32918u, 32919u})
        r.Update(id, &A::UpdateWithParts);

    // Ids the view only makes known; what they do lies elsewhere.
    r.Update(32905, &A::Unchanged);
    for (UINT id : {32820u, 32833u, 33000u})
        r.Command(id, &A::Nothing);
    r.Update(38827, &A::Unchanged);
    r.Update(38828, &A::Unchanged);

    // The fix pages' command, support stepping, the interactive part moves.
    r.Forwarded(33631);
    // Forward receives the id it was called for, so one function serves all forwarded commands.
    // These three have no update rule bound here, while the two ids after them also get
    // UpdateDelegated.
    r.Forwarded(32991);
    r.Forwarded(32992);
    r.DelegatedBoth(38822);
    r.DelegatedBoth(38823);
}
