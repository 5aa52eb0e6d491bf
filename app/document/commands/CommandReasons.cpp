#include "document/commands/CommandReasons.h"

void ReasonRecordingCmdUI::Enable(BOOL on)
{
    CCmdUI::Enable(on);
    if (on)
        m_reason.clear();
}

void GreyCommand(CCmdUI& ui, const std::wstring& reason)
{
    ui.Enable(FALSE);
    if (auto* recording = dynamic_cast<ReasonRecordingCmdUI*>(&ui))
        recording->NoteReason(reason);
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
