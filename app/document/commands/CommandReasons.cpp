#include "document/commands/CommandReasons.h"

#include "model/operations/manager/OperationManager.h"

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

std::wstring CommandReason::Pending(const std::wstring& owner) { return L"pending: " + owner; }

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
