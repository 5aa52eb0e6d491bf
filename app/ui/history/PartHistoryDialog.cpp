/*
 * Runs a modeless window in which each selection feeds the next view: a data set or part gives an
 * identity card, the card gives a tree of its parent cards, the selected card gives the filtered
 * milestones, and the selected milestone gives the comment text. Tree and list items carry raw
 * pointers as item data, so the views must be rebuilt or cleared when the objects behind them
 * change. Notifications from the database and the history manager drive that, from the end of
 * OnInitDialog until OnDestroy. The comment and filter dialogs are created once, stay hidden
 * between uses and call back through their parent.
 */
#include "ui/history/PartHistoryDialog.h"

#include <algorithm>

#include "base/system/ClipboardText.h"
#include "kernel/mesh/tracking/MStlRevision.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/History.h"
#include "model/scene/parts/Part.h"
#include "platform/win/gdi/GdiText.h"
#include "platform/win/window/Input.h"

using MStlRevisionSystem::MIDCard;

namespace {

constexpr UINT kCardFormat = 40670;
constexpr UINT kCommentPage = 40671;
constexpr UINT kHeaderColumn = 40672;
constexpr UINT kTimeColumn = 34263;
constexpr UINT kUserColumn = 37232;
constexpr UINT kApplicationColumn = 37234;
constexpr UINT kComputerColumn = 40681;
constexpr UINT kNoRevision = 36524;
constexpr UINT kBadTime = 41379;

// Buttons, lines, lines at the root and a selection that stays visible.
constexpr DWORD kTreeStyles = 0x27;

// The window constructed last. The destructor clears the pointer only if it still refers to the
// window being destroyed.
CDlgPartHistory* g_instance = nullptr;

std::wstring DefaultDataSetName(CorvanCore::DataSet*, int index)
{
    // The data set itself is not used: index 0 gives "Scene", index 2 gives "Platform 2".
    return index == 0 ? L"Scene" : L"Platform " + std::to_wstring(index);
}

// Never null, because SetDataSetNamer puts the default back when given null; FillDatabaseTree
// calls it without a check.
CDlgPartHistory::DataSetNamer g_namer = DefaultDataSetName;

std::wstring DialogText(HWND dialog, int id)
{
    const HWND control = ::GetDlgItem(dialog, id);
    if (!control)
        return {};
    const int length = ::GetWindowTextLengthW(control);
    // One character more than the length leaves room for the terminator. The text is then cut to
    // the count really copied: "abc" needs a buffer of 4 and ends with size 3.
    std::wstring text(size_t(length) + 1, L'\0');
    text.resize(size_t(::GetWindowTextW(control, text.data(), length + 1)));
    return text;
}

// Null for a null part, and for a part without a mesh.
MIDCard* CardOf(CorvanCore::Part* part)
{
    MStlBase* mesh = part ? part->GetStl() : nullptr;
    return mesh ? MStlRevisionSystem::GetIDCard(mesh) : nullptr;
}

MIDCard* CardOf(CorvanCore::DataSet* set)
{
    // Unlike the overload for parts, this one can create the card, so merely selecting a data set
    // may give it one.
    return set ? CorvanCore::GetOrCreateDataSetIDCard(*set) : nullptr;
}

// Adds the card and, below it, its parent cards, recursively. The card must not be null. A card
// that is a parent of two others appears under each of them.
void AddCardItems(CTreeCtrl& tree, MIDCard* card, HTREEITEM parent, const CString& format, int depth)
{
    CString label;
    label.Format(format.GetString(), card->globalGuid.ToString().c_str());
    // Cards without parents get an image of their own, which marks the ends of the branches.
    const int image = card->parentCards.empty() ? 2 : 0;
    const HTREEITEM item = tree.InsertItem(label.GetString(), image, image, parent);
    tree.SetItemData(item, reinterpret_cast<DWORD_PTR>(card));
    // Card trees are kept shallow by the revision system; the bound only guards a cycle.
    if (depth < 64)
        for (MIDCard* source : card->parentCards)
            if (source)
                AddCardItems(tree, source, item, format, depth + 1);
}

} // namespace

// --- comment dialog --------------------------------------------------------------------

void CDlgHistoryAddComments::OnOK()
{
    // Both texts are read before the fields are emptied for the next comment. The dialog is
    // modeless, so it is hidden here and the base class's OnOK, which would end a modal dialog, is
    // not called.
    const std::wstring header = DialogText(m_hWnd, IDC_HEADER), comment = DialogText(m_hWnd, IDC_COMMENT);
    if (auto* owner = dynamic_cast<CDlgPartHistory*>(GetParent()))
        owner->AddComment(header, comment);
    ::SetDlgItemTextW(m_hWnd, IDC_HEADER, L"");
    ::SetDlgItemTextW(m_hWnd, IDC_COMMENT, L"");
    ShowWindow(SW_HIDE);
}

void CDlgHistoryAddComments::OnCancel()
{
    // What was typed stays in the fields and is there again at the next showing.
    ShowWindow(SW_HIDE);
}

// --- filter dialog ---------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDlgHistoryFilterTab, CDialog)
ON_BN_CLICKED(CDlgHistoryFilterTab::IDC_PASTE, OnPaste)
END_MESSAGE_MAP()

std::wstring CDlgHistoryFilterTab::GetText() const
{
    return DialogText(m_hWnd, IDC_TEXT);
}

void CDlgHistoryFilterTab::SetText(const std::wstring& text)
{
    ::SetDlgItemTextW(m_hWnd, IDC_TEXT, text.c_str());
}

void CDlgHistoryFilterTab::OnPaste()
{
    std::wstring text;
    // Pasting replaces the whole text; when no text can be fetched, the field keeps its contents.
    if (GetTextFromClipboard(text))
        SetText(text);
}

BEGIN_MESSAGE_MAP(CDlgHistoryFilter, CDlgResize)
ON_NOTIFY(TCN_SELCHANGE, CDlgHistoryFilter::IDC_TABS, OnTabChanged)
END_MESSAGE_MAP()

BOOL CDlgHistoryFilter::OnInitDialog()
{
    CDlgResize::OnInitDialog();
    m_tabs.SubclassDlgItem(IDC_TABS, this);
    CString header, comment;
    header.LoadString(kHeaderColumn);
    comment.LoadString(kCommentPage);
    m_tabs.InsertItem(0, header.GetString());
    m_tabs.InsertItem(1, comment.GetString());
    RECT page{};
    // The tab control's rectangle goes from screen to dialog coordinates, and AdjustRect then
    // shrinks it to the area inside the tabs, where both pages are placed.
    m_tabs.GetWindowRect(&page);
    ScreenToClient(&page);
    m_tabs.AdjustRect(FALSE, &page);
    for (CDlgHistoryFilterTab* tab : {&m_header, &m_comment}) {
        tab->Create(CDlgHistoryFilterTab::IDD, this);
        tab->SetWindowPos(nullptr, page.left, page.top, page.right - page.left, page.bottom - page.top,
                          SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // Comes after the pages exist, as SelectPage skips windows that have not been created.
    SelectPage(m_lastPage);
    return TRUE;
}

void CDlgHistoryFilter::SelectPage(int page)
{
    // Anything other than 1 selects the header page, including the -1 that GetCurSel gives when no
    // tab is selected.
    m_page = page == 1 ? 1 : 0;
    // Setting the selection from code sends no TCN_SELCHANGE, so OnTabChanged is not entered again
    // from here.
    if (m_tabs.m_hWnd)
        m_tabs.SetCurSel(m_page);
    if (m_header.m_hWnd)
        m_header.ShowWindow(m_page == 0 ? SW_SHOW : SW_HIDE);
    if (m_comment.m_hWnd)
        m_comment.ShowWindow(m_page == 1 ? SW_SHOW : SW_HIDE);
}

void CDlgHistoryFilter::ShowDialog()
{
    // Opens on the page last confirmed with OK, not on one merely looked at before a cancel.
    SelectPage(m_lastPage);
    ShowWindow(SW_SHOW);
}

void CDlgHistoryFilter::ClearTexts()
{
    m_header.SetText(L"");
    m_comment.SetText(L"");
}

void CDlgHistoryFilter::OnTabChanged(NMHDR*, LRESULT* result)
{
    SelectPage(m_tabs.GetCurSel());
    *result = 0;
}

void CDlgHistoryFilter::OnOK()
{
    m_lastPage = m_page;
    // Only the visible page counts; text typed on the other page does not take part in the filter.
    m_lastText = GetTab(m_page).GetText();
    if (auto* owner = dynamic_cast<CDlgPartHistory*>(GetParent()))
        owner->ApplyTextFilter(m_lastText, m_page == 1 ? CMilestoneFilterText::Comment : CMilestoneFilterText::Header);
    ShowWindow(SW_HIDE);
}

void CDlgHistoryFilter::OnCancel()
{
    // The shared cancel of the resizable dialogs, then hidden: the window lives on.
    CDlgResize::OnCancel();
    ShowWindow(SW_HIDE);
}

// --- the history window ----------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDlgPartHistory, CDialog)
ON_WM_SIZE()
ON_WM_DESTROY()
ON_NOTIFY(TVN_SELCHANGEDW, CDlgPartHistory::IDC_DATABASE, OnDatabaseSelChanged)
ON_NOTIFY(TVN_SELCHANGEDW, CDlgPartHistory::IDC_CARDS, OnCardSelChanged)
ON_NOTIFY(LVN_ITEMCHANGED, CDlgPartHistory::IDC_REPORT, OnReportItemChanged)
ON_BN_CLICKED(CDlgPartHistory::IDC_ADD_COMMENT, OnAddComment)
ON_BN_CLICKED(CDlgPartHistory::IDC_FILTER, OnShowFilter)
ON_BN_CLICKED(CDlgPartHistory::IDC_REMOVE_FILTER, OnRemoveFilter)
ON_BN_CLICKED(CDlgPartHistory::IDC_COPY_GLOBAL, OnCopyGlobal)
ON_BN_CLICKED(CDlgPartHistory::IDC_COPY_REVISION, OnCopyRevision)
END_MESSAGE_MAP()

CDlgPartHistory::CDlgPartHistory(CorvanCore::Database* database, CWnd* parent)
    : CDialog(IDD, parent), m_db(database), m_filter(std::make_unique<CMilestoneFilterNoFilter>())
{
    // Without a given database the application's is used. The pointer can still be null, which
    // Listen and FillDatabaseTree allow for.
    if (!m_db)
        if (CorvanCore::Application* application = CorvanCore::Application::Instance())
            m_db = application->GetDatabase();
    g_instance = this;
}

CDlgPartHistory::~CDlgPartHistory()
{
    // Does nothing if OnDestroy has already run. Otherwise the listeners must be removed here,
    // since the base destructor can no longer reach this class's handlers.
    Listen(false);
    if (m_italic)
        ::DeleteObject(m_italic);
    if (g_instance == this)
        g_instance = nullptr;
}

CDlgPartHistory* CDlgPartHistory::GetInstance()
{
    return g_instance;
}

void CDlgPartHistory::SetDataSetNamer(DataSetNamer namer)
{
    g_namer = namer ? namer : DefaultDataSetName;
}

void CDlgPartHistory::SetInitialSelection(CorvanCore::Part* part, CorvanCore::DataSet* set)
{
    // Kept for OnInitDialog if the window does not exist yet; with a window, the selection is made
    // at once. A part takes precedence over a data set.
    m_initialPart = part;
    m_initialSet = set;
    if (m_hWnd)
        SelectItem(part ? static_cast<const void*>(part) : set);
}

std::wstring CDlgPartHistory::Text(UINT id) const
{
    CString text;
    text.LoadString(id);
    return text.GetString();
}

BOOL CDlgPartHistory::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_report.SubclassDlgItem(IDC_REPORT, this);
    // The type bits are cleared first so that the report view replaces any other. With single
    // selection, the one selected row decides which comment is shown.
    m_report.ModifyStyle(LVS_TYPEMASK, LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SINGLESEL);
    // The order must match the column numbers RefreshReport uses when it fills a row.
    const UINT columns[] = {kHeaderColumn, kTimeColumn, kUserColumn, kApplicationColumn, kComputerColumn};
    for (int i = 0; i < 5; ++i)
        m_report.InsertColumn(i, Text(columns[i]).c_str(), LVCFMT_LEFT, 100);
    m_database.SubclassDlgItem(IDC_DATABASE, this);
    m_cards.SubclassDlgItem(IDC_CARDS, this);
    for (CTreeCtrl* tree : {&m_database, &m_cards}) {
        tree->ModifyStyle(0, kTreeStyles);
        tree->ModifyStyleEx(0, WS_EX_CLIENTEDGE);
    }
    m_commentDialog.Create(CDlgHistoryAddComments::IDD, this);
    m_commentDialog.ShowWindow(SW_HIDE);
    m_filterDialog.Create(CDlgHistoryFilter::IDD, this);
    m_filterDialog.ShowWindow(SW_HIDE);

    // The order matters. Filling the tree selects an item, which can already fill the other views
    // through the selection handlers. RemoveFilter clears the filter dialog's texts, so that
    // dialog is created earlier. An initial part or data set then overrides the tree's own choice.
    // Listening starts last, so that no notification meets a half-built window.
    InvalidateCache();
    FillDatabaseTree();
    RemoveFilter();
    if (m_initialPart || m_initialSet)
        SelectItem(m_initialPart ? static_cast<const void*>(m_initialPart) : m_initialSet);
    RefreshReport();
    RefreshComment();
    Listen(true);
    return TRUE;
}

void CDlgPartHistory::Listen(bool on)
{
    // Makes repeated calls harmless, so OnDestroy and the destructor can both switch listening
    // off.
    if (on == m_listening)
        return;
    m_listening = on;
    SetEnabled(on);
    CorvanCore::HistoryManager& history = CorvanCore::HistoryManager::Instance();
    if (on) {
        // The proxy is remembered so that the listener is later removed from the same one it was
        // added to, without going through the database again.
        m_proxy = m_db ? m_db->GetNotificationProxy() : nullptr;
        if (m_proxy)
            m_proxy->AddListener(this);
        history.AddListener(this);
    } else {
        // The database may have gone first; its proxy then has already let go of us, and
        // only the pointer is compared here, never followed.
        if (m_proxy && IsListeningTo(m_proxy))
            m_proxy->RemoveListener(this);
        m_proxy = nullptr;
        history.RemoveListener(this);
    }
}

void CDlgPartHistory::OnDestroy()
{
    // Listening ends before the window goes, so that notifications stop before the controls are
    // gone.
    Listen(false);
    CDialog::OnDestroy();
}

void CDlgPartHistory::OnCancel()
{
    // Modeless: closing only hides; the window keeps its state for the next showing.
    ShowWindow(SW_HIDE);
}

void CDlgPartHistory::OnSize(UINT type, int cx, int cy)
{
    CDialog::OnSize(type, cx, cy);
    // A size message can arrive before the controls are attached, and a very small client area
    // would give empty or negative sizes.
    if (!m_report.m_hWnd || cx <= 16 || cy <= 16)
        return;
    // Trees on the left third, the report and the comment on the right; 8 pixels margin.
    const int left = 8, top = 8, width = cx - 16, height = cy - 16;
    // With a client area of 616 x 416, width is 600 and height 400. Each tree is 200 x 196 with 8
    // pixels between them, and the report starts at (216, 48) and measures 392 x 240.
    const int treeWidth = width / 3;
    m_database.MoveWindow(left, top, treeWidth, height / 2 - 4);
    m_cards.MoveWindow(left, top + height / 2 + 4, treeWidth, height - height / 2 - 4);
    const int right = left + treeWidth + 8;
    m_report.MoveWindow(right, top + 40, width - treeWidth - 8, (height - 40) * 2 / 3);
}

void CDlgPartHistory::InvalidateCache()
{
    // m_filter is never null: the constructor sets it, and later filters replace it with another
    // object.
    m_filter->InvalidateAll();
}

void CDlgPartHistory::FillDatabaseTree()
{
    // Done before the database is checked, so that the tree ends up empty when there is none.
    m_database.DeleteAllItems();
    if (!m_db)
        return;
    // The main data set comes first and so gets index 0, the one the default namer calls "Scene".
    // The search keeps it from being listed twice when GetDataSets returns it too.
    std::vector<CorvanCore::DataSet*> sets;
    if (CorvanCore::DataSet* main = m_db->GetMainDataSet())
        sets.push_back(main);
    for (CorvanCore::DataSet* set : m_db->GetDataSets())
        if (set && std::find(sets.begin(), sets.end(), set) == sets.end())
            sets.push_back(set);
    CorvanCore::DataSet* active = m_db->GetActiveDataSet();
    HTREEITEM chosen = nullptr;
    for (size_t i = 0; i < sets.size(); ++i) {
        CorvanCore::DataSet* set = sets[i];
        const int image = set == active ? 4 : 0;
        const HTREEITEM setItem = m_database.InsertItem(g_namer(set, int(i)).c_str(), image, image);
        m_database.SetItemData(setItem, reinterpret_cast<DWORD_PTR>(set));
        // In the active data set the first selected part becomes the tree's selection; without
        // one, the data set's own item does.
        HTREEITEM firstSelected = nullptr;
        for (CorvanCore::Part* part : CorvanCore::DataSetQuery<CorvanCore::Part>(set)) {
            const HTREEITEM partItem = m_database.InsertItem(part->GetName().c_str(), 2, 3, setItem);
            m_database.SetItemData(partItem, reinterpret_cast<DWORD_PTR>(part));
            if (!firstSelected && part->IsSelected())
                firstSelected = partItem;
        }
        if (set == active)
            chosen = firstSelected ? firstSelected : setItem;
    }
    if (chosen) {
        // The selection reaches OnDatabaseSelChanged, which refills the card tree, the report and
        // the comment.
        m_database.SelectItem(chosen);
        const HTREEITEM parent = m_database.GetParentItem(chosen);
        // A chosen part needs its data set's item expanded, while a chosen data set is expanded
        // itself.
        m_database.Expand(parent ? parent : chosen, TVE_EXPAND);
    }
}

// Looks through both levels of the tree and leaves the selection alone when nothing matches.
// Addresses are compared, so the argument must be the same Part or DataSet pointer that
// FillDatabaseTree stored.
bool CDlgPartHistory::SelectItem(const void* partOrDataSet)
{
    for (HTREEITEM set = m_database.GetRootItem(); set; set = m_database.GetNextSiblingItem(set)) {
        // The data set's item is visited first, then its first child, then that child's siblings:
        // A, its parts p1 and p2, then B.
        for (HTREEITEM item = set; item;
             item = item == set ? m_database.GetChildItem(set) : m_database.GetNextSiblingItem(item)) {
            if (reinterpret_cast<const void*>(m_database.GetItemData(item)) == partOrDataSet) {
                m_database.SelectItem(item);
                m_database.Expand(set, TVE_EXPAND);
                return true;
            }
        }
    }
    return false;
}

void CDlgPartHistory::OnDatabaseSelChanged(NMHDR*, LRESULT* result)
{
    *result = 0;
    const HTREEITEM item = m_database.GetSelectedItem();
    MIDCard* card = nullptr;
    // Without a selection the card stays null, and FillCardTree then empties the views that depend
    // on it.
    if (item) {
        void* data = reinterpret_cast<void*>(m_database.GetItemData(item));
        // Top-level items carry data sets, the ones below them parts.
        if (m_database.GetParentItem(item))
            card = CardOf(static_cast<CorvanCore::Part*>(data));
        else
            card = CardOf(static_cast<CorvanCore::DataSet*>(data));
    }
    FillCardTree(card);
}

void CDlgPartHistory::FillCardTree(MIDCard* card)
{
    m_cards.DeleteAllItems();
    if (card) {
        CString format;
        format.LoadString(kCardFormat);
        // If the string resource is missing, the label is just the GUID.
        if (format.IsEmpty())
            format = L"%s";
        AddCardItems(m_cards, card, TVI_ROOT, format, 0);
        const HTREEITEM first = m_cards.GetRootItem();
        m_cards.SelectItem(first);
        m_cards.Expand(first, TVE_EXPAND);
    }
    // Called even when the tree is empty, so that the GUID fields, report and comment of the
    // previous card are cleared.
    ShowCard(SelectedCard());
}

MIDCard* CDlgPartHistory::SelectedCard() const
{
    const HTREEITEM item = m_cards.GetSelectedItem();
    return item ? reinterpret_cast<MIDCard*>(m_cards.GetItemData(item)) : nullptr;
}

void CDlgPartHistory::OnCardSelChanged(NMHDR*, LRESULT* result)
{
    *result = 0;
    ShowCard(SelectedCard());
}

void CDlgPartHistory::ShowCard(MIDCard* card)
{
    const HWND global = ::GetDlgItem(m_hWnd, IDC_GLOBAL_GUID);
    const HWND revision = ::GetDlgItem(m_hWnd, IDC_REVISION_GUID);
    ::SetWindowTextW(global, card ? card->globalGuid.ToString().c_str() : L"");
    std::wstring text;
    m_revisionItalic = false;
    if (card) {
        // Three cases: an out-of-date revision shows its GUID in italics and disabled, a card
        // without a revision shows a text saying so, and an up-to-date revision shows its GUID
        // normally. Without a card the field is empty.
        const bool set = card->revisionGuid.IsSet();
        if (set && !card->IsUpToDate()) {
            text = card->revisionGuid.ToString();
            m_revisionItalic = true;
        } else if (!set) {
            text = Text(kNoRevision);
        } else {
            text = card->revisionGuid.ToString();
        }
    }
    HFONT normal = reinterpret_cast<HFONT>(::SendMessageW(m_hWnd, WM_GETFONT, 0, 0));
    // The italic font is derived from the dialog's font once, kept for later cards and deleted by
    // the destructor. If it cannot be made, the normal font is used.
    if (m_revisionItalic && !m_italic) {
        LOGFONTW font{};
        if (normal && ::GetObjectW(normal, sizeof font, &font) == sizeof font) {
            font.lfItalic = TRUE;
            m_italic = ::CreateFontIndirectW(&font);
        }
    }
    ::SendMessageW(revision, WM_SETFONT, reinterpret_cast<WPARAM>(m_revisionItalic && m_italic ? m_italic : normal),
                   TRUE);
    ::SetWindowTextW(revision, text.c_str());
    ::EnableWindow(revision, m_revisionItalic ? FALSE : TRUE);
    RefreshReport();
    // Needed when there is no card: RefreshReport then returns before its own refresh of the
    // comment, and the old text would stay.
    RefreshComment();
}

void CDlgPartHistory::RefreshReport()
{
    if (!m_report.m_hWnd)
        return;
    m_report.DeleteAllItems();
    MIDCard* card = SelectedCard();
    if (!card)
        return;
    // BuildReport reads the same cached list, so rows[i] and milestones[i] belong to the same
    // milestone. The filter must not be replaced or invalidated while this reference is in use.
    const std::vector<const MHistoryMilestone*>& milestones = m_filter->GetMilestones(card);
    const std::vector<PartHistory::ReportRow> rows = PartHistory::BuildReport(*m_filter, card, Text(kBadTime));
    for (size_t i = 0; i < rows.size(); ++i) {
        const PartHistory::ReportRow& row = rows[i];
        const int index = m_report.InsertItem(int(i), row.header.c_str());
        m_report.SetItemText(index, 1, row.time.c_str());
        m_report.SetItemText(index, 2, row.user.c_str());
        m_report.SetItemText(index, 3, row.application.c_str());
        m_report.SetItemText(index, 4, row.computer.c_str());
        // The pointer leads into the card's history, so the list has to be rebuilt after the
        // history changes; RefreshComment follows it.
        m_report.SetItemData(index, reinterpret_cast<DWORD_PTR>(milestones[i]));
    }
    if (!rows.empty()) {
        // Selected only after the item data is set, because the change can lead straight to
        // RefreshComment through OnReportItemChanged.
        m_report.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        for (int column = 0; column < 5; ++column)
            m_report.SetColumnWidth(column, LVSCW_AUTOSIZE_USEHEADER);
    }
    RefreshComment();
}

void CDlgPartHistory::RefreshComment()
{
    std::wstring comment;
    // With no row selected the result is -1 and the comment field is emptied.
    const int row = m_report.m_hWnd ? m_report.GetNextItem(-1, LVNI_SELECTED) : -1;
    if (row >= 0)
        if (const auto* milestone = reinterpret_cast<const MHistoryMilestone*>(m_report.GetItemData(row)))
            comment = PartHistory::CommentForDisplay(milestone->comment);
    ::SetDlgItemTextW(m_hWnd, IDC_COMMENT, comment.c_str());
}

void CDlgPartHistory::OnReportItemChanged(NMHDR* header, LRESULT* result)
{
    *result = 0;
    const auto* change = reinterpret_cast<const NMLISTVIEW*>(header);
    // Reacts only when a row becomes selected; changes of focus and the loss of selection are
    // passed over.
    if ((change->uChanged & LVIF_STATE) && (change->uNewState & LVIS_SELECTED) && !(change->uOldState & LVIS_SELECTED))
        RefreshComment();
}

void CDlgPartHistory::ApplyTextFilter(const std::wstring& text, int32_t field)
{
    // The new filter starts with an empty cache, so the refresh below filters the card again.
    m_filter = std::make_unique<CMilestoneFilterText>(text, field);
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_REMOVE_FILTER), TRUE);
    RefreshReport();
}

void CDlgPartHistory::RemoveFilter()
{
    m_filter = std::make_unique<CMilestoneFilterNoFilter>();
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_REMOVE_FILTER), FALSE);
    // Emptied so that the filter dialog does not show a text that is no longer applied.
    if (m_filterDialog.m_hWnd)
        m_filterDialog.ClearTexts();
    RefreshReport();
}

void CDlgPartHistory::AddComment(const std::wstring& header, const std::wstring& comment)
{
    // Without a selected card nothing is recorded. Only the current filter needs its record
    // dropped, since earlier filters no longer exist.
    if (MIDCard* card = SelectedCard())
        PartHistory::AddUserComment(card, header, comment, *m_filter);
    RefreshReport();
}

void CDlgPartHistory::OnAddComment()
{
    m_commentDialog.ShowWindow(SW_SHOW);
}

void CDlgPartHistory::OnShowFilter()
{
    m_filterDialog.ShowDialog();
}

void CDlgPartHistory::OnRemoveFilter()
{
    RemoveFilter();
}

void CDlgPartHistory::OnCopyGlobal()
{
    // Copies the field as ShowCard last filled it, without asking the card again.
    CopyStringToClipboard(DialogText(m_hWnd, IDC_GLOBAL_GUID).c_str());
}

void CDlgPartHistory::OnCopyRevision()
{
    CopyStringToClipboard(DialogText(m_hWnd, IDC_REVISION_GUID).c_str());
}

void CDlgPartHistory::OnNotify(INotification* notification)
{
    namespace N = CorvanCore::Notifications;
    if (!m_hWnd)
        return;
    // Coded notifications are dealt with entirely in this block; each branch returns, so the typed
    // checks further down do not see them.
    if (auto* coded = dynamic_cast<N::Old::Notification*>(notification)) {
        const int32_t code = coded->GetCode();
        switch (code) {
        // These codes leave the trees as they are and only filter and list the milestones again.
        case 3: case 13: case 15: case 17: case 18: case 19: case 22: case 23: case 26: case 29:
            InvalidateCache();
            RefreshReport();
            return;
        case 4: case 6: case 20: case 21: case 24: case 28: case 30: case 31: case 32:
            return;
        default:
            // The codes from 1 to 33 not listed above rebuild the whole tree: 5 does, while 34 is
            // ignored.
            if (code >= 1 && code <= 33) {
                InvalidateCache();
                FillDatabaseTree();
            }
            return;
        }
    }
    // The cached lists are dropped for every other notification, including types not handled
    // below, as they may point to milestones that have changed.
    InvalidateCache();
    if (dynamic_cast<N::ClearingDatabase*>(notification)) {
        // The items hold raw pointers to data sets and parts, so they are removed when the
        // database is being cleared.
        m_database.DeleteAllItems();
        return;
    }
    if (dynamic_cast<N::DataSetActivated*>(notification) ||
        dynamic_cast<N::NewObjectNotificationT<CorvanCore::DataSet>*>(notification) ||
        dynamic_cast<N::ObjectDeletedNotificationT<CorvanCore::DataSet>*>(notification) ||
        dynamic_cast<N::ChangeNotificationT<CorvanCore::DataSet>*>(notification)) {
        FillDatabaseTree();
        return;
    }
    if (auto* completed = dynamic_cast<N::OperationCompleted*>(notification)) {
        const uint32_t changes = completed->GetChanges();
        // On this bit the tree follows the first selected part of the active data set; with no
        // part selected, the tree's selection stays.
        if (changes & 0x10) {
            CorvanCore::DataSet* active = m_db ? m_db->GetActiveDataSet() : nullptr;
            for (CorvanCore::Part* part : CorvanCore::DataSetQuery<CorvanCore::Part>(active))
                if (part->IsSelected()) {
                    SelectItem(part);
                    break;
                }
        }
        // The bits are tested separately from the one above: 0x10 only moves the selection, 0x50
        // moves it and then rebuilds the tree, which picks the first selected part again, and 0x4
        // does neither.
        if (changes & (0x1 | 0x2 | 0x40 | 0x80 | 0x200 | 0x400))
            FillDatabaseTree();
    }
}
