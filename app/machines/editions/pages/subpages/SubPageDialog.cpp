/*
 * Carries the window side of a sub-page and the part drop-down that several pages share.
 * SubPageDialog turns repeated Enter and Leave calls into single OnEnter and OnLeave calls through
 * m_entered. PagePartList fills its list from the active data set, writes a choice back as the
 * parts' selection, and refills when the scene reports a relevant change. Its busy flag keeps its
 * own changes from coming back as refills.
 */
#include "machines/editions/pages/subpages/SubPageDialog.h"

#include <cwchar>
#include <cwctype>
#include <string>
#include <vector>

#include "guicontrols/input/ComboBoxes.h"
#include "machines/editions/pages/subpages/PageServices.h"
#include "model/operations/parts/PartCollection.h"
#include "model/scene/parts/Part.h"

namespace Corvan::Editions {

SubPageDialog::SubPageDialog(unsigned dialogTemplate, CWnd& container)
    : CGradientTabDialog(dialogTemplate, &container), m_template(dialogTemplate), m_container(container)
{
}

bool SubPageDialog::Place(const RECT& placeholder)
{
    // The window must exist before it can be moved; on false PlaceNewPage discards the page.
    if (!Create(m_template, &m_container))
        return false;
    MoveWindow(&placeholder, FALSE);
    return true;
}

void SubPageDialog::Enter()
{
    if (m_entered)
        return;
    // Set before OnEnter, so an Enter called from inside it does nothing.
    m_entered = true;
    OnEnter();
}

void SubPageDialog::Leave()
{
    if (!m_entered)
        return;
    // Entered() is still true while OnLeave runs.
    OnLeave();
    m_entered = false;
}

void SubPageDialog::Reenter()
{
    // OnLeave is not called here, so a page that uses this needs an OnEnter that can run twice in
    // a row.
    m_entered = false;
    Enter();
}

void SubPageDialog::Show(bool visible)
{
    if (m_hWnd)
        ShowWindow(visible ? SW_SHOW : SW_HIDE);
}

void SubPageDialog::Close()
{
    if (m_hWnd)
        DestroyWindow();
}

// At most 63 characters are read, and blanks around the number are allowed: " 12 " gives 12, while
// "12mm" returns false with value already set to 12. Callers use value only on true. A number too
// large for long long is clamped by wcstoll and still returns true.
bool SubPageDialog::ReadInteger(int control, long long& value) const
{
    wchar_t text[64]{};
    if (!m_hWnd || !::GetDlgItemTextW(m_hWnd, control, text, 64))
        return false;
    const wchar_t* start = text;
    while (std::iswspace(*start))
        ++start;
    if (!*start)
        return false;
    wchar_t* end = nullptr;
    value = std::wcstoll(start, &end, 10);
    while (end && std::iswspace(*end))
        ++end;
    return end && !*end;
}

bool ChangesPartList(INotification* notification, bool everything)
{
    namespace Notices = CorvanCore::Notifications;
    if (dynamic_cast<Notices::Old::Notification*>(notification))
        return everything;
    const uint32_t listed = Notices::ItemAdded | Notices::ItemRemoved | Notices::SelectionChanged |
                            (everything ? uint32_t(Notices::VisibilityChanged) : 0u);
    // A step's summary carries what changed in it while the single notices were held back.
    const auto* done = dynamic_cast<Notices::OperationCompleted*>(notification);
    // With everything off, a notice that carries only VisibilityChanged gives false.
    return ((done ? done->GetChanges() : Notices::GetChangeBits(notification)) & listed) != 0;
}

void PagePartList::Attach()
{
    if (!m_list.m_hWnd)
        m_list.SubclassDlgItem(m_control, &m_page);
    // The flag keeps adding and removing paired when Attach or Detach is called twice.
    if (!m_listening)
        ListenToScene(*this, true);
    m_listening = true;
}

void PagePartList::Detach()
{
    if (m_listening)
        ListenToScene(*this, false);
    m_listening = false;
}

void PagePartList::Fill()
{
    if (!m_list.m_hWnd)
        return;
    m_list.ResetContent();
    std::vector<CorvanCore::Part*> parts;
    CorvanCore::CollectPartsOfDataSet(parts, PagesActiveDataSet());
    int chosen = -1;
    for (CorvanCore::Part* part : parts) {
        // A selected part that is skipped here cannot become the chosen row.
        if (m_visibleOnly && !part->IsVisible())
            continue;
        const int row = m_list.AddString(part->GetName().c_str());
        if (part->IsSelected())
            chosen = row;
    }
    SetComboBoxDropDownHeight(m_list.m_hWnd, m_list.GetCount());
    // With no selected part listed, -1 clears the choice. If the second and third parts are both
    // selected, the third one's row wins.
    m_list.SetCurSel(chosen);
}

bool PagePartList::OnCommand(WPARAM wParam)
{
    if (LOWORD(wParam) != m_control || HIWORD(wParam) != CBN_SELCHANGE)
        return false;
    const int row = m_list.m_hWnd ? m_list.GetCurSel() : -1;
    // Still true: the command belonged to this list even if there is nothing to choose.
    if (row < 0)
        return true;
    CString text;
    m_list.GetLBText(row, text);
    const std::wstring name = text.GetString();
    std::vector<CorvanCore::Part*> parts;
    CorvanCore::CollectPartsOfDataSet(parts, PagesActiveDataSet());
    // Notices that arrive while the selection changes are ignored by OnNotify, so the list is not
    // emptied in the middle of a choice.
    busy = true;
    // Every part of that name: names need not be unique on a platform.
    for (CorvanCore::Part* part : parts)
        part->SetSelected(part->GetName() == name);
    busy = false;
    CorvanCore::RedrawAllViews();
    return true;
}

void PagePartList::OnNotify(INotification* notification)
{
    // Notices that arrive while the page is hidden or left are dropped, not stored; the Fill from
    // the page's Enter makes up for them.
    if (busy || !m_page.Entered() || !m_page.m_hWnd || !m_page.IsWindowVisible() ||
        !ChangesPartList(notification, m_everything))
        return;
    busy = true;
    Fill();
    busy = false;
}

} // namespace Corvan::Editions
