#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/gdiplus/Gdiplus.h"
#include "platform/gdiplus/ImageEncode.h"
#include "platform/mfc/AtlImage.h"
#include "platform/tests/TempFolder.h"

namespace {

class ImageEncode : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_temp.IsValid());
        m_dir = m_temp.Path();
        Gdiplus::GdiplusStartupInput in;
        ASSERT_EQ(Gdiplus::GdiplusStartup(&m_token, &in, nullptr), Gdiplus::Ok);
    }
    void TearDown() override
    {
        Gdiplus::GdiplusShutdown(m_token);
    }
    std::wstring Path(const std::string& name) const
    {
        const std::string p = m_dir + "/" + name;
        return std::wstring(p.begin(), p.end());
    }
    bool Exists(const std::string& name) const { return ::access((m_dir + "/" + name).c_str(), F_OK) == 0; }
    // ImageMagick's view of the file ("PNG 5x3"), empty when the tool is absent.
    std::string Identify(const std::string& name) const
    {
        if (std::system("command -v identify >/dev/null 2>&1") != 0)
            return {};
        const std::string cmd = "identify -format '%m %wx%h' '" + m_dir + "/" + name + "' 2>/dev/null";
        FILE* p = ::popen(cmd.c_str(), "r");
        char buf[128] = {};
        if (p) {
            if (!std::fgets(buf, sizeof buf, p))
                buf[0] = 0;
            ::pclose(p);
        }
        return buf;
    }

    testsupport::TempFolder m_temp{"corvan-encode-"};
    std::string m_dir;
    ULONG_PTR m_token = 0;
};

// A 5 x 3 picture: column colours, drawn through GDI into the image's context.
void Paint(CImage& image)
{
    HDC dc = image.GetDC();
    const COLORREF colours[] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 255), RGB(10, 20, 30)};
    for (int x = 0; x < 5; ++x)
        for (int y = 0; y < 3; ++y)
            SetPixel(dc, x, y, colours[x]);
    SetPixel(dc, 4, 2, RGB(200, 100, 50));
    image.ReleaseDC();
}

TEST_F(ImageEncode, SavingChoosesTheEncoderByExtensionCaseBlind)
{
    CImage image;
    ASSERT_TRUE(image.Create(5, 3, 24));
    Paint(image);
    struct Case {
        const char* name;
        bool saved;
        const char* magick;
        bool exact;
    } cases[] = {{"a.PNG", true, "PNG 5x3", true},   {"b.Jpg", true, "JPEG 5x3", false},
                 {"c.bmp", true, "BMP3 5x3", true},   {"d.jpeg", true, "JPEG 5x3", false},
                 {"e.gif", false, nullptr, false},   {"f", false, nullptr, false},
                 {"g.png.txt", false, nullptr, false}};
    for (const Case& c : cases) {
        const HRESULT hr = image.Save(Path(c.name).c_str());
        EXPECT_EQ(hr == 0, c.saved) << c.name;
        EXPECT_EQ(Exists(c.name), c.saved) << c.name;
        if (!c.saved)
            continue;
        const std::string seen = Identify(c.name);
        if (!seen.empty()) {
            EXPECT_EQ(seen, c.magick) << c.name;
        }
        Gdiplus::Bitmap back(Path(c.name).c_str());
        ASSERT_EQ(back.GetLastStatus(), Gdiplus::Ok) << c.name;
        ASSERT_EQ(back.GetWidth(), 5u);
        ASSERT_EQ(back.GetHeight(), 3u);
        Gdiplus::ARGB p = 0;
        back.GetPixel(4, 2, &p);
        if (c.exact) {
            EXPECT_EQ(p, 0xFFC86432u) << c.name;
            back.GetPixel(0, 0, &p);
            EXPECT_EQ(p, 0xFFFF0000u) << c.name;
        } else {
            back.GetPixel(3, 0, &p);
            EXPECT_GT(p & 0xFF, 200u) << "white stays light in " << c.name;
        }
    }
    // No stray temporary files beside the pictures.
    int files = 0;
    for (const Case& c : cases)
        files += Exists(c.name);
    EXPECT_EQ(files, 4);
    EXPECT_EQ(std::system(("test $(ls '" + m_dir + "' | wc -l) -eq 4").c_str()), 0);
    // A folder that does not exist fails without a file.
    EXPECT_NE(image.Save(Path("missing/x.png").c_str()), 0);
}

TEST_F(ImageEncode, PngThroughTheGdiplusEncoderKeepsAlpha)
{
    UINT count = 0, size = 0;
    ASSERT_EQ(Gdiplus::GetImageEncodersSize(&count, &size), Gdiplus::Ok);
    std::vector<Gdiplus::ImageCodecInfo> encoders(count);
    ASSERT_EQ(Gdiplus::GetImageEncoders(count, size, encoders.data()), Gdiplus::Ok);
    const Gdiplus::CLSID* png = nullptr;
    for (const auto& e : encoders)
        if (std::wstring(e.MimeType) == L"image/png")
            png = &e.Clsid;
    ASSERT_NE(png, nullptr);
    Gdiplus::Bitmap bitmap(2, 2, Gdiplus::PixelFormat32bppARGB);
    bitmap.SetPixel(0, 0, 0x80FF0000);
    bitmap.SetPixel(1, 1, 0xFF00FF00);
    ASSERT_EQ(bitmap.Save(Path("alpha.png").c_str(), png), Gdiplus::Ok);
    Gdiplus::Bitmap back(Path("alpha.png").c_str());
    ASSERT_EQ(back.GetLastStatus(), Gdiplus::Ok);
    Gdiplus::ARGB p = 0;
    back.GetPixel(0, 0, &p);
    EXPECT_EQ(p, 0x80FF0000u);
    back.GetPixel(1, 0, &p);
    EXPECT_EQ(p >> 24, 0u);
    back.GetPixel(1, 1, &p);
    EXPECT_EQ(p, 0xFF00FF00u);
    const std::string seen = Identify("alpha.png");
    if (!seen.empty()) {
        EXPECT_EQ(seen, "PNG 2x2");
    }
    Gdiplus::CLSID unknown{};
    EXPECT_EQ(bitmap.Save(Path("x.png").c_str(), &unknown), Gdiplus::FileNotFound);
}

TEST_F(ImageEncode, JpegQualityIsHonoured)
{
    hvn::gdiplus::DecodedImage picture{64, 64, std::vector<uint32_t>(64 * 64)};
    for (uint32_t i = 0; i < picture.pixels.size(); ++i)
        picture.pixels[i] = 0xFF000000u | (i * 2654435761u >> 8);
    std::vector<uint8_t> low, high;
    ASSERT_TRUE(hvn::gdiplus::EncodeJpeg(picture, 10, low));
    ASSERT_TRUE(hvn::gdiplus::EncodeJpeg(picture, 95, high));
    EXPECT_LT(low.size(), high.size());
    hvn::gdiplus::DecodedImage empty;
    EXPECT_FALSE(hvn::gdiplus::EncodePng(empty, false, low));
}

} // namespace
