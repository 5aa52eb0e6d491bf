// The reports' time tags on a shipped machine: the slot filled at start-up gives each report
// an estimator on the data set's machine, whose answers the tags write.
#include <gtest/gtest.h>

#include "../../../model/scene/tests/SceneTestSupport.h"
#include "machines/MSAXMachine.h"
#include "machines/buildprep/ReportBuildTime.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/MachineLayer.h"
#include "model/scene/parts/Part.h"
#include "platform/win/window/Prompter.h"
#include "reports/tags/BuildEstimates.h"
#include "ui/machines/buildtime/BuildTimeEstimator.h"

namespace {

// Every laser-power question is closed with OK, keeping the machine's power.
void AcceptLaserPower()
{
    std::vector<hvn::win::PromptStep> steps(4, {0, [](HWND d) { ::SendMessageW(d, WM_COMMAND, IDOK, 0); }, {}});
    hvn::win::Prompter::ScriptSteps(steps);
}

TEST(ReportBuildTime, TimeTagsOfAShippedMachineCarryItsEstimates)
{
    CorvanCore::Application application;
    CorvanCore::Database& db = *application.GetDatabase();
    CorvanCore::DataSet* set = db.GetMainDataSet();
    auto* part = new CorvanCore::Part(scenetest::Cube(40000, 0, 0, 0));
    db.MoveItemToDataSet(set, part, false);
    MSAXMachine definition;
    ASSERT_TRUE(definition.Load(MFileName(CORVAN_SHIPPED_MACHINES L"/Resin vat printer.mdf"), false));
    // The shipped machine estimates by its own parameters, without asking for the laser power.
    ASSERT_EQ(definition.GetBuildTimeCalculation().Method, BUILD_TIME_CALCULATIE::SlaParameters);
    EXPECT_FALSE(definition.GetBuildTimeCalculation().buildTime.machineAndResin.AskLaserPowerDuringEstimation);
    auto* machine = new MachineLayer::MachineRP();
    machine->SetMachineDefinition(definition);
    MachineLayer::SetMachine(set, machine);

    // What the machine's own estimator says, in seconds.
    AcceptLaserPower();
    buildtime::BuildTimeEstimatorCached direct(definition, nullptr);
    double total = 0, times[3] = {}, partTimes[2] = {};
    ASSERT_TRUE(direct.GetTotalBuildTime(total, set));
    ASSERT_TRUE(direct.GetBuildTimes(times, set));
    ASSERT_TRUE(direct.GetPartBuildTime(partTimes, part, set));
    ASSERT_GT(total, 0.0);

    buildprep::InstallReportBuildTime(true);
    const struct {
        const wchar_t* tag;
        double seconds;
        bool ofPart;
    } cases[] = {
        {L"BuildTimeEstimation", total, false},
        {L"ScanTimeEstimation", times[0] + times[1], false},
        {L"RecoatTimeEstimation", times[2], false},
        {L"StlScanTimeEstimation", partTimes[0] + partTimes[1], true},
        {L"StlPartScanTimeEstimation", partTimes[0], true},
        {L"StlSupportScanTimeEstimation", partTimes[1], true},
    };
    for (int32_t mode : {reports::kOutputDocument, reports::kOutputSpreadsheet}) {
        AcceptLaserPower();
        reports::BuildTimeEstimatorHold hold(set);
        for (const auto& c : cases) {
            std::wstring expected, value = c.tag;
            reports::FormatDuration(expected, mode == reports::kOutputSpreadsheet, c.seconds);
            const bool written = c.ofPart ? reports::PartDurationValue(part, set, true, c.tag, mode, value)
                                          : reports::DataSetDurationValue(set, c.tag, mode, value);
            EXPECT_TRUE(written) << c.tag;
            if (mode == reports::kOutputSpreadsheet) // the document form's text comes from the language library
                EXPECT_FALSE(value.empty()) << c.tag;
            EXPECT_EQ(value, expected) << c.tag << " mode " << mode;
        }
    }
    buildprep::InstallReportBuildTime(false);
    hvn::win::Prompter::ClearScript();
    reports::BuildTimeEstimatorHold none(set);
    std::wstring value;
    EXPECT_FALSE(reports::DataSetDurationValue(set, L"BuildTimeEstimation", reports::kOutputDocument, value));
}

} // namespace
