// The analyse page from its template: what a measured and an unmeasured criterion show,
// the largest cross section as section 2, and a grouped part analysed without touching
// the data set.
#include <gtest/gtest.h>

#include <memory>

#include "ToolDialogsTestSupport.h"
#include "common/MUserUnit.h"
#include "common/progress/MProgress.h"
#include "model/operations/manager/OperationManager.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/SectionData.h"
#include "model/scene/items/Group.h"
#include "platform/mfc/CWinApp.h"
#include "ui/preferences/CPreferencesRP.h"
#include "ui/tooldialogs/orientation/OrientationAnalyzePage.h"

namespace {

// Creates the analyse page from its template and works it by sending clicks to its buttons.
// Calculate fills the criterion rows and decides whether the section button is enabled; that
// button then switches section 2 of the active data set on and off. The tests read the results
// back from the controls and from the section data. One page is held at a time, and its window is
// destroyed before the page object and before the main window, with the display unit reset at the
// end.
class AnalyzePage : public ::testing::Test {
protected:
    AnalyzePage()
    {
        EXPECT_TRUE(main.CreateEx(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 800, 600), nullptr, 0));
        app.m_pMainWnd = &main;
    }
    ~AnalyzePage() override
    {
        // The handle is checked because a test may already have destroyed the window while the
        // page object is still held.
        if (page && page->m_hWnd)
            page->DestroyWindow();
        page.reset();
        MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_MM);
        app.m_pMainWnd = nullptr;
        main.DestroyWindow();
    }
    // Replaces the held page, so a test that opens more than once destroys the earlier window
    // first, and references to the earlier page end here.
    CDlgOrientationToolAnalyze& Open()
    {
        page = std::make_unique<CDlgOrientationToolAnalyze>();
        EXPECT_TRUE(page->Create(CDlgOrientationToolAnalyze::kTemplate, &main));
        return *page;
    }
    void Click(UINT id) { page->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    CString Text(UINT id)
    {
        CString text;
        page->GetDlgItemText(int(id), text);
        return text;
    }
    bool Enabled(UINT id) { return page->GetDlgItem(int(id))->IsWindowEnabled() != FALSE; }
    // Creates the section data if the data set has none yet, so the result can be written to as
    // well as read.
    CorvanCore::SectionParameters& Section()
    {
        return CorvanCore::GetOrCreateSectionData(*Db().GetActiveDataSet())->sections[2];
    }
    CorvanCore::Database& Db() { return *application.GetDatabase(); }

    CWinApp app{L"AnalyzePage"};
    CorvanCore::Application application;
    CPreferencesRP preferences;
    OperationManager operations;
    CWnd main;
    std::unique_ptr<CDlgOrientationToolAnalyze> page;
};

// A measured result of zero is shown as a number in an enabled field, while a criterion that was
// not measured shows an empty, disabled field. The section button depends on row 3, the cross
// section, alone: unticking it disables the button although row 1 is still measured.
TEST_F(AnalyzePage, MeasuredCriteriaShowZeroInTheDisplayUnitAndEnableTheSection)
{
    tooldialogstest::AddTrianglePart(Db(), true, 100000);
    struct Case {
        MUserUnit::UNIT_TYPE unit;
        bool measureCrossSection;
        const wchar_t* shown;
    } cases[] = {{MUserUnit::UNIT_MM, true, L"0.000"}, {MUserUnit::UNIT_INCH, true, L"0.0000"},
                 {MUserUnit::UNIT_MM, false, L"0.000"}};
    for (const Case& c : cases) {
        // Set before the page is opened; the zero then has three decimals in millimetres and four
        // in inches.
        MUserUnit::GetInstance().SetUnit(c.unit);
        CDlgOrientationToolAnalyze& p = Open();
        p.GetPartsCombo().UpdateParts();
        p.CheckDlgButton(int(p.GetRow(3).checkId), c.measureCrossSection ? BST_CHECKED : BST_UNCHECKED);
        p.CheckDlgButton(int(p.GetRow(2).checkId), BST_UNCHECKED);
        Click(CDlgOrientationToolAnalyze::kCalculate);
        EXPECT_EQ(Text(p.GetRow(1).valueId), CString(c.shown));
        EXPECT_TRUE(Enabled(p.GetRow(1).valueId));
        EXPECT_EQ(Text(p.GetRow(2).valueId), CString(L"")) << "not measured";
        EXPECT_FALSE(Enabled(p.GetRow(2).valueId));
        EXPECT_EQ(Enabled(CDlgOrientationToolAnalyze::kShowSection), c.measureCrossSection);
        page->DestroyWindow();
    }
}

// The button is a toggle whose first click also sets up the section from the measured result.
// Moving to another part makes that result obsolete, so the section is switched off and the button
// disabled until the next calculation.
TEST_F(AnalyzePage, TheCrossSectionButtonSwitchesSectionTwoAndAResetSwitchesItOff)
{
    tooldialogstest::AddTrianglePart(Db(), true, 100000);
    tooldialogstest::AddTrianglePart(Db(), true, 50000);
    CDlgOrientationToolAnalyze& p = Open();
    Click(CDlgOrientationToolAnalyze::kCalculate);
    ASSERT_TRUE(Enabled(CDlgOrientationToolAnalyze::kShowSection));
    // A value planted to prove that showing the section overwrites the position with the measured
    // one, instead of just enabling what was there.
    Section().Position = 777;
    Click(CDlgOrientationToolAnalyze::kShowSection);
    EXPECT_TRUE(Section().Enable);
    EXPECT_EQ(Section().Position, 0);
    EXPECT_EQ(Section().NormalVector.z, 1.0);
    EXPECT_EQ(CorvanCore::GetOrCreateSectionData(*Db().GetActiveDataSet())->ActiveSection, 2);
    Click(CDlgOrientationToolAnalyze::kShowSection);
    EXPECT_FALSE(Section().Enable);
    // The entry 0 stands for choosing in the combo box, which needs a different message from a
    // button click.
    for (UINT reset : {CDlgOrientationToolAnalyze::kNextPart, 0u}) {
        // Calculated again on each pass, because the reset before it disabled the section button.
        Click(CDlgOrientationToolAnalyze::kCalculate);
        Click(CDlgOrientationToolAnalyze::kShowSection);
        ASSERT_TRUE(Section().Enable);
        if (reset)
            Click(reset);
        else
            p.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgOrientationToolAnalyze::kCombo, CBN_SELCHANGE),
                          LPARAM(p.GetPartsCombo().m_hWnd));
        EXPECT_FALSE(Section().Enable) << reset;
        EXPECT_FALSE(Enabled(CDlgOrientationToolAnalyze::kShowSection)) << reset;
    }
}

// A group is analysed through a new part that joins its members' triangles: 1 + 1 gives 2, and the
// member keeps its single one. The new part belongs to the caller and is not put into the data
// set, so the item count stays the same after building and after analysing.
TEST_F(AnalyzePage, AGroupedPartIsAnalysedAsATemporaryPartOfTheGroup)
{
    CorvanCore::Part* a = tooldialogstest::AddTrianglePart(Db(), true, 100000);
    CorvanCore::Part* b = tooldialogstest::AddTrianglePart(Db(), false, 50000);
    auto group = CorvanCore::Group::Create({a, b});
    ASSERT_TRUE(group);
    const size_t items = Db().GetActiveDataSet()->GetItems().size();
    std::unique_ptr<CorvanCore::Part> built(CDlgOrientationToolAnalyze::BuildGroupPart(*group));
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->GetStl()->CountTriangles(), 2u);
    EXPECT_EQ(a->GetStl()->CountTriangles(), 1u);
    CDlgOrientationToolAnalyze& p = Open();
    EXPECT_TRUE(p.Analyze());
    EXPECT_EQ(p.GetRow(3).value, 0.0);
    EXPECT_EQ(Db().GetActiveDataSet()->GetItems().size(), items);
}

// An abort has to leave the earlier results, the visible section and the enabled button alone. The
// grouped part is used so that the temporary part's removal is covered too.
TEST_F(AnalyzePage, AnAbortedAnalysisLeavesTheShownResultsAsTheyWere)
{
    CorvanCore::Part* a = tooldialogstest::AddTrianglePart(Db(), true, 100000);
    CorvanCore::Part* b = tooldialogstest::AddTrianglePart(Db(), false, 50000);
    ASSERT_TRUE(CorvanCore::Group::Create({a, b}));
    CDlgOrientationToolAnalyze& p = Open();
    Click(CDlgOrientationToolAnalyze::kCalculate);
    Click(CDlgOrientationToolAnalyze::kShowSection);
    ASSERT_TRUE(Section().Enable);
    const size_t items = Db().GetActiveDataSet()->GetItems().size();

    // Raised before the click, so the analysis meets it while running. The flag is global, and if
    // it stayed set the following run would stop as well.
    MProgressManager::SetAbortFlag(true);
    Click(CDlgOrientationToolAnalyze::kCalculate);
    EXPECT_FALSE(MProgressManager::GetAbortFlag()) << "the abort is answered and cleared";
    EXPECT_TRUE(Section().Enable) << "results not redisplayed";
    EXPECT_TRUE(Enabled(CDlgOrientationToolAnalyze::kShowSection));
    EXPECT_EQ(Db().GetActiveDataSet()->GetItems().size(), items) << "the group's temporary part is gone";
    EXPECT_TRUE(p.Analyze()) << "the next run is not aborted";
}

// The page answers a tooltip request only when the sender is identified by window handle, and the
// text is then the name of the part chosen in the combo box.
TEST_F(AnalyzePage, TheComboAnswersItsToolTipWithTheChosenPartsName)
{
    tooldialogstest::AddTrianglePart(Db(), true, 100000)->SetName(L"Bracket");
    CDlgOrientationToolAnalyze& p = Open();
    // With TTF_IDISHWND, idFrom is a window handle; without it the same number would be a control
    // id, which matches nothing here, so the text has to stay empty.
    for (UINT flags : {UINT(TTF_IDISHWND), 0u}) {
        // Zeroed on each pass, so a text left from the first request cannot appear in the second.
        NMTTDISPINFOW request{};
        request.hdr.hwndFrom = nullptr;
        request.hdr.idFrom = UINT_PTR(p.GetPartsCombo().m_hWnd);
        request.hdr.code = UINT(TTN_NEEDTEXTW);
        request.uFlags = flags;
        p.SendMessage(WM_NOTIFY, 0, LPARAM(&request));
        EXPECT_EQ(std::wstring(request.szText), flags ? L"Bracket" : L"") << flags;
    }
}

} // namespace
