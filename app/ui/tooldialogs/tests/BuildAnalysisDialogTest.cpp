// The pre-export report and the analysis that fills it: rows by flag and count, the log
// line's entries, which checks run and what the user's answer does to the export.
#include <gtest/gtest.h>

#include <string>

#include "base/tests/LogCapture.h"
#include "model/operations/manager/OperationManager.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/MachineLayer.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Prompter.h"
#include "ui/preferences/CPreferencesRP.h"
#include "ui/tooldialogs/analysis/BuildAnalysisDialog.h"
#include "ui/tooldialogs/analysis/PlatformAnalysis.h"
#include "ui/tooldialogs/tests/ToolDialogsTestSupport.h"

namespace {

// The buffer starts zeroed, so a control that is absent or has no text gives an empty string. Text
// is cut at 127 characters, which is far more than the report rows need.
std::wstring ControlText(HWND dialog, UINT id)
{
    wchar_t buffer[128] = {};
    ::GetWindowTextW(::GetDlgItem(dialog, int(id)), buffer, 128);
    return buffer;
}

// The prompter's script and log and the installed platform checks are shared by the whole process,
// so the destructor resets them. Otherwise the FixedChecks set by one test would still answer
// GetPlatformChecks in the test of the built-in checks.
class BuildAnalysis : public ::testing::Test {
protected:
    ~BuildAnalysis() override
    {
        hvn::win::Prompter::ClearScript();
        hvn::win::Prompter::ClearLog();
        ExportPlatform::SetPlatformChecks(nullptr);
    }
    CWinApp app{L"BuildAnalysis"};
    CorvanCore::Application application;
    CPreferencesRP preferences;
    OperationManager operations;
};

TEST_F(BuildAnalysis, EachRowShowsItsCountWithTheIconItsCheckEarnedOrGreyedWithout)
{
    struct Row {
        UINT icon, text;
        bool checked;
        int32_t count;
        const wchar_t* shown;
    };
    // The three rows cover the three states a row can have: checked with findings, checked with a
    // count of zero, and not checked. The last two share the count 0, so icon and greying alone
    // tell a good result from a missing one.
    const Row rows[] = {{CDlgBuildAnalysis::kCollidedIcon, CDlgBuildAnalysis::kCollidedText, true, 3,
                         L"Collided parts: 3"},
                        {CDlgBuildAnalysis::kOutOfBoundsIcon, CDlgBuildAnalysis::kOutOfBoundsText, true, 0,
                         L"Parts out of bounds: 0"},
                        {CDlgBuildAnalysis::kNoBuildZoneIcon, CDlgBuildAnalysis::kNoBuildZoneText, false, 0,
                         L"Parts in no-build zones: 0"}};
    // The no-build zone flag is left as the dialog's constructor sets it, and the third row relies
    // on that being "not checked".
    CDlgBuildAnalysis dialog;
    dialog.collisionsChecked = true;
    dialog.collidedParts = 3;
    dialog.boundsChecked = true;
    struct Seen {
        HICON icon;
        bool iconEnabled, textEnabled;
        std::wstring text;
    } seen[3];
    // An answer of 0 keeps the dialog open after the callback, and the second step closes it with
    // IDOK. The icons, states and texts are copied into seen here because the controls no longer
    // exist once DoModal returns.
    hvn::win::Prompter::ScriptSteps({{0,
                                      [&](HWND d) {
                                          for (int i = 0; i < 3; ++i) {
                                              HWND icon = ::GetDlgItem(d, int(rows[i].icon));
                                              seen[i] = {HICON(::SendMessageW(icon, STM_GETICON, 0, 0)),
                                                         ::IsWindowEnabled(icon) != FALSE,
                                                         ::IsWindowEnabled(::GetDlgItem(d, int(rows[i].text))) != FALSE,
                                                         ControlText(d, rows[i].text)};
                                          }
                                      },
                                      {}},
                                     {IDOK, nullptr, {}}});
    ASSERT_EQ(dialog.DoModal(), IDOK);
    // Both icons must be there before they are compared. With a null problem icon, the first row
    // would match a control that shows nothing.
    ASSERT_NE(dialog.GetProblemIcon(), nullptr);
    ASSERT_NE(dialog.GetNoProblemIcon(), nullptr);
    // In row order: a count of 3 earns the problem icon, a checked 0 the no-problem icon, and the
    // unchecked row has no icon at all.
    const HICON expected[3] = {dialog.GetProblemIcon(), dialog.GetNoProblemIcon(), nullptr};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(seen[i].icon, expected[i]) << i;
        EXPECT_EQ(seen[i].iconEnabled, rows[i].checked) << i;
        EXPECT_EQ(seen[i].textEnabled, rows[i].checked) << i;
        EXPECT_EQ(seen[i].text, rows[i].shown) << i;
    }
}

TEST_F(BuildAnalysis, TheLogLineEndsEveryEntryAndMarksTheChecksThatFailed)
{
    CDlgBuildAnalysis dialog;
    // With no flag set each count is followed by the failure mark, so a 0 that was never measured
    // can't be read as a result. The separator of semicolon and two spaces also follows the last
    // entry.
    EXPECT_EQ(BuildAnalysisReportText(dialog), L"Collided parts: 0 [operation failed];  "
                                               L"Out of bounds: 0 [operation failed];  "
                                               L"Collision with no-build zones: 0 [operation failed];  ");
    // The mark depends on the flag and not on the count: the no-build zones entry keeps its 0 here
    // and still loses the mark.
    dialog.collisionsChecked = dialog.boundsChecked = dialog.noBuildZonesChecked = true;
    dialog.collidedParts = 2;
    dialog.partsOutOfBounds = 12;
    EXPECT_EQ(BuildAnalysisReportText(dialog),
              L"Collided parts: 2;  Out of bounds: 12;  Collision with no-build zones: 0;  ");
}

// Fixed outcomes, and which checks were asked with what.
class FixedChecks : public ExportPlatform::IPlatformChecks {
public:
    // A test sets the outcomes it needs before the checks run. An outcome that is not set, as with
    // zones in this document, keeps the defaults of CheckOutcome.
    ExportPlatform::CheckOutcome collided, outside, zones;
    // One counter serves all three checks, so a total of 2 with collisions and bounds switched on
    // shows that the third was left out.
    int calls = 0;
    // The start value of -1 tells a collision check that was never asked from one asked with a
    // clearance of 0.
    int32_t clearance = -1;
    ExportPlatform::CheckOutcome CollidedParts(const std::vector<CorvanCore::Part*>&, int32_t c) override
    {
        ++calls;
        clearance = c;
        return collided;
    }
    ExportPlatform::CheckOutcome PartsOutOfBounds(const MachineLayer::IMachine&,
                                                  const std::vector<CorvanCore::Part*>&) override
    {
        ++calls;
        return outside;
    }
    ExportPlatform::CheckOutcome PartsInNoBuildZones(const MachineLayer::IMachine&,
                                                     const std::vector<CorvanCore::Part*>&,
                                                     CorvanCore::DataSet*) override
    {
        ++calls;
        return zones;
    }
};

TEST_F(BuildAnalysis, OnlyFindingsStopForTheReportAndTheAnswerDecidesTheExport)
{
    // An outcome is written as whether the check ran and how many parts it found. The second case
    // is a check that failed with 0 parts: it brings up no report and the export goes on.
    struct Case {
        ExportPlatform::CheckOutcome collided, outside;
        int answer; // 0: no report expected
        bool goesOn;
    } cases[] = {
        {{true, 0}, {true, 0}, 0, true},
        {{false, 0}, {true, 0}, 0, true},
        {{true, 2}, {true, 0}, IDOK, true},
        {{true, 0}, {true, 1}, IDCANCEL, false},
    };
    MachineLayer::MachineRP machine;
    MSAXMachineExportPart& settings = machine.GetMachineDefinition().GetExportPart();
    // Collisions, their clearance and the platform bounds are switched on while the no-build zones
    // stay off, so two of the three checks are due in every case.
    settings.CheckCollisions = settings.CheckCollisionsWithClearance = settings.CheckOutOfPlatform = true;
    settings.CollisionClearance = 10000;
    settings.PylonixNoBuildZones = false;
    for (const Case& c : cases) {
        auto checks = std::make_unique<FixedChecks>();
        // The reference is taken before ownership moves to SetPlatformChecks. It stays usable
        // until the next iteration installs another object, which also starts the counters afresh.
        FixedChecks& fixed = *checks;
        fixed.collided = c.collided;
        fixed.outside = c.outside;
        ExportPlatform::SetPlatformChecks(std::move(checks));
        // The capture lives for one iteration, so a warning logged for an earlier case can't
        // satisfy a later one.
        testlog::Capture log{"Log"};
        hvn::win::Prompter::ClearLog();
        if (c.answer)
            hvn::win::Prompter::ScriptSteps({{c.answer, nullptr, {}}});
        // The part list is empty and the data set null, which works because FixedChecks looks at
        // neither. The result depends on the fixed outcomes and the scripted answer alone.
        EXPECT_EQ(ExportPlatform::AnalyzePlatform(&machine, {}, nullptr), c.goesOn) << c.answer;
        EXPECT_EQ(fixed.calls, 2) << "the no-build zones are not enabled";
        EXPECT_EQ(fixed.clearance, 10000);
        EXPECT_EQ(hvn::win::Prompter::StepsLeft(), 0u);
        bool warned = false;
        // The report's log line is known by its level and by "Collided parts: " at position 0. It
        // is expected when the user goes on as well as when the user cancels, but not when no
        // report came up.
        for (const auto& e : log.Events())
            warned = warned || (e.level == log4cxx::Level::WARN_INT &&
                                e.message.find("Collided parts: ") == 0);
        EXPECT_EQ(warned, c.answer != 0) << c.answer;
        hvn::win::Prompter::ClearScript();
    }
}

TEST_F(BuildAnalysis, TheBuiltInChecksCountPartsOutsideTheEnvelopeAndCannotTestNoBuildZones)
{
    MachineLayer::MachineRP machine;
    MSAXMachinePlatform& platform = machine.GetMachineDefinition().GetPlatform();
    platform.shape = MSAXMachinePlatform::Box;
    platform.position = {0, 0, 0};
    // The envelope is a box with edges of 1000000. The two parts below differ in their last
    // argument, 100000 against 2000000, which lie on either side of that edge, so exactly one part
    // counts as outside.
    platform.envelope.Dx = platform.envelope.Dy = platform.envelope.Dz = 1000000;
    CorvanCore::Database& database = *application.GetDatabase();
    std::vector<CorvanCore::Part*> parts{tooldialogstest::AddTrianglePart(database, false, 100000),
                                         tooldialogstest::AddTrianglePart(database, false, 2000000)};
    ExportPlatform::IPlatformChecks& checks = ExportPlatform::GetPlatformChecks();
    const ExportPlatform::CheckOutcome outside = checks.PartsOutOfBounds(machine, parts);
    EXPECT_TRUE(outside.ran);
    EXPECT_EQ(outside.parts, 1);
    // The outcome must say that the check did not run. A count of 0 with ran set would claim that
    // the zones were tested.
    EXPECT_FALSE(checks.PartsInNoBuildZones(machine, parts, database.GetActiveDataSet()).ran);
}

} // namespace
