#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "platform/com/ComBase.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/gdiplus/ImageEncode.h"
#include "platform/tests/GdiFixtures.h"
#include "platform/win/gdi/Gdi.h"

namespace {

class GdiplusPaint : public ::testing::Test {
protected:
    void SetUp() override
    {
        Gdiplus::GdiplusStartupInput in;
        ASSERT_EQ(Gdiplus::GdiplusStartup(&m_token, &in, nullptr), Gdiplus::Ok);
    }
    void TearDown() override { Gdiplus::GdiplusShutdown(m_token); }
    ULONG_PTR m_token = 0;
};

using gdi_test::Canvas;

TEST_F(GdiplusPaint, AntiAliasedEllipseOnAnHdcHasAnExactInteriorAndAPartialEdge)
{
    Canvas c(40, 40);
    IntersectClipRect(c.dc, 0, 0, 40, 30); // the bottom rows stay untouched
    {
        Gdiplus::Graphics g(c.dc);
        ASSERT_EQ(g.GetLastStatus(), Gdiplus::Ok);
        g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
        Gdiplus::SolidBrush red(Gdiplus::Color(255, 0, 0));
        ASSERT_EQ(g.FillEllipse(&red, 0.0f, 0.0f, 40.0f, 40.0f), Gdiplus::Ok);
    }
    int partial = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            const double d = std::hypot(x + 0.5 - 20.0, y + 0.5 - 20.0);
            const COLORREF p = GetPixel(c.dc, x, y);
            if (d < 19.0)
                ASSERT_EQ(p, RGB(255, 0, 0)) << x << "," << y;
            else if (d > 21.0)
                ASSERT_EQ(p, RGB(255, 255, 255)) << x << "," << y;
            else if (GetGValue(p) > 0 && GetGValue(p) < 255)
                ++partial;
        }
    EXPECT_GT(partial, 20) << "the edge is blended";
    // Pictures drawn on the context land in its bitmap too.
    {
        Gdiplus::Bitmap blue(2, 2, Gdiplus::PixelFormat32bppARGB);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
                blue.SetPixel(x, y, 0xFF0000FFu);
        Gdiplus::Graphics g(c.dc);
        ASSERT_EQ(g.DrawImage(&blue, Gdiplus::Rect{0, 0, 4, 4}, 0, 0, 2, 2, Gdiplus::UnitPixel), Gdiplus::Ok);
    }
    EXPECT_EQ(GetPixel(c.dc, 2, 2), RGB(0, 0, 255)); // edges blend with the outside, as in GDI+
    SelectClipRgn(c.dc, nullptr);
    EXPECT_EQ(GetPixel(c.dc, 20, 35), RGB(255, 255, 255)) << "outside the clip";
    EXPECT_EQ(GetPixel(c.dc, 20, 25), RGB(255, 0, 0));
}

TEST_F(GdiplusPaint, GradientEndsAndAliasedFill)
{
    Gdiplus::Bitmap b(40, 4, Gdiplus::PixelFormat32bppARGB);
    Gdiplus::Graphics g(&b);
    Gdiplus::LinearGradientBrush brush(Gdiplus::PointF{0, 0}, Gdiplus::PointF{40, 0}, Gdiplus::Color(255, 0, 0),
                                       Gdiplus::Color(0, 0, 255));
    ASSERT_EQ(g.FillRectangle(&brush, 0.0f, 0.0f, 40.0f, 4.0f), Gdiplus::Ok);
    Gdiplus::ARGB left = 0, right = 0, middle = 0;
    b.GetPixel(0, 1, &left);
    b.GetPixel(39, 1, &right);
    b.GetPixel(20, 1, &middle);
    EXPECT_GE((left >> 16) & 0xFF, 245u);
    EXPECT_LE(left & 0xFF, 10u);
    EXPECT_GE(right & 0xFF, 245u);
    EXPECT_LE((right >> 16) & 0xFF, 10u);
    EXPECT_NEAR(double((middle >> 16) & 0xFF), 127.0, 10.0);
    EXPECT_EQ(left >> 24, 0xFFu);

    // Without anti-aliasing every pixel is either in or out.
    Gdiplus::Bitmap e(20, 20, Gdiplus::PixelFormat32bppARGB);
    Gdiplus::Graphics ge(&e);
    Gdiplus::SolidBrush green(Gdiplus::Color(0, 255, 0));
    ge.FillEllipse(&green, 0.0f, 0.0f, 20.0f, 20.0f);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            Gdiplus::ARGB p = 0;
            e.GetPixel(x, y, &p);
            ASSERT_TRUE(p == 0 || p == 0xFF00FF00u) << std::hex << p;
        }
}

// The box of pixels that are not white.
RECT Ink(Gdiplus::Bitmap& b)
{
    RECT r{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (UINT y = 0; y < b.GetHeight(); ++y)
        for (UINT x = 0; x < b.GetWidth(); ++x) {
            Gdiplus::ARGB p = 0;
            b.GetPixel(INT(x), INT(y), &p);
            if ((p & 0xFFFFFF) != 0xFFFFFF) {
                r.left = std::min<LONG>(r.left, LONG(x));
                r.top = std::min<LONG>(r.top, LONG(y));
                r.right = std::max<LONG>(r.right, LONG(x) + 1);
                r.bottom = std::max<LONG>(r.bottom, LONG(y) + 1);
            }
        }
    return r;
}

TEST_F(GdiplusPaint, DrawStringAlignsInItsRectangle)
{
    Gdiplus::Font font(L"Tahoma", 12.0f, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
    ASSERT_EQ(font.GetLastStatus(), Gdiplus::Ok);
    Gdiplus::SolidBrush black(Gdiplus::Color(0, 0, 0));
    const Gdiplus::RectF box{0, 0, 200, 60};
    struct Case {
        Gdiplus::StringAlignment h, v;
    } cases[] = {{Gdiplus::StringAlignmentNear, Gdiplus::StringAlignmentNear},
                 {Gdiplus::StringAlignmentCenter, Gdiplus::StringAlignmentCenter},
                 {Gdiplus::StringAlignmentFar, Gdiplus::StringAlignmentFar}};
    for (const Case& k : cases) {
        Gdiplus::Bitmap b(200, 60, Gdiplus::PixelFormat32bppRGB);
        Gdiplus::Graphics g(&b);
        g.Clear(Gdiplus::Color(255, 255, 255));
        Gdiplus::StringFormat format;
        format.SetAlignment(k.h);
        format.SetLineAlignment(k.v);
        ASSERT_EQ(g.DrawString(L"Align", -1, &font, box, &format, &black), Gdiplus::Ok);
        const RECT ink = Ink(b);
        ASSERT_LT(ink.left, ink.right);
        const double cx = (ink.left + ink.right) / 2.0, cy = (ink.top + ink.bottom) / 2.0;
        switch (k.h) {
        case Gdiplus::StringAlignmentNear: EXPECT_LE(ink.left, 3); break;
        case Gdiplus::StringAlignmentCenter: EXPECT_NEAR(cx, 100.0, 3.0); break;
        default: EXPECT_GE(ink.right, 194); break;
        }
        switch (k.v) {
        case Gdiplus::StringAlignmentNear: EXPECT_LE(ink.top, 6); break;
        case Gdiplus::StringAlignmentCenter: EXPECT_NEAR(cy, 30.0, 4.0); break;
        default: EXPECT_GE(ink.bottom, 52); break;
        }
    }
    Gdiplus::Font missing(L"No Such Family", 10.0f);
    EXPECT_EQ(missing.GetLastStatus(), Gdiplus::Ok) << "falls back to the shipped family";
}

// A read-only stream over bytes, for the decoder; can be told to fail.
struct BytesStream final : IStream {
    std::vector<uint8_t> data;
    size_t pos = 0;
    bool fail = false;
    HRESULT QueryInterface(REFIID, void** o) override
    {
        *o = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT Read(void* buffer, ULONG count, ULONG* read) override
    {
        if (fail)
            return E_FAIL;
        const size_t n = std::min<size_t>(count, data.size() - pos);
        std::memcpy(buffer, data.data() + pos, n);
        pos += n;
        if (read)
            *read = ULONG(n);
        return n ? S_OK : S_FALSE;
    }
    HRESULT Write(const void*, ULONG, ULONG*) override { return STG_E_ACCESSDENIED; }
    HRESULT Seek(LARGE_INTEGER, DWORD, ULARGE_INTEGER*) override { return E_NOTIMPL; }
    HRESULT SetSize(ULARGE_INTEGER) override { return STG_E_INVALIDFUNCTION; }
    HRESULT CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override { return E_NOTIMPL; }
    HRESULT Commit(DWORD) override { return S_OK; }
    HRESULT Revert() override { return S_OK; }
    HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
    HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
    HRESULT Stat(STATSTG*, DWORD) override { return E_NOTIMPL; }
    HRESULT Clone(IStream**) override { return STG_E_INVALIDFUNCTION; }
};

TEST_F(GdiplusPaint, BitmapFromAStreamWithStatusValues)
{
    hvn::gdiplus::DecodedImage picture{3, 2, {0xFF112233u, 0x80FF0000u, 0, 1, 2, 0xFFFFFFFFu}};
    BytesStream png;
    ASSERT_TRUE(hvn::gdiplus::EncodePng(picture, true, png.data));
    Gdiplus::Bitmap b(&png);
    ASSERT_EQ(b.GetLastStatus(), Gdiplus::Ok);
    EXPECT_EQ(b.GetWidth(), 3u);
    Gdiplus::ARGB p = 0;
    b.GetPixel(1, 0, &p);
    EXPECT_EQ(p, 0x80FF0000u);
    std::unique_ptr<Gdiplus::Bitmap> copy(b.Clone());
    ASSERT_NE(copy, nullptr);
    b.SetPixel(1, 0, 0);
    copy->GetPixel(1, 0, &p);
    EXPECT_EQ(p, 0x80FF0000u) << "a deep copy";

    BytesStream garbage;
    garbage.data.assign(64, 0x5A);
    EXPECT_EQ(Gdiplus::Bitmap(&garbage).GetLastStatus(), Gdiplus::UnknownImageFormat);
    BytesStream truncated;
    truncated.data.assign(png.data.begin(), png.data.begin() + 40);
    EXPECT_EQ(Gdiplus::Bitmap(&truncated).GetLastStatus(), Gdiplus::GenericError);
    BytesStream failing;
    failing.fail = true;
    EXPECT_EQ(Gdiplus::Bitmap(&failing).GetLastStatus(), Gdiplus::Win32Error);
    EXPECT_EQ(Gdiplus::Bitmap(static_cast<IStream*>(nullptr)).GetLastStatus(), Gdiplus::InvalidParameter);
}

TEST_F(GdiplusPaint, BrushesAndFormatsCloneWithTheirValues)
{
    Gdiplus::SolidBrush red(Gdiplus::Color(255, 255, 0, 0));
    std::unique_ptr<Gdiplus::Brush> clone(red.Clone());
    Gdiplus::Color c;
    static_cast<Gdiplus::SolidBrush*>(clone.get())->GetColor(&c);
    EXPECT_EQ(c.GetValue(), 0xFFFF0000u);
    Gdiplus::Color fromRef;
    fromRef.SetFromCOLORREF(RGB(255, 0, 0));
    EXPECT_EQ(fromRef.GetValue(), 0xFFFF0000u);
    Gdiplus::StringFormat format(Gdiplus::StringFormatFlagsNoWrap);
    format.SetAlignment(Gdiplus::StringAlignmentCenter);
    std::unique_ptr<Gdiplus::StringFormat> f(format.Clone());
    EXPECT_EQ(f->GetAlignment(), Gdiplus::StringAlignmentCenter);
    EXPECT_EQ(f->GetFormatFlags(), INT(Gdiplus::StringFormatFlagsNoWrap));
}

} // namespace
