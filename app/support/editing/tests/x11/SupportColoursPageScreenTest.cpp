// The support colours page on a real screen (a private Xvfb): its eight swatches show the
// colours of their elements, read back from the screen; applying keeps each colour's alpha,
// and restoring the defaults gives every swatch its default again.
#include <gtest/gtest.h>

#include "ScreenColours.h"
#include "platform/mfc/CWinApp.h"
#include "platform/tests/x11/XServer.h"
#include "platform/win/window/Window.h"
#include "support/editing/preferences/SupportColoursPage.h"
#include "ui/preferences/elements/PreferenceLookup.h"
#include "ui/preferences/tests/PreferenceTestRoot.h"
#include "ui/tooldialogs/parttools/TexturePositionDialogs.h"

namespace {

using supportscreen::ScreenRgb;

constexpr const wchar_t* kPath = L"Visualisation/Colors/Support";

// The middle of a control on the screen.
POINT MiddleOf(HWND control)
{
    RECT r{};
    ::GetWindowRect(control, &r);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

class SupportColoursScreen : public ::testing::Test {
protected:
    preferencestest::TestRoot m_test{"corvan-supportcolours-"};
};

TEST_F(SupportColoursScreen, TheSwatchesShowTheirColoursApplyKeepsAlphaAndDefaultsReturn)
{
    ASSERT_TRUE(x11_test::Failure().empty()) << x11_test::Failure();
    ASSERT_NE(m_test.english, nullptr);
    ASSERT_NE(CPreferencesRP::GetInstance(), nullptr);
    // Eight colours far apart, each with an alpha of its own.
    const COLORREF shown[8] = {RGB(200, 20, 20),  RGB(20, 200, 20),  RGB(20, 20, 200),  RGB(200, 200, 20),
                               RGB(200, 20, 200), RGB(20, 200, 200), RGB(120, 60, 10),  RGB(10, 60, 120)};
    for (int i = 0; i < 8; ++i)
        SetPreferenceValue(kPath, CPreferencesPageRPViewColorsSupport::kColourTags[i],
                           MColor(GetRValue(shown[i]) / 255.0f, GetGValue(shown[i]) / 255.0f,
                                  GetBValue(shown[i]) / 255.0f, 0.25f + 0.05f * float(i)));

    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, nullptr, L"Support colours", WS_POPUP | WS_VISIBLE, CRect(40, 40, 700, 520), nullptr, 0));
    CPreferencesPageRPViewColorsSupport page;
    ASSERT_TRUE(page.CreatePageWindow(&host, nullptr));
    ASSERT_TRUE(page.Activate());
    ASSERT_TRUE(x11_test::PumpUntil([&] { return x11_test::Mapped(host.m_hWnd); }));
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        HWND button = ::GetDlgItem(page.m_hWnd, int(CPreferencesPageRPViewColorsSupport::kButtonIds[i]));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(page.GetButtonColour(i), shown[i]);
        const POINT at = MiddleOf(button);
        EXPECT_TRUE(x11_test::PumpUntil([&] { return x11_test::ScreenPixel(at.x, at.y) == ScreenRgb(shown[i]); }))
            << std::hex << x11_test::ScreenPixel(at.x, at.y);
    }
    ASSERT_NE(page.GetRange(), nullptr);
    EXPECT_TRUE(page.GetRange()->GetSafeHwnd());

    // Applying writes the bytes over 255 and keeps every alpha.
    page.GetRange()->SetColours(RGB(0, 0, 255), RGB(255, 255, 255));
    ASSERT_TRUE(page.Apply());
    for (int i = 0; i < 8; ++i) {
        const MColor stored = PreferenceValue<MColor>(kPath, CPreferencesPageRPViewColorsSupport::kColourTags[i]);
        EXPECT_FLOAT_EQ(stored.red, GetRValue(shown[i]) / 255.0f);
        EXPECT_FLOAT_EQ(stored.alpha, 0.25f + 0.05f * float(i)) << i;
    }
    EXPECT_FLOAT_EQ(PreferenceValue<MColor>(kPath, L"triangle_angle_color_range_begin").blue, 1.0f);
    EXPECT_FLOAT_EQ(PreferenceValue<MColor>(kPath, L"triangle_angle_color_range_begin").red, 0.0f);

    // The defaults come back on the swatches and in the range.
    page.ResetToDefaults();
    EXPECT_EQ(page.GetButtonColour(0), RGB(255, 255, 0)); // current_support
    EXPECT_EQ(page.GetButtonColour(1), RGB(255, 0, 0));   // normal_support
    EXPECT_EQ(page.GetButtonColour(2), RGB(0, 255, 0));   // selected_support
    EXPECT_EQ(page.GetRange()->GetStartColour(), RGB(255, 0, 0));
    EXPECT_EQ(page.GetRange()->GetEndColour(), RGB(255, 255, 0));
    const POINT current = MiddleOf(::GetDlgItem(page.m_hWnd, 4885));
    EXPECT_TRUE(x11_test::PumpUntil([&] { return x11_test::ScreenPixel(current.x, current.y) == 0xFFFF00ul; }));

    page.DestroyPageWindow();
    host.DestroyWindow();
}

} // namespace
