/*
 * Keeps a reason with a greyed command and turns it into a sentence for the user. GreyCommand and
 * EnableCommand disable a CCmdUI and note the reason if it is a ReasonRecordingCmdUI. GreyedReason
 * and ToldReason send such a recorder to a target to learn why a command is off, and
 * ReasonSentence finds the wording in string resources. RefuseWhileStepRuns greys or refuses
 * commands while the operation manager runs a step.
 */
#include "document/commands/CommandReasons.h"

#include <iterator>

#include "model/operations/manager/OperationManager.h"
#include "platform/mfc/CString.h"

// Enabling drops an earlier reason, so a handler that greys and then enables leaves none behind;
// greying keeps what was noted.
void ReasonRecordingCmdUI::Enable(BOOL on)
{
    CCmdUI::Enable(on);
    if (on) {
        m_reason.clear();
        m_forUser = false;
    }
}

// An ordinary CCmdUI fails the cast and is only greyed, so one handler serves both menus and the
// queries below.
void GreyCommand(CCmdUI& ui, const std::wstring& reason)
{
    ui.Enable(FALSE);
    if (auto* recording = dynamic_cast<ReasonRecordingCmdUI*>(&ui))
        recording->NoteReason(reason);
}

// The extra true sets this apart from GreyCommand: ToldReason passes a reason on only if IsForUser
// holds.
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
    // The result is not needed: if nothing handles the command, m_bEnabled is still TRUE from
    // above and the answer is empty.
    target.OnCmdMsg(command, int(CN_UPDATE_COMMAND_UI), &ui, nullptr);
    return !ui.m_bEnabled && ui.IsForUser() ? ui.GetReason() : std::wstring();
}

// A null reason becomes an empty one, since a std::wstring cannot be built from a null pointer.
void EnableCommand(CCmdUI& ui, bool on, const wchar_t* reason)
{
    if (on)
        ui.Enable(TRUE);
    else
        GreyCommand(ui, reason ? reason : L"");
}

// The first condition that fails gives the reason, so the order of the list decides what is
// reported. An empty list enables the command.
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
// A command whose work is missing: the sentence of what it lacks, else the general one.
constexpr UINT kSentenceOfPending = 61901;
// Owners must match the text given to Pending character for character; otherwise the general
// sentence is used.
const struct {
    const wchar_t* owner;
    UINT sentence;
} kPendingSentences[] = {
    {L"document and project files", 51200},
    {L"tool dialogs and windows", 51201},
    {L"tooling files", 51202},
    {L"document fix actions", 51203},
    {L"support structures", 51204},
    {L"support editing", 51204},
    {L"support selection", 51204},
    {L"support regeneration", 51204},
    {L"support types", 51204},
    {L"remeshing", 51205},
    {L"native part loading", 51206},
    {L"part import", 51206},
    {L"the printer vendor's data interchange", 51207},
    {L"a separate print preview: File > Print shows one", 51208},
    {L"a separate printer set-up: File > Print has Printer...", 51209},
    {L"the quotation snapshot dialog", 51210},
    {L"the quotation's Excel template step", 51211},
    {L"fixture module", 51212},
};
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
    // The platform rules' own words (the document's, the frame's and the platform commands').
    {L"no platform active", 51350},
    {CommandReason::kNotForSelection, 51351},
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
    // A string that failed to load has no "%1" either, so one test covers both cases.
    const size_t at = text.find(L"%1");
    if (at == std::wstring::npos)
        return what;
    return text.replace(at, 2, what);
}

} // namespace

std::wstring CommandReason::Pending(const std::wstring& owner) { return kPendingPrefix + owner; }

// Tries an exact shared reason, the pending prefix, a finished sentence and last the general
// frame, where "file locked" becomes "Not available now: file locked." A shared reason whose
// string does not load falls through to the later steps.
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
    // Searching back from position 0 tests only the start of the text. std::size counts the
    // closing null, hence the 1 taken off below: "pending: remeshing" loses 9 characters and
    // leaves "remeshing".
    if (reason.rfind(kPendingPrefix, 0) == 0) {
        // The missing piece's name is no reason a person understands: they read what is not
        // there and, where one exists, the way that is.
        const std::wstring owner = reason.substr(std::size(kPendingPrefix) - 1);
        for (const auto& pending : kPendingSentences)
            if (owner == pending.owner)
                if (std::wstring sentence = Loaded(pending.sentence); !sentence.empty())
                    return sentence;
        return Loaded(kSentenceOfPending);
    }
    // A reason that is a sentence already (it ends in a full stop) stays as it is.
    if (reason.back() == L'.')
        return reason;
    return Filled(kSentenceOfMissing, reason);
}

// Unlike ToldReason, this gives the noted reason whether or not it is meant for the user.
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
    // A non-null info means the handler is only being looked up, not run, so that passes through.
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
    // True even when extra or tellRefused is empty, so the caller can stop routing the message.
    return true;
}
