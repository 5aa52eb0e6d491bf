#include "document/commands/CommandReasons.h"

#include <iterator>

#include "model/operations/manager/OperationManager.h"
#include "platform/mfc/CString.h"

void ReasonRecordingCmdUI::Enable(BOOL on)
{
    CCmdUI::Enable(on);
    if (on) {
        m_reason.clear();
        m_forUser = false;
    }
}

void GreyCommand(CCmdUI& ui, const std::wstring& reason)
{
    ui.Enable(FALSE);
    if (auto* recording = dynamic_cast<ReasonRecordingCmdUI*>(&ui))
        recording->NoteReason(reason);
}

void GreyCommandTelling(CCmdUI& ui, const std::wstring& sentence)
{
    ui.Enable(FALSE);
    if (auto* recording = dynamic_cast<ReasonRecordingCmdUI*>(&ui))
        recording->NoteReason(sentence, true);
}

std::wstring ToldReason(CCmdTarget& target, UINT command)
{
    ReasonRecordingCmdUI ui;
    ui.m_nID = command;
    ui.m_bEnabled = TRUE;
    target.OnCmdMsg(command, int(CN_UPDATE_COMMAND_UI), &ui, nullptr);
    return !ui.m_bEnabled && ui.IsForUser() ? ui.GetReason() : std::wstring();
}

void EnableCommand(CCmdUI& ui, bool on, const wchar_t* reason)
{
    if (on)
        ui.Enable(TRUE);
    else
        GreyCommand(ui, reason ? reason : L"");
}

void EnableCommand(CCmdUI& ui, std::initializer_list<CommandCondition> conditions)
{
    for (const CommandCondition& c : conditions)
        if (!c.holds) {
            GreyCommand(ui, c.reason);
            return;
        }
    ui.Enable(TRUE);
}

namespace {

constexpr wchar_t kPendingPrefix[] = L"pending: ";

// The language library's sentences of the reasons (their numbers in Document.rc.txt).
constexpr UINT kSentenceOfMissing = 61900; // "Not available now: %1."
constexpr UINT kSentenceOfPending = 61901; // "Not in this version yet: %1."
const struct {
    const wchar_t* reason;
    UINT sentence;
} kSharedSentences[] = {
    {CommandReason::kNoPartSelected, 61902},
    {CommandReason::kNoPart, 61903},
    {CommandReason::kNoMachine, 61904},
    {CommandReason::kAnotherTool, 61905},
    {CommandReason::kNotInModule, 61906},
    {CommandReason::kNoQuotation, 61907},
    {CommandReason::kDragHeld, 61908},
    {CommandReason::kOperationRunning, 61909},
};

std::wstring Loaded(UINT id)
{
    CString text;
    text.LoadString(id);
    return text.GetString();
}

// The string's "%1" replaced by `what`; `what` alone when the library lacks the string.
std::wstring Filled(UINT id, const std::wstring& what)
{
    std::wstring text = Loaded(id);
    const size_t at = text.find(L"%1");
    if (at == std::wstring::npos)
        return what;
    return text.replace(at, 2, what);
}

} // namespace

std::wstring CommandReason::Pending(const std::wstring& owner) { return kPendingPrefix + owner; }

std::wstring ReasonSentence(const std::wstring& reason)
{
    if (reason.empty())
        return {};
    for (const auto& shared : kSharedSentences)
        if (reason == shared.reason) {
            std::wstring sentence = Loaded(shared.sentence);
            if (!sentence.empty())
                return sentence;
        }
    if (reason.rfind(kPendingPrefix, 0) == 0)
        return Filled(kSentenceOfPending, reason.substr(std::size(kPendingPrefix) - 1));
    // A reason that is a sentence already (it ends in a full stop) stays as it is.
    if (reason.back() == L'.')
        return reason;
    return Filled(kSentenceOfMissing, reason);
}

std::wstring GreyedReason(CCmdTarget& target, UINT command)
{
    ReasonRecordingCmdUI ui;
    ui.m_nID = command;
    ui.m_bEnabled = TRUE;
    if (!target.OnCmdMsg(command, int(CN_UPDATE_COMMAND_UI), &ui, nullptr))
        return {};
    return ui.m_bEnabled ? std::wstring() : ui.GetReason();
}

bool RefuseWhileStepRuns(int code, void* extra, AFX_CMDHANDLERINFO* info,
                         const std::function<void(const wchar_t* status)>& tellRefused)
{
    if ((code != int(CN_COMMAND) && code != int(CN_UPDATE_COMMAND_UI)) || info)
        return false;
    const OperationManager* manager = GetGlobalOperationManager();
    if (!manager || !manager->IsStepRunning())
        return false;
    if (code == int(CN_UPDATE_COMMAND_UI)) {
        if (extra)
            GreyCommand(*static_cast<CCmdUI*>(extra), CommandReason::kOperationRunning);
    } else if (tellRefused) {
        tellRefused(CommandReason::kOperationRunningStatus);
    }
    return true;
}
