// The annotation text dialog without a screen: OK only with text, the fixed-position check
// by mode, the font description before and after a font was chosen, and the show-in-font
// check switching the edit control's font and coming back at the next opening.
#include <gtest/gtest.h>

#include <string>

#include "measure/ui/AnnotationTextDialog.h"
#include "model/scene/core/Application.h"
#include "platform/mfc/CWinApp.h"
#include "ui/preferences/chapters/MeasurementChapter.h"
#include "ui/preferences/tests/PreferenceTestRoot.h"

namespace {

using Measure::CDlgAnnotationText;

// Gives each test its own preference root, an application object and a hidden main window to
// parent the dialogs. m_test is declared first, so it is constructed before the other members and
// destroyed after them.
class AnnotationTextDialog : public ::testing::Test {
protected:
    AnnotationTextDialog()
    {
        EXPECT_TRUE(main.CreateEx(0, L"STATIC", L"", WS_POPUP, CRect(0, 0, 400, 300), nullptr, 0));
        winApp.m_pMainWnd = &main;
    }
    ~AnnotationTextDialog() override
    {
        // Cleared before the window goes, so the application object never points to a destroyed
        // window.
        winApp.m_pMainWnd = nullptr;
        main.DestroyWindow();
    }
    static bool OkEnabled(CDlgAnnotationText& dialog) { return dialog.GetDlgItem(IDOK)->IsWindowEnabled() != FALSE; }
    static bool Visible(CDlgAnnotationText& dialog, UINT id)
    {
        // Reads the control's own style bit. IsWindowVisible also depends on the parents, and the
        // main window here is never shown, so it would report false for every control.
        return (dialog.GetDlgItem(int(id))->GetStyle() & WS_VISIBLE) != 0;
    }
    static LOGFONTW EditFont(CDlgAnnotationText& dialog)
    {
        // Stays zeroed when the control has no font set: an empty face name and height 0.
        LOGFONTW font{};
        if (CFont* shown = dialog.GetDlgItem(int(CDlgAnnotationText::kText))->GetFont())
            shown->GetObject(sizeof(font), &font);
        return font;
    }
    static void Click(CDlgAnnotationText& dialog, UINT id)
    {
        CWnd* button = dialog.GetDlgItem(int(id));
        // Sending WM_COMMAND does not change the check mark by itself, so the state is flipped
        // first and the dialog is then notified as the button would do it.
        dialog.CheckDlgButton(int(id), dialog.IsDlgButtonChecked(int(id)) == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button->GetSafeHwnd()));
    }
    CPreferencesRPMeasurements& chapter() { return *CurrentMeasurementPreferences(); }

    preferencestest::TestRoot m_test{"corvan-annotation-text-"};
    CWinApp winApp{L"AnnotationTextDialog"};
    CorvanCore::Application application;
    CWnd main;
};

TEST_F(AnnotationTextDialog, OkWaitsForTheFirstCharacterAndTheModeDecidesTheFixedPosition)
{
    // Mode 0 hides the check, mode 1 shows it ticked, mode 2 shows it unticked.
    const struct {
        int mode;
        bool fixedShown, fixedChecked;
    } rows[] = {{0, false, false}, {1, true, true}, {2, true, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.mode);
        CDlgAnnotationText dialog(row.mode);
        ASSERT_TRUE(dialog.Create(CDlgAnnotationText::kTemplate, &main));
        EXPECT_EQ(Visible(dialog, CDlgAnnotationText::kFixedPosition), row.fixedShown);
        EXPECT_EQ(dialog.IsDlgButtonChecked(int(CDlgAnnotationText::kFixedPosition)) == BST_CHECKED, row.fixedChecked);
        EXPECT_FALSE(OkEnabled(dialog));
        dialog.GetDlgItem(int(CDlgAnnotationText::kText))->SendMessage(WM_CHAR, L'a', 0);
        EXPECT_TRUE(OkEnabled(dialog));
        EXPECT_EQ(dialog.text, L"a");
        // Character 1 is what Ctrl+A sends: it selects the whole text, which WM_CLEAR then
        // deletes.
        dialog.GetDlgItem(int(CDlgAnnotationText::kText))->SendMessage(WM_CHAR, 0x01, 0);
        dialog.GetDlgItem(int(CDlgAnnotationText::kText))->SendMessage(WM_CLEAR, 0, 0);
        EXPECT_FALSE(OkEnabled(dialog)) << "empty again";
        dialog.DestroyWindow();
    }
}

TEST_F(AnnotationTextDialog, TheDescriptionGainsTheSizeOnceAFontWasChosen)
{
    CDlgAnnotationText dialog(0);
    ASSERT_TRUE(dialog.Create(CDlgAnnotationText::kTemplate, &main));
    CString shown;
    dialog.GetDlgItemText(int(CDlgAnnotationText::kFontText), shown);
    EXPECT_EQ(std::wstring(shown.GetString()), L"Verdana") << "the preference's font, without a size";

    LOGFONTW font{};
    MLogFont::SetFaceName(font, L"DejaVu Sans");
    font.lfHeight = -16;
    font.lfWeight = 700;
    font.lfItalic = TRUE;
    // The size is passed in tenths of a point, so 120 is described as 12; the pixel height of -16
    // does not appear in the description.
    dialog.TakeChosenFont(font, 120, RGB(1, 2, 3));
    dialog.GetDlgItemText(int(CDlgAnnotationText::kFontText), shown);
    EXPECT_EQ(std::wstring(shown.GetString()), L"DejaVu Sans, 12, Bold, Italic");
    EXPECT_EQ(dialog.colour, COLORREF(RGB(1, 2, 3)));

    // Weight 500 lies below the 700 used above and must give no "Bold". StyleWords starts every
    // word with a comma and a blank, so its result can follow the size directly.
    font.lfWeight = 500;
    font.lfItalic = FALSE;
    font.lfUnderline = font.lfStrikeOut = TRUE;
    EXPECT_EQ(CDlgAnnotationText::StyleWords(font), L", UnderLine, StrikeOut") << "500 is not bold yet";
    dialog.DestroyWindow();
}

TEST_F(AnnotationTextDialog, ShowInFontSwitchesTheEditFontAndIsRememberedForTheNextOpening)
{
    // A known starting value, so that the clicks below have a fixed meaning: on, off, on.
    chapter().annotationShowUserFont->SetValue(false);
    {
        CDlgAnnotationText dialog(0);
        ASSERT_TRUE(dialog.Create(CDlgAnnotationText::kTemplate, &main));
        EXPECT_EQ(dialog.IsDlgButtonChecked(int(CDlgAnnotationText::kShowInFont)), UINT(BST_UNCHECKED));
        // Taken before the first click, as the reference for the font that must return when the
        // check is cleared.
        const LOGFONTW own = EditFont(dialog);
        Click(dialog, CDlgAnnotationText::kShowInFont);
        EXPECT_EQ(std::wstring(EditFont(dialog).lfFaceName), L"Verdana");
        EXPECT_EQ(EditFont(dialog).lfHeight, -13);
        Click(dialog, CDlgAnnotationText::kShowInFont);
        EXPECT_EQ(std::wstring(EditFont(dialog).lfFaceName), std::wstring(own.lfFaceName)) << "its own font back";
        EXPECT_EQ(EditFont(dialog).lfHeight, own.lfHeight);
        // The third click leaves the check ticked when the dialog closes; the stored preference
        // must therefore turn from false to true.
        Click(dialog, CDlgAnnotationText::kShowInFont);
        dialog.DestroyWindow();
    }
    EXPECT_TRUE(chapter().annotationShowUserFont->GetValue());
    // A second dialog object shares nothing with the first but the preference. Its edit control
    // must show the font straight after Create, without a click.
    CDlgAnnotationText again(0);
    ASSERT_TRUE(again.Create(CDlgAnnotationText::kTemplate, &main));
    EXPECT_EQ(again.IsDlgButtonChecked(int(CDlgAnnotationText::kShowInFont)), UINT(BST_CHECKED));
    EXPECT_EQ(std::wstring(EditFont(again).lfFaceName), L"Verdana");
    again.DestroyWindow();
}

} // namespace
