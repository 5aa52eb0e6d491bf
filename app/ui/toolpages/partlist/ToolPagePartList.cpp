/*
 * Runs the docked part list page: it creates the list, lays the controls out in a grid, and keeps
 * texts, buttons and columns in step with the active data set. Changes come in through OnNotify,
 * which rebuilds the lists through the shared controller before it refreshes the page. Commands
 * come in through OnCmdMsg, which asks CommandState for their look and RunCommand for their
 * effect. OnInitDialog installs a document hook that captures the page, and Unregister takes it
 * out again before the list goes.
 */
#include "ui/toolpages/partlist/ToolPagePartList.h"

#include <numeric>

#include "document/CorvanDoc.h"
#include "document/DocumentHooks.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/MachineLayer.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/Format.h"
#include "ui/controlkit/docking/CDialogBarEx.h"
#include "ui/controlkit/toolbars/SimpleToolbar.h"
#include "ui/toolpages/PageLayout.h"
#include "ui/toolpages/ToolPageResources.h"

namespace {

// A function-local static is built on first use, so the query can be installed during start-up
// without depending on the order in which globals of other source files are constructed.
std::function<bool()>& SceneLockingQuery()
{
    static std::function<bool()> query;
    return query;
}

constexpr EGridPosition kPlacement = static_cast<EGridPosition>(0x1100);
const CSize kGaps(2, 2);

int Dlu(int units) { return CDialogBarEx::ConvertDialogHeightToPixels(units); }

CorvanCore::Database* TheDatabase()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    return application ? application->GetDatabase() : nullptr;
}

bool ActiveSetHasParts()
{
    CorvanCore::Database* database = TheDatabase();
    const CorvanCore::DataSet* set = database ? database->GetActiveDataSet() : nullptr;
    return set && CorvanCore::DataSet::CountParts(set, false) > 0;
}

// Commands the page only hands on to the main window.
bool IsForwarded(UINT id)
{
    switch (id) {
    case 32879:
    case 32924:
    case 32923:
    case 57635:
    case 57634:
    case 57637:
    case 40595:
    case 40596:
    case 40597: return true;
    default: return id >= 33354 && id <= 33368;
    }
}

// The column each toggle command shows or hides.
uint32_t ToggledColumn(UINT id)
{
    switch (id) {
    case 38523: return 0x400;
    case 38524: return 0x800;
    case 38525: return 0x40;
    case 38526: return 0x8;
    case 38527: return 0x2000;
    case 38528: return 0x4000;
    case 38529: return 0x8000;
    case 38518: return 0x100000;
    case 32859: return 0x400000;
    case 32860: return 0x800000;
    case CToolPagePartList::kCmdMainPartColumn: return 0x100;
    default: return 0;
    }
}

// The hidden buttons' clicks go to the main window as these commands.
UINT HiddenButtonCommand(UINT id)
{
    switch (id) {
    case 1384: return 38577;
    case 1039: return 38574;
    case 1381: return 33093;
    default: return 0;
    }
}

bool g_secondListFlag = false;

// SendMessage returns only after the main window has handled the command, so its effects are in
// place when the caller goes on. Without a main window the command is dropped.
void SendToMainWindow(UINT id)
{
    if (CWnd* main = AfxGetMainWnd())
        main->SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0);
}

} // namespace

void CToolPagePartList::SetSceneLockingQuery(std::function<bool()> query) { SceneLockingQuery() = std::move(query); }

bool CToolPagePartList::IsSceneLockingDialogOpen()
{
    // An empty query counts as no locking dialog; calling an empty std::function would throw.
    const auto& query = SceneLockingQuery();
    return query && query();
}

CToolPagePartList::CToolPagePartList() : CDockToolPage(kToolSheetId, ToolPageResources::kPartListPage)
{
    SetAutoResizable(true);
}

CToolPagePartList::~CToolPagePartList()
{
    // Order matters here: notifications and the document hook are stopped first, as both reach
    // into members released below. The layout holds the list's window handle, so it is cleared and
    // freed before the list. m_history is set only when this page made the history window, so a
    // window owned by another holder is left alone.
    Unregister();
    if (m_history && m_history->m_hWnd)
        m_history->DestroyWindow();
    m_history.reset();
    if (m_layout)
        m_layout->Clear();
    m_layout.reset();
    m_list.reset();
}

void CToolPagePartList::DoDataExchange(CDataExchange* pDX)
{
    CDockToolPage::DoDataExchange(pDX);
    // A null list is skipped, so an exchange that runs before OnInitDialog has made the list
    // object does no harm to it.
    if (m_list)
        DDX_Control(pDX, int(kListId), *m_list);
    DDX_Text(pDX, int(kMachineText), m_machineText);
    DDX_Text(pDX, int(kPartCountText), m_partCountText);
}

BOOL CToolPagePartList::OnInitDialog()
{
    // The list object is made before the base call so that a data exchange during dialog
    // initialisation can attach the control to it. The window test below then tells whether that
    // attachment took place.
    m_list = std::make_unique<PartList>(TheDatabase());
    CDockToolPage::OnInitDialog();
    ToolbarImages::LoadPngImageList(m_smallPictures, ToolPageResources::kPartListPictures, 16, 16, 0);
    if (m_list->m_hWnd)
        m_list->Initialise(&m_smallPictures);
    for (UINT id : {kSelectAllButton, kInvertButton, kHideUnselectedButton, kShowAllButton, kRandomColoursButton})
        if (CWnd* button = GetDlgItem(int(id)))
            button->ShowWindow(id == kRandomColoursButton ? SW_HIDE : SW_SHOW);
    m_layout = std::make_unique<CGridLayout>();
    BuildLayout();
    OnSize();
    m_notifications.Start();
    // Taking parts out of their groups asks the document for the rows selected here; the
    // page shown is a page whose tool box is shown and that is the box's current page.
    DocumentHooks::GetPartListSelectedRows() = [this](std::vector<CorvanCore::Part*>& parts) {
        // Returning false leaves the caller's vector untouched and tells it that this page has no
        // say; a shown page with no selected rows returns true and adds nothing.
        if (!m_hWnd || !IsWindowVisible() || !m_list || !m_list->m_hWnd)
            return false;
        std::vector<CorvanCore::Part*> rows;
        m_list->CollectSelectedParts(rows);
        parts.insert(parts.end(), rows.begin(), rows.end());
        return true;
    };
    return TRUE;
}

// Gives the caption's width in pixels, or 0 when the control or its device context is missing.
// BuildLayout uses these widths to share out the button row.
int CToolPagePartList::GetControlTextWidth(UINT id)
{
    CWnd* control = GetDlgItem(int(id));
    if (!control)
        return 0;
    CString text;
    control->GetWindowText(text);
    const HDC dc = ::GetDC(control->m_hWnd);
    if (!dc)
        return 0;
    // A device context from GetDC starts with the system font, so the control's own font is
    // selected for a true measurement. The previous font goes back in before the context is
    // released.
    const CFont* font = control->GetFont();
    const HGDIOBJ old = font ? ::SelectObject(dc, font->m_hObject) : nullptr;
    SIZE size{};
    ::GetTextExtentPoint32W(dc, text.GetString(), text.GetLength(), &size);
    if (old)
        ::SelectObject(dc, old);
    ::ReleaseDC(control->m_hWnd, dc);
    return size.cx;
}

void CToolPagePartList::BuildLayout()
{
    CWnd* machine = GetDlgItem(int(kMachineText));
    CWnd* count = GetDlgItem(int(kPartCountText));
    // Until the two texts and the list have windows there is nothing to place, so an early call
    // returns without touching the grid.
    if (!m_layout || !machine || !count || !m_list || !m_list->m_hWnd)
        return;
    CRect machineRect, listRect;
    machine->GetWindowRect(&machineRect);
    ScreenToClient(&machineRect);
    m_list->GetWindowRect(&listRect);
    ScreenToClient(&listRect);
    CGridItem* root = m_layout->GetRoot();
    // A column that is still there is reused, so a rebuild does not put a second one beside it.
    // OnSetActive clears the layout before it calls this method again.
    CGridItem* column = root->m_children.empty() ? m_layout->AddColumn(nullptr, 0, 100.0f, kGaps) : root->m_children[0];
    machine->ShowWindow(SW_SHOW);
    count->ShowWindow(SW_SHOW);
    // The list starts below the machine text with a gap that scales with the dialog font. Both
    // rectangles were converted from screen to client coordinates first, as MoveWindow expects for
    // a child window.
    listRect.top = machineRect.bottom + Dlu(10);
    m_list->MoveWindow(&listRect);

    const auto add = [&](CGridItem* cell, UINT id) {
        if (CWnd* control = GetDlgItem(int(id)))
            cell->AddControl(control->m_hWnd, kPlacement);
    };
    CGridItem* texts = m_layout->AddRow(column, Dlu(25), 0.0f, kGaps);
    // The machine's name is long ("Machine: Filament extrusion printer"), the count short.
    add(m_layout->AddColumn(texts, 0, 75.0f, kGaps), kMachineText);
    add(m_layout->AddColumn(texts, 0, 25.0f, kGaps), kPartCountText);
    // This only fills the member strings; the UpdateData(FALSE) below carries them to the
    // controls.
    UpdateHeaderTexts();
    CGridItem* list = m_layout->AddRow(column, 0, 100.0f, kGaps);
    m_layout->AddColumn(list, 0, 100.0f, kGaps)->AddControl(m_list->m_hWnd, kPlacement);
    UpdateData(FALSE);
    // The random colours row is laid out even though OnInitDialog hides its button.
    CGridItem* random = m_layout->AddRow(column, Dlu(25), 0.0f, kGaps);
    add(m_layout->AddColumn(random, 0, 100.0f, kGaps), kRandomColoursButton);

    const UINT buttons[] = {kSelectAllButton, kInvertButton, kShowAllButton, kHideUnselectedButton};
    int widths[4];
    for (int i = 0; i < 4; ++i)
        widths[i] = GetControlTextWidth(buttons[i]);
    // Each button gets a share in proportion to its caption: widths of 60, 40, 60 and 40 pixels
    // add up to 200 and give weights of 30, 20, 30 and 20. The order follows the buttons array, so
    // show all stands before hide unselected.
    const int total = std::accumulate(widths, widths + 4, 0);
    CGridItem* actions = m_layout->AddRow(column, Dlu(25), 0.0f, kGaps);
    for (int i = 0; i < 4; ++i) {
        // Without any caption the four share the row equally.
        const float weight = total > 0 ? 100.0f * float(widths[i]) / float(total) : 25.0f;
        add(m_layout->AddColumn(actions, 0, weight, kGaps), buttons[i]);
    }
}

void CToolPagePartList::OnSize()
{
    if (m_layout)
        FitLayoutToPage(*this, *m_layout);
}

BOOL CToolPagePartList::OnSetActive()
{
    // Clearing comes first because BuildLayout adds its rows without checking for existing ones.
    // The box is then resized before OnSize fits the new grid to the page.
    if (m_layout)
        m_layout->Clear();
    BuildLayout();
    if (CDockToolBox* box = GetParentToolBox())
        box->Resize(GetHeight(), true);
    OnSize();
    if (m_list && m_list->m_hWnd) {
        m_list->UpdateDataSetColumns();
        m_list->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    }
    return TRUE;
}

void CToolPagePartList::UpdateHeaderTexts()
{
    CorvanCore::Database* database = TheDatabase();
    const CorvanCore::DataSet* set = database ? database->GetActiveDataSet() : nullptr;
    // The text is emptied first, so a data set without a machine, or no data set at all, does not
    // keep the former machine's name.
    m_machineText.Empty();
    if (MachineLayer::IMachine* machine = set ? MachineLayer::GetMachine(set) : nullptr) {
        CString caption;
        caption.LoadString(ToolPageResources::kMachineCaption);
        m_machineText = caption + L": " + CString(machine->GetName().c_str());
    }
    const uint32_t parts = set ? CorvanCore::DataSet::CountParts(set, false) : 0;
    CString format;
    // One part uses a text of its own; 0, 2 and more use the count format. The same argument is
    // passed in both cases.
    format.LoadString(parts == 1 ? ToolPageResources::kOnePartText : ToolPageResources::kPartCountFormat);
    m_partCountText = hvn::win::FormatW(format.GetString(), parts).c_str();
}

void CToolPagePartList::OnUpdateCmdUI()
{
    // The texts are refreshed even without a window, so the getters stay current; only the
    // transfer to the controls needs m_hWnd.
    UpdateHeaderTexts();
    if (m_hWnd)
        UpdateData(FALSE);
    for (UINT id : {1384u, 1381u, 1039u})
        if (CWnd* button = GetDlgItem(int(id))) {
            button->EnableWindow(FALSE);
            button->ShowWindow(SW_HIDE);
        }
    // An empty list or an open scene-locking dialog disables the action buttons together, since
    // the actions would change parts the dialog relies on staying as they are.
    const bool enable = m_list && m_list->GetItemCount() > 0 && !IsSceneLockingDialogOpen();
    for (UINT id : {kSelectAllButton, kInvertButton, kHideUnselectedButton, kShowAllButton, kRandomColoursButton})
        if (CWnd* button = GetDlgItem(int(id)))
            button->EnableWindow(enable);
}

bool CToolPagePartList::IsToolpageOffered() const
{
    // Mode 1 is the one application mode in which the page is not offered.
    return DocumentHooks::GetCommandHost().GetApplicationMode() != 1;
}

bool CToolPagePartList::IsToolpageAvailable() const
{
    return IsToolpageOffered() && !IsSceneLockingDialogOpen();
}

void CToolPagePartList::OnNotify(INotification* notification)
{
    // This runs before the visibility test below, so the lists are brought up to date even while
    // this page is hidden. The scope marks the controller as rebuilding, and a notification raised
    // meanwhile finds IsRebuilding true and does not start a second rebuild inside the first.
    if (PartListController* controller = FindPartListController(); controller && !controller->IsRebuilding()) {
        const PartListController::RebuildScope scope(*controller);
        controller->Rebuild();
        controller->SyncAllLists();
    }
    if (!m_hWnd || !IsWindowVisible())
        return;
    // The count and the buttons follow the rebuilt list at once, not at the next idle turn,
    // which a floating box may not get before the screen is next looked at.
    OnUpdateCmdUI();
    // Other kinds of notification have done their work by now; only a completed operation carries
    // change bits to look at.
    const auto* completed = dynamic_cast<const CorvanCore::Notifications::OperationCompleted*>(notification);
    if (!completed)
        return;
    const uint32_t changes = completed->GetChanges();
    // Any one of the three bits is enough for a full new layout: changes of 0x408 pass this test,
    // while 0x200 alone only refreshes the header texts below.
    if (changes & (0x4 | 0x8 | 0x400))
        OnSetActive();
    if (changes & 0x200) {
        UpdateHeaderTexts();
        UpdateData(FALSE);
    }
}

bool CToolPagePartList::CommandState(UINT id, bool& enable, int& check) const
{
    // These defaults describe an enabled command without a check state; -1 tells OnCmdMsg to leave
    // the check mark alone, while 0 and 1 clear and set it.
    enable = true;
    check = -1;
    switch (id) {
    case kCmdSelectAll:
    case kCmdInvert:
    case kCmdHideUnselected:
    case kCmdShowAll:
    case kCmdRandomColours: enable = ActiveSetHasParts(); return true;
    case kCmdMainPartColumn: {
        CorvanCore::Database* database = TheDatabase();
        // The column can be toggled only while the active data set is not the main one.
        enable = database && database->GetActiveDataSet() != database->GetMainDataSet();
        check = m_list && m_list->IsColumnShown(0x100) ? 1 : 0;
        return true;
    }
    case kCmdFullPaths: check = PartList::GetDefaultShowFullPaths() ? 1 : 0; return true;
    case kCmdSecondListFlag:
        enable = false;
        check = g_secondListFlag ? 1 : 0;
        return true;
    case kCmdPartHistory:
    case 3688: return true;
    default:
        // Zero from ToggledColumn means the id is no column command, so a bit of 0 never reaches
        // IsColumnShown.
        if (const uint32_t bit = ToggledColumn(id)) {
            check = m_list && m_list->IsColumnShown(bit) ? 1 : 0;
            return true;
        }
        return id >= 33354 && id <= 33368;
    }
}

// Returns true when the id belongs to the page, even if nothing could be done, so that OnCmdMsg
// stops routing it. The groups are tried in turn: bulk actions, the page's own switches, hidden
// buttons, forwarded ids, and column toggles last.
bool CToolPagePartList::RunCommand(UINT id)
{
    // The action buttons and their commands: the controller's bulk actions.
    static constexpr struct {
        UINT command, button;
        bool (PartListController::*action)();
    } kActions[] = {
        {kCmdSelectAll, kSelectAllButton, &PartListController::SelectAll},
        {kCmdInvert, kInvertButton, &PartListController::InvertSelection},
        {kCmdHideUnselected, kHideUnselectedButton, &PartListController::HideUnselected},
        {kCmdShowAll, kShowAllButton, &PartListController::ShowAll},
        {kCmdRandomColours, kRandomColoursButton, &PartListController::AssignRandomColours},
    };
    for (const auto& a : kActions)
        if (id == a.command || id == a.button) {
            // Views are redrawn only when the action returns true. Without a list or a controller
            // the click is still consumed.
            PartListController* controller = m_list ? FindPartListController() : nullptr;
            if (controller && (controller->*a.action)())
                CorvanCore::RedrawAllViews();
            return true;
        }
    switch (id) {
    case kCmdFullPaths:
        // The default is flipped first and then read back for the list, so both end with the same
        // value.
        PartList::SetDefaultShowFullPaths(!PartList::GetDefaultShowFullPaths());
        if (m_list)
            m_list->SetShowFullPaths(PartList::GetDefaultShowFullPaths());
        return true;
    case kCmdSecondListFlag: g_secondListFlag = !g_secondListFlag; return true;
    case kCmdPartHistory: ShowPartHistory(); return true;
    case 3688: return true;
    default: break;
    }
    // These buttons send a different command from their own id: a click on 1384 reaches the main
    // window as 38577.
    if (const UINT forwarded = HiddenButtonCommand(id)) {
        SendToMainWindow(forwarded);
        return true;
    }
    if (IsForwarded(id)) {
        SendToMainWindow(id);
        return true;
    }
    if (const uint32_t bit = ToggledColumn(id)) {
        // ShowColumn returning false is taken as the column being shown already, so it is hidden
        // instead; that makes one command work both ways.
        if (m_list && !m_list->ShowColumn(bit))
            m_list->HideColumn(bit);
        return true;
    }
    return false;
}

BOOL CToolPagePartList::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // With pHandlerInfo set the framework is only looking for a handler, so the page's own
    // handling is skipped and the base class answers.
    if (!pHandlerInfo) {
        if (UINT(nCode) == CN_COMMAND && RunCommand(nID))
            return TRUE;
        // Update requests for forwarded commands go on to the base class, because their state is
        // not the page's to decide.
        if (UINT(nCode) == CN_UPDATE_COMMAND_UI && pExtra && !IsForwarded(nID)) {
            bool enable = true;
            int check = -1;
            if (CommandState(nID, enable, check)) {
                auto* ui = static_cast<CCmdUI*>(pExtra);
                ui->Enable(enable);
                if (check >= 0)
                    ui->SetCheck(check);
                return TRUE;
            }
        }
        // A text change in the list is a change of the document.
        if (nID == kListId && HIWORD(UINT(nCode)) == WM_NOTIFY && LOWORD(UINT(nCode)) == WORD(LVN_ITEMCHANGED)) {
            const auto* notify = static_cast<AFX_NOTIFY*>(pExtra);
            const auto* nm = notify ? reinterpret_cast<const NMLISTVIEW*>(notify->pNMHDR) : nullptr;
            // Changes without LVIF_TEXT, such as a row being selected, do not mark the document as
            // modified, but they are consumed all the same.
            if (nm && (nm->uChanged & LVIF_TEXT))
                if (CCorvanDoc* document = CCorvanDoc::GetCurrent())
                    document->SetModifiedFlag(TRUE);
            return TRUE;
        }
    }
    return CDockToolPage::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void ShowPartHistoryWindow(std::unique_ptr<CDlgPartHistory>& holder)
{
    CorvanCore::Database* database = TheDatabase();
    CorvanCore::DataSet* set = database ? database->GetActiveDataSet() : nullptr;
    if (!set)
        return;
    // The search stops at the first selected part in the query's order; when none is selected the
    // pointer stays null, and the dialog then starts from the data set.
    CorvanCore::Part* first = nullptr;
    for (CorvanCore::Part* part : CorvanCore::DataSetQuery<CorvanCore::Part>(set))
        if (part->IsSelected()) {
            first = part;
            break;
        }
    CDlgPartHistory* dialog = CDlgPartHistory::GetInstance();
    // The holder is filled only when no instance exists, so a caller whose holder stays empty does
    // not own the window it sees.
    if (!dialog) {
        holder = std::make_unique<CDlgPartHistory>(database, AfxGetMainWnd());
        dialog = holder.get();
    }
    dialog->SetInitialSelection(first, set);
    // The selection is set before the window is created. A dialog object whose window is gone gets
    // a new one here, and a failed creation leaves the object in place for the next call.
    if (!dialog->m_hWnd && !dialog->Create(CDlgPartHistory::IDD, AfxGetMainWnd()))
        return;
    dialog->ShowWindow(SW_SHOW);
}

void CToolPagePartList::ShowPartHistory() { ShowPartHistoryWindow(m_history); }

LRESULT CToolPagePartList::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Context menu messages end here and do not reach the base class.
    if (message == WM_CONTEXTMENU)
        return 0;
    // The hook and the notifications are released while the window is being destroyed, as the page
    // object itself may live on longer.
    if (message == WM_DESTROY)
        Unregister();
    return CDockToolPage::WindowProc(message, wParam, lParam);
}

// Runs on WM_DESTROY and again from the destructor, so it has to bear being called twice. The list
// exists only once OnInitDialog has begun, so a page that never got that far does not clear a hook
// installed by another page.
void CToolPagePartList::Unregister()
{
    m_notifications.Stop();
    if (m_list)
        DocumentHooks::GetPartListSelectedRows() = nullptr;
}
