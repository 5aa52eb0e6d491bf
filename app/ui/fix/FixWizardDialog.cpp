/*
 * Runs the repair wizard's window: a page list on the left, and the page in view, a part chooser
 * and buttons on the right. Factories build the pages in OnInitDialog, and m_pages then feeds the
 * list, the layout and the lookups by key. Selecting a row notifies the wizard, which swaps the
 * page, refreshes it and rebuilds the title. Model notifications refill the chooser and refresh
 * the page in view. What the Go button does is decided anew at each click. OnDestroy stops
 * listening, stores the page key and destroys the pages.
 */
#include "ui/fix/FixWizardDialog.h"

#include <algorithm>
#include <new>
#include <optional>

#include "document/CorvanDoc.h"
#include "document/DocumentHooks.h"
#include "dyndialog/layout/GridLayout.h"
#include "guicontrols/input/ComboBoxes.h"
#include "guicontrols/resize/WindowPlacement.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CWinApp.h"
#include "kernel/repair/profile/MStlBaseOperatorFixerProfile.h"
#include "platform/win/gdi/GdiText.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Sizing.h"
#include "ui/fix/FixCommands.h"
#include "ui/fix/FixRunner.h"
#include "ui/fix/FixWizardPage.h"
#include "ui/fix/FixWizardPageAnalysis.h"
#include "ui/fix/FixWizardPageAutomatic.h"
#include "ui/fix/FixWizardPageBadEdges.h"
#include "ui/fix/FixWizardPageDoubleSurfaces.h"
#include "ui/fix/FixWizardPageHoles.h"
#include "ui/fix/FixWizardPageShells.h"
#include "ui/fix/profiles/FixWizardPageProfiles.h"
#include "ui/fix/FixWizardPageTriangles.h"
#include "ui/fix/FixWizardPageNoiseShells.h"
#include "ui/fix/FixWizardPageNormals.h"
#include "ui/preferences/CPreferencesRP.h"
#include "ui/preferences/chapters/DialogSettings.h"

using namespace Corvan::Fix;

namespace {

// Both providers may be empty. They are tested before each call, and an empty one means no German
// window size and no hidden Profiles page.
std::function<int32_t()> g_language;
std::function<bool()> g_vendorEngaged;

constexpr UINT kWizardIcon = 969;
constexpr UINT kPageImages = 1291;
constexpr int32_t kGerman = 3;

// Gives null when the preferences root, its dialog settings or the chapter is missing. The wizard
// then opens on the Analysis page and stores no page key when it closes.
CPreferencesRPDialogSettingsFixWizard* Chapter()
{
    CPreferencesRP* root = CPreferencesRP::GetInstance();
    CPreferencesRPDialogSettings* settings = root ? root->GetDialogSettings() : nullptr;
    return settings ? settings->fixWizard : nullptr;
}

// The wizard as one page sees it.
class FixWizardAdapter : public IFixWizard {
public:
    explicit FixWizardAdapter(CDlgFixWizard& wizard) : m_wizard(wizard) {}
    CorvanCore::Part* GetSelectedPart() override { return m_wizard.GetSelectedPart(); }
    int GetState() override { return m_wizard.GetState(); }
    void SetState(int state) override { m_wizard.SetState(state); }
    void SetFlag(int task) override { m_wizard.SetFlag(task); }
    int GetRecommendedPage() override { return m_wizard.GetRecommendedPage(); }
    void SetRecommendedPage(int key) override { m_wizard.SetRecommendedPage(key); }
    CDlgFixWizardPage* GetPage(int key) override { return m_wizard.GetPage(key); }
    void ActivateAllPages() override { m_wizard.ActivateAllPages(); }
    void DeactivateAllPages() override { m_wizard.DeactivateAllPages(); }
    void UnifySelectedPart() override { m_wizard.UnifySelectedPart(); }
    void UpdateGoButton() override { m_wizard.UpdateGoButton(); }
    void GoToRecommendedPage() override { m_wizard.GoToRecommendedPage(); }
    void RefreshCurrentPage() override { m_wizard.RefreshCurrentPage(); }

private:
    // A plain reference, so the adapter must not be used after the wizard is gone. OnDestroy
    // destroys the pages while the wizard still exists.
    CDlgFixWizard& m_wizard;
};

} // namespace

// ---------------------------------------------------------------- the page list

BEGIN_MESSAGE_MAP(CDlgFixWizardListCtrlEx, CListCtrlForGradient)
ON_WM_LBUTTONDOWN()
ON_WM_RBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
ON_WM_RBUTTONDBLCLK()
ON_WM_KEYDOWN()
ON_WM_KEYUP()
ON_WM_PAINT()
END_MESSAGE_MAP()

bool CDlgFixWizardListCtrlEx::OnSelectableRow(CPoint point)
{
    // HitTest gives -1 for a point below the last row, so the empty area counts as not selectable,
    // just like a separator.
    const int row = HitTest(point);
    return row >= 0 && !(isSeparator && isSeparator(row));
}

// A click that is not passed on never reaches the native list, which would otherwise select the
// separator or, on the empty area, clear the selection.
void CDlgFixWizardListCtrlEx::OnLButtonDown(UINT flags, CPoint point)
{
    if (OnSelectableRow(point))
        CListCtrlForGradient::OnLButtonDown(flags, point);
}

void CDlgFixWizardListCtrlEx::OnRButtonDown(UINT flags, CPoint point)
{
    if (OnSelectableRow(point))
        CListCtrlForGradient::OnRButtonDown(flags, point);
}

// The base class is not called for any key. Home, End and type-ahead search would move the
// selection without asking isSeparator and could stop on a separator row.
void CDlgFixWizardListCtrlEx::OnKeyDown(UINT key, UINT, UINT)
{
    if (key != VK_UP && key != VK_DOWN)
        return;
    // This is -1 when no row is selected, and ArrowKeyRow gets it as it is. A negative answer from
    // there leaves the selection alone.
    const int current = GetNextItem(-1, LVNI_SELECTED);
    const int row =
        ArrowKeyRow(GetItemCount(), current, key == VK_UP, [this](int r) { return isSeparator && isSeparator(r); });
    if (row >= 0)
        SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

void CDlgFixWizardListCtrlEx::OnPaint()
{
    CListCtrlForGradient::OnPaint();
    if (!isSeparator)
        return;
    // The base class has finished its own painting by now, so the lines are drawn over the rows
    // through a client DC.
    CClientDC dc(this);
    CPen pen(PS_SOLID, 1, RGB(0x80, 0x80, 0x80));
    CPen* old = dc.SelectObject(&pen);
    for (int row = 0; row < GetItemCount(); ++row) {
        CRect r;
        if (!isSeparator(row) || !GetItemRect(row, &r, LVIR_BOUNDS))
            continue;
        // A row from 40 to 60 gets its line at (40 + 60) / 2 = 50.
        const int middle = (r.top + r.bottom) / 2;
        dc.MoveTo(r.left, middle);
        dc.LineTo(r.right, middle);
    }
    // The pen is destroyed before the DC at the end of the function, so it must no longer be
    // selected by then.
    dc.SelectObject(old);
}

// ---------------------------------------------------------------- the wizard

BEGIN_MESSAGE_MAP(CDlgFixWizard, CDialogDynamic)
ON_WM_SIZE()
ON_WM_CLOSE()
ON_WM_DESTROY()
ON_BN_CLICKED(CDlgFixWizard::kGoButton, OnGo)
ON_BN_CLICKED(CDlgFixWizard::kCloseButton, Close)
ON_COMMAND(CDlgFixWizard::kShowAnalysis, OnShowAnalysis)
ON_COMMAND(CDlgFixWizard::kGoToRecommended, GoToRecommendedPage)
ON_BN_CLICKED(CDlgFixWizard::kNextPart, OnNextPart)
ON_BN_CLICKED(CDlgFixWizard::kHelpButton, OnHelp)
ON_CBN_SELENDOK(CDlgFixWizard::kPartCombo, OnPartChosen)
END_MESSAGE_MAP()

std::vector<std::pair<int, CDlgFixWizard::PageFactory>> CDlgFixWizard::DefaultPages()
{
    // The order written here does not matter, since the constructor sorts the factories by key.
    // Each factory is handed an adapter made with new and becomes responsible for it.
    return {
        {kPageAnalysis, [](IFixWizard* w) { return CreateAnalysisPage(w); }},
        {kPageAutomatic, [](IFixWizard* w) { return CreateAutomaticPage(w); }},
        {kPageNormals, [](IFixWizard* w) { return CreateNormalsPage(w); }},
        {kPageBadEdges, [](IFixWizard* w) { return CreateBadEdgesPage(w); }},
        {kPageNoiseShells, [](IFixWizard* w) { return CreateNoiseShellsPage(w); }},
        {kPageHoles, [](IFixWizard* w) { return CreateHolesPage(w); }},
        {kPageTriangles, [](IFixWizard* w) { return CreateTrianglesPage(w); }},
        {kPageDoubleSurfaces, [](IFixWizard* w) { return CreateDoubleSurfacesPage(w); }},
        {kPageShells, [](IFixWizard* w) { return CreateShellsPage(w); }},
        {kPageProfiles, [](IFixWizard* w) { return CreateProfilesPage(w); }},
        {kPageSeparator1,
         [](IFixWizard* w) {
             // A separator page takes no wizard pointer, so the adapter is deleted here; otherwise
             // it would leak.
             delete w;
             return CreateSeparatorPage(kPageSeparator1);
         }},
        {kPageSeparator2,
         [](IFixWizard* w) {
             delete w;
             return CreateSeparatorPage(kPageSeparator2);
         }},
    };
}

CDlgFixWizard::CDlgFixWizard(CWnd* parent, std::vector<std::pair<int, PageFactory>> pages)
    : CDialogDynamic(FixWizardText(36452), parent), m_frame(parent), m_factories(std::move(pages))
{
    // Sorted by key, so pages are created in key order whatever order the caller passed. Keys have
    // to be unique, because m_pages holds one page for each key.
    std::sort(m_factories.begin(), m_factories.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
}

// The window has to go here and not in a base destructor: in this body virtual calls still reach
// this class, so OnDestroy and PostNcDestroy run with the members intact.
CDlgFixWizard::~CDlgFixWizard()
{
    if (m_hWnd)
        DestroyWindow();
}

bool CDlgFixWizard::CreateWizardWindow(CWnd& frame)
{
    m_frame = &frame;
    SetDialogStyle(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | DS_SETFONT);
    m_initFailed = false;
    if (!Create(&frame))
        return false;
    // OnInitDialog cannot make Create fail through its return value, so it leaves its verdict in
    // m_initFailed. The half-built window is then destroyed here, and OnDestroy copes with
    // controls that were never created.
    if (m_initFailed) {
        DestroyWindow();
        return false;
    }
    return true;
}

// Builds everything in a fixed order: pages, list, buttons, chooser, then layout and listening.
// The list reads m_pages through callbacks, so the pages come first. Each early return leaves
// m_initFailed set for CreateWizardWindow and m_layoutReady false, so no layout runs on missing
// controls.
BOOL CDlgFixWizard::OnInitDialog()
{
    CDialogDynamic::OnInitDialog();
    SetWindowText(FixWizardText(36452));
    if (HICON icon = LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kWizardIcon)))
        SetIcon(icon, FALSE);
    m_layout = std::make_unique<CGridLayout>();

    const bool vendorEngaged = g_vendorEngaged && g_vendorEngaged();
    for (const auto& [key, factory] : m_factories) {
        if (key == kPageProfiles && vendorEngaged)
            continue;
        // Each page gets an adapter of its own. A factory that returns null just leaves its page
        // out; only an empty m_pages or a failing Create stops the wizard.
        if (CDlgFixWizardPage* page = factory(new FixWizardAdapter(*this)))
            m_pages[key] = page;
    }
    m_initFailed = m_pages.empty();
    // Once one page has failed, the short circuit skips Create for the rest.
    for (auto& [key, page] : m_pages)
        m_initFailed = m_initFailed || !page->Create(this);
    if (m_initFailed)
        return TRUE;

    const CRect none(0, 0, 0, 0);
    const DWORD child = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    m_pageList.isSeparator = [this](int row) { return IsSeparatorPageKey(KeyOfRow(row)); };
    if (!m_pageList.CreateEx(WS_EX_CLIENTEDGE, WC_LISTVIEWW, nullptr,
                             child | LVS_REPORT | LVS_OWNERDATA | LVS_NOCOLUMNHEADER | LVS_SINGLESEL |
                                 LVS_SHOWSELALWAYS,
                             none, this, kPageList) ||
        !m_sizingGrip.Create(this)) {
        m_initFailed = true;
        return TRUE;
    }
    m_pageList.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_ONECLICKACTIVATE);
    m_pageList.InsertColumn(0, L"", LVCFMT_LEFT, 112);
    // Pictures are optional: if the image list or the bitmap cannot be made, the list still works
    // with titles alone. Magenta is the colour that becomes transparent.
    if (m_pageList.m_images.Create(20, 20, ILC_COLOR24 | ILC_MASK, 0, 1)) {
        CBitmap strip;
        if (strip.LoadBitmap(kPageImages))
            m_pageList.m_images.Add(&strip, RGB(255, 0, 255));
        m_pageList.SetImageList(&m_pageList.m_images, LVSIL_SMALL);
    }
    // The list stores no rows of its own (LVS_OWNERDATA). It knows only this count and asks
    // OnListNotify for text and picture, so the count must equal the number of pages.
    m_pageList.SetItemCount(int(m_pages.size()));

    m_initFailed = !m_closeButton.Create(FixWizardText(34544), child | BS_PUSHBUTTON, none, this, kCloseButton) ||
                   !m_goButton.Create(FixWizardText(1572), child | BS_OWNERDRAW, none, this, kGoButton);
    if (!m_initFailed)
        m_goButton.INIT_PNG(L"BUTTONS_FIX_WIZARD", 20, 20, 2, 2);

    const CPreferencesRPDialogSettingsFixWizard* chapter = Chapter();
    m_recommendedPage = chapter ? chapter->curPage->GetValue() : kPageAnalysis;
    // A stored page that this wizard does not have (Profiles while the printer maker's
    // module hides it) leaves the wizard on the Analysis page.
    if (!m_pages.count(m_recommendedPage))
        m_recommendedPage = kPageAnalysis;

    // The chain starts with m_initFailed, so an earlier failure of the Close or Go button also
    // skips these controls.
    m_initFailed = m_initFailed ||
                   !m_helpButton.Create(FixWizardText(36453), child | BS_OWNERDRAW, none, this, kHelpButton) ||
                   !m_partLabel.Create(FixWizardText(40569), WS_CHILD | WS_VISIBLE | SS_CENTER, none, this) ||
                   !m_partCombo.Create(child | CBS_DROPDOWNLIST | WS_VSCROLL, none, this, kPartCombo) ||
                   !m_nextPartButton.Create(FixWizardText(40570), child | BS_PUSHBUTTON, none, this, kNextPart);
    if (m_initFailed)
        return TRUE;
    // Controls created in code start with the system font, not the dialog's, so it is set on each
    // of them.
    for (CWnd* w :
         {static_cast<CWnd*>(&m_pageList), static_cast<CWnd*>(&m_closeButton), static_cast<CWnd*>(&m_goButton),
          static_cast<CWnd*>(&m_helpButton), static_cast<CWnd*>(&m_partLabel), static_cast<CWnd*>(&m_partCombo),
          static_cast<CWnd*>(&m_nextPartButton)})
        w->SetFont(GetFont());
    RefillPartChooser();
    if (m_partCombo.GetCount() > 0)
        m_partCombo.SetCurSel(0);

    // Selecting the row resets the recommendation off the Analysis page: keep the key.
    const int stored = m_recommendedPage;
    SelectRowOfKey(stored);
    // From here on OnSize and WM_SIZING may lay out the window. Layout needs this too, since it
    // ends in ApplyLayout, which returns at once while the flag is false.
    m_layoutReady = true;
    Layout();
    ShowWindow(SW_SHOW);
    // The row's notification has normally made this page current already. The call then only sets
    // the focus, the Go button and the title, now that the window is visible.
    ShowPage(stored);
    // Listening starts last, so no notification can refresh a wizard that is still being built.
    Listen(true);
    // Runs after Layout has restored the stored placement, so the position is kept but the size is
    // replaced on each opening. The resize comes back through OnSize, which fits the controls.
    if (g_language && g_language() == kGerman)
        SetWindowPos(nullptr, 0, 0, 563, 557, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
}

void CDlgFixWizard::Layout()
{
    // The grid is emptied first, so building it again does not add the controls twice.
    m_layout->Clear();
    CGridItem* root = m_layout->GetRoot();
    CGridItem* left = m_layout->AddColumn(root, 125, 0);
    m_layout->AddRow(left, 458, 100)->AddControl(m_pageList.m_hWnd);
    CGridItem* right = m_layout->AddColumn(root, 317, 100);
    CDC* dc = GetDC();
    CFont* old = dc ? dc->SelectObject(GetFont()) : nullptr;
    const CString label = FixWizardText(40569);
    // The label's column takes the width of its text in the dialog's font, so a longer translation
    // still fits. The 50 stays in use only when no DC could be had.
    SIZE labelSize{50, 0};
    if (dc)
        GetTextExtentPoint32W(dc->m_hDC, label.GetString(), label.GetLength(), &labelSize);
    if (dc) {
        dc->SelectObject(old);
        ReleaseDC(dc);
    }
    CGridItem* chooser = m_layout->AddRow(right, 28, 0);
    m_layout->AddColumn(chooser, labelSize.cx, 0)->AddControl(m_partLabel.m_hWnd);
    m_layout->AddColumn(chooser, 50, 100)->AddControl(m_partCombo.m_hWnd);
    m_layout->AddColumn(chooser, 50, 0)->AddControl(m_nextPartButton.m_hWnd);
    CGridItem* pages = m_layout->AddRow(right, 160, 100);
    // The pages share one cell of the grid, which works because ShowPage hides the old page before
    // it shows the next.
    for (const auto& [key, page] : m_pages)
        pages->AddControl(page->GetWindow()->m_hWnd);
    CGridItem* buttons = m_layout->AddRow(right, 28, 0);
    m_layout->AddColumn(buttons, 50, 100);
    m_layout->AddColumn(buttons, 65, 0)->AddControl(m_goButton.m_hWnd);
    m_layout->AddColumn(buttons, 65, 0)->AddControl(m_closeButton.m_hWnd);
    m_layout->AddColumn(buttons, 65, 0)->AddControl(m_helpButton.m_hWnd);
    m_layout->AddColumn(buttons, 15, 0);

    // Default size and centring come first, so that the stored placement can override them.
    MoveWindow(0, 0, kMinWidth, 521);
    CenterWindow(m_frame);
    RestoreWindowPlacement(this, kPlacementSection);
    ApplyLayout();
}

// Size messages arrive as early as window creation and as late as its destruction; the test below
// ignores them outside the time when the controls and the grid both exist.
void CDlgFixWizard::ApplyLayout()
{
    if (!m_layout || !m_layoutReady)
        return;
    FitLayoutToClient(*this, *m_layout);
    // The layout gives the chooser its field's height, which is also its list's.
    SizePartDropDown();
    m_sizingGrip.NewParentSize();
}

void CDlgFixWizard::SizePartDropDown()
{
    if (m_partCombo.m_hWnd)
        SetComboBoxDropDownHeight(m_partCombo.m_hWnd, m_partCombo.GetCount());
}

void CDlgFixWizard::OnSize(UINT type, int cx, int cy)
{
    CDialogDynamic::OnSize(type, cx, cy);
    ApplyLayout();
}

LRESULT CDlgFixWizard::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SIZING && m_layoutReady) {
        // The dragged edge gives way; the opposite one stays.
        RECT& r = *reinterpret_cast<RECT*>(lParam);
        if (r.right - r.left < kMinWidth) {
            if (wParam == WMSZ_LEFT || wParam == WMSZ_TOPLEFT || wParam == WMSZ_BOTTOMLEFT)
                r.left = r.right - kMinWidth;
            else
                r.right = r.left + kMinWidth;
        }
        if (r.bottom - r.top < kMinHeight) {
            if (wParam == WMSZ_TOP || wParam == WMSZ_TOPLEFT || wParam == WMSZ_TOPRIGHT)
                r.top = r.bottom - kMinHeight;
            else
                r.bottom = r.top + kMinHeight;
        }
        ApplyLayout();
        // TRUE tells Windows that the drag rectangle was handled, and so the corrected r is the
        // one used.
        return TRUE;
    }
    // The list's notifications end here and do not reach the base class; those of other controls
    // fall through to it.
    if (message == WM_NOTIFY) {
        NMHDR* header = reinterpret_cast<NMHDR*>(lParam);
        if (header && header->idFrom == kPageList) {
            LRESULT result = 0;
            OnListNotify(header, &result);
            return result;
        }
    }
    return CDialogDynamic::WindowProc(message, wParam, lParam);
}

// A row is a position in m_pages, in the same order that SelectRowOfKey counts. It is not the key:
// when Profiles is left out, the rows after it move up by one while their keys stay. Any row
// outside the list gives -1, which GetPage turns into null.
int CDlgFixWizard::KeyOfRow(int row) const
{
    if (row < 0 || row >= int(m_pages.size()))
        return -1;
    auto it = m_pages.begin();
    std::advance(it, row);
    return it->first;
}

// The list reports the change with LVN_ITEMCHANGED before SetItemState returns, so OnListNotify
// may already have switched pages when this comes back. If the row was selected before, nothing is
// reported, and a key without a page changes nothing.
void CDlgFixWizard::SelectRowOfKey(int key)
{
    int row = 0;
    for (const auto& entry : m_pages) {
        if (entry.first == key) {
            m_pageList.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
            return;
        }
        ++row;
    }
}

void CDlgFixWizard::OnListNotify(NMHDR* header, LRESULT* result)
{
    *result = 0;
    if (header->code == LVN_GETDISPINFOW) {
        NMLVDISPINFOW* info = reinterpret_cast<NMLVDISPINFOW*>(header);
        const int key = KeyOfRow(info->item.iItem);
        CDlgFixWizardPage* page = GetPage(key);
        if ((info->item.mask & LVIF_TEXT) && info->item.pszText && info->item.cchTextMax > 0) {
            const CString title = page && page->GetTitleId() ? FixWizardText(page->GetTitleId()) : CString();
            // wcsncpy writes no terminator when the title is too long, hence the next line. With
            // cchTextMax at 260, at most 259 characters are copied and index 259 gets the zero.
            wcsncpy(info->item.pszText, title.GetString(), size_t(info->item.cchTextMax - 1));
            info->item.pszText[info->item.cchTextMax - 1] = L'\0';
        }
        // The page key is used directly as the picture's index, so the order of pictures in the
        // strip has to follow the keys, not the rows.
        if (info->item.mask & LVIF_IMAGE)
            info->item.iImage = key;
        return;
    }
    if (header->code == LVN_ODSTATECHANGED) {
        DocumentHooks::GetCommandHost().RefreshAllViewOverlays();
        return;
    }
    if (header->code != LVN_ITEMCHANGED)
        return;
    const NMLISTVIEW* change = reinterpret_cast<NMLISTVIEW*>(header);
    // A change of selection is reported for the row that loses it as well; only the row gaining it
    // may switch the page.
    if ((change->uNewState & LVIS_SELECTED) && !(change->uOldState & LVIS_SELECTED)) {
        const int key = KeyOfRow(change->iItem);
        if (key >= 0 && !IsSeparatorPageKey(key)) {
            // When ShowPage ran before the row was selected, the page is already current and only
            // the refresh is left to do.
            if (!m_currentPage || m_currentPage->GetKey() != key)
                ShowPage(key);
            RefreshCurrentPage();
        }
    }
    DocumentHooks::GetCommandHost().RefreshAllViewOverlays();
}

// Besides refreshing, this drops the recommendation as soon as a page other than Analysis is in
// view. Code that still needs the recommended key after selecting a row must have copied it first,
// as OnInitDialog does.
void CDlgFixWizard::RefreshCurrentPage()
{
    if (m_currentPage) {
        m_currentPage->Refresh();
        if (m_currentPage->GetKey() != kPageAnalysis)
            m_recommendedPage = kPageAnalysis;
    }
    RebuildTitle();
}

CDlgFixWizardPage* CDlgFixWizard::GetPage(int key) const
{
    const auto it = m_pages.find(key);
    return it == m_pages.end() ? nullptr : it->second;
}

void CDlgFixWizard::ActivateAllPages()
{
    for (auto& [key, page] : m_pages)
        page->Activate();
}

void CDlgFixWizard::DeactivateAllPages()
{
    for (auto& [key, page] : m_pages)
        page->Deactivate();
}

void CDlgFixWizard::BroadcastUnitChanged()
{
    for (auto& [key, page] : m_pages)
        page->OnUnitChanged();
}

void CDlgFixWizard::UnifySelectedPart()
{
    if (CorvanCore::Part* part = GetSelectedPart())
        UnifyParts({part}, 21);
}

// Does not touch the list, so callers pair it with SelectRowOfKey. For an unknown key the present
// page stays and merely gets the focus again.
void CDlgFixWizard::ShowPage(int key)
{
    CDlgFixWizardPage* page = GetPage(key);
    if (page && page != m_currentPage) {
        if (m_currentPage) {
            // The old page is deactivated before the new one is activated, so the two are not
            // active together during the swap.
            m_currentPage->Deactivate();
            m_currentPage->GetWindow()->ShowWindow(SW_HIDE);
        }
        m_currentPage = page;
        page->Activate();
        page->GetWindow()->ShowWindow(SW_SHOW);
        RefillPartChooser();
        // The Profiles page is shown without the label, the part list and the next-part button.
        const int show = key == kPageProfiles ? SW_HIDE : SW_SHOW;
        for (CWnd* w : {static_cast<CWnd*>(&m_partLabel), static_cast<CWnd*>(&m_partCombo),
                        static_cast<CWnd*>(&m_nextPartButton)})
            if (w->m_hWnd)
                w->ShowWindow(show);
    }
    if (m_currentPage)
        m_currentPage->GetWindow()->SetFocus();
    UpdateGoButton();
    RebuildTitle();
}

void CDlgFixWizard::UpdateGoButton()
{
    if (!m_goButton.m_hWnd)
        return;
    const bool enabled = IsGoEnabled(m_firstGo, m_currentPage ? m_currentPage->GetDescriptionState() : 0);
    // Returns only when the remembered state and the window's real state both match, which spares
    // a repaint of the whole dialog on each call.
    if (enabled == m_goEnabled && (m_goButton.IsWindowEnabled() != FALSE) == enabled)
        return;
    m_goEnabled = enabled;
    m_goButton.EnableWindow(enabled ? TRUE : FALSE);
    Invalidate();
}

void CDlgFixWizard::OnGo()
{
    if (!m_currentPage)
        return;
    // The flag is cleared before the step runs but passed on with its old value, so DecideGo can
    // tell the first click from later ones, and UpdateGoButton below already sees false.
    const bool first = m_firstGo;
    m_firstGo = false;
    switch (DecideGo(first, m_currentPage->GetKey(), m_currentPage->GetDescriptionState(), m_state)) {
    case GoStep::ShowAnalysis:
        OnShowAnalysis();
        break;
    case GoStep::Update:
        m_currentPage->Update();
        break;
    case GoStep::Fix:
        m_currentPage->Fix();
        break;
    case GoStep::Close:
        Close();
        // Returns past UpdateGoButton on purpose: closing destroys the window, and PostNcDestroy
        // may release this object, so no member may be touched any more.
        return;
    case GoStep::ShowRecommended:
        ShowPage(m_recommendedPage);
        // Page first, row second: the notification then finds the page current and only refreshes
        // it. That refresh may reset m_recommendedPage, which does no harm because the key was
        // passed by value.
        SelectRowOfKey(m_recommendedPage);
        break;
    case GoStep::Unify:
        UnifySelectedPart();
        break;
    case GoStep::Nothing:
        break;
    }
    UpdateGoButton();
}

void CDlgFixWizard::OnHelp()
{
    // The help of the page in view: each page knows its own topic.
    if (m_currentPage && m_currentPage->GetWindow()->m_hWnd)
        m_currentPage->GetWindow()->SendMessage(WM_COMMANDHELP, 0, 0);
}

void CDlgFixWizard::OnShowAnalysis()
{
    // The row's notification usually shows the page; the explicit ShowPage covers the case where
    // the row was already selected and nothing is reported.
    SelectRowOfKey(kPageAnalysis);
    ShowPage(kPageAnalysis);
}

void CDlgFixWizard::GoToRecommendedPage()
{
    if (m_state == kWizardStateDone) {
        // Closed once the caller has returned: a page's own command may have brought us
        // here, and closing deletes the pages.
        PostMessage(WM_COMMAND, MAKEWPARAM(kCloseButton, BN_CLICKED), 0);
        return;
    }
    ShowPage(m_recommendedPage);
    SelectRowOfKey(m_recommendedPage);
}

CorvanCore::Part* CDlgFixWizard::GetChosenPart() const
{
    if (!m_partCombo.m_hWnd)
        return nullptr;
    const int item = m_partCombo.GetCurSel();
    if (item < 0)
        return nullptr;
    // The pointer may belong to a part that has been deleted since the chooser was filled. It is
    // therefore only compared with the parts on offer now and returned when found there; otherwise
    // the result is null.
    auto* part = static_cast<CorvanCore::Part*>(m_partCombo.GetItemDataPtr(item));
    std::vector<CorvanCore::Part*> parts;
    GetSelectedPartsForFix(parts);
    return std::find(parts.begin(), parts.end(), part) != parts.end() ? part : nullptr;
}

void CDlgFixWizard::RefillPartChooser()
{
    if (!m_partCombo.m_hWnd)
        return;
    const int previousIndex = m_partCombo.GetCurSel();
    // Kept for comparison only and not dereferenced, since the part may be gone.
    void* previous = previousIndex >= 0 ? m_partCombo.GetItemDataPtr(previousIndex) : nullptr;
    std::vector<CorvanCore::Part*> parts;
    GetSelectedPartsForFix(parts);
    m_partCombo.ResetContent();
    int previousItem = -1;
    for (CorvanCore::Part* part : parts) {
        const int item = m_partCombo.AddString(part->GetName().c_str());
        m_partCombo.SetItemDataPtr(item, part);
        if (part == previous)
            previousItem = item;
    }
    SizePartDropDown();
    m_nextPartButton.EnableWindow(parts.size() > 1 ? TRUE : FALSE);
    // Passes on both where the previous part is now and where it was. With A, B, C and B chosen,
    // removing A gives previousItem 0 and previousIndex 1; removing B gives -1 and 1.
    m_partCombo.SetCurSel(ChooserSelection(int(parts.size()), previousItem, previousIndex));
}

void CDlgFixWizard::OnNextPart()
{
    const int item = NextPartItem(m_partCombo.GetCount(), m_partCombo.GetCurSel());
    if (item >= 0)
        ChoosePart(item);
}

void CDlgFixWizard::OnPartChosen()
{
    ChoosePart(m_partCombo.GetCurSel());
}

void CDlgFixWizard::ChoosePart(int item)
{
    // Setting the selection from code sends no CBN_SELENDOK, so OnPartChosen is not entered again.
    // OnNextPart relies on this line to move the chooser.
    m_partCombo.SetCurSel(item);
    // With every part of the data set offered, the chosen one becomes the only selected one.
    if (GetFixProfileProductCode() == kProductCodeAllParts && item >= 0) {
        auto* chosen = static_cast<CorvanCore::Part*>(m_partCombo.GetItemDataPtr(item));
        std::vector<CorvanCore::Part*> parts;
        GetSelectedPartsForFix(parts);
        CorvanCore::Application* app = CorvanCore::Application::Instance();
        MNotifier* proxy = app && app->GetDatabase() ? app->GetDatabase()->GetNotificationProxy() : nullptr;
        {
            std::optional<ScopedNotificationSuspend> quiet;
            if (proxy)
                quiet.emplace(*proxy);
            // The chosen part is deselected here too if it was selected, and is selected again
            // only after the block has ended the suspension.
            for (CorvanCore::Part* part : parts)
                if (part->IsSelected())
                    part->SetSelected(false);
        }
        // Only the chosen part's selection is told.
        if (chosen)
            chosen->SetSelected(true);
    }
    if (m_currentPage)
        m_currentPage->Refresh();
    RebuildTitle();
}

void CDlgFixWizard::RebuildTitle()
{
    if (!m_hWnd)
        return;
    CorvanCore::Part* part = GetSelectedPart();
    // The pointers may point into temporary strings, which live until the end of this statement.
    // Keeping them in variables for a later call would leave them dangling.
    const std::wstring title = FixWizardTitle(
        FixWizardText(36452).GetString(), FixWizardText(36523).GetString(), part ? part->GetName().c_str() : nullptr,
        FixWizardText(36524).GetString(),
        m_currentPage && m_currentPage->GetTitleId() ? FixWizardText(m_currentPage->GetTitleId()).GetString() : L"");
    SetWindowText(title.c_str());
}

void CDlgFixWizard::ActivatePage(int key)
{
    if (CDlgFixWizardPage* page = GetPage(key))
        page->Activate();
}

void CDlgFixWizard::RefreshPage(int key)
{
    if (CDlgFixWizardPage* page = GetPage(key))
        page->Refresh();
}

// Serves both kinds of model notification. The chooser is refilled before the page is refreshed,
// so the page does not work with a part that is no longer on offer.
void CDlgFixWizard::RefreshAfterModelChange()
{
    FixWizardNotificationGuard guard;
    if (!guard.Entered() || !m_hWnd)
        return;
    RefillPartChooser();
    if (m_currentPage)
        m_currentPage->Refresh();
    RebuildTitle();
    DocumentHooks::GetCommandHost().RefreshAllViewOverlays();
}

void CDlgFixWizard::OnDocumentNotification(int code)
{
    if (IsWizardRefreshingNotification(code))
        RefreshAfterModelChange();
}

void CDlgFixWizard::OnOperationCompleted(uint32_t flags)
{
    if (IsWizardRefreshingOperation(flags))
        RefreshAfterModelChange();
}

void CDlgFixWizard::ShowWizardWindow()
{
    if (m_hWnd)
        ShowWindow(SW_SHOW);
}

void CDlgFixWizard::Close()
{
    if (!m_hWnd)
        return;
    // The placement can be read only while the window exists, so it is saved before DestroyWindow.
    // Callers must not use the wizard after Close, because PostNcDestroy may release it.
    SaveWindowPlacement(this, kPlacementSection);
    DestroyWindow();
}

void CDlgFixWizard::Listen(bool on)
{
    SetEnabled(on);
    if (on) {
        CorvanCore::Application* app = CorvanCore::Application::Instance();
        // Both notifiers are remembered, so that listening ends on the same objects even if
        // another document has become current meanwhile.
        m_proxy = app && app->GetDatabase() ? app->GetDatabase()->GetNotificationProxy() : nullptr;
        m_document = CCorvanDoc::GetCurrent();
        for (MNotifier* notifier : {m_proxy, m_document})
            if (notifier)
                notifier->AddListener(this);
        return;
    }
    for (MNotifier* notifier : {m_proxy, m_document})
        if (notifier && IsListeningTo(notifier))
            notifier->RemoveListener(this);
    m_proxy = m_document = nullptr;
}

// Other kinds of notification match neither cast and are ignored, as is a null pointer.
void CDlgFixWizard::OnNotify(INotification* notification)
{
    using namespace CorvanCore::Notifications;
    if (const auto* coded = dynamic_cast<Old::Notification*>(notification))
        OnDocumentNotification(coded->GetCode());
    else if (const auto* done = dynamic_cast<OperationCompleted*>(notification))
        OnOperationCompleted(done->GetChanges());
}

// The order counts. Listening and layout stop first, so that nothing refreshes or arranges windows
// that are going away. The page key is stored while m_currentPage is still set; after a failed
// start it is null and the stored key stays as it was.
void CDlgFixWizard::OnDestroy()
{
    Listen(false);
    m_layoutReady = false;
    m_layout.reset();
    if (m_currentPage) {
        if (CPreferencesRPDialogSettingsFixWizard* chapter = Chapter())
            chapter->curPage->SetValue(m_currentPage->GetKey());
        m_currentPage->Deactivate();
    }
    // The controls go before the pages, because the list's callbacks look up m_pages. Controls
    // that were never created have no handle and are skipped.
    for (CWnd* w :
         {static_cast<CWnd*>(&m_closeButton), static_cast<CWnd*>(&m_goButton), static_cast<CWnd*>(&m_helpButton),
          static_cast<CWnd*>(&m_sizingGrip), static_cast<CWnd*>(&m_pageList), static_cast<CWnd*>(&m_partLabel),
          static_cast<CWnd*>(&m_partCombo), static_cast<CWnd*>(&m_nextPartButton)})
        if (w->m_hWnd)
            w->DestroyWindow();
    for (auto& [key, page] : m_pages)
        page->Destroy();
    // The pointers are dropped right after Destroy, so that a late call finds no page instead of a
    // dead one.
    m_pages.clear();
    m_currentPage = nullptr;
    // The guard's state is static and outlives this wizard, so it is reset for the next one.
    FixWizardNotificationGuard::Reset();
    CDialogDynamic::OnDestroy();
}

void CDlgFixWizard::PostNcDestroy()
{
    // The base class comes first, because OnFixWizardWindowGone may delete this object and nothing
    // may use it afterwards.
    CDialogDynamic::PostNcDestroy();
    // The record owns the program's wizard and lets it go now; others belong to their maker.
    if (GetFixWizard() == this)
        OnFixWizardWindowGone();
}

void Corvan::Fix::InstallFixWizard()
{
    // The creator only constructs the object; its window comes later through CreateWizardWindow.
    // Without a main window the parent is null.
    SetFixWizardCreator([]() -> std::unique_ptr<IFixWizardWindow> {
        CWinApp* app = AfxGetApp();
        return std::make_unique<CDlgFixWizard>(app ? app->m_pMainWnd : nullptr);
    });
}

// The provider is asked each time the window is built, so a new one takes effect at the next
// opening.
void Corvan::Fix::SetFixWizardLanguageProvider(std::function<int32_t()> provider)
{
    g_language = std::move(provider);
}

// Asked before the pages are created: a change while the wizard is open neither adds nor removes
// the Profiles page.
void Corvan::Fix::SetFixWizardVendorModuleProvider(std::function<bool()> engaged)
{
    g_vendorEngaged = std::move(engaged);
}
