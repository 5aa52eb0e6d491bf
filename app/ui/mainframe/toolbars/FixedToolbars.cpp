/*
 * Fills the frame's view and flow toolbars from tables of command, image and text ids, and
 * supplies the handlers that open, close, grey and tick the flow toolbar's steps. Binding stores a
 * plain function pointer together with an invoker that knows its signature; when a command or an
 * update request arrives, the invoker loads the pointer back and calls it with the message's
 * target. Whether a step is open is not recorded here: the handlers look up the flow toolbar and
 * ask it each time. What is kept here is the measurement opener, a static function object that
 * starts empty.
 */
#include "ui/mainframe/toolbars/FixedToolbars.h"

#include "measure/RealLifeMeasurementCommands.h"
#include "platform/mfc/CControlBar.h"
#include "ui/mainframe/handlers/FrameBinding.h"
#include "ui/controlkit/toolbars/FlowToolbar.h"
#include "ui/preferences/PreferencesDialog.h"

namespace FixedToolbars {

namespace {

// One row of a toolbar table. Rows whose sub-toolbar gets a table of command images carry -1 as
// their image.
struct Button {
    uint32_t command; // 0: a separator
    int image;
    uint32_t text;
};

constexpr Button kSeparator{0, 0, 0};

void AddButtons(CSimpleToolbar& bar, std::initializer_list<Button> buttons)
{
    for (const Button& b : buttons) {
        // Command 0 is the separator's mark, so a real button cannot have that id; the image and
        // text of such a row are ignored.
        if (b.command == 0)
            bar.AddSeparator();
        else
            bar.AddButton(b.command, b.image, b.text);
    }
}

COLORREF Background()
{
    return GetSysColor(COLOR_BTNFACE);
}

void FillSubToolbar(CFlowToolbar& flow, uint32_t step, const wchar_t* strip, const std::vector<UINT>& imageTable,
                    std::initializer_list<Button> buttons)
{
    // A step without a sub-toolbar is passed over silently, so the step buttons have to be on the
    // bar before this is called.
    CSimpleToolbar* sub = flow.GetSubToolbar(step);
    if (!sub)
        return;
    sub->SetImages(strip, 16, Background());
    // With an empty table each row picks its image by index. A table is handed over before the
    // buttons that depend on it are added.
    if (!imageTable.empty())
        sub->SetCommandImages(imageTable);
    AddButtons(*sub, buttons);
}

// Update counterpart of FlowStepCommandInvoker. The functor must have been stored from a
// StepUpdate, since the pointer is loaded back as that type; the null CmdUI pointer serves as a
// type tag for choosing the overload.
bool InvokeStepUpdate(const MFCA::CmdMessageFunctor& self, const MFCA::CmdMessageCall& call)
{
    MFCA::CmdMessage& message = call.GetMessage();
    CCmdUI& ui = MFCA::CmdMessageUIStatusTraits::ParamFromMessage(message, static_cast<MFCA::Param::CmdUI*>(nullptr));
    self.Load<StepUpdate>()(message.GetCmdTarget(), ui);
    return MFCA::CmdMessageUIStatusTraits::DefaultResult(message);
}

// Handler is deduced from the function's address, so the stored type is the one the invoker loads,
// provided the two are paired rightly: a StepCommand with FlowStepCommandInvoker, a StepUpdate
// with InvokeStepUpdate.
template <class Handler>
MFCA::CmdMessageFunctor MakeFunctor(Handler handler, MFCA::CmdMessageFunctor::Invoker invoker)
{
    MFCA::CmdMessageFunctor f;
    f.Store(handler);
    f.invoker = invoker;
    return f;
}

// The update request's flow toolbar: the bar that asks, else the frame's.
CFlowToolbar* FlowOf(CCmdTarget& target, CCmdUI& ui)
{
    // The cast gives null for no window as well as for a window of another kind, and both fall
    // through to the frame's bar.
    if (auto* bar = dynamic_cast<CFlowToolbar*>(ui.m_pOther))
        return bar;
    return FindFlowToolbar(target);
}

// A step that cannot be used is greyed for `reason`.
void UpdateStep(CCmdTarget& target, CCmdUI& ui, bool enabled, const wchar_t* reason = nullptr)
{
    CFlowToolbar* flow = FlowOf(target, ui);
    EnableCommand(ui, enabled, reason);
    // A step that cannot be used keeps no sub-toolbar open.
    if (!enabled && flow && flow->IsSubToolbarVisible(ui.m_nID))
        flow->ShowSubToolbar(ui.m_nID, false);
    // Read after the closing above, so a step that has just been disabled loses its tick in the
    // same update.
    ui.SetCheck(flow && flow->IsSubToolbarVisible(ui.m_nID) ? 1 : 0);
}

} // namespace

void FillViewToolbar(CSimpleToolbar& bar)
{
    bar.SetShowText(false);
    bar.SetImages(L"TOOLBAR_LARGE::MAIN_VIEW", 24, Background());
    // Width goes in the low word and height in the high word. It is sent before the first button
    // is added, so the buttons are laid out at this size.
    bar.SendMessage(TB_SETBUTTONSIZE, 0, MAKELPARAM(32, 32));
    // The second number of a row is its image index, so rows can be moved or removed without
    // renumbering the others.
    AddButtons(bar, {{32810, 18, 0},   // View.Rotate
                     {32811, 25, 0},   // View.Pan
                     {32812, 19, 0},   // View.Zoom.Window
                     {32813, 22, 0},   // View.Zoom.Unzoom
                     {32932, 24, 0},   // View.Zoom.PlatformUnzoom
                     kSeparator,
                     {32786, 0, 0},    // View.DefaultViews.Back
                     {32787, 1, 0},    // View.DefaultViews.Front
                     {32788, 2, 0},    // View.DefaultViews.Left
                     {32789, 3, 0},    // View.DefaultViews.Right
                     {32790, 4, 0},    // View.DefaultViews.Top
                     {32791, 5, 0},    // View.DefaultViews.Bottom
                     {32801, 6, 0},    // View.DefaultViews.ISO.FrontLeftTop
                     kSeparator,
                     {32887, 15, 0},   // View.BuildPlatform
                     {33337, 7, 0},    // View.CoordinateSystem
                     {33338, 8, 0},    // View.OrientationIndicator
                     kSeparator,
                     {32850, 14, 0},   // View.TagNames
                     {33607, 17, 0},   // View.PartDimensions
                     kSeparator,
                     {33377, 28, 0}}); // View.CopyToClipboard
    // The print button follows the table's buttons and takes its image from another strip than
    // theirs.
    bar.AppendPrintButton(L"TOOLBAR_LARGE::MAIN_FILE", Background());
    bar.m_cxLeftBorder = 23;
    bar.m_cyTopBorder = 0;
    bar.m_cxRightBorder = 0;
    bar.m_cyBottomBorder = 0;
}

// Works in three stages: the main row, then the content of each step's sub-toolbar, then one
// layout when all of them have their buttons. Steps come from AddStepButton; kAnalyseParts and
// kBuildCommand are plain buttons without a sub-toolbar, and BindFlowToolbarCommands does not bind
// them.
void FillFlowToolbar(CFlowToolbar& bar)
{
    bar.ShowBanner(true);
    bar.SetImages(L"TOOLBAR_LARGE::MINICORVAN_FLOW", 72, Background());
    bar.AddStepButton(kPlatformStep, 1);
    bar.AddConnector();
    bar.AddStepButton(kPartsStep, 2);
    bar.AddConnector();
    bar.AddStepButton(kPositionStep, 3);
    bar.AddConnector();
    bar.AddButton(kAnalyseParts, 4);
    bar.AddConnector();
    bar.AddStepButton(kVerifyStep, 5);
    bar.AddConnector();
    bar.AddStepButton(kReportStep, 6);
    bar.AddConnector();
    bar.AddButton(kBuildCommand, 7, kBuildText);

    FillSubToolbar(bar, kPlatformStep, L"TOOLBAR_SMALL::PLATFORMS", {},
                   {{38574, 0, 1650},    // MultiPlatform.NewPlatform
                    {41532, 13, 34208},  // MultiPlatform.LoadPlatform
                    {38570, 3, 7101},    // MultiPlatform.UnloadPlatform
                    {33387, 14, 0},      // MultiPlatform.ChangeMachine
                    {40534, 7, 34456},   // MultiPlatform.PlatformSave
                    {38577, 1, 0}});     // MultiPlatform.AddPartToPlatform
    // The parts and the report step share this strip and pick from it by index: 7, 9 and 8 here,
    // 11 and 10 there.
    FillSubToolbar(bar, kPartsStep, L"TOOLBAR_SMALL::MAIN_FILE", {},
                   {{32925, 7, 34208},  // File.Part.Import
                    {32879, 9, 7101},   // File.Part.Unload
                    {32865, 8, 34456}}); // File.Part.Save
    // The table and the rows name the same seven commands. A button added to the rows needs its id
    // in the table too, because its own image is -1.
    FillSubToolbar(bar, kPositionStep, L"TOOLBAR_SMALL::MINICORVAN_POSITION",
                   {38822, 38823, 32889, 32778, 32944, 32945, 32891},
                   {{38822, -1, 37287},  // Tools.InteractiveTranslate
                    {38823, -1, 35439},  // Tools.InteractiveRotate
                    {32889, -1, 7102},   // Tools.BottomPlane
                    {32778, -1, 0},      // Tools.Rescale
                    {32944, -1, 7103},   // Edit.Units.ConversionMmInch
                    {32945, -1, 7104},   // Edit.Units.ConversionInchMm
                    {32891, -1, 0}});    // Tools.Duplicate
    // Verifying the build is measuring the real parts: the real measurements page's commands.
    constexpr uint32_t measure = Measure::kRealLifeMeasurementCommand;
    constexpr uint32_t options = Measure::kRealLifeMeasurementPreferencesCommand;
    // The table starts with options and the buttons with measure; the two orders are separate, so
    // moving a button does not call for a change to the table.
    FillSubToolbar(bar, kVerifyStep, L"TOOLBAR_SMALL::MINICORVAN_VERIFY_BUILD", {options, measure},
                   {{measure, -1, 0}, {options, -1, 0}});
    FillSubToolbar(bar, kReportStep, L"TOOLBAR_SMALL::MAIN_FILE", {},
                   {{33636, 11, 7105},    // File.Word.Document
                    {33677, 10, 36579}}); // File.Word.Template
    bar.LayoutSubToolbars();
}

void BindFlowToolbarCommands(MFCA::CmdMessageDispatcher& commands)
{
    // The steps share one command handler, which learns the step from the command id, and differ
    // only in their update rule. The platform step has no condition, the parts step needs
    // somewhere to bring parts to, and the other three need parts to be present.
    const struct {
        uint32_t step;
        StepUpdate update;
    } steps[] = {{kPlatformStep, &UpdateFlowStep},
                 {kPartsStep, &UpdateFlowStepDataSets},
                 {kPositionStep, &UpdateFlowStepParts},
                 {kVerifyStep, &UpdateFlowStepParts},
                 {kReportStep, &UpdateFlowStepParts}};
    for (const auto& s : steps) {
        commands.SetCommandHandlerFunctor(s.step, 0, MakeFunctor(&ToggleFlowStep, &FlowStepCommandInvoker));
        commands.SetUIStatusHandlerFunctor(s.step, MakeFunctor(s.update, &InvokeStepUpdate));
    }
    for (uint32_t id : {Measure::kRealLifeMeasurementCommand, Measure::kRealLifeMeasurementPreferencesCommand}) {
        commands.SetCommandHandlerFunctor(id, 0, MakeFunctor(&RunRealLifeMeasurementCommand, &FlowStepCommandInvoker));
        commands.SetUIStatusHandlerFunctor(id, MakeFunctor(&UpdateRealLifeMeasurementCommand, &InvokeStepUpdate));
    }
}

// Hands out a reference to the one static object, so the opener is installed by assigning to it.
// Assigning an empty function greys the command again at its next update.
std::function<void()>& RealLifeMeasurementOpener()
{
    static std::function<void()> opener;
    return opener;
}

// The preferences page of the measurement's settings, found by its title.
constexpr UINT kMeasurementPreferencesPage = 1656;

void RunRealLifeMeasurementCommand(CCmdTarget&, unsigned int id)
{
    if (id == Measure::kRealLifeMeasurementCommand) {
        // Calling an empty std::function would throw, so the command does nothing without an
        // opener, even if it arrives before an update has greyed it.
        if (const std::function<void()>& open = RealLifeMeasurementOpener())
            open();
        return;
    }
    // Any id but the measurement's ends up here; the binding sends just the preferences command.
    CString page;
    page.LoadString(kMeasurementPreferencesPage);
    ShowPreferencesDialog(page.GetString());
}

void UpdateRealLifeMeasurementCommand(CCmdTarget&, CCmdUI& ui)
{
    // The preferences command passes on the first test whatever the opener holds; the measurement
    // command depends on the second.
    const bool ready = ui.m_nID != Measure::kRealLifeMeasurementCommand || bool(RealLifeMeasurementOpener());
    FrameHandling::Enable(ui, ready, L"the real-life measurement is not there");
}

// Passing the id on is what lets ToggleFlowStep serve five steps. RunRealLifeMeasurementCommand
// has the same signature and goes through here too. The handlers return nothing, so the result is
// the default one.
bool FlowStepCommandInvoker(const MFCA::CmdMessageFunctor& self, const MFCA::CmdMessageCall& call)
{
    MFCA::CmdMessage& message = call.GetMessage();
    self.Load<StepCommand>()(message.GetCmdTarget(), message.GetIdentifier());
    return MFCA::CmdMessageCommandTraits::DefaultResult(message);
}

CFlowToolbar* FindFlowToolbar(CCmdTarget& target)
{
    auto* frame = dynamic_cast<CFrameWnd*>(&target);
    if (!frame)
        return nullptr;
    // The first flow toolbar in the frame's list is taken. Callers treat null as nothing to toggle
    // and nothing to tick.
    for (CControlBar* bar : frame->GetControlBars())
        if (auto* flow = dynamic_cast<CFlowToolbar*>(bar))
            return flow;
    return nullptr;
}

void ToggleFlowStep(CCmdTarget& target, unsigned int step)
{
    if (CFlowToolbar* flow = FindFlowToolbar(target))
        flow->ShowSubToolbar(step, !flow->IsSubToolbarVisible(step));
}

void UpdateFlowStep(CCmdTarget& target, CCmdUI& ui)
{
    UpdateStep(target, ui, true);
}

void UpdateFlowStepParts(CCmdTarget& target, CCmdUI& ui)
{
    UpdateStep(target, ui, FrameHandling::PartsPresent() > 0, CommandReason::kNoPart);
}

void UpdateFlowStepDataSets(CCmdTarget& target, CCmdUI& ui)
{
    FrameHandling::IFrameServices& services = FrameHandling::Services();
    UpdateStep(target, ui,
               services.GetFact(FrameHandling::Fact::DataSetsListed) > 0 ||
                   services.GetFact(FrameHandling::Fact::ActiveIsMainDataSet) != 0,
               L"no platform or part list to bring parts to");
}

} // namespace FixedToolbars
