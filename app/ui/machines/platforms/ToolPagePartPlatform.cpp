/*
 * Joins a tree control and six buttons to the platforms in the database. User input enters through
 * WindowProc, is sorted by OnTreeNotify and OnButton, and reaches the database through the
 * platform_tree functions or a command sent to the main window. Changes made elsewhere come back
 * through OnNotify, which chooses between a full rebuild and a lighter refresh. Items carry plain
 * DataSet and Part addresses as their data, so they must be rebuilt when platforms or parts come
 * or go. While code alters the selection it sets m_filling, so that the tree's selection news does
 * not activate a platform.
 */
#include "ui/machines/platforms/ToolPagePartPlatform.h"

#include <algorithm>

#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "model/operations/DisplayNames.h"
#include "platform/mfc/CMenu.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/window/Input.h"
#include "ui/controlkit/trees/TreeCtrlEx.h"
#include "ui/machines/platforms/PlatformTree.h"

using CorvanCore::Database;
using CorvanCore::DataSet;
using CorvanCore::Part;

namespace {

// The query lives in a function-local static, made on first use, so it can be installed at any
// moment of start-up. Returning a reference lets the setter replace it in place.
std::function<bool()>& ShellingDialogQuery()
{
    static std::function<bool()> query;
    return query;
}

// Looked up afresh on every call rather than kept, so the page holds no database pointer of its
// own. The result may be null, and callers have to check it.
Database* PlatformPageDatabase()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    return application ? application->GetDatabase() : nullptr;
}

// The database's changes that change the tree's items, its platforms' pictures, and the
// parts' visibility.
constexpr uint32_t kPlatformTreeRebuildChanges = 0x4 | 0x8 | 0x40 | 0x80 | 0x100 | 0x200;
constexpr uint32_t kPlatformTreeActivationChanges = 0x400;
constexpr uint32_t kPlatformTreeVisibilityChanges = 0x10;

// Whether the main window would run the command now (its handlers' own state).
bool MainWindowEnables(UINT id)
{
    CWnd* main = AfxGetMainWnd();
    if (!main)
        return false;
    CCmdUI probe;
    probe.m_nID = id;
    // TRUE makes a command that no handler answers for count as disabled.
    probe.DoUpdate(main, TRUE);
    return probe.m_bEnabled != FALSE;
}

// Six 16 x 16 pictures: a plate, an open plate, a part, a picked part, the active plate and
// the open active plate.
void DrawPlatformPagePictures(HDC dc)
{
    const auto fill = [dc](int left, int top, int right, int bottom, COLORREF colour) {
        const RECT r{left, top, right, bottom};
        HBRUSH brush = ::CreateSolidBrush(colour);
        ::FillRect(dc, &r, brush);
        ::DeleteObject(brush);
    };
    // The whole strip starts in the colour that CreateImages names as the mask, so whatever stays
    // unpainted becomes transparent. No picture may use this colour itself.
    fill(0, 0, 16 * CToolPagePartPlatform::ImageCount, 16, RGB(255, 0, 255));
    // Indexed by picture number; the zeros at 2 and 3 only fill the places of the two part
    // pictures, which the loop leaves out.
    const COLORREF plates[] = {RGB(128, 128, 128), RGB(128, 128, 128), 0, 0, RGB(0, 150, 60), RGB(0, 150, 60)};
    for (int i : {0, 1, 4, 5}) {
        const int x = 16 * i;
        fill(x + 1, 10, x + 15, 14, plates[i]);
        // Odd numbers are the open plates, which is why RefreshPlatformImages can add 1 to a
        // closed plate's number.
        if (i % 2 == 1) // open: a part standing on it
            fill(x + 5, 4, x + 11, 10, RGB(40, 90, 200));
    }
    fill(32 + 3, 3, 32 + 13, 13, RGB(40, 90, 200));
    fill(48 + 3, 3, 48 + 13, 13, RGB(10, 40, 130));
    fill(48 + 5, 5, 48 + 11, 11, RGB(255, 220, 0));
}

} // namespace

void CToolPagePartPlatform::SetShellingDialogQuery(std::function<bool()> query)
{
    ShellingDialogQuery() = std::move(query);
}

bool CToolPagePartPlatform::IsShellingDialogOpen()
{
    const auto& query = ShellingDialogQuery();
    return query && query();
}

CToolPagePartPlatform::CToolPagePartPlatform() : CDockToolPage(kToolSheetId, kPageId)
{
    SetAutoResizable(true);
}

CToolPagePartPlatform::~CToolPagePartPlatform()
{
    // WM_DESTROY normally has done this already, and the second call then returns at once. It
    // remains here because the proxy must not keep the address of a destroyed listener.
    Listen(false);
    // m_images is declared after m_tree and would be destroyed before it; the explicit reset lets
    // the tree go while its pictures still exist.
    m_tree.reset();
}

void CToolPagePartPlatform::Listen(bool on)
{
    Database* database = PlatformPageDatabase();
    MNotifier* proxy = database ? database->GetNotificationProxy() : nullptr;
    // Repeated requests end here, so registrations and removals stay paired although both
    // WM_DESTROY and the destructor switch listening off.
    if (on == m_listening)
        return;
    m_listening = on;
    if (!proxy)
        return;
    if (on) {
        proxy->AddListener(this);
        SetEnabled(true);
    } else {
        proxy->RemoveListener(this);
    }
}

void CToolPagePartPlatform::CreateImages()
{
    // A list that already exists is kept, so a second call adds no second set of pictures.
    if (m_images.GetSafeHandle() || !m_images.Create(16, 16, ILC_COLOR32 | ILC_MASK, ImageCount, 0))
        return;
    const HDC screen = ::GetDC(nullptr);
    const HDC dc = ::CreateCompatibleDC(screen);
    // Made compatible with the screen and not with dc: a new memory context holds a monochrome
    // bitmap, and a strip made from it would lose its colours.
    HBITMAP strip = ::CreateCompatibleBitmap(screen, 16 * ImageCount, 16);
    // The former bitmap is remembered so that it can be selected back before the image list reads
    // the strip and the strip is deleted; a bitmap still selected into a context cannot be
    // deleted.
    const HGDIOBJ old = ::SelectObject(dc, strip);
    DrawPlatformPagePictures(dc);
    ::SelectObject(dc, old);
    ::ImageList_AddMasked(m_images.GetSafeHandle(), strip, RGB(255, 0, 255));
    ::DeleteObject(strip);
    ::DeleteDC(dc);
    ::ReleaseDC(nullptr, screen);
}

BOOL CToolPagePartPlatform::OnInitDialog()
{
    CDockToolPage::OnInitDialog();
    CreateImages();
    CRect place(4, 4, 200, 160);
    // The placeholder only lends its rectangle. It is destroyed before the tree is created,
    // because both use kTreeId and GetDlgItem could otherwise find the wrong window. Without a
    // placeholder the fixed rectangle above serves.
    if (CWnd* placeholder = GetDlgItem(int(kTreeId))) {
        placeholder->GetWindowRect(&place);
        ScreenToClient(&place);
        ::DestroyWindow(placeholder->m_hWnd);
    }
    m_tree = std::make_unique<CColumnTreeWnd>();
    if (m_tree->Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER, place, this, kTreeId)) {
        CColumnTreeCtrl& tree = m_tree->GetTreeCtrl();
        // The check box style is added to the finished control but before any item exists, as the
        // Win32 tree view requires.
        tree.ModifyStyle(0, TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS | TVS_CHECKBOXES |
                                TVS_FULLROWSELECT);
        tree.SetImageList(&m_images, TVSIL_NORMAL);
        CString title;
        title.LoadString(kColumnTitle);
        m_tree->InsertColumn(0, title, 300);
    }
    BuildTree();
    Layout();
    Listen(true);
    return TRUE;
}

void CToolPagePartPlatform::Layout()
{
    // A size message can arrive before OnInitDialog has made the tree.
    if (!m_hWnd || !m_tree || !m_tree->m_hWnd)
        return;
    // Two rows of three buttons share the page's width at its foot; the tree takes the rest.
    constexpr int kMargin = 4;
    const UINT rows[2][3] = {{kShowAllButton, kInvertButton, kHideUnselectedButton},
                             {kAddPartsButton, kNewPlatformButton, kExportButton}};
    CRect client;
    GetClientRect(&client);
    // Four margins surround three buttons: a client width of 316 gives (316 - 16) / 3 = 100, with
    // the buttons at 4, 108 and 212. The lower bound keeps the width positive on a very narrow
    // page.
    const int width = std::max<int>(3, (client.Width() - 4 * kMargin) / 3);
    int bottom = client.bottom - kMargin;
    // The rows are placed from the bottom upwards. With a client height of 300 and buttons 20
    // high, the lower row starts at 276, the upper one at 252, and 248 is left as the tree's lower
    // edge.
    for (int row = 1; row >= 0; --row) {
        int height = 0;
        // The tallest button has to be known before any is moved, hence two passes over the row.
        for (int i = 0; i < 3; ++i)
            if (CWnd* button = GetDlgItem(int(rows[row][i]))) {
                CRect r;
                button->GetWindowRect(&r);
                height = std::max<int>(height, r.Height());
            }
        for (int i = 0; i < 3; ++i)
            if (CWnd* button = GetDlgItem(int(rows[row][i])))
                button->MoveWindow(kMargin + i * (width + kMargin), bottom - height, width, height);
        bottom -= height + kMargin;
    }
    CRect tree;
    m_tree->GetWindowRect(&tree);
    ScreenToClient(&tree);
    // The tree keeps its upper left corner; only its right and bottom edges follow the page, and
    // never closer than 20 pixels.
    tree.right = std::max<int>(tree.left + 20, client.right - kMargin);
    tree.bottom = std::max<int>(tree.top + 20, bottom);
    m_tree->MoveWindow(&tree);
}

void CToolPagePartPlatform::OnSize() { Layout(); }

// Searches both levels and compares addresses only, without looking into the object, so one
// function serves platforms and parts alike.
HTREEITEM CToolPagePartPlatform::FindItem(const void* object) const
{
    CColumnTreeCtrl* tree = GetTree();
    if (!tree || !object)
        return nullptr;
    for (HTREEITEM platform = tree->GetRootItem(); platform; platform = tree->GetNextSiblingItem(platform)) {
        if (reinterpret_cast<const void*>(tree->GetItemData(platform)) == object)
            return platform;
        for (HTREEITEM part = tree->GetChildItem(platform); part; part = tree->GetNextSiblingItem(part))
            if (reinterpret_cast<const void*>(tree->GetItemData(part)) == object)
                return part;
    }
    return nullptr;
}

DataSet* CToolPagePartPlatform::PlatformOf(HTREEITEM item) const
{
    CColumnTreeCtrl* tree = GetTree();
    if (!tree || !item)
        return nullptr;
    // The tree has two levels, so one step up from a part always reaches its platform.
    if (HTREEITEM parent = tree->GetParentItem(item))
        item = parent;
    return reinterpret_cast<DataSet*>(tree->GetItemData(item));
}

Part* CToolPagePartPlatform::PartOf(HTREEITEM item) const
{
    CColumnTreeCtrl* tree = GetTree();
    // Having a parent is what marks an item as a part. The test must come before the cast, since a
    // root item's data is a DataSet.
    return tree && item && tree->GetParentItem(item) ? reinterpret_cast<Part*>(tree->GetItemData(item)) : nullptr;
}

CPoint CToolPagePartPlatform::CheckBoxPoint(HTREEITEM item) const
{
    CColumnTreeCtrl* tree = GetTree();
    CRect r;
    if (!tree || !item || !tree->GetItemRect(item, &r, TRUE))
        return CPoint(-1, -1);
    // The box lies between the item's indent and its label.
    int first = -1, last = -1;
    // The control does not tell where the box is, so each pixel left of the label is hit-tested
    // along the item's middle line. If 20 to 35 answer as the state icon, the result is x = 27. A
    // platform, whose state image is cleared, gives (-1, -1).
    for (int x = 0; x < r.left; ++x) {
        UINT flags = 0;
        if (tree->HitTest(CPoint(x, r.CenterPoint().y), &flags) == item && (flags & TVHT_ONITEMSTATEICON)) {
            if (first < 0)
                first = x;
            last = x;
        }
    }
    return first < 0 ? CPoint(-1, -1) : CPoint((first + last) / 2, r.CenterPoint().y);
}

void CToolPagePartPlatform::BuildTree()
{
    CColumnTreeCtrl* tree = GetTree();
    Database* database = PlatformPageDatabase();
    if (!tree)
        return;
    // The selection is remembered by part address because the item handles die with the rebuild.
    // The addresses are only compared with those the database lists now, so a part that has since
    // gone is simply not found.
    std::vector<const Part*> selected;
    for (HTREEITEM item : tree->GetSelection())
        if (const Part* part = PartOf(item))
            selected.push_back(part);
    m_filling = true;
    tree->ClearSelection();
    tree->DeleteAllItems();
    std::vector<HTREEITEM> reselect;
    HTREEITEM active = nullptr;
    if (database)
        for (DataSet* set : platform_tree::Platforms(*database)) {
            const std::wstring name = CorvanCore::GetDataSetDisplayName(set);
            HTREEITEM platform = tree->InsertItem(name.c_str(), PlatformImage, PlatformImage);
            tree->SetItemData(platform, reinterpret_cast<DWORD_PTR>(set));
            // A platform has no check box.
            tree->SetItemState(platform, 0, TVIS_STATEIMAGEMASK);
            for (Part* part : platform_tree::PartsOf(set)) {
                HTREEITEM item = tree->InsertItem(part->GetName().c_str(), PartImage, PartSelectedImage, platform);
                tree->SetItemData(item, reinterpret_cast<DWORD_PTR>(part));
                tree->SetCheck(item, part->IsVisible());
                if (std::find(selected.begin(), selected.end(), part) != selected.end())
                    reselect.push_back(item);
            }
            if (set == database->GetActiveDataSet())
                active = platform;
        }
    // Expanding waits until the parts are inserted, because an item without children does not
    // open.
    if (active)
        tree->Expand(active, TVE_EXPAND);
    for (HTREEITEM item : reselect) {
        tree->Expand(tree->GetParentItem(item), TVE_EXPAND);
        tree->SelectToggle(item);
    }
    // Only when no earlier selected part was found again does the selection fall back to the
    // active platform.
    if (reselect.empty() && active)
        tree->SelectOnly(active);
    m_filling = false;
    // Every platform was inserted with the closed, inactive picture; the right one depends on the
    // expansion just done.
    RefreshPlatformImages();
}

void CToolPagePartPlatform::RefreshPlatformImages()
{
    CColumnTreeCtrl* tree = GetTree();
    Database* database = PlatformPageDatabase();
    if (!tree)
        return;
    for (HTREEITEM item = tree->GetRootItem(); item; item = tree->GetNextSiblingItem(item)) {
        const bool isActive = database && PlatformOf(item) == database->GetActiveDataSet();
        const bool open = (tree->GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
        // A closed active platform gets 4 and an open one 5; the others get 0 and 1.
        const int image = (isActive ? ActivePlatformImage : PlatformImage) + (open ? 1 : 0);
        tree->SetItemImage(item, image, image);
    }
    tree->Invalidate(FALSE);
}

void CToolPagePartPlatform::RefreshCheckBoxes()
{
    CColumnTreeCtrl* tree = GetTree();
    Database* database = PlatformPageDatabase();
    // Only the active platform's boxes are brought up to date. While the part list is the active
    // set it has no item here, and nothing happens.
    HTREEITEM platform = tree && database ? FindItem(database->GetActiveDataSet()) : nullptr;
    if (!platform)
        return;
    for (HTREEITEM item = tree->GetChildItem(platform); item; item = tree->GetNextSiblingItem(item))
        if (const Part* part = PartOf(item))
            tree->SetCheck(item, part->IsVisible());
    tree->Invalidate(FALSE);
}

void CToolPagePartPlatform::OnSelectionChanged()
{
    CColumnTreeCtrl* tree = GetTree();
    Database* database = PlatformPageDatabase();
    if (m_filling || !tree || !database)
        return;
    const std::vector<HTREEITEM> selection = tree->GetSelection();
    if (selection.empty())
        return;
    // A selection holds one platform or parts only.
    m_filling = true;
    // The first selected item decides which kind stays: platform P, part a, part b shrinks to P,
    // while a, P, b becomes a, b. The loop runs over a copy of the selection, so toggling cannot
    // disturb it.
    if (!tree->GetParentItem(selection.front())) {
        if (selection.size() > 1)
            tree->SelectOnly(selection.front());
    } else {
        for (HTREEITEM item : selection)
            if (!tree->GetParentItem(item))
                tree->SelectToggle(item);
    }
    m_filling = false;
    const HTREEITEM caret = tree->GetCaret();
    // The caret names the platform when it is itself selected, otherwise the first item left in
    // the selection does. The clean-up above keeps at least one item, so front() has something to
    // return.
    DataSet* set = PlatformOf(caret && tree->IsSelected(caret) ? caret : tree->GetSelection().front());
    if (platform_tree::Activate(*database, set)) {
        RefreshPlatformImages();
        CorvanCore::RedrawAllViews();
    }
}

void CToolPagePartPlatform::DropOn(HTREEITEM target, bool keepOriginals)
{
    CColumnTreeCtrl* tree = GetTree();
    Database* database = PlatformPageDatabase();
    DataSet* platform = target ? PlatformOf(target) : nullptr;
    if (!tree || !database || !platform)
        return;
    std::vector<Part*> dragged;
    for (HTREEITEM item : tree->GetSelection())
        if (Part* part = PartOf(item))
            dragged.push_back(part);
    const std::vector<Part*> made = platform_tree::DropParts(*database, platform, dragged, keepOriginals);
    // Empty when every dragged part is already on the target; tree, selection and active platform
    // then stay as they were.
    if (made.empty())
        return;
    // Activated before the rebuild, so that BuildTree opens this platform.
    platform_tree::Activate(*database, platform);
    m_filling = true;
    // Without this BuildTree would select the dragged originals again wherever they still exist.
    tree->ClearSelection();
    m_filling = false;
    BuildTree();
    // BuildTree has reset the flag and selected the active platform, so the flag is raised again
    // while that selection gives way to the new parts.
    m_filling = true;
    tree->ClearSelection();
    for (Part* part : made)
        if (HTREEITEM item = FindItem(part))
            tree->SelectToggle(item);
    m_filling = false;
    CorvanCore::RedrawAllViews();
}

bool CToolPagePartPlatform::OnCheckBoxPressed(HTREEITEM item)
{
    CColumnTreeCtrl* tree = GetTree();
    Part* part = PartOf(item);
    if (!tree || !part)
        return false;
    // The box shows the visibility ToggleVisibility returns, not the opposite of its old state:
    // when hiding is refused, the mark stays.
    tree->SetCheck(item, platform_tree::ToggleVisibility(*part));
    CorvanCore::RedrawAllViews();
    return true;
}

void CToolPagePartPlatform::OnButton(UINT id)
{
    Database* database = PlatformPageDatabase();
    const auto visibility = [&](platform_tree::VisibilityAction action) {
        // Boxes and views are refreshed only if a part really changed.
        if (database && platform_tree::ApplyVisibility(*database, action)) {
            RefreshCheckBoxes();
            CorvanCore::RedrawAllViews();
        }
    };
    switch (id) {
    case kShowAllButton: visibility(platform_tree::VisibilityAction::ShowAll); break;
    case kInvertButton: visibility(platform_tree::VisibilityAction::Invert); break;
    case kHideUnselectedButton: visibility(platform_tree::VisibilityAction::HideUnselected); break;
    case kAddPartsButton:
    case kNewPlatformButton:
    case kExportButton:
        if (CWnd* main = AfxGetMainWnd()) {
            const UINT command = id == kAddPartsButton ? kCmdAddParts
                                 : id == kNewPlatformButton ? kCmdNewPlatform
                                                            : kCmdExportPlatform;
            main->SendMessage(WM_COMMAND, MAKEWPARAM(command, 0), 0);
        }
        break;
    default: break;
    }
}

void CToolPagePartPlatform::OnUpdateCmdUI()
{
    Database* database = PlatformPageDatabase();
    const bool shelling = IsShellingDialogOpen();
    const bool platformButtons = database && platform_tree::PlatformButtonsEnabled(*database, shelling);
    const bool addParts = database && platform_tree::AddPartsEnabled(*database, shelling);
    // The main window is asked only after the page's own condition holds. A new platform depends
    // on neither a machine nor parts, so that button does not use the platform condition.
    const struct {
        UINT id;
        bool enabled;
    } buttons[] = {
        {kShowAllButton, platformButtons},
        {kInvertButton, platformButtons},
        {kHideUnselectedButton, platformButtons},
        // A forwarded command is greyed as the main window greys it too.
        {kExportButton, platformButtons && MainWindowEnables(kCmdExportPlatform)},
        {kAddPartsButton, addParts && MainWindowEnables(kCmdAddParts)},
        {kNewPlatformButton, !shelling && MainWindowEnables(kCmdNewPlatform)},
    };
    for (const auto& b : buttons)
        if (CWnd* button = GetDlgItem(int(b.id)))
            button->EnableWindow(b.enabled);
}

bool CToolPagePartPlatform::IsToolpageAvailable() const { return !IsShellingDialogOpen(); }

BOOL CToolPagePartPlatform::OnSetActive()
{
    Layout();
    if (CDockToolBox* box = GetParentToolBox())
        box->Resize(GetHeight(), true);
    // OnNotify ignores changes while the page is hidden, so the tree may be out of date by now.
    BuildTree();
    if (m_tree && m_tree->m_hWnd)
        m_tree->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    return TRUE;
}

void CToolPagePartPlatform::OnNotify(INotification* notification)
{
    const auto* completed = dynamic_cast<const CorvanCore::Notifications::OperationCompleted*>(notification);
    if (!completed || !m_hWnd || !IsWindowVisible())
        return;
    const uint32_t changes = completed->GetChanges();
    // A rebuild sets pictures and check boxes too, so it comes first and makes the lighter
    // refreshes needless: changes of 0x14 cause one rebuild and nothing more.
    if (changes & kPlatformTreeRebuildChanges)
        BuildTree();
    else if (changes & kPlatformTreeActivationChanges)
        RefreshPlatformImages();
    else if (changes & kPlatformTreeVisibilityChanges)
        RefreshCheckBoxes();
}

void CToolPagePartPlatform::ShowPartMenu(CPoint screen)
{
    CColumnTreeCtrl* tree = GetTree();
    if (!tree)
        return;
    HTREEITEM item = nullptr;
    // Windows sends (-1, -1) when the menu is called from the keyboard.
    if (screen.x == -1 && screen.y == -1) {
        // From the keyboard: at the caret.
        item = tree->GetCaret();
        CRect r;
        if (!item || !tree->GetItemRect(item, &r, TRUE))
            return;
        screen = r.CenterPoint();
        tree->ClientToScreen(&screen);
    } else {
        CPoint at = screen;
        tree->ScreenToClient(&at);
        item = tree->HitTest(at);
    }
    // A click beside the items finds none, and no menu appears.
    if (!PlatformOf(item))
        return;
    CMenu menu;
    CWnd* main = AfxGetMainWnd();
    // Loaded before the platform is activated, so a failed load leaves the active platform alone.
    if (!main || !menu.LoadMenu(PartOf(item) ? kPartMenu : kPlatformMenu))
        return;
    // The menu's commands work on the active platform: the one pointed at or of the part
    // pointed at, so that Paste puts the copied parts onto it.
    if (Database* database = PlatformPageDatabase())
        if (DataSet* platform = PlatformOf(item); platform && platform != database->GetActiveDataSet())
            platform_tree::Activate(*database, platform);
    // A loaded menu resource is a bar, and only its submenu can be tracked as a popup. The chosen
    // command goes to the main window, not to this page.
    if (CMenu* popup = menu.GetSubMenu(0))
        popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, main);
}

LRESULT CToolPagePartPlatform::OnTreeNotify(const NMHDR& header, LPARAM lParam)
{
    CColumnTreeCtrl* tree = GetTree();
    const int code = static_cast<int>(header.code);
    if (code == int(TVN_ITEMEXPANDEDW)) {
        RefreshPlatformImages();
        return 0;
    }
    // Only the tree's own questions and news carry an item record.
    if (code < CTreeCtrlEx::kCheckBoxClicked || code > CTreeCtrlEx::kCanDrag)
        return 0;
    // The cast is valid only after the range check above; other notifications may carry a
    // different structure.
    const HTREEITEM item = reinterpret_cast<const NMTREEVIEWW*>(lParam)->itemNew.hItem;
    switch (code) {
    // Only parts can be dragged, and only platforms accept them.
    case CTreeCtrlEx::kCanDrag: return tree && item && tree->GetParentItem(item) ? 1 : 0;
    case CTreeCtrlEx::kCanDrop: return tree && item && !tree->GetParentItem(item) ? 1 : 0;
    // The high bit tells whether Ctrl is down at the moment of the drop, not when the drag began.
    case CTreeCtrlEx::kDropped: DropOn(item, (::GetKeyState(VK_CONTROL) & 0x8000) != 0); return 0;
    case CTreeCtrlEx::kSelectionChanged: OnSelectionChanged(); return 0;
    case CTreeCtrlEx::kCheckBoxClicked: return OnCheckBoxPressed(item) ? 1 : 0;
    default: return 0;
    }
}

LRESULT CToolPagePartPlatform::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header && m_tree && header->hwndFrom == m_tree->m_hWnd)
            return OnTreeNotify(*header, lParam);
        break;
    }
    case WM_COMMAND:
        // BN_CLICKED is 0, the same high word a menu command has; only the control's handle in
        // lParam tells a button from a menu.
        if (HIWORD(wParam) == BN_CLICKED && lParam) {
            OnButton(LOWORD(wParam));
            return 0;
        }
        break;
    case WM_CONTEXTMENU:
        // The signed macros matter: coordinates are negative on a monitor left of the main one,
        // and the keyboard's -1 must survive.
        ShowPartMenu(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
        return 0;
    // Listening ends while the window still exists, and the base class then handles the message as
    // well.
    case WM_DESTROY: Listen(false); break;
    default: break;
    }
    return CDockToolPage::WindowProc(message, wParam, lParam);
}
