// The measurement display page inside the preferences dialog on a real screen (a private
// Xvfb): a click on the text-along-the-line check clears and greys the X, Y and Z distances,
// and a click on the extension lines check redraws the preview with the sample line moved.
#include <gtest/gtest.h>

#include <functional>

#include "measure/ui/MeasurementPreferencePage.h"
#include "platform/tests/x11/XServer.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"
#include "ui/preferences/chapters/MeasurementChapter.h"
#include "ui/preferences/PreferencesDialog.h"
#include "ui/preferences/tests/PreferenceTestRoot.h"
// Last: Xlib's macros (None, Absolute...) would break the headers above.
#include "platform/tests/x11/XTestInput.h"

namespace {

using Measure::CPreferencesPageRPMeasurements;

void ClickOn(HWND control, double fraction = 0.5)
{
    RECT r{};
    ::GetWindowRect(control, &r);
    // Checks are clicked on their box, at their left.
    x11_test::Click(r.left + int((r.right - r.left) * fraction), (r.top + r.bottom) / 2);
}

bool Checked(HWND check) { return ::SendMessageW(check, BM_GETCHECK, 0, 0) == BST_CHECKED; }

// The preview's pixels; empty when it cannot be read.
std::vector<uint32_t> PreviewPixels(HWND preview)
{
    RECT r{};
    ::GetWindowRect(preview, &r);
    return x11_test::ReadScreen(r.left, r.top, r.right - r.left, r.bottom - r.top).pixels;
}

TEST(MeasurementPreferencePageScreen, TextAlignedGreysTheDistancesAndExtensionLinesRedrawThePreview)
{
    ASSERT_TRUE(x11_test::Failure().empty()) << x11_test::Failure();
    preferencestest::TestRoot test{"corvan-measure-prefs-screen-"};
    ASSERT_NE(test.english, nullptr);
    hvn::win::ResetInputState();
    CPreferencesRPMeasurements* chapter = CurrentMeasurementPreferences();
    ASSERT_NE(chapter, nullptr);
    chapter->textAligned->SetValue(false);
    chapter->xyzDistances->SetValue(true);
    chapter->showLabel->SetValue(false);
    chapter->extensionLines->SetValue(true);
    const auto previous = PreferencesHooks().makePage;
    PreferencesHooks().makePage = Measure::MakeMeasurementPreferencePage;

    CDlgPreferencesRP dialog;
    dialog.AddApplicationPages();
    dialog.SetStartPage(L"\\Visualisation\\Measurements");
    ASSERT_TRUE(dialog.Create());
    dialog.ShowWindow(SW_SHOW);
    ASSERT_TRUE(x11_test::PumpUntil([&] { return x11_test::Mapped(dialog.m_hWnd); }));
    HWND page = nullptr;
    for (HWND child = ::GetWindow(dialog.m_hWnd, GW_CHILD); child && !page; child = ::GetWindow(child, GW_HWNDNEXT))
        if (::GetDlgItem(child, int(CPreferencesPageRPMeasurements::kTextAligned)))
            page = child;
    ASSERT_NE(page, nullptr) << "the measurement page under its caption";
    HWND aligned = ::GetDlgItem(page, int(CPreferencesPageRPMeasurements::kTextAligned));
    HWND xyz = ::GetDlgItem(page, int(CPreferencesPageRPMeasurements::kXyz));
    HWND extension = ::GetDlgItem(page, int(CPreferencesPageRPMeasurements::kExtensionLines));
    HWND preview = ::GetDlgItem(page, int(CPreferencesPageRPMeasurements::kPreview));
    ASSERT_TRUE(aligned && xyz && extension && preview);
    ASSERT_TRUE(x11_test::PumpUntil([&] { return ::IsWindowVisible(aligned) && !PreviewPixels(preview).empty(); }));
    EXPECT_TRUE(Checked(xyz) && ::IsWindowEnabled(xyz));

    ClickOn(aligned, 0.05);
    EXPECT_TRUE(x11_test::PumpUntil([&] { return Checked(aligned) && !Checked(xyz) && !::IsWindowEnabled(xyz); }))
        << "the distances cleared and greyed";

    // Let the preview settle before reading what it shows.
    std::vector<uint32_t> before = PreviewPixels(preview);
    x11_test::PumpUntil([&] {
        const std::vector<uint32_t> now = PreviewPixels(preview);
        const bool same = now == before;
        before = now;
        return same;
    });
    ClickOn(extension, 0.05);
    EXPECT_TRUE(x11_test::PumpUntil([&] { return !Checked(extension); }));
    EXPECT_TRUE(x11_test::PumpUntil([&] { return PreviewPixels(preview) != before; })) << "the preview redrawn";

    dialog.DestroyWindow();
    PreferencesHooks().makePage = previous;
}

} // namespace
