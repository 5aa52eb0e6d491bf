// The optimise page from its template: how typed weights are read and refused, when
// Calculate hands the inputs to the optimiser state and logs, and which inputs clear the
// optimiser's cache.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "ToolDialogsTestSupport.h"
#include "base/tests/LogCapture.h"
#include "common/strings/LoadResourceText.h"
#include "model/operations/manager/OperationManager.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Prompter.h"
#include "ui/preferences/CPreferencesRP.h"
#include "ui/tooldialogs/orientation/OrientationOptimizePage.h"

namespace {

// Lines() compares the whole message with this text, so a change of wording in the optimiser makes
// its counts drop to zero.
const std::string kPrecalculationLine = "Orientation tool optimizer: Precalculation failed";

// The page runs as a real child window of `main`, without the surrounding tool dialog. Tests call
// Open() first, because Type, Check, Click and Seed go through `page` without checking it.
class OptimizePage : public ::testing::Test {
protected:
    OptimizePage()
    {
        EXPECT_TRUE(main.CreateEx(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 800, 600), nullptr, 0));
        app.m_pMainWnd = &main;
        // RangeRefusals() looks for this text with its placeholders filled by 0 and 100, so the
        // two wordings must change together.
        texts.Set(CDlgOrientationToolOptimize::kRangeMessage, L"Please enter a number from %s to %s.");
        hvn::win::Prompter::ClearLog();
    }
    ~OptimizePage() override
    {
        // A test may have destroyed the window already, hence the handle check. The page has to go
        // before `main`, its parent, and before the members it works with.
        if (page && page->m_hWnd)
            page->DestroyWindow();
        page.reset();
        app.m_pMainWnd = nullptr;
        main.DestroyWindow();
        hvn::win::Prompter::ClearLog();
    }
    CDlgOrientationToolOptimize& Open()
    {
        // Assigning here deletes the page of an earlier call, so references to that page end with
        // a second Open().
        page = std::make_unique<CDlgOrientationToolOptimize>();
        EXPECT_TRUE(page->Create(CDlgOrientationToolOptimize::kTemplate, &main));
        return *page;
    }
    CorvanCore::Part* AddPart(bool selected = true)
    {
        return tooldialogstest::AddTrianglePart(*application.GetDatabase(), selected, 100000);
    }
    void Type(UINT id, const wchar_t* text) { page->SetDlgItemText(int(id), text); }
    // Sets the mark without a click notification. Tests that need the page's click handler follow
    // it with Click().
    void Check(UINT id, bool on) { page->CheckDlgButton(int(id), on ? BST_CHECKED : BST_UNCHECKED); }
    // Only the notification is sent; the button's own mark does not change. SendMessage returns
    // after the handler has run, so results can be checked at once.
    void Click(UINT id) { page->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    size_t Lines(const testlog::Capture& log) const
    {
        size_t n = 0;
        for (const auto& e : log.Events())
            n += e.message == kPrecalculationLine ? 1 : 0;
        return n;
    }
    size_t RangeRefusals() const
    {
        size_t n = 0;
        // Both the filled-in text and the error icon must match, so another prompt is not counted
        // as a refusal.
        for (const hvn::win::Prompt& p : hvn::win::Prompter::Log())
            n += p.text == L"Please enter a number from 0 to 100." && p.icon == MB_ICONERROR ? 1 : 0;
        return n;
    }
    // One cached entry, to see whether an input clears it.
    OrientationOptimizerCache::Entry& Seed()
    {
        // The caller keeps a reference to the entry and reads it after the input. That works
        // because clearing marks an entry as not valid and leaves it in the list; the entry itself
        // lives on the heap behind its pointer.
        auto& entries = page->GetCache().Entries();
        entries.clear();
        entries.push_back(std::make_unique<OrientationOptimizerCache::Entry>());
        return *entries.back();
    }

    ResourceTextTable texts;
    // Holds the address of `texts`, which is therefore declared first and destroyed later.
    ScopedResourceTextProvider provider{&texts};
    CWinApp app{L"OptimizePage"};
    CorvanCore::Application application;
    CPreferencesRP preferences;
    OperationManager operations;
    CWnd main;
    std::unique_ptr<CDlgOrientationToolOptimize> page;
};

TEST_F(OptimizePage, TypedWeightsAreReadAsLeadingDigitsAndRefusedOutsideTheRange)
{
    CDlgOrientationToolOptimize& p = Open();
    // Reading stops at the first character that is no digit: "12x" gives 12, and "abc" has no
    // digits and counts as 0, which is in range. The eleven-digit number must be refused, not
    // wrapped into some accepted value.
    struct Case {
        const wchar_t* typed;
        bool accepted;
        int slider; // after an accepted reading
    } cases[] = {{L"abc", true, 0}, {L"73", true, 73}, {L"100", true, 100}, {L"12x", true, 12},
                 {L"101", false, 0}, {L"-1", false, 0}, {L"99999999999", false, 0}};
    const UINT edit = p.GetRow(2).editId;
    for (const Case& c : cases) {
        // 40 is a marker that no case types. An accepted "73" moves the slider to 73, while a
        // refused "101" leaves it at 40.
        p.GetRow(2).slider.SetPos(40);
        Type(edit, c.typed);
        hvn::win::Prompter::ClearLog();
        // With false a refusal is only returned; with true, below, it also shows the message and
        // puts the focus back into the edit.
        EXPECT_EQ(p.ValidateWeights(false), c.accepted) << c.typed;
        EXPECT_EQ(RangeRefusals(), 0u) << "losing the focus stays silent: " << c.typed;
        EXPECT_EQ(p.GetRow(2).slider.GetPos(), c.accepted ? c.slider : 40) << c.typed;
        // The first reading may have moved the slider. The edit still holds the typed text, so the
        // second call judges the same input.
        p.GetRow(2).slider.SetPos(40);
        EXPECT_EQ(p.ValidateWeights(true), c.accepted) << c.typed;
        EXPECT_EQ(RangeRefusals(), c.accepted ? 0u : 1u) << c.typed;
        if (!c.accepted)
            EXPECT_EQ(::GetFocus(), p.GetDlgItem(int(edit))->m_hWnd) << c.typed;
    }
}

TEST_F(OptimizePage, CalculateHandsTheInputsOverAndLogsOncePerClick)
{
    AddPart();
    testlog::Capture log{"Log"};
    CDlgOrientationToolOptimize& p = Open();
    // A run needs a ticked row with a weight above zero. In the second case rows 1 and 2 are
    // ticked at 0, and the 70s belong to rows that are not ticked, so nothing runs.
    struct Case {
        bool use[4];
        int weight[4];
        bool runs;
    } cases[] = {
        {{false, false, false, false}, {50, 50, 50, 50}, false},
        {{true, true, false, false}, {0, 0, 70, 70}, false},
        {{true, false, true, false}, {20, 50, 70, 10}, true},
    };
    for (const Case& c : cases) {
        // Rows are numbered from 1, the case arrays from 0.
        for (int n = 1; n <= 4; ++n) {
            Check(p.GetRow(n).checkId, c.use[n - 1]);
            p.GetRow(n).slider.SetPos(c.weight[n - 1]);
        }
        // Calculate reads the weights from the edits. Without this step the old texts would
        // overwrite the slider positions just set.
        p.SyncWeightEdits();
        p.SetSupportAngle(42.5);
        // The capture keeps the lines of earlier cases, so only the difference belongs to this
        // one.
        const size_t before = Lines(log);
        Click(CDlgOrientationToolOptimize::kCalculate);
        Click(CDlgOrientationToolOptimize::kCalculate);
        EXPECT_EQ(Lines(log) - before, c.runs ? 2u : 0u);
        if (!c.runs) {
            // 30 is the angle the cache starts with. This holds only while the cases that do not
            // run come before the one that does, which leaves 42.5 behind.
            EXPECT_EQ(p.GetCache().GetSupportAngle(), 30.0) << "nothing was handed over";
            continue;
        }
        EXPECT_EQ(p.GetCache().GetSupportAngle(), 42.5);
        for (int n = 1; n <= 4; ++n) {
            EXPECT_EQ(p.GetCache().GetCriterion(n).enabled, c.use[n - 1]) << n;
            // Row 1 is handed over scaled: its 20 arrives as 2000000, while row 3's 70 stays 70.
            // Rows that are not ticked pass on their weights too, such as row 2's 50.
            EXPECT_EQ(p.GetCache().GetCriterion(n).weight, c.weight[n - 1] * (n == 1 ? 100000 : 1)) << n;
        }
        EXPECT_TRUE(p.GetDlgItem(int(CDlgOrientationToolOptimize::kCalculate))->IsWindowEnabled())
            << "no results are produced";
    }
}

TEST_F(OptimizePage, NothingIsCalculatedWithoutPartsOrWithARefusedWeight)
{
    testlog::Capture log{"Log"};
    CDlgOrientationToolOptimize& p = Open();
    Check(p.GetRow(1).checkId, true);
    Click(CDlgOrientationToolOptimize::kCalculate);
    EXPECT_EQ(Lines(log), 0u) << "no part in the combo";
    AddPart(false);
    // CheckDlgButton leaves the other radio button alone, so both marks are set by hand before the
    // click is announced.
    Check(CDlgOrientationToolOptimize::kCurrentPart, false);
    Check(CDlgOrientationToolOptimize::kSelectedParts, true);
    Click(CDlgOrientationToolOptimize::kSelectedParts);
    EXPECT_EQ(p.GetPartsOption(), 1);
    Click(CDlgOrientationToolOptimize::kCalculate);
    EXPECT_EQ(Lines(log), 0u) << "no part selected";
    // From here a selected part exists, so the weight of 101 is the only thing left that can stop
    // the run.
    AddPart(true);
    Type(p.GetRow(1).editId, L"101");
    Click(CDlgOrientationToolOptimize::kCalculate);
    EXPECT_EQ(Lines(log), 0u);
    EXPECT_EQ(RangeRefusals(), 1u);
    Type(p.GetRow(1).editId, L"60");
    Click(CDlgOrientationToolOptimize::kCalculate);
    // The log was empty until now, so this one line comes from the click after 60 replaced 101.
    EXPECT_EQ(Lines(log), 1u);
}

TEST_F(OptimizePage, InputsThatChangeTheProblemClearTheCacheAndASliderDoesNot)
{
    AddPart();
    CDlgOrientationToolOptimize& p = Open();
    // The act of each case is one input. Setting the angle it already has must keep the cache, and
    // so must a slider message, since weights alone do not outdate an entry.
    struct Case {
        const char* what;
        std::function<void()> act;
        bool clears;
    } cases[] = {
        {"use box", [&] { Click(p.GetRow(3).checkId); }, true},
        {"part", [&] { p.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgOrientationToolOptimize::kCombo, CBN_SELCHANGE), LPARAM(p.GetPartsCombo().m_hWnd)); },
         true},
        {"parts option", [&] { Click(CDlgOrientationToolOptimize::kSelectedParts); }, true},
        {"next part", [&] { Click(CDlgOrientationToolOptimize::kNextPart); }, true},
        {"support angle", [&] { p.SetSupportAngle(p.GetSupportAngle() + 1.0); }, true},
        {"same support angle", [&] { p.SetSupportAngle(p.GetSupportAngle()); }, false},
        {"slider", [&] { p.SendMessage(WM_HSCROLL, TB_THUMBPOSITION, LPARAM(p.GetRow(2).slider.m_hWnd)); }, false},
    };
    for (const Case& c : cases) {
        // A cleared entry stays invalid, so each case starts with a new one.
        OrientationOptimizerCache::Entry& entry = Seed();
        c.act();
        EXPECT_EQ(entry.valid, !c.clears) << c.what;
    }
}

TEST_F(OptimizePage, EnterInAWeightEditIsConsumed)
{
    CDlgOrientationToolOptimize& p = Open();
    CWnd* edit = p.GetDlgItem(int(p.GetRow(4).editId));
    edit->SetFocus();
    // The order matters: 30 is accepted and moves the slider, then 300 is refused and must leave
    // it there, which the last line checks.
    for (const wchar_t* typed : {L"30", L"300"}) {
        Type(p.GetRow(4).editId, typed);
        hvn::win::Prompter::ClearLog();
        // The key message goes straight to PreTranslateMessage. A TRUE result means it is not
        // dispatched further, so Enter cannot reach a default button and close the window.
        MSG enter{edit->m_hWnd, WM_KEYDOWN, VK_RETURN, 0, 0, {}};
        EXPECT_TRUE(p.PreTranslateMessage(&enter)) << typed;
        EXPECT_TRUE(::IsWindow(p.m_hWnd));
        EXPECT_EQ(RangeRefusals(), std::wstring(typed) == L"300" ? 1u : 0u) << typed;
    }
    EXPECT_EQ(p.GetRow(4).slider.GetPos(), 30);
}

TEST_F(OptimizePage, SettingsComeBackInANewPage)
{
    {
        // The inner block ends this reference before the second Open() deletes the page behind it.
        CDlgOrientationToolOptimize& p = Open();
        EXPECT_TRUE(p.GetRow(1).use) << "the z height is used by default";
        EXPECT_TRUE(p.GetAlgorithmOption());
        Check(p.GetRow(4).checkId, true);
        p.GetRow(4).slider.SetPos(17);
        Check(CDlgOrientationToolOptimize::kCurrentPart, false);
        Check(CDlgOrientationToolOptimize::kSelectedParts, true);
        Click(CDlgOrientationToolOptimize::kSelectedParts);
        p.SetAlgorithmOption(false);
        // Row 4 was ticked without a notification, so the control states are transferred to the
        // members before they are saved.
        p.UpdateData(TRUE);
        p.SaveSettings();
        page->DestroyWindow();
    }
    CDlgOrientationToolOptimize& p = Open();
    EXPECT_TRUE(p.GetRow(4).use);
    EXPECT_EQ(p.GetRow(4).slider.GetPos(), 17);
    EXPECT_EQ(p.GetPartsOption(), 1);
    EXPECT_FALSE(p.GetAlgorithmOption());
    CString shown;
    p.GetDlgItemText(int(p.GetRow(4).editId), shown);
    EXPECT_EQ(shown, CString(L"17"));
}

} // namespace
