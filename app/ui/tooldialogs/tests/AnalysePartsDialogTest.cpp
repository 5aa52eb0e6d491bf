// Checking all parts as the command runs it, on the virtual clock: when the progress
// window shows, what the report says for one and for several parts, cancelling, and the
// lightweight structures' parameters dialog.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "common/MUserUnit.h"
#include "common/progress/MProgress.h"
#include "model/operations/manager/OperationManager.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/IPreferences.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/system/Clock.h"
#include "platform/win/window/Prompter.h"
#include "ui/preferences/CPreferencesRP.h"
#include "ui/tooldialogs/commands/AnalysePartsDialog.h"
#include "ToolDialogsTestSupport.h"

namespace {

using Analyse = CDlgAnalyseParts;

class AnalyseParts : public ::testing::Test {
protected:
    AnalyseParts()
    {
        EXPECT_TRUE(main.CreateEx(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 800, 600), nullptr, 0));
        app.m_pMainWnd = &main;
    }
    ~AnalyseParts() override
    {
        GetAnalysePartsServices() = {};
        MProgressManager::ResetAbortFlag();
        hvn::win::Prompter::ClearScript();
        hvn::win::Prompter::ClearLog();
        MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_MM);
        app.m_pMainWnd = nullptr;
        main.DestroyWindow();
    }
    void AddParts(int count) 
    {
        for (int i = 0; i < count; ++i)
            parts.push_back(tooldialogstest::AddTrianglePart(*application.GetDatabase(), false));
    }
    // The check of each part takes `milliseconds` of virtual time; the parts in `bad` need
    // attention; `visible` records whether the progress window showed when each part began.
    void Check(uint64_t milliseconds, std::set<size_t> bad, size_t cancelAt = 0)
    {
        GetAnalysePartsServices().needsAttention = [this, milliseconds, bad, cancelAt](CorvanCore::Part* part) {
            CDlgProgressWithDelayShow* progress = running ? running->GetProgress() : nullptr;
            visible.push_back(progress && progress->IsWindowVisible());
            timers.push_back(progress ? progress->GetRunningTimer() : 0);
            clock.Advance(milliseconds);
            size_t index = 0;
            while (index < parts.size() && parts[index] != part)
                ++index;
            if (cancelAt && index + 1 == cancelAt)
                MProgressManager::SetAbortFlag(true);
            return bad.count(index) != 0;
        };
    }
    struct Report {
        std::wstring headline, count, rest, help;
        bool countShown = false, helpShown = false;
    };
    Report Run(Analyse& dialog)
    {
        Report report;
        running = &dialog;
        hvn::win::Prompter::ScriptSteps({{0,
                                          [&](HWND d) {
                                              report.headline = Text(d, Analyse::kHeadline);
                                              report.count = Text(d, Analyse::kCountText);
                                              report.rest = Text(d, Analyse::kRestText);
                                              report.help = Text(d, Analyse::kHelp);
                                              report.countShown = Visible(d, Analyse::kCountText);
                                              report.helpShown = Visible(d, Analyse::kHelp);
                                              ::SendMessageW(d, WM_COMMAND, IDOK, 0);
                                          },
                                          {}}});
        EXPECT_EQ(dialog.DoModal(), IDOK);
        running = nullptr;
        return report;
    }
    static std::wstring Text(HWND d, UINT id)
    {
        wchar_t buffer[256] = {};
        ::GetWindowTextW(::GetDlgItem(d, int(id)), buffer, 256);
        return buffer;
    }
    static std::wstring Resource(UINT id)
    {
        CString text;
        text.LoadString(id);
        return text.GetString();
    }
    static bool Visible(HWND d, UINT id) { return ::IsWindowVisible(::GetDlgItem(d, int(id))) != FALSE; }

    CWinApp app{L"AnalyseParts"};
    CorvanCore::Application application;
    CPreferencesRP preferences;
    OperationManager operations;
    CWnd main;
    hvn::win::VirtualClockScope clock;
    std::vector<CorvanCore::Part*> parts;
    std::vector<bool> visible;
    std::vector<UINT_PTR> timers;
    Analyse* running = nullptr;
};

TEST_F(AnalyseParts, TheProgressWindowShowsOnlyWhenTheCheckOutlastsThreeSeconds)
{
    struct Case {
        uint64_t perPart;
        std::vector<bool> visible;
    } cases[] = {
        {900, {false, false, false, false}}, // 3.6 s in all, but 2.7 s before the last part starts
        {1000, {false, false, false, true}}, // timer 1 fires at 3 s
        {0, {false, false, false, false}},
    };
    AddParts(4);
    for (const Case& c : cases) {
        visible.clear();
        timers.clear();
        Check(c.perPart, {});
        Analyse dialog;
        Run(dialog);
        EXPECT_EQ(visible, c.visible) << c.perPart;
        ASSERT_EQ(timers.size(), 4u);
        EXPECT_EQ(timers[0], CDlgProgressWithDelayShow::kTimer);
        EXPECT_EQ(timers[3], c.visible[3] ? 0u : CDlgProgressWithDelayShow::kTimer) << "stopped once shown";
        EXPECT_EQ(dialog.GetCheckedParts(), 4);
        EXPECT_EQ(dialog.GetProgress(), nullptr);
    }
}

TEST_F(AnalyseParts, TheReportForOneAndForSeveralParts)
{
    struct Case {
        int parts;
        std::set<size_t> bad;
        std::wstring headline, count, rest, help;
        bool countShown, helpShown;
        UINT picture;
    };
    const std::wstring helpText = L"Read about fixing them";
    const Case cases[] = {
        {1, {0}, Resource(7238), L"%d of %d parts", L"need attention.", Resource(7246), false, true, 2255},
        {1, {}, Resource(7237), L"%d of %d parts", L"need attention.", helpText, false, false, 2254},
        {3, {}, L"None of the 3 parts needs fixing.", L"%d of %d parts", L"need attention.", helpText, false, false, 2254},
        {3, {1}, L"", L"1 of 3 parts ", Resource(7239), Resource(7246), true, true, 2255},
        {3, {0, 2}, L"", L"2 of 3 parts ", L"need attention.", helpText, true, true, 2255},
    };
    for (const Case& c : cases) {
        for (CorvanCore::Part* part : parts)
            application.GetDatabase()->RemoveItem(part, true);
        parts.clear();
        AddParts(c.parts);
        Check(0, c.bad);
        Analyse dialog;
        const Report report = Run(dialog);
        EXPECT_EQ(report.headline, c.headline) << c.parts << " " << c.bad.size();
        EXPECT_EQ(report.count, c.count) << c.parts << " " << c.bad.size();
        EXPECT_EQ(report.rest, c.rest) << c.parts << " " << c.bad.size();
        EXPECT_EQ(report.help, c.help) << c.parts << " " << c.bad.size();
        EXPECT_EQ(report.countShown, c.countShown) << c.parts << " " << c.bad.size();
        EXPECT_EQ(report.helpShown, c.helpShown) << c.parts << " " << c.bad.size();
        EXPECT_EQ(dialog.GetPicture().GetShownId(), c.picture) << c.parts << " " << c.bad.size();
        EXPECT_EQ(dialog.GetPartsNeedingAttention(), int32_t(c.bad.size()));
    }
}

TEST_F(AnalyseParts, CancellingReportsThePartsCheckedSoFar)
{
    AddParts(5);
    Check(0, {0, 3}, 2);
    Analyse dialog;
    const Report report = Run(dialog);
    EXPECT_EQ(dialog.GetCheckedParts(), 2);
    EXPECT_EQ(dialog.GetPartsNeedingAttention(), 1);
    EXPECT_EQ(report.count, L"1 of 2 parts ");
    EXPECT_FALSE(MProgressManager::GetAbortFlag()) << "the request is cleared";
}

TEST_F(AnalyseParts, AnEmptyDataSetChecksNothingAndTheCommandIsDisabled)
{
    bool asked = false;
    GetAnalysePartsServices().needsAttention = [&](CorvanCore::Part*) { return asked = true; };
    EXPECT_FALSE(Analyse::IsCommandEnabled());
    Analyse dialog;
    const Report report = Run(dialog);
    EXPECT_FALSE(asked);
    EXPECT_EQ(report.headline, L"");
    EXPECT_EQ(report.count, L"%d of %d parts");
    AddParts(1);
    EXPECT_TRUE(Analyse::IsCommandEnabled());
}

TEST_F(AnalyseParts, TheHelpButtonShowsTheFixPageAndCloses)
{
    AddParts(1);
    Check(0, {0});
    int shown = 0;
    GetAnalysePartsServices().showFixInformationPage = [&] { ++shown; };
    hvn::win::Prompter::ScriptSteps({{0, [](HWND d) { ::SendMessageW(d, WM_COMMAND, Analyse::kHelp, 0); }, {}}});
    Analyse dialog;
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(shown, 1);
}

TEST_F(AnalyseParts, ADelayOfZeroShowsTheProgressAtOnceWithoutATimer)
{
    for (int32_t delay : {0, 2}) {
        CDlgProgressWithDelayShow progress(delay, &main);
        ASSERT_TRUE(progress.Open(L"Working", &main));
        EXPECT_EQ(progress.IsWindowVisible() != FALSE, delay == 0);
        EXPECT_EQ(progress.GetRunningTimer(), delay == 0 ? 0u : CDlgProgressWithDelayShow::kTimer);
        progress.DestroyWindow();
    }
}

TEST_F(AnalyseParts, LightweightValuesMustBeAboveZero)
{
    struct Case {
        const wchar_t *edge, *accuracy;
        bool accepted;
    } cases[] = {{L"1.5", L"0.01", true}, {L"0", L"0.01", false}, {L"1", L"-0.2", false}, {L"x", L"1", false}};
    for (const Case& c : cases) {
        hvn::win::Prompter::ScriptSteps({{0,
                                          [&](HWND d) {
                                              ::SetWindowTextW(::GetDlgItem(d, int(DlgLightweightParameters::kEdgeThickness)), c.edge);
                                              ::SetWindowTextW(::GetDlgItem(d, int(DlgLightweightParameters::kAccuracy)), c.accuracy);
                                              ::SendMessageW(d, WM_COMMAND, IDOK, 0);
                                          },
                                          {}},
                                         {IDOK, nullptr, {}},
                                         {IDCANCEL, nullptr, {}}});
        DlgLightweightParameters dialog(&main);
        EXPECT_EQ(dialog.DoModal(), c.accepted ? IDOK : IDCANCEL) << c.edge << " " << c.accuracy;
        if (c.accepted) {
            EXPECT_EQ(dialog.edgeThickness, 1.5);
            EXPECT_EQ(dialog.accuracy, 0.01);
        }
    }
}

TEST_F(AnalyseParts, LightweightValuesNotSetComeFromTheUnitsSettings)
{
    MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_INCH);
    std::wstring edge, accuracy;
    hvn::win::Prompter::ScriptSteps({{0,
                                      [&](HWND d) {
                                          edge = Text(d, DlgLightweightParameters::kEdgeThickness);
                                          accuracy = Text(d, DlgLightweightParameters::kAccuracy);
                                      },
                                      {}},
                                     {IDCANCEL, nullptr, {}}});
    DlgLightweightParameters dialog(&main);
    dialog.accuracy = 0.5;
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(edge, L"0.0800");
    EXPECT_EQ(accuracy, L"0.5000");
}

} // namespace
