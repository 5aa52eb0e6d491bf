/*
 * Moves a simplified front end between states, some of which show a modeless dialog made by the
 * host. A switch runs in a fixed order: the old state's Leave, its dialog put away, the current
 * and previous pointers moved, the new state's Enter, then its window shown. Start builds the
 * states on its first run and must come before any switch by id can work. Closing dialogs call
 * back into the machine, and the switching and ending flags make a return asked for during a
 * switch or the teardown do nothing.
 */
#include "machines/editions/states/GuiStateMachine.h"

namespace Corvan::Editions {

GuiState::~GuiState()
{
    ReleaseDialog();
}

IFrontEndHost& GuiState::Host() const
{
    return machine_.Host();
}

void GuiState::ReleaseDialog()
{
    // The member is cleared before the window is destroyed, so a DialogDeleted or a second release
    // arriving from inside DestroyWindow finds nothing left to act on.
    IStateDialog* dialog = dialog_;
    dialog_ = nullptr;
    if (!dialog)
        return;
    // Both answers are taken first because a self-deleting dialog may no longer exist once
    // DestroyWindow returns.
    const bool selfDeleting = dialog->DeletesItselfWithWindow();
    const bool hadWindow = dialog->HasWindow();
    if (hadWindow)
        dialog->DestroyWindow();
    // A self-deleting dialog deletes itself only along with a window; one that never had a window
    // must be deleted here like an ordinary dialog.
    if (!selfDeleting || !hadWindow)
        delete dialog;
}

void GuiState::PutAwayDialog()
{
    if (!dialog_ || !dialog_->HasWindow())
        return;
    if (Host().Facts().edition == Edition::Kyvern)
        ReleaseDialog();
    else
        dialog_->HideWindow();
}

void GuiState::EnsureDialog()
{
    // Ownership passes from the smart pointer to the raw member, so from here on either
    // ReleaseDialog or the dialog itself has to end it.
    if (!dialog_)
        dialog_ = Host().MakeDialog(id_).release();
}

void GuiState::CreateWindowIfNeeded()
{
    if (dialog_ && !dialog_->HasWindow())
        dialog_->CreateWindowModeless();
}

void GuiState::CloseSelfDeletingDialog()
{
    // Leaving the state while its dialog is still open (a command switched away) must not
    // leave a window nobody points to: close it, and it deletes itself.
    if (dialog_ && dialog_->DeletesItselfWithWindow() && dialog_->HasWindow())
        ReleaseDialog();
    dialog_ = nullptr;
}

void GuiState::EnsureDialogWindow()
{
    EnsureDialog();
    CreateWindowIfNeeded();
}

namespace {

class GuiStateMain final : public GuiState {
public:
    explicit GuiStateMain(GuiStateMachine& m) : GuiState(m, StateId::Main) {}
    void Enter() override
    {
        EnsureDialogWindow();
        if (Host().Facts().edition != Edition::Kyvern)
            Machine().SelectPartsForFrontEnd();
    }
};

class GuiStateTools final : public GuiState {
public:
    explicit GuiStateTools(GuiStateMachine& m) : GuiState(m, StateId::Tools) {}
    void Enter() override
    {
        // The dialog object comes first, then the deselection, and the window last, so that window
        // creation already meets an empty selection in the jewellery line.
        EnsureDialog();
        if (Host().Facts().jewelleryLine)
            Machine().DeselectAllParts();
        CreateWindowIfNeeded();
    }
    void Leave() override { CloseSelfDeletingDialog(); }
};

class GuiStatePreparePlatform final : public GuiState {
public:
    explicit GuiStatePreparePlatform(GuiStateMachine& m) : GuiState(m, StateId::PreparePlatform) {}
    void Enter() override
    {
        // The flag goes up before the dialog is made and comes down in Leave only after it has
        // closed, so it covers the dialog's whole life.
        Host().SetPreparePlatformFlag(true);
        EnsureDialog();
        if (Host().Facts().jewelleryLine)
            Machine().DeselectAllParts();
        CreateWindowIfNeeded();
    }
    void Leave() override
    {
        CloseSelfDeletingDialog();
        Host().SetPreparePlatformFlag(false);
        if (!Host().Facts().jewelleryLine)
            Host().ClearUndoHistory();
    }
};

// The fix wizard, refine-and-smooth and reduction states: the frame's own dialog runs.
class GuiStateFrameTool final : public GuiState {
public:
    // No dialog is made for these states, so the put-away and show steps of a switch skip them.
    GuiStateFrameTool(GuiStateMachine& m, StateId id) : GuiState(m, id) {}
    void Enter() override
    {
        if (Host().Facts().jewelleryLine)
            Machine().DeselectAllParts();
    }
    void Leave() override { Host().PopAllMouseModes(); }
};

} // namespace

GuiStateMachine::GuiStateMachine(IFrontEndHost& host) : host_(host) {}

GuiStateMachine::~GuiStateMachine()
{
    // Destroying the states below can still close dialogs that ask to return; this flag keeps such
    // a request from entering main during teardown.
    ending_ = true;
    LeaveCurrent();
    current_ = nullptr;
    previous_ = nullptr;
    for (auto& state : states_)
        state.reset();
}

GuiState* GuiStateMachine::State(StateId id) const
{
    const int n = static_cast<int>(id);
    if (n < 0 || n >= kStateCount)
        return nullptr;
    return states_[static_cast<std::size_t>(n)].get();
}

void GuiStateMachine::LeaveCurrent()
{
    if (!current_)
        return;
    // The old value is restored rather than false, so a leave nested in another switch does not
    // lift the outer guard.
    const bool wasSwitching = switching_;
    switching_ = true;
    current_->Leave();
    current_->PutAwayDialog();
    switching_ = wasSwitching;
}

void GuiStateMachine::SetState(GuiState* next)
{
    if (!next)
        return;
    if (current_ && current_->GetId() == next->GetId())
        return;
    GuiState* old = current_;
    LeaveCurrent();
    // Going from tools to the fix wizard remembers tools; going to main remembers nothing, so a
    // later return from main stays there.
    previous_ = next->GetId() == StateId::Main ? nullptr : old;
    current_ = next;
    const bool wasSwitching = switching_;
    switching_ = true;
    current_->Enter();
    // The dialog is asked for only after Enter, since Enter may have just made it.
    if (IStateDialog* dialog = current_->Dialog(); dialog && dialog->HasWindow())
        dialog->ShowWindow();
    switching_ = wasSwitching;
}

void GuiStateMachine::ReturnFromState()
{
    if (switching_ || ending_)
        return;
    if (previous_) {
        SetState(previous_);
        // The state just closed is not one to come back to: the next close goes to main
        // instead of to and fro between the two.
        previous_ = nullptr;
        return;
    }
    GuiState* main = State(StateId::Main);
    if (main && current_ != main)
        SetState(main);
}

void GuiStateMachine::ReturnFromState(StateId closed)
{
    GuiState* state = State(closed);
    if (!state)
        return;
    if (current_ == state) {
        ReturnFromState();
        return;
    }
    if (previous_ == state)
        previous_ = nullptr;
}

void GuiStateMachine::EnterFrameToolState(StateId state, const std::function<bool()>& showTool)
{
    SetState(state);
    // An empty function counts as a tool that failed to show.
    if (!showTool || !showTool())
        ReturnFromState(state);
}

void GuiStateMachine::Start()
{
    LeaveCurrent();
    const EditionFacts& facts = host_.Facts();
    if (facts.jewelleryLine)
        host_.SetProjectObfuscationKey(kJewelleryProjectObfuscationKey);
    // Without this reset, SetState below would see main as already current and skip its Enter on a
    // repeated start.
    current_ = nullptr;
    previous_ = nullptr;
    if (!states_[0]) {
        // State uses the numeric id as the index, so each slot must hold the state whose id has
        // that value.
        states_[0] = std::make_unique<GuiStateMain>(*this);
        states_[1] = std::make_unique<GuiStateTools>(*this);
        states_[2] = std::make_unique<GuiStatePreparePlatform>(*this);
        states_[3] = std::make_unique<GuiStateFrameTool>(*this, StateId::FixWizard);
        states_[4] = std::make_unique<GuiStateFrameTool>(*this, StateId::RefineAndSmooth);
        states_[5] = std::make_unique<GuiStateFrameTool>(*this, StateId::TriangleReduction);
    }
    host_.BringMeshesIntoMemory();
    host_.SetDisplayModePair(0, true, false, kStatusFirstDisplayMode);
    host_.SetDisplayModePair(1, true, false, kStatusSecondDisplayMode);
    host_.SendFrameCommand(kBordersMarkedCommand);
    // The open data sets survive only when both conditions hold; otherwise all are replaced by one
    // start data set for the edition's machine.
    if (!(facts.newDocumentPhase && host_.ActiveDataSetHasMachine())) {
        host_.RemoveAllDataSets();
        const std::wstring folder = EditionMachineFolder(facts, host_.CommonProgramFilesFolder());
        host_.CreateStartDataSet(folder,
            StartMachineFile(folder, facts.defaultPlatformName, host_.MachineFileExtension()));
    }
    host_.RebuildViewTabs();
    SetState(State(StateId::Main));
    host_.PopAllMouseModes();
}

void GuiStateMachine::DialogDeleted(const IStateDialog* dialog)
{
    if (!dialog)
        return;
    for (auto& state : states_)
        if (state && state->dialog_ == dialog)
            state->dialog_ = nullptr;
}

void GuiStateMachine::SelectPartsForFrontEnd()
{
    const bool jewellery = host_.Facts().jewelleryLine;
    host_.SuspendPartNotifications();
    // In the jewellery line hidden parts end up deselected; elsewhere every part is selected,
    // hidden ones included.
    for (std::size_t i = 0, n = host_.PartCount(); i < n; ++i)
        host_.SetPartSelected(i, host_.PartVisible(i) || !jewellery);
    host_.ResumePartNotifications();
    host_.RefreshViewOverlays();
}

void GuiStateMachine::DeselectAllParts()
{
    host_.SuspendPartNotifications();
    for (std::size_t i = 0, n = host_.PartCount(); i < n; ++i)
        host_.SetPartSelected(i, false);
    host_.ResumePartNotifications();
    host_.RefreshViewOverlays();
}

} // namespace Corvan::Editions
