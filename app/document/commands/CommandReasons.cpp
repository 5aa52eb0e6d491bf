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

std::wstring CommandReason::Pending(const std::wstring& owner) { return L"pending: " + owner; }
