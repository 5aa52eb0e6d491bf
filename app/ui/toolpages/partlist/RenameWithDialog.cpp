/*
 * Runs the rename dialog modally and writes the output argument only when the dialog was confirmed
 * with a different text; on every other path the caller's string keeps its old content.
 */
#include "ui/toolpages/partlist/RenameWithDialog.h"

#include "ui/controlkit/dialogs/QuestionDialogs.h"
#include "ui/toolpages/ToolPageResources.h"

bool AskNewName(const std::wstring& current, IRenameValidator& validator, std::wstring& name)
{
    CString pattern;
    pattern.LoadString(ToolPageResources::kRenameCaption);
    CString caption;
    caption.Format(pattern, current.c_str());
    CDlgRename dialog(caption.GetString(), current, &validator);
    if (dialog.DoModal() != IDOK || dialog.m_name == current)
        return false;
    name = dialog.m_name;
    return true;
}
