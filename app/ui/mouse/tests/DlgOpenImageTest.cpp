// The open-image dialog: the preview follows the check box and the selection, the picture
// is fitted into the frame, a file that cannot be read leaves the outline, and the next
// dialog starts where the last one was left.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/tests/TempFolder.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/RasterDC.h"
#include "platform/win/window/Prompter.h"
#include "ui/mouse/DlgOpenImage.h"
#include "ui/preferences/CPreferencesRP.h"

namespace {

class OpenImage : public ::testing::Test {
protected:
    OpenImage()
    {
        hvn::win::Prompter::ClearScript();
        CImage red;
        red.Create(40, 10, 24);
        HDC dc = red.GetDC();
        const RECT all{0, 0, 40, 10};
        HBRUSH brush = ::CreateSolidBrush(RGB(255, 0, 0));
        ::FillRect(dc, &all, brush);
        ::DeleteObject(brush);
        red.ReleaseDC();
        red.Save(W("wide.png").c_str());
        std::ofstream(folder.File("broken.png")) << "\x89PNG not really";
        SetPreview(true);
    }
    ~OpenImage() override
    {
        hvn::win::Prompter::ClearScript();
        SetPreview(true);
        CPreferencesRP::GetInstance()->SetValue(CDlgOpenImage::kChapter, CDlgOpenImage::kFolderName,
                                                CorvanCore::PreferenceValue(std::wstring()));
    }
    std::wstring W(const std::string& name) const
    {
        const std::string s = name.empty() ? folder.Path() : folder.File(name);
        return std::wstring(s.begin(), s.end());
    }
    static void SetPreview(bool on)
    {
        ASSERT_TRUE(CPreferencesRP::GetInstance()->SetValue(CDlgOpenImage::kChapter, CDlgOpenImage::kPreviewName,
                                                            CorvanCore::PreferenceValue(on)));
    }
    // Runs the dialog, the user picking path.
    static INT_PTR Pick(CDlgOpenImage& dialog, const std::wstring& path)
    {
        hvn::win::PromptStep step;
        step.answer = IDOK;
        step.text = path;
        hvn::win::Prompter::ScriptSteps({step});
        return dialog.DoModal();
    }
    // The preview painted on white, read at a point.
    struct Painted {
        explicit Painted(const CDlgOpenImage& dialog)
        {
            dc = ::CreateCompatibleDC(nullptr);
            bitmap = ::CreateBitmap(240, 240, 1, 32, nullptr);
            old = ::SelectObject(dc, bitmap);
            const RECT all{0, 0, 240, 240};
            ::FillRect(dc, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
            dialog.PaintPreview(dc);
        }
        ~Painted()
        {
            ::SelectObject(dc, old);
            ::DeleteObject(bitmap);
            ::DeleteDC(dc);
        }
        COLORREF At(int x, int y) const { return ::GetPixel(dc, x, y) & 0xFFFFFF; }
        HDC dc;
        HBITMAP bitmap;
        HGDIOBJ old;
    };

    testsupport::TempFolder folder;
};

TEST_F(OpenImage, ThePreviewFollowsTheCheckBoxAndTheSelection)
{
    SetPreview(false);
    CDlgOpenImage dialog(nullptr, true);
    dialog.SetPreviewFrame(CRect(10, 10, 210, 160));
    EXPECT_FALSE(dialog.IsPreviewOn());
    ASSERT_EQ(Pick(dialog, W("wide.png")), IDOK);
    EXPECT_TRUE(dialog.GetImage().IsNull()) << "nothing decoded with the preview off";
    {
        const Painted off(dialog);
        EXPECT_EQ(off.At(110, 85), RGB(255, 255, 255));
        EXPECT_EQ(off.At(10, 85), RGB(0, 0, 0)) << "the outline";
    }

    dialog.OnPreviewClicked(true);
    ASSERT_FALSE(dialog.GetImage().IsNull()) << "the file selected at that moment";
    EXPECT_EQ(dialog.GetImage().GetWidth(), 40);
    const Painted on(dialog);
    // Four times wider than high in a 200 x 150 frame: the full width, 50 high, centred.
    EXPECT_EQ(on.At(110, 85), RGB(255, 0, 0));
    EXPECT_EQ(on.At(12, 62), RGB(255, 0, 0));
    EXPECT_EQ(on.At(110, 55), RGB(255, 255, 255));
    EXPECT_EQ(on.At(110, 115), RGB(255, 255, 255));

    dialog.OnPreviewClicked(false);
    EXPECT_TRUE(dialog.GetImage().IsNull());
}

TEST_F(OpenImage, TransparentPixelsShowWhatIsBehind)
{
    CImage half;
    half.Create(20, 20, 32, CImage::createAlphaChannel);
    auto* row = static_cast<uint8_t*>(half.GetBits());
    for (int y = 0; y < 20; ++y, row += half.GetPitch())
        for (int x = 0; x < 20; ++x)
            reinterpret_cast<uint32_t*>(row)[x] = x < 10 ? 0x000000FFu : 0xFF0000FFu; // clear, then opaque blue
    ASSERT_EQ(half.Save(W("half.png").c_str()), S_OK);
    CDlgOpenImage dialog(nullptr, true);
    dialog.SetPreviewFrame(CRect(10, 10, 210, 210));
    Pick(dialog, W("half.png"));
    ASSERT_FALSE(dialog.GetImage().IsNull());
    const Painted painted(dialog);
    EXPECT_EQ(painted.At(50, 110), RGB(255, 255, 255));
    EXPECT_EQ(painted.At(170, 110), RGB(0, 0, 255));
}

TEST_F(OpenImage, AFileThatCannotBeReadLeavesTheOutline)
{
    for (const char* name : {"broken.png", "missing.png"}) {
        CDlgOpenImage dialog(nullptr, false);
        dialog.SetPreviewFrame(CRect(10, 10, 210, 160));
        Pick(dialog, W(name));
        EXPECT_TRUE(dialog.GetImage().IsNull()) << name;
        const Painted painted(dialog);
        EXPECT_EQ(painted.At(110, 85), RGB(255, 255, 255)) << name;
        EXPECT_EQ(painted.At(10, 85), RGB(0, 0, 0)) << name;
    }
}

TEST_F(OpenImage, PicturesFitTheFrameCentred)
{
    const CRect frame(0, 0, 200, 100); // aspect 0.5
    struct Case {
        int width, height;
        CRect expected;
    };
    const Case cases[] = {
        {400, 100, CRect(0, 25, 200, 75)},   // twice the frame's aspect: the full width
        {100, 100, CRect(50, 0, 150, 100)},  // taller: the full height
        {200, 100, CRect(0, 0, 200, 100)},   // the frame's own aspect
        {0, 100, CRect(0, 0, 0, 0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CDlgOpenImage::FitPicture(frame, c.width, c.height), c.expected) << c.width << "x" << c.height;
}

TEST_F(OpenImage, TheNextDialogStartsInTheLastFolderWithTheBoxAsLeft)
{
    {
        CDlgOpenImage dialog(nullptr, true);
        EXPECT_TRUE(dialog.IsPreviewOn()) << "the default";
        Pick(dialog, W("wide.png"));
        EXPECT_FALSE(dialog.GetImage().IsNull()) << "drawn as soon as it is selected";
        dialog.OnPreviewClicked(false);
        EXPECT_EQ(dialog.GetFolder(), W(""));
    }
    CDlgOpenImage next(nullptr, true);
    EXPECT_FALSE(next.IsPreviewOn());
    ASSERT_NE(next.m_ofn.lpstrInitialDir, nullptr);
    EXPECT_EQ(std::wstring(next.m_ofn.lpstrInitialDir), W(""));
    EXPECT_EQ(next.m_ofn.lpTemplateName, MAKEINTRESOURCEW(CDlgOpenImage::kTemplate));
}

} // namespace
