// The render test dialog: its table of every result since the program started, a test run
// from its button, and the text file that each append extends by a header and the results.
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ViewTestSupport.h"
#include "guicontrols/lists/MCtrlReport.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/CodePage.h"
#include "platform/win/window/Prompter.h"
#include "ui/view/RenderTestDialog.h"

namespace {

// The file test compares this text byte for byte. Its eleven columns stand in the same order as
// the values of a RenderTestResult in SetUp, so a column added or moved has to change in both
// places.
const char kHeader[] = "Renderer;Triangle Count;Stl State;Flipped triangles;Smooth Shading;Render Copy;FpS;"
                       "Working set Memory;Paged Memory;Physical Available Memory;Virtual Available Memory\n";

class RenderTestDialog : public ::testing::Test {
protected:
    viewtest::ViewRig rig;
    testsupport::TempFolder temp{"rendertest-"};
    // The result list is shared by the whole process. This copy is taken when the fixture is
    // built, before SetUp replaces the list, so TearDown can give back what was there.
    std::vector<RenderTestResult> kept = RenderTestResults();

    void SetUp() override
    {
        // The numbers are picked to tell the table's rounding from the file's text: 59.876 shows
        // as 59.88 in the table but stays 59.876 in the file, and 3.6 shows as 4. The second
        // result covers an empty state and a zero.
        RenderTestResults() = {{L"Software", 1234, L"ok", true, false, true, 59.876f, 12.4f, 3.6f, 1000.4f, 2000.6f},
                               {L"OpenGL", 7, L"", false, true, false, 5.0f, 0.2f, 0.0f, 1.0f, 2.0f}};
    }
    void TearDown() override
    {
        RenderTestResults() = kept;
        // The script belongs to the prompter, not to a dialog, so a step left over here could
        // answer a prompt of a later test.
        hvn::win::Prompter::ClearScript();
    }
    std::unique_ptr<CDlgRenderTest> Open()
    {
        auto dialog = std::make_unique<CDlgRenderTest>(rig.view);
        EXPECT_TRUE(dialog->Create());
        return dialog;
    }
    static void Click(CDlgRenderTest& dialog, UINT id)
    {
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
    }
    static std::vector<std::wstring> Row(CDlgRenderTest& dialog, int item)
    {
        std::vector<std::wstring> cells;
        // A null row gives an empty vector, so a row that is not there fails the comparison of the
        // cells.
        const MCtrlReportRow* row = dialog.GetReport()->GET_ROW(item);
        for (unsigned i = 0; row && i < row->GetCellCount(); ++i)
            cells.emplace_back(row->GET_CELL(i)->GetText().C_STR());
        return cells;
    }
    void Append(CDlgRenderTest& dialog, const std::string& name)
    {
        // The answer has to be scripted before the click, because SendMessage returns only after
        // the button's handler has run, prompt included.
        hvn::win::PromptStep save;
        save.answer = IDOK;
        save.text = hvn::win::Utf8ToWide(temp.File(name));
        hvn::win::Prompter::ScriptSteps({save});
        Click(dialog, CDlgRenderTest::kAppend);
    }
    std::string Read(const std::string& name)
    {
        // Binary mode keeps the line ends as they were written. A file that cannot be opened reads
        // as an empty string.
        std::ifstream in(temp.File(name), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
};

TEST_F(RenderTestDialog, TheTableShowsEveryResultAlsoAfterReopening)
{
    // The second round builds a new dialog after the first one's window is destroyed, so its rows
    // can only come from the shared list.
    for (int round = 0; round < 2; ++round) {
        std::unique_ptr<CDlgRenderTest> dialog = Open();
        wchar_t caption[32] = {};
        ::GetWindowTextW(dialog->m_hWnd, caption, 32);
        EXPECT_STREQ(caption, L"Render Test");
        ASSERT_EQ(dialog->GetReport()->GetItemCount(), 2);
        EXPECT_EQ(Row(*dialog, 0), (std::vector<std::wstring>{L"Software", L"1234", L"ok", L"Yes", L"No", L"Yes",
                                                               L"59.88", L"12", L"4", L"1000", L"2001"}));
        EXPECT_EQ(Row(*dialog, 1), (std::vector<std::wstring>{L"OpenGL", L"7", L"", L"No", L"Yes", L"No", L"5.00",
                                                               L"0", L"0", L"1", L"2"}));
        dialog->DestroyWindow();
    }
}

TEST_F(RenderTestDialog, PerformTestAddsARunAndClearEmptiesTheTable)
{
    viewtest::AddTrianglePart(*rig.app.GetDatabase(), rig.view->GetDataSet());
    std::unique_ptr<CDlgRenderTest> dialog = Open();
    Click(*dialog, CDlgRenderTest::kPerform);
    // Two results from SetUp and the one that the run adds.
    ASSERT_EQ(RenderTestResults().size(), 3u);
    EXPECT_EQ(dialog->GetReport()->GetItemCount(), 3);
    // The renderer's name depends on the machine, so the cell is compared with the stored result
    // and not with a fixed text.
    EXPECT_EQ(Row(*dialog, 2)[0], RenderTestResults().back().renderer);
    EXPECT_FALSE(rig.view->IsFrameRateShown());
    Click(*dialog, CDlgRenderTest::kClear);
    EXPECT_TRUE(RenderTestResults().empty());
    EXPECT_EQ(dialog->GetReport()->GetItemCount(), 0);
    dialog->DestroyWindow();
}

TEST_F(RenderTestDialog, EachAppendWritesTheHeaderAndTheResults)
{
    std::unique_ptr<CDlgRenderTest> dialog = Open();
    Append(*dialog, "runs.txt");
    Append(*dialog, "runs.txt");
    // Flags are written as 1 and 0, and whole floats without decimals, so 5.0f becomes 5. The
    // empty state of the second result leaves two semicolons side by side.
    const std::string lines = std::string(kHeader) + "Software;1234;ok;1;0;1;59.876;12.4;3.6;1000.4;2000.6\n" +
                              "OpenGL;7;;0;1;0;5;0.2;0;1;2\n";
    EXPECT_EQ(Read("runs.txt"), lines + lines);
    // With the list empty an append still writes the header, so the file grows by that one line.
    Click(*dialog, CDlgRenderTest::kClear);
    Append(*dialog, "runs.txt");
    EXPECT_EQ(Read("runs.txt"), lines + lines + kHeader);
    // A file that cannot be opened: nothing is written, nothing is said.
    EXPECT_FALSE(AppendRenderTestResults(hvn::win::Utf8ToWide(temp.File("none/runs.txt")), RenderTestResults()));
    dialog->DestroyWindow();
}

} // namespace
