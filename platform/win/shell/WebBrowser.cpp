/*
 * Implements a small read-only web page window that shows local HTML files as word-wrapped
 * paragraphs, pictures and links. An address goes through Load, which has PageFor read the file
 * and HtmlTextBlocks turn it into paragraphs and links, then decodes the pictures those paragraphs
 * name. Painting, link hit-testing and the rectangle query share Layout, so they agree on where
 * each paragraph lies. A clicked link goes to Follow, which loads another page or hands an outside
 * address on. ShowHelpPageWindow wraps one such browser in a top-level window that is reused while
 * it stays open.
 */
#include "platform/win/shell/WebBrowser.h"

#include <algorithm>
#include <cwctype>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>

#include "platform/gdiplus/ImageDecode.h"
#include "platform/win/CodePage.h"
#include "platform/win/controls/ControlSupport.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiText.h"
#include "platform/win/shell/Shell.h"
#include "platform/win/window/Input.h"

namespace {

using hvn::win::WebPageBlock;

// Larger files are no page this window reads.
constexpr std::streamoff kLargestPage = 4 << 20;
// Nor is a larger file a picture of one.
constexpr std::streamoff kLargestPicture = 32 << 20;
// Pixels left free on each side of the text. Layout and LinkAt both subtract it twice from the
// client width and must go on doing so alike, or clicks would be matched against other line breaks
// than those drawn.
constexpr int kMargin = 8;

// The state of one browser window, created in WM_NCCREATE and deleted in WM_NCDESTROY. Load
// replaces page, links, first and pictures together, because links and first hold indexes into
// page. Pointers into links or pictures therefore last only until the next Load.
struct BrowserData {
    std::wstring url;
    std::vector<WebPageBlock> page;
    std::vector<hvn::win::WebPageLink> links;
    size_t first = 0; // the paragraph at the window's top
    // The page's pictures that could be read, by their address in the page.
    std::map<std::wstring, hvn::gdiplus::DecodedImage> pictures;
};

// Where the program's own page window sends an address that is no page of its own.
std::function<void(const std::wstring&)>& OutsideOpener()
{
    // One opener serves every browser window of the process. While it is empty, Follow falls back
    // to ShellExecuteW.
    static std::function<void(const std::wstring&)> opener;
    return opener;
}

bool StartsWithNoCase(std::wstring_view text, std::wstring_view start)
{
    if (text.size() < start.size())
        return false;
    for (size_t i = 0; i < start.size(); ++i)
        if (std::towlower(text[i]) != std::towlower(start[i]))
            return false;
    return true;
}

bool EndsWithNoCase(std::wstring_view text, std::wstring_view end)
{
    // The size test has to come first: with a shorter text the subtraction would wrap around and
    // substr would throw.
    return text.size() >= end.size() && StartsWithNoCase(text.substr(text.size() - end.size()), end);
}

int HexDigit(wchar_t c)
{
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'a' && c <= L'f')
        return c - L'a' + 10;
    if (c >= L'A' && c <= L'F')
        return c - L'A' + 10;
    // Callers test for a negative result, since 0 is a valid digit.
    return -1;
}

// "%20" and the like as the bytes of UTF-8 text; a '%' without two digits stays.
std::wstring PercentDecoded(const std::wstring& text)
{
    // Decoding works on UTF-8 bytes because one character may be spread over several escapes:
    // "%C3%A9" becomes two bytes and then a single "é".
    std::string bytes = hvn::win::WideToUtf8(text), out;
    for (size_t i = 0; i < bytes.size(); ++i) {
        int high, low;
        if (bytes[i] == '%' && i + 2 < bytes.size() && (high = HexDigit(wchar_t(bytes[i + 1]))) >= 0 && (low = HexDigit(wchar_t(bytes[i + 2]))) >= 0) {
            out += char(high * 16 + low);
            // Steps over both digits, so decoded output is not decoded again: "%2520" gives "%20",
            // not a space.
            i += 2;
        } else {
            out += bytes[i];
        }
    }
    return hvn::win::Utf8ToWide(out);
}

// The file's bytes; false when it cannot be read or is too large to be a page.
bool ReadPageFile(const std::wstring& path, std::string& bytes, std::streamoff largest = kLargestPage)
{
    // Opened at its end so that tellg gives the size, which is checked before any memory is set
    // aside for the content.
    std::ifstream in(hvn::win::WideToUtf8(path), std::ios::binary | std::ios::ate);
    if (!in)
        return false;
    const std::streamoff size = in.tellg();
    if (size < 0 || size > largest)
        return false;
    bytes.resize(size_t(size));
    in.seekg(0);
    // An empty file counts as read and leaves `bytes` empty.
    return bool(in.read(bytes.data(), size)) || size == 0;
}

// Where the element named `anchor` (its id or name) begins in the page, npos when none does.
size_t AnchorAt(std::wstring_view html, const std::wstring& anchor)
{
    // The whole page is searched for an id before any name is tried, so an id far down wins over
    // an equal name near the top.
    for (const std::wstring attribute : {L"id=\"", L"name=\""}) {
        const std::wstring wanted = attribute + anchor + L"\"";
        for (size_t at = html.find(wanted); at != std::wstring_view::npos; at = html.find(wanted, at + 1)) {
            // Only an attribute inside a tag: the tag's start is the place.
            const size_t open = html.rfind(L'<', at);
            if (open != std::wstring_view::npos && html.find(L'>', open) > at)
                return open;
        }
    }
    // PageFor takes npos as no anchor and leaves the page at its first paragraph.
    return std::wstring_view::npos;
}

// What the window shows for an address: the text of a readable HTML file behind a file:
// address, else one line naming the address. A "#name" after the file names the paragraph
// shown at the top.
std::vector<WebPageBlock> PageFor(const std::wstring& url, size_t& first, std::vector<hvn::win::WebPageLink>& links)
{
    // Reset before any return, so a page without an anchor, or a mere address line, starts at the
    // top and keeps no links of the page before it.
    first = 0;
    links.clear();
    if (StartsWithNoCase(url, L"file://")) {
        std::wstring path = url.substr(7), anchor;
        if (StartsWithNoCase(path, L"localhost/"))
            path.erase(0, 9);
        if (const size_t hash = path.rfind(L'#'); hash != std::wstring::npos) {
            anchor = path.substr(hash + 1);
            path.erase(hash);
        }
        if (EndsWithNoCase(path, L".html") || EndsWithNoCase(path, L".htm")) {
            std::string bytes;
            // The address as given first: a folder name may hold a '%' of its own.
            if (ReadPageFile(path, bytes) || ReadPageFile(PercentDecoded(path), bytes)) {
                const std::wstring html = hvn::win::Utf8ToWide(bytes);
                // Only this pass collects links. The second pass below merely counts paragraphs in
                // the part before the anchor, and its count is capped because an anchor behind the
                // last text would otherwise point past the end.
                std::vector<WebPageBlock> page = hvn::win::HtmlTextBlocks(html, &links);
                if (!page.empty()) {
                    // The paragraphs before the anchor's element are those above it.
                    if (const size_t at = anchor.empty() ? std::wstring::npos : AnchorAt(html, anchor);
                        at != std::wstring::npos)
                        first = std::min(hvn::win::HtmlTextBlocks(std::wstring_view(html).substr(0, at)).size(),
                                         page.size() - 1);
                    // A file that yields no paragraphs does not return here but falls through to
                    // the line naming the address.
                    return page;
                }
            }
        }
    }
    // No address gives a page of no paragraphs rather than one empty paragraph.
    if (url.empty())
        return {};
    return {WebPageBlock{url, false}};
}

// Copies the font's description and changes only its weight. The caller owns the result and must
// delete it; on null the callers draw headings in the plain font.
HFONT BoldOf(HFONT font)
{
    LOGFONTW face{};
    if (!GetObjectW(font, sizeof face, &face))
        return nullptr;
    face.lfWeight = FW_BOLD;
    return CreateFontIndirectW(&face);
}

// Whether the paragraph is one link from end to end (a bullet before it aside).
bool WholeLink(const BrowserData& data, size_t block)
{
    const std::wstring& text = data.page[block].text;
    const size_t start = text.rfind(L"\u2022 ", 0) == 0 ? 2 : 0;
    return std::any_of(data.links.begin(), data.links.end(), [&](const hvn::win::WebPageLink& link) {
        return link.block == block && link.start <= start && link.end >= text.size();
    });
}

// The picture a paragraph shows, null for text and for a picture that could not be read.
const hvn::gdiplus::DecodedImage* PictureOf(const BrowserData& data, const WebPageBlock& block)
{
    // Null makes Layout, Paint and LinkAt all treat the paragraph as text, which is how the alt
    // text of an unreadable picture comes to be shown.
    if (block.picture.empty())
        return nullptr;
    const auto found = data.pictures.find(block.picture);
    return found == data.pictures.end() ? nullptr : &found->second;
}

// The paragraphs' places from the top one on, as far as the client area reaches; `dc`
// holds `font` and its bold face is `bold`, and is left holding `font`.
std::vector<RECT> Layout(HDC dc, const RECT& client, const BrowserData& data, HFONT font, HFONT bold)
{
    // The plain font must be selected before its metrics are read, since the gap between
    // paragraphs is half its height, and at least 2 pixels.
    SelectObject(dc, font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    const int gap = std::max<int>(metrics.tmHeight / 2, 2);
    const int left = client.left + kMargin, room = std::max(1, int(client.right - client.left) - 2 * kMargin);
    std::vector<RECT> places;
    int top = client.top + kMargin;
    // Entry n of the result belongs to paragraph data.first + n, which all users of the rectangles
    // rely on. The loop stops once a paragraph would begin below the client area, so the last
    // rectangle may reach past the bottom.
    for (size_t i = data.first; i < data.page.size() && top < client.bottom; ++i) {
        const WebPageBlock& block = data.page[i];
        RECT place{left, top, left + room, top};
        if (const hvn::gdiplus::DecodedImage* picture = PictureOf(data, block)) {
            const SIZE size = hvn::win::WebPagePictureSize(picture->width, picture->height, room);
            place.right = left + size.cx;
            place.bottom = top + size.cy;
        } else {
            SelectObject(dc, block.heading && bold ? bold : font);
            // DT_CALCRECT draws nothing and only sets the rectangle to the size the wrapped text
            // needs. The other flags have to match those in Paint, or the text drawn would wrap
            // differently from the space measured here.
            DrawTextW(dc, block.text.c_str(), int(block.text.size()), &place,
                      DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_LEFT);
            // Measuring may have narrowed the rectangle to the longest line; it is widened again
            // to the full column. A single word wider than the column keeps its larger width.
            place.right = std::max<LONG>(place.right, left + room);
        }
        places.push_back(place);
        top = place.bottom + gap;
    }
    SelectObject(dc, font);
    return places;
}

// The picture drawn over the window colour where it is not opaque.
void DrawPicture(HDC dc, const RECT& place, const hvn::gdiplus::DecodedImage& picture)
{
    // The pixels are read as 0xAARRGGBB with colours not multiplied by alpha. Each channel is
    // mixed with the window colour and rounded: value 200 at alpha 128 over 255 gives (200 * 128 +
    // 255 * 127 + 127) / 255 = 227.
    const COLORREF window = GetSysColor(COLOR_WINDOW);
    const uint32_t under[3] = {GetRValue(window), GetGValue(window), GetBValue(window)};
    std::vector<uint32_t> bits(picture.pixels.size());
    for (size_t i = 0; i < bits.size(); ++i) {
        const uint32_t p = picture.pixels[i], alpha = p >> 24;
        uint32_t out = 0;
        for (int c = 0; c < 3; ++c) {
            const uint32_t value = (p >> (16 - 8 * c)) & 0xFF;
            // The shifts 16, 8 and 0 match the order red, green, blue in `under`.
            out |= ((value * alpha + under[c] * (255 - alpha) + 127) / 255) << (16 - 8 * c);
        }
        bits[i] = out;
    }
    const BITMAPINFO info = TopDownInfo32(int(picture.width), int(picture.height));
    // Stretches the full picture into the place Layout worked out, which is smaller than the
    // picture when it is wider than the column.
    StretchDIBits(dc, place.left, place.top, place.right - place.left, place.bottom - place.top, 0, 0,
                  int(picture.width), int(picture.height), bits.data(), &info, DIB_RGB_COLORS, SRCCOPY);
}

// Fills the background itself, because WM_ERASEBKGND reports the erasing as done without drawing
// anything. The rectangles come from Layout, and each is matched with its paragraph by adding
// data.first.
void Paint(HWND hwnd, const BrowserData& data)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT client{};
    GetClientRect(hwnd, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
    auto* font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    HFONT bold = BoldOf(font);
    HGDIOBJ previous = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    const std::vector<RECT> places = Layout(dc, client, data, font, bold);
    for (size_t n = 0; n < places.size(); ++n) {
        const size_t i = data.first + n;
        const WebPageBlock& block = data.page[i];
        RECT line = places[n];
        if (const hvn::gdiplus::DecodedImage* picture = PictureOf(data, block)) {
            DrawPicture(dc, line, *picture);
            continue;
        }
        SelectObject(dc, block.heading && bold ? bold : font);
        SetTextColor(dc, GetSysColor(WholeLink(data, i) ? COLOR_HOTLIGHT : COLOR_WINDOWTEXT));
        DrawTextW(dc, block.text.c_str(), int(block.text.size()), &line, DT_WORDBREAK | DT_NOPREFIX | DT_LEFT);
    }
    // The old font goes back in before the bold one is deleted, since a GDI object must not be
    // deleted while it is selected into a device context.
    SelectObject(dc, previous);
    if (bold)
        DeleteObject(bold);
    EndPaint(hwnd, &ps);
}

// The character of a paragraph drawn word-wrapped `width` wide at a point of it (relative
// to its top left), npos when the point lies past the end of a line.
size_t CharacterAt(HDC dc, const std::wstring& text, int width, POINT at, int lineHeight)
{
    // Width in pixels of `count` characters from `from`, in the font now selected. The caller must
    // therefore select the paragraph's own font, bold for a heading, beforehand.
    const auto extent = [&](size_t from, size_t count) {
        SIZE size{};
        GetTextExtentPoint32W(dc, text.c_str() + from, int(count), &size);
        return int(size.cx);
    };
    // Repeats the word wrapping line by line until it reaches the line that holds the point. Lines
    // are `lineHeight` apart, so with a height of 16 a point at y = 20 falls in the second line.
    size_t start = 0;
    for (int top = 0; start < text.size(); top += lineHeight) {
        // The line: as many words as fit, at least one.
        size_t end = start, next = start;
        while (next < text.size()) {
            size_t word = text.find(L' ', next);
            word = word == std::wstring::npos ? text.size() : word;
            // The test is skipped for the first word, so a word wider than the window still makes
            // a line of its own and the outer loop always moves on.
            if (end > start && extent(start, word - start) > width)
                break;
            end = word;
            next = word < text.size() ? word + 1 : word;
        }
        if (at.y < top + lineHeight) {
            // Measured from the line's start each time rather than by adding up single characters,
            // so the widths are those of the text as a run.
            for (size_t i = start; i < end; ++i)
                if (at.x < extent(start, i + 1 - start))
                    return i;
            return std::wstring::npos;
        }
        start = next;
    }
    return std::wstring::npos;
}

// The link under a point of the window, null when there is none.
const hvn::win::WebPageLink* LinkAt(HWND hwnd, const BrowserData& data, POINT point)
{
    // Saves the layout work on a page without links; WM_SETCURSOR asks again at each mouse
    // movement.
    if (data.links.empty())
        return nullptr;
    RECT client{};
    GetClientRect(hwnd, &client);
    HDC dc = GetDC(hwnd);
    auto* font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    HFONT bold = BoldOf(font);
    HGDIOBJ previous = SelectObject(dc, font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    // The same column width as `room` in Layout. It is not taken from the rectangle, which an
    // overlong word can widen.
    const int width = std::max(1, int(client.right - client.left) - 2 * kMargin);
    const hvn::win::WebPageLink* found = nullptr;
    const std::vector<RECT> places = Layout(dc, client, data, font, bold);
    // The rectangles run downwards, so the search can stop at the first one that begins below the
    // point. A point in the gap between two paragraphs matches neither.
    for (size_t n = 0; n < places.size() && point.y >= places[n].top; ++n) {
        const size_t i = data.first + n;
        const WebPageBlock& block = data.page[i];
        if (point.y < places[n].bottom) {
            if (PictureOf(data, block))
                break;
            SelectObject(dc, block.heading && bold ? bold : font);
            const size_t at = CharacterAt(dc, block.text, width,
                                          POINT{point.x - places[n].left, point.y - places[n].top},
                                          std::max<int>(1, metrics.tmHeight));
            // The result points into data.links, so a caller that may load another page has to
            // copy it first.
            for (const hvn::win::WebPageLink& link : data.links)
                if (link.block == i && at != std::wstring::npos && at >= link.start && at < link.end)
                    found = &link;
            break;
        }
    }
    SelectObject(dc, previous);
    if (bold)
        DeleteObject(bold);
    ReleaseDC(hwnd, dc);
    return found;
}

// Where a link of the page at `url` leads: the same page at an anchor, another page beside
// it, or an address outside (returned with `outside` set).
std::wstring LinkTarget(const std::wstring& url, const std::wstring& href, bool& outside)
{
    outside = false;
    // The page's address without its anchor; every relative form below is built on it.
    std::wstring page = url.substr(0, url.find(L'#'));
    if (href.empty())
        return page;
    if (href[0] == L'#')
        return page + href;
    const size_t colon = href.find(L':');
    // A scheme such as "mailto:" or "https:" counts as outside. The colon must come before any
    // slash, so "a/b:c" stays a path, and must not be the second character, so "C:" is not taken
    // for a scheme.
    if (colon != std::wstring::npos && colon > 1 && href.find(L'/') > colon && !StartsWithNoCase(href, L"file:")) {
        outside = true;
        return href;
    }
    if (StartsWithNoCase(href, L"file://") || href[0] == L'/')
        return StartsWithNoCase(href, L"file://") ? href : L"file://" + href;
    // Beside the page: its folder, with "../" taking one folder off.
    std::wstring folder = page.substr(0, page.rfind(L'/'));
    std::wstring rest = href;
    while (rest.rfind(L"../", 0) == 0 && folder.size() > 7) {
        folder.erase(folder.rfind(L'/'));
        rest.erase(0, 3);
    }
    while (rest.rfind(L"./", 0) == 0)
        rest.erase(0, 2);
    return folder + L"/" + rest;
}

// Shows the page at data.url: its paragraphs, links and the pictures that can be read
// beside it (an outside address is no picture of this window's).
void Load(BrowserData& data)
{
    // Comes first because the loop below finds the picture addresses in the new paragraphs and
    // resolves them against the same data.url.
    data.page = PageFor(data.url, data.first, data.links);
    data.pictures.clear();
    for (const WebPageBlock& block : data.page) {
        // A picture shown several times is decoded once; the map is keyed by the address as
        // written in the page, which is also what PictureOf looks up.
        if (block.picture.empty() || data.pictures.count(block.picture))
            continue;
        bool outside = false;
        const std::wstring target = LinkTarget(data.url, block.picture, outside);
        if (outside || !StartsWithNoCase(target, L"file://"))
            continue;
        const std::wstring path = target.substr(7, target.find(L'#') == std::wstring::npos ? std::wstring::npos
                                                                                          : target.find(L'#') - 7);
        std::string bytes;
        // The path is tried as written before it is decoded, as PageFor does for pages.
        if (!ReadPageFile(path, bytes, kLargestPicture) && !ReadPageFile(PercentDecoded(path), bytes, kLargestPicture))
            continue;
        hvn::gdiplus::DecodedImage picture;
        // A picture of no width or height is left out, so WebPagePictureSize and the drawing get
        // real sizes and the alt text is shown instead.
        if (hvn::gdiplus::DecodeImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), picture) &&
            picture.width > 0 && picture.height > 0)
            data.pictures.emplace(block.picture, std::move(picture));
    }
}

// Declared ahead because Follow needs it before g_pageWindow is defined.
bool IsPageWindow(HWND window);

// Follows a link: a page of its own in this window (the program's own page window renames
// itself after it), an outside address to the desktop.
void Follow(HWND hwnd, BrowserData& data, const hvn::win::WebPageLink& link)
{
    bool outside = false;
    const std::wstring target = LinkTarget(data.url, link.href, outside);
    if (outside) {
        if (OutsideOpener())
            OutsideOpener()(target);
        else
            ShellExecuteW(hwnd, L"open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
        return;
    }
    // Inside the help window the page is opened through ShowHelpPageWindow, which also sets the
    // title. That call navigates this very browser and replaces `data`'s contents. When it returns
    // null because the file could not be read, the address is loaded here instead.
    if (IsPageWindow(GetParent(hwnd)) && StartsWithNoCase(target, L"file://") &&
        hvn::win::ShowHelpPageWindow(target.substr(7)))
        return;
    data.url = target;
    Load(data);
    // The window's text holds its address, as it did at creation, where WM_NCCREATE takes the
    // address from it.
    SetWindowTextW(hwnd, target.c_str());
    InvalidateRect(hwnd, nullptr, FALSE);
}

BrowserData* DataOfWindow(HWND hwnd)
{
    return reinterpret_cast<BrowserData*>(GetWindowLongPtrW(hwnd, 0));
}

// The program's own page window while it is open (ShowHelpPageWindow).
HWND g_pageWindow = nullptr;

bool IsPageWindow(HWND window)
{
    return window && window == g_pageWindow;
}

// Moves the top by `by` paragraphs, never past the first or the last.
void Scroll(HWND hwnd, BrowserData& data, long by)
{
    // An empty page has 0 as its only valid top, which keeps the clamp's bounds in order.
    const long last = data.page.empty() ? 0 : long(data.page.size()) - 1;
    const size_t first = size_t(std::clamp(long(data.first) + by, 0L, last));
    // Nothing is redrawn when the top stays where it was, as with Up on the first paragraph.
    if (first != data.first) {
        data.first = first;
        InvalidateRect(hwnd, nullptr, FALSE);
    }
}

LRESULT BrowserProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_NCCREATE: {
        // The window's text at creation is the address to show. The page is loaded before the
        // pointer is stored, and the break lets DefWindowProcW carry on with the creation.
        auto* data = new BrowserData;
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        if (create && create->lpszName) {
            data->url = create->lpszName;
            Load(*data);
        }
        SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(data));
        break;
    }
    case WM_NCDESTROY:
        delete DataOfWindow(hwnd);
        // Cleared after the delete so that DataOfWindow gives null, not a dangling pointer, to
        // anything that still asks.
        SetWindowLongPtrW(hwnd, 0, 0);
        break;
    case WM_ERASEBKGND:
        return 1; // the paint fills all of it
    case WM_PAINT:
        if (BrowserData* data = DataOfWindow(hwnd)) {
            Paint(hwnd, *data);
            return 0;
        }
        break;
    case WM_SIZE:
        // The lines wrap anew at another width.
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    // The wheel delta is positive when turned away from the user, hence the minus sign: 120 gives
    // -3 * 120 / 120 = -3, three paragraphs up. A delta of 40 moves one.
    case WM_MOUSEWHEEL:
        // A notch moves three paragraphs; the page's own: a window under it never hears it.
        if (BrowserData* data = DataOfWindow(hwnd))
            Scroll(hwnd, *data, -3 * GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA);
        return 0;
    // Taken and ignored, as the text wraps to the window and does not scroll sideways.
    case WM_MOUSEHWHEEL:
        return 0;
    case WM_LBUTTONDOWN:
        SetFocus(hwnd);
        if (BrowserData* data = DataOfWindow(hwnd))
            if (const hvn::win::WebPageLink* link =
                    LinkAt(hwnd, *data, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)})) {
                const hvn::win::WebPageLink followed = *link; // the page it lives in may go
                Follow(hwnd, *data, followed);
            }
        return 0;
    case WM_SETCURSOR:
        if (BrowserData* data = DataOfWindow(hwnd)) {
            POINT at{};
            GetCursorPos(&at);
            ScreenToClient(hwnd, &at);
            // TRUE tells Windows that the cursor is set; passing the message on would let the
            // default handling put the class cursor back.
            SetCursor(LoadCursorW(nullptr, LinkAt(hwnd, *data, at) ? IDC_HAND : IDC_ARROW));
            return TRUE;
        }
        break;
    case WM_GETDLGCODE:
        // Lets the arrow keys reach this window inside a dialog, where they would otherwise move
        // the focus.
        return DLGC_WANTARROWS;
    case WM_KEYDOWN:
        if (BrowserData* data = DataOfWindow(hwnd)) {
            // The number of paragraphs is at least as far as any scroll can go, so Home and End
            // pass it either way and leave the exact stop to Scroll. End puts the last paragraph
            // at the window's top.
            const long all = long(data->page.size());
            switch (wParam) {
            case VK_UP: Scroll(hwnd, *data, -1); return 0;
            case VK_DOWN: Scroll(hwnd, *data, 1); return 0;
            case VK_PRIOR: Scroll(hwnd, *data, -5); return 0;
            case VK_NEXT: Scroll(hwnd, *data, 5); return 0;
            case VK_HOME: Scroll(hwnd, *data, -all); return 0;
            case VK_END: Scroll(hwnd, *data, all); return 0;
            case VK_ESCAPE:
                // Escape closes the program's own page window, as it closes a dialog.
                if (IsPageWindow(GetParent(hwnd)))
                    PostMessageW(GetParent(hwnd), WM_CLOSE, 0, 0);
                return 0;
            default: break;
            }
        }
        break;
    default:
        break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// The entry check of the public functions, which may be handed any window. The class is compared
// before the extra bytes are read, because in a window of another class they would not hold a
// BrowserData pointer.
BrowserData* DataOf(HWND browser)
{
    if (!browser || !IsWindow(browser))
        return nullptr;
    wchar_t name[64] = {};
    GetClassNameW(browser, name, 64);
    if (std::wstring(name) != WC_WEBBROWSERW)
        return nullptr;
    return DataOfWindow(browser);
}

// ---- the HTML reader

bool IsSpace(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r' || c == L'\f';
}

// Tags that start and end a paragraph.
bool IsBlockTag(const std::wstring& name)
{
    // The names are compared in lower case, which is how HtmlTextBlocks passes them. Table cells
    // are not listed, so the cells of a row share one paragraph.
    static const wchar_t* const blocks[] = {L"p",       L"div",     L"br",     L"li",     L"ul",   L"ol",
                                            L"tr",      L"table",   L"hr",     L"pre",    L"dl",   L"dt",
                                            L"dd",      L"section", L"article", L"header", L"footer", L"nav",
                                            L"main",    L"aside",   L"blockquote", L"address", L"form", L"body",
                                            L"html",    L"caption", L"figure", L"figcaption"};
    return std::any_of(std::begin(blocks), std::end(blocks), [&name](const wchar_t* block) { return name == block; });
}

bool IsHeadingTag(const std::wstring& name)
{
    // The digit range keeps "hr" from counting as a heading.
    return name.size() == 2 && name[0] == L'h' && name[1] >= L'1' && name[1] <= L'6';
}

// Tags whose content is not shown.
bool IsHiddenTag(const std::wstring& name)
{
    return name == L"head" || name == L"script" || name == L"style" || name == L"title" || name == L"template";
}

// "&amp;", "&#233;", "&#xE9;" and the few names pages use; an unknown one stays as written.
size_t DecodeEntity(std::wstring_view html, size_t at, std::wstring& out)
{
    // Appends the decoded character to `out` and returns where reading goes on. On failure only
    // the '&' is written and reading resumes right after it, so the rest of an unknown entity
    // appears as ordinary text.
    const size_t end = html.find(L';', at);
    // A semicolon further off than any entity handled here belongs to the text, not to this '&'.
    // The longest number, "&#x10FFFF;", has it 9 characters on.
    if (end == std::wstring_view::npos || end - at > 10) {
        out += L'&';
        return at + 1;
    }
    const std::wstring_view name = html.substr(at + 1, end - at - 1);
    static const std::pair<const wchar_t*, wchar_t> named[] = {
        {L"amp", L'&'},   {L"lt", L'<'},     {L"gt", L'>'},     {L"quot", L'"'},    {L"apos", L'\''},
        {L"nbsp", L' '},  {L"copy", 0xA9},   {L"reg", 0xAE},    {L"ndash", 0x2013}, {L"mdash", 0x2014},
        {L"hellip", 0x2026}, {L"laquo", 0xAB}, {L"raquo", 0xBB}, {L"bull", 0x2022}, {L"rarr", 0x2192}};
    if (!name.empty() && name[0] == L'#') {
        uint32_t code = 0;
        const bool hex = name.size() > 1 && (name[1] == L'x' || name[1] == L'X');
        const std::wstring_view digits = name.substr(hex ? 2 : 1);
        bool valid = !digits.empty();
        for (wchar_t c : digits) {
            const int digit = hex ? HexDigit(c) : (c >= L'0' && c <= L'9' ? c - L'0' : -1);
            // The range is tested before each multiplication, so `code` cannot overflow 32 bits
            // however many digits follow.
            if (digit < 0 || code > 0x10FFFF) {
                valid = false;
                break;
            }
            code = code * (hex ? 16 : 10) + uint32_t(digit);
        }
        // Zero, surrogate values and numbers beyond Unicode are not characters, and such an entity
        // stays as written.
        if (valid && code > 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF)) {
            if (code > 0xFFFF && sizeof(wchar_t) == 2) {
                // Where wchar_t has 16 bits, a higher character needs a surrogate pair: 0x1F600
                // less 0x10000 is 0xF600, which gives 0xD83D and 0xDE00.
                code -= 0x10000;
                out += wchar_t(0xD800 + (code >> 10));
                out += wchar_t(0xDC00 + (code & 0x3FF));
            } else {
                out += wchar_t(code);
            }
            return end + 1;
        }
    } else {
        for (const auto& [word, character] : named)
            if (name == word) {
                out += character;
                return end + 1;
            }
    }
    out += L'&';
    return at + 1;
}

// The value of a tag's attribute (quoted or not, entities decoded), empty when it has none.
std::wstring AttributeOf(std::wstring_view tag, std::wstring_view attribute)
{
    size_t at = 0;
    // Goes from one '=' to the next, reading the name backwards and the value forwards from it.
    // The first attribute of the wanted name wins.
    while ((at = tag.find(L'=', at)) != std::wstring_view::npos) {
        size_t nameEnd = at;
        while (nameEnd > 0 && IsSpace(tag[nameEnd - 1]))
            --nameEnd;
        size_t nameStart = nameEnd;
        // The hyphen is part of a name, so "data-src" is read whole and not mistaken for "src".
        while (nameStart > 0 && (std::iswalnum(tag[nameStart - 1]) || tag[nameStart - 1] == L'-'))
            --nameStart;
        size_t value = at + 1;
        while (value < tag.size() && IsSpace(tag[value]))
            ++value;
        size_t valueEnd = value;
        const wchar_t quote = value < tag.size() && (tag[value] == L'"' || tag[value] == L'\'') ? tag[value] : 0;
        if (quote) {
            ++value;
            valueEnd = tag.find(quote, value);
            // A value whose quote is never closed runs to the end of the tag.
            if (valueEnd == std::wstring_view::npos)
                valueEnd = tag.size();
        } else {
            while (valueEnd < tag.size() && !IsSpace(tag[valueEnd]) && tag[valueEnd] != L'>')
                ++valueEnd;
        }
        const std::wstring_view name = tag.substr(nameStart, nameEnd - nameStart);
        if (name.size() == attribute.size() && StartsWithNoCase(name, attribute)) {
            const std::wstring_view raw = tag.substr(value, valueEnd - value);
            std::wstring decoded;
            for (size_t i = 0; i < raw.size();)
                if (raw[i] == L'&')
                    i = DecodeEntity(raw, i, decoded);
                else
                    decoded += raw[i++];
            return decoded;
        }
        // Goes on behind the value, so an '=' inside it, as in "a.html?b=c", does not pass for
        // another attribute.
        at = valueEnd;
    }
    return {};
}

} // namespace

namespace hvn::win {

// Reads the HTML once from front to back without building a tree. Text gathers in `text` until a
// tag that ends a paragraph flushes it through endBlock. Unknown tags are dropped and their
// content kept. With `links` null the paragraphs come out the same and no links are recorded.
std::vector<WebPageBlock> HtmlTextBlocks(std::wstring_view html, std::vector<WebPageLink>* links)
{
    std::vector<WebPageBlock> blocks;
    std::wstring text;
    bool heading = false, space = false;
    // The link being read: its address, and where its text began (npos: none yet).
    std::wstring href;
    size_t linkStart = std::wstring::npos;
    const auto endLink = [&] {
        // blocks.size() is the index the current paragraph will get when it is pushed, so a link
        // must be recorded before its paragraph. A link without visible text is not recorded.
        if (links && !href.empty() && linkStart != std::wstring::npos && linkStart < text.size())
            links->push_back(WebPageLink{blocks.size(), linkStart, text.size(), href});
        linkStart = std::wstring::npos;
    };
    const auto endBlock = [&] {
        while (!text.empty() && text.back() == L' ')
            text.pop_back();
        // A link that goes on past the paragraph's end starts again in the next one.
        const bool open = !href.empty();
        // Has to run while `text` is still whole and not yet pushed. `href` survives it, so the
        // next visible character opens the link's second part.
        endLink();
        if (!text.empty())
            blocks.push_back(WebPageBlock{text, heading});
        if (!open)
            href.clear();
        text.clear();
        space = false;
    };
    const auto addCharacter = [&](wchar_t c) {
        if (IsSpace(c)) {
            // White space is only noted here and written before the next visible character. Runs
            // shrink to one space, and space at a paragraph's start or end is lost: " a \n b "
            // becomes "a b".
            space = !text.empty();
            return;
        }
        if (space)
            text += L' ';
        space = false;
        // Set after the pending space is written, so a link's range starts at its first visible
        // character.
        if (!href.empty() && linkStart == std::wstring::npos)
            linkStart = text.size();
        text += c;
    };
    size_t i = 0;
    while (i < html.size()) {
        const wchar_t c = html[i];
        if (c == L'&') {
            std::wstring decoded;
            i = DecodeEntity(html, i, decoded);
            // Decoded characters take the same way as typed ones, so "&nbsp;" merges with the
            // spaces around it, and "&lt;" is text that cannot open a tag.
            for (wchar_t d : decoded)
                addCharacter(d);
            continue;
        }
        // A '<' followed by anything else is plain text, so "a < b" is shown as written.
        const bool tagStart = c == L'<' && i + 1 < html.size() &&
                              (std::iswalpha(html[i + 1]) || html[i + 1] == L'/' || html[i + 1] == L'!' ||
                               html[i + 1] == L'?');
        if (!tagStart) {
            addCharacter(c);
            ++i;
            continue;
        }
        // Handled before the general tag scan, because a comment may hold '>' and unpaired quotes.
        // One that is never closed hides the rest of the page.
        if (html.substr(i, 4) == L"<!--") {
            const size_t end = html.find(L"-->", i + 4);
            i = end == std::wstring_view::npos ? html.size() : end + 3;
            continue;
        }
        // The tag's end, past quoted attribute values.
        size_t end = i + 1;
        // Holds the quote character now open, so the '>' in title="x > y" does not end the tag.
        wchar_t quote = 0;
        for (; end < html.size(); ++end) {
            const wchar_t t = html[end];
            if (quote) {
                if (t == quote)
                    quote = 0;
            } else if (t == L'"' || t == L'\'') {
                quote = t;
            } else if (t == L'>') {
                break;
            }
        }
        const bool closing = html[i + 1] == L'/';
        const size_t tagBegin = i;
        std::wstring name;
        // For a doctype or a closing tag's odd forms the name may stay empty; it then matches no
        // branch below and the tag is skipped.
        for (size_t n = i + (closing ? 2 : 1); n < end && std::iswalnum(html[n]); ++n)
            name += wchar_t(std::towlower(html[n]));
        // Moved past the tag before the branches, which use `i` as the tag's end when they cut out
        // its text for AttributeOf.
        i = end < html.size() ? end + 1 : html.size();
        if (!closing && IsHiddenTag(name)) {
            // Everything up to the matching close is skipped.
            const std::wstring close = L"</" + name;
            size_t at = i;
            for (;;) {
                // Inside a hidden element only closing tags are looked at, so a '<' in a script is
                // not read as markup. Without the right one the rest of the page is skipped.
                at = html.find(L"</", at);
                if (at == std::wstring_view::npos || StartsWithNoCase(html.substr(at), close))
                    break;
                at += 2;
            }
            if (at == std::wstring_view::npos) {
                i = html.size();
            } else {
                const size_t after = html.find(L'>', at);
                i = after == std::wstring_view::npos ? html.size() : after + 1;
            }
            continue;
        }
        if (name == L"img" && !closing) {
            // A paragraph of its own, its alt text kept for where the picture cannot be read.
            const std::wstring_view tag = html.substr(tagBegin, i - tagBegin);
            std::wstring source = AttributeOf(tag, L"src");
            if (!source.empty()) {
                endBlock();
                // The alt text goes through this same reader to have its white space collapsed,
                // and only its first paragraph is kept.
                const std::vector<WebPageBlock> alt = HtmlTextBlocks(AttributeOf(tag, L"alt"));
                blocks.push_back(WebPageBlock{alt.empty() ? std::wstring() : alt.front().text, false, std::move(source)});
            }
        } else if (name == L"a") {
            // Records the link read so far under its own address before `href` changes. A new link
            // thus also ends one that was never closed, and an `a` tag without an address starts
            // none.
            endLink();
            href = closing ? std::wstring() : AttributeOf(html.substr(tagBegin, i - tagBegin), L"href");
        } else if (IsHeadingTag(name)) {
            // Flushed before `heading` changes, so the text in front of the tag keeps the style it
            // was read with.
            endBlock();
            heading = !closing;
        } else if (IsBlockTag(name)) {
            endBlock();
            if (name == L"li" && !closing)
                text = L"\u2022 ";
        }
    }
    // Text after the last paragraph tag would be lost without this flush.
    endBlock();
    return blocks;
}

void RegisterWebBrowserClass()
{
    static std::once_flag once;
    // May be called any number of times; only the first call registers. CS_GLOBALCLASS makes the
    // class available to all modules of the process.
    std::call_once(once, [] { detail::RegisterControlClass(WC_WEBBROWSERW, BrowserProc, CS_GLOBALCLASS); });
}

// False means only that the window is not a browser. An unreadable address still returns true, and
// the page then shows the address. The window's text is left alone, so ShowHelpPageWindow sets it
// separately.
bool WebBrowserNavigate(HWND browser, const std::wstring& url)
{
    BrowserData* data = DataOf(browser);
    if (!data)
        return false;
    data->url = url;
    Load(*data);
    InvalidateRect(browser, nullptr, FALSE);
    return true;
}

std::wstring WebBrowserUrl(HWND browser)
{
    BrowserData* data = DataOf(browser);
    // Any other window gives an empty address, the same as a browser that has not been given one.
    return data ? data->url : std::wstring();
}

std::vector<WebPageBlock> WebBrowserPage(HWND browser)
{
    BrowserData* data = DataOf(browser);
    return data ? data->page : std::vector<WebPageBlock>();
}

std::vector<WebPageLink> WebBrowserLinks(HWND browser)
{
    BrowserData* data = DataOf(browser);
    return data ? data->links : std::vector<WebPageLink>();
}

void SetOutsideLinkOpener(std::function<void(const std::wstring& address)> opener)
{
    // Replaces the previous opener; an empty function brings ShellExecuteW back.
    OutsideOpener() = std::move(opener);
}

SIZE WebPagePictureSize(uint32_t width, uint32_t height, int room)
{
    // At least 1, which also means a width that reaches the division below is above zero.
    room = std::max(room, 1);
    if (width <= uint32_t(room))
        return SIZE{LONG(width), LONG(height)};
    // Scales the height in the same proportion, rounded to nearest, in 64 bits so the product
    // cannot overflow: 800 by 600 in a room of 400 gives (240000 + 400) / 800 = 300. A very flat
    // picture keeps a height of 1.
    const uint64_t scaled = (uint64_t(height) * uint64_t(room) + width / 2) / width;
    return SIZE{room, LONG(std::max<uint64_t>(scaled, 1))};
}

std::vector<RECT> WebBrowserBlockRects(HWND browser)
{
    BrowserData* data = DataOf(browser);
    if (!data)
        return {};
    RECT client{};
    GetClientRect(browser, &client);
    HDC dc = GetDC(browser);
    auto* font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    HFONT bold = BoldOf(font);
    HGDIOBJ previous = SelectObject(dc, font);
    // The same Layout call as in Paint, so these are the places drawn. The first one belongs to
    // the paragraph at WebBrowserTop, not to the page's first.
    std::vector<RECT> places = Layout(dc, client, *data, font, bold);
    SelectObject(dc, previous);
    if (bold)
        DeleteObject(bold);
    ReleaseDC(browser, dc);
    return places;
}

size_t WebBrowserTop(HWND browser)
{
    BrowserData* data = DataOf(browser);
    return data ? data->first : 0;
}

namespace {
constexpr wchar_t kPageWindowClass[] = L"HvnHelpPageWindow";

LRESULT PageWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SIZE:
        // The browser is the only child and fills the client area. The null test covers messages
        // that arrive before it has been created.
        if (HWND browser = GetWindow(hwnd, GW_CHILD))
            MoveWindow(browser, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
        return 0;
    case WM_SETFOCUS:
        // Passes the focus on so that the scroll keys and Escape reach the browser.
        if (HWND browser = GetWindow(hwnd, GW_CHILD))
            SetFocus(browser);
        return 0;
    case WM_NCDESTROY:
        // After this the next ShowHelpPageWindow creates a new window instead of using a dead
        // handle.
        if (g_pageWindow == hwnd)
            g_pageWindow = nullptr;
        break;
    default:
        break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// The text of the page's <title>, empty when it has none.
std::wstring PageTitle(const std::wstring& path)
{
    std::string bytes;
    if (!ReadPageFile(path, bytes))
        return {};
    const std::wstring html = Utf8ToWide(bytes);
    const size_t open = html.find(L"<title>"), close = html.find(L"</title>");
    if (open == std::wstring::npos || close == std::wstring::npos || close < open)
        return {};
    // Skips the 7 characters of "<title>" and reads only what lies between the tags. The tags
    // themselves must stay out, as HtmlTextBlocks hides a title element. Reading it this way
    // decodes entities and collapses line breaks.
    std::vector<WebPageBlock> blocks = HtmlTextBlocks(std::wstring_view(html).substr(open + 7, close - open - 7));
    return blocks.empty() ? std::wstring() : blocks.front().text;
}
} // namespace

HWND ShowHelpPageWindow(const std::wstring& page)
{
    // The file's path without its anchor; `page` keeps the anchor for the address below.
    const std::wstring path = page.substr(0, page.rfind(L'#'));
    std::string bytes;
    // Read only to see that it can be: an unreadable page returns null before any window is opened
    // or changed, and Follow relies on that to load the address itself.
    if (!ReadPageFile(path, bytes))
        return nullptr;
    // The browser's class must exist before the child window is created from it.
    RegisterWebBrowserClass();
    static std::once_flag once;
    std::call_once(once, [] {
        WNDCLASSW type{};
        type.lpfnWndProc = PageWindowProc;
        type.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
        type.lpszClassName = kPageWindowClass;
        RegisterClassW(&type);
    });
    const std::wstring url = L"file://" + page;
    const std::wstring title = PageTitle(path);
    if (!g_pageWindow || !IsWindow(g_pageWindow)) {
        g_pageWindow = CreateWindowExW(0, kPageWindowClass, title.c_str(), WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                       CW_USEDEFAULT, 640, 560, nullptr, nullptr, nullptr, nullptr);
        if (!g_pageWindow)
            return nullptr;
        RECT client{};
        GetClientRect(g_pageWindow, &client);
        // The address is passed as the child's window text, and WM_NCCREATE loads the page from
        // it.
        if (!CreateWindowExW(0, WC_WEBBROWSERW, url.c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0,
                             client.right, client.bottom, g_pageWindow, nullptr, nullptr, nullptr)) {
            // Without its browser the frame is useless; destroying it also clears g_pageWindow
            // through WM_NCDESTROY.
            DestroyWindow(g_pageWindow);
            return nullptr;
        }
    } else {
        SetWindowTextW(g_pageWindow, title.c_str());
        // The help window's page is named by its address, as at its creation.
        const HWND browser = GetWindow(g_pageWindow, GW_CHILD);
        WebBrowserNavigate(browser, url);
        SetWindowTextW(browser, url.c_str());
    }
    ShowWindow(g_pageWindow, SW_SHOWNORMAL);
    SetForegroundWindow(g_pageWindow);
    // Given to the browser directly, so the keys work at once whether the window is new or reused.
    SetFocus(GetWindow(g_pageWindow, GW_CHILD));
    return g_pageWindow;
}

HWND HelpPageWindow()
{
    // Null both before the first page is shown and after the window has been closed.
    return g_pageWindow && IsWindow(g_pageWindow) ? g_pageWindow : nullptr;
}

} // namespace hvn::win
