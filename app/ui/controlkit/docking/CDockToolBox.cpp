/*
 * Keeps pages, child dialogs, in a tabbed dialog bar and saves or restores the box's state for a
 * profile. A box holds three lists: the shown pages, where the index is also the tab index, the
 * hidden ones, and the home order, which remembers places while pages are hidden. A page's back
 * pointer is derived from these lists, so list changes are followed by Track. Activating a page
 * settles the box's height; the controls are then placed, the page room is computed from the tabs,
 * and the pages are put into it, in that order. Pages added before the window exists wait until
 * Create makes their tabs.
 */
#include "ui/controlkit/docking/CDockToolBox.h"

#include <algorithm>
#include <cstring>

#include "common/strings/ResStringHooks.h"
#include "guicontrols/menus/MPopupMenu.h"
#include "platform/mfc/CCmdTarget.h"
#include "platform/mfc/CDocView.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/controls/Controls.h"
#include "platform/win/controls/Menu.h"
#include "platform/win/dialogs/Dialog.h"
#include "platform/win/system/GlobalMemory.h"
#include "platform/win/window/ScrollBar.h"
#include "platform/win/system/SystemFacts.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"
#include "ui/controlkit/docking/CDockBarEx.h"
#include "ui/controlkit/dialogs/CDropContainer.h"
#include "ui/controlkit/KitHelpers.h"
#include "ui/guiframework/IToolsheetManager.h"
#include "ui/guiframework/MGuiManagedWnd.h"
#include "ui/guiframework/MGuiProfileRecords.h"
#include "ui/guiframework/MGuiRegistrar.h"
#include "ui/guiframework/MGuiController.h"

namespace {

// Control ids handed out to boxes made without one.
UINT g_nextDynamicId = CDockToolBox::kFirstDynamicId;

constexpr UINT kSetMinTabWidth = 0x1300 + 49;
// The longest title, in characters, that a tab keeps when it is taken out and inserted again at
// another place.
constexpr size_t kTabTextLimit = 50;

// Removes the first match and tells whether there was one. The item itself is not deleted: the
// lists hold plain pointers to pages.
template <class T>
bool Erase(std::vector<T*>& list, const T* item)
{
    auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end())
        return false;
    list.erase(it);
    return true;
}

// Gives -1 for an item that is not in the list, which the callers use as their test for
// membership.
template <class T>
int IndexOf(const std::vector<T*>& list, const T* item)
{
    auto it = std::find(list.begin(), list.end(), item);
    return it == list.end() ? -1 : int(it - list.begin());
}

int ToPixelsY(int units)
{
    return CDialogBarEx::ConvertDialogHeightToPixels(units);
}

int ToPixelsX(int units)
{
    return CDialogBarEx::ConvertDialogWidthToPixels(units);
}

// An empty child dialog for pages that bring no template.
const DLGTEMPLATE* PlainPageTemplate()
{
    // Built once, at the first call, and kept for the life of the program, so the returned pointer
    // stays valid. The words live in a vector because the header must be followed directly by
    // further data.
    static const std::vector<WORD> words = [] {
        DLGTEMPLATE head{};
        head.style = WS_CHILD | DS_CONTROL;
        head.cx = short(CDockToolPage::kDefMinWidth / 2);
        head.cy = short(CDockToolPage::kDefMinHeight / 2);
        // The three zero words after the 18-byte header are the empty menu, window class and title
        // that a classic template must carry: 9 + 3 = 12 words. Without DS_SETFONT in the style no
        // font data has to follow.
        std::vector<WORD> w(sizeof head / 2 + 3, 0);
        std::memcpy(w.data(), &head, sizeof head);
        return w;
    }();
    return reinterpret_cast<const DLGTEMPLATE*>(words.data());
}

// Turns a dialog template (classic or extended) into a child page's: no pop-up, frame,
// caption or placement of a top-level window.
void MakeChildPageTemplate(void* bytes, size_t size)
{
    // The style bits taken out of a page's template. The DS_ bits share the style word with the
    // WS_ bits, so one mask clears both kinds.
    constexpr DWORD kTopLevelOnly = WS_POPUP | WS_CAPTION | WS_THICKFRAME | WS_SYSMENU | WS_MINIMIZEBOX |
                                    WS_MAXIMIZEBOX | DS_MODALFRAME | DS_CENTER | DS_CENTERMOUSE | DS_ABSALIGN |
                                    DS_SYSMODAL;
    auto* head = static_cast<unsigned char*>(bytes);
    // The fields are copied out and back with memcpy, so the block needs no particular alignment.
    WORD version = 0, signature = 0;
    std::memcpy(&version, head, sizeof version);
    std::memcpy(&signature, head + 2, sizeof signature);
    // An extended template starts with version 1 and signature 0xFFFF, and its style follows 2 + 2
    // + 4 + 4 = 12 bytes later; a classic one has its style at offset 0.
    const size_t at = (version == 1 && signature == 0xFFFF) ? 12 : 0; // past version, help id, extended style
    if (size < at + sizeof(DWORD))
        return;
    DWORD style = 0;
    std::memcpy(&style, head + at, sizeof style);
    style = (style & ~kTopLevelOnly) | WS_CHILD;
    std::memcpy(head + at, &style, sizeof style);
}

// Gives null also while the main window object exists without a window, so callers can use the
// handle after a single test.
CWnd* MainWindow()
{
    CWnd* main = AfxGetMainWnd();
    return main && main->m_hWnd ? main : nullptr;
}

} // namespace

// ---------------------------------------------------------------- CDockToolPage

CDockToolPage::CDockToolPage(const std::wstring& caption, UINT pageId) : m_caption(caption), m_page_id(pageId)
{
    Register();
}

// The template's id serves as the page id too, and CreatePage falls back on that id when no
// template name is set.
CDockToolPage::CDockToolPage(UINT templateId, CWnd* parent) : CDialogXPStyle(templateId, parent), m_page_id(templateId)
{
    Register();
}

CDockToolPage::CDockToolPage(LPCWSTR templateName, CWnd* parent) : CDialogXPStyle(templateName, parent)
{
    Register();
}

// Run by each constructor. A page is announced to the toolsheet manager only if a manager exists
// at that moment.
void CDockToolPage::Register()
{
    EnableStoring(false);
    if (IToolsheetManager* manager = IToolsheetManager::GetInstance())
        manager->RegisterPage(this);
}

// Takes the page out of its box before the object goes, so that no list of the box keeps a pointer
// to it.
CDockToolPage::~CDockToolPage()
{
    DestroyPage();
}

// A title that has been set wins over the caption given at construction.
CString CDockToolPage::GetTabText() const
{
    return m_title.IsEmpty() ? CString(m_caption.c_str()) : m_title;
}

// Sizes are held in dialog units and turned into pixels at each call, so a height set in pixels
// can come back slightly rounded.
int CDockToolPage::GetHeight() const
{
    return ToPixelsY(m_height);
}

void CDockToolPage::SetHeight(int pixels)
{
    // The minimum binds auto-resizable pages only; a fixed page stores whatever height it is
    // given.
    if (m_auto_resizable && pixels < m_min_height)
        pixels = m_min_height;
    m_height = CDialogBarEx::ConvertPixelsToDialogHeight(pixels);
}

int CDockToolPage::GetWidth() const
{
    return ToPixelsX(m_width);
}

void CDockToolPage::SetWidth(int pixels)
{
    // A fixed page ignores the call, so widths can be handed to a whole list of pages without
    // sorting them first.
    if (!m_auto_resizable)
        return;
    // The minimum is taken as it is given, not converted.
    m_width = GetDefMinWidth() < pixels ? CDialogBarEx::ConvertPixelsToDialogWidth(pixels) : GetDefMinWidth();
}

CDockToolBox* CDockToolPage::GetParentToolBox() const
{
    return m_box;
}

void CDockToolPage::DestroyPage()
{
    // The box destroys the window of a shown or hidden page. The test below catches the rest: a
    // page without a box, or one that was only in the home order.
    if (CDockToolBox* box = GetParentToolBox())
        box->RemovePage(this, true, false);
    if (m_hWnd)
        DestroyWindow();
}

// Makes the static control that carries the page's gradient. It needs the fill switched on, an
// existing window and a non-zero control id; the argument is not used.
void CDockToolPage::InitGradientFill(bool)
{
    if (!m_gradient_fill || !m_hWnd)
        return;
    const UINT id = m_gradient_static_id;
    for (const CDropContainerInfo& info : GetContainers())
        if (!info.m_container->m_hWnd || UINT(info.m_container->GetDlgCtrlID()) != id || id == 0)
            return; // the page's own containers paint it
    ClearContainers();
    SetChangeableSize(false);
    if (id == 0 || GetDlgItem(int(id)))
        return;
    CRect client;
    GetClientRect(&client);
    // The control begins 8 pixels above the page and still ends at its bottom edge: for a page 200
    // pixels high the top is -8 and the height 208.
    client.top = -8;
    if (!::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_CENTER, client.left, client.top,
                           client.Width(), client.Height(), m_hWnd, reinterpret_cast<HMENU>(UINT_PTR(id)), nullptr,
                           nullptr))
        return;
    AddDropContainer(nullptr, id, false, true, false);
    InitDropContainers();
}

// Calling it again on a page that has its window changes nothing and succeeds. A page with neither
// a template name nor an id gets the empty dialog.
BOOL CDockToolPage::CreatePage(CWnd* parent)
{
    if (m_hWnd)
        return TRUE;
    if (!m_lpszTemplateName && !m_page_id)
        return CreateIndirect(PlainPageTemplate(), parent);
    // A page that names a template is made from it and from nothing else, but always as a
    // child of its box: a template drawn as a pop-up (the default style of a dialog) would
    // otherwise make a window of its own, never shown in the box nor reached by the mouse.
    if (!m_lpszTemplateName)
        m_lpszTemplateName = MAKEINTRESOURCEW(m_page_id);
    if (parent)
        m_pParentWnd = parent;
    HINSTANCE instance = nullptr;
    const void* bytes = TemplateBytes(instance);
    if (!bytes)
        return FALSE;
    // Copying the template needs its length. When a usable length cannot be told, the page is made
    // from the bytes as they stand, without the change of style.
    const size_t size = hvn::win::KnownTemplateSize(bytes);
    if (size < sizeof(DLGTEMPLATE))
        return CreateFromTemplate(bytes, m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr, instance);
    // Resource memory is read-only, so the style is changed in a copy. The dialog has been built
    // by the time the creation call returns, so the copy is freed straight after it, whether or
    // not the page was made.
    HGLOBAL copy = ::GlobalAlloc(GMEM_FIXED, size);
    void* block = copy ? ::GlobalLock(copy) : nullptr;
    if (!block) {
        if (copy)
            ::GlobalFree(copy);
        return FALSE;
    }
    std::memcpy(block, bytes, size);
    MakeChildPageTemplate(block, size);
    const BOOL made = CreateFromTemplate(block, m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr, instance);
    ::GlobalUnlock(copy);
    ::GlobalFree(copy);
    return made;
}

BOOL CDockToolPage::PreTranslateMessage(MSG* msg)
{
    // The program's accelerators work while a page has the focus, except in edits.
    if (msg && (msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN) &&
        !controlkit::IsWindowClass(msg->hwnd, L"Edit", true))
        if (CWnd* main = MainWindow(); main && main != this && main->PreTranslateMessage(msg))
            return TRUE;
    // Reached by every message the main window did not take, including keys typed in an edit.
    return CDialogXPStyle::PreTranslateMessage(msg);
}

// ---------------------------------------------------------------- CDockToolBox

IMPLEMENT_DYNAMIC(CDockToolBox, CDialogBarEx)

CDockToolBox::CDockToolBox(const std::wstring& title)
{
    m_title = title.c_str();
    _Construct();
}

CDockToolBox::CDockToolBox(UINT titleId)
{
    HvnResLoadStringEx(m_title, titleId);
    _Construct();
}

void CDockToolBox::_Construct()
{
    // Zero means that the box has no height of its own yet: GetHeight then answers with the page's
    // height, and the first Activate adopts it.
    m_current_height = 0;
    m_stored_width = -1;
    m_stored_height = -1;
}

CDockToolBox::~CDockToolBox()
{
    // The box does not delete its pages. Clearing their back pointers keeps a page that outlives
    // the box from calling RemovePage on a dead object in its destructor.
    for (CDockToolPage* page : GetAllPages())
        if (page->m_box == this)
            page->m_box = nullptr;
    // The pages' windows live in the tab strip: they leave it first, so that their owners
    // can still delete them.
    for (CDockToolPage* page : GetAllPages())
        if (page->m_hWnd && m_tab.m_hWnd && ::GetParent(page->m_hWnd) == GetPageRoom())
            page->DestroyWindow();
    if (m_hWnd)
        DestroyWindow();
}

UINT CDockToolBox::GenerateId()
{
    return g_nextDynamicId++;
}

// Tries the shared counter's ids in turn until the site has no bar with that id; ids passed over
// are not offered again. If the site already has bars with the next two ids, the third is
// returned. The result is 0 once the counter has left the range of tool box ids, and callers must
// treat that as a failure.
UINT CDockToolBox::GenerateFreeId(const CFrameWnd* site)
{
    while (IsToolBoxId(g_nextDynamicId)) {
        const UINT id = GenerateId();
        if (!site || !site->GetControlBar(id))
            return id;
    }
    return 0;
}

UINT CDockToolBox::GetCurrentDynamicID()
{
    return g_nextDynamicId;
}

// Moves the shared counter from which the next ids are handed out; it does not change the control
// id of a box.
void CDockToolBox::SetId(UINT id)
{
    g_nextDynamicId = id;
}

BOOL CDockToolBox::Create(CWnd* parent, UINT templateId, UINT style, UINT id)
{
    // The dynamic-size style is added whatever the caller passes, since CalcDynamicLayout reshapes
    // a floating box.
    if (!CDialogBarEx::Create(parent, templateId, style | CBRS_SIZE_DYNAMIC, id))
        return FALSE;
    SetWindowText(m_title);
    UpdateData(FALSE);
    m_actions.Create(L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), this, kActionsId);
    m_tab.Create(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | TCS_HOTTRACK | TCS_FOCUSNEVER | TCS_MULTILINE,
                 CRect(0, 0, 100, 100), this,
                 kTabId);
    // The strip takes the dialog's font before any tab is inserted, because the tabs' heights, and
    // so the room left for the pages, depend on it.
    m_tab.SetFont(GetFont());
    m_tab.AllowDragging(mg_allow_dragging);
    m_tab.AllowEllipsis(true);
    m_tab.SendMessage(kSetMinTabWidth, 0, 10);
    // Pages are children of the strip's room, not of the strip: a page scrolled up is cut at
    // the tabs' last row instead of painting over them and taking their clicks.
    m_page_room.Create(nullptr, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, CRect(0, 0, 0, 0), &m_tab, kPageRoomId);
    // The strip as wide as the box before its tabs come: the rows they take are those the
    // pages' room is reckoned with.
    if (GetWidth() > 0)
        m_tab.MoveWindow(0, 0, std::max(1, int(InnerRect(GetHeight() - 5).Width())), 100);
    // Pages handed over before the window existed become tabs now, in their order.
    std::vector<CDockToolPage*> pending;
    // The list is emptied first so that AddPage rebuilds it in step with the tabs: a page whose
    // window cannot be made then leaves no entry without a tab.
    pending.swap(m_shown);
    for (CDockToolPage* page : pending) {
        // A page put in by InsertPage is already in the home order, and AddPage would take it for
        // one that has its tab and return early.
        Erase(m_home, page);
        AddPage(page);
    }
    if (!m_shown.empty())
        Activate(0);
    return TRUE;
}

// Gives a new box that can dock on any side, or null when no id is free or the window cannot be
// made; the half-made box is deleted in that case.
CDockToolBox* CDockToolBox::CreateDummyToolBox(CFrameWnd* parent, UINT templateId, UINT style, LPCWSTR title, UINT id)
{
    auto* box = new CDockToolBox(std::wstring(title ? title : L""));
    const UINT made = id ? id : GenerateFreeId(parent);
    if (!made || !box->Create(parent, templateId, style, made)) {
        delete box;
        return nullptr;
    }
    box->EnableDocking(CBRS_ALIGN_ANY);
    return box;
}

// The dock site comes first, then the parent if it is a frame, then the parent's frame. The result
// is null for a box with neither a dock site nor a window, so callers test it.
CFrameWnd* CDockToolBox::GetSite() const
{
    if (m_pDockSite)
        return m_pDockSite;
    CWnd* parent = m_hWnd ? GetParent() : nullptr;
    auto* frame = parent ? dynamic_cast<CFrameWnd*>(parent) : nullptr;
    return frame ? frame : (parent ? parent->GetParentFrame() : nullptr);
}

// ---------------------------------------------------------------- pages

void CDockToolBox::Track(CDockToolPage* page)
{
    if (!page)
        return;
    // The pointer follows from the lists: a page in any of the three belongs here. Otherwise it is
    // cleared only if it still names this box, so that a page which has moved to another box keeps
    // its new owner.
    const bool held = IndexOf(m_shown, page) >= 0 || IndexOf(m_hidden, page) >= 0 || IndexOf(m_home, page) >= 0;
    if (held)
        page->m_box = this;
    else if (page->m_box == this)
        page->m_box = nullptr;
}

// Makes sure that the page has a window inside the page room. An existing window is only moved
// there; false means that no window could be made, and the callers then add no tab.
bool CDockToolBox::PrepareWindow(CDockToolPage* page)
{
    if (page->m_hWnd) {
        if (::GetParent(page->m_hWnd) != GetPageRoom())
            ::SetParent(page->m_hWnd, GetPageRoom());
        return true;
    }
    // The page is made while the box hangs under the main window, so that a page looking
    // for its frame during its set-up finds the program's.
    CWnd* main = MainWindow();
    // Remembered so that the box goes back under the same parent after the page is made, whether
    // or not that succeeded.
    HWND former = ::GetParent(m_hWnd);
    if (main && main->m_hWnd != former && main != this)
        ::SetParent(m_hWnd, main->m_hWnd);
    const bool fromTemplate = page->m_lpszTemplateName || page->m_page_id;
    const BOOL made = page->CreatePage(m_page_room.m_hWnd ? static_cast<CWnd*>(&m_page_room) : &m_tab);
    if (main && main->m_hWnd != former && main != this)
        ::SetParent(m_hWnd, former);
    if (!made || !page->m_hWnd)
        return false;
    page->ModifyStyle(WS_CAPTION, 0);
    // Only a page drawn from a template has a size worth protecting. A plain page keeps no made
    // size, and CoverTemplate passes over it.
    if (fromTemplate) {
        CRect window;
        page->GetWindowRect(&window);
        page->m_made_size = window.Size();
    }
    if (::GetParent(page->m_hWnd) != GetPageRoom())
        ::SetParent(page->m_hWnd, GetPageRoom());
    return true;
}

void CDockToolBox::ComputePageRect()
{
    // The room is measured from the last tab, so without a tab the former rectangle stays. This is
    // why the first page added calls this after its tab is in.
    if (!m_tab.m_hWnd || m_tab.GetItemCount() == 0)
        return;
    CRect client;
    m_tab.GetClientRect(&client);
    // Below the strip's last row.
    RECT last{};
    m_tab.GetItemRect(m_tab.GetItemCount() - 1, &last);
    // The rectangle is in the strip's client pixels. For a strip of 200 by 300 whose last row ends
    // at 20 it is (3, 25, 197, 297), that is 194 by 272.
    m_page_rect = CRect(client.left + 3, last.bottom + 5, client.right - 3, client.bottom - 3);
    if (m_page_room.m_hWnd)
        ::SetWindowPos(m_page_room.m_hWnd, HWND_BOTTOM, m_page_rect.left, m_page_rect.top,
                       std::max(0, m_page_rect.Width()), std::max(0, m_page_rect.Height()), SWP_NOACTIVATE);
}

void CDockToolBox::InsertTab(int index, CDockToolPage* page)
{
    const CString text = page->GetTabText();
    // Has to be read before the insertion, which may open the new row that is measured against it.
    const int rowsBefore = ExtraTabRows();
    m_tab.InsertItem(TCIF_TEXT | TCIF_IMAGE, index, text, -1, 0);
    // A box that has its height grows by a row its tabs open, so that its pages keep their room.
    if (m_current_height > 0 && ExtraTabRows() > rowsBefore) {
        // If the new tab opens a row 18 pixels high, a box of 300 becomes 318. The flag makes the
        // next Activate ask the column for that extra space.
        m_current_height += ExtraTabRows() - rowsBefore;
        m_rows_grew = true;
    }
    // A tab that opens a second row leaves less room to every page: all are covered anew.
    CoverTemplate(page);
    // The new page is covered separately above because AddPage puts it into the home order only
    // after its tab is made.
    for (CDockToolPage* home : m_home)
        if (home != page)
            CoverTemplate(home);
}

CSize CDockToolBox::GetPageMargins() const
{
    // InnerRect keeps 5 at the sides, 3 above and 5 below the strip; ComputePageRect keeps 3
    // at the sides and below the page and 5 between the tabs' last row and it. Without a tab the
    // strip's row is taken as the layout units the pages were drawn for.
    RECT last{};
    const int tabs = m_tab.m_hWnd && m_tab.GetItemCount() > 0 && m_tab.GetItemRect(m_tab.GetItemCount() - 1, &last)
                         ? int(last.bottom)
                         : CDialogBarEx::ConvertDialogHeightToPixels(35) - 16;
    // With the last row ending at 20 this gives 16 by 36, so a box 300 high leaves 264 for its
    // page. The figures must change together with those in InnerRect and ComputePageRect.
    return CSize(2 * (5 + 3), 3 + 5 + tabs + 5 + 3);
}

// Raises a fixed page's stored size until the box around it can show the whole template; it never
// lowers it. Auto-resizable pages, plain pages and a strip without tabs are left alone.
void CDockToolBox::CoverTemplate(CDockToolPage* page)
{
    if (!page || page->IsAutoResizable() || page->m_made_size.cy <= 0 || !m_tab.m_hWnd || m_tab.GetItemCount() == 0)
        return;
    const CSize margins = GetPageMargins();
    // A template 200 pixels high with margins of 36 needs a box of 236.
    const int height = page->m_made_size.cy + margins.cy;
    const int width = page->m_made_size.cx + margins.cx;
    // Layout units round to the nearest pixel: the smallest count that reaches the pixels.
    if (page->GetHeight() < height) {
        // The conversion may land on a count that gives a pixel too few, so units are added until
        // the height is reached.
        int units = CDialogBarEx::ConvertPixelsToDialogHeight(height);
        while (ToPixelsY(units) < height)
            ++units;
        // Stored directly in units: going through SetHeight would convert from pixels once more
        // and could lose the unit just added.
        page->m_height = units;
    }
    if (page->GetWidth() < width) {
        int units = CDialogBarEx::ConvertPixelsToDialogWidth(width);
        while (ToPixelsX(units) < width)
            ++units;
        page->m_width = units;
    }
}

void CDockToolBox::AddPage(CDockToolPage* page)
{
    if (!page)
        return;
    // A page is in one box at a time.
    if (page->m_box && page->m_box != this)
        page->m_box->RemovePage(page, false, false);
    // Without a strip the page is only noted, and one added twice is noted once. Create makes the
    // window and the tab later.
    if (!m_tab.m_hWnd) {
        if (IndexOf(m_shown, page) < 0)
            m_shown.push_back(page);
        Track(page);
        return;
    }
    if (!PrepareWindow(page))
        return;
    // A page already here, or one whose (non-empty) title another home page shows, adds no tab.
    if (IndexOf(m_home, page) >= 0)
        return;
    for (const CDockToolPage* home : m_home)
        if (!page->GetTitle().IsEmpty() && home->GetTitle() == page->GetTitle())
            return;
    InsertTab(m_tab.GetItemCount(), page);
    // The first page becomes the visible one, and its tab is what makes the room measurable. Later
    // pages start hidden behind it.
    if (m_tab.GetItemCount() == 1)
        ComputePageRect();
    else
        page->ShowWindow(SW_HIDE);
    // Pages are children of the page room, so they are placed in the room's own pixels and not in
    // those of the strip.
    page->MoveWindow(RoomRect());
    if (IndexOf(m_shown, page) < 0)
        m_shown.push_back(page);
    Erase(m_hidden, page);
    m_home.push_back(page);
    Track(page);
}

// Puts a page at a given tab index; a page already shown is left where it is. With notHome the
// home order stays untouched, which ShowPage needs for a page that still has its place there.
void CDockToolBox::InsertPage(int index, CDockToolPage* page, bool notHome)
{
    if (!page || IndexOf(m_shown, page) >= 0)
        return;
    if (page->m_box && page->m_box != this)
        page->m_box->RemovePage(page, false, false);
    const int count = int(m_shown.size());
    if (index > count)
        index = count - 1;
    // Lifts a negative request to 0, and also the -1 that the step above gives for an empty box.
    index = std::max(index, 0);
    if (!m_tab.m_hWnd) {
        m_shown.insert(m_shown.begin() + index, page);
    } else {
        if (!PrepareWindow(page))
            return;
        Erase(m_hidden, page);
        // Both values are read before the insertion, which changes the number of tabs and may
        // shift the selected one.
        const bool firstTab = m_tab.GetItemCount() == 0;
        const int selected = m_tab.GetCurSel();
        // The new page takes the selected tab's place and becomes the active page itself. An empty
        // strip has no selection, so a first tab goes to the other branch and stays hidden until
        // Activate or a layout shows it.
        if (index == selected) {
            CDockToolPage* previous = m_shown[size_t(selected)];
            previous->ShowWindow(SW_HIDE);
            m_shown.insert(m_shown.begin() + index, page);
            InsertTab(index, page);
            previous->OnChangeActive(index);
            if (firstTab)
                ComputePageRect();
            page->MoveWindow(RoomRect());
            page->ShowWindow(SW_SHOW);
            page->OnSetActive();
            // Setting the selection from code sends no change notification, which is why the pages
            // were hidden, shown and told directly above.
            m_tab.SetCurSel(index);
        } else {
            m_shown.insert(m_shown.begin() + index, page);
            InsertTab(index, page);
            if (firstTab)
                ComputePageRect();
            page->MoveWindow(RoomRect());
            page->ShowWindow(SW_HIDE);
            // The page that was selected stays so.
            if (selected >= 0)
                m_tab.SetCurSel(selected >= index ? selected + 1 : selected);
        }
        if (m_tab.IsEllipsis())
            m_tab._AdjustTabs();
    }
    // The home order can be shorter than the list of tabs, so the index is limited to its length.
    if (!notHome && IndexOf(m_home, page) < 0)
        m_home.insert(m_home.begin() + std::min(index, int(m_home.size())), page);
    Track(page);
}

// Takes a shown page out by its tab index. With keepHome the page stays in the home order, so that
// ShowPage can put it back in its place.
bool CDockToolBox::RemovePage(int index, bool destroy, bool keepHome)
{
    if (index < 0 || index >= int(m_shown.size()))
        return false;
    CDockToolPage* page = m_shown[size_t(index)];
    if (m_tab.m_hWnd) {
        // Read before the tab is deleted, since the strip's answer afterwards no longer tells
        // whether this page was the selected one.
        const int selected = m_tab.GetCurSel();
        if (index == selected && page->m_hWnd)
            page->ShowWindow(SW_HIDE);
        if (destroy && page->m_hWnd)
            page->DestroyWindow();
        // The tab and the list entry go together, before anything is activated, because Activate
        // uses one index for both.
        m_tab.DeleteItem(index);
        m_shown.erase(m_shown.begin() + index);
        // The page that slides into the gap is chosen, or the new last one: of three pages,
        // removing the selected 1 activates the former 2, and removing the selected 2 activates 1.
        if (index == selected && !m_shown.empty())
            Activate(std::min(index, int(m_shown.size()) - 1));
        Invalidate();
    } else {
        m_shown.erase(m_shown.begin() + index);
    }
    if (!keepHome)
        Erase(m_home, page);
    // Comes after all changes to the lists, from which the page's owner is worked out.
    Track(page);
    return true;
}

bool CDockToolBox::RemovePage(CDockToolPage* page, bool destroy, bool keepHome)
{
    if (const int index = GetPageIndex(page); index >= 0)
        return RemovePage(index, destroy, keepHome);
    if (!page)
        return false;
    const bool hidden = Erase(m_hidden, page);
    if (!keepHome)
        Erase(m_home, page);
    // Only the window of a hidden page is destroyed here. One known to the home order alone keeps
    // its window, and DestroyPage then destroys it itself.
    if (hidden && destroy && page->m_hWnd)
        page->DestroyWindow();
    Track(page);
    // False says that no tab was removed, even if the page has just left the hidden list or the
    // home order.
    return false;
}

void CDockToolBox::RemoveAllPages(bool destroy)
{
    // Copied before the lists are emptied, so that at the end each page can still be reached and
    // its link to this box cleared.
    const std::vector<CDockToolPage*> all = GetAllPages();
    while (!m_shown.empty()) {
        CDockToolPage* page = m_shown.front();
        if (m_tab.m_hWnd) {
            // Pages leave from the front and none is activated in between, so a page is told of
            // its deactivation only if its tab is selected when its turn comes.
            if (m_tab.GetCurSel() == 0)
                page->OnDeactivate();
            m_tab.DeleteItem(0);
            if (m_tab.IsEllipsis())
                m_tab._AdjustTabs();
        }
        m_shown.erase(m_shown.begin());
        if (destroy && page->m_hWnd)
            page->DestroyWindow();
    }
    for (CDockToolPage* page : m_hidden)
        if (destroy && page->m_hWnd)
            page->DestroyWindow();
    m_hidden.clear();
    m_home.clear();
    // No index matches -1, so the next Activate counts as a change of page and starts unscrolled.
    m_active_index = -1;
    // An emptied box takes its next page's height again.
    m_current_height = 0;
    for (CDockToolPage* page : all)
        Track(page);
}

// Takes the tab away but keeps the page, its window and its home place. A page that is not shown
// gives false and nothing changes. Hiding the last shown page hides the whole box.
bool CDockToolBox::HidePage(CDockToolPage* page)
{
    const int index = GetPageIndex(page);
    if (index < 0)
        return false;
    RemovePage(index, false, true);
    m_hidden.push_back(page);
    // A page that was not in the home order lost its owner inside RemovePage; now that it is in
    // the hidden list the link is set again.
    Track(page);
    if (m_shown.empty())
        if (CFrameWnd* site = GetSite())
            site->ShowControlBar(this, FALSE, FALSE);
    return true;
}

// Brings a page back to its tab. A box that was itself hidden comes back with this page alone, and
// its other pages move to the hidden list. The result is true only if the page was hidden before;
// false can also mean that it was already shown, and it may still have been activated.
bool CDockToolBox::ShowPage(CDockToolPage* page, bool activate)
{
    if (!page || !page->IsToolpageAvailable())
        return false;
    // Read before the bar is shown, because the steps below depend on how the box stood when the
    // call came.
    const bool wasVisible = IsVisible() != FALSE;
    if (!wasVisible)
        if (CFrameWnd* site = GetSite())
            site->ShowControlBar(this, TRUE, FALSE);
    if (IndexOf(m_hidden, page) < 0) {
        if (!wasVisible)
            for (size_t i = 0; i < m_shown.size();) {
                if (m_shown[i] == page) {
                    ++i;
                    continue;
                }
                CDockToolPage* other = m_shown[i];
                // The index is not advanced after a removal, as the next page slides into the same
                // place.
                RemovePage(int(i), false, true);
                m_hidden.push_back(other);
            }
        if (activate)
            Activate(page);
        return false;
    }
    Erase(m_hidden, page);
    if (!wasVisible)
        while (!m_shown.empty()) {
            CDockToolPage* other = m_shown.front();
            RemovePage(0, false, true);
            m_hidden.push_back(other);
        }
    // Behind the home pages before it that are shown.
    int index = 0;
    // Counts the shown pages ahead of this one. With the home order A, B, C, D and B hidden,
    // showing C counts A alone and inserts at 1, giving A, C, D.
    for (const CDockToolPage* home : m_home) {
        if (home == page)
            break;
        if (IndexOf(m_hidden, home) < 0)
            ++index;
    }
    InsertPage(index, page, true);
    if (activate)
        Activate(page);
    return true;
}

// Tests the hidden list only, so a page that is not in this box at all also gives 1.
int CDockToolBox::IsPageVisible(const CDockToolPage* page) const
{
    return IndexOf(m_hidden, page) >= 0 ? 0 : 1;
}

CDockToolPage* CDockToolBox::GetPage(int index) const
{
    if (index < 0 || index >= int(m_shown.size()))
        AfxThrowInvalidArgException();
    return m_shown[size_t(index)];
}

int CDockToolBox::GetCurSel() const
{
    // Before the strip exists the remembered index stands in, pulled into the valid range; with no
    // pages the answer is -1.
    if (!m_tab.m_hWnd)
        return m_shown.empty() ? -1 : std::clamp(m_active_index, 0, int(m_shown.size()) - 1);
    const int selected = m_tab.GetCurSel();
    // An index beyond the list counts as no selection, which protects the callers that index the
    // list with it. The strip's own -1 passes through.
    return selected < int(m_shown.size()) ? selected : -1;
}

CDockToolPage* CDockToolBox::GetActivePage() const
{
    const int selected = GetCurSel();
    return selected >= 0 ? m_shown[size_t(selected)] : nullptr;
}

int CDockToolBox::GetPageIndex(const CDockToolPage* page) const
{
    return IndexOf(m_shown, page);
}

// With shown it counts the tabs; without it, the home order, hidden pages included.
int CDockToolBox::GetNumberOfPages(bool shown) const
{
    return int(shown ? m_shown.size() : m_home.size());
}

// Shown pages come first, then hidden ones, then home pages found in neither list. The result is a
// copy, so a caller can change the box's lists while going through it.
std::vector<CDockToolPage*> CDockToolBox::GetAllPages() const
{
    std::vector<CDockToolPage*> all = m_shown;
    all.insert(all.end(), m_hidden.begin(), m_hidden.end());
    for (CDockToolPage* page : m_home)
        if (IndexOf(all, page) < 0)
            all.push_back(page);
    return all;
}

// Here the target is the gap before which the page goes, counted with the page still in place, so
// a value equal to the number of tabs moves it to the end.
void CDockToolBox::ChangePagePosition(int from, int to)
{
    const int count = int(m_shown.size());
    if (from == to || from == -1 || to == -1 || from < 0 || from >= count || to > count || !m_tab.m_hWnd)
        return;
    const int selected = m_tab.GetCurSel();
    // The strip may display shortened titles, so the full one is fetched for the new tab.
    CString text = m_tab.GetFullTitle(from);
    if (text.GetLength() > int(kTabTextLimit))
        text = text.Left(int(kTabTextLimit));
    TCITEMW item{};
    item.mask = TCIF_IMAGE;
    m_tab.GetItem(from, &item);
    m_tab.DeleteItem(from);
    // Deleting the tab closes the gap behind it, so a move to the right lands one lower: in A, B,
    // C, D moving 0 to 3 inserts at 2 and gives B, C, A, D.
    const int at = from < to ? to - 1 : to;
    m_tab.InsertItem(TCIF_TEXT | TCIF_IMAGE, at, text, item.iImage, 0);
    CDockToolPage* page = m_shown[size_t(from)];
    m_shown.erase(m_shown.begin() + from);
    m_shown.insert(m_shown.begin() + at, page);
    if (Erase(m_home, page)) {
        // The home order also holds hidden pages, so a tab index is no place in it: the page
        // goes before its new right-hand neighbour, or after its left-hand one when last.
        auto place = m_home.end();
        // For example, with the home order A, H, B, C and H hidden, moving A to the end leaves no
        // right-hand neighbour. The search to the left finds C, and the home order becomes H, B,
        // C, A.
        bool found = false;
        for (size_t i = size_t(at) + 1; i < m_shown.size() && !found; ++i)
            if (auto it = std::find(m_home.begin(), m_home.end(), m_shown[i]); it != m_home.end())
                place = it, found = true;
        for (size_t i = size_t(at); i-- > 0 && !found;)
            if (auto it = std::find(m_home.begin(), m_home.end(), m_shown[i]); it != m_home.end())
                place = it + 1, found = true;
        m_home.insert(place, page);
    }
    // When the moved page was the selected one, the selection goes with it to its new index.
    int newSelected = selected;
    if (from == selected)
        newSelected = at;
    else if (std::min(from, to) < selected && selected < std::max(from, to))
        newSelected = from < to ? selected - 1 : selected + 1;
    m_tab.Invalidate();
    Activate(newSelected);
}

// Hides all shown pages before showing the one wanted. The index is not checked here; Activate
// limits it first.
void CDockToolBox::ShowOnly(int index)
{
    for (CDockToolPage* page : m_shown)
        if (page->m_hWnd)
            page->ShowWindow(SW_HIDE);
    if (CDockToolPage* page = m_shown[size_t(index)]; page->m_hWnd)
        page->ShowWindow(SW_SHOW);
}

// Selects a page, settles the height of the box and lays out the frame around it. An index past
// the end means the last page, and an empty box gives 0. The result is the page's own answer to
// being made active.
BOOL CDockToolBox::Activate(int index)
{
    index = std::min(index, int(m_shown.size()) - 1);
    if (index < 0)
        return 0;
    CFrameWnd* site = GetSite();
    // Only one window can be locked against drawing at a time, so the call may fail. The result is
    // kept so that only a lock taken here is released.
    const bool locked = site && site->m_hWnd && ::LockWindowUpdate(site->m_hWnd);
    if (index != m_active_index)
        m_page_scroll_pos = 0;
    m_active_index = index;
    if (m_tab.m_hWnd) {
        // This sends no notification, so Activate does not come back to itself through WindowProc.
        m_tab.SetCurSel(index);
        if (m_tab.IsEllipsis())
            m_tab._AdjustTabs();
    }
    ShowOnly(index);
    CDockToolPage* page = m_shown[size_t(index)];
    // A box that has a height keeps it whichever page is chosen: the column's boxes stay where
    // they are and none folds. Only an empty box takes its first page's height.
    const int height = m_current_height > 0 ? m_current_height : page->GetHeight();
    // A row of tabs added since the last layout grew the box: its column makes room for it.
    const bool grew = std::exchange(m_rows_grew, false) && !IsMinimized();
    const bool relayout = height != m_current_height || page->IsAutoResizable() || grew;
    bool maximize = grew;
    // An empty box opened with a page of 300 takes the other branch, gets 300 and asks the column
    // for space. A page of 500 chosen next finds the height still 300, comes through here and
    // causes no new frame layout.
    if (m_current_height >= height || page->IsAutoResizable()) {
        if (page->IsAutoResizable())
            SetWidthHeight(page->GetWidth(), -1);
        else
            Resize(height, true);
    } else {
        Resize(height, true);
        maximize = true;
    }
    // A floating box has a small frame of its own, and only that is laid out; the main frame and
    // its dock bars are not affected.
    if (IsFloating()) {
        if (CFrameWnd* mini = GetDockingFrame())
            mini->RecalcLayout();
    } else if (site) {
        if (relayout)
            site->RecalcLayout();
        CDockBarEx* dockBar = GetDockBarEx();
        if (maximize && dockBar) {
            dockBar->MaximizeDialogBar(this);
            // The boxes' windows follow the heights the column gave them.
            site->RecalcLayout();
        } else if (dockBar && dockBar->IsScrolling()) {
            // A page brought forward in a box scrolled out of sight is scrolled to.
            dockBar->BringIntoSight(m_hWnd);
            site->RecalcLayout();
        }
    }
    // Left until after the layout, because the gradient control takes its size from the page's
    // client area when it is made.
    page->InitGradientFill(true);
    if (locked)
        ::LockWindowUpdate(nullptr);
    return page->OnSetActive();
}

BOOL CDockToolBox::Activate(CDockToolPage* page)
{
    const int index = GetPageIndex(page);
    return index < 0 ? 0 : Activate(index);
}

// ---------------------------------------------------------------- sizes

int CDockToolBox::GetHeight() const
{
    // An auto-resizable page speaks for its own height. A fixed one does so only until the box has
    // a height.
    if (const CDockToolPage* page = GetActivePage())
        return page->IsAutoResizable() || m_current_height <= 0 ? page->GetHeight() : m_current_height;
    if (!m_home.empty())
        return m_current_height > 0 ? m_current_height : m_home.front()->GetHeight();
    return GetDockedHeightPixels();
}

// A box keeps no width of its own: it follows the active page, then the first home page, then the
// base class.
int CDockToolBox::GetWidth() const
{
    if (const CDockToolPage* page = GetActivePage())
        return page->GetWidth();
    if (!m_home.empty())
        return m_home.front()->GetWidth();
    return CDialogBarEx::GetWidth();
}

bool CDockToolBox::IsAutoResizable() const
{
    const CDockToolPage* page = GetActivePage();
    return page && page->IsAutoResizable();
}

void CDockToolBox::Resize(int height, bool force)
{
    // An unforced call with an unchanged height does nothing, except for a floating box, which is
    // laid out each time.
    if (force || height != m_current_height || IsFloating()) {
        m_current_height = height;
        // The width of -1 sends auto-resizable pages back to their minimum width if the box is
        // docked, and leaves their width as it is if not.
        SetWidthHeight(-1, height);
    }
}

// The strip's rectangle in the box's client pixels. The right edge comes from GetWidth and not
// from the client area: a width of 200 with the bottom at 295 gives (5, 3, 195, 295).
CRect CDockToolBox::InnerRect(int bottom) const
{
    CRect client(0, 0, 0, 0);
    if (m_hWnd)
        GetClientRect(&client);
    return CRect(client.left + 5, client.top + 3, GetWidth() - 5, bottom);
}

void CDockToolBox::PlaceControls(const CRect& inner)
{
    if (m_actions.m_hWnd) {
        if (HasActionsMenu()) {
            m_actions.MoveWindow(inner.right - 15, inner.top + 3, 10, 10);
            m_actions.ShowWindow(SW_SHOW);
        } else {
            m_actions.ShowWindow(SW_HIDE);
        }
    }
    if (m_tab.m_hWnd)
        m_tab.MoveWindow(&inner);
}

// Hands a new size to the auto-resizable pages and lays the box out. A negative width and a height
// of 0 or less mean that no such value is given.
void CDockToolBox::SetWidthHeight(int width, int height)
{
    for (CDockToolPage* page : m_home) {
        if (!page->IsAutoResizable())
            continue;
        if (width >= 0)
            page->SetWidth(width);
        else if (IsDocked())
            page->SetWidth(page->GetDefMinWidth());
        if (height > 0)
            page->SetHeight(height);
        page->OnSize();
    }
    // The order matters: the strip is sized from the pages' new sizes, the page room is measured
    // from the strip, and the pages are placed in that room.
    PlaceControls(InnerRect(GetHeight() - 5));
    ComputePageRect();
    PlacePages();
    // A single page is visible even if nothing has activated it yet.
    if (m_shown.size() == 1 && m_shown.front()->m_hWnd)
        m_shown.front()->ShowWindow(SW_SHOW);
}

void CDockToolBox::PlacePages()
{
    if (!m_tab.m_hWnd)
        return;
    // A page taller than the box keeps its own layout and scrolls rather than being squeezed.
    const int margins = GetPageMargins().cy;
    // Relies on ComputePageRect having run since the strip last changed.
    const int visible = m_page_rect.Height();
    CDockToolPage* active = m_shown.empty() ? nullptr : GetActivePage();
    // The height the fixed page wants inside the box. A page height of 436 with margins of 36
    // gives 400; if 250 are visible, the page scrolls.
    const int natural =
        active && !active->IsAutoResizable() && !StandsForStrip(active) ? active->GetHeight() - margins : visible;
    const bool scrolls = visible > 0 && natural > visible && !(IsMinimized() && IsDocked());
    const int bar = scrolls ? ::GetSystemMetrics(SM_CXVSCROLL) : 0;
    // The one place where the position is limited, so callers may ask for any value. In the same
    // example the range is 0 to 150, and a page that no longer scrolls goes back to 0.
    m_page_scroll_pos = scrolls ? std::clamp(m_page_scroll_pos, 0, natural - visible) : 0;
    for (CDockToolPage* page : m_home) {
        if (!page->m_hWnd)
            continue;
        if (StandsForStrip(page)) {
            // In the box's own client pixels, where the strip stands hidden.
            CRect strip;
            m_tab.GetWindowRect(&strip);
            ScreenToClient(&strip);
            page->MoveWindow(&strip);
            continue;
        }
        CRect rect = RoomRect();
        // A fixed page keeps its full height and is cut off by the room: with 250 visible the
        // window is still 400 high.
        if (!page->IsAutoResizable())
            rect.bottom = std::max(rect.bottom, rect.top + page->GetHeight() - margins);
        // The bar lies over the page's right margin: the page keeps its width.
        if (page == active && scrolls)
            rect.OffsetRect(0, -m_page_scroll_pos);
        page->MoveWindow(&rect);
    }
    if (!scrolls) {
        if (IsPageScrolling())
            m_page_scroll.ShowWindow(SW_HIDE);
        return;
    }
    // The bar is made the first time a page needs it and is only hidden afterwards.
    if (!m_page_scroll.m_hWnd &&
        !m_page_scroll.Create(WS_CHILD | SBS_VERT, CRect(0, 0, 1, 1),
                              m_page_room.m_hWnd ? static_cast<CWnd*>(&m_page_room) : &m_tab, kPageScrollId))
        return;
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    // A scroll bar's last position is its maximum less the page size plus one: 399 - 250 + 1 =
    // 150, the same limit as above.
    info.nMax = natural - 1;
    info.nPage = UINT(visible);
    info.nPos = m_page_scroll_pos;
    ::SetScrollInfo(m_page_scroll.m_hWnd, SB_CTL, &info, TRUE);
    // At the box's right edge, which a page wider than the column passes.
    CRect client;
    GetClientRect(&client);
    // Needed to turn the box's right edge into strip pixels. With a client width of 200 and the
    // strip at 5 the limit is 200 - 5 - 8 = 187, the right edge ComputePageRect gives for a box of
    // that width.
    CRect strip;
    m_tab.GetWindowRect(&strip);
    ScreenToClient(&strip);
    // The bar stands beside the pages in their room.
    const int right = std::min<int>(m_page_rect.right, client.right - strip.left - 8) - m_page_rect.left;
    ::SetWindowPos(m_page_scroll.m_hWnd, HWND_TOP, right - bar, 0, bar, visible,
                   SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

// The page's scroll bar is a child of the room, so its messages arrive here. They are passed
// upwards, because the scrolling is done in the box's WindowProc.
LRESULT CDockToolBox::CPageRoom::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_VSCROLL && lParam)
        if (HWND parent = ::GetParent(m_hWnd))
            return ::SendMessageW(parent, message, wParam, lParam);
    return CWnd::WindowProc(message, wParam, lParam);
}

// Takes any position, even a negative one, since PlacePages limits it. Without a visible bar the
// call does nothing.
void CDockToolBox::ScrollPage(int position)
{
    if (!IsPageScrolling())
        return;
    m_page_scroll_pos = position;
    PlacePages();
}

void CDockToolBox::OnPageScroll(UINT code)
{
    const int page = m_page_rect.Height();
    switch (code) {
    case SB_LINEUP: ScrollPage(m_page_scroll_pos - CDockBarEx::kScrollLine); break;
    case SB_LINEDOWN: ScrollPage(m_page_scroll_pos + CDockBarEx::kScrollLine); break;
    case SB_PAGEUP: ScrollPage(m_page_scroll_pos - page); break;
    case SB_PAGEDOWN: ScrollPage(m_page_scroll_pos + page); break;
    case SB_TOP: ScrollPage(0); break;
    // Simply a value meant to lie past the end, which PlacePages cuts back to the last position.
    case SB_BOTTOM: ScrollPage(1 << 20); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        // The position is asked of the bar because only the scroll code is passed in, and the
        // message itself carries no more than 16 bits of it.
        info.fMask = SIF_TRACKPOS;
        if (::GetScrollInfo(m_page_scroll.m_hWnd, SB_CTL, &info))
            ScrollPage(info.nTrackPos);
        break;
    }
    default: break;
    }
}

void CDockToolBox::OnChangeMinMaxState()
{
    if (IsDocked())
        if (CFrameWnd* site = GetSite())
            site->RecalcLayout();
    CRect inner = InnerRect(GetHeight() - 5);
    // A minimised docked box shows its tabs only, so the strip is cut to one row's height plus
    // whatever further rows take.
    if (IsMinimized() && IsDocked())
        inner.bottom = inner.top + kMinimizedStrip + ExtraTabRows();
    PlaceControls(inner);
}

// The result is in pixels, not a number of rows: a first tab ending at 20 and a last one ending at
// 56 give 36. A single row, or no tab at all, gives 0.
int CDockToolBox::ExtraTabRows() const
{
    if (!m_tab.m_hWnd || m_tab.GetItemCount() == 0)
        return 0;
    RECT first{}, last{};
    m_tab.GetItemRect(0, &first);
    m_tab.GetItemRect(m_tab.GetItemCount() - 1, &last);
    return std::max(0, int(last.bottom - first.bottom));
}

// True for a page whose window hangs somewhere other than in the page room. PlacePages gives such
// a page the strip's whole rectangle, and it does not scroll.
bool CDockToolBox::StandsForStrip(const CDockToolPage* page) const
{
    return page && page->m_hWnd && m_tab.m_hWnd && ::GetParent(page->m_hWnd) != GetPageRoom();
}

int CDockToolBox::LeastHeight() const
{
    const CDockToolPage* page = GetActivePage();
    // These pages cannot scroll, so the box cannot be made lower than its present height.
    if (!page || page->IsAutoResizable() || StandsForStrip(page))
        return GetHeight();
    // A page that can scroll needs only the margins and four scroll lines, but the result never
    // exceeds the present height.
    return std::min(GetHeight(), GetPageMargins().cy + 4 * CDockBarEx::kScrollLine);
}

int CDockToolBox::MinimizedHeight() const
{
    return CDialogBarEx::MinimizedHeight() + ExtraTabRows();
}

void CDockToolBox::SetMinimized(bool minimized)
{
    // The base class comes first, because the layout below asks whether the box is minimised.
    CDialogBarEx::SetMinimized(minimized);
    // Forced because the height itself has not changed, and an unforced call for a docked box
    // would then skip the layout.
    if (!minimized)
        Resize(GetHeight(), true);
    OnChangeMinMaxState();
    if (!minimized)
        if (CDockToolPage* page = GetActivePage())
            page->InitGradientFill(true);
}

CSize CDockToolBox::CalcDynamicLayout(int length, DWORD mode)
{
    CSize size = CDialogBarEx::CalcDynamicLayout(length, mode);
    CDockToolPage* page = GetActivePage();
    // Only a floating box with an auto-resizable page can be reshaped by dragging; otherwise the
    // base class's size stands.
    if (!IsFloating() || (mode & LM_MRUWIDTH) || !page || !page->IsAutoResizable())
        return size;
    // In this mode the length is a height, otherwise a width.
    if (mode & LM_LENGTHY) {
        const int cap = int(::GetSystemMetrics(SM_CYSCREEN) * 0.75);
        // The limit of three quarters of the screen is applied last and so wins over the minimum:
        // on a screen 1000 high, a length of 900 becomes 750.
        const int height = std::min(std::max(length, page->GetDefMinHeight()), cap);
        Resize(height, false);
        // Read back because the page rounds its height to dialog units.
        size.cy = GetHeight();
    } else if (length > 0) {
        const int cap = int(::GetSystemMetrics(SM_CXSCREEN) * 0.75);
        const int width = std::min(std::max(length, page->GetDefMinWidth()), cap);
        for (CDockToolPage* shown : m_shown)
            shown->SetWidth(width);
        // The height may be unchanged, but a floating box is laid out anyway, and the width just
        // given to the pages is kept.
        Resize(size.cy, false);
        size.cx = GetWidth();
    }
    return size;
}

void CDockToolBox::UpdateAllDialogBars()
{
    if (IToolsheetManager* manager = IToolsheetManager::GetInstance())
        manager->UpdateMinMaxStates();
}

void CDockToolBox::OnUpdateCmdUI()
{
    if (!IsMinimized())
        if (CDockToolPage* page = GetActivePage())
            page->OnUpdateCmdUI();
}

// ---------------------------------------------------------------- look

void CDockToolBox::SetTitle(const CString& title)
{
    m_title = title;
    if (m_hWnd)
        SetWindowText(title);
}

void CDockToolBox::SetUseGradientedTabHeader(bool gradient)
{
    m_tab.SetUseGradient(gradient);
}

// ---------------------------------------------------------------- profile

void CDockToolBox::GetToolBoxInfo(MGuiProfileToolbox* info) const
{
    if (!info)
        return;
    info->ClearToolsheets();
    // Written in home order with hidden pages included, so a sheet's position is its home place
    // and can differ from its tab index.
    for (size_t i = 0; i < m_home.size(); ++i) {
        const CDockToolPage* page = m_home[i];
        auto* sheet = new MGuiProfileToolsheet(page->GetCaption(), IsPageVisible(page) != 0);
        sheet->m_tabPosition = uint32_t(i);
        sheet->m_grouped = page->GetGrouped();
        info->AddToolsheet(sheet);
    }
    info->m_minimized = IsMinimized() ? 1 : 0;
    info->m_pushpin = IsPushpined() ? 1 : 0;
    info->m_toolboxId = m_hWnd ? uint32_t(GetDlgCtrlID()) & 0xFFFF : 0;
    // A box without a selection is stored as tab 0, since the field is unsigned.
    info->m_activeTab = uint32_t(std::max(GetCurSel(), 0));
    info->m_height = GetHeight();
    info->m_width = GetWidth();
    CString text;
    if (m_hWnd)
        GetWindowText(text);
    info->m_caption = text.GetString();
}

// Takes over the box's own states only; the sheets, the active tab and the id in the record are
// not used here. For the two flags any value other than 1 counts as off.
void CDockToolBox::SetToolBoxInfo(const MGuiProfileToolbox* info)
{
    if (!info)
        return;
    // The states only: the box is laid out once its pages are back.
    m_minimized = info->m_minimized == 1;
    m_minmax.m_base = m_minimized ? 2 : 3;
    SetPushpined(info->m_pushpin == 1);
    SetTitle(info->GetCaption().c_str());
    SetStoredHeight(info->m_height);
    SetStoredWidth(info->m_width);
}

// ---------------------------------------------------------------- messages

LRESULT CDockToolBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (!header || header->idFrom != kTabId)
            break;
        switch (header->code) {
        case UINT(TCN_SELCHANGING):
            if (!m_shown.empty()) {
                // The selection has not changed yet, so the remembered index still names the page
                // being left. Returning 0 lets the change go ahead.
                const int index = std::clamp(m_active_index, 0, int(m_shown.size()) - 1);
                m_shown[size_t(index)]->OnDeactivate();
            }
            return 0;
        case UINT(TCN_SELCHANGE):
            // The strip hears its own change first (it fits its titles).
            CDialogBarEx::WindowProc(message, wParam, lParam);
            return Activate(m_tab.GetCurSel());
        // A click on a tab unfolds a minimised docked box, even when the tab was already selected.
        case UINT(NM_CLICK):
            if (IsMinimized() && IsDocked())
                SetMinimized(false);
            return 0;
        default:
            break;
        }
        break;
    }
    case WM_VSCROLL:
        // The test for a null handle matters before the bar exists: otherwise a scroll message
        // without a control would match the bar's empty handle.
        if (lParam && reinterpret_cast<HWND>(lParam) == m_page_scroll.m_hWnd) {
            OnPageScroll(LOWORD(wParam));
            return 0;
        }
        break;
    case WM_MOUSEWHEEL: {
        // Over the page of a box whose page scrolls, the wheel scrolls the page; over its
        // caption and tabs, as over any other box, the column has it.
        POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // The page rectangle is in the strip's client pixels, so the mouse position is converted
        // to the strip and not to the box.
        if (IsPageScrolling() && ::ScreenToClient(m_tab.m_hWnd, &at) && m_page_rect.PtInRect(at)) {
            // One notch of 120 moves the page by three scroll lines, and turning the wheel forward
            // scrolls up. Multiplying before dividing keeps the smaller steps of finer wheels.
            ScrollPage(m_page_scroll_pos - GET_WHEEL_DELTA_WPARAM(wParam) * 3 * CDockBarEx::kScrollLine / WHEEL_DELTA);
            return 0;
        }
        break;
    }
    case WM_CONTEXTMENU:
        OnContextMenu(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
        return 0;
    case WM_IDLEUPDATECMDUI:
        OnUpdateCmdUI();
        break;
    // Reports a hit code of its own over the actions button, so that a press there can be told
    // apart in the button-down message below.
    case WM_NCHITTEST: {
        const CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        if (m_actions.m_hWnd && m_actions.IsWindowVisible()) {
            CRect button;
            m_actions.GetWindowRect(&button);
            if (button.PtInRect(point))
                return kHitActions;
        }
        break;
    }
    case WM_NCLBUTTONDOWN:
        if (CWnd* main = MainWindow())
            ::SetActiveWindow(main->m_hWnd);
        // The press ends here whether or not there is a menu, and the base class does not see it.
        if (LRESULT(wParam) == kHitActions) {
            if (HasActionsMenu())
                OnActionsMenu();
            return 0;
        }
        break;
    default:
        break;
    }
    return CDialogBarEx::WindowProc(message, wParam, lParam);
}

void CDockToolBox::OnContextMenu(CPoint screen)
{
    CWnd* main = MainWindow();
    // The menu depends on the main window being a managed one and on dragging being allowed.
    auto* gui = main ? dynamic_cast<MGuiManagedWnd*>(main) : nullptr;
    if (!gui || !mg_allow_dragging)
        return;
    MGuiController* controller = MGuiManagement::GetController();
    // The menu is a member, built afresh at each call from the current pages and kept after the
    // method returns.
    if (m_pages_menu.GetSafeHmenu())
        m_pages_menu.DestroyMenu();
    m_pages_menu.CreatePopupMenu();
    int items = 0;
    // Goes through the home order, so hidden pages are listed too.
    for (const CDockToolPage* page : m_home) {
        if (!page->IsEnableForPopupMenu())
            continue;
        const std::wstring& name = page->GetCaption();
        const std::wstring text = controller ? controller->GetCommandCaption(name) : name;
        const int32_t command = controller ? controller->GetCommandId(name) : 0;
        m_pages_menu.AppendMenu(MF_STRING, UINT_PTR(UINT(command)), text.c_str());
        ++items;
    }
    // If no page allows itself in the menu, nothing pops up.
    if (items == 0)
        return;
    MPopupMenu popup;
    if (popup.ATTACH(m_pages_menu.GetSafeHmenu(), main))
        popup.TrackPopupMenu(UINT(-1), TPM_LEFTBUTTON, screen.x, screen.y, main);
}

void CDockToolBox::OnActionsMenu()
{
    CMenu menu;
    menu.CreatePopupMenu();
    CDockToolPage* page = GetActivePage();
    if (page)
        page->FillActionsMenu(menu);
    CRect button;
    m_actions.GetWindowRect(&button);
    // The chosen command goes to the active page, which also filled the menu, or to the box if
    // there is no page.
    CWnd* target = page ? static_cast<CWnd*>(page) : this;
    menu.TrackPopupMenu(TPM_RIGHTALIGN, button.right, button.bottom, target);
}

// False means only that the page is null or in no box. Once a box is found the result is true,
// whatever ShowPage or HidePage answered.
bool SetToolPageShownInBox(CDockToolPage* page, bool show, bool activate, CFrameWnd* frame)
{
    CDockToolBox* box = page ? page->GetParentToolBox() : nullptr;
    if (!box)
        return false;
    if (show)
        box->ShowPage(page, activate);
    else
        box->HidePage(page);
    if (!frame)
        return true;
    // With a frame given, the bar's visibility is brought into line: a box left without tabs is
    // hidden, and one that has just had a page shown is made visible.
    if (box->GetTabCount() == 0)
        frame->ShowControlBar(box, FALSE, FALSE);
    else if (show && !box->IsVisible())
        frame->ShowControlBar(box, TRUE, FALSE);
    return true;
}
