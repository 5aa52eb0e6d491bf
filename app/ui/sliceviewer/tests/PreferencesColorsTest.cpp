// The slice colours: the chapter the viewer puts into the preference tree and the page
// that edits it.
#include <gtest/gtest.h>

#include "platform/win/window/Window.h"
#include "ui/sliceviewer/PreferencesColors.h"
#include "ui/preferences/elements/PreferenceLookup.h"
#include "ui/preferences/tests/PreferenceTestRoot.h"

namespace {

using SliceViewer::PreferencesColors;
using SliceViewer::PreferencesPageColors;

// Before any test makes the preference tree.
const bool kInstalled = (SliceViewer::InstallPreferencesColors(), true);

// The page under test needs a real parent window, so the fixture creates a popup host and destroys
// it in the destructor body, while both members are still alive.
class SliceColours : public ::testing::Test {
protected:
    SliceColours()
    {
        m_host.CreateEx(0, nullptr, L"host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 700, 500), nullptr, 0);
    }
    ~SliceColours() override { m_host.DestroyWindow(); }

    preferencestest::TestRoot m_root{"slice_colours"};
    CWnd m_host;
};

// Indexed by the values of the PreferencesColors enum, so an entry may only move together with its
// enumerator.
const MColor kDefaults[PreferencesColors::kCount] = {
    {0.275f, 0.275f, 0.275f, 1}, {0.478f, 0.478f, 0.478f, 1}, {0.478f, 0.478f, 0.478f, 1}, {1, 0.086f, 0.965f, 1},
    {0.349f, 0.349f, 1, 1},      {0.63f, 1, 0, 1},            {1, 0, 0, 1}};

TEST_F(SliceColours, FreshChapterHasTheDefaultsUnderItsTags)
{
    PreferencesColors* chapter = PreferencesColors::Current();
    ASSERT_NE(chapter, nullptr) << "the viewer's chapter stands in the tree";
    for (int i = 0; i < PreferencesColors::kCount; ++i) {
        const auto c = PreferencesColors::Colour(i);
        EXPECT_EQ(chapter->Get(c), kDefaults[i]) << i;
        // The second read goes through the chapter path and the tag instead of the enum, so a
        // changed path or tag fails here even when Get still works.
        EXPECT_EQ(PreferenceValue<MColor>(L"Visualisation/Colors/SliceViewer", PreferencesColors::Tag(c)), kDefaults[i]);
    }
}

TEST_F(SliceColours, PageAppliesBytesKeepsAlphaAndRefreshesAfterReset)
{
    PreferencesColors& chapter = *PreferencesColors::Current();
    // An alpha other than 1 makes it visible later whether Apply kept the stored alpha or wrote a
    // fixed one.
    chapter.Element(PreferencesColors::Upfacing).SetValue(MColor(0.1f, 0.1f, 0.1f, 0.25f));
    PreferencesPageColors page;
    ASSERT_TRUE(page.CreatePageWindow(&m_host, nullptr));
    ASSERT_TRUE(page.Activate());
    // The default 0.275 times 255 is 70.125, which the button holds as byte 70.
    EXPECT_EQ(page.Button(PreferencesColors::Borders).GetColor(), RGB(70, 70, 70));
    EXPECT_EQ(page.Button(PreferencesColors::Borders).GetDlgCtrlID(), 6990);
    EXPECT_EQ(page.Button(PreferencesColors::OpenContour).GetDlgCtrlID(), 6996);

    // An RGB value carries no alpha, so the 0.25 expected after Apply can only come from the
    // stored colour.
    page.Button(PreferencesColors::Upfacing).SetColor(RGB(0, 255, 0));
    ASSERT_TRUE(page.Apply());
    EXPECT_EQ(chapter.Get(PreferencesColors::Upfacing), MColor(0, 1, 0, 0.25f));

    // The reset reaches the chapter without an Apply; the buttons are compared only after the page
    // is activated again.
    page.ResetToDefaults();
    EXPECT_EQ(chapter.Get(PreferencesColors::Upfacing), kDefaults[PreferencesColors::Upfacing]);
    ASSERT_TRUE(page.Activate());
    for (int i = 0; i < PreferencesColors::kCount; ++i)
        EXPECT_EQ(page.Button(PreferencesColors::Colour(i)).GetColor(), ButtonColour(kDefaults[i])) << i;
    page.DestroyWindow();
}

} // namespace
