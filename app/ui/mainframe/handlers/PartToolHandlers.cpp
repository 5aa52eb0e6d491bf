// The part tools and the fixing commands of the main frame.
#include "platform/mfc/CDocView.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"
#include "document/DocumentHooks.h"
#include "ui/guiframework/FrameRelays.h"
#include "ui/mainframe/MainFrame.h"
#include "ui/mainframe/MainFrameHooks.h"
#include "ui/mainframe/fix/FixWizardHooks.h"
#include "ui/mainframe/handlers/FrameBinding.h"

namespace FrameHandling {

namespace {

// Turns clicks on the part-tool and fixing buttons into shown, toggled or destroyed windows and
// into service actions. BindPartToolHandlers ties a command id to a pair of functions: the handler
// does the work, the update function sets whether the button is enabled and, for some, its tick.
// Window and selection state is asked for afresh on each call, so nothing is remembered between
// clicks. Handlers test their own preconditions where these matter, rather than rely on the button
// having been greyed.
const wchar_t* const kNoModules = L"no module controller";
const wchar_t* const kModulesBusy = L"the module controller is busy";

IFrameServices& S() { return Services(); }
bool Visible(Window w) { return S().IsWindowVisible(w); }

// Goes by visibility, not existence: an exclusive tool whose window exists but is hidden blocks
// nothing.
bool ExclusiveToolVisible()
{
    return Visible(Window::Perforator) || Visible(Window::TetraShell) || Visible(Window::ExclusiveTool3) ||
           Visible(Window::ExclusiveTool4);
}

// ---- part tools -------------------------------------------------------------------------------

void OnBottomPlane(CMainFrame&)
{
    // The contract is checked only once the selection test has passed.
    if (!RequireSelection(MB_ICONERROR) || !S().CheckContract(Contract::NoAssembly))
        return;
    ToggleWindow(Window::BottomPlane);
}
void OnUpdateBottomPlane(CMainFrame&, CCmdUI& ui)
{
    // Just two of the four exclusive tools count here, so ExclusiveToolVisible() is no substitute:
    // the button stays available beside a visible perforator.
    EnableAndTick(ui, {PartSelected(), NoOtherTool(Visible(Window::TetraShell) || Visible(Window::ExclusiveTool3))},
                  Visible(Window::BottomPlane));
}

void OnCut(CMainFrame&)
{
    // The button is enabled as soon as a part is present, so the selection has to be tested at the
    // click.
    if (RequireSelection(MB_ICONERROR))
        ToggleWindow(Window::Cut);
}
void OnUpdateCut(CMainFrame&, CCmdUI& ui) { EnableAndTick(ui, {PartPresent()}, Visible(Window::Cut)); }

void OnPerforator(CMainFrame&)
{
    // The perforator is itself one of the exclusive tools, so a visible one returns here, before
    // the contract is checked. A hidden one gets past this line and is stopped by the existence
    // test below.
    if (ExclusiveToolVisible() || !S().CheckContract(Contract::StandardMode))
        return;
    // An existing perforator, hidden or not, keeps its state.
    if (!S().WindowExists(Window::Perforator))
        S().ShowWindow(Window::Perforator, true);
}
void OnUpdatePerforator(CMainFrame&, CCmdUI& ui)
{
    // While the perforator shows, its own visibility counts as an exclusive tool, so the button is
    // ticked and unavailable together.
    EnableAndTick(ui, {PartPresent(), NoOtherTool(ExclusiveToolVisible())}, Visible(Window::Perforator));
}

void OnLabelTags(CMainFrame&)
{
    // Made anew at every use, so it always starts from the current parts.
    S().DestroyWindow(Window::LabelTags);
    // The old window is already gone at this point, so a failed contract check leaves no label
    // tags window at all.
    if (S().CheckContract(Contract::StandardMode))
        S().ShowWindow(Window::LabelTags, true);
}
void OnUpdateLabelTags(CMainFrame&, CCmdUI& ui) { EnableAndTick(ui, {PartPresent()}, Visible(Window::LabelTags)); }

void OnPaintPart(CMainFrame&)
{
    if (!RequireSelection(MB_ICONWARNING) || !S().CheckContract(Contract::NoAssembly))
        return;
    // Shows and never toggles: a second click does not close the window.
    S().ShowWindow(Window::PaintPart, true);
}
void OnUpdatePaintPart(CMainFrame&, CCmdUI& ui)
{
    // The tick follows existence, so unlike the other tools here a hidden paint window still
    // counts as on.
    EnableAndTick(ui, {PartPresent()}, S().WindowExists(Window::PaintPart));
}

void OnLabel(CMainFrame&) { S().Run(Action::StartLabelTool); }
void OnUpdateLabel(CMainFrame&, CCmdUI& ui)
{
    EnableAndTick(ui, S().GetFact(Fact::LabelToolCanStart) != 0, Visible(Window::LabelDialog), L"the label tool cannot start");
}

void OnTetraShell(CMainFrame&)
{
    // A visible tetra shell also returns here, so the DestroyWindow below can only meet one that
    // is hidden, when the tool can no longer start.
    if (ExclusiveToolVisible())
        return;
    if (S().GetFact(Fact::TetraShellCanStart))
        S().ShowWindow(Window::TetraShell, true);
    else
        S().DestroyWindow(Window::TetraShell);
}
void OnUpdateTetraShell(CMainFrame&, CCmdUI& ui)
{
    // Exactly one part: a selection of none greys the button just as a selection of two does.
    EnableAndTick(ui, {{SelectedParts() == 1, L"not exactly one part selected"}, NoOtherTool(ExclusiveToolVisible())},
                  Visible(Window::TetraShell));
}

void OnSplitByColour(CMainFrame&)
{
    S().Run(Action::SplitByColour);
    S().Run(Action::RefreshViews);
}

void OnFoamCreator(CMainFrame&)
{
    if (SelectedParts() > 0)
        S().ShowWindow(Window::FoamCreator, true);
}

// Commands whose work lower modules hand in through the tool-page slots: the check of all
// parts (the tool dialogs), the lightweight parameters and the density overlay (the
// measurement side).
constexpr uint32_t kAnalyseParts = 41513;
constexpr uint32_t kLightweightParameters = 41512;
constexpr uint32_t kNestingDensity = 41503;
// The id is a template argument because handlers are bound as plain function pointers of one
// signature, which leaves no parameter to carry it.
template <uint32_t Id>
void OnToolPageCommand(CMainFrame&)
{
    // The slot is looked up at each click, so work handed in after binding is still found. An
    // empty slot makes the click do nothing.
    if (const auto& run = DocumentHooks::GetToolPageCommand(Id).run)
        run();
}
template <uint32_t Id>
void OnUpdateToolPageCommand(CMainFrame&, CCmdUI& ui)
{
    const DocumentHooks::ToolPageCommand& slot = DocumentHooks::GetToolPageCommand(Id);
    // A slot without an enabled function greys the button; one without a checked function leaves
    // the tick untouched.
    ui.Enable(slot.enabled && slot.enabled());
    if (slot.checked)
        ui.SetCheck(slot.checked() ? 1 : 0);
}

// The angles are shown for the selected parts against the machine's limits: without either
// the dialog would open on nothing, so the command does what its greyed button says.
bool TriangleAngleAvailable()
{
    // Keep these three tests in step with the list in OnUpdateTriangleAngle, or button and command
    // will disagree.
    return SelectedParts() > 0 && PartsPresent() > 0 && HasActiveMachine();
}
void OnTriangleAngle(CMainFrame&)
{
    // An open dialog is left as it is: one dialog, not a second show.
    if (TriangleAngleAvailable() && !Visible(Window::TriangleAngle))
        S().ShowWindow(Window::TriangleAngle, true);
}
void OnUpdateTriangleAngle(CMainFrame&, CCmdUI& ui)
{
    EnableAndTick(ui, {PartSelected(), PartPresent(), MachinePresent()}, Visible(Window::TriangleAngle));
}

template <int Module>
void OnRunModule(CMainFrame&)
{
    if (MainFrameHooks::IModuleController* controller = MainFrameHooks::FrameHost().GetModuleController())
        controller->RunModule(Module);
}
void OnUpdatePositionEdit(CMainFrame&, CCmdUI& ui)
{
    const MainFrameHooks::IModuleController* controller = MainFrameHooks::FrameHost().GetModuleController();
    // The whole list is evaluated before Enable is entered, so the second entry must test the
    // pointer again; the first entry does not shield it from a null controller.
    Enable(ui, {{controller != nullptr, kNoModules}, {controller && !controller->IsBusy(), kModulesBusy}, PartSelected()});
}
void OnUpdatePreparePlatform(CMainFrame&, CCmdUI& ui)
{
    const MainFrameHooks::IModuleController* controller = MainFrameHooks::FrameHost().GetModuleController();
    Enable(ui, {{controller != nullptr, kNoModules}, {controller && !controller->IsBusy(), kModulesBusy}});
}

// The program's own calculator, started or closed; one the user opened is left alone.
void OnCalculator(CMainFrame& frame) { frame.GetCalculator().Toggle(); }
void OnUpdateCalculator(CMainFrame& frame, CCmdUI& ui) { EnableAndTick(ui, {}, frame.GetCalculator().IsActive()); }

void OnMachineConfigUpdate(CMainFrame&) { S().Run(Action::MachineConfigUpdate); }
void OnUserCoordinateSystem(CMainFrame&) { S().ShowWindow(Window::UserCoordinateSystem, true); }
void OnUpdateUserCoordinateSystem(CMainFrame&, CCmdUI& ui) { Enable(ui, !HasActiveMachine(), L"the platform has a machine"); }
void OnLoadUcsFile(CMainFrame&) { S().Run(Action::LoadUcsFile); }

// ---- fixing -----------------------------------------------------------------------------------

void OnShellRepair(CMainFrame&)
{
    S().Run(Action::ShellRepair);
    S().Run(Action::RefreshViews);
}
// Its window is made on first use and kept by the frame; each command shows it with the
// current fix profile's settings read again.
void OnFillHoleOptions(CMainFrame& frame)
{
    // The button is always enabled, so a missing fix profile is caught here and the click does
    // nothing.
    if (!DocumentHooks::GetFixUtilities().GetCurrentFixProfile())
        return;
    CWnd* options = frame.EnsureToolWindow(FrameToolWindow::FillHoleOptions);
    // An MFC window object can exist without a window behind it, so the handle is tested as well
    // as the pointer.
    if (!options || !options->m_hWnd)
        return;
    // Settings are read before the window shows, so it appears with current values. A window that
    // is no settings reader is simply shown.
    if (auto* reader = dynamic_cast<ISettingsReader*>(options))
        reader->ReadSettings();
    options->ShowWindow(SW_SHOW);
}

void OnFixWizard(CMainFrame&)
{
    if (FixWizardHooks::IFixWizardSide* wizard = FixWizardHooks::GetFixWizardSide())
        wizard->Run();
}
void OnUpdateFixWizard(CMainFrame&, CCmdUI& ui) { Enable(ui, CMainFrame::CanRunFixWizard(), L"the fix wizard cannot run now"); }

} // namespace

// Where Needs is given, it names the window or action its handler uses, so a handler that changes
// its target needs its row changed too.
void BindPartToolHandlers(Binder& b)
{
    b.Both(32889, &OnBottomPlane, &OnUpdateBottomPlane).Needs(Window::BottomPlane);
    b.Both(32896, &OnCut, &OnUpdateCut).Needs(Window::Cut);
    b.Both(38760, &OnPerforator, &OnUpdatePerforator).Needs(Window::Perforator);
    b.Both(32837, &OnLabelTags, &OnUpdateLabelTags).Needs(Window::LabelTags);
    b.Both(33527, &OnPaintPart, &OnUpdatePaintPart).Needs(Window::PaintPart);
    b.Both(33508, &OnLabel, &OnUpdateLabel).Needs(Action::StartLabelTool);
    b.Both(32770, &OnTetraShell, &OnUpdateTetraShell).Needs(Window::TetraShell);
    b.Both(33621, &OnSplitByColour, &EnabledWhenPresent).Needs(Action::SplitByColour);
    b.Both(38824, &OnFoamCreator, &EnabledWhenSelected).Needs(Window::FoamCreator);
    // The id stands four times in such a row and must agree in all of them, or the button would
    // show the state of another slot than the one it runs.
    b.Both(kAnalyseParts, &OnToolPageCommand<kAnalyseParts>, &OnUpdateToolPageCommand<kAnalyseParts>)
        .NeedsToolPage(kAnalyseParts);
    b.Both(kLightweightParameters, &OnToolPageCommand<kLightweightParameters>,
           &OnUpdateToolPageCommand<kLightweightParameters>)
        .NeedsToolPage(kLightweightParameters);
    b.Both(kNestingDensity, &OnToolPageCommand<kNestingDensity>, &OnUpdateToolPageCommand<kNestingDensity>)
        .NeedsToolPage(kNestingDensity);
    b.Both(41501, &OnTriangleAngle, &OnUpdateTriangleAngle).Needs(Window::TriangleAngle);
    // Both rows run the module controller, but only module 1 also asks for a selected part.
    b.Both(38588, &OnRunModule<1>, &OnUpdatePositionEdit);
    b.Both(38720, &OnRunModule<2>, &OnUpdatePreparePlatform);
    b.Both(33744, &OnCalculator, &OnUpdateCalculator);
    b.Both(38735, &OnMachineConfigUpdate, &AlwaysEnabled).Needs(Action::MachineConfigUpdate);
    b.Both(33516, &OnUserCoordinateSystem, &OnUpdateUserCoordinateSystem).Needs(Window::UserCoordinateSystem);
    b.Both(38582, &OnLoadUcsFile, &AlwaysEnabled).Needs(Action::LoadUcsFile);

    b.Both(38704, &OnShellRepair, &EnabledWhenSelected).Needs(Action::ShellRepair);
    b.Both(38243, &OnFixWizard, &OnUpdateFixWizard);
    b.Both(38209, &OnFixWizard, &OnUpdateFixWizard);
    b.Both(33597, &OnFillHoleOptions, &AlwaysEnabled);
}

} // namespace FrameHandling
