#pragma once
// Why a command is greyed. The screen only greys; a CCmdUI that wants the reason (the
// table of every command, the list of what the program does not do yet) derives from
// ReasonRecordingCmdUI and reads it after the update request.
#include <functional>
#include <initializer_list>
#include <string>

#include "platform/mfc/CCmdTarget.h"

class ReasonRecordingCmdUI : public CCmdUI {
public:
    // Enabling forgets a reason an earlier handler on the route gave.
    void Enable(BOOL on = TRUE) override;
    void NoteReason(const std::wstring& reason, bool forUser = false)
    {
        m_reason = reason;
        m_forUser = forUser;
    }
    const std::wstring& GetReason() const { return m_reason; }
    // Whether the reason is a sentence for the user, which the screen shows.
    bool IsForUser() const { return m_forUser; }

private:
    std::wstring m_reason;
    bool m_forUser = false;
};

// Greys the command and names why.
void GreyCommand(CCmdUI& ui, const std::wstring& reason);
// Greys the command for a reason told in a sentence a user understands: the status bar and
// the tooltip show it beside the command's own text.
void GreyCommandTelling(CCmdUI& ui, const std::wstring& sentence);
// The sentence the target's update route greys the command for; empty when it is enabled
// or greyed without one.
std::wstring ToldReason(CCmdTarget& target, UINT command);
// The reason the update handler greys the command for; empty when it enables it.
template <class Handler> std::wstring ReasonGreyedBy(UINT command, Handler&& handler)
{
    ReasonRecordingCmdUI ui;
    ui.m_nID = command;
    ui.m_bEnabled = TRUE;
    handler(&ui);
    return ui.m_bEnabled ? std::wstring() : ui.GetReason();
}
// Enables it when `on`, else greys it for `reason`.
void EnableCommand(CCmdUI& ui, bool on, const wchar_t* reason);
// A fact a command needs and the reason it gives when the fact fails.
struct CommandCondition {
    bool holds;
    const wchar_t* reason;
};
// Enabled when every condition holds; the first that fails, in order, names why not.
void EnableCommand(CCmdUI& ui, std::initializer_list<CommandCondition> conditions);

// While an operation's step runs, its progress window pumps the messages: a command taken
// then would change the parts the step is working on. True when the command is answered for
// that reason: an update request (`extra` its CCmdUI) greyed, a command refused with the
// status text handed to `tellRefused`. False, and nothing done, when no step runs, for a
// handler look-up (`info`) and for what is neither a command nor its update.
bool RefuseWhileStepRuns(int code, void* extra, AFX_CMDHANDLERINFO* info,
                         const std::function<void(const wchar_t* status)>& tellRefused);

// The sentence a person reads for a greyed command's reason, in the status bar while the
// pointer rests on its entry or button and in the button's tooltip: the shared reasons
// have sentences of their own (what is missing and how to get it), a command whose work is
// not built yet says so, any other reason is told as what is missing now. The texts are
// the language library's; empty for an empty reason.
std::wstring ReasonSentence(const std::wstring& reason);
// Why `target`'s route greys the command, asked as the idle pass asks it; empty when it is
// enabled or nobody answers.
std::wstring GreyedReason(CCmdTarget& target, UINT command);

// The reasons the shared rules give, so that every rule names a failed fact alike.
namespace CommandReason {
inline constexpr const wchar_t* kNoPartSelected = L"no part selected";
inline constexpr const wchar_t* kNoPart = L"no part";
inline constexpr const wchar_t* kNoMachine = L"no machine";
inline constexpr const wchar_t* kAnotherTool = L"another tool open";
inline constexpr const wchar_t* kNotInModule = L"not in this module";
inline constexpr const wchar_t* kNoQuotation = L"no quotation";
inline constexpr const wchar_t* kDragHeld = L"the mouse button is still held in a drag";
// A tool page's command that its page refuses without saying why.
inline constexpr const wchar_t* kNotForSelection = L"not for what is selected now";
inline constexpr const wchar_t* kOperationRunning = L"an operation is still running";
inline constexpr const wchar_t* kOperationRunningStatus =
    L"An operation is still running: wait for its end or cancel it in its progress window.";
// A command whose work is not built yet: "pending: <who does it>".
std::wstring Pending(const std::wstring& owner);
} // namespace CommandReason
