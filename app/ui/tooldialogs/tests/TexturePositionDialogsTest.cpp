// The texture values, colour range and original-position dialogs: ranges and defaults,
// the channel difference, and what the position buttons leave alone.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "common/MUserUnit.h"
#include "model/operations/manager/OperationManager.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/Group.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/window/Prompter.h"
#include "ui/preferences/CPreferencesRP.h"
#include "ui/tooldialogs/parttools/TexturePositionDialogs.h"
#include "ToolDialogsTestSupport.h"

namespace {

// A texture owner that keeps the values in memory. With hasValues false the dialog has to fall
// back on its own defaults, and sets shows whether it wrote anything back.
class RecordingTexture : public Textures::I3DTextureOwner {
public:
    bool GetTextureValues(float (&v)[3]) const override
    {
        // Leaves v untouched, so the caller must not read it after a false result.
        if (!hasValues)
            return false;
        for (int i = 0; i < 3; ++i)
            v[i] = stored[i];
        return true;
    }
    void SetTextureValues(const float (&v)[3]) override
    {
        for (int i = 0; i < 3; ++i)
            stored[i] = v[i];
        ++sets;
    }
    bool hasValues = false;
    float stored[3] = {0, 0, 0};
    int sets = 0;
};

// Provides the owner window and the scene for the dialogs, and clears the shared dialog instance,
// script and log afterwards.
class TexturePosition : public ::testing::Test {
protected:
    TexturePosition()
    {
        EXPECT_TRUE(main.CreateEx(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 800, 600), nullptr, 0));
        app.m_pMainWnd = &main;
    }
    ~TexturePosition() override
    {
        // The position dialog only hides when it is closed, so a test can leave the instance
        // behind. It is destroyed here while its main window still exists.
        if (auto* dialog = OriginalPosition::UI::OrigPosDlg::GetInstance())
            dialog->DestroyWindow();
        hvn::win::Prompter::ClearScript();
        hvn::win::Prompter::ClearLog();
        app.m_pMainWnd = nullptr;
        main.DestroyWindow();
    }
    static std::wstring Text(HWND d, UINT id)
    {
        wchar_t buffer[64] = {};
        ::GetWindowTextW(::GetDlgItem(d, int(id)), buffer, 64);
        return buffer;
    }

    CWinApp app{L"TexturePosition"};
    CorvanCore::Application application;
    CPreferencesRP preferences;
    OperationManager operations;
    CWnd main;
};

TEST_F(TexturePosition, TheThirdTextureValueLiesWithinAThousandthAndFiveMillimetres)
{
    using Dlg = Textures::CDlg3DTextureProperties;
    // Both limits belong to the range: 0.001 and 5 are accepted, 0 and 6 are not.
    struct Case {
        const wchar_t* third;
        bool accepted;
    } cases[] = {{L"0", false}, {L"6", false}, {L"0.001", true}, {L"5", true}};
    for (const Case& c : cases) {
        RecordingTexture texture;
        std::wstring shown[3];
        // The first step notes the defaults, types the third value and presses OK. When the value
        // is refused, the second step confirms the message and the third cancels the dialog that
        // stayed open.
        hvn::win::Prompter::ScriptSteps({{0,
                                          [&](HWND d) {
                                              for (int i = 0; i < 3; ++i)
                                                  shown[i] = Text(d, Dlg::kEdits[i]);
                                              ::SetWindowTextW(::GetDlgItem(d, int(Dlg::kEdits[2])), c.third);
                                              ::SendMessageW(d, WM_COMMAND, IDOK, 0);
                                          },
                                          {}},
                                         {IDOK, nullptr, {}},
                                         {IDCANCEL, nullptr, {}}});
        Dlg dialog(texture, &main);
        EXPECT_EQ(dialog.DoModal(), c.accepted ? IDOK : IDCANCEL) << c.third;
        EXPECT_EQ(shown[0], L"-0.200");
        EXPECT_EQ(shown[1], L"0.200");
        EXPECT_EQ(shown[2], L"0.050");
        // A refused value must not write the other two either, so nothing is set at all.
        EXPECT_EQ(texture.sets, c.accepted ? 1 : 0);
        if (c.accepted) {
            // Values are stored at 10000 units per millimetre: the untouched default of -0.200
            // becomes -2000, 5 becomes 50000 and 0.001 becomes 10.
            EXPECT_EQ(texture.stored[0], -2000.0f);
            EXPECT_EQ(texture.stored[2], c.third == std::wstring(L"5") ? 50000.0f : 10.0f);
        }
    }
}

TEST_F(TexturePosition, StoredTextureValuesAreShownInTheUserUnit)
{
    RecordingTexture texture;
    texture.hasValues = true;
    // At 10000 units per millimetre an inch is 254000 units, so -25400 shows as -0.1, 12700 as
    // 0.05 and 254 as 0.001. Inches are shown with four decimals, millimetres with three.
    texture.stored[0] = -25400;
    texture.stored[1] = 12700;
    texture.stored[2] = 254;
    MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_INCH);
    std::wstring shown[3];
    // The first step just reads the fields and leaves the dialog open; the second cancels it.
    hvn::win::Prompter::ScriptSteps({{0,
                                      [&](HWND d) {
                                          for (int i = 0; i < 3; ++i)
                                              shown[i] = Text(d, Textures::CDlg3DTextureProperties::kEdits[i]);
                                      },
                                      {}},
                                     {IDCANCEL, nullptr, {}}});
    Textures::CDlg3DTextureProperties dialog(texture, &main);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    // The unit belongs to a singleton, so it is put back for the tests that follow.
    MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_MM);
    EXPECT_EQ(shown[0], L"-0.1000");
    EXPECT_EQ(shown[1], L"0.0500");
    EXPECT_EQ(shown[2], L"0.0010");
}

TEST_F(TexturePosition, TheChannelDifferenceWrapsModulo256)
{
    // Each channel is end minus start, wrapped into 0 to 255 on its own with no borrow between
    // channels: 100 - 200 = -100 gives 156, and 10 - 20 = -10 gives 246.
    struct Case {
        COLORREF start, end, difference;
    } cases[] = {
        {RGB(200, 0, 0), RGB(100, 0, 0), RGB(156, 0, 0)},
        {RGB(0, 10, 20), RGB(255, 30, 10), RGB(255, 20, 246)},
        {RGB(7, 7, 7), RGB(7, 7, 7), RGB(0, 0, 0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CDlgColorRangeSelection::ChannelDifference(c.start, c.end), c.difference);

    // The same red pair as the first case, now through a created dialog, which must report the
    // same difference.
    CDlgColorRangeSelection range(RGB(200, 0, 0), RGB(100, 0, 0));
    ASSERT_TRUE(range.CreateAt(2143, 0, &main));
    EXPECT_EQ(range.GetStartColour(), RGB(200, 0, 0));
    EXPECT_EQ(range.GetEndColour(), RGB(100, 0, 0));
    EXPECT_EQ(range.GetDifference(), RGB(156, 0, 0));
    // The bar has the end colour at its top, not the start colour.
    EXPECT_EQ(range.GetHueBar().topColour, RGB(100, 0, 0));
    range.DestroyWindow();
}

TEST_F(TexturePosition, PositionButtonsWithoutTheirPartsOnlyHide)
{
    using Dlg = OriginalPosition::UI::OrigPosDlg;
    // Left unselected, so Restore finds nothing to work on and must not add an undo entry.
    CorvanCore::Part* part = tooldialogstest::AddTrianglePart(*application.GetDatabase(), false);
    Dlg* dialog = Dlg::Open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->IsWindowVisible());
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(Dlg::kRestore, BN_CLICKED), 0);
    EXPECT_FALSE(dialog->IsWindowVisible());
    EXPECT_TRUE(operations.GetUndoList().empty()) << "nothing selected, nothing restored";
    // Opening again returns the same object, which shows that the button hid the dialog and did
    // not destroy it.
    EXPECT_EQ(Dlg::Open(), dialog) << "hidden, not destroyed";
    dialog->SendMessage(WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(Dlg::GetInstance(), dialog);

    // A grouped part: declining the question makes no platform.
    part->SetSelected(true);
    // Both parts are selected now and then grouped, which is what makes the New Platform button
    // ask its question.
    CorvanCore::Part* other = tooldialogstest::AddTrianglePart(*application.GetDatabase(), true);
    const std::shared_ptr<CorvanCore::Group> group = CorvanCore::Group::Create({part, other});
    // Answers the group question with Cancel.
    hvn::win::Prompter::ScriptSteps({{IDCANCEL, nullptr, {}}});
    // A new platform would add a data set, so an unchanged count means none was made.
    const size_t before = application.GetDatabase()->GetDataSets().size();
    Dlg::Open()->SendMessage(WM_COMMAND, MAKEWPARAM(Dlg::kNewPlatform, BN_CLICKED), 0);
    EXPECT_EQ(application.GetDatabase()->GetDataSets().size(), before);
    EXPECT_TRUE(dialog->IsWindowVisible()) << "declined: the dialog stays";
    // Without this check the unchanged count could also mean that the button did nothing.
    EXPECT_FALSE(hvn::win::Prompter::Log().empty()) << "the group question was asked";
}

} // namespace
