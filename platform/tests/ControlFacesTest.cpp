// The faces of the controls: where a template puts them (in the units of the dialog's
// font), what each draws in the flat look of the system colours, and that a program's own
// colours and focus show; read back as the screen shows them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "ControlGallery.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiText.h"
#include "platform/win/system/SystemFacts.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"

namespace {

constexpr const char* kReference = CORVAN_TEST_DATA "/ControlGallery.png";

class ControlFacesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        hvn::win::ResetInputState();
        dialog = gallery::Open();
        ASSERT_NE(dialog, nullptr);
        hvn::win::PumpMessages();
    }
    void TearDown() override
    {
        if (IsWindow(dialog))
            DestroyWindow(dialog);
        hvn::win::SetScreenDpiForTesting(0);
    }

    hvn::gdiplus::DecodedImage Picture()
    {
        hvn::win::PumpMessages();
        HBITMAP picture = hvn::win::CaptureWindowPicture(dialog);
        hvn::gdiplus::DecodedImage image = gallery::Pixels(picture);
        DeleteObject(picture);
        return image;
    }

    // A control's rectangle in the dialog's client coordinates.
    RECT Place(int id) const
    {
        RECT r{};
        GetWindowRect(GetDlgItem(dialog, id), &r);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
        return r;
    }

    static COLORREF At(const hvn::gdiplus::DecodedImage& image, int x, int y)
    {
        const uint32_t p = image.pixels[size_t(y) * image.width + size_t(x)];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }

    // How many pixels of a rectangle are dark (ink, not face or window colour).
    static int Ink(const hvn::gdiplus::DecodedImage& image, const RECT& r)
    {
        int n = 0;
        for (LONG y = r.top; y < r.bottom; ++y)
            for (LONG x = r.left; x < r.right; ++x) {
                const COLORREF c = At(image, int(x), int(y));
                if (GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 96)
                    ++n;
            }
        return n;
    }

    HWND dialog = nullptr;
};

TEST_F(ControlFacesTest, ControlsStandWhereTheTemplatePutsThemInTheUnitsOfItsFont)
{
    // The dialog's base units are those of its font: a line of it is one vertical unit of 8.
    RECT unit{0, 0, 4, 8};
    MapDialogRect(dialog, &unit);
    HDC dc = GetDC(dialog);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(dialog, WM_GETFONT, 0, 0)));
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(dialog, dc);
    EXPECT_EQ(unit.bottom, tm.tmHeight);
    EXPECT_GT(unit.right, 3);
    struct Case {
        int id;
        RECT units; // left, top, width, height as the template gives them
    } cases[] = {{gallery::kOptions, {7, 4, 96, 62}}, {gallery::kCheck, {14, 16, 80, 10}},
                 {gallery::kName, {154, 6, 90, 12}},  {gallery::kList, {250, 34, 63, 42}},
                 {gallery::kParts, {110, 72, 134, 56}}, {gallery::kTabs, {7, 132, 150, 36}},
                 {IDOK, {206, 176, 50, 14}}};
    for (const Case& c : cases) {
        // Place and size are each turned into pixels, as the dialog manager does.
        RECT want = c.units;
        MapDialogRect(dialog, &want);
        want.right += want.left;
        want.bottom += want.top;
        const RECT have = Place(c.id);
        EXPECT_EQ(have.left, want.left) << c.id;
        EXPECT_EQ(have.top, want.top) << c.id;
        EXPECT_EQ(have.right, want.right) << c.id;
        EXPECT_EQ(have.bottom, want.bottom) << c.id;
    }
    // A drop-down combo keeps the height of its field; the template's is the dropped list's.
    const RECT unitCombo = Place(gallery::kUnit);
    EXPECT_LT(unitCombo.bottom - unitCombo.top, unit.bottom * 3);
}

TEST_F(ControlFacesTest, DialogsGrowWithTheScreensResolution)
{
    const RECT normal = Place(IDOK);
    hvn::win::SetScreenDpiForTesting(144);
    HWND large = gallery::Open();
    ASSERT_NE(large, nullptr);
    RECT big{};
    GetWindowRect(GetDlgItem(large, IDOK), &big);
    DestroyWindow(large);
    const double ratio = double(big.right - big.left) / double(normal.right - normal.left);
    EXPECT_GT(ratio, 1.3);
    EXPECT_LT(ratio, 1.7);
}

TEST_F(ControlFacesTest, FacesShowTheirStateInTheSystemColours)
{
    hvn::gdiplus::DecodedImage image = Picture();
    ASSERT_FALSE(image.pixels.empty());
    const RECT ok = Place(IDOK), cancel = Place(IDCANCEL);
    EXPECT_EQ(At(image, ok.left, (ok.top + ok.bottom) / 2), GetSysColor(COLOR_HIGHLIGHT)) << "the default button";
    EXPECT_EQ(At(image, cancel.left, (cancel.top + cancel.bottom) / 2), GetSysColor(COLOR_3DDKSHADOW));
    EXPECT_EQ(At(image, (ok.left + ok.right) / 2, ok.top + 2), GetSysColor(COLOR_BTNFACE));
    // The check mark and the radio dot are ink in their boxes; the empty radio has none.
    const RECT check = Place(gallery::kCheck), first = Place(gallery::kFirst), second = Place(gallery::kSecond);
    const int box = check.bottom - check.top;
    auto markOf = [&](const RECT& r) { return RECT{r.left + 3, r.top + 3, r.left + box - 3, r.bottom - 3}; };
    EXPECT_GT(Ink(image, markOf(check)), 4);
    EXPECT_GT(Ink(image, markOf(first)), 4);
    EXPECT_EQ(Ink(image, markOf(second)), 0);
    // The edit's field is the window colour, the list box's chosen item the highlight.
    const RECT name = Place(gallery::kName);
    EXPECT_EQ(At(image, name.right - 3, (name.top + name.bottom) / 2), GetSysColor(COLOR_WINDOW));
    RECT item{};
    SendDlgItemMessageW(dialog, gallery::kList, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&item));
    MapWindowPoints(GetDlgItem(dialog, gallery::kList), dialog, reinterpret_cast<POINT*>(&item), 2);
    EXPECT_EQ(At(image, item.right - 4, (item.top + item.bottom) / 2), GetSysColor(COLOR_HIGHLIGHT));
    // The progress bar is filled to its position (40 of 100).
    const RECT progress = Place(gallery::kProgress);
    const int width = progress.right - progress.left, mid = (progress.top + progress.bottom) / 2;
    EXPECT_EQ(At(image, progress.left + width / 5, mid), GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(At(image, progress.left + width * 4 / 5, mid), GetSysColor(COLOR_3DLIGHT));
    // The group box's frame runs through the middle of its label's line.
    const RECT options = Place(gallery::kOptions);
    EXPECT_EQ(At(image, options.left, (options.top + options.bottom) / 2), GetSysColor(COLOR_BTNSHADOW));

    // Checked and unchecked again: the mark goes.
    CheckDlgButton(dialog, gallery::kCheck, BST_UNCHECKED);
    image = Picture();
    EXPECT_EQ(Ink(image, markOf(check)), 0);
}

TEST_F(ControlFacesTest, FocusShowsWhereTheKeysGo)
{
    // The first tab stop has the focus: its label is outlined with dots.
    ASSERT_EQ(GetFocus(), GetDlgItem(dialog, gallery::kCheck));
    hvn::gdiplus::DecodedImage before = Picture();
    SetFocus(GetDlgItem(dialog, IDCANCEL));
    hvn::gdiplus::DecodedImage after = Picture();
    const RECT check = Place(gallery::kCheck), cancel = Place(IDCANCEL);
    auto changed = [&](const RECT& r) {
        int n = 0;
        for (LONG y = r.top; y < r.bottom; ++y)
            for (LONG x = r.left; x < r.right; ++x)
                n += At(before, int(x), int(y)) != At(after, int(x), int(y));
        return n;
    };
    EXPECT_GT(changed(check), 10) << "the check box's focus outline went";
    EXPECT_GT(changed(cancel), 10) << "the button's came";
    // A focused edit shows its caret and, after the dialog's Tab, its whole text selected.
    SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, gallery::kName)), TRUE);
    const hvn::gdiplus::DecodedImage selected = Picture();
    const RECT name = Place(gallery::kName);
    int lit = 0;
    for (LONG x = name.left; x < name.right; ++x)
        lit += At(selected, int(x), (name.top + name.bottom) / 2) == GetSysColor(COLOR_HIGHLIGHT);
    EXPECT_GT(lit, 10);
}

// The parent's WM_CTLCOLOR answer paints the control; without one the system's colours do.
HBRUSH g_fieldBrush = nullptr;
WNDPROC g_galleryProc = nullptr;

LRESULT CALLBACK_Colouring(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CTLCOLOREDIT && g_fieldBrush && GetDlgCtrlID(reinterpret_cast<HWND>(lParam)) == gallery::kName) {
        SetTextColor(reinterpret_cast<HDC>(wParam), RGB(0, 0, 255));
        return reinterpret_cast<LRESULT>(g_fieldBrush);
    }
    return CallWindowProcW(g_galleryProc, hwnd, message, wParam, lParam);
}

TEST_F(ControlFacesTest, AnIconStaticShowsItsIcon)
{
    // A warning sign handed to an icon static, as dialogs set theirs in their first call.
    HWND sign = CreateWindowExW(0, L"Static", L"", WS_CHILD | WS_VISIBLE | SS_ICON, 2, 2, 40, 40, dialog, nullptr,
                                nullptr, nullptr);
    ASSERT_NE(sign, nullptr);
    SendMessageW(sign, STM_SETICON, WPARAM(LoadIconW(nullptr, IDI_WARNING)), 0);
    const hvn::gdiplus::DecodedImage image = Picture();
    int other = 0;
    for (int y = 2; y < 42; ++y)
        for (int x = 2; x < 42; ++x)
            other += At(image, x, y) != GetSysColor(COLOR_BTNFACE) ? 1 : 0;
    EXPECT_GT(other, 100) << "the sign's pixels show";
    DestroyWindow(sign);
}

TEST_F(ControlFacesTest, TheProgramsOwnColoursApply)
{
    g_fieldBrush = CreateSolidBrush(RGB(255, 240, 200));
    g_galleryProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(dialog, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CALLBACK_Colouring)));
    InvalidateRect(GetDlgItem(dialog, gallery::kName), nullptr, TRUE);
    const hvn::gdiplus::DecodedImage image = Picture();
    const RECT name = Place(gallery::kName);
    EXPECT_EQ(At(image, name.right - 3, (name.top + name.bottom) / 2), RGB(255, 240, 200));
    SetWindowLongPtrW(dialog, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_galleryProc));
    DeleteObject(g_fieldBrush);
    g_fieldBrush = nullptr;
}

TEST_F(ControlFacesTest, TheDialogLooksAsItsReferencePicture)
{
    const hvn::gdiplus::DecodedImage image = Picture();
    if (std::getenv("CORVAN_WRITE_REFERENCE")) {
        // Regenerated on purpose only: CORVAN_WRITE_REFERENCE=1 platform_tests --gtest_filter=...
        std::vector<uint8_t> png;
        ASSERT_TRUE(hvn::gdiplus::EncodePng(image, false, png));
        FILE* f = std::fopen(kReference, "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(png.data(), 1, png.size(), f);
        std::fclose(f);
    }
    const hvn::gdiplus::DecodedImage reference = gallery::ReadPicture(kReference);
    ASSERT_FALSE(reference.pixels.empty()) << kReference;
    // Glyph edges may differ by a shade between FreeType versions; nothing else may.
    EXPECT_LT(gallery::Difference(image, reference, 48), 0.005);
}

} // namespace

// A static with an ellipsis style shows its text on one line, shortened as DrawText shortens
// it: it looks as a plain one-line static showing the shortened text.
TEST(StaticEllipsis, TheTextIsShortenedOnOneLineAsDrawTextShortensIt)
{
    const HFONT font = HFONT(GetStockObject(DEFAULT_GUI_FONT));
    HWND parent = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 400, 200, nullptr, nullptr,
                                  nullptr, nullptr);
    auto make = [&](const wchar_t* text, LONG style, int y) {
        HWND control = CreateWindowExW(0, L"STATIC", text, WS_CHILD | WS_VISIBLE | style, 10, y, 120, 40, parent,
                                       nullptr, nullptr, nullptr);
        SendMessageW(control, WM_SETFONT, WPARAM(font), FALSE);
        return control;
    };
    auto shortened = [&](std::wstring text, UINT format) {
        HDC dc = CreateCompatibleDC(nullptr);
        const HGDIOBJ old = SelectObject(dc, font);
        text.resize(text.size() + 8);
        RECT r{0, 0, 120, 40};
        DrawTextExW(dc, text.data(), -1, &r, DT_SINGLELINE | DT_MODIFYSTRING | format, nullptr);
        SelectObject(dc, old);
        DeleteDC(dc);
        return std::wstring(text.c_str());
    };
    struct Case {
        LONG style;
        UINT format;
        const wchar_t* text;
    };
    const Case cases[] = {
        {SS_PATHELLIPSIS, DT_PATH_ELLIPSIS, L"C:\\Projects\\Customer parts\\Housing\\lid_left.stl"},
        {SS_ENDELLIPSIS, DT_END_ELLIPSIS, L"The part is larger than the platform of the machine"},
        {SS_WORDELLIPSIS, DT_WORD_ELLIPSIS, L"The part is larger than the platform of the machine"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        const std::wstring expected = shortened(c.text, c.format);
        ASSERT_NE(expected, c.text) << "the text is too long for the control";
        HWND styled = make(c.text, SS_LEFT | c.style, 10);
        HWND plain = make(expected.c_str(), SS_LEFTNOWORDWRAP, 100);
        hvn::win::PumpMessages();
        HBITMAP picture = hvn::win::CaptureWindowPicture(parent);
        const hvn::gdiplus::DecodedImage image = gallery::Pixels(picture);
        DeleteObject(picture);
        int differing = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 10; x < 130; ++x)
                differing += image.pixels[size_t(10 + y) * image.width + size_t(x)] !=
                             image.pixels[size_t(100 + y) * image.width + size_t(x)];
        EXPECT_EQ(differing, 0);
        DestroyWindow(styled);
        DestroyWindow(plain);
    }
    DestroyWindow(parent);
}

// The row under a drag is drawn in the highlight, also while another control has the
// focus; taking the state away takes the highlight with it.
TEST_F(ControlFacesTest, TheDropTargetRowShowsHighlighted)
{
    HWND list = GetDlgItem(dialog, gallery::kParts);
    ASSERT_NE(list, nullptr);
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.cx = 120;
    column.pszText = const_cast<LPWSTR>(L"Name");
    SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    for (int i = 0; i < 2; ++i) {
        std::wstring text = L"Part " + std::to_wstring(i);
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = i;
        item.pszText = text.data();
        SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
    SetFocus(GetDlgItem(dialog, gallery::kCheck));
    const auto litPixels = [&](int row) {
        RECT r{};
        r.left = LVIR_BOUNDS;
        SendMessageW(list, LVM_GETITEMRECT, WPARAM(row), reinterpret_cast<LPARAM>(&r));
        MapWindowPoints(list, dialog, reinterpret_cast<POINT*>(&r), 2);
        const hvn::gdiplus::DecodedImage image = Picture();
        int lit = 0;
        for (LONG x = r.left; x < r.left + 100; ++x)
            lit += At(image, int(x), (r.top + r.bottom) / 2) == GetSysColor(COLOR_HIGHLIGHT);
        return lit;
    };
    EXPECT_EQ(litPixels(1), 0);
    LVITEMW drop{};
    drop.state = drop.stateMask = LVIS_DROPHILITED;
    SendMessageW(list, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&drop));
    EXPECT_GT(litPixels(1), 50) << "the drop target";
    EXPECT_EQ(litPixels(0), 0) << "the other row";
    drop.state = 0;
    SendMessageW(list, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&drop));
    EXPECT_EQ(litPixels(1), 0);
}
