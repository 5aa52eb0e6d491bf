/*
 * Runs the part selection dialog modally on a small project file in a sandbox and checks what it
 * writes into a PartSelection. A test scripts the prompter with a step from Step, which notes the
 * dialog's state, clicks cells and presses a button while DoModal is still running; Run returns
 * the dialog's result and the test then reads the record. The fixture fails a test on an
 * unscripted prompt and on a step left over, so the script has to be set before Run and has to
 * match the prompts exactly.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "DocumentTestSupport.h"
#include "PartSelectTestSupport.h"
#include "ProjectTestSupport.h"
#include "document/dialogs/PartSelectDialog.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/window/Input.h"

using hvn::win::Prompter;
using partselect_support::ClickCell;

namespace {

// Three parts: "a" without supports, "b" and "c" each with one (supports 0 and 1); a fixture.
const char* kProject =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<hvn:ProjectFile xmlns:hvn=\"urn:harrowgrove\"><CompatibilityInfo><WrittenBy><ProductInfo>"
    "<ProductLine>Corvan</ProductLine><Version><Major>15</Major><Minor>0</Minor><Fixed>0</Fixed>"
    "<Build>0</Build></Version></ProductInfo></WrittenBy><ReadableBy/><FileVersion><ProductName>Corvan"
    "</ProductName><Major>1</Major><Minor>1</Minor></FileVersion></CompatibilityInfo>"
    "<ProjectInfo><Corvan><ProjectFileType><Type>ProjectFile</Type></ProjectFileType></Corvan></ProjectInfo>"
    "<Database><Corvan><CorvanCore><Database><DataSet><Objects><Beam/></Objects></DataSet></Database>"
    "</CorvanCore></Corvan><Objects>"
    "<Object><Stl><id>3</id><Label>a</Label></Stl></Object>"
    "<Object><Stl><id>5</id><Label>b</Label></Stl></Object>"
    "<Object><Stl><id>7</id><Label>c</Label></Stl></Object>"
    "<Object><Support><SupportedStl>5</SupportedStl></Support></Object>"
    "<Object><Support><SupportedStl>7</SupportedStl></Support></Object>"
    "</Objects></Database></hvn:ProjectFile>\n";

// The dialog's state before the step's first click. The -1 tells a step that never ran from a list
// that is really empty, which reports 0.
struct Shown {
    int rows = -1;
    std::vector<std::wstring> labels;
    bool listEnabled = false, fixturesEnabled = false, fixturesChecked = false;
};

// The step acts on the live dialog instead of giving a fixed answer. Clicks and button are
// captured by value because the action runs later, inside DoModal; shown is a bare pointer, so the
// caller's object has to outlive Run.
hvn::win::PromptStep Step(std::vector<std::pair<int, int>> clicks, int button, Shown* shown = nullptr)
{
    hvn::win::PromptStep step;
    step.action = [clicks, button, shown](HWND dialog) {
        HWND list = GetDlgItem(dialog, CDlgPartSelect::IDC_PART_LIST);
        if (shown) {
            shown->rows = int(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
            shown->listEnabled = IsWindowEnabled(list);
            shown->fixturesEnabled = IsWindowEnabled(GetDlgItem(dialog, CDlgPartSelect::IDC_FIXTURES));
            shown->fixturesChecked = IsDlgButtonChecked(dialog, CDlgPartSelect::IDC_FIXTURES) == BST_CHECKED;
            // FromHandlePermanent gives null for a window without a permanent object, and the cast
            // then gives null too, so labels stays empty and the comparison fails without a crash.
            if (auto* report = dynamic_cast<MCtrlReport*>(CWnd::FromHandlePermanent(list)))
                for (int i = 0; i < shown->rows; ++i)
                    shown->labels.emplace_back(report->GET_CELL(i, 0)->GetText().C_STR());
        }
        // The order counts: a click in one column can change the box in the other.
        for (const auto& [item, column] : clicks)
            ClickCell(dialog, item, column);
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
    };
    return step;
}

class PartSelectDialog : public ::testing::Test {
protected:
    PartSelectDialog()
    {
        projecttest::WriteBytes(sandbox.File("three.corvan"), kProject);
        Prompter::ClearLog();
        Prompter::SetOverrunHandler([](const hvn::win::Prompt&) { ADD_FAILURE() << "unexpected question"; });
    }
    // A step left over means that a dialog did not open. Script and handler are shared by the
    // whole process, so they are cleared here before the next test.
    ~PartSelectDialog() override
    {
        EXPECT_EQ(Prompter::StepsLeft(), 0u);
        Prompter::ClearScript();
        Prompter::SetOverrunHandler(nullptr);
    }
    // The dialog gets the address of the record, so the caller sees the choices as soon as DoModal
    // has returned.
    INT_PTR Run(PartSelection& record, bool autoConfirm = false, const std::string& name = "three.corvan")
    {
        CDlgPartSelect dialog(autoConfirm);
        dialog.m_path = sandbox.WFile(name);
        dialog.m_selection = &record;
        return dialog.DoModal();
    }
    // Members are built in the order of declaration, so the application object exists before the
    // resources and the sandbox and is destroyed after them.
    CWinApp app{L"PartSelectTest"};
    doctest_support::EnglishResources english;
    projecttest::Sandbox sandbox;
};

} // namespace

TEST_F(PartSelectDialog, ClickedBoxesReachTheRecord)
{
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> clicks; // (row, column): column 0 the part, 1 its supports
        // Both lists hold positions, not the ids of the file. Unticking row 1 (id 5) gives part 1
        // and, through its supports, object 0.
        std::vector<int32_t> parts, objects;
    } cases[] = {
        {"part a and the supports of c unticked", {{0, 0}, {2, 1}}, {0}, {1}},
        {"clearing part b clears its supports", {{1, 0}}, {1}, {0}},
        {"ticking supports again ticks the part", {{1, 1}, {1, 0}, {1, 1}}, {}, {}},
        {"a part without supports has no supports box", {{0, 1}}, {}, {}},
    };
    for (const Case& c : cases) {
        Shown shown;
        Prompter::ScriptSteps({Step(c.clicks, IDOK, &shown)});
        PartSelection record;
        // A leftover entry: it must be gone after OK, which shows that the lists are replaced and
        // not added to.
        record.excludedParts = {9};
        EXPECT_EQ(Run(record), IDOK) << c.what;
        EXPECT_EQ(shown.rows, 3) << c.what;
        EXPECT_EQ(shown.labels, (std::vector<std::wstring>{L"a", L"b", L"c"})) << c.what;
        EXPECT_TRUE(shown.listEnabled && shown.fixturesEnabled && shown.fixturesChecked) << c.what;
        EXPECT_EQ(record.excludedParts, c.parts) << c.what;
        EXPECT_EQ(record.excludedObjects, c.objects) << c.what;
        // The fixtures box stays ticked; the file offers neither scenes nor platforms.
        EXPECT_TRUE(record.importFixtures) << c.what;
        // A new record has both flags set, as the cancel test shows, so the dialog must have
        // cleared them.
        EXPECT_FALSE(record.importScenes || record.importPlatforms) << c.what;
    }
}

// The record starts with values that OK would overwrite, and the clicks give the dialog changes to
// throw away; both must leave no trace.
TEST_F(PartSelectDialog, CancelChangesNothing)
{
    Prompter::ScriptSteps({Step({{0, 0}, {1, 1}}, IDCANCEL)});
    PartSelection record;
    record.excludedParts = {9};
    record.importFixtures = false;
    EXPECT_EQ(Run(record), IDCANCEL);
    EXPECT_EQ(record.excludedParts, std::vector<int32_t>{9});
    EXPECT_TRUE(record.excludedObjects.empty());
    EXPECT_FALSE(record.importFixtures);
    EXPECT_TRUE(record.importScenes && record.importPlatforms);
}

// The script is empty, so a prompt would count as an overrun. The 9 must still vanish: confirming
// by itself writes the record just as a click on OK does.
TEST_F(PartSelectDialog, AutoConfirmEndsWithOkWithoutAQuestion)
{
    Prompter::ScriptSteps({});
    PartSelection record;
    record.excludedParts = {9};
    EXPECT_EQ(Run(record, true), IDOK);
    EXPECT_TRUE(record.excludedParts.empty());
    EXPECT_TRUE(record.excludedObjects.empty());
    EXPECT_TRUE(record.importFixtures);
    EXPECT_EQ(Prompter::Overruns(), 0u);
}

// The text is not well-formed XML, so there are no parts to list. The click on row 0 must do
// nothing, and OK still writes the record: object 4 is dropped and the three import flags end up
// false.
TEST_F(PartSelectDialog, FileThatCannotBeScannedOffersNothing)
{
    projecttest::WriteBytes(sandbox.File("broken.corvan"), "<not a project");
    Shown shown;
    Prompter::ScriptSteps({Step({{0, 0}}, IDOK, &shown)});
    PartSelection record;
    record.excludedObjects = {4};
    EXPECT_EQ(Run(record, false, "broken.corvan"), IDOK);
    EXPECT_EQ(shown.rows, 0);
    EXPECT_FALSE(shown.listEnabled || shown.fixturesEnabled);
    EXPECT_TRUE(record.excludedParts.empty() && record.excludedObjects.empty());
    EXPECT_FALSE(record.importFixtures || record.importScenes || record.importPlatforms);
}
