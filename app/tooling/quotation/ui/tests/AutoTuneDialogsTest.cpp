// The tuning run's dialogs by control id: the report's texts and means, the technology
// choice's ticks, and the tuning dialog's button that starts the run.
#include <gtest/gtest.h>

#include "platform/mfc/CString.h"
#include "tooling/quotation/PricoraCalc.h"
#include "tooling/quotation/TextRules.h"
#include "tooling/quotation/ui/technology/DlgPQAutoTune.h"
#include "tooling/quotation/ui/technology/DlgPricoraTuning.h"
#include "tooling/quotation/ui/tests/QuotationUiTestSupport.h"

namespace {

std::wstring Text(CWnd& dialog, UINT id)
{
    CString text;
    dialog.GetDlgItemText(int(id), text);
    return static_cast<LPCWSTR>(text);
}

class AutoTuneDialogs : public ::testing::Test {
protected:
    AutoTuneDialogs() : s("quotation-autotune")
    {
        host.CreateEx(0, nullptr, L"host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 900, 900), nullptr, 0);
    }
    ~AutoTuneDialogs() override { host.DestroyWindow(); }
    quotationuitest::Surroundings s;
    CWnd host;
};

} // namespace

TEST_F(AutoTuneDialogs, ReportRowsAndMeans)
{
    struct Case {
        float target, price;
        const wchar_t *difference, *deviation;
    } cases[] = {
        {100.0f, 110.0f, L"-10.00", L"+10%"},
        {100.0f, 97.5f, L"+2.50", L"-3%"},
        {0.0f, 12.0f, L"-12.00", L"n/a"},
    };
    TuningReport report;
    for (const Case& c : cases)
        report.rows.push_back(MakeTuningReportRow(c.target, c.price, L"ref.mte"));
    report.meanDifference = 2.99;
    report.meanDeviation = 7;
    report.meanRows = 2;
    report.previousScale = 80.0f;
    report.newScale = 96.5f;
    CDlgPQAutotuneReport dialog(report, &host);
    ASSERT_TRUE(dialog.Create(CDlgPQAutotuneReport::kTemplate, &host));
    ASSERT_EQ(dialog.List().GetItemCount(), 3);
    EXPECT_EQ(dialog.List().GetColumnCount(), 5);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(std::wstring(dialog.List().GetItemText(i, 2)), cases[i].difference);
        EXPECT_EQ(std::wstring(dialog.List().GetItemText(i, 3)), cases[i].deviation);
        EXPECT_EQ(std::wstring(dialog.List().GetItemText(i, 4)), L"ref.mte");
    }
    EXPECT_EQ(std::wstring(dialog.List().GetItemText(0, 0)), L"100.00");
    EXPECT_EQ(Text(dialog, CDlgPQAutotuneReport::kMeanDifference), L"2") << "floored, not rounded";
    EXPECT_EQ(Text(dialog, CDlgPQAutotuneReport::kMeanDeviation), L"7");
    EXPECT_EQ(Text(dialog, CDlgPQAutotuneReport::kPreviousScale), L"80.00");
    EXPECT_EQ(Text(dialog, CDlgPQAutotuneReport::kNewScale), L"96.50");
    dialog.DestroyWindow();

    // Only targets of 0: no mean to show.
    TuningReport zeros;
    zeros.rows.push_back(MakeTuningReportRow(0.0f, 5.0f, L"zero.mts"));
    CDlgPQAutotuneReport none(zeros, &host);
    ASSERT_TRUE(none.Create(CDlgPQAutotuneReport::kTemplate, &host));
    EXPECT_EQ(Text(none, CDlgPQAutotuneReport::kMeanDeviation), L"n/a");
    none.DestroyWindow();
}

TEST_F(AutoTuneDialogs, TheChoiceTicksTheCurrentTechnologyAndKeepsTheTicked)
{
    TechnologyNameSet names{L"Moulds", L"MOULDS", L"Dies", L"inserts"};
    ASSERT_EQ(names.size(), 3u) << "names differing in case only are one entry";
    const std::wstring current = L"moulds";
    CDlgPQAutoTuneTechChoose dialog(names, current, &host);
    ASSERT_TRUE(dialog.Create(CDlgPQAutoTuneTechChoose::kTemplate, &host));
    CListCtrl& list = dialog.List();
    ASSERT_EQ(list.GetItemCount(), 3);
    EXPECT_EQ(std::wstring(list.GetItemText(0, 0)), L"Dies");
    EXPECT_FALSE(list.GetCheck(0));
    EXPECT_TRUE(list.GetCheck(2)) << "the current technology, case ignored";
    list.SetCheck(0, TRUE);
    list.SetCheck(1, FALSE);
    dialog.OnOK();
    EXPECT_EQ(names, (TechnologyNameSet{L"Dies", L"Moulds"}));
}

TEST_F(AutoTuneDialogs, TheTuningDialogsButtonStartsTheRun)
{
    CPricoraCalc calc(true);
    calc.SelectTechnology(0);
    CPricoraTuningParameters& technology = calc.technologies.technologies[0];
    technology.GeneralScale = 80.0f;
    CDlgPricoraTuning dialog(technology, calc, true, &host);
    ASSERT_TRUE(dialog.Create(CDlgPricoraTuning::kTemplate, &host));
    EXPECT_TRUE(dialog.GetDlgItem(int(CDlgPricoraTuning::kAutoTune))->IsWindowEnabled());
    // An empty folder: the run says so and the scale stays.
    testsupport::TempFolder empty{"autotune-empty-"};
    s.prompts.folders = {hvn::win::Utf8ToWide(empty.Path())};
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgPricoraTuning::kAutoTune, BN_CLICKED), 0);
    EXPECT_EQ(s.prompts.folderChoices, 1);
    ASSERT_EQ(s.prompts.messages.size(), 1u);
    EXPECT_EQ(s.prompts.messages[0], quotation::ResourceText(34482));
    EXPECT_FLOAT_EQ(technology.GeneralScale, 80.0f);
    EXPECT_EQ(Text(dialog, CDlgPricoraTuning::kFirstField), L"80");
    dialog.DestroyWindow();
}
