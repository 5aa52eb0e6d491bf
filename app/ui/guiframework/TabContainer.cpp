/*
 * Keeps a row of tabs in one vector, gives them rectangles, and paints and hit-tests them from
 * those rectangles. A layout stores the rectangles and the later calls only read them, so a
 * changed caption, order or visibility needs a new layout before painting. Layout goes with Paint
 * and HitTest, LayoutTabs with PaintTabs and HitTestTab; both sets share the same rectangles, so
 * the last layout run counts. The current tab is held as an index, which has to be corrected
 * whenever entries move or go.
 */
#include "ui/guiframework/TabContainer.h"

#include <algorithm>

#include "guicontrols/drawing/MControlDrawing.h"
#include "guicontrols/skin/CSkinner.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiText.h"
#include "platform/win/gdi/RasterDC.h"

namespace {

constexpr int kTabMargin = 16;
// Used between tabs, before the first one and above them all.
constexpr int kTabGap = 2;
constexpr int kMinTabWidth = 40;

// The text's extent in the GUI font; a rough one without a screen.
class TabFont {
public:
    // Holds the screen DC for the object's lifetime, so instances are meant to be short-lived
    // locals.
    TabFont() : m_screen(::GetDC(nullptr))
    {
        if (m_screen)
            m_previous = ::SelectObject(m_screen, ::GetStockObject(DEFAULT_GUI_FONT));
    }
    ~TabFont()
    {
        if (!m_screen)
            return;
        // The old font goes back before the DC is released. The GUI font is a stock object and
        // needs no deletion.
        if (m_previous)
            ::SelectObject(m_screen, m_previous);
        ::ReleaseDC(nullptr, m_screen);
    }
    TabFont(const TabFont&) = delete;
    TabFont& operator=(const TabFont&) = delete;
    int Width(const std::wstring& text) const
    {
        // Without a measurement each character counts as 7 pixels, so a caption of 4 characters
        // gives 28.
        SIZE extent{};
        if (!m_screen || !::GetTextExtentPoint32W(m_screen, text.c_str(), int(text.size()), &extent))
            extent.cx = LONG(text.size()) * 7;
        return int(extent.cx);
    }
    int Height() const
    {
        RECT box{0, 0, 0, 0};
        if (!m_screen || ::DrawTextW(m_screen, L"|", 1, &box, DT_CALCRECT | DT_SINGLELINE) <= 0)
            return 13;
        return int(box.bottom - box.top);
    }

private:
    HDC m_screen;
    HGDIOBJ m_previous = nullptr;
};

} // namespace

// The current index is left alone, so the first tab added is not current until it is selected.
// Duplicate keys are accepted, but lookups by key then find the earliest one.
void CTabContainerBase::AddEntry(const std::wstring& caption, const std::wstring& key)
{
    m_entries.push_back(TabEntry{caption, key, RECT{}, true});
}

// The pointer leads into the vector: adding, removing or moving an entry can invalidate it, so it
// should not be kept.
TabEntry* CTabContainerBase::FindTab(const std::wstring& key)
{
    const int index = FindIndex(key);
    return index < 0 ? nullptr : &m_entries[size_t(index)];
}

void CTabContainerBase::SelectTab(const std::wstring& key)
{
    const int index = FindIndex(key);
    if (index >= 0)
        m_active = index;
    else if (m_entries.empty())
        m_active = -1;
}

size_t CTabContainerBase::CountVisibleTabs() const
{
    return size_t(std::count_if(m_entries.begin(), m_entries.end(), [](const TabEntry& e) { return e.visible; }));
}

// With tab 3 current, removing tab 1 makes the index 2, removing tab 3 makes it -1, and removing
// tab 4 leaves it. An index past the end is ignored.
void CTabContainerBase::RemoveEntry(size_t index)
{
    if (index >= m_entries.size())
        return;
    m_entries.erase(m_entries.begin() + std::ptrdiff_t(index));
    if (m_active == int(index))
        m_active = -1;
    else if (m_active > int(index))
        --m_active;
}

// The typed container moves its object only when this returns true, which keeps the two vectors in
// step. A refused move must therefore leave the entries untouched.
bool CTabContainerBase::MoveEntry(size_t from, size_t to)
{
    if (from >= m_entries.size() || to >= m_entries.size())
        return false;
    const bool wasActive = m_active == int(from);
    const int activeIndex = m_active;
    TabEntry entry = m_entries[from];
    m_entries.erase(m_entries.begin() + std::ptrdiff_t(from));
    m_entries.insert(m_entries.begin() + std::ptrdiff_t(to), entry);
    if (wasActive) {
        m_active = int(to);
    } else if (activeIndex >= 0) {
        // Another tab is current: it keeps its place among the others.
        int index = activeIndex;
        // With tab 2 current, moving tab 1 to 3 closes the gap before it and makes it 1; moving
        // tab 3 to 1 pushes it to 3. Moves wholly on one side of it change nothing.
        if (int(from) < index && int(to) >= index)
            --index;
        else if (int(from) > index && int(to) <= index)
            ++index;
        m_active = index;
    }
    return true;
}

void CTabContainerBase::LayoutTabs(const RECT& rect)
{
    // SetCurrent stores any index unchecked, so the range is tested here before it is used. On
    // this return the rectangles of the previous layout stay.
    if (m_entries.empty() || m_active < 0 || m_active >= int(m_entries.size()))
        return;
    m_rect = rect;
    const LONG top = std::max<LONG>(rect.top, rect.bottom - TextHeight() - 6);
    const size_t count = m_entries.size();
    std::vector<int> wanted(count, 0);
    std::vector<bool> fixed(count, false);
    for (size_t i = 0; i < count; ++i)
        wanted[i] = m_entries[i].visible ? TextWidth(m_entries[i].caption) + 8 : 0;
    const size_t current = size_t(m_active);
    fixed[current] = true;
    // A single tab is finished here, because the division below by the number of other tabs would
    // be by zero.
    if (count == 1) {
        m_entries[0].rect = RECT{rect.left, top, rect.left + wanted[0], rect.bottom};
        m_rect.right = m_entries[0].rect.right;
        return;
    }
    int rest = int(rect.right - rect.left) - wanted[current];
    int n = int(count) - 1;
    // Set before the loop, which does not run when the current tab takes the whole width. In a
    // strip 50 wide with a current tab of 60 the share is negative, each other visible tab gets 8,
    // and the strip runs past the rectangle given.
    int share = rest / n;
    // Each pass settles the tabs that want less than an equal share and divides what they leave
    // among the others, until a pass settles none. With 200 wide, a current tab of 60 and others
    // wanting 30, 100 and 90, the first share is 46 and settles the 30; the next is 110 / 2 = 55
    // and settles none, so the widths are 60, 30, 55 and 55.
    while (n > 0 && rest > 0) {
        share = rest / n;
        bool fixedAny = false;
        for (size_t i = 0; i < count; ++i) {
            if (fixed[i] || wanted[i] >= share)
                continue;
            fixed[i] = true;
            rest -= wanted[i];
            --n;
            fixedAny = true;
        }
        if (!fixedAny)
            break;
    }
    LONG x = rect.left;
    for (size_t i = 0; i < count; ++i) {
        // A hidden tab takes no room, even where the others are squeezed to their least.
        const int width = !m_entries[i].visible ? 0 : fixed[i] ? wanted[i] : std::max(8, share);
        m_entries[i].rect = RECT{x, top, x + width, rect.bottom};
        x += width;
    }
    // HitTestTab tests this rectangle first, so a point right of the last tab misses at once.
    m_rect.right = x;
}

int CTabContainerBase::TextWidth(const std::wstring& text) const
{
    return TabFont().Width(text);
}

int CTabContainerBase::TextHeight() const
{
    return TabFont().Height();
}

void CTabContainerBase::PaintTabs(CDC* dc, CSkinner& skin, bool flat) const
{
    if (!dc)
        return;
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].visible)
            DrawTab(m_entries[i], dc, skin, m_drawActive && int(i) == m_active, i == 0, flat);
}

// On a miss the key is left as the caller had it; the result alone tells whether it was set.
bool CTabContainerBase::HitTestTab(POINT point, std::wstring& key) const
{
    if (!::PtInRect(&m_rect, point))
        return false;
    for (const TabEntry& entry : m_entries) {
        if (entry.visible && ::PtInRect(&entry.rect, point)) {
            key = entry.key;
            return true;
        }
    }
    return false;
}

void CTabContainerBase::DrawTab(const TabEntry& tab, CDC* dc, CSkinner& skin, bool selected, bool first,
                                bool flat) const
{
    const RECT& r = tab.rect;
    if (r.right <= r.left)
        return;
    // A selected tab starts one pixel higher than the others, and the first tab is indented by two
    // more pixels on the left.
    const RECT inner{r.left + (first ? 3 : 1), r.top + (selected ? 1 : 2), r.right - 1, r.bottom};
    const COLORREF selectedColour = skin.GetColorWindow();
    if (selected && flat)
        dc->FillSolidRect(&inner, selectedColour);
    else if (selected)
        MControlDrawing::GradientFillRect(dc->GetSafeHdc(), inner, selectedColour, skin.GetColorGradientDark(false), 30,
                                          MControlDrawing::eTopToBottom);
    else
        MControlDrawing::GradientFillRect(dc->GetSafeHdc(), inner, skin.GetColorGradientLight(false),
                                          skin.GetColorGradientDark(false), 30, MControlDrawing::eTopToBottom);

    // The outline with its upper corners cut in three steps; the first tab's left edge runs
    // to the bottom.
    const LONG left = inner.left - 1, right = inner.right, top = inner.top - 1;
    // This first call yields the DC's own pen. The second pen change below drops its result, and
    // the last one puts this pen back.
    CPen* previous = dc->SelectObject(skin.GetPen3DShadow());
    dc->MoveTo(left, first ? r.bottom : r.bottom - 1);
    dc->LineTo(left, top + 3);
    dc->LineTo(left + 3, top);
    dc->LineTo(right - 3, top);
    dc->LineTo(right, top + 3);
    dc->LineTo(right, r.bottom);
    // Unselected tabs get a line along the bottom; the selected one stays open there and so joins
    // the area below it.
    if (!selected) {
        dc->MoveTo(r.left, r.bottom - 1);
        dc->LineTo(r.right, r.bottom - 1);
    }
    dc->SelectObject(selected ? skin.GetPenHighlight() : skin.GetPen3DHighlight());
    dc->MoveTo(left + 1, r.bottom - 1);
    dc->LineTo(left + 1, top + 3);
    dc->MoveTo(left + 3, top + 1);
    dc->LineTo(right - 2, top + 1);
    dc->SelectObject(previous);

    // The extra pixel offsets the higher start of a selected tab, so the text area begins at r.top
    // + 4 in both states.
    RECT text{inner.left + 2, inner.top + 2 + (selected ? 1 : 0), inner.right - 2,
              inner.bottom - 2 + (selected ? 1 : 0)};
    const HGDIOBJ previousFont = ::SelectObject(dc->GetSafeHdc(), ::GetStockObject(DEFAULT_GUI_FONT));
    const int previousMode = dc->SetBkMode(TRANSPARENT);
    const COLORREF previousColour = dc->SetTextColor(skin.GetColorWindowText());
    ::DrawTextW(dc->GetSafeHdc(), tab.caption.c_str(), int(tab.caption.size()), &text,
                DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    dc->SetTextColor(previousColour);
    dc->SetBkMode(previousMode);
    if (previousFont)
        ::SelectObject(dc->GetSafeHdc(), previousFont);
}

int CTabContainerBase::FindIndex(const std::wstring& key) const
{
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].key == key)
            return int(i);
    return -1;
}

bool CTabContainerBase::SetActive(const std::wstring& key)
{
    const int index = FindIndex(key);
    if (index < 0)
        return false;
    m_active = index;
    return true;
}

void CTabContainerBase::Layout(const RECT& rect)
{
    m_rect = rect;
    // One font object serves the whole loop, so the screen DC is fetched once. Widths come
    // straight from it and not through TextWidth, so an override of that has no effect here.
    const TabFont font;
    int x = rect.left + kTabGap;
    for (TabEntry& entry : m_entries) {
        if (!entry.visible) {
            // An empty rectangle at the current position: Paint skips the entry by its width, and
            // the next tab starts at the same x.
            entry.rect = RECT{x, rect.top + kTabGap, x, rect.bottom};
            continue;
        }
        // A caption 20 wide gives 36 and is raised to 40; one 50 wide gives 66. Nothing is shrunk
        // to fit, so tabs can run past the right edge.
        const int width = std::max(kMinTabWidth, font.Width(entry.caption) + kTabMargin);
        entry.rect = RECT{x, rect.top + kTabGap, x + width, rect.bottom};
        x += width + kTabGap;
    }
}

void CTabContainerBase::Paint(CDC* dc, CSkinner& skin) const
{
    if (!dc || !m_visible)
        return;
    const HGDIOBJ previousFont = ::SelectObject(dc->GetSafeHdc(), ::GetStockObject(DEFAULT_GUI_FONT));
    const int previousMode = dc->SetBkMode(TRANSPARENT);
    const COLORREF previousColour = dc->SetTextColor(skin.GetColorWindowText());
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const TabEntry& entry = m_entries[i];
        if (entry.rect.right <= entry.rect.left)
            continue;
        const CRect rect(entry.rect);
        const bool selected = int(i) == m_active;
        skin.DrawTabLikeButton(dc, rect, selected, false, selected ? skin.GetColorWindow() : COLORREF(0));
        RECT text = entry.rect;
        // An italic caption gets a font of its own for the call.
        HFONT italic = nullptr;
        LOGFONTW look{};
        if (IsCaptionItalic(i) && ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof look, &look) == int(sizeof look)) {
            look.lfItalic = TRUE;
            italic = ::CreateFontIndirectW(&look);
        }
        const HGDIOBJ plain = italic ? ::SelectObject(dc->GetSafeHdc(), italic) : nullptr;
        ::DrawTextW(dc->GetSafeHdc(), entry.caption.c_str(), int(entry.caption.size()), &text,
                    DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        // The font has to be out of the DC before it is deleted, so the plain one is selected
        // first.
        if (italic) {
            ::SelectObject(dc->GetSafeHdc(), plain);
            ::DeleteObject(italic);
        }
    }
    dc->SetTextColor(previousColour);
    dc->SetBkMode(previousMode);
    if (previousFont)
        ::SelectObject(dc->GetSafeHdc(), previousFont);
}

// The right and bottom edges are outside, so adjoining tabs never both match. An entry with an
// empty key looks like a miss here; HitTestTab can tell the two apart.
std::wstring CTabContainerBase::HitTest(POINT point) const
{
    for (const TabEntry& entry : m_entries)
        if (entry.visible && point.x >= entry.rect.left && point.x < entry.rect.right && point.y >= entry.rect.top &&
            point.y < entry.rect.bottom)
            return entry.key;
    return {};
}
