#pragma once
// The simplified front end's switch: one small modeless dialog at a time (main, tools,
// prepare platform) or a plain state while a tool dialog of the frame runs (fix wizard,
// refine and smooth, reduction). Commands move it; closing a dialog returns from a state.
#include <array>
#include <functional>
#include <memory>

#include "machines/editions/states/FrontEndHost.h"

namespace Corvan::Editions {

class GuiStateMachine;

class GuiState {
public:
    GuiState(GuiStateMachine& machine, StateId id) : machine_(machine), id_(id) {}
    GuiState(const GuiState&) = delete;
    GuiState& operator=(const GuiState&) = delete;
    virtual ~GuiState();

    StateId GetId() const { return id_; }
    virtual void Enter() = 0;
    virtual void Leave() {}

    IStateDialog* Dialog() const { return dialog_; }
    // Hides the dialog's window, or in the Kyvern edition destroys it and lets it go.
    void PutAwayDialog();

protected:
    GuiStateMachine& Machine() const { return machine_; }
    IFrontEndHost& Host() const;
    // Makes the dialog if there is none, then its window if it has none.
    void EnsureDialogWindow();
    void EnsureDialog();
    void CreateWindowIfNeeded();
    // Destroys the window of a dialog that deletes itself with it, when it is still open.
    void CloseSelfDeletingDialog();

private:
    friend class GuiStateMachine;
    void ReleaseDialog();

    GuiStateMachine& machine_;
    StateId id_;
    IStateDialog* dialog_ = nullptr;
};

class GuiStateMachine {
public:
    explicit GuiStateMachine(IFrontEndHost& host);
    GuiStateMachine(const GuiStateMachine&) = delete;
    GuiStateMachine& operator=(const GuiStateMachine&) = delete;
    ~GuiStateMachine();

    void Start();
    void SetState(GuiState* next);
    void SetState(StateId id) { SetState(State(id)); }
    // Ignored while a switch is under way (the dialog the switch closes reports its end).
    // The state closed is not remembered as the previous one: the next close goes to main.
    void ReturnFromState();
    // A frame tool's window of the fix-wizard, refine-and-smooth or reduction state closed:
    // returns when that state is current; when another is, no later return comes back to a
    // state whose tool has gone.
    void ReturnFromState(StateId closed);
    // Enters a frame tool's state, then shows its tool; a tool that cannot show leaves the
    // state at once, so nothing waits for a close that never comes.
    void EnterFrameToolState(StateId state, const std::function<bool()>& showTool);

    // Null until the first Start made the states.
    GuiState* State(StateId id) const;
    GuiState* Current() const { return current_; }
    GuiState* Previous() const { return previous_; }

    // A state's dialog tells the machine when its window is being destroyed (a modeless
    // dialog ends itself with its window), before it returns from the state, so that no
    // state keeps a pointer to it or destroys it a second time.
    void DialogDeleted(const IStateDialog* dialog);

    void SelectPartsForFrontEnd();
    void DeselectAllParts();

    IFrontEndHost& Host() const { return host_; }

private:
    void LeaveCurrent();

    IFrontEndHost& host_;
    std::array<std::unique_ptr<GuiState>, kStateCount> states_;
    GuiState* current_ = nullptr;
    GuiState* previous_ = nullptr;
    bool ending_ = false;
    // Set while a switch runs: a dialog closed by the switch itself returns from nothing.
    bool switching_ = false;
};

} // namespace Corvan::Editions
