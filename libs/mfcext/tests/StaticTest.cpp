// Static boxes, images and texts.
#include <gtest/gtest.h>

#include "mfcext/tests/GdiplusSession.h"

#include <stdexcept>

#include "mfcext/Static.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/modules/Resource.h"

using namespace MFCA;

namespace {

// A 4 x 4 opaque red PNG, made by Python's zlib and struct.
const unsigned char kRedPng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00,
    0x04, 0x00, 0x00, 0x00, 0x04, 0x08, 0x06, 0x00, 0x00, 0x00, 0xa9, 0xf1, 0x9e, 0x7e, 0x00, 0x00, 0x00, 0x12, 0x49,
    0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x1f, 0x19, 0x33, 0x90, 0x2e, 0x00, 0x00, 0x3c, 0x40,
    0x1f, 0xe1, 0xe0, 0x81, 0x77, 0xb4, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
// A made-up handle that serves as the key for the registered resources; loading must name the same
// one.
const HINSTANCE kModule = reinterpret_cast<HINSTANCE>(0x7A7A0);

class Statics : public GdiplusSession {
protected:
    void SetUp() override
    {
        GdiplusSession::SetUp();
        // Registered anew for each test, before any control asks for it.
        hvn::win::RegisterResource(kModule, L"PNG", L"RED", kRedPng, sizeof kRedPng);
        ASSERT_TRUE(parent.CreateEx(0, nullptr, L"", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr));
        ::UpdateWindow(parent.m_hWnd);
    }
    void TearDown() override
    {
        // The parent goes before the GDI+ session ends, the reverse of the order in SetUp.
        parent.DestroyWindow();
        GdiplusSession::TearDown();
    }
    static COLORREF Pixel(CWnd& w, int x, int y) { return ScreenPixel(w.m_hWnd, x, y); }
    CWnd parent;
};

} // namespace

TEST_F(Statics, ImageSetBeforeTheWindowShowsAtTheFirstPaint)
{
    StaticImage image;
    // No window exists yet, so the image has to be kept by the object until its control is created
    // and painted.
    image.SetImageFromResource(L"RED", L"PNG", kModule, 0);
    ASSERT_NE(image.GetImage(), nullptr);
    ASSERT_TRUE(image.Create(CRect(10, 10, 30, 30), &parent));
    // The 4 x 4 picture in a 20 x 20 box starts at (20 - 4) / 2 = 8 and covers 8 to 11 both ways,
    // so (10, 10) is red and (1, 1) is background.
    EXPECT_EQ(Pixel(image, 10, 10), RGB(255, 0, 0)) << "centred at its natural size";
    EXPECT_NE(Pixel(image, 1, 1), RGB(255, 0, 0));

    // Missing, or there but cut short: the picture shown stays.
    hvn::win::RegisterResource(kModule, L"PNG", L"CUT", kRedPng, 40);
    // The pointer is compared after each failed load, so the old image object itself must stay,
    // not an equal copy.
    Gdiplus::Image* before = image.GetImage();
    for (const wchar_t* name : {L"MISSING", L"CUT"}) {
        try {
            image.SetImageFromResource(name, L"PNG", kModule, 0);
            ADD_FAILURE() << "no throw for " << testing::PrintToString(std::wstring(name));
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "failed to create image from resource");
        }
        EXPECT_EQ(image.GetImage(), before);
    }
    EXPECT_EQ(Pixel(image, 10, 10), RGB(255, 0, 0));
}

TEST_F(Statics, TransparentBoxLetsTheMouseThroughAndRepaintsThroughItsParent)
{
    StaticImage plain, clear;
    ASSERT_TRUE(plain.Create(CRect(0, 0, 20, 20), &parent));
    ASSERT_TRUE(clear.Create(CRect(40, 40, 60, 60), &parent, WS_EX_TRANSPARENT));
    ::UpdateWindow(parent.m_hWnd);
    EXPECT_EQ(plain.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(5, 5)), HTCLIENT);
    // The hit test takes screen coordinates. The parent sits at the screen origin without a frame,
    // so (45, 45) falls inside this box.
    EXPECT_EQ(clear.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(45, 45)), HTTRANSPARENT);

    clear.SetImage(GdiPlusParamImage(new Gdiplus::Bitmap(2, 2)));
    RECT dirty{};
    // The parent was fully updated above, so a dirty area here can only come from the new image. A
    // transparent control needs what lies behind it drawn first, which is why its parent is
    // invalidated.
    EXPECT_TRUE(::GetUpdateRect(parent.m_hWnd, &dirty, FALSE));
    EXPECT_EQ(CRect(dirty), CRect(40, 40, 60, 60));
}

TEST_F(Statics, TextIsTheStoredText)
{
    StaticText text;
    ASSERT_TRUE(text.Create(CRect(0, 0, 50, 20), &parent, L"abcdefgh"));
    EXPECT_EQ(text.GetText(), L"abcdefgh");
    // Filled with x so that a missing terminator would show in the comparison below.
    wchar_t buffer[8] = {L'x', L'x', L'x', L'x', L'x', L'x', L'x', L'x'};
    // The size of 5 includes the terminator, so 4 characters are copied and 4 is returned.
    EXPECT_EQ(text.SendMessage(WM_GETTEXT, 5, reinterpret_cast<LPARAM>(buffer)), 4);
    EXPECT_STREQ(buffer, L"abcd");
    // With room for nothing, not even the terminator may be written.
    EXPECT_EQ(text.SendMessage(WM_GETTEXT, 0, reinterpret_cast<LPARAM>(buffer)), 0);
    EXPECT_EQ(text.SendMessage(WM_GETTEXTLENGTH), 8);
    // A null text pointer is refused with FALSE.
    EXPECT_EQ(text.SendMessage(WM_SETTEXT, 0, 0), FALSE);
    text.SetText(L"new");
    EXPECT_EQ(text.GetText(), L"new");

    // Attached to an existing control, its own earlier text is not taken over.
    HWND existing = ::CreateWindowExW(0, L"STATIC", L"old", WS_CHILD, 0, 30, 50, 20, parent.m_hWnd, nullptr, nullptr, nullptr);
    StaticText attached;
    ASSERT_TRUE(attached.SubclassWindow(existing));
    wchar_t read[16] = {};
    // The control answers from the text stored in the object, which is still empty, so "old" is
    // not seen.
    EXPECT_EQ(::GetWindowTextW(existing, read, 16), 0);
    attached.SetText(L"set");
    ::GetWindowTextW(existing, read, 16);
    // The new text is visible to a plain Windows call too, not just through GetText.
    EXPECT_STREQ(read, L"set");
    attached.DestroyWindow();

    // Text and brush must be usable on an object that never gets a window.
    StaticText unborn;
    unborn.SetText(L"kept");
    EXPECT_EQ(unborn.GetText(), L"kept");
    Gdiplus::Color colour;
    // The cast relies on the default text brush being a solid one.
    ASSERT_EQ(static_cast<Gdiplus::SolidBrush&>(unborn.GetTextBrush()).GetColor(&colour), Gdiplus::Ok);
    EXPECT_EQ(colour.GetValue(), 0xFF000000u) << "opaque black";
}
