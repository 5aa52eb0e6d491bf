// The draft page's rules: what a marking button hands on, the reference height the
// drafting gets, and when there is a side to analyse; the page and its marking values'
// dialog made from their templates.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "common/MInternalUnits.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/scene/parts/Part.h"
#include "tooling/design/dialogs/DraftMarkParametersDialog.h"
#include "tooling/design/pages/DraftPage.h"
#include "tooling/design/tests/EnglishDialogHost.h"
#include "tooling/model/ToolingGlobal.h"
#include "tooling/model/ToolingModelHost.h"

using ToolingDesign::DraftPageRules;

TEST(DraftPageRules, AMarkingButtonSendsItsTypeOnceAndTheReleaseSendsNone)
{
    // An empty list in sent means the callback must not run: pressing 3 while 3 is current hands
    // nothing on and leaves 3 in place. A release arrives as pressed 0 and is handed on as the
    // type 0.
    struct Case {
        const char* what;
        int32_t current, pressed;
        std::vector<int32_t> sent;
        int32_t after;
    } cases[] = {{"pressing the second", 0, 2, {2}, 2},
                 {"releasing the pressed one", 2, 0, {0}, 0},
                 {"the current type again", 3, 3, {}, 3},
                 {"another while one is pressed", 1, 4, {4}, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MToolingDraft draft;
        draft.draftType = c.current;
        // Collects each call of the callback in order, so a type handed on twice fails the
        // comparison as surely as a missing one.
        std::vector<int32_t> sent;
        DraftPageRules::HandMarkingType(draft, c.pressed, nullptr, [&](int32_t t) { sent.push_back(t); });
        EXPECT_EQ(sent, c.sent);
        EXPECT_EQ(draft.draftType, c.after);
    }
}

TEST(DraftPageRules, TheReferenceHeightAndTheSidesToAnalyse)
{
    const int32_t u = int32_t(StdBase::MInternalUnits::Get());
    // The lowest int32_t stands for having no reference height; with the flag off the height
    // passed is ignored.
    EXPECT_EQ(DraftPageRules::ReferenceHeight(false, 12.f), std::numeric_limits<int32_t>::min());
    // 12.5 mm written in whole numbers: multiplying by 25 before halving keeps the half that 25 /
    // 2 * u would drop.
    EXPECT_EQ(DraftPageRules::ReferenceHeight(true, 12.5f), 25 * u / 2);
    EXPECT_EQ(DraftPageRules::ReferenceHeight(true, 1e30f), std::numeric_limits<int32_t>::min()) << "out of range";

    MToolingGlobal tooling;
    MToolingDraft draft;
    draft.toolingState = &tooling;
    EXPECT_FALSE(DraftPageRules::CanAnalyse(draft)) << "no cavity parts";
    CorvanCore::Part lower(new MStlBase());
    // The tooling gets only the address of a local part, so the slot has to be emptied before the
    // part goes out of scope.
    tooling.SetPart(1, &lower);
    EXPECT_TRUE(DraftPageRules::CanAnalyse(draft));
    // The part in slot 1 is still there; clearing its side's choice alone is enough to leave
    // nothing to analyse.
    draft.doLower = 0;
    EXPECT_FALSE(DraftPageRules::CanAnalyse(draft)) << "its side not chosen";
    tooling.SetPart(1, nullptr);
}

namespace {

using ToolingDesign::CDlgMouldDraftMarkParameters;
using ToolingDesign::CToolPageMouldDraft;

class DraftPageWindow : public EnglishDialogHost {
protected:
    // The page as the frame's message loop reaches it.
    struct Page : CToolPageMouldDraft {
        using CToolPageMouldDraft::PreTranslateMessage;
    };
    // Each analysis refreshes the tooling's parts under its own status text.
    struct Host : IToolingModelHost {
        // Counts one status text only; other resource ids leave it unchanged, so the tests can ask
        // for exact numbers.
        int refreshes = 0;
        void BeginStatusMessage(uint32_t resource) override { refreshes += resource == 34774 ? 1 : 0; }
    };
    static std::wstring Text(CWnd& window, int id)
    {
        CString text;
        window.GetDlgItemText(id, text);
        return static_cast<LPCWSTR>(text);
    }
};

} // namespace

TEST_F(DraftPageWindow, ANewDraftObjectsMarkingValuesShowWithTheirDecimals)
{
    // Without the language library the resource handle stays on the previous module, so the test
    // stops before it makes a dialog.
    ASSERT_NE(english, nullptr);
    MToolingDraft draft;
    CDlgMouldDraftMarkParameters dialog(&draft, &host);
    ASSERT_TRUE(dialog.Create(CDlgMouldDraftMarkParameters::IDD, &host));
    // Angles are shown with two decimals and the distance with four, so the texts are compared
    // whole, trailing zeros included.
    EXPECT_EQ(Text(dialog, CDlgMouldDraftMarkParameters::IDC_VERTICAL_ANGLE), L"1.00");
    EXPECT_EQ(Text(dialog, CDlgMouldDraftMarkParameters::IDC_DISTANCE), L"0.1000") << "millimetres";
    EXPECT_EQ(Text(dialog, CDlgMouldDraftMarkParameters::IDC_ANGLE), L"10.00");
    dialog.DestroyWindow();
}

// Enter in the reference height takes the typed height and analyses nothing; Enter in the
// draft angle takes the angle and analyses.
TEST_F(DraftPageWindow, EnterInTheReferenceHeightAppliesItEnterInTheDraftAngleAlsoAnalyses)
{
    ASSERT_NE(english, nullptr);
    const int32_t u = int32_t(StdBase::MInternalUnits::Get());
    MToolingGlobal tooling;
    CorvanCore::Part lower(new MStlBase());
    tooling.SetPart(1, &lower);
    MToolingDraft draft;
    draft.toolingState = &tooling;
    Host counting;
    // The installed host is remembered because the counting one is a local and must be replaced
    // before it goes out of scope.
    IToolingModelHost& before = GetToolingModelHost();
    InstallToolingModelHost(&counting);
    {
        // The inner block ends the page's life while the counting host and the part it works with
        // are still in place.
        Page page;
        ASSERT_TRUE(page.Create(CToolPageMouldDraft::IDD, &host));
        ASSERT_TRUE(page.AttachDraft(&draft));
        const float angleBefore = draft.draftAngle;
        const auto enterIn = [&](int id, const wchar_t* text) {
            CWnd* edit = page.GetDlgItem(id);
            ASSERT_NE(edit, nullptr);
            // A disabled window cannot take the keyboard focus, so the field is enabled here
            // whatever state the page gave it.
            edit->EnableWindow(TRUE);
            edit->SetFocus();
            edit->SetWindowText(text);
            // The key press is handed straight to the page's filter instead of being posted; a
            // true result means it goes no further to the edit control.
            MSG enter{edit->m_hWnd, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}};
            EXPECT_TRUE(page.PreTranslateMessage(&enter)) << "the page takes Enter itself";
        };
        // CheckDlgButton sets the tick without sending a click, so no click handler of the page
        // runs here.
        page.CheckDlgButton(CToolPageMouldDraft::IDC_USE_REFERENCE, BST_CHECKED);
        enterIn(CToolPageMouldDraft::IDC_REFERENCE_HEIGHT, L"12.5");
        EXPECT_EQ(draft.draftDistance, 25 * u / 2);
        EXPECT_EQ(counting.refreshes, 0) << "no analysis";
        EXPECT_EQ(draft.draftAngle, angleBefore);

        enterIn(CToolPageMouldDraft::IDC_DRAFT_ANGLE, L"2.50");
        EXPECT_FLOAT_EQ(draft.draftAngle, 2.5f);
        // The counter runs on from the height's check, which left it at 0, so 1 means that the
        // angle's Enter alone analysed.
        EXPECT_EQ(counting.refreshes, 1) << "analysed once";
        page.DestroyWindow();
    }
    InstallToolingModelHost(&before);
    tooling.SetPart(1, nullptr);
}
