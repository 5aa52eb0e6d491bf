// The program's fix wizard on a model: opened by the fix-wizard command, its part chooser
// over the selected parts, and the Analysis page measuring a real mesh until nothing is
// left to repair.
#include "FixTestSupport.h"

#include "kernel/repair/profile/CorvanFixProfileCurrent.h"
#include "platform/mfc/CDocView.h"
#include "platform/win/modules/Module.h"
#include "ui/fix/FixWizardDialog.h"
#include "ui/fix/FixWizardPageAnalysis.h"
#include "ui/preferences/CPreferencesRP.h"

using namespace fixtest;
using namespace Corvan::Fix;

namespace {

// Uses the program's own wizard, opened and destroyed through the free functions, and not one
// built by the test. The resource handle and main window are set for the whole test and cleared
// after the wizard is gone.
class FixWizardOnModel : public FixTest {
protected:
    FixWizardOnModel()
    {
        // Set before anything is opened, so that texts and dialogs come from the English library.
        AfxSetResourceHandle(english);
        winApp.m_pMainWnd = &frame;
        InstallFixWizard();
        // The text that the status line is expected to show while the analysis runs.
        texts.Set(1551, L"Analysing");
        FixProfileAnalysis& a = profile.GetProfile().analysis;
        // All seven measures are switched on, so a result of nothing to repair cannot come from a
        // measure that was skipped.
        a.normals = a.badEdges = a.nearBadEdges = a.holes = a.shells = a.doubleSurfaces = a.intersectingTriangles =
            true;
    }
    ~FixWizardOnModel() override
    {
        // The wizard goes while its main window and resources are still set.
        DestroyFixWizard();
        winApp.m_pMainWnd = nullptr;
        AfxSetResourceHandle(nullptr);
    }
    // Null when no wizard is open, since a dynamic_cast of null gives null. Title() does not check
    // for this, so it needs an open wizard.
    CDlgFixWizard* Wizard() { return dynamic_cast<CDlgFixWizard*>(GetFixWizard()); }
    CString Title()
    {
        CString title;
        Wizard()->GetWindowText(title);
        return title;
    }

    HMODULE english = LoadLibraryW(L"Corvan_English.dll");
    CFrameWnd frame;
    CPreferencesRP preferences;
    CorvanFixProfileCurrent profile;
};

} // namespace

TEST_F(FixWizardOnModel, TheChooserStepsThroughTheSelectedPartsAndTheAnalysisFindsACleanCube)
{
    CorvanCore::Part* bracket = AddPart(L"bracket", Cube(10000), true);
    CorvanCore::Part* lid = AddPart(L"lid", Cube(8000), true);
    // Not selected, so the chooser must leave it out and count 2 parts instead of 3.
    AddPart(L"spare", Cube(8000), false);
    OpenFixWizard();
    CDlgFixWizard* wizard = Wizard();
    ASSERT_NE(wizard, nullptr);
    ASSERT_NE(wizard->m_hWnd, nullptr);
    EXPECT_EQ(wizard->m_partCombo.GetCount(), 2);
    EXPECT_EQ(GetFixWizardPart(), bracket);
    EXPECT_NE(Title().Find(L"bracket"), -1);
    // The list drops down with room for the parts, also after the window was laid out again.
    wizard->MoveWindow(0, 0, 600, 600);
    wizard->m_partCombo.ShowDropDown(TRUE);
    RECT list{};
    ::GetWindowRect(::FindWindowW(L"ComboLBox", nullptr), &list);
    // Two rows of the list's item height and 2 pixels more. A list that kept the closed box's
    // height after the layout would fail here.
    EXPECT_EQ(list.bottom - list.top, 2 * wizard->m_partCombo.GetItemHeight(0) + 2);
    wizard->m_partCombo.ShowDropDown(FALSE);

    wizard->SendMessage(WM_COMMAND, MAKEWPARAM(CDlgFixWizard::kNextPart, BN_CLICKED), 0);
    EXPECT_EQ(GetFixWizardPart(), lid);
    EXPECT_NE(Title().Find(L"lid"), -1);
    wizard->SendMessage(WM_COMMAND, MAKEWPARAM(CDlgFixWizard::kNextPart, BN_CLICKED), 0);
    EXPECT_EQ(GetFixWizardPart(), bracket) << "wraps to the first";

    // A page's marking task stays until the frame's fix tools change their mode.
    wizard->SetFlag(6);
    ClearFixWizardMarkingTask();
    EXPECT_EQ(wizard->GetFlag(), 0);

    // A part that leaves the selection is no longer the chosen one.
    bracket->SetSelected(false);
    // The selection change alone leaves no chosen part. The chooser picks one again when it is
    // refilled: the bracket had index 0, and the lid now stands there.
    EXPECT_EQ(GetFixWizardPart(), nullptr);
    wizard->RefillPartChooser();
    EXPECT_EQ(GetFixWizardPart(), lid) << "refilled: the part gone, the index it had";

    CDlgFixWizardPage* analysis = wizard->GetCurrentPage();
    ASSERT_NE(analysis, nullptr);
    ASSERT_EQ(analysis->GetKey(), kPageAnalysis);
    EXPECT_EQ(analysis->GetDescriptionState(), 36480u);
    // On the Analysis, Go starts the measuring, which is finished when the call returns. The
    // checks below can therefore read its results directly.
    wizard->SendMessage(WM_COMMAND, MAKEWPARAM(CDlgFixWizard::kGoButton, BN_CLICKED), 0);
    EXPECT_EQ(analysis->GetDescriptionState(), 36528u) << "a closed cube: nothing to repair";
    EXPECT_EQ(wizard->GetState(), kWizardStateDone);
    // The whole list is compared, so the text has to appear once, be taken back once, and be
    // joined by nothing else.
    EXPECT_EQ(status.lines, (std::vector<std::wstring>{L"begin Analysing", L"idle"})) << "while it measures";
    auto* page = dynamic_cast<CDlgFixWizardPageAnalysisImpl*>(analysis);
    ASSERT_NE(page, nullptr);
    // A cube is one connected body, so one shell is the good value here, while bad edges have to
    // be 0.
    EXPECT_EQ(page->Row(kRowShells)->GetValue(), 1);
    EXPECT_EQ(page->Row(kRowBadEdges)->GetValue(), 0);

    // The frame hears of the close once, when the record has let the wizard go.
    std::vector<bool> closes;
    // Each call records whether the wizard had already left the record. The single true expected
    // below therefore checks both the number of calls and their moment.
    SetFixWizardClosedHandler([&] { closes.push_back(GetFixWizard() == nullptr); });
    // Copied because the wizard may be gone once the queued messages have been handled. After the
    // loop neither the wizard nor its page is used.
    const HWND window = wizard->m_hWnd;
    wizard->SendMessage(WM_COMMAND, CDlgFixWizard::kGoToRecommended, 0);
    MSG msg{};
    while (PeekMessageW(&msg, window, 0, 0, PM_REMOVE))
        DispatchMessageW(&msg);
    // The handler refers to the local vector, so it is removed before the test ends.
    SetFixWizardClosedHandler(nullptr);
    EXPECT_EQ(GetFixWizard(), nullptr) << "closed and gone from the record";
    EXPECT_EQ(closes, std::vector<bool>{true});
}

TEST_F(FixWizardOnModel, OfferingEveryPartTheChosenOneBecomesTheOnlySelectedOne)
{
    // Set before the wizard opens, as it decides which parts the chooser is filled with.
    SetFixProfileProductCodeProvider([] { return int(kProductCodeAllParts); });
    CorvanCore::Part* bracket = AddPart(L"bracket", Cube(10000), true);
    // Not selected and still offered, unlike the spare part in the test above.
    CorvanCore::Part* lid = AddPart(L"lid", Cube(8000), false);
    OpenFixWizard();
    CDlgFixWizard* wizard = Wizard();
    ASSERT_NE(wizard, nullptr);
    EXPECT_EQ(wizard->m_partCombo.GetCount(), 2) << "every part of the data set";
    wizard->SendMessage(WM_COMMAND, MAKEWPARAM(CDlgFixWizard::kNextPart, BN_CLICKED), 0);
    EXPECT_EQ(GetFixWizardPart(), lid);
    // Choosing a part in this mode changes the model's selection: the lid is selected and the
    // bracket, selected at the start, is not.
    EXPECT_TRUE(lid->IsSelected());
    EXPECT_FALSE(bracket->IsSelected());
}
