/*
 * Builds, lays out and tears down the parts that wizard pages share, and the result rows with
 * their number and state icon. CreatePage drives the start: creating the window runs OnInitDialog,
 * which asks the page's virtuals which parts it wants, makes the wrapper objects and rows, and has
 * CreateControls make the remaining windows. A part the page did not ask for stays a null pointer,
 * and later code tests for that instead of asking again. m_initialised turns true only when all of
 * this succeeded, and size messages are ignored until then. In a row, SetValue stores the number
 * as text and ShowState derives font, colour and icon from it. OnDestroy releases everything while
 * the page window still exists.
 */
#include "ui/fix/FixWizardPage.h"

#include <algorithm>
#include <cwchar>
#include <new>
#include <string>

#include "document/DocumentHooks.h"
#include "dyndialog/layout/GridLayout.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/StlMarking.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/CodePage.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/Format.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Sizing.h"
#include "ui/fix/FixRunner.h"
#include "ui/fix/FixWizardRules.h"

using namespace Corvan::Fix;

namespace {

constexpr UINT kStateBitmap = 1007;
constexpr UINT kHandCursor = 1051;
constexpr const wchar_t* kButtonStrip = L"BUTTONS_FIX_WIZARD";
constexpr UINT kButtonMode = 2; // image and caption

// Copies the window's current font and changes only the weight, so the page's face and size carry
// over. Fails when the window is null or has had no font set, and callers then treat their row or
// page as not created.
bool MakeFont(CFont& font, CWnd* window, LONG weight)
{
    CFont* base = window ? window->GetFont() : nullptr;
    LOGFONTW lf{};
    if (!base || !base->GetObject(sizeof lf, &lf))
        return false;
    lf.lfWeight = weight;
    return font.CreateFontIndirect(&lf) != FALSE;
}

// Accepts a null pointer and a wrapper whose window was never made, so teardown can run after a
// creation that stopped halfway. Only the window goes; the wrapper object stays with its owner.
void Destroy(CWnd* window)
{
    if (window && window->m_hWnd)
        window->DestroyWindow();
}

} // namespace

// The result of the load is not passed on: an id without a string gives an empty text, not an
// error.
CString Corvan::Fix::FixWizardText(unsigned id)
{
    CString text;
    text.LoadString(id);
    return text;
}

// ---------------------------------------------------------------- CColorStatic

BEGIN_MESSAGE_MAP(CColorStatic, CStatic)
ON_WM_CTLCOLOR_REFLECT()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CColorStatic::CColorStatic() : m_text(GetSysColor(COLOR_BTNTEXT)), m_background(GetSysColor(COLOR_BTNFACE))
{
    m_brush.CreateSolidBrush(m_background);
}

void CColorStatic::SetColors(COLORREF text, COLORREF background)
{
    m_text = text;
    // Rows call this on every state change with the same face colour, so the brush is usually kept
    // and only the text colour changes. The handle test covers a brush that OnDestroy has already
    // deleted.
    if (background != m_background || !m_brush.m_hObject) {
        m_background = background;
        m_brush.DeleteObject();
        m_brush.CreateSolidBrush(background);
    }
    if (m_hWnd)
        Invalidate();
}

// The system paints with the returned brush after this returns and does not take it over, so it
// has to be a member and not a local.
HBRUSH CColorStatic::CtlColor(CDC* dc, UINT)
{
    dc->SetTextColor(m_text);
    dc->SetBkColor(m_background);
    return static_cast<HBRUSH>(m_brush.m_hObject);
}

void CColorStatic::OnDestroy()
{
    m_brush.DeleteObject();
    CStatic::OnDestroy();
}

// ---------------------------------------------------------------- CAnalysisItem

BEGIN_MESSAGE_MAP(CAnalysisItem::CStaticEx, CStatic)
ON_WM_PAINT()
END_MESSAGE_MAP()

void CAnalysisItem::CStaticEx::SetImage(int index)
{
    // Kept even without a window, so the icon is right once the static is created and painted.
    m_image = index;
    if (!m_hWnd)
        return;
    // At once, so that a row measured in a loop shows its icon while the next one counts.
    Invalidate();
    UpdateWindow();
}

void CAnalysisItem::CStaticEx::OnPaint()
{
    CPaintDC dc(this);
    // The icon is drawn with its mask: the cell around it takes the ground the page gives
    // its statics first.
    CRect client;
    GetClientRect(&client);
    CWnd* page = GetParent();
    // This paint handler replaces the static's own painting, so the page is asked for its ground
    // by hand with the message a static would normally send.
    const auto ground = page ? reinterpret_cast<HBRUSH>(page->SendMessage(
                                   WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc.m_hDC), reinterpret_cast<LPARAM>(m_hWnd)))
                             : nullptr;
    ::FillRect(dc.m_hDC, &client, ground ? ground : ::GetSysColorBrush(COLOR_BTNFACE));
    if (m_images.m_hImageList)
        m_images.Draw(&dc, m_image, CPoint(0, 0), ILD_TRANSPARENT);
}

// Control ids count up from baseId: with 1000 the label is 1000, the check box 1001, the icon 1002
// and the value 1003. Each failure returns early and leaves m_created false; the destructor then
// destroys whichever windows did get made.
CAnalysisItem::CAnalysisItem(LPCWSTR label, UINT baseId, CWnd* page, int threshold, bool checked)
    : m_label(LoadCursorW(nullptr, IDC_ARROW), LoadCursorW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kHandCursor))),
      m_threshold(threshold)
{
    if (!MakeFont(m_lightFont, page, 300) || !MakeFont(m_boldFont, page, 700))
        return;
    const CRect none(0, 0, 0, 0);
    if (!m_checkBox.Create(L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, none, page, baseId + 1))
        return;
    m_checkBox.SetCheck(checked ? BST_CHECKED : BST_UNCHECKED);
    if (!m_valueText.Create(L"", WS_CHILD | WS_VISIBLE | SS_RIGHT, none, page, baseId + 3))
        return;
    m_valueText.SetColors(0x808080, GetSysColor(COLOR_BTNFACE));
    // Safe to call before the icon exists because it touches only the value text, unlike
    // ShowState. The row starts light and grey, as no number has been set.
    ShowValue(false, kUnknownValueColour);
    if (!m_label.Create(label, WS_CHILD | WS_VISIBLE, none, page, baseId))
        return;
    m_label.SetFont(page->GetFont());
    if (!m_stateIcon.Create(L"", WS_CHILD | WS_VISIBLE | SS_BITMAP | SS_CENTERIMAGE, CRect(0, 0, 20, 20), page,
                            baseId + 2))
        return;
    m_stateIcon.m_images.Create(kStateBitmap, 16, 0, RGB(255, 0, 255));
    m_created = true;
}

// The windows are destroyed in the body, before the members go, so the value text never outlives
// the two fonts it may be using.
CAnalysisItem::~CAnalysisItem()
{
    Destroy(&m_checkBox);
    Destroy(&m_stateIcon);
    Destroy(&m_valueText);
    Destroy(&m_label);
}

// After SetValue(5) and then SetValue(-1) the text still reads 5 and GetValue still returns 5, but
// HasValue is false and the number turns light and grey. The stale flag starts true and is cleared
// by the first real number.
void CAnalysisItem::SetValue(int n)
{
    if (n != -1) {
        CString text;
        text.Format(L"%d", n);
        m_valueText.SetWindowText(text);
        m_stale = false;
    }
    m_hasValue = n != -1;
    ShowState();
}

int CAnalysisItem::GetValue() const
{
    if (!m_valueText.m_hWnd)
        return -1;
    CString text;
    m_valueText.GetWindowText(text);
    if (text.IsEmpty())
        return -1;
    // Before the first SetValue the text is empty and the answer above is -1, so a counted 0 and
    // an uncounted row stay distinct.
    return int(std::wcstol(text.GetString(), nullptr, 10));
}

bool CAnalysisItem::IsChecked() const
{
    return m_checkBox.m_hWnd && m_checkBox.GetCheck() == BST_CHECKED;
}

void CAnalysisItem::ShowValue(bool bold, COLORREF colour)
{
    // Recorded before the window test, so IsBold reports the requested look even when there is no
    // value window.
    m_bold = bold;
    if (!m_valueText.m_hWnd)
        return;
    m_valueText.SetFont(bold ? &m_boldFont : &m_lightFont);
    m_valueText.SetColors(colour, GetSysColor(COLOR_BTNFACE));
}

void CAnalysisItem::ShowState()
{
    const bool known = m_hasValue && !m_stale;
    ShowValue(known, known ? 0 : kUnknownValueColour);
    // The number read back may be an old one left by SetValue(-1), so both flags go along with it.
    m_stateIcon.SetImage(AnalysisRowIcon(m_hasValue, m_stale, m_threshold, GetValue()));
}

// Changes only the look: number, flags and icon stay, and the next ShowState puts back the look
// that the row's state calls for.
void CAnalysisItem::ShowBold()
{
    ShowValue(true, 0);
}

void CAnalysisItem::ShowLight()
{
    ShowValue(false, kUnknownValueColour);
}

// ---------------------------------------------------------------- the page base

BEGIN_MESSAGE_MAP(CDlgFixWizardPageImpl, CDialogCorvan)
ON_WM_SIZE()
ON_WM_SHOWWINDOW()
ON_WM_DESTROY()
ON_BN_CLICKED(kFixButton, OnFixButton)
ON_BN_CLICKED(kUpdateButton, OnUpdateButton)
ON_COMMAND(kGoToRecommended, OnGoToRecommended)
END_MESSAGE_MAP()

CDlgFixWizardPageImpl::CDlgFixWizardPageImpl(IFixWizard* wizard)
    : m_wizard(wizard), m_descriptionId(description::kInitial)
{
}

// Destroying the window here, not in a base destructor, lets this class's message map still
// deliver WM_DESTROY to OnDestroy while the members exist.
CDlgFixWizardPageImpl::~CDlgFixWizardPageImpl()
{
    if (m_hWnd)
        DestroyWindow();
}

bool CDlgFixWizardPageImpl::CreatePage(CWnd* parent)
{
    // The page's help topic is its template's, as for a dialog made from its id.
    m_nIDHelp = GetTemplateId();
    // The wizard lays its pages out beside the page list; a page that placed itself as a
    // dialog does (centred on the wizard, or where it last stood) would lie over the list.
    EnableStoring(false);
    if (!Create(GetTemplateId(), parent))
        return false;
    // OnInitDialog has already run inside Create and returns TRUE even when it fails, so this flag
    // is the only sign of an incomplete page.
    if (!m_initialised) {
        DestroyWindow();
        return false;
    }
    Activate();
    Layout(true);
    UpdateData(FALSE);
    return true;
}

// Decides the page's parts once, by which pointers it fills. Any failure returns TRUE with
// m_initialised still false, and CreatePage then removes the window. The rows create their windows
// right here, which needs the dialog's font, while the other controls wait for CreateControls.
BOOL CDlgFixWizardPageImpl::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    m_arrowCursor = LoadCursorW(nullptr, IDC_ARROW);
    m_handCursor = LoadCursorW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kHandCursor));
    m_font = std::make_unique<CFont>();
    m_layout = std::make_unique<CGridLayout>();
    if (GetDescriptionId() != 0)
        m_description = std::make_unique<CEdit>();
    m_descriptionGroup = std::make_unique<CButton>();
    m_itemsGroup = std::make_unique<CButton>();
    if (HasFixGroup()) {
        m_fixGroup = std::make_unique<CButton>();
        m_fixButton = std::make_unique<MButtonBitmap>();
    }
    if (HasOptionsGroup())
        m_optionsGroup = std::make_unique<CButton>();
    m_resultLink = std::make_unique<CHyperStatic>(m_arrowCursor, m_handCursor);
    if (!MakeFont(*m_font, this, FW_NORMAL))
        return TRUE;

    std::vector<unsigned> ids;
    GetItemTextIds(ids);
    // The update button stands for having rows: CreateControls makes the frame around the rows
    // only when this button exists.
    if (!ids.empty())
        m_updateButton = std::make_unique<MButtonBitmap>();
    for (unsigned id : ids) {
        // Generic rows share their ids: the page reads them through the row objects only.
        m_items.push_back(std::make_unique<CAnalysisItem>(FixWizardText(id), 1000, this, 0, true));
        if (!m_items.back()->IsCreated())
            return TRUE;
    }
    m_initialised = CreateControls();
    return TRUE;
}

// Stops at the first window that cannot be made. Nothing is undone here, since CreatePage destroys
// the page window and OnDestroy clears up what was made.
bool CDlgFixWizardPageImpl::CreateControls()
{
    const CRect none(0, 0, 0, 0);
    const DWORD child = WS_CHILD | WS_VISIBLE;
    if (m_description) {
        if (!m_descriptionGroup->Create(FixWizardText(36490), child | BS_GROUPBOX, none, this, kDescriptionGroup))
            return false;
        m_descriptionGroup->SetFont(m_font.get());
        if (!m_description->Create(child | ES_READONLY | ES_MULTILINE | WS_VSCROLL, none, this, kDescriptionEdit))
            return false;
        m_description->SetFont(m_font.get());
        // Must follow the creation of the edit control, because SetDescription skips the text
        // while there is no window.
        SetDescription(GetDescriptionId());
    }
    if (!m_resultLink->Create(L"", child, none, this, kResultLink))
        return false;
    m_resultLink->SetFont(m_font.get());
    if (m_fixButton) {
        if (!m_fixButton->Create(FixWizardText(36454), child | WS_TABSTOP | BS_OWNERDRAW, CRect(0, 0, 75, 24), this,
                                 kFixButton))
            return false;
        m_fixButton->INIT_PNG(kButtonStrip, 20, 20, 0, kButtonMode);
        if (!m_fixGroup->Create(L"", child | BS_GROUPBOX, none, this, kFixGroup))
            return false;
    }
    if (m_optionsGroup && !m_optionsGroup->Create(L"", child | BS_GROUPBOX, none, this, kOptionsGroup))
        return false;
    if (m_updateButton) {
        if (!m_updateButton->Create(FixWizardText(36704), child | WS_TABSTOP | BS_OWNERDRAW, CRect(0, 0, 75, 24), this,
                                    kUpdateButton))
            return false;
        m_updateButton->INIT_PNG(kButtonStrip, 20, 20, 1, kButtonMode);
        if (!m_itemsGroup->Create(FixWizardText(36767), child | BS_GROUPBOX, none, this, kItemsGroup))
            return false;
        m_itemsGroup->SetFont(m_font.get());
    }
    return true;
}

void CDlgFixWizardPageImpl::SetDescription(unsigned id)
{
    // Stored even on a page without a description box, because GetDescriptionState hands this id
    // to the wizard.
    m_descriptionId = id;
    if (m_description && m_description->m_hWnd)
        m_description->SetWindowText(FixWizardText(id));
}

void CDlgFixWizardPageImpl::Layout(bool apply)
{
    if (!m_layout)
        return;
    // The tree is rebuilt from nothing on each call, so item pointers from an earlier layout,
    // m_contentRow included, must not be kept across it.
    m_layout->Clear();
    CGridItem* root = m_layout->GetRoot();
    CGridItem* inside = root;
    // A fix group takes precedence and frames everything added below; an options group is used
    // only when there is no fix group window. With neither, the rows go straight under the root.
    if (m_fixGroup && m_fixGroup->m_hWnd) {
        inside = m_layout->AddInsets(root, 10);
        inside->AddControl(m_fixGroup->m_hWnd);
    } else if (m_optionsGroup && m_optionsGroup->m_hWnd) {
        CGridItem* row = m_layout->AddRow(root, 0, 0);
        inside = m_layout->AddInsets(row, 10);
        row->AddControl(m_optionsGroup->m_hWnd);
    }
    if (inside != root)
        m_layout->AddRow(inside, 10, 0);

    if (!m_items.empty() && m_itemsGroup->m_hWnd) {
        // Upper inset, button row, gap, 24 for each row, lower inset: three rows give 10 + 24 + 10
        // + 72 + 10 = 126. Change it together with the rows added below, or the frame no longer
        // matches its content.
        const long height = 10 + 24 + 10 + 24 * long(m_items.size()) + 10;
        CGridItem* row = m_layout->AddRow(inside, height, 0);
        row->AddControl(m_itemsGroup->m_hWnd);
        CGridItem* group = m_layout->AddInsets(row, 10);
        CGridItem* buttonRow = m_layout->AddRow(group, 24, 0);
        m_layout->AddColumn(buttonRow, 0, 100);
        m_layout->AddColumn(buttonRow, 75, 0)->AddControl(m_updateButton->m_hWnd);
        m_layout->AddRow(group, 10, 0);
        for (const auto& item : m_items) {
            CGridItem* line = m_layout->AddRow(group, 24, 0);
            m_layout->AddColumn(line, 20, 0)->AddControl(item->m_stateIcon.m_hWnd);
            m_layout->AddColumn(line, 45, 0)->AddControl(item->m_valueText.m_hWnd);
            m_layout->AddColumn(line, 100, 100)->AddControl(item->m_label.m_hWnd);
            // Left empty so that the labels end where the 75 wide update button above begins. The
            // row's check box gets no cell here and keeps the empty rectangle it was created with.
            m_layout->AddColumn(line, 75, 0);
        }
    }
    if (m_description && m_description->m_hWnd) {
        CGridItem* row = m_layout->AddRow(inside, 80, 0);
        row->AddControl(m_descriptionGroup->m_hWnd);
        CGridItem* group = m_layout->AddInsets(row, 10);
        m_layout->AddRow(group, 10, 0);
        m_layout->AddRow(group, 0, 100)->AddControl(m_description->m_hWnd);
    }
    if (m_fixButton && m_fixButton->m_hWnd) {
        CGridItem* row = m_layout->AddRow(inside, 28, 0);
        m_layout->AddColumn(row, 100, 100)->AddControl(m_fixButton->m_hWnd);
    }
    // The fix group holds the whole page; otherwise the page's own controls go below the
    // options group.
    m_contentRow = m_layout->AddRow(m_fixGroup ? inside : root, 0, 100);
    // With false only the tree is built, so a caller can add its own items under m_contentRow
    // before any control moves.
    if (apply)
        ApplyLayout();
}

// A client area of 300 by 200 gives a layout from (2, 2) to (298, 198). The resize must come
// first, as the controls are placed from the resized layout.
void Corvan::Fix::FitLayoutToClient(CWnd& window, CGridLayout& layout)
{
    CRect client;
    window.GetClientRect(&client);
    client.DeflateRect(2, 2);
    layout.Resize(client);
    layout.PositionControls();
}

void CDlgFixWizardPageImpl::ApplyLayout()
{
    if (m_layout && m_hWnd)
        FitLayoutToClient(*this, *m_layout);
}

void CDlgFixWizardPageImpl::SetWizardState(int state)
{
    // Separator pages are constructed with a null wizard, so this and the other calls through the
    // wizard face test for it.
    if (m_wizard)
        m_wizard->SetState(state);
}

int CDlgFixWizardPageImpl::GetWizardState()
{
    return m_wizard ? m_wizard->GetState() : kWizardStateNone;
}

CorvanCore::Part* CDlgFixWizardPageImpl::GetCurrentPart()
{
    return m_wizard ? m_wizard->GetSelectedPart() : nullptr;
}

void CDlgFixWizardPageImpl::OnCancel()
{
    // Posted, not sent, so that the wizard closes only after this page's handler has returned.
    if (CWnd* wizard = GetParent())
        wizard->PostMessage(WM_COMMAND, IDCANCEL, 0);
}

void CDlgFixWizardPageImpl::OnGoToRecommended()
{
    // This may close the wizard and the page with it, so nothing on the page is touched after the
    // call.
    if (m_wizard)
        m_wizard->GoToRecommendedPage();
}

void CDlgFixWizardPageImpl::OnSize(UINT type, int cx, int cy)
{
    // Size messages also arrive while the window is being created, before the controls exist.
    if (!m_initialised)
        return;
    CDialogCorvan::OnSize(type, cx, cy);
    ApplyLayout();
    if (m_dropContainersReady)
        return;
    // Set before the setup below, so a size message caused by that setup only lays the page out
    // again. The containers are added once, on the first size after the page is complete.
    m_dropContainersReady = true;
    SetChangeableSize(false);
    bool any = false;
    if (m_fixGroup && m_fixGroup->m_hWnd) {
        AddDropContainer(nullptr, kFixGroup, false, true, true);
        any = true;
    } else if (m_optionsGroup && m_optionsGroup->m_hWnd) {
        AddDropContainer(nullptr, kOptionsGroup, false, true, true);
        any = true;
    }
    // AddOwnDropContainers stands first so that it runs even when a group frame was already added.
    if (AddOwnDropContainers() || any)
        InitDropContainers();
}

bool CDlgFixWizardPageImpl::AnswerToolTip(NMHDR* header)
{
    const bool wide = header->code == TTN_GETDISPINFOW;
    if (!wide && header->code != TTN_GETDISPINFOA)
        return false;
    // Both forms begin alike up to their text buffers.
    auto* info = reinterpret_cast<NMTTDISPINFOW*>(header);
    // The flags lie behind the text buffer, whose size differs between the two forms, so they are
    // read through the matching type.
    const UINT flags = wide ? info->uFlags : reinterpret_cast<NMTTDISPINFOA*>(header)->uFlags;
    UINT_PTR id = header->idFrom;
    // With this flag idFrom holds the control's window handle and not its id.
    if (flags & TTF_IDISHWND)
        id = UINT_PTR(::GetDlgCtrlID(reinterpret_cast<HWND>(header->idFrom)));
    // The control's own string: its caption, a line feed, then the tooltip.
    CString loaded;
    // Returning false leaves the notification to the normal handling. A string without a line
    // feed, in contrast, is answered with an empty tip.
    if (id == 0 || !loaded.LoadString(UINT(id)))
        return false;
    const std::wstring full(loaded.GetString(), size_t(std::min(loaded.GetLength(), 255)));
    const wchar_t* feed = std::wcschr(full.c_str(), L'\n');
    const wchar_t* tip = feed ? feed + 1 : L"";
    if (wide) {
        // Copies at most 79 characters, and a longer tip is left without a terminator by the copy,
        // so the next line always writes one in the last place.
        std::wcsncpy(info->szText, tip, 79);
        info->szText[79] = L'\0';
        info->lpszText = info->szText;
    } else {
        auto* narrow = reinterpret_cast<NMTTDISPINFOA*>(header);
        const int n = WideCharToMultiByte(CP_ACP, 0, tip, -1, narrow->szText, 80, nullptr, nullptr);
        // The count includes the terminator: a two-letter tip in single-byte characters gives 3,
        // and the zero goes to index 2. A failed conversion returns 0 and leaves an empty text.
        narrow->szText[n > 0 ? std::min(n, 80) - 1 : 0] = '\0';
        narrow->lpszText = narrow->szText;
    }
    ::SetWindowPos(header->hwndFrom, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return true;
}

LRESULT CDlgFixWizardPageImpl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NOTIFY && lParam && AnswerToolTip(reinterpret_cast<NMHDR*>(lParam)))
        return TRUE;
    const LRESULT result = CDialogCorvan::WindowProc(message, wParam, lParam);
    if (message == WM_SIZING && m_initialised)
        ApplyLayout();
    return result;
}

void CDlgFixWizardPageImpl::OnShowWindow(BOOL show, UINT status)
{
    CDialogCorvan::OnShowWindow(show, status);
    // Reset on showing and on hiding alike, so the count covers one visit to the page.
    m_fixRunCount = 0;
    if (show || !m_wizard)
        return;
    // Marks made on this page mean nothing on the next one.
    std::vector<CorvanCore::Part*> parts;
    // Covers every part the fix would take, not only the one in the part chooser. The views are
    // redrawn once, after all marks are gone.
    GetSelectedPartsForFix(parts);
    for (CorvanCore::Part* part : parts)
        if (part && part->GetMarking())
            part->GetMarking()->UnmarkAll();
    DocumentHooks::GetCommandHost().RedrawAllViews();
}

void CDlgFixWizardPageImpl::OnDestroy()
{
    // The rows go first, while the page window that parents their controls still exists.
    m_items.clear();
    for (CWnd* window : {static_cast<CWnd*>(m_fixButton.get()), static_cast<CWnd*>(m_optionsGroup.get()),
                         static_cast<CWnd*>(m_updateButton.get()), static_cast<CWnd*>(m_description.get()),
                         static_cast<CWnd*>(m_descriptionGroup.get()), static_cast<CWnd*>(m_itemsGroup.get()),
                         static_cast<CWnd*>(m_fixGroup.get()), static_cast<CWnd*>(m_resultLink.get())})
        Destroy(window);
    m_fixButton.reset();
    m_optionsGroup.reset();
    m_updateButton.reset();
    m_description.reset();
    m_descriptionGroup.reset();
    m_itemsGroup.reset();
    m_fixGroup.reset();
    m_resultLink.reset();
    // m_contentRow points into this layout, so it is cleared right after it.
    m_layout.reset();
    m_contentRow = nullptr;
    // Released after the controls that were given this font have been destroyed.
    m_font.reset();
    m_initialised = false;
    CDialogCorvan::OnDestroy();
}

// Makes only the object; its window comes with Create. The caller ends it through Destroy, which
// also deletes it.
CDlgFixWizardPage* Corvan::Fix::CreateSeparatorPage(int key)
{
    return new (std::nothrow) CDlgFixWizardPageAdapter<CDlgFixWizardPageSeparatorImpl>(key);
}
