/*
 * Shows the tags of one part in a list and changes the tags of the selected parts of the active
 * data set. Button clicks arrive in the page's WindowProc; adding asks for a text in a small
 * dialog, deleting takes the text of the chosen line. Both then collect the tag lists of the
 * selection afresh, change them and refill the list from the model.
 */
#include "exchange/tags/PartTagsPage.h"

#include <vector>

#include "exchange/tags/QuenlyPartTags.h"
#include "model/operations/parts/PartCollection.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"

namespace PartTags {

namespace {

// Asking creates a list for a selected part that has none, so the result has one entry for each
// selected part and is empty only when nothing is selected.
std::vector<QuenlyPartTags*> SelectedLists()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    CorvanCore::Database* database = application ? application->GetDatabase() : nullptr;
    std::vector<CorvanCore::Part*> parts;
    if (CorvanCore::DataSet* active = database ? database->GetActiveDataSet() : nullptr)
        CorvanCore::CollectSelectedPartsOfDataSet(parts, active);
    std::vector<QuenlyPartTags*> lists;
    for (CorvanCore::Part* part : parts)
        lists.push_back(GetOrCreateQuenlyPartTags(*part));
    return lists;
}

} // namespace

// ---- the tag name entry

BOOL CTextEntryDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    CenterWindow();
    if (CWnd* edit = GetDlgItem(int(kEdit)))
        edit->SetFocus();
    // Sets the button's first state, because the change notification comes only with later edits.
    EnableOk();
    return FALSE; // the focus is set
}

void CTextEntryDlg::TakeText()
{
    CString typed;
    GetDlgItemText(int(kEdit), typed);
    text = static_cast<const wchar_t*>(typed);
}

void CTextEntryDlg::EnableOk()
{
    CString typed;
    GetDlgItemText(int(kEdit), typed);
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->EnableWindow(typed.IsEmpty() ? FALSE : TRUE);
}

void CTextEntryDlg::OnOK()
{
    TakeText();
    if (text.empty())
        return; // Enter in an empty field confirms nothing
    CDialog::OnOK();
}

// The typed text is kept on Cancel as well, so a caller has to go by the result of Run and not by
// whether text is filled.
void CTextEntryDlg::OnCancel()
{
    TakeText();
    CDialog::OnCancel();
}

LRESULT CTextEntryDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The low word holds the control and the high word the notification. The message still goes on
    // to the base class.
    if (message == WM_COMMAND && LOWORD(wParam) == kEdit && HIWORD(wParam) == EN_CHANGE)
        EnableOk();
    return CDialog::WindowProc(message, wParam, lParam);
}

// ---- the page

void CToolPageQuenlyPartTags::UpdateInfo(bool)
{
    if (!m_hWnd || !IsWindowVisible())
        return;
    CorvanCore::Part* part = GetShownPart();
    // Emptied before the test for a part, so that no old tags remain when none is shown.
    SendDlgItemMessage(int(kTagList), LB_RESETCONTENT);
    if (!part)
        return;
    for (const std::wstring& tag : GetOrCreateQuenlyPartTags(*part)->tags)
        SendDlgItemMessage(int(kTagList), LB_ADDSTRING, 0, LPARAM(tag.c_str()));
}

void CToolPageQuenlyPartTags::ClearInfo()
{
    if (m_hWnd)
        SendDlgItemMessage(int(kTagList), LB_RESETCONTENT);
}

void CToolPageQuenlyPartTags::AddTagToSelection(const std::wstring& text)
{
    // The shown part may be one of the selected ones, so the list is refilled after the change.
    AddTag(SelectedLists(), text);
    UpdateInfo(false);
}

void CToolPageQuenlyPartTags::DeleteTagFromSelection(const std::wstring& text)
{
    DeleteTag(SelectedLists(), text);
    UpdateInfo(false);
}

void CToolPageQuenlyPartTags::OnAddTag()
{
    if (SelectedLists().empty())
        return;
    CTextEntryDlg entry(this);
    if (entry.Run() == IDOK)
        AddTagToSelection(entry.text);
}

void CToolPageQuenlyPartTags::OnDeleteTag()
{
    const int line = int(SendDlgItemMessage(int(kTagList), LB_GETCURSEL));
    // LB_GETCURSEL answers LB_ERR, which is -1, when no line is chosen.
    if (line < 0)
        return;
    const int length = int(SendDlgItemMessage(int(kTagList), LB_GETTEXTLEN, WPARAM(line)));
    if (length < 0)
        return;
    // The length leaves out the closing null that LB_GETTEXT also writes. For "Bolt" it is 4, so
    // the buffer takes 5 characters and is cut back to 4; with the null left in, the text would
    // not equal the tag.
    std::wstring text(size_t(length) + 1, L'\0');
    SendDlgItemMessage(int(kTagList), LB_GETTEXT, WPARAM(line), LPARAM(text.data()));
    text.resize(size_t(length));
    // The tag goes by its text, not its line number, since the line belongs to the shown part's
    // list and other selected parts may hold the tag elsewhere.
    DeleteTagFromSelection(text);
}

LRESULT CToolPageQuenlyPartTags::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        if (LOWORD(wParam) == kAdd)
            return OnAddTag(), 0;
        if (LOWORD(wParam) == kDelete)
            return OnDeleteTag(), 0;
    }
    return CToolPagePartInfoHelper::WindowProc(message, wParam, lParam);
}

} // namespace PartTags
