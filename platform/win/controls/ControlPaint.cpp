// The flat look the controls share.
#include "platform/win/controls/ControlPaint.h"

#include <algorithm>
#include <cwctype>

#include "platform/win/controls/ControlSupport.h"
#include "platform/win/system/SystemFacts.h"
#include "platform/win/window/Input.h"

namespace hvn::win::detail {

HFONT FontOf(HFONT own)
{
    return own ? own : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

LRESULT DefaultControlColours(UINT message, HDC dc)
{
    return DefWindowProcW(nullptr, message, reinterpret_cast<WPARAM>(dc), 0);
}

ControlColours::ControlColours(HWND control, HDC dc, UINT message, HFONT font) : dc_(dc)
{
    oldFont_ = SelectObject(dc, FontOf(font));
    LRESULT answer = 0;
    if (HWND parent = GetParent(control))
        answer = SendMessageW(parent, message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control));
    else
        answer = DefaultControlColours(message, dc);
    // A parent that answers nothing (a window procedure that does not pass the message on)
    // leaves the context's colours; the face gets the system's brush.
    brush_ = reinterpret_cast<HBRUSH>(answer);
    if (!brush_ || GetObjectType(brush_) != OBJ_BRUSH) {
        const LRESULT defaults = DefaultControlColours(message, dc);
        brush_ = reinterpret_cast<HBRUSH>(defaults);
    }
    SetBkMode(dc, TRANSPARENT);
}

ControlColours::~ControlColours()
{
    SelectObject(dc_, oldFont_);
}

COLORREF ControlColours::Text() const
{
    return GetTextColor(dc_);
}

COLORREF ControlColours::Back() const
{
    return GetBkColor(dc_);
}

COLORREF SysColour(int index)
{
    return GetSysColor(index);
}

void FillSolid(HDC dc, const RECT& r, COLORREF colour)
{
    if (r.right <= r.left || r.bottom <= r.top)
        return;
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

void FrameSolid(HDC dc, const RECT& r, COLORREF colour)
{
    if (r.right <= r.left || r.bottom <= r.top)
        return;
    HBRUSH brush = CreateSolidBrush(colour);
    FrameRect(dc, &r, brush);
    DeleteObject(brush);
}

void DrawLabel(HDC dc, const std::wstring& text, RECT r, UINT format, bool enabled, COLORREF colour)
{
    if (text.empty())
        return;
    const int mode = SetBkMode(dc, TRANSPARENT);
    const COLORREF old = SetTextColor(dc, enabled ? colour : GetSysColor(COLOR_GRAYTEXT));
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, format);
    SetTextColor(dc, old);
    SetBkMode(dc, mode);
}

namespace {

COLORREF Mix(COLORREF a, COLORREF b, int percentOfB)
{
    auto mix = [&](int x, int y) { return static_cast<BYTE>((x * (100 - percentOfB) + y * percentOfB + 50) / 100); };
    return RGB(mix(GetRValue(a), GetRValue(b)), mix(GetGValue(a), GetGValue(b)), mix(GetBValue(a), GetBValue(b)));
}

} // namespace

void DrawPushFace(HDC dc, const RECT& r, bool pressed, bool isDefault, bool enabled, bool hot)
{
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    COLORREF fill = face;
    if (pressed)
        fill = Mix(face, GetSysColor(COLOR_BTNSHADOW), 35);
    else if (hot && enabled)
        fill = Mix(face, GetSysColor(COLOR_HIGHLIGHT), 12);
    FillSolid(dc, r, fill);
    const COLORREF border = !enabled ? GetSysColor(COLOR_BTNSHADOW)
                            : isDefault ? GetSysColor(COLOR_HIGHLIGHT)
                                        : GetSysColor(COLOR_3DDKSHADOW);
    FrameSolid(dc, r, border);
    if (isDefault && enabled)
        FrameSolid(dc, RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, border);
}

int MarkSize(HDC dc)
{
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    const int scaled = (13 * hvn::win::ScreenDpi() + 48) / 96;
    return std::max(7, std::min<int>(scaled, std::max<LONG>(tm.tmHeight, 7)));
}

void DrawCheckMark(HDC dc, const RECT& box, UINT check, bool enabled, bool pressed)
{
    const COLORREF back = !enabled || pressed ? GetSysColor(COLOR_BTNFACE) : GetSysColor(COLOR_WINDOW);
    FillSolid(dc, box, back);
    FrameSolid(dc, box, enabled ? GetSysColor(COLOR_3DDKSHADOW) : GetSysColor(COLOR_BTNSHADOW));
    const int size = box.right - box.left;
    const COLORREF ink = enabled ? GetSysColor(COLOR_WINDOWTEXT) : GetSysColor(COLOR_GRAYTEXT);
    if (check == BST_CHECKED) {
        // A tick two pixels thick: down from the left third, up to the right edge.
        HPEN pen = CreatePen(PS_SOLID, 1, ink);
        HGDIOBJ old = SelectObject(dc, pen);
        const int left = box.left + size / 4, mid = box.left + size * 5 / 12, right = box.right - size / 4;
        const int midY = box.top + size * 2 / 3, leftY = midY - (mid - left), rightY = midY - (right - mid);
        for (int t = 0; t < 2; ++t) {
            MoveToEx(dc, left, leftY + t, nullptr);
            LineTo(dc, mid, midY + t);
            LineTo(dc, right + 1, rightY + t - 1);
        }
        SelectObject(dc, old);
        DeleteObject(pen);
    } else if (check == BST_INDETERMINATE) {
        const int inset = std::max(3, size / 4);
        FillSolid(dc, RECT{box.left + inset, box.top + inset, box.right - inset, box.bottom - inset},
                  GetSysColor(COLOR_GRAYTEXT));
    }
}

void DrawRadioMark(HDC dc, const RECT& box, bool checked, bool enabled, bool pressed)
{
    HBRUSH brush = CreateSolidBrush(!enabled || pressed ? GetSysColor(COLOR_BTNFACE) : GetSysColor(COLOR_WINDOW));
    HPEN pen = CreatePen(PS_SOLID, 1, enabled ? GetSysColor(COLOR_3DDKSHADOW) : GetSysColor(COLOR_BTNSHADOW));
    HGDIOBJ oldBrush = SelectObject(dc, brush), oldPen = SelectObject(dc, pen);
    Ellipse(dc, box.left, box.top, box.right, box.bottom);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(brush);
    DeleteObject(pen);
    if (checked) {
        const int size = box.right - box.left, inset = std::max(3, size * 3 / 10);
        HBRUSH dot = CreateSolidBrush(enabled ? GetSysColor(COLOR_WINDOWTEXT) : GetSysColor(COLOR_GRAYTEXT));
        HGDIOBJ nullPen = SelectObject(dc, GetStockObject(NULL_PEN));
        oldBrush = SelectObject(dc, dot);
        Ellipse(dc, box.left + inset, box.top + inset, box.right - inset + 1, box.bottom - inset + 1);
        SelectObject(dc, oldBrush);
        SelectObject(dc, nullPen);
        DeleteObject(dot);
    }
}

void DrawArrow(HDC dc, const RECT& r, Arrow direction, COLORREF colour)
{
    const int w = r.right - r.left, h = r.bottom - r.top;
    const int size = std::max(2, std::min(w, h) / 4); // the triangle's half-base
    const int cx = r.left + w / 2, cy = r.top + h / 2;
    HBRUSH brush = CreateSolidBrush(colour);
    for (int i = 0; i < size; ++i) {
        RECT line{};
        switch (direction) {
        case Arrow::Up:
            line = RECT{cx - i, cy - size / 2 + i, cx + i + 1, cy - size / 2 + i + 1};
            break;
        case Arrow::Down:
            line = RECT{cx - i, cy + size / 2 - i, cx + i + 1, cy + size / 2 - i + 1};
            break;
        case Arrow::Left:
            line = RECT{cx - size / 2 + i, cy - i, cx - size / 2 + i + 1, cy + i + 1};
            break;
        case Arrow::Right:
            line = RECT{cx + size / 2 - i, cy - i, cx + size / 2 - i + 1, cy + i + 1};
            break;
        }
        FillRect(dc, &line, brush);
    }
    DeleteObject(brush);
}

void DrawFocus(HDC dc, const RECT& r)
{
    if (r.right > r.left && r.bottom > r.top)
        DrawFocusRect(dc, &r);
}

int TextHeight(HDC dc)
{
    TEXTMETRICW tm{};
    if (!GetTextMetricsW(dc, &tm))
        return LineHeight();
    return std::max<int>(1, tm.tmHeight);
}

int TextWidth(HDC dc, const std::wstring& text)
{
    SIZE size{0, 0};
    if (text.empty() || !GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size))
        return 0;
    return size.cx;
}

std::vector<int> TextEdges(HDC dc, const std::wstring& text)
{
    std::vector<int> edges(text.size() + 1, 0);
    for (size_t i = 0; i < text.size(); ++i) {
        SIZE size{0, 0};
        GetTextExtentPoint32W(dc, &text[i], 1, &size);
        edges[i + 1] = edges[i] + size.cx;
    }
    return edges;
}

size_t NearestEdge(const std::vector<int>& edges, int x)
{
    const auto it = std::lower_bound(edges.begin(), edges.end(), x);
    if (it == edges.end())
        return edges.size() - 1;
    const size_t i = static_cast<size_t>(it - edges.begin());
    if (i > 0 && x - edges[i - 1] < edges[i] - x)
        return i - 1;
    return i;
}

int ScrollBarSize()
{
    return std::max(8, GetSystemMetrics(SM_CXVSCROLL));
}

namespace {

// Along the bar: the start and end of the track between the two arrow buttons.
void Track(const RECT& r, bool vertical, int& from, int& to)
{
    const int length = vertical ? r.bottom - r.top : r.right - r.left;
    const int button = std::min(vertical ? r.right - r.left : r.bottom - r.top, length / 2);
    from = (vertical ? r.top : r.left) + button;
    to = (vertical ? r.bottom : r.right) - button;
}

// The thumb's start and length along the track.
void Thumb(const RECT& r, bool vertical, const ScrollState& s, int& start, int& length)
{
    int from = 0, to = 0;
    Track(r, vertical, from, to);
    const int track = std::max(0, to - from);
    const long long range = std::max<long long>(1, static_cast<long long>(s.max) - s.min + 1);
    const long long page = std::clamp<long long>(s.page, 1, range);
    const int minimum = std::min(track, std::max(8, ScrollBarSize() / 2));
    length = std::max(minimum, static_cast<int>(track * page / range));
    const long long travel = std::max<long long>(1, range - page);
    const long long pos = std::clamp<long long>(static_cast<long long>(s.pos) - s.min, 0, travel);
    start = from + static_cast<int>((track - length) * pos / travel);
}

} // namespace

RECT ScrollBarThumb(const RECT& r, bool vertical, const ScrollState& s)
{
    int start = 0, length = 0;
    Thumb(r, vertical, s, start, length);
    return vertical ? RECT{r.left, start, r.right, start + length} : RECT{start, r.top, start + length, r.bottom};
}

void DrawScrollBar(HDC dc, const RECT& r, bool vertical, const ScrollState& s, bool enabled)
{
    FillSolid(dc, r, GetSysColor(COLOR_SCROLLBAR));
    int from = 0, to = 0;
    Track(r, vertical, from, to);
    const RECT first = vertical ? RECT{r.left, r.top, r.right, from} : RECT{r.left, r.top, from, r.bottom};
    const RECT last = vertical ? RECT{r.left, to, r.right, r.bottom} : RECT{to, r.top, r.right, r.bottom};
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const COLORREF ink = enabled ? GetSysColor(COLOR_BTNTEXT) : GetSysColor(COLOR_GRAYTEXT);
    for (const RECT& b : {first, last}) {
        FillSolid(dc, b, face);
        FrameSolid(dc, b, GetSysColor(COLOR_BTNSHADOW));
    }
    DrawArrow(dc, first, vertical ? Arrow::Up : Arrow::Left, ink);
    DrawArrow(dc, last, vertical ? Arrow::Down : Arrow::Right, ink);
    const bool scrolls = s.max - s.min + 1 > s.page;
    if (enabled && scrolls) {
        const RECT thumb = ScrollBarThumb(r, vertical, s);
        FillSolid(dc, thumb, face);
        FrameSolid(dc, thumb, GetSysColor(COLOR_BTNSHADOW));
    }
}

int ScrollBarHit(const RECT& r, bool vertical, const ScrollState& s, POINT pt)
{
    if (!PtInRect(&r, pt))
        return -1;
    int from = 0, to = 0;
    Track(r, vertical, from, to);
    const int at = vertical ? pt.y : pt.x;
    if (at < from)
        return SB_LINEUP;
    if (at >= to)
        return SB_LINEDOWN;
    const RECT thumb = ScrollBarThumb(r, vertical, s);
    const int start = vertical ? thumb.top : thumb.left, end = vertical ? thumb.bottom : thumb.right;
    if (at < start)
        return SB_PAGEUP;
    if (at >= end)
        return SB_PAGEDOWN;
    return SB_THUMBTRACK;
}

int ScrollBarTrack(const RECT& r, bool vertical, const ScrollState& s, POINT pt, int grab)
{
    int from = 0, to = 0, start = 0, length = 0;
    Track(r, vertical, from, to);
    Thumb(r, vertical, s, start, length);
    const int room = std::max(1, to - from - length);
    const long long range = std::max<long long>(1, static_cast<long long>(s.max) - s.min + 1);
    const long long travel = std::max<long long>(0, range - std::clamp<long long>(s.page, 1, range));
    const int offset = std::clamp((vertical ? pt.y : pt.x) - grab - from, 0, room);
    return s.min + static_cast<int>((travel * offset + room / 2) / room);
}

RECT InnerScrollBar::Rect(const RECT& client) const
{
    const int size = ScrollBarSize();
    return vertical ? RECT{std::max(client.left, client.right - size), client.top, client.right, client.bottom}
                    : RECT{client.left, std::max(client.top, client.bottom - size), client.right, client.bottom};
}

bool InnerScrollBar::Press(HWND control, const RECT& client, const ScrollState& s, POINT pt,
                           const std::function<void(int)>& scrollTo)
{
    const RECT bar = Rect(client);
    switch (ScrollBarHit(bar, vertical, s, pt)) {
    case SB_LINEUP:
        scrollTo(s.pos - 1);
        return true;
    case SB_LINEDOWN:
        scrollTo(s.pos + 1);
        return true;
    case SB_PAGEUP:
        scrollTo(s.pos - std::max(1, s.page));
        return true;
    case SB_PAGEDOWN:
        scrollTo(s.pos + std::max(1, s.page));
        return true;
    case SB_THUMBTRACK: {
        const RECT thumb = ScrollBarThumb(bar, vertical, s);
        grab = vertical ? pt.y - thumb.top : pt.x - thumb.left;
        SetCapture(control);
        return true;
    }
    default:
        return false;
    }
}

bool InnerScrollBar::Drag(const RECT& client, const ScrollState& s, POINT pt, const std::function<void(int)>& scrollTo) const
{
    if (grab < 0)
        return false;
    scrollTo(ScrollBarTrack(Rect(client), vertical, s, pt, grab));
    return true;
}

bool InnerScrollBar::Release(HWND control)
{
    if (grab < 0)
        return false;
    grab = -1;
    if (GetCapture() == control)
        ReleaseCapture();
    return true;
}

wchar_t MnemonicOf(const std::wstring& text)
{
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != L'&')
            continue;
        if (text[i + 1] == L'&') {
            ++i;
            continue;
        }
        return static_cast<wchar_t>(std::towlower(static_cast<wint_t>(text[i + 1])));
    }
    return 0;
}

} // namespace hvn::win::detail
