/*
 * Turns PNG strips into image lists and fills, arranges and updates a toolbar that uses them.
 * FlattenPngStrip paints a strip onto a solid background, AppendPngStrip masks that colour out
 * again while adding the cells to a list, and SetImages hands the lists to the control. The
 * control refers to the bar's lists and caption strings without owning them, so they have to
 * outlive its window. Idle updates enter through WindowProc and ask the window from
 * GetCommandTarget about each button's command. ArrangeInThreeRows rebuilds the buttons already
 * present, so it is called after the bar is filled.
 */
#include "ui/controlkit/toolbars/SimpleToolbar.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

#include "guicontrols/menus/MImageList.h"
#include "platform/gdiplus/ImageDecode.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/modules/Resource.h"

IMPLEMENT_DYNAMIC(CSimpleToolbar, CToolBar)

namespace {

constexpr UINT kSetNotifyWindow = WM_USER + 37; // TB_SETPARENT

// A button's update request sets the button's own state, never the bar window's: the
// generic form would enable or disable the whole bar with each button, leaving it as
// enabled as its last button and deaf to the pointer when that one is greyed.
class ButtonCmdUI : public CCmdUI {
public:
    explicit ButtonCmdUI(CToolBar& bar) : m_bar(bar) {}
    void Enable(BOOL on) override
    {
        // These two record that the state was decided; without the flag, DoUpdate applies its own
        // default when unhandled commands are to be disabled.
        m_bEnabled = on;
        m_bEnableChanged = TRUE;
        // Unchanged states are not set again: each setting repaints the bar.
        if ((m_bar.SendMessage(TB_ISBUTTONENABLED, m_nID) > 0) != (on != FALSE))
            m_bar.SendMessage(TB_ENABLEBUTTON, m_nID, MAKELPARAM(on ? TRUE : FALSE, 0));
    }
    void SetCheck(int check) override
    {
        // The control's check is only on or off, so the indeterminate value 2 shows as checked.
        m_nCheck = check;
        m_bCheckSet = true;
        if ((m_bar.SendMessage(TB_ISBUTTONCHECKED, m_nID) > 0) != (check != 0))
            m_bar.SendMessage(TB_CHECKBUTTON, m_nID, MAKELPARAM(check ? TRUE : FALSE, 0));
    }

private:
    CToolBar& m_bar;
};

} // namespace

namespace ToolbarImages {

namespace {

// The PNG resource decoded by the platform's bounded decoder; false without it.
bool DecodePngResource(UINT pngId, hvn::gdiplus::DecodedImage& image)
{
    const LPCWSTR name = MAKEINTRESOURCEW(pngId);
    const HMODULE module = AfxFindResourceHandle(name, L"PNG");
    // Each step runs only if the one before succeeded, so a missing resource arrives as null bytes
    // and gives false. Resource memory belongs to the module and is not freed here.
    HRSRC found = module ? FindResourceW(module, name, L"PNG") : nullptr;
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const auto* bytes = loaded ? static_cast<const uint8_t*>(LockResource(loaded)) : nullptr;
    return bytes && hvn::gdiplus::DecodePng(bytes, SizeofResource(module, found), image);
}

} // namespace

// The caller owns the returned bitmap and has to delete it. On failure the result is null and size
// is left untouched.
HBITMAP LoadPngBitmap(UINT pngId, SIZE* size)
{
    hvn::gdiplus::DecodedImage image;
    if (!DecodePngResource(pngId, image) || image.width == 0 || image.height == 0)
        return nullptr;
    // A top-down 32-bit picture keeps the alpha.
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = LONG(image.width);
    // The negative height puts the top row first, the order in which the pixels are copied below.
    info.bmiHeader.biHeight = -LONG(image.height);
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap)
        return nullptr;
    // One copy is enough because rows of 32-bit pixels have no padding: 10 pixels take exactly 40
    // bytes.
    std::memcpy(bits, image.pixels.data(), image.pixels.size() * sizeof(uint32_t));
    if (size)
        *size = {LONG(image.width), LONG(image.height)};
    return bitmap;
}

bool LoadPngImageList(CImageList& list, UINT pngId, int cx, int cy, int grow)
{
    // The list is emptied before anything can fail, so a false result leaves no old images behind.
    list.DeleteImageList();
    if (cx <= 0 || cy <= 0)
        return false;
    HBITMAP bitmap = LoadPngBitmap(pngId, nullptr);
    if (!bitmap)
        return false;
    // ImageList_Add cuts the bitmap into cells of width cx, so a 240-pixel strip with cx 24 gives
    // 10 images. It copies them, which is why the bitmap is deleted in either case.
    const bool added = list.Create(cx, cy, ILC_COLOR32 | ILC_MASK, 0, grow) && ImageList_Add(list, bitmap, nullptr) >= 0;
    DeleteObject(bitmap);
    if (!added)
        list.DeleteImageList();
    return added;
}

bool LoadPngImage(CImage& image, UINT pngId)
{
    image.Destroy();
    hvn::gdiplus::DecodedImage decoded;
    if (!DecodePngResource(pngId, decoded) || decoded.width == 0 || decoded.height == 0 ||
        !image.Create(int(decoded.width), int(decoded.height), 32, CImage::createAlphaChannel))
        return false;
    // GetBits points at the top row, and the pitch is negative when the image is stored bottom-up,
    // so rows are copied one at a time by pitch.
    auto* row = static_cast<uint8_t*>(image.GetBits());
    for (uint32_t y = 0; y < decoded.height; ++y, row += image.GetPitch())
        std::memcpy(row, decoded.pixels.data() + size_t(y) * decoded.width, decoded.width * sizeof(uint32_t));
    return true;
}

HBITMAP ExtractImage(CImageList& list, int index)
{
    int cx = 0, cy = 0;
    // An index outside the list gives null before any device context is taken.
    if (!list.GetSafeHandle() || index < 0 || index >= list.GetImageCount() ||
        !ImageList_GetIconSize(list.GetSafeHandle(), &cx, &cy))
        return nullptr;
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, cx, cy);
    const HGDIOBJ previous = SelectObject(dc, bitmap);
    ImageList_Draw(list.GetSafeHandle(), index, dc, 0, 0, ILD_NORMAL);
    // The bitmap has to leave the device context before that is deleted; it then belongs to the
    // caller.
    SelectObject(dc, previous);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return bitmap;
}

HBITMAP FlattenPngStrip(HMODULE module, LPCWSTR name, int size, COLORREF background, bool disabled, int& count,
                        int& height)
{
    // Both outputs are zeroed first and set only once the bitmap exists, so a null result comes
    // with zero counts.
    count = height = 0;
    MImageListAlpha strip(L"PNG");
    if (size <= 0 || !module || !strip.Create(size) || !strip.Add(module, name) || strip.GetItemCount() <= 0)
        return nullptr;
    CDC dc;
    if (!dc.Attach(CreateCompatibleDC(nullptr)))
        return nullptr;
    const int cells = int(strip.GetItemCount()), high = int(strip.GetItemHeight());
    HBITMAP bitmap = CreateBitmap(size * cells, high, 1, 32, nullptr);
    if (bitmap) {
        const HGDIOBJ previous = SelectObject(dc, bitmap);
        // The background goes down before the images so that half-transparent pixels blend with
        // it. Pixels left in exactly this colour are the ones AppendPngStrip later makes
        // transparent.
        dc.FillSolidRect(0, 0, size * cells, high, background);
        for (int i = 0; i < cells; ++i)
            strip.Draw(dc, i, CPoint(i * size, 0), disabled, false);
        SelectObject(dc, previous);
        count = cells;
        height = high;
    }
    // Detaching first leaves the wrapper without a handle, so its destructor does not delete the
    // same context again.
    DeleteDC(dc.Detach());
    return bitmap;
}

int AppendPngStrip(CImageList& list, HMODULE module, LPCWSTR name, int size, COLORREF background, bool disabled,
                   int only)
{
    int count = 0, height = 0;
    HBITMAP bitmap = FlattenPngStrip(module, name, size, background, disabled, count, height);
    if (!bitmap)
        return 0;
    // A negative value takes the whole strip. Otherwise one cell is cut out, and an index past the
    // strip's end adds nothing and returns 0.
    if (only >= 0) {
        HBITMAP cell = only < count ? CreateBitmap(size, height, 1, 32, nullptr) : nullptr;
        if (cell) {
            HDC from = CreateCompatibleDC(nullptr), to = CreateCompatibleDC(nullptr);
            const HGDIOBJ oldFrom = SelectObject(from, bitmap), oldTo = SelectObject(to, cell);
            // Cell 3 of a 24-pixel strip is copied from x 72 to 95.
            BitBlt(to, 0, 0, size, height, from, only * size, 0, SRCCOPY);
            SelectObject(from, oldFrom);
            SelectObject(to, oldTo);
            DeleteDC(from);
            DeleteDC(to);
        }
        DeleteObject(bitmap);
        if (!cell)
            return 0;
        bitmap = cell;
        count = 1;
    }
    int added = 0;
    // A missing list is created with the strip's cell size; an existing one keeps its own size and
    // is appended to.
    if (list.GetSafeHandle() || list.Create(size, height, ILC_COLOR32 | ILC_MASK, count, 1)) {
        // ImageList_AddMasked returns the first new index, not a count, so the number added is the
        // difference: 10 images before and 15 after give 5.
        const int before = list.GetImageCount();
        if (ImageList_AddMasked(list, bitmap, background) >= 0)
            added = list.GetImageCount() - before;
    }
    DeleteObject(bitmap);
    return added;
}

} // namespace ToolbarImages

CSimpleToolbar::~CSimpleToolbar()
{
    // The control points at the captions: it goes first.
    DestroyWindow();
}

void CSimpleToolbar::SetCommandTarget(CWnd* target)
{
    // The handle is kept instead of the object, so GetCommandTarget can test whether the window
    // still exists and fall back to the parent frame once it is gone.
    m_target = target ? target->GetSafeHwnd() : nullptr;
    if (m_hWnd)
        SendMessage(kSetNotifyWindow, reinterpret_cast<WPARAM>(m_target));
}

CWnd* CSimpleToolbar::GetCommandTarget() const
{
    if (m_target && IsWindow(m_target))
        return CWnd::FromHandle(m_target);
    return GetParentFrame();
}

bool CSimpleToolbar::SetImages(LPCWSTR name, int size, COLORREF background)
{
    const HMODULE module = AfxFindResourceHandle(name, L"PNG");
    // Both lists are built in locals, so a failure in either leaves the bar's present images in
    // place.
    CImageList normal, disabled;
    if (!ToolbarImages::AppendPngStrip(normal, module, name, size, background, false) ||
        !ToolbarImages::AppendPngStrip(disabled, module, name, size, background, true))
        return false;
    m_imageSize = size;
    m_background = background;
    m_normal.DeleteImageList();
    m_disabled.DeleteImageList();
    // Ownership moves from the locals to the members. The old lists are already deleted, so the
    // control must be given the new handles by the messages below.
    m_normal.Attach(normal.Detach());
    m_disabled.Attach(disabled.Detach());
    int width = 0, height = 0;
    ImageList_GetIconSize(m_normal, &width, &height);
    SendMessage(TB_SETBITMAPSIZE, 0, MAKELPARAM(width, height));
    SendMessage(TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(m_normal.GetSafeHandle()));
    SendMessage(TB_SETDISABLEDIMAGELIST, 0, reinterpret_cast<LPARAM>(m_disabled.GetSafeHandle()));
    return true;
}

bool CSimpleToolbar::AppendPrintButton(LPCWSTR name, COLORREF background)
{
    const HMODULE module = AfxFindResourceHandle(name, L"PNG");
    // The new cell has to match the images already in the list; 24 applies only when the bar has
    // none.
    const int size = m_normal.GetSafeHandle() ? m_imageSize : 24;
    if (!ToolbarImages::AppendPngStrip(m_normal, module, name, size, background, false, kPrintImage))
        return false;
    // The disabled list gets the same cell because one image index serves both lists.
    ToolbarImages::AppendPngStrip(m_disabled, module, name, size, background, true, kPrintImage);
    // The lists were made anew when the bar had none: the control takes them again.
    SendMessage(TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(m_normal.GetSafeHandle()));
    SendMessage(TB_SETDISABLEDIMAGELIST, 0, reinterpret_cast<LPARAM>(m_disabled.GetSafeHandle()));
    // The appended image is the last one: after ten earlier images the button uses index 10.
    return AddButton(kPrintCommand, m_normal.GetImageCount() - 1);
}

void CSimpleToolbar::SetCommandImages(const std::vector<UINT>& commands)
{
    m_commandImages.clear();
    // A command's image is its position in the vector. emplace keeps the first entry, so a command
    // listed at 0 and again at 2 keeps image 0.
    for (size_t i = 0; i < commands.size(); ++i)
        m_commandImages.emplace(commands[i], int(i));
}

std::wstring CSimpleToolbar::CaptionFor(UINT command, UINT textId)
{
    CString loaded;
    loaded.LoadString(textId ? textId : command);
    std::wstring text = loaded.GetString();
    // A command's own string holds a prompt, a line feed and the short text: "Save the file\nSave"
    // gives "Save". Without a line feed the whole string stays, and an explicit textId is taken as
    // it is.
    if (!textId)
        if (const size_t feed = text.find(L'\n'); feed != std::wstring::npos)
            text.erase(0, feed + 1);
    // The limit matches the buffers of kMaxCaption + 1 characters into which captions are read
    // back below.
    if (text.size() > size_t(kMaxCaption))
        text.resize(size_t(kMaxCaption));
    return text;
}

bool CSimpleToolbar::AddButton(UINT command, int image, UINT textId)
{
    TBBUTTON button{};
    button.idCommand = int(command);
    button.fsState = TBSTATE_ENABLED;
    button.fsStyle = TBSTYLE_BUTTON;
    // A negative image asks for the one registered by SetCommandImages; an unregistered command
    // gets -1, no image.
    if (image < 0) {
        const auto found = m_commandImages.find(command);
        image = found == m_commandImages.end() ? -1 : found->second;
    }
    button.iBitmap = image;
    button.iString = -1;
    if (m_showText) {
        std::wstring caption = CaptionFor(command, textId);
        if (!caption.empty()) {
            // The control receives a pointer into the stored string, so the string must neither
            // move nor change while the button may still use it.
            m_captions.push_back(std::move(caption));
            button.iString = reinterpret_cast<INT_PTR>(m_captions.back().c_str());
        }
    }
    return AddEntry(button);
}

bool CSimpleToolbar::AddSeparator(UINT id)
{
    TBBUTTON separator{};
    separator.idCommand = int(id);
    separator.fsStyle = TBSTYLE_SEP;
    separator.iString = -1;
    return AddEntry(separator);
}

bool CSimpleToolbar::AddEntry(TBBUTTON button)
{
    return m_hWnd && SendMessage(TB_ADDBUTTONSW, 1, reinterpret_cast<LPARAM>(&button)) != 0;
}

int CSimpleToolbar::FitButtonsToCaptions()
{
    if (!m_hWnd)
        return 0;
    const LRESULT packed = SendMessage(TB_GETBUTTONSIZE);
    int width = LOWORD(packed);
    // Only the list style sets the caption beside the image, where it needs width. Otherwise the
    // current width is returned unchanged.
    if (!(GetStyle() & TBSTYLE_LIST) || m_captions.empty())
        return width;
    // The control draws with its own font, the GUI font without one; it pads the image and
    // the caption by three pixels on each side.
    HFONT font = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
    if (!font)
        font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    HDC dc = CreateCompatibleDC(nullptr);
    const HGDIOBJ old = SelectObject(dc, font);
    int widest = 0;
    for (int i = 0; i < GetCount(); ++i) {
        TBBUTTON button{};
        // Separators carry no caption to measure.
        if (!GetButton(i, &button) || (button.fsStyle & TBSTYLE_SEP))
            continue;
        wchar_t text[kMaxCaption + 1] = {};
        TBBUTTONINFOW info{};
        info.cbSize = sizeof info;
        info.dwMask = TBIF_TEXT | TBIF_BYINDEX;
        info.pszText = text;
        info.cchText = kMaxCaption + 1;
        SendMessage(TB_GETBUTTONINFOW, WPARAM(i), reinterpret_cast<LPARAM>(&info));
        SIZE extent{};
        if (text[0] && GetTextExtentPoint32W(dc, text, int(wcslen(text)), &extent))
            widest = std::max<int>(widest, extent.cx);
    }
    SelectObject(dc, old);
    DeleteDC(dc);
    constexpr int kPad = 3;
    // An image of 24 and a widest caption of 60 need 3 + 24 + 3 + 60 + 3 = 93 pixels. The maximum
    // keeps buttons that are already wider from shrinking.
    if (widest > 0)
        width = std::max(width, kPad + m_imageSize + kPad + widest + kPad);
    SendMessage(TB_SETBUTTONSIZE, 0, MAKELPARAM(width, HIWORD(packed)));
    return width;
}

int CSimpleToolbar::ArrangeInThreeRows()
{
    std::vector<TBBUTTON> added;
    for (int i = 0; i < GetCount(); ++i) {
        TBBUTTON button{};
        if (GetButton(i, &button))
            added.push_back(button);
    }
    if (added.empty())
        return 0;
    // Seven buttons get two blanks to make nine, so that each column is full. A bar with no more
    // than kRows buttons stays as it is, in one column. The blanks have no enabled state and
    // cannot be clicked.
    for (UINT filler = kFirstFillerId; added.size() > size_t(kRows) && added.size() % kRows; ++filler) {
        TBBUTTON blank{};
        blank.idCommand = int(filler);
        blank.iBitmap = -1;
        blank.fsStyle = TBSTYLE_BUTTON;
        blank.iString = -1;
        added.push_back(blank);
    }
    const int rows = std::min(int(added.size()), kRows);
    const int columns = (int(added.size()) + rows - 1) / rows;
    std::vector<TBBUTTON> arranged;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            // The control lays buttons out row by row, while their order is meant to run down the
            // columns. Six buttons in three rows become 0 3, 1 4, 2 5.
            const size_t from = size_t(c * rows + r);
            if (from >= added.size())
                continue;
            TBBUTTON button = added[from];
            // Wrap marks of an earlier layout are cleared; then the last button of each row but
            // the bottom one ends its row.
            button.fsState = BYTE(button.fsState & ~TBSTATE_WRAP);
            if (c == columns - 1 && r < rows - 1)
                button.fsState |= TBSTATE_WRAP;
            arranged.push_back(button);
        }
    // The captions stay where the bar keeps them: the buttons are put back with the same ones.
    std::vector<std::wstring> texts;
    // Texts are read before the buttons are deleted, because the control can no longer supply them
    // afterwards. The lookup goes by command id, not by index, since the arranged order differs
    // from the one in the control.
    for (const TBBUTTON& b : arranged) {
        wchar_t text[kMaxCaption + 1] = {};
        TBBUTTONINFOW info{};
        info.cbSize = sizeof info;
        info.dwMask = TBIF_TEXT;
        info.pszText = text;
        info.cchText = kMaxCaption + 1;
        SendMessage(TB_GETBUTTONINFOW, WPARAM(b.idCommand), reinterpret_cast<LPARAM>(&info));
        texts.emplace_back(text);
    }
    while (GetCount() > 0)
        SendMessage(TB_DELETEBUTTON, 0);
    for (size_t i = 0; i < arranged.size(); ++i) {
        TBBUTTON button = arranged[i];
        // The string value read from the control is dropped; a button with text gets a pointer to
        // a newly stored copy.
        button.iString = -1;
        if (!texts[i].empty()) {
            m_captions.push_back(texts[i]);
            button.iString = reinterpret_cast<INT_PTR>(m_captions.back().c_str());
        }
        AddEntry(button);
    }
    return columns;
}

void CSimpleToolbar::UpdateButtons(bool disableIfNoHandler)
{
    ToolbarImages::UpdateToolbarButtons(*this, GetCommandTarget(), disableIfNoHandler);
}

void ToolbarImages::UpdateToolbarButtons(CToolBar& bar, CWnd* target, bool disableIfNoHandler)
{
    if (!target || !bar.m_hWnd)
        return;
    const int count = bar.GetCount();
    for (int i = 0; i < count; ++i) {
        TBBUTTON button{};
        // Separators and entries with id 0 have no command to ask about.
        if (!bar.GetButton(i, &button) || (button.fsStyle & TBSTYLE_SEP) || button.idCommand == 0)
            continue;
        // A new object for each button keeps the flags set by one command's handler from carrying
        // over to the next.
        ButtonCmdUI ui(bar);
        ui.m_nID = UINT(button.idCommand);
        ui.m_nIndex = UINT(i);
        ui.m_nIndexMax = UINT(count);
        ui.m_pOther = &bar;
        ui.DoUpdate(target, disableIfNoHandler ? TRUE : FALSE);
        // A handler may have taken the bar down.
        if (!bar.m_hWnd)
            return;
    }
}

LRESULT CSimpleToolbar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_IDLEUPDATECMDUI) {
        // A hidden bar skips the work. The message ends here in either case, so the base class
        // does not run its own update as well.
        if (GetStyle() & WS_VISIBLE)
            UpdateButtons(wParam != 0);
        return 0;
    }
    return CToolBar::WindowProc(message, wParam, lParam);
}

CSize CSimpleToolbar::CalcFixedLayout(BOOL stretch, BOOL horizontal)
{
    // A floating frame has no row to fill: there the bar keeps its buttons' size.
    return CToolBar::CalcFixedLayout(stretch || (m_fixedLayout && !IsFloating()), horizontal);
}

void CSimpleToolbar::PostNcDestroy()
{
    // The base class finishes first, and nothing touches the object after the delete. m_autoDelete
    // therefore suits only bars made with new that have no other owner.
    CToolBar::PostNcDestroy();
    if (m_autoDelete)
        delete this;
}
