// Bitmap buttons: per-look images from a set, fallbacks and the lookup cache.
#include <gtest/gtest.h>

#include "mfcext/tests/GdiplusSession.h"

#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "mfcext/BitmapButton.h"
#include "platform/win/controls/Controls.h"
#include "platform/win/gdi/Gdi.h"

using namespace MFCA;

namespace {

LPARAM Point(int x, int y) { return static_cast<LPARAM>(static_cast<uint32_t>(static_cast<uint16_t>(x) | (static_cast<uint16_t>(y) << 16))); }

// A set of the named keys, each a 10 x 10 red bitmap, counting how often each key is asked.
class CountingSet : public IBitmapSet {
public:
    CountingSet(std::initializer_list<const char*> keys, std::map<std::string, int>* asked) : asked_(asked)
    {
        for (const char* k : keys) {
            auto b = std::make_unique<Gdiplus::Bitmap>(10, 10);
            Gdiplus::Graphics g(b.get());
            g.Clear(Gdiplus::Color(255, 255, 0, 0));
            bitmaps_[k] = std::move(b);
        }
    }
    Gdiplus::Bitmap* Of(const char* key) { return bitmaps_.at(key).get(); }

protected:
    Gdiplus::Bitmap* _GetBitmap(const char* key) override
    {
        ++(*asked_)[key];
        auto it = bitmaps_.find(key);
        return it == bitmaps_.end() ? nullptr : it->second.get();
    }

private:
    std::map<std::string, std::unique_ptr<Gdiplus::Bitmap>> bitmaps_;
    std::map<std::string, int>* asked_;
};

class Owner : public CWnd {
public:
    int clicks = 0;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED)
            ++clicks;
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class BitmapButtons : public GdiplusSession {
protected:
    void SetUp() override
    {
        GdiplusSession::SetUp();
        ASSERT_TRUE(owner.CreateEx(0, nullptr, L"", WS_POPUP | WS_VISIBLE, 100, 100, 200, 100, nullptr, nullptr));
    }
    void TearDown() override
    {
        owner.DestroyWindow();
        GdiplusSession::TearDown();
    }
    COLORREF PixelOf(CWnd& w, int x, int y)
    {
        ::InvalidateRect(w.m_hWnd, nullptr, TRUE);
        return ScreenPixel(w.m_hWnd, x, y);
    }
    Owner owner;
    std::map<std::string, int> asked;
};

} // namespace

TEST_F(BitmapButtons, OnlyANormalImageLooksTheSameAndStillNotifies)
{
    BmpPushButton b;
    ASSERT_TRUE(b.Create(CRect(0, 0, 40, 20), &owner, 7));
    b.SetBitmaps(new CountingSet({"_NORMAL"}, &asked));
    Button::IDrawDelegate* d = b.GetDrawDelegate();
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(d->IsSupportPushed(b));
    EXPECT_FALSE(d->IsSupportHovered(b));
    EXPECT_FALSE(d->IsSupportDisabled(b));
    EXPECT_EQ(PixelOf(b, 35, 15), RGB(255, 0, 0)) << "no alignment: stretched to the button";
    b.SendMessage(WM_LBUTTONDOWN, 0, Point(5, 5));
    b.SendMessage(WM_LBUTTONUP, 0, Point(5, 5));
    EXPECT_EQ(owner.clicks, 1);
    for (const char* key : {"_NORMAL", "_PUSHED", "_HOVERED", "_DISABLED"})
        EXPECT_EQ(asked[key], 1) << key << " is asked once per drawer";
}

TEST_F(BitmapButtons, CheckBoxSharesPlainLooksAndAsksOncePerCheckState)
{
    BmpCheckBox box;
    ASSERT_TRUE(box.Create(CRect(0, 0, 40, 20), &owner, 7));
    auto* set = new CountingSet({"_NORMAL_ON", "_NORMAL_OFF", "_HOVERED"}, &asked);
    box.SetBitmaps(set);
    Button::IDrawDelegate* d = box.GetDrawDelegate();
    for (bool check : {false, true, false}) {
        box.SetCheck(check, true);
        EXPECT_TRUE(d->IsSupportHovered(box));
        EXPECT_FALSE(d->IsSupportPushed(box));
    }
    EXPECT_EQ(asked["_HOVERED_ON"], 1);
    EXPECT_EQ(asked["_HOVERED_OFF"], 1);
    EXPECT_EQ(asked["_HOVERED"], 2) << "the plain key, once per check state";
    EXPECT_EQ(asked["_PUSHED_OFF"], 1);
}

TEST_F(BitmapButtons, MissingNormalImageIsRefusedAndTheOldDrawerStays)
{
    BmpCheckBox box;
    ASSERT_TRUE(box.Create(CRect(0, 0, 40, 20), &owner, 7));
    box.SetBitmaps(new CountingSet({"_NORMAL_ON", "_NORMAL_OFF"}, &asked));
    Button::IDrawDelegate* before = box.GetDrawDelegate();
    try {
        box.SetBitmaps(new CountingSet({"_NORMAL_ON", "_NORMAL"}, &asked));
        FAIL() << "no throw";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "bitmap set does not contain image(s) for normal state");
    }
    EXPECT_EQ(box.GetDrawDelegate(), before);

    BmpPushButton push;
    EXPECT_THROW(push.SetBitmaps(new CountingSet({"_PUSHED"}, &asked)), std::logic_error);
    EXPECT_EQ(push.GetDrawDelegate(), nullptr);
    EXPECT_THROW(push.SetBitmapsFromResources("X", "tiff", nullptr, 0), std::logic_error);
}

TEST_F(BitmapButtons, AlignmentIsReadAtTheFirstPaintOnly)
{
    BmpPushButton b;
    ASSERT_TRUE(b.Create(CRect(0, 0, 40, 20), &owner, 7, 0, WS_VISIBLE | BS_CENTER | BS_VCENTER));
    b.SetBitmaps(new CountingSet({"_NORMAL"}, &asked));
    EXPECT_EQ(PixelOf(b, 20, 10), RGB(255, 0, 0)) << "centred";
    EXPECT_NE(PixelOf(b, 1, 1), RGB(255, 0, 0)) << "at natural size";
    ::SetWindowLongW(b.m_hWnd, GWL_STYLE, ::GetWindowLongW(b.m_hWnd, GWL_STYLE) & ~0xF00);
    EXPECT_NE(PixelOf(b, 1, 1), RGB(255, 0, 0)) << "a later style is not taken over";
}

TEST(BitmapButtonClasses, CreatedByNameWithTheirButtonAsBase)
{
    for (const char* name : {"BmpPushButton", "BmpTouchButton", "BmpRadioButton", "BmpCheckBox"}) {
        std::unique_ptr<CObject> o(CRuntimeClass::CreateObject(name));
        ASSERT_NE(o, nullptr) << name;
        EXPECT_TRUE(o->IsKindOf(RUNTIME_CLASS(Button)));
    }
    EXPECT_STREQ(RUNTIME_CLASS(BmpCheckBox)->m_pfnGetBaseClass()->m_lpszClassName, "CheckBox");
}
