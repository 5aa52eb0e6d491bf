// The view's own commands and update rules, bound by id on its command dispatcher: the
// standard views, zooming and fitting, the navigation and select modes, the display switches,
// the marking tools' update rules, and the ids whose handlers other tools own.
#include <initializer_list>

#include "document/StatusMessages.h"
#include "mfcext/CmdDispatch.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/IMouseManager.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/StlMarking.h"
#include "platform/mfc/CWinApp.h"
#include "ui/view/CorvanView.h"

namespace {

using CorvanCore::IMouseManager;
namespace Modes = CorvanCore::MouseModes;

// The main frame updates its camera-dependent controls.
constexpr UINT WM_FRAME_CAMERA_CHANGED = WM_USER + 243;
constexpr UINT kStatusFit = 35988;
constexpr UINT kStatusIsoView = 35982;

IMouseManager* Mouse() { return IMouseManager::GetInstance(); }

bool ModeActive(int index)
{
    IMouseManager* mouse = Mouse();
    return mouse && mouse->IsActiveMode(index);
}

bool ModeActiveWithKind(int index, int subKind)
{
    IMouseManager* mouse = Mouse();
    return mouse && mouse->IsActiveMode(index) && mouse->GetActiveModeSubKind() == subKind;
}

bool HasParts(CorvanCore::DataSet* set) { return set && CorvanCore::DataSet::CountParts(set, false) > 0; }

bool AnyDataSetHasParts()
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

bool HasMarkedTriangles(CorvanCore::DataSet* set)
{
    if (!set)
        return false;
    for (CorvanCore::Part* part : CorvanCore::DataSetQuery<CorvanCore::Part>(set))
        if (CorvanCore::StlMarking* marking = part->GetMarking();
            part->IsSelected() && marking && marking->CountMarkedTriangles() > 0)
            return true;
    return false;
}

bool Preference(const wchar_t* chapter, const wchar_t* name, bool fallback)
{
    return CorvanCore::GetPreference<bool>(chapter, name, fallback);
}

void TogglePreference(const wchar_t* chapter, const wchar_t* name, bool fallback)
{
    if (CorvanCore::IPreferences* preferences = CorvanCore::IPreferences::GetInstance())
        preferences->SetValue(chapter, name, CorvanCore::PreferenceValue(!Preference(chapter, name, fallback)));
}

void Enable(CCmdUI& ui, bool on) { ui.Enable(on ? TRUE : FALSE); }
void EnableAndTick(CCmdUI& ui, bool on, bool ticked)
{
    ui.Enable(on ? TRUE : FALSE);
    ui.SetCheck(ticked ? 1 : 0);
}

void PostToMainFrame(UINT message)
{
    if (CWnd* frame = AfxGetMainWnd(); frame && frame->m_hWnd)
        frame->PostMessage(message, 0, 0);
}
void SendToMainFrame(UINT message)
{
    if (CWnd* frame = AfxGetMainWnd(); frame && frame->m_hWnd)
        frame->SendMessage(message, 0, 0);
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
    default: return kStatusIsoView;
    }
}

} // namespace

// The view's private state for its command handlers.
struct ViewCommandAccess {
    static CCorvanView& ViewOf(CCmdTarget& target)
    {
        auto* view = dynamic_cast<CCorvanView*>(&target);
        if (!view)
            throw MFCA::BadHandlerCast();
        return *view;
    }

    template <int Code>
    static void StandardView(CCmdTarget& target)
    {
        CCorvanView& view = ViewOf(target);
        ScopedText text(StandardViewText(Code));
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
        if (CorvanCore::DataSet* set = view.GetDataSet())
            set->GetViewPoint().Zoom(Percent / 100.0);
        view.RequestRedraw();
    }
    static void UpdateZoom(CCmdTarget& target, CCmdUI& ui)
    {
        const CorvanViewHooks& hooks = CCorvanView::Hooks();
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
        Enable(ui, !view.Is2DViewMode() && HasParts(view.GetDataSet()));
    }

    template <int Mode, UINT Command>
    static void Navigation(CCmdTarget& target)
    {
        ViewOf(target);
        IMouseManager* mouse = Mouse();
        if (!mouse)
            return;
        if (mouse->IsActiveMode(Mode)) {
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
        EnableAndTick(ui, !(mouse && mouse->IsModeDisabled(Mode)), ModeActive(Mode));
    }

    static void UpdateSelect(CCmdTarget& target, CCmdUI& ui)
    {
        EnableAndTick(ui, HasParts(ViewOf(target).GetDataSet()), ModeActive(Modes::Select));
    }

    template <const wchar_t* Name>
    static void ToggleGeneral(CCmdTarget& target)
    {
        CCorvanView& view = ViewOf(target);
        TogglePreference(L"General", Name, true);
        view.RequestRedraw();
    }
    template <const wchar_t* Name>
    static void UpdateGeneral(CCmdTarget& target, CCmdUI& ui)
    {
        ViewOf(target);
        EnableAndTick(ui, true, Preference(L"General", Name, true));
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
        // Nothing can be see-through without parts.
        view.SetTransparencyMode(!view.m_transparencyMode && AnyDataSetHasParts());
        view.RequestRedraw();
    }
    static void UpdateTransparency(CCmdTarget& target, CCmdUI& ui)
    {
        EnableAndTick(ui, true, ViewOf(target).m_transparencyMode);
    }
    static void UpdateSupportToggle(CCmdTarget& target, CCmdUI& ui)
    {
        EnableAndTick(ui, true, ViewOf(target).m_supportToggle);
    }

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
    static void UpdateDrawnMarkingEnable(CCmdTarget& target, CCmdUI& ui)
    {
        CCorvanView& view = ViewOf(target);
        Enable(ui, HasParts(view.GetDataSet()) && !view.m_transparencyMode);
    }
    static void UpdateWithMarked(CCmdTarget& target, CCmdUI& ui)
    {
        CorvanCore::DataSet* set = ViewOf(target).GetDataSet();
        Enable(ui, HasParts(set) && HasMarkedTriangles(set));
    }
    static void UpdateMarkedBorders(CCmdTarget& target, CCmdUI& ui)
    {
        CorvanCore::DataSet* set = ViewOf(target).GetDataSet();
        const CorvanViewHooks& hooks = CCorvanView::Hooks();
        EnableAndTick(ui, HasParts(set) && HasMarkedTriangles(set), hooks.markedBordersShown && hooks.markedBordersShown());
    }

    static void Nothing(CCmdTarget& target) { ViewOf(target); }
    static void Unchanged(CCmdTarget& target, CCmdUI&) { ViewOf(target); }

    // Commands whose work another tool owns; without its handler they stay disabled.
    static void Delegated(CCmdTarget& target, UINT id)
    {
        ViewOf(target);
        if (const auto& run = CCorvanView::Hooks().delegatedCommand)
            run(id);
    }
    static void UpdateDelegated(CCmdTarget& target, CCmdUI& ui)
    {
        ViewOf(target);
        if (const auto& update = CCorvanView::Hooks().delegatedUpdate)
            update(ui);
        else
            Enable(ui, false);
    }

    // The idle text comes back on every way out of a handler.
    struct ScopedText {
        StatusMessageScope scope;
        explicit ScopedText(UINT id) { BeginStatusMessage(scope, id); }
        ~ScopedText() { EndStatusMessage(scope); }
    };
};

namespace {

constexpr wchar_t kCoordinateSystem[] = L"show_coordinate_system";
constexpr wchar_t kOrientationIndicator[] = L"show_orientation_indicator";

using A = ViewCommandAccess;
using MFCA::Param::CmdUI;
using MFCA::Param::Identifier;
using MFCA::Param::Target;

struct Registrar {
    MFCA::CmdMessageDispatcher& d;
    void Command(UINT id, void (*handler)(CCmdTarget&)) { MFCA::SetCommandHandler<Target>(d, id, 0, handler); }
    void Update(UINT id, void (*handler)(CCmdTarget&, CCmdUI&)) { MFCA::SetUIStatusHandler<Target, CmdUI>(d, id, handler); }
    void Both(UINT id, void (*command)(CCmdTarget&), void (*update)(CCmdTarget&, CCmdUI&))
    {
        Command(id, command);
        Update(id, update);
    }
    void DelegatedCommand(UINT id) { MFCA::SetCommandHandler<Target, Identifier>(d, id, 0, &A::Delegated); }
    void DelegatedBoth(UINT id)
    {
        DelegatedCommand(id);
        Update(id, &A::UpdateDelegated);
    }
};

} // namespace

void CCorvanView::LeaveMode()
{
    IMouseManager* mouse = Mouse();
    if (!mouse || !mouse->HasActiveMode())
        return;
    // The marking and tooling modes under a tool are left with it.
    const auto stacked = [mouse] {
        for (int mode : {30, 29, 47, 48, Modes::Fixture})
            if (mouse->IsActiveMode(mode))
                return true;
        return false;
    };
    do
        mouse->PopMode(true);
    while (mouse->HasActiveMode() && stacked());
}

void CCorvanView::OnSelectCommand()
{
    IMouseManager* mouse = Mouse();
    if (!mouse)
        return;
    if (mouse->IsActiveMode(Modes::Select)) {
        LeaveMode();
        return;
    }
    mouse->ResetMode(Modes::Select);
    mouse->ActivateMode(Modes::Select);
}

void CCorvanView::RegisterViewCommands(MFCA::CmdMessageDispatcher& commands)
{
    Registrar r{commands};
    r.Command(32786, &A::StandardView<2>);
    r.Command(32787, &A::StandardView<1>);
    r.Command(32788, &A::StandardView<3>);
    r.Command(32789, &A::StandardView<4>);
    r.Command(32790, &A::StandardView<5>);
    r.Command(32791, &A::StandardView<6>);
    r.Both(32792, &A::StandardView<7>, &A::UpdateUnless2D);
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

    r.Both(33337, &A::ToggleGeneral<kCoordinateSystem>, &A::UpdateGeneral<kCoordinateSystem>);
    r.Both(33338, &A::ToggleGeneral<kOrientationIndicator>, &A::UpdateGeneral<kOrientationIndicator>);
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
    r.DelegatedCommand(33631);
    r.DelegatedCommand(32991);
    r.DelegatedCommand(32992);
    r.DelegatedBoth(38822);
    r.DelegatedBoth(38823);
}
