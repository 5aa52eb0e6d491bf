// The section page in a tool box on a frame, over a real model and document: axis buttons,
// slider, typed positions, steps and the display-mode buttons.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../../../document/tests/DocumentFixture.h"
#include "../../../model/scene/tests/SceneTestSupport.h"
#include "ToolPagesTestSupport.h"
#include "common/MInternalUnits.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/SectionData.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CDocView.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/controls/Controls.h"
#include "platform/win/system/Locale.h"
#include "platform/win/window/Input.h"
#include "ui/toolpages/sections/ToolPageSection.h"

namespace {

class SectionPageTest : public doctest_support::DocumentTest {
protected:
    SectionPageTest()
    {
        // The separator is pinned before the page is built, so typed and shown numbers don't
        // depend on the settings of the machine.
        hvn::win::SetLocaleInfoForTesting(LOCALE_SDECIMAL, L".");
        Db()->GetNotificationProxy()->SetEnabled(true);
        // A box from -10 to 30 mm on x, 0 to 40 mm on y and z.
        Db()->MoveItemToDataSet(Db()->GetActiveDataSet(),
                                new CorvanCore::Part(scenetest::Cube(400000, -100000, 0, 0)), false);
        page = std::make_unique<CToolPageSection>();
        host.Show(*page);
        EXPECT_NE(page->m_hWnd, nullptr);
    }
    ~SectionPageTest() override
    {
        // The page leaves the box before it is deleted, since the box holds only a plain pointer
        // to it. The locale override goes last, when no page is left to read it.
        host.box.RemovePage(page.get(), true);
        page.reset();
        hvn::win::ResetLocaleInfo();
    }
    // Looks the data up on each call, so it follows whichever data set is active and creates the
    // section data if the set has none yet.
    CorvanCore::SectionData& Data() { return *CorvanCore::GetOrCreateSectionData(*Db()->GetActiveDataSet()); }
    // Sends the page the notification of a click without touching the button itself. A tick seen
    // afterwards was therefore set by the page.
    void Click(UINT id) { page->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    CWnd* Item(UINT id) { return page->GetDlgItem(int(id)); }
    std::wstring EditText()
    {
        CString text;
        page->GetDlgItemText(int(CToolPageSection::kPositionEdit), text);
        return std::wstring(text.GetString());
    }
    // Setting the text alone doesn't amount to finishing an entry. The kill-focus notification
    // that follows stands for the user leaving the edit, and on it the page reads the text.
    void Type(const wchar_t* text)
    {
        page->SetDlgItemText(int(CToolPageSection::kPositionEdit), text);
        page->SendMessage(WM_COMMAND, MAKEWPARAM(CToolPageSection::kPositionEdit, EN_KILLFOCUS), 0);
    }
    // Reads the pushed look of a button, which is separate from the check mark that
    // IsDlgButtonChecked reports for the axis buttons.
    bool Pressed(UINT id) { return (Item(id)->SendMessage(BM_GETSTATE, 0, 0) & BST_PUSHED) != 0; }

    toolpagestest::PageHost host{L"View"};
    std::unique_ptr<CToolPageSection> page;
};

} // namespace

TEST_F(SectionPageTest, AxisButtonsSwitchSectionsAndSpanTheScene)
{
    EXPECT_TRUE(Data().SolidSections);
    Click(CToolPageSection::kXButton);
    EXPECT_EQ(Data().sections[0].SliderMin, -100000);
    EXPECT_EQ(Data().sections[0].SliderMax, 300000);

    Click(CToolPageSection::kYButton);
    EXPECT_EQ(Data().ActiveSection, 1);
    EXPECT_TRUE(Data().sections[1].Enable);
    EXPECT_FALSE(Data().sections[0].Enable);
    EXPECT_EQ(Data().sections[1].NormalVector, (MMPoint3d<double>(0, 1, 0)));
    EXPECT_EQ(Data().sections[1].SliderMin, 0);
    EXPECT_EQ(Data().sections[1].SliderMax, 400000);
    // The ticks and the enabled states are brought in line with the data by this call, so the
    // tests make it before they read either.
    page->OnUpdateCmdUI();
    EXPECT_EQ(page->IsDlgButtonChecked(int(CToolPageSection::kYButton)), UINT(BST_CHECKED));
    EXPECT_EQ(page->IsDlgButtonChecked(int(CToolPageSection::kXButton)), UINT(BST_UNCHECKED));
    EXPECT_TRUE(Item(CToolPageSection::kSlider)->IsWindowEnabled());

    Click(CToolPageSection::kOffButton);
    EXPECT_EQ(Data().ActiveSection, -1);
    page->OnUpdateCmdUI();
    EXPECT_EQ(page->IsDlgButtonChecked(int(CToolPageSection::kOffButton)), UINT(BST_CHECKED));
    // With no active section there is no plane to move or show, so the slider and the display-mode
    // button are greyed.
    EXPECT_FALSE(Item(CToolPageSection::kSlider)->IsWindowEnabled());
    EXPECT_FALSE(Item(CToolPageSection::kWholeButton)->IsWindowEnabled());
}

TEST_F(SectionPageTest, SliderTypedTextAndStepsMoveThePlane)
{
    Click(CToolPageSection::kXButton);
    CWnd* slider = Item(CToolPageSection::kSlider);
    slider->SendMessage(TBM_SETPOS, TRUE, 25);
    // TBM_SETPOS moves the thumb without telling the parent, so the scroll message is sent by
    // hand. Slider value 25 is a quarter of the 400000 span, and -100000 + 100000 gives position
    // 0.
    page->SendMessage(WM_HSCROLL, MAKEWPARAM(TB_THUMBTRACK, 25), reinterpret_cast<LPARAM>(slider->m_hWnd));
    EXPECT_EQ(Data().sections[0].Position, 0);
    EXPECT_EQ(EditText(), L"0.");

    Type(L"12.5");
    EXPECT_EQ(Data().sections[0].Position, 125000);
    // The plane is 225000 above the minimum, and 225000 * 100 / 400000 = 56.25, which rounds to
    // 56. The typed text thus moves the slider as well as the plane.
    EXPECT_EQ(slider->SendMessage(TBM_GETPOS, 0, 0), 56); // 56.25
    Type(L"-90");
    // -90 mm would be -900000, so the plane stops at the lower limit of the scene.
    EXPECT_EQ(Data().sections[0].Position, -100000);
    Type(L"12");
    EXPECT_EQ(EditText(), L"12.");

    Data().sections[0].Step = 200000;
    page->StepSectionForward();
    EXPECT_EQ(Data().sections[0].Position, 120000); // 320000 lies past the range
    page->StepSectionBackward();
    // The full step of 200000 fits in this direction: 120000 - 200000 = -80000, still above
    // -100000.
    EXPECT_EQ(Data().sections[0].Position, -80000);

    // The x section has its normal along x, so only the first coordinate counts and the 1 and 2
    // leave the position unchanged.
    page->SetSectionThroughPoint(55000, 1, 2);
    EXPECT_EQ(Data().sections[0].Position, 55000);
    EXPECT_EQ(EditText(), L"5.5");
}

TEST_F(SectionPageTest, InchesAndTheLocaleSeparatorShowInTheEdit)
{
    // The fixture built the page while the separator was a point, yet the comma appears below, so
    // the page must not keep the separator from its construction.
    hvn::win::SetLocaleInfoForTesting(LOCALE_SDECIMAL, L",");
    StdBase::MInternalUnits::GetInstance().SetConversionFactor(25.4);
    Click(CToolPageSection::kXButton);
    Type(L"1");
    // The factor of 25.4 makes one typed unit 25.4 mm, which is 254000 internal units.
    EXPECT_EQ(Data().sections[0].Position, 254000);
    EXPECT_EQ(EditText(), L"1,");
    // The conversion factor lives in a single shared instance, so it is set back for the tests
    // that follow.
    StdBase::MInternalUnits::GetInstance().SetConversionFactor(1.0);
}

TEST_F(SectionPageTest, DisplayModeButtonsActOnPressAndShowTheMode)
{
    // The display modes need an active section, and the z axis makes it section 2.
    Click(CToolPageSection::kZButton);
    struct Case {
        UINT button;
        bool hide, flip, only;
    } cases[] = {
        {CToolPageSection::kHideButton, true, false, false},
        {CToolPageSection::kHideFlipButton, true, true, false},
        {CToolPageSection::kContoursButton, false, false, true},
        {CToolPageSection::kWholeButton, false, false, false},
    };
    for (const Case& c : cases) {
        // Only the press is sent and no release, so the mode has to change as soon as the button
        // goes down.
        Item(c.button)->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, 0);
        // The mode is written to all three axis sections, not only to the active one, so it stays
        // the same when the user changes the axis.
        for (int s = 0; s < 3; ++s) {
            EXPECT_EQ(Data().sections[s].HideFront, c.hide) << c.button;
            EXPECT_EQ(Data().sections[s].FlipFront, c.flip) << c.button;
        }
        EXPECT_EQ(Data().SectionsOnly, c.only);
        page->OnUpdateCmdUI();
        // Exactly one of the four buttons may look pressed, so each pass also checks that the
        // button of the case before has come up again.
        for (UINT id : {CToolPageSection::kWholeButton, CToolPageSection::kHideFlipButton,
                        CToolPageSection::kHideButton, CToolPageSection::kContoursButton})
            EXPECT_EQ(Pressed(id), id == c.button) << c.button << " " << id;
    }
}

TEST_F(SectionPageTest, NothingEnabledTicksOffAndClearsEveryEnable)
{
    Click(CToolPageSection::kXButton);
    Data().sections[0].Enable = false;
    Data().sections[4].Enable = true;
    page->OnUpdateCmdUI();
    // Section 4 is still enabled, so the page doesn't count as off although the active section 0
    // is disabled.
    EXPECT_EQ(page->IsDlgButtonChecked(int(CToolPageSection::kOffButton)), UINT(BST_UNCHECKED));
    Data().sections[4].Enable = false;
    Data().sections[5].Enable = true;
    Data().ActiveSection = 5;
    // This refresh writes to the data as well as to the buttons: it ticks the off button and also
    // drops section 5's Enable flag.
    page->OnUpdateCmdUI();
    EXPECT_EQ(page->IsDlgButtonChecked(int(CToolPageSection::kOffButton)), UINT(BST_CHECKED));
    EXPECT_FALSE(Data().sections[5].Enable);
}

TEST_F(SectionPageTest, TheDisplayModeButtonsHaveToolTips)
{
    CToolTipCtrl& tips = page->GetToolTips();
    ASSERT_NE(tips.m_hWnd, nullptr);
    // Only the four display-mode buttons carry tips. The placement button has a picture too but
    // isn't counted here.
    EXPECT_EQ(tips.GetToolCount(), 4);
    const std::pair<UINT, UINT> expected[] = {{CToolPageSection::kWholeButton, 37147},
                                              {CToolPageSection::kHideFlipButton, 37146},
                                              {CToolPageSection::kHideButton, 37148},
                                              {CToolPageSection::kContoursButton, 37145}};
    for (const auto& [id, text] : expected) {
        CString shown;
        tips.GetText(shown, Item(id));
        EXPECT_EQ(std::wstring(shown.GetString()), Text(text)) << id;
    }
}

namespace {

// Collects the text of both ways of setting a status message in one list, so its length tells how
// often the page reported anything. The idle message carries no text and isn't recorded.
struct StatusRecorder : DocumentHooks::IStatusMessages {
    void BeginStatusMessage(const std::wstring& text) override { shown.push_back(text); }
    void SetStatusMessage(const std::wstring& text) override { shown.push_back(text); }
    void PostIdleStatusMessage() override {}
    std::vector<std::wstring> shown;
};

} // namespace

TEST_F(SectionPageTest, ASideDataSetWithUnselectedPartsIsRefreshedOnConstruction)
{
    StatusRecorder status;
    // The hook now points at a local object, so it must be set back to null before this test ends.
    DocumentHooks::InstallStatusMessages(&status);
    // The main data set: nothing to refresh.
    auto quiet = std::make_unique<CToolPageSection>();
    EXPECT_TRUE(status.shown.empty());

    // The data set is handed to the database and isn't deleted here. It has to be the active one
    // when the next page is built.
    auto* side = new CorvanCore::DataSet();
    Db()->AddDataSet(side);
    Db()->ActivateDataSet(side);
    CorvanCore::Part* part = new CorvanCore::Part(scenetest::Cube(10000));
    Db()->MoveItemToDataSet(side, part, false);
    auto refreshing = std::make_unique<CToolPageSection>();
    // The page was only constructed and never shown in a box, so the message can only come from
    // its construction.
    EXPECT_EQ(status.shown.size(), 1u) << "the redraw's status text";
    part->SetSelected(true);
    // The list still holds the message of the page before, so it is emptied to let the next check
    // stand for the new page alone.
    status.shown.clear();
    auto selected = std::make_unique<CToolPageSection>();
    EXPECT_TRUE(status.shown.empty()) << "every part selected";
    DocumentHooks::InstallStatusMessages(nullptr);
    // The main data set is made active again, so the fixture takes its own page down in the state
    // it was built in.
    Db()->ActivateDataSet(Db()->GetMainDataSet());
}

TEST_F(SectionPageTest, ThePictureButtonsShowTheirCellOfTheStrip)
{
    for (UINT id : {CToolPageSection::kWholeButton, CToolPageSection::kHideFlipButton, CToolPageSection::kHideButton,
                    CToolPageSection::kContoursButton, CToolPageSection::kPlacementButton}) {
        CWnd* button = Item(id);
        ASSERT_NE(button, nullptr);
        // Asks the button for the bitmap it holds. The handle is only looked at here and not
        // deleted.
        const auto picture = reinterpret_cast<HBITMAP>(button->SendMessage(BM_GETIMAGE, IMAGE_BITMAP, 0));
        ASSERT_NE(picture, nullptr) << id;
        BITMAP info{};
        ASSERT_TRUE(::GetObjectW(picture, sizeof info, &info));
        // A width of one cell shows that the button got its own piece and not the whole strip.
        EXPECT_EQ(info.bmWidth, CToolPageSection::kPictureWidth) << id;
        // With this style the button draws the bitmap in place of its text.
        EXPECT_NE(button->GetStyle() & BS_BITMAP, 0u) << id;
    }
}
