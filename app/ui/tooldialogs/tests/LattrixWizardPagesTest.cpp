// The Lattrix wizard's pages made as children of a wizard window: ranges in both units,
// the closed choice and its pore size, going on only with a selected part.
#include <gtest/gtest.h>

#include <string>

#include "common/MUserUnit.h"
#include "model/operations/manager/OperationManager.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/IPreferences.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/window/Prompter.h"
#include "ui/preferences/CPreferencesRP.h"
#include "ui/tooldialogs/parttools/LattrixWizardPages.h"
#include "ToolDialogsTestSupport.h"

namespace {

using Freeform = LattrixPageFreeformImpl;

// Creates the wizard's pages as children of a plain window and works them through their controls.
// Text and radio buttons are set as a user would, then UpdateData carries them into the page's
// members and checks the ranges. A refused value shows up both as a false return and as a prompt
// in the log. The pages keep lengths in the display unit while shown and store them in internal
// units, and the unit and the prompt log are process-wide, so the destructor resets both.
class LattrixPages : public ::testing::Test {
protected:
    LattrixPages()
    {
        EXPECT_TRUE(wizard.CreateEx(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 600, 400), nullptr, 0));
        app.m_pMainWnd = &wizard;
        hvn::win::Prompter::ClearLog();
    }
    ~LattrixPages() override
    {
        hvn::win::Prompter::ClearLog();
        MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_MM);
        app.m_pMainWnd = nullptr;
        wizard.DestroyWindow();
    }
    static void Type(CWnd& page, UINT id, const wchar_t* text) { page.SetDlgItemText(int(id), text); }
    static std::wstring Text(CWnd& page, UINT id)
    {
        CString text;
        page.GetDlgItemText(int(id), text);
        return text.GetString();
    }
    // CheckRadioButton only changes the button states and sends no click, so the click message is
    // sent separately to make the page react to the choice.
    static void Choose(CWnd& page, UINT radio)
    {
        page.CheckRadioButton(int(Freeform::kPerforated), int(Freeform::kClosed), int(radio));
        page.SendMessage(WM_COMMAND, MAKEWPARAM(radio, BN_CLICKED), 0);
    }
    static bool Enabled(CWnd& page, UINT id) { return page.GetDlgItem(int(id))->IsWindowEnabled() != FALSE; }

    CWinApp app{L"LattrixPages"};
    CorvanCore::Application application;
    CPreferencesRP preferences;
    OperationManager operations;
    CWnd wizard;
};

// The limits are fixed in millimetres and the input is converted before it is compared: the margin
// runs from 1 to 100 mm and the thickness starts at 0.01 mm. In inches 0.0393 is 0.998 mm and
// refused, while 0.0394 is 1.0008 mm and accepted.
TEST_F(LattrixPages, FreeformLengthsKeepTheirMillimetreRangesInEitherUnit)
{
    struct Case {
        MUserUnit::UNIT_TYPE unit;
        const wchar_t *margin, *thickness;
        bool accepted;
    } cases[] = {
        {MUserUnit::UNIT_MM, L"0.5", L"2", false},     {MUserUnit::UNIT_MM, L"1", L"0.01", true},
        {MUserUnit::UNIT_MM, L"100.001", L"2", false}, {MUserUnit::UNIT_MM, L"10", L"0.009", false},
        {MUserUnit::UNIT_INCH, L"0.0393", L"0.1", false}, {MUserUnit::UNIT_INCH, L"0.0394", L"0.1", true},
    };
    for (const Case& c : cases) {
        // Set before the page is created, because the page fills its fields in the unit active at
        // that time.
        MUserUnit::GetInstance().SetUnit(c.unit);
        std::unique_ptr<ISimpleWizardPage> page = CreateLattrixFreeformPage(&wizard);
        ASSERT_NE(page, nullptr);
        auto& freeform = dynamic_cast<Freeform&>(*page->GetWindow());
        // The default thickness is 2 mm. In inches that is 0.07874, shown with four decimals
        // instead of three.
        EXPECT_EQ(Text(freeform, Freeform::kThickness), c.unit == MUserUnit::UNIT_MM ? L"2.000" : L"0.0787");
        Type(freeform, Freeform::kMargin, c.margin);
        Type(freeform, Freeform::kThickness, c.thickness);
        // Cleared after the typing, so that the log holds just what the range check says.
        hvn::win::Prompter::ClearLog();
        EXPECT_EQ(freeform.UpdateData(TRUE) != FALSE, c.accepted) << c.margin << " " << c.thickness;
        EXPECT_EQ(hvn::win::Prompter::Log().empty(), c.accepted) << "the range message";
        // The window is taken down while the page object still exists; the object itself is freed
        // by its owner at the end of the pass.
        freeform.DestroyWindow();
    }
}

// The pore size is read and checked only while the perforated choice is active. The closed choice
// disables its controls and leaves the last accepted value in the member, which is also what gets
// stored.
TEST_F(LattrixPages, TheClosedChoiceDisablesThePoresAndKeepsTheirValue)
{
    std::unique_ptr<ISimpleWizardPage> page = CreateLattrixFreeformPage(&wizard);
    ASSERT_NE(page, nullptr);
    auto& freeform = dynamic_cast<Freeform&>(*page->GetWindow());
    EXPECT_EQ(freeform.perforation, 1) << "closed unless stored otherwise";
    for (UINT id : {Freeform::kPoreLabel, Freeform::kPoreSize, Freeform::kPoreUnit, Freeform::kSmoothing})
        EXPECT_FALSE(Enabled(freeform, id)) << id;
    Choose(freeform, Freeform::kPerforated);
    EXPECT_TRUE(Enabled(freeform, Freeform::kPoreSize));
    Type(freeform, Freeform::kPoreSize, L"20");
    ASSERT_TRUE(freeform.UpdateData(TRUE));
    EXPECT_EQ(freeform.poreSize, 20.0);
    Choose(freeform, Freeform::kClosed);
    EXPECT_FALSE(Enabled(freeform, Freeform::kSmoothing));
    // The text in the control and the member now differ on purpose: 0.1 is in the field, but
    // poreSize has to stay 20.
    Type(freeform, Freeform::kPoreSize, L"0.1");
    ASSERT_TRUE(freeform.UpdateData(TRUE)) << "closed: the pores are not checked";
    EXPECT_EQ(freeform.poreSize, 20.0);
    freeform.SavePageSettings();
    const wchar_t* chapter = SimpleWizardPageBaseImpl::kChapter;
    // 20 mm is stored as 200000 internal units, which shows that the kept member is saved and not
    // the 0.1 left in the field.
    EXPECT_EQ(CorvanCore::GetPreference<int32_t>(chapter, L"m_pore_size_freeform", 0), 200000);
    EXPECT_FALSE(CorvanCore::GetPreference<bool>(chapter, L"m_perforated_freeform", true));
    freeform.DestroyWindow();
}

// Both pages ask for a selected part through CanExecute but differ in Execute. The freeform page
// fails with one prompt and no undo entry, while the type page succeeds and adds exactly one
// entry.
TEST_F(LattrixPages, NeitherPageGoesOnWithoutASelectedPart)
{
    LattrixTypePageMade type = CreateLattrixTypePage(&wizard);
    std::unique_ptr<ISimpleWizardPage> freeform = CreateLattrixFreeformPage(&wizard);
    ASSERT_TRUE(type.page && type.getter && freeform);
    // The part starts unselected, so the first pass tests a scene that has a part but no
    // selection.
    CorvanCore::Part* part = tooldialogstest::AddTrianglePart(*application.GetDatabase(), false);
    for (bool selected : {false, true}) {
        part->SetSelected(selected);
        EXPECT_EQ(type.page->CanExecute(), selected);
        EXPECT_EQ(freeform->CanExecute(), selected);
    }
    for (ISimpleWizardPage* page : {type.page.get(), freeform.get()}) {
        EXPECT_EQ(page->GetRefreshMask(), 0x3Cu);
        EXPECT_FALSE(page->CanSkip());
    }
    // Taken before either Execute, so the same number serves for the failed run, which must not
    // change it, and the successful one, which adds one.
    const size_t entries = operations.GetUndoList().size();
    hvn::win::Prompter::ClearLog();
    EXPECT_FALSE(freeform->Execute()) << "the freeform cage has no engine";
    EXPECT_FALSE(freeform->IsExecuted());
    EXPECT_EQ(hvn::win::Prompter::Log().size(), 1u) << "it says so";
    EXPECT_EQ(operations.GetUndoList().size(), entries);
    EXPECT_TRUE(type.page->Execute()) << "the choice is a step of its own";
    EXPECT_TRUE(type.page->IsExecuted());
    EXPECT_EQ(type.page->GetDescription(), L"Box cage");
    EXPECT_EQ(operations.GetUndoList().size(), entries + 1);
    CWnd& typeWindow = *type.page->GetWindow();
    EXPECT_EQ(type.getter->GetSelectedType(), 0);
    // No click is sent here, so the new type can only come from the state of the buttons at the
    // moment of asking.
    typeWindow.CheckRadioButton(int(LattrixPageSelectTypeImpl::kBox), int(LattrixPageSelectTypeImpl::kFreeform),
                                int(LattrixPageSelectTypeImpl::kFreeform));
    EXPECT_EQ(type.getter->GetSelectedType(), 1) << "read from the buttons";
    // Both windows are children of the wizard window and are destroyed before the fixture takes
    // that down.
    typeWindow.DestroyWindow();
    freeform->GetWindow()->DestroyWindow();
}

} // namespace
