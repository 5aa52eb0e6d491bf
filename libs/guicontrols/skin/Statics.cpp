/*
 * Draws window text and resource bitmaps from the message handlers of static controls. The two
 * plain text controls read the window text anew at each paint and hand it to DrawText in one call.
 * The link control works in two stages: setting the text cuts its markup into a list of parts, and
 * painting lays the parts out and stores a rectangle in each, which the mouse handlers then
 * search. A link therefore cannot be hit before it has been painted with its fonts. The bitmap
 * control swaps handles through STM_SETIMAGE and deletes the one it gets back.
 */
#include "guicontrols/skin/Statics.h"

#include "platform/mfc/CWinApp.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/controls/Controls.h"
#include "platform/win/gdi/GdiText.h"
#include "platform/win/gdi/RasterDC.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"

namespace {

// Both values are single style bits that FormatOfStyle tests one by one; a style of 0xC000 has
// both and gets the flags of both.
constexpr DWORD kEndEllipsis = 0x4000;
constexpr DWORD kPathEllipsis = 0x8000;

// The parent is asked, not the static itself, so a font set on the control has no effect here.
// Null comes back without a parent or when the parent answers 0. The handle still belongs to the
// parent and must not be deleted.
HFONT ParentFont(HWND window)
{
    const HWND parent = ::GetParent(window);
    return parent ? reinterpret_cast<HFONT>(::SendMessageW(parent, WM_GETFONT, 0, 0)) : nullptr;
}

std::wstring WindowText(HWND window)
{
    const int length = ::GetWindowTextLengthW(window);
    // One place more than the length holds the terminating null. The reported length may exceed
    // the real text, so the string is then cut to the count copied: for "Go" the buffer has 3
    // places and the result 2.
    std::wstring text(static_cast<size_t>(std::max(length, 0)) + 1, L'\0');
    text.resize(static_cast<size_t>(std::max(::GetWindowTextW(window, text.data(), length + 1), 0)));
    return text;
}

} // namespace

// --- title ---

BEGIN_MESSAGE_MAP(CStaticTitle, CStatic)
ON_WM_PAINT()
END_MESSAGE_MAP()

CStaticTitle::CStaticTitle() = default;
CStaticTitle::~CStaticTitle() = default;

// The system colours are read once and stored; nothing is redrawn here, so they show at the next
// paint.
void CStaticTitle::SetDefaultColors()
{
    m_background = ::GetSysColor(COLOR_BTNFACE);
    m_text = ::GetSysColor(COLOR_WINDOWTEXT);
}

void CStaticTitle::OnPaint()
{
    CPaintDC dc(this);
    const HFONT previousFont = static_cast<HFONT>(::SelectObject(dc, ParentFont(m_hWnd)));
    const COLORREF previousBk = dc.SetBkColor(m_background);
    const COLORREF previousText = dc.SetTextColor(m_text);
    int previousMode = 0;
    CRect rect;
    GetClientRect(&rect);
    if (m_transparent)
        previousMode = dc.SetBkMode(TRANSPARENT);
    else
        dc.FillSolidRect(&rect, m_background);
    // The insets come off after the fill, so they narrow the text area while the background still
    // covers the whole client area.
    rect.left += m_left;
    rect.right -= m_right;
    const std::wstring text = WindowText(m_hWnd);
    // A local copy is changed below, so m_format keeps DT_VCENTER for the next paint.
    UINT format = m_format;
    if ((format & DT_VCENTER) && !(format & DT_SINGLELINE)) {
        // DrawText centres vertically only on one line: several lines are centred by hand.
        format &= ~static_cast<UINT>(DT_VCENTER);
        CRect measured = rect;
        ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &measured, format | DT_CALCRECT);
        // Half of the spare height goes above the text, less one pixel: text 26 high in an area 40
        // high starts (40 - 26) / 2 - 1 = 6 lower.
        rect.top += (rect.Height() - measured.Height()) / 2 - 1;
    }
    ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rect, format);
    dc.SetTextColor(previousText);
    dc.SetBkColor(previousBk);
    ::SelectObject(dc, previousFont);
    // previousMode was filled under this same condition; otherwise it is still the initial 0 and
    // must not be set.
    if (m_transparent)
        dc.SetBkMode(previousMode);
}

// --- transparent text ---

BEGIN_MESSAGE_MAP(CTransparentStatic, CStatic)
ON_WM_PAINT()
END_MESSAGE_MAP()

CTransparentStatic::CTransparentStatic() = default;
CTransparentStatic::~CTransparentStatic() = default;

// SS_CENTER alone gives DT_CENTER | DT_WORDBREAK. With SS_CENTERIMAGE added it gives DT_CENTER |
// DT_VCENTER | DT_SINGLELINE and no word break.
UINT CTransparentStatic::FormatOfStyle(DWORD style)
{
    UINT format = 0;
    if (style & SS_CENTER)
        format |= DT_CENTER;
    if (style & SS_RIGHT)
        format |= DT_RIGHT;
    if (style & SS_CENTERIMAGE)
        format |= DT_VCENTER | DT_SINGLELINE;
    if (style & SS_NOPREFIX)
        format |= DT_NOPREFIX;
    if (style & (kEndEllipsis | kPathEllipsis))
        format |= DT_WORD_ELLIPSIS;
    if (style & kEndEllipsis)
        format |= DT_END_ELLIPSIS;
    if (style & kPathEllipsis)
        format |= DT_PATH_ELLIPSIS;
    // The mask contains both ellipsis bits and SS_CENTERIMAGE, so text that is to be shortened or
    // kept on one line is not wrapped.
    if (!(style & 0xC20C))
        format |= DT_WORDBREAK;
    return format;
}

// Nothing is filled, so whatever is already under the control stays visible around the letters.
// Unlike the title, this control draws with its own font, the one it returns for WM_GETFONT.
void CTransparentStatic::OnPaint()
{
    CPaintDC dc(this);
    const HFONT previousFont =
        static_cast<HFONT>(::SelectObject(dc, reinterpret_cast<HFONT>(SendMessage(WM_GETFONT))));
    const int previousMode = dc.SetBkMode(TRANSPARENT);
    CRect rect;
    GetClientRect(&rect);
    const std::wstring text = WindowText(m_hWnd);
    ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rect, FormatOfStyle(GetStyle()));
    dc.SetBkMode(previousMode);
    ::SelectObject(dc, previousFont);
}

// --- hyperlinks ---

BEGIN_MESSAGE_MAP(CHyperStatic, CStatic)
ON_WM_DESTROY()
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_MOUSELEAVE()
END_MESSAGE_MAP()

CHyperStatic::CHyperStatic() = default;

// The cursors are kept as given and not destroyed by this class, so they must outlive the control.
// A null one makes SetCursor take the cursor off the screen.
CHyperStatic::CHyperStatic(HICON normalCursor, HICON linkCursor)
    : m_normalCursor(normalCursor), m_linkCursor(linkCursor)
{
}

CHyperStatic::~CHyperStatic() = default;

int CHyperStatic::Create(LPCWSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    if (!CStatic::Create(text, style, rect, parent, id))
        return 0;
    Rebuild(text ? text : L"");
    return 1;
}

// Without SS_NOTIFY a static answers hit tests as transparent, and the mouse messages that links
// depend on would go to the window below.
void CHyperStatic::PreSubclassWindow()
{
    ::SetWindowLongW(m_hWnd, GWL_STYLE, ::GetWindowLongW(m_hWnd, GWL_STYLE) | SS_NOTIFY);
    Rebuild(WindowText(m_hWnd));
    CStatic::PreSubclassWindow();
}

// The parts do not follow the window text by themselves: text has to be changed through this
// method for the links to match it. Null counts as empty.
void CHyperStatic::SetWindowTextW(LPCWSTR text)
{
    ::SetWindowTextW(m_hWnd, text ? text : L"");
    Rebuild(text ? text : L"");
}

// _Parse eats its argument, hence the copy. The old parts go away, and with them any pointer from
// _GetPart; the new ones have empty rectangles and cannot be hit until the next paint.
void CHyperStatic::Rebuild(const std::wstring& text)
{
    m_parts.clear();
    std::wstring rest = text;
    _Parse(rest);
    _SplitIntoWords();
}

// Each pass takes one link and the plain text before it off the front. "See ", a link labelled
// "here" and a final "." become three parts in that order, the middle one with m_link and its
// target set.
void CHyperStatic::_Parse(std::wstring& text)
{
    static const std::wstring open = L"<link=\"", middle = L"\">", close = L"</link>";
    for (;;) {
        const size_t p = text.find(open);
        if (p == std::wstring::npos) {
            if (!text.empty()) {
                CHyperStaticPart plain;
                plain.m_text = text;
                m_parts.push_back(plain);
            }
            text.clear();
            return;
        }
        text.erase(p, open.size());
        CHyperStaticPart link;
        link.m_link = true;
        // Broken markup still yields a link part. Without the middle mark it has neither target
        // nor label; without the closing mark it keeps its target but has no label. What follows
        // stays in the text and is read by the next pass.
        const size_t m = text.find(middle, p);
        if (m != std::wstring::npos) {
            link.m_target = text.substr(p, m - p);
            text.erase(p, m - p + middle.size());
            const size_t c = text.find(close, p);
            if (c != std::wstring::npos) {
                link.m_text = text.substr(p, c - p);
                text.erase(p, c - p + close.size());
            }
        }
        // The link's markup is already erased and p still marks where it stood, so the first p
        // characters are the plain text before it. They are stored first to keep the reading
        // order.
        if (p > 0) {
            CHyperStaticPart plain;
            plain.m_text = text.substr(0, p);
            m_parts.push_back(plain);
            text.erase(0, p);
        }
        m_parts.push_back(link);
    }
}

// "go  now" with two spaces gives "go ", " " and "now". Each word is a copy of its part, so every
// word of a link carries the target and can be clicked by itself.
void CHyperStatic::_SplitIntoWords()
{
    std::vector<CHyperStaticPart> words;
    words.reserve(m_parts.size());
    for (const CHyperStaticPart& part : m_parts) {
        size_t from = 0;
        while (from < part.m_text.size()) {
            const size_t space = part.m_text.find(L' ', from);
            const size_t end = space == std::wstring::npos ? part.m_text.size() : space + 1;
            CHyperStaticPart word = part;
            word.m_text = part.m_text.substr(from, end - from);
            words.push_back(word);
            from = end;
        }
        // A link without a label has no word but stays a part.
        if (part.m_text.empty())
            words.push_back(part);
    }
    m_parts = std::move(words);
}

// Called at each paint and returns without change until the parent has a font to copy. The pair is
// then kept until OnDestroy; the two differ in the underline alone.
void CHyperStatic::_CreateFonts()
{
    if (m_fontsCreated)
        return;
    const HFONT parentFont = ParentFont(m_hWnd);
    LOGFONTW font{};
    if (!parentFont || !::GetObjectW(parentFont, sizeof font, &font))
        return;
    m_normalFont.CreateFontIndirect(&font);
    font.lfUnderline = 1;
    m_linkFont.CreateFontIndirect(&font);
    m_fontsCreated = true;
}

// Right and bottom edges are excluded, so a point on the border of two neighbouring words belongs
// to the right one. The result points into m_parts and is valid until the next Rebuild.
CHyperStatic::CHyperStaticPart* CHyperStatic::_GetPart(CPoint point)
{
    if (!m_fontsCreated)
        return nullptr;
    for (CHyperStaticPart& part : m_parts)
        if (point.x >= part.m_rect.left && point.x < part.m_rect.right && point.y >= part.m_rect.top &&
            point.y < part.m_rect.bottom)
            return &part;
    return nullptr;
}

void CHyperStatic::OnPaint()
{
    CPaintDC dc(this);
    _CreateFonts();
    CRect client;
    GetClientRect(&client);
    // The words are drawn without a background: the ground under them is the one the parent
    // gives its statics (a parent that paints it itself answers with a hollow brush).
    HBRUSH ground = nullptr;
    if (CWnd* parent = GetParent())
        ground = reinterpret_cast<HBRUSH>(
            parent->SendMessage(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc.m_hDC), reinterpret_cast<LPARAM>(m_hWnd)));
    ::FillRect(dc, &client, ground ? ground : ::GetSysColorBrush(COLOR_BTNFACE));
    // Set after the parent's answer, since handling WM_CTLCOLORSTATIC may change the mode of this
    // context.
    dc.SetBkMode(TRANSPARENT);
    LOGFONTW normal{}, link{};
    if (m_fontsCreated) {
        ::GetObjectW(m_normalFont.m_hObject, sizeof normal, &normal);
        ::GetObjectW(m_linkFont.m_hObject, sizeof link, &link);
    }
    const HGDIOBJ previous = ::GetCurrentObject(dc, OBJ_FONT);
    int x = 0, y = 0;
    for (CHyperStaticPart& part : m_parts) {
        if (m_fontsCreated)
            ::SelectObject(dc, part.m_link ? m_linkFont.m_hObject : m_normalFont.m_hObject);
        dc.SetTextColor(part.m_link ? RGB(0, 0, 240) : RGB(0, 0, 0));
        // lfHeight is negative for a font chosen by character height, so subtracting it moves
        // down; the fallback below negates tmHeight to follow the same sign.
        LONG lineHeight = (part.m_link ? link : normal).lfHeight;
        if (!m_fontsCreated) {
            // No font of the parent's yet: the context's own font gives the line advance.
            TEXTMETRICW metrics{};
            ::GetTextMetricsW(dc, &metrics);
            lineHeight = -metrics.tmHeight;
        }
        SIZE extent{};
        ::GetTextExtentPoint32W(dc, part.m_text.c_str(), static_cast<int>(part.m_text.size()), &extent);
        // In a client area 100 wide, a word of 30 at x = 80 would end at 110 and goes to the next
        // line; with a lineHeight of -13, y moves from 0 to 13. A lone space does not start a
        // line.
        if (x + extent.cx > client.Width() && part.m_text != L" ") {
            y -= lineHeight;
            x = 0;
        }
        ::ExtTextOutW(dc, x, y, ETO_CLIPPED, &client, part.m_text.c_str(), static_cast<UINT>(part.m_text.size()),
                      nullptr);
        part.m_rect = RECT{x, y, x + extent.cx, y - lineHeight};
        x += extent.cx;
    }
    ::SelectObject(dc, previous);
}

// The parent gets the address of the target string inside m_parts, so it has to read or copy it
// before it gives the control new text. Plain words send an empty target, a click beside all words
// sends 0.
void CHyperStatic::OnLButtonDown(UINT flags, CPoint point)
{
    CHyperStaticPart* part = _GetPart(point);
    ::SendMessageW(::GetParent(m_hWnd), WM_HYPERSTATIC_CLICKED, static_cast<WPARAM>(GetDlgCtrlID()),
                   part ? reinterpret_cast<LPARAM>(&part->m_target) : 0);
    CStatic::OnLButtonDown(flags, point);
}

void CHyperStatic::OnMouseMove(UINT flags, CPoint point)
{
    // The first move after entering just asks for the leave message; the cursor is chosen from the
    // second move on.
    if (!m_mouseInside) {
        TRACKMOUSEEVENT track{};
        track.cbSize = 16;
        track.dwFlags = TME_LEAVE;
        track.hwndTrack = m_hWnd;
        ::TrackMouseEvent(&track);
        m_mouseInside = true;
    } else {
        const CHyperStaticPart* part = _GetPart(point);
        ::SetCursor(part && part->m_link ? m_linkCursor : m_normalCursor);
    }
    CStatic::OnMouseMove(flags, point);
}

void CHyperStatic::OnMouseLeave()
{
    // One tracking request yields one leave message, so the flag is cleared to let the next move
    // ask again.
    m_mouseInside = false;
    ::SetCursor(m_normalCursor);
}

void CHyperStatic::OnDestroy()
{
    m_normalFont.DeleteObject();
    m_linkFont.DeleteObject();
    // Clearing the flag stops _GetPart from finding parts and lets a later paint make the fonts
    // anew.
    m_fontsCreated = false;
    CStatic::OnDestroy();
}

// ---------------------------------------------------------------- bitmap static

BEGIN_MESSAGE_MAP(MStaticBitmap, CStatic)
ON_WM_SYSCOLORCHANGE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

MStaticBitmap::MStaticBitmap() = default;
MStaticBitmap::~MStaticBitmap() = default;

// Before the window exists the id is just remembered, so a further call is needed once there is a
// window.
void MStaticBitmap::ReloadBitmap(UINT id, bool transparent)
{
    if (id != kNone)
        m_id = id;
    if (m_id == kNone || !m_hWnd)
        return;
    const UINT flags = LR_LOADMAP3DCOLORS | (transparent ? LR_LOADTRANSPARENT : 0);
    auto bitmap = static_cast<HBITMAP>(LoadImageW(AfxGetResourceHandle(), MAKEINTRESOURCEW(m_id), IMAGE_BITMAP, 0, 0, flags));
    if (bitmap)
        _ReplaceBitmap(bitmap);
}

// The control hands back the bitmap it held, which nobody else frees. Comparing the handles keeps
// a bitmap set twice from being deleted while in use.
void MStaticBitmap::_ReplaceBitmap(HBITMAP bitmap)
{
    auto previous = reinterpret_cast<HBITMAP>(SendMessage(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)));
    if (previous && previous != bitmap)
        DeleteObject(previous);
}

void MStaticBitmap::OnSysColorChange()
{
    Default();
    if (m_id == kNone || !m_hWnd)
        return;
    auto bitmap = static_cast<HBITMAP>(LoadImageW(AfxGetResourceHandle(), MAKEINTRESOURCEW(m_id), IMAGE_BITMAP, 0, 0,
                                                  LR_LOADMAP3DCOLORS | LR_LOADTRANSPARENT));
    if (bitmap)
        _ReplaceBitmap(bitmap);
}

void MStaticBitmap::OnDestroy()
{
    CStatic::OnDestroy();
    // Setting a null image makes the control give up its last bitmap, which a static does not
    // delete itself.
    auto held = reinterpret_cast<HBITMAP>(SendMessage(STM_SETIMAGE, IMAGE_BITMAP, 0));
    if (held)
        DeleteObject(held);
}
