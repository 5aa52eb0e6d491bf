/*
 * Keeps log entries in m_entries and shows them in a list box whose own items are empty
 * placeholders. An item index means something only through _FindLBItem, which adds up the item
 * counts of the entries, so those counts and the number of list items have to change together.
 * AddLog makes an entry and either appends it directly or leaves it in m_queue, from which
 * OnQueuedEntries or _CreateList moves it on. CreateList has to run the font measuring first,
 * because the split of long entries into items depends on the line height. The menu handlers meet
 * in _TrackMenu, which passes the picked command to _RunCommand.
 */
#include "guicontrols/printing/CLogOutputWnd.h"

#include <algorithm>
#include <cwchar>
#include <fstream>
#include <iterator>

#include "base/logging/MLogManager.h"
#include "base/logging/MLogPlugIn.h"
#include "base/system/ClipboardText.h"
#include "platform/mfc/CMenu.h"
#include "platform/mfc/CDocView.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/CommonDialogs.h"
#include "platform/win/CodePage.h"
#include "platform/win/dialogs/Dialog.h"
#include "platform/win/gdi/GdiText.h"
#include "platform/win/gdi/RasterDC.h"
#include "platform/win/system/Threads.h"
#include "platform/win/system/WallClock.h"

namespace {

const wchar_t Separator[] = L"| ";

UINT QueuedEntriesMessage()
{
    // The number is assigned by Windows at run time and is the same for each registration of this
    // name, so it is asked for once and kept.
    static const UINT message = RegisterWindowMessageW(L"HvnLogOutputWnd.QueuedEntries");
    return message;
}

int TextWidth(HDC dc, const wchar_t* text, size_t length)
{
    // Stays zero when the measuring fails, so the caller gets a width of 0 and not a random one.
    SIZE size{0, 0};
    GetTextExtentPoint32W(dc, text, static_cast<int>(length), &size);
    return size.cx;
}

int TextWidth(HDC dc, const wchar_t* text) { return TextWidth(dc, text, std::wcslen(text)); }

// The offset of the start of text line `line` (0-based) in the text.
size_t LineStart(const std::wstring& text, unsigned line)
{
    size_t at = 0;
    for (unsigned k = 0; k < line && at != std::wstring::npos; ++k) {
        at = text.find(L'\n', at);
        if (at != std::wstring::npos)
            ++at;
    }
    return at == std::wstring::npos ? text.size() : at;
}

} // namespace

BEGIN_MESSAGE_MAP(CLogOutputWnd, CListBox)
ON_WM_RBUTTONUP()
ON_WM_CONTEXTMENU()
END_MESSAGE_MAP()

CLogOutputWnd::CLogOutputWnd(MLogManager* manager, MLogPlugIn* plugIn)
    : m_manager(manager), m_plugIn(plugIn), m_thread(GetCurrentThreadId())
{
    // The manager receives a pointer to this object, so this comes after all members have their
    // starting values.
    if (m_manager)
        m_manager->OpenLogWnd(this);
}

CLogOutputWnd::~CLogOutputWnd()
{
    // Skipped after DetachManager, when there is no manager left to tell.
    if (m_manager)
        m_manager->CloseLogWnd();
    if (m_font)
        DeleteObject(m_font);
}

BOOL CLogOutputWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    // Without LBS_HASSTRINGS an item stores just a value, here null. Sorting would break the match
    // between item order and entry order, several columns do not go with items of variable height,
    // and GetCurSel as used here needs a list with single selection.
    cs.style &= ~(LBS_SORT | LBS_HASSTRINGS | LBS_MULTICOLUMN | LBS_EXTENDEDSEL | LBS_NOSEL);
    cs.style |= WS_VSCROLL | WS_HSCROLL | LBS_NOINTEGRALHEIGHT | LBS_OWNERDRAWVARIABLE | LBS_NOTIFY;
    return CListBox::PreCreateWindow(cs);
}

// The tests run from the highest bit down, so a level of 6 (4 and 2) is INFO. A level with none of
// the four bits, such as 0 or 16, ends at UNKN.
const wchar_t* CLogOutputWnd::LevelName(LONG level)
{
    if (level & 8)
        return L"TRACE";
    if (level & 4)
        return L"INFO";
    if (level & 2)
        return L"WARNG";
    if (level & 1)
        return L"ERROR";
    return L"UNKN";
}

// Tests the bits in the same order as LevelName, so the name and the colour of a combined level
// agree.
COLORREF CLogOutputWnd::LevelColour(LONG level)
{
    if (level & 8)
        return RGB(128, 64, 64);
    if (level & 4)
        return RGB(0, 0, 0);
    if (level & 2)
        return RGB(0, 0, 192);
    if (level & 1)
        return RGB(192, 0, 0);
    return RGB(0, 64, 0);
}

void CLogOutputWnd::_SetLineHeight(int height)
{
    m_lineHeight = std::max(height, 1);
    // A height of 13 gives 19 lines (247 pixels). A height above 255 would give 0, which would
    // later be divided by, hence the minimum of 1.
    m_linesPerItem = std::max(255 / m_lineHeight, 1);
}

void CLogOutputWnd::_InitFont()
{
    // Measuring again replaces the font, and the old one would leak without this.
    if (m_font)
        DeleteObject(m_font);
    // When there is no window yet, a null handle yields the context of the whole screen, which is
    // enough for measuring.
    HDC dc = ::GetDC(m_hWnd);
    LOGFONTW lf{};
    // 90 tenths of a point over 720 to the inch is 9 points: at 96 dots per inch the result is
    // -12. The minus sign asks for character height without internal leading.
    lf.lfHeight = -MulDiv(90, dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96, 720);
    std::wcsncpy(lf.lfFaceName, L"MS Shell Dlg(8)", std::size(lf.lfFaceName) - 1);
    m_font = CreateFontIndirectW(&lf);
    if (!dc)
        return;
    HGDIOBJ old = SelectObject(dc, m_font);
    // The columns get fixed widths, measured on sample texts, so that they line up across entries
    // whatever each one contains.
    m_timeWidth = TextWidth(dc, L"00:00:00") + 1;
    m_plugInWidth = TextWidth(dc, L"WHHHHHW");
    m_levelWidth = TextWidth(dc, L"WARNW");
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    _SetLineHeight(tm.tmHeight + tm.tmExternalLeading);
    // The new font must be out of the context before the context is released, as m_font lives on
    // and is deleted later.
    SelectObject(dc, old);
    ::ReleaseDC(m_hWnd, dc);
}

void CLogOutputWnd::CreateList()
{
    _InitFont();
    _CreateList();
}

void CLogOutputWnd::_CreateList()
{
    // The queue is left as it is, so entries logged by other threads before the window exists are
    // still there for a later call.
    if (!m_hWnd)
        return;
    {
        // Entries queued by other threads belong before the list is built.
        std::lock_guard<std::mutex> guard(m_queueLock);
        for (TLogEntry& entry : m_queue) {
            // The oldest entry gives way, as in _Append. No list items need deleting here because
            // the whole list is rebuilt below.
            if (m_entries.size() >= DisplayLimit)
                m_entries.pop_front();
            m_entries.push_back(std::move(entry));
        }
        // A message already posted for these entries will find an empty queue and append nothing.
        m_queue.clear();
    }
    ResetContent();
    const unsigned perItem = static_cast<unsigned>(std::max(m_linesPerItem, 1));
    for (TLogEntry& entry : m_entries) {
        // Division rounded up: 40 lines at 19 per item give (40 + 18) / 19 = 3 items. The count
        // has to be set before AddString, since the list box asks for the height of an item while
        // adding it and MeasureItem finds the entry through this count.
        entry.items = std::max(1u, (entry.lines + perItem - 1) / perItem);
        for (unsigned k = 0; k < entry.items; ++k)
            AddString(nullptr);
    }
}

// Only marks the window for painting, which happens when its thread next handles messages; _Redraw
// paints before it returns.
void CLogOutputWnd::UpdateContent()
{
    if (m_hWnd)
        ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE);
}

void CLogOutputWnd::_Redraw()
{
    if (m_hWnd)
        ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

LONG CLogOutputWnd::GetShow() const { return m_show; }

void CLogOutputWnd::SetShow(LONG flags)
{
    const LONG was = m_show;
    // Stored before the manager is told, so that a GetShow call made from its setters already sees
    // the new flags. Bits outside the three columns are dropped.
    m_show = flags & 7;
    if (m_manager) {
        m_manager->SetPutTimeStampLogWindow((flags & SHOW_TIME) != 0);
        m_manager->SetPutPluginIDLogWindow((flags & SHOW_PLUGIN) != 0);
        m_manager->SetPutLevelLogWindow((flags & SHOW_LEVEL) != 0);
    }
    // A layout chosen elsewhere (the log options) shows at once.
    if (m_show != was)
        UpdateContent();
}

bool CLogOutputWnd::_OnWindowThread() const
{
    // The window may have been created on another thread than this object. Until there is a
    // window, the thread that ran the constructor counts as the owner.
    const DWORD owner = m_hWnd ? GetWindowThreadProcessId(m_hWnd, nullptr) : m_thread;
    return owner == GetCurrentThreadId();
}

// The entry is completely built, time included, on the calling thread, so a queued entry shows
// when it was logged and not when it was displayed.
DWORD CLogOutputWnd::AddLog(const MLogPlugIn& plugIn, LONG level, const wchar_t* text)
{
    TLogEntry entry;
    entry.plugInId = plugIn.GetID();
    entry.level = level;
    entry.text = text ? text : L"";
    // Text without a line feed, even empty text, is one line. A line feed at the end adds an empty
    // line: "a\n" counts as 2.
    entry.lines = 1 + static_cast<unsigned>(std::count(entry.text.begin(), entry.text.end(), L'\n'));
    const std::tm now = hvn::win::LocalTimeNow();
    // Eight characters and the terminator, which fits the array of 10.
    std::wcsftime(entry.time, 9, L"%H:%M:%S", &now);

    if (!_OnWindowThread()) {
        std::lock_guard<std::mutex> guard(m_queueLock);
        m_queue.push_back(std::move(entry));
        // One pending message serves the whole queue, so a burst of entries does not flood the
        // window. When posting fails the flag stays false and the next entry tries again.
        if (m_hWnd && !m_posted)
            m_posted = PostMessageW(m_hWnd, QueuedEntriesMessage(), 0, 0) != FALSE;
        return static_cast<DWORD>(std::min<size_t>(m_entries.size() + m_queue.size(), DisplayLimit));
    }
    _Append(std::move(entry));
    return static_cast<DWORD>(m_entries.size());
}

LRESULT CLogOutputWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The registered number is not a compile-time constant, so it is compared here and cannot be a
    // case label.
    if (message == QueuedEntriesMessage())
        return OnQueuedEntries(wParam, lParam);
    return CListBox::WindowProc(message, wParam, lParam);
}

LRESULT CLogOutputWnd::OnQueuedEntries(WPARAM, LPARAM)
{
    std::vector<TLogEntry> queued;
    {
        std::lock_guard<std::mutex> guard(m_queueLock);
        // Taking the whole queue at once keeps the lock short: _Append paints, and other threads
        // would have to wait for that.
        queued.swap(m_queue);
        // Cleared under the same lock as the swap. An entry arriving afterwards therefore posts a
        // new message and is not left behind.
        m_posted = false;
    }
    for (TLogEntry& entry : queued)
        _Append(std::move(entry));
    return 0;
}

void CLogOutputWnd::_Append(TLogEntry entry)
{
    if (m_entries.size() >= DisplayLimit) {
        // The items of the oldest entry go before the entry itself, because its count says how
        // many to delete. Deleting too few would shift every later item to the wrong entry.
        if (m_hWnd)
            for (unsigned k = 0; k < m_entries.front().items; ++k)
                DeleteString(0);
        m_entries.pop_front();
    }
    entry.items = 1;
    m_entries.push_back(std::move(entry));
    // Without a window the entry is just stored; _CreateList works out its items later.
    if (!m_hWnd)
        return;
    TLogEntry& added = m_entries.back();
    const unsigned perItem = static_cast<unsigned>(std::max(m_linesPerItem, 1));
    SetTopIndex(AddString(nullptr));
    // Adds items until they cover all lines: with 19 per item and 40 lines it stops at 3 items
    // (57), the same count _CreateList reaches by division. Each SetTopIndex scrolls to the newest
    // item.
    while (added.items * perItem < added.lines) {
        SetTopIndex(AddString(nullptr));
        ++added.items;
    }
    // Painted at once, so the line is visible even if this thread does not return to its message
    // loop for a while.
    _Redraw();
}

void CLogOutputWnd::ClearAll()
{
    {
        std::lock_guard<std::mutex> guard(m_queueLock);
        m_queue.clear();
    }
    m_entries.clear();
    if (m_hWnd) {
        ResetContent();
        SetHorizontalExtent(0);
    }
    // The extent grows only when a drawn line exceeds m_widest. With the old value kept, shorter
    // new lines would leave the horizontal extent at 0.
    m_widest = 0;
}

// Walks the entries and takes off the items of each one passed. With entries of 1, 3 and 1 items,
// item 3 becomes 2 within the second entry; at 19 lines per item and 40 lines in all, firstLine is
// 38 and lineCount 2. When the index lies past the last item it returns false and leaves the
// outputs alone.
bool CLogOutputWnd::_FindLBItem(Entries::const_iterator& entry, unsigned& firstLine, unsigned& lineCount,
                                unsigned item) const
{
    const unsigned perItem = static_cast<unsigned>(std::max(m_linesPerItem, 1));
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (item < it->items) {
            entry = it;
            firstLine = item * perItem;
            lineCount = it->lines > firstLine ? std::min(it->lines - firstLine, perItem) : 0;
            return true;
        }
        item -= it->items;
    }
    return false;
}

void CLogOutputWnd::MeasureItem(LPMEASUREITEMSTRUCT mis)
{
    // The list box can ask for heights before CreateList has run.
    if (m_lineHeight == 0)
        _InitFont();
    Entries::const_iterator entry;
    unsigned first = 0, count = 0;
    if (_FindLBItem(entry, first, count, mis->itemID))
        mis->itemHeight = static_cast<UINT>(m_lineHeight) * std::max(count, 1u);
    else
        mis->itemHeight = static_cast<UINT>(m_lineHeight);
}

void CLogOutputWnd::DrawItem(LPDRAWITEMSTRUCT dis)
{
    HDC dc = dis->hDC;
    RECT rect = dis->rcItem;
    const bool selected = (dis->itemState & ODS_SELECTED) != 0;
    HBRUSH background = CreateSolidBrush(GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    FillRect(dc, &rect, background);
    DeleteObject(background);

    Entries::const_iterator entry;
    unsigned first = 0, count = 0;
    // An item number of -1 comes for an empty list. Only the background is painted then, and as
    // nothing has been selected into the context yet, nothing needs restoring.
    if (static_cast<int>(dis->itemID) < 0 || !_FindLBItem(entry, first, count, dis->itemID))
        return;
    const bool firstItem = first == 0;
    const COLORREF prefixColour = GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
    const COLORREF textColour = selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : LevelColour(entry->level);
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF oldColour = SetTextColor(dc, prefixColour);
    HGDIOBJ oldFont = m_font ? SelectObject(dc, m_font) : nullptr;

    const LONG show = GetShow();
    const int separatorWidth = TextWidth(dc, Separator);
    bool column = false;
    // Draws one column and moves rect.left past it. Later items of a split entry move the edge
    // without drawing, so their text lines up under that of the first item.
    auto prefix = [&](bool on, const wchar_t* text, int width) {
        if (!on)
            return;
        if (column) {
            if (firstItem)
                TextOutW(dc, rect.left, rect.top, Separator, 2);
            rect.left += separatorWidth;
        }
        if (firstItem)
            TextOutW(dc, rect.left, rect.top, text, static_cast<int>(std::wcslen(text)));
        rect.left += width;
        column = true;
    };
    prefix((show & SHOW_TIME) != 0, entry->time, m_timeWidth);
    prefix((show & SHOW_PLUGIN) != 0, entry->plugInId.c_str(), m_plugInWidth);
    prefix((show & SHOW_LEVEL) != 0, LevelName(entry->level), m_levelWidth);
    if (column) {
        TextOutW(dc, rect.left, rect.top, Separator, 2);
        rect.left += separatorWidth;
    }

    SetTextColor(dc, textColour);
    const std::wstring& text = entry->text;
    size_t from = 0, to = text.size();
    // An entry in a single item is drawn whole, and DrawTextW breaks it at its line feeds. A split
    // entry is cut to the lines that belong to this item.
    if (entry->items > 1) {
        from = LineStart(text, first);
        const size_t end = LineStart(text, first + count);
        // Leaves out the line feed that ends the last line of this item. With one line per item,
        // "a\nb" gives item 0 the range 0 to 1, just "a".
        to = end > from && end <= text.size() && end > 0 && text[end - 1] == L'\n' ? end - 1 : end;
    }
    DrawTextW(dc, text.c_str() + from, static_cast<int>(to - from), &rect, DT_LEFT | DT_TOP | DT_NOPREFIX);

    const int total = rect.left + TextWidth(dc, text.c_str(), text.size());
    // The extent only grows while entries are drawn; ClearAll is what sets it back.
    if (total > m_widest) {
        m_widest = total;
        if (m_hWnd)
            SetHorizontalExtent(m_widest);
    }
    if (oldFont)
        SelectObject(dc, oldFont);
    SetTextColor(dc, oldColour);
    SetBkMode(dc, oldMode);
}

// Takes entries from first up to but not including last, counted in entries and not in list items.
// It writes the columns that are switched on at the moment, so copied and saved text follows the
// display.
void CLogOutputWnd::_MakeString(std::wstring& out, unsigned first, unsigned last) const
{
    out.clear();
    const LONG show = GetShow();
    unsigned index = 0;
    for (const TLogEntry& entry : m_entries) {
        if (index >= last)
            break;
        if (index++ < first)
            continue;
        bool column = false;
        auto put = [&](bool on, const wchar_t* text) {
            if (!on)
                return;
            if (column)
                out += L'|';
            out += text;
            column = true;
        };
        put((show & SHOW_TIME) != 0, entry.time);
        put((show & SHOW_PLUGIN) != 0, entry.plugInId.c_str());
        put((show & SHOW_LEVEL) != 0, LevelName(entry.level));
        if (column)
            out += L'|';
        out += entry.text;
        out += L"\r\n";
    }
}

void CLogOutputWnd::_SendToClipboard(const std::wstring& text) const { CopyStringToClipboard(text.c_str()); }

bool CLogOutputWnd::_SaveTo(const std::wstring& path) const
{
    std::wstring text;
    _MakeString(text, 0, static_cast<unsigned>(m_entries.size()));
    std::string bytes;
    // Text whose characters all fit in one byte is written with one byte each.
    if (std::all_of(text.begin(), text.end(), [](wchar_t c) { return static_cast<unsigned>(c) <= 255; })) {
        bytes.reserve(text.size());
        for (wchar_t c : text)
            bytes += static_cast<char>(static_cast<unsigned char>(c));
    } else {
        // One byte per character would lose these: the whole text goes as UTF-8 instead,
        // marked so that readers know.
        bytes = "\xEF\xBB\xBF" + hvn::win::WideToUtf8(text);
    }
    // Binary mode, because the text already has \r\n at the end of each entry and text mode would
    // turn that into \r\r\n.
    std::ofstream file(hvn::win::WideToUtf8(path), std::ios::binary | std::ios::trunc);
    if (!file)
        return false;
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

void CLogOutputWnd::_SaveAs()
{
    // The dialog asks before an existing file is replaced, which _SaveTo then does without a
    // question.
    CFileDialog dialog(FALSE, L"txt", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                       L"Text files (*.txt)|*.txt|All files (*.*)|*.*||", this);
    if (dialog.DoModal() != IDOK)
        return;
    const std::wstring path(static_cast<LPCWSTR>(dialog.GetPathName()));
    if (!_SaveTo(path))
        AfxMessageBox((L"The log could not be saved to \"" + path + L"\".").c_str(), MB_OK | MB_ICONERROR);
}

void CLogOutputWnd::_RunCommand(UINT id)
{
    auto toggle = [this](LONG bit) {
        // Flips one column: flags 7 with the plug-in bit 2 become 5. SetShow also passes the
        // change to the manager.
        SetShow(GetShow() ^ bit);
        _Redraw();
    };
    switch (id) {
    case ID_COPY: {
        const int selected = GetCurSel();
        Entries::const_iterator entry;
        unsigned first = 0, count = 0;
        if (selected < 0 || !_FindLBItem(entry, first, count, static_cast<unsigned>(selected)))
            return;
        // The position of the entry, not of the item, so picking any part of a split entry copies
        // all of it.
        const auto index = static_cast<unsigned>(std::distance(m_entries.cbegin(), entry));
        std::wstring text;
        _MakeString(text, index, index + 1);
        _SendToClipboard(text);
        return;
    }
    case ID_COPY_ALL: {
        std::wstring text;
        _MakeString(text, 0, static_cast<unsigned>(m_entries.size()));
        _SendToClipboard(text);
        return;
    }
    case ID_CLEAR:
        ClearAll();
        return;
    case ID_SAVE_AS:
        _SaveAs();
        return;
    case ID_TOGGLE_TIME:
        toggle(SHOW_TIME);
        return;
    case ID_TOGGLE_PLUGIN:
        toggle(SHOW_PLUGIN);
        return;
    case ID_TOGGLE_LEVEL:
        toggle(SHOW_LEVEL);
        return;
    case ID_OPTIONS:
        if (m_manager)
            m_manager->PickOptions();
        return;
    case ID_TEST:
        if (m_manager && m_offersTestLines)
            m_manager->PutTestLog();
        return;
    // Also reached with 0, when the menu was closed without a choice.
    default:
        return;
    }
}

void CLogOutputWnd::OnRButtonUp(UINT, CPoint point)
{
    // Not handed on: the default would ask for the context menu a second time.
    if (!m_menuEnabled)
        return;
    // The button message carries client coordinates, while the menu wants screen coordinates.
    ClientToScreen(&point);
    _TrackMenu(point);
}

void CLogOutputWnd::OnContextMenu(CWnd*, CPoint point)
{
    if (!m_menuEnabled)
        return;
    // Both coordinates are -1 when the menu was asked for from the keyboard, so a place has to be
    // found.
    if (point.x == -1 && point.y == -1) {
        RECT item{0, 0, 0, 0};
        const int selected = GetCurSel();
        // Without a selection, or with the selected item scrolled off above, the menu opens at the
        // top left corner of the client area.
        if (selected < 0 || GetItemRect(selected, &item) == LB_ERR || item.top < 0)
            item = RECT{0, 0, 0, 0};
        POINT corner{item.left, item.top};
        ClientToScreen(&corner);
        point = CPoint(corner.x, corner.y);
    }
    _TrackMenu(point);
}

void CLogOutputWnd::_TrackMenu(CPoint screen)
{
    const LONG show = GetShow();
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING | (GetCurSel() < 0 ? MF_GRAYED : 0), ID_COPY, L"&Copy");
    menu.AppendMenu(MF_STRING, ID_COPY_ALL, L"Copy &All");
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING, ID_CLEAR, L"C&lear");
    menu.AppendMenu(MF_STRING, ID_SAVE_AS, L"&Save As...");
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING | ((show & SHOW_TIME) ? MF_CHECKED : 0), ID_TOGGLE_TIME, L"Toggle log &time");
    menu.AppendMenu(MF_STRING | ((show & SHOW_PLUGIN) ? MF_CHECKED : 0), ID_TOGGLE_PLUGIN, L"Toggle plugin &id");
    menu.AppendMenu(MF_STRING | ((show & SHOW_LEVEL) ? MF_CHECKED : 0), ID_TOGGLE_LEVEL, L"Toggle copy t&ype");
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING, ID_OPTIONS, L"&Log options...");
    if (m_offersTestLines)
        menu.AppendMenu(MF_STRING, ID_TEST, L"&Test");

    // An MFC frame with automatic enabling greys menu items that have no command handler, and
    // these commands go to _RunCommand instead. The setting is therefore off while the menu is
    // open and put back afterwards.
    auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
    const BOOL autoEnable = frame ? frame->m_bAutoMenuEnable : FALSE;
    if (frame)
        frame->m_bAutoMenuEnable = FALSE;
    // The choice comes back as the return value and no command message is sent; 0 means nothing
    // was picked.
    const UINT picked = static_cast<UINT>(
        menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_NONOTIFY | TPM_RETURNCMD, screen.x, screen.y, this));
    if (frame)
        frame->m_bAutoMenuEnable = autoEnable;
    menu.DestroyMenu();
    _RunCommand(picked);
}
