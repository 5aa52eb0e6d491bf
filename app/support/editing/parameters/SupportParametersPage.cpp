/*
 * Shows one group of support parameters as a list of sub-pages, one visible at a time, and carries
 * values between them and a parameter set. The page remembers which surface it shows and a copy of
 * that surface's parameters. FollowCurrentSurface compares both with the current surface and
 * reloads only on a difference, so typed values survive repeated updates. Button clicks go to the
 * manager, which calls back into the pages to load and store. Sub-pages are made once the dialog
 * and its list exist, and go when the window is destroyed.
 */
#include "support/editing/parameters/SupportParametersPage.h"

#include <functional>

#include "platform/win/controls/Controls.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"
#include "support/MSupportSurface.h"
#include "support/editing/parameters/SupportParametersManager.h"

namespace {

// Types whose surfaces are no plane supports: the parameter buttons have nothing to edit.
bool IsEditableType(int32_t type)
{
    // The first test also rejects -1, which stands for no current surface. Type 14 passes, so its
    // buttons can be enabled.
    return type >= 0 && type != 15 && type != 16 && type != 17;
}

void EnableControl(CWnd& page, UINT id, bool on)
{
    // A control the page's dialog does not have is passed over, so the same calls work for dialogs
    // with different sets of buttons.
    if (HWND control = ::GetDlgItem(page.m_hWnd, int(id)))
        ::EnableWindow(control, on ? TRUE : FALSE);
}

void ShowControl(CWnd& page, UINT id, bool on)
{
    if (HWND control = ::GetDlgItem(page.m_hWnd, int(id)))
        ::ShowWindow(control, on ? SW_SHOW : SW_HIDE);
}

} // namespace

std::wstring SupportParameterPageText(uint32_t id)
{
    CString text;
    text.LoadString(id);
    return text.GetString();
}

CWnd* SupportParameterPageStatic(const CWnd& page, UINT id)
{
    // Unlike GetDlgItem, this also finds a control nested inside a child window of the page.
    return page.m_hWnd ? page.GetDescendantWindow(int(id)) : nullptr;
}

// The result says whether the id is one of the parameter buttons, not whether the action
// succeeded: an apply the user declines still returns true. Without a manager it is false, and the
// caller treats the click as not handled.
bool RunSupportParameterButton(UINT id)
{
    CorvanSupportParametersManager* manager = GetSupportParametersManager();
    if (!manager)
        return false;
    using Page = CToolPageSupportParameters;
    switch (id) {
    case Page::kApply:
        manager->ApplyParameters(false);
        return true;
    // Both store buttons apply without the question about marked structures; only the apply button
    // asks it.
    case Page::kStore:
    case Page::kAltStore:
        manager->ApplyParameters(true);
        return true;
    case Page::kSave:
        manager->SaveParameterSet();
        return true;
    case Page::kLoad:
        manager->LoadParameterSet();
        return true;
    case Page::kReset:
        manager->ResetParameters();
        return true;
    default:
        return false;
    }
}

void UpdateSupportParameterButtons(CWnd& page, bool enabled)
{
    if (!page.m_hWnd)
        return;
    CorvanSupportParametersManager* manager = GetSupportParametersManager();
    const int32_t type = manager ? manager->CurrentSurfaceType() : -1;
    // True only when a manager exists, because without one the type is -1. The `editable &&` tests
    // below rely on this when they dereference the manager.
    const bool editable = enabled && IsEditableType(type);
    using Page = CToolPageSupportParameters;
    for (UINT id : {Page::kApply, Page::kStore, Page::kAltStore, Page::kShowInList})
        EnableControl(page, id, editable);
    // Sets are saved and loaded under the type chosen on the Type page; a reset takes the
    // machine's parameters.
    EnableControl(page, Page::kSave, editable && manager->ChosenType() != 0);
    EnableControl(page, Page::kLoad, editable && manager->ChosenType() != 0);
    EnableControl(page, Page::kReset, editable && CorvanSupportParametersManager::HasMachineParameters());
    // Exactly one of the two button pairs is visible. The alternative pair needs both type 14 and
    // a machine that asks for it; every other case shows apply and store.
    const bool alternative = type == 14 && CorvanSupportParametersManager::MachineUsesAlternativeApply();
    ShowControl(page, Page::kAltStore, alternative);
    ShowControl(page, Page::kShowInList, alternative);
    ShowControl(page, Page::kApply, !alternative);
    ShowControl(page, Page::kStore, !alternative);
}

CToolPageSupportParameters::CToolPageSupportParameters(int32_t pageId, const std::wstring& sheetName)
    : CGroupedDockPropertyPage(sheetName, kTemplate), m_pageId(pageId)
{
}

// After a WM_DESTROY the vector is already empty and this does nothing.
CToolPageSupportParameters::~CToolPageSupportParameters()
{
    DestroySubPages();
}

BOOL CToolPageSupportParameters::OnInitDialog()
{
    CGroupedDockPropertyPage::OnInitDialog();
    // The list must be attached before the maker runs, because AddSubPage adds a row only when the
    // list has a window.
    m_list.SubclassDlgItem(kList, this);
    if (m_maker) {
        m_maker(*this);
        SelectFirstSubPage();
        FollowCurrentSurface();
    }
    UpdateSupportParameterButtons(*this, true);
    return TRUE;
}

// Records the current surface and its parameters as shown without touching the fields. After a
// store this keeps the next FollowCurrentSurface from seeing the page's own change as a foreign
// one.
void CToolPageSupportParameters::TakeShownState()
{
    CorvanSupportParametersManager* manager = GetSupportParametersManager();
    const MSupportSurface* surface = manager ? manager->GetCurrentSurface() : nullptr;
    if (!m_maker || !surface)
        return;
    m_shownSurface = surface;
    // A copy is needed: a surface's parameters are changed in place, and a pointer to them would
    // always compare equal.
    m_shownSet = std::make_unique<SupportBuildParameters>(surface->parameters);
}

void CToolPageSupportParameters::FollowCurrentSurface()
{
    if (!m_maker || !m_hWnd)
        return;
    CorvanSupportParametersManager* manager = GetSupportParametersManager();
    const MSupportSurface* surface = manager ? manager->GetCurrentSurface() : nullptr;
    // Without a current surface the fields keep what they last showed.
    if (!surface)
        return;
    // The address alone is not enough, because the same surface can get other parameters, for
    // example by undo or a rebuild.
    if (surface == m_shownSurface && m_shownSet && *m_shownSet == surface->parameters)
        return;
    m_shownSurface = surface;
    m_shownSet = std::make_unique<SupportBuildParameters>(surface->parameters);
    // Passing the recorded copy itself tells LoadFromParameters that the shown state is already
    // taken.
    LoadFromParameters(m_shownSet.get());
}

// The list rows hold plain pointers to these objects, so this belongs only where the list is going
// too. Each window is destroyed before the object that wraps it.
void CToolPageSupportParameters::DestroySubPages()
{
    for (std::unique_ptr<CSupportParameterSubPage>& subPage : m_subPages)
        if (subPage && subPage->m_hWnd)
            subPage->DestroyWindow();
    m_subPages.clear();
}

bool CToolPageSupportParameters::AddSubPage(std::unique_ptr<CSupportParameterSubPage> subPage)
{
    // The page owns the sub-page from here on; when this fails, the sub-page is deleted with the
    // argument.
    if (!subPage || !m_hWnd || !subPage->CreateSubPage(this))
        return false;
    // Kept because the move below empties `subPage`.
    CSupportParameterSubPage* added = subPage.get();
    m_subPages.push_back(std::move(subPage));
    if (m_list.m_hWnd) {
        const int row = m_list.AddString(SupportParameterPageText(added->GetTitleId()).c_str());
        // The row stores the object's address, which stays valid when the vector grows, since only
        // the owning pointers move. The row comes from AddString, so the pointer lands on the
        // right one wherever the list inserts it.
        m_list.SetItemDataPtr(row, added);
    }
    if (HWND frame = ::GetDlgItem(m_hWnd, int(kFrame))) {
        RECT r{};
        ::GetWindowRect(frame, &r);
        // Child windows are placed in client coordinates. With the page's client area at screen
        // (100, 200), a frame from (110, 230) to (310, 430) becomes (10, 30) to (210, 230), and
        // the size stays 200 by 200.
        ScreenToClient(&r);
        added->MoveWindow(r.left, r.top, r.right - r.left, r.bottom - r.top, FALSE);
    }
    // Stays hidden until a selection shows it, so sub-pages sharing the frame's area do not cover
    // each other.
    added->ShowWindow(SW_HIDE);
    return true;
}

int CToolPageSupportParameters::SelectedRow() const
{
    return m_list.m_hWnd ? m_list.GetCurSel() : -1;
}

CSupportParameterSubPage* CToolPageSupportParameters::GetSelectedSubPage() const
{
    const int row = SelectedRow();
    return row < 0 ? nullptr : static_cast<CSupportParameterSubPage*>(m_list.GetItemDataPtr(row));
}

int32_t CToolPageSupportParameters::GetSelectedSubPageId() const
{
    const CSupportParameterSubPage* subPage = GetSelectedSubPage();
    return subPage ? subPage->GetSubPageId() : 0;
}

bool CToolPageSupportParameters::SelectSubPageByIndex(int index)
{
    // An index out of range falls back to the first sub-page, whereas SelectRow refuses it.
    if (!m_list.m_hWnd || index < 0 || index >= m_list.GetCount())
        return SelectFirstSubPage();
    return SelectRow(index);
}

// Only 0 means "no preference"; an unknown identifier returns false and does not fall back to the
// first.
bool CToolPageSupportParameters::SelectSubPageOrFirst(int32_t identifier)
{
    return identifier == 0 ? SelectFirstSubPage() : SelectSubPageById(identifier);
}

void CToolPageSupportParameters::StoreToParameters(SupportBuildParameters* set)
{
    if (!set)
        return;
    // A page the person has not looked at since the current surface changed still shows
    // another surface's values; they must not go over this one's.
    FollowCurrentSurface();
    UpdateData(TRUE);
    for (std::unique_ptr<CSupportParameterSubPage>& subPage : m_subPages)
        subPage->StoreTo(*set);
}

// For a set other than the page's own copy, such as one from the library, the surface's present
// parameters are recorded as shown. The next follow then finds no difference and leaves the loaded
// values in the fields until they are stored or the surface changes.
void CToolPageSupportParameters::LoadFromParameters(const SupportBuildParameters* set)
{
    if (!set)
        return;
    // What it shows now stands until the surface or its parameters change again.
    if (set != m_shownSet.get())
        TakeShownState();
    for (std::unique_ptr<CSupportParameterSubPage>& subPage : m_subPages)
        subPage->LoadFrom(*set);
    if (m_hWnd)
        UpdateData(FALSE);
}

CSupportParameterSubPage* CToolPageSupportParameters::FindSubPageById(int32_t identifier) const
{
    for (const std::unique_ptr<CSupportParameterSubPage>& subPage : m_subPages)
        if (subPage->GetSubPageId() == identifier)
            return subPage.get();
    return nullptr;
}

// Runs the test once for each sub-page, showing those that pass and hiding the rest. If several
// pass, the title is that of the last one.
void CToolPageSupportParameters::ShowOnly(const std::function<bool(const CSupportParameterSubPage&)>& shown)
{
    for (std::unique_ptr<CSupportParameterSubPage>& subPage : m_subPages) {
        const bool on = shown(*subPage);
        if (CWnd* title = on ? SupportParameterPageStatic(*this, kTitle) : nullptr)
            title->SetWindowText(SupportParameterPageText(subPage->GetTitleId()).c_str());
        if (subPage->m_hWnd)
            subPage->ShowWindow(on ? SW_SHOW : SW_HIDE);
    }
}

// An identifier that matches nothing hides every sub-page, leaves the title as it was and returns
// false.
bool CToolPageSupportParameters::ShowSubPageById(int32_t identifier)
{
    bool any = false;
    ShowOnly([&](const CSupportParameterSubPage& subPage) {
        const bool on = subPage.GetSubPageId() == identifier;
        any = any || on;
        return on;
    });
    return any;
}

bool CToolPageSupportParameters::SelectRow(int row)
{
    if (!m_list.m_hWnd || row < 0 || row >= m_list.GetCount())
        return false;
    const auto* subPage = static_cast<CSupportParameterSubPage*>(m_list.GetItemDataPtr(row));
    if (!subPage)
        return false;
    // Setting the selection from code sends no LBN_SELCHANGE, so the sub-page has to be shown
    // explicitly afterwards.
    m_list.SetCurSel(row);
    return ShowSubPageById(subPage->GetSubPageId());
}

bool CToolPageSupportParameters::SelectSubPageById(int32_t identifier)
{
    if (!m_list.m_hWnd || m_list.GetCount() == 0)
        return false;
    // Searches the list rows rather than m_subPages, so the row selected is the one carrying the
    // sub-page, whatever order the list keeps.
    for (int row = 0; row < m_list.GetCount(); ++row) {
        const auto* subPage = static_cast<CSupportParameterSubPage*>(m_list.GetItemDataPtr(row));
        if (subPage && subPage->GetSubPageId() == identifier) {
            m_list.SetCurSel(row);
            return ShowSubPageById(identifier);
        }
    }
    // Nothing matched: the selection and the visible sub-page are unchanged.
    return false;
}

bool CToolPageSupportParameters::SelectFirstSubPage()
{
    if (m_subPages.empty())
        return false;
    if (m_list.m_hWnd && m_list.GetCount() > 0)
        m_list.SetCurSel(0);
    const CSupportParameterSubPage* first = m_subPages.front().get();
    // Compared by address, so another sub-page with the same identifier stays hidden. This works
    // without a list as well.
    ShowOnly([first](const CSupportParameterSubPage& subPage) { return &subPage == first; });
    return true;
}

bool CToolPageSupportParameters::OnWheel(int delta)
{
    if (!m_list.m_hWnd)
        return false;
    const int rows = m_list.GetCount();
    // With no other row to go to, the wheel is left to the column around the page.
    if (rows <= 1)
        return false;
    // Away from the user (positive) goes up the list. Part of a notch steps nothing but is
    // still the list's: it must not scroll the column in between.
    const int steps = delta / kWheelNotch;
    if (steps == 0)
        return true;
    int row = SelectedRow();
    if (row < 0)
        row = 0;
    // Wraps at both ends. With 5 rows, one notch up from row 0 gives (0 - 1) % 5 = -1, then (-1 +
    // 5) % 5 = 4, the last row. The added `rows` is needed because % keeps the negative sign in
    // C++.
    row = ((row - steps) % rows + rows) % rows;
    m_list.SetCurSel(row);
    if (const auto* subPage = static_cast<CSupportParameterSubPage*>(m_list.GetItemDataPtr(row));
        subPage && subPage->GetSubPageId() != 0)
        ShowSubPageById(subPage->GetSubPageId());
    return true;
}

void CToolPageSupportParameters::OnUpdateCmdUI()
{
    // Follows before the buttons are updated; it costs only a comparison while the surface and its
    // parameters stay the same.
    FollowCurrentSurface();
    UpdateSupportParameterButtons(*this, true);
}

BOOL CToolPageSupportParameters::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    // Every notification of the list ends here, but only a changed selection switches the
    // sub-page.
    if (id == kList) {
        if (code == LBN_SELCHANGE)
            if (const CSupportParameterSubPage* subPage = GetSelectedSubPage(); subPage && subPage->GetSubPageId() != 0)
                ShowSubPageById(subPage->GetSubPageId());
        return TRUE;
    }
    if (code == BN_CLICKED && RunSupportParameterButton(id)) {
        if (m_list.m_hWnd)
            m_list.Invalidate();
        return TRUE;
    }
    return CGroupedDockPropertyPage::OnCommand(wParam, lParam);
}

LRESULT CToolPageSupportParameters::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A wheel that stepped the list goes no further: handed on, it would also scroll the
    // box column around the page.
    if (message == WM_MOUSEWHEEL && OnWheel(GET_WHEEL_DELTA_WPARAM(wParam)))
        return 0;
    // The page receives WM_DESTROY before its child windows are destroyed, so the sub-pages can
    // still take down their own windows here.
    if (message == WM_DESTROY)
        DestroySubPages();
    return CGroupedDockPropertyPage::WindowProc(message, wParam, lParam);
}
