// Build-time estimates and platform prices: the self-learning fit over measured platforms
// with its report, the SLA model against numbers worked from its formulas, the laser-power
// prompt asked once per machine setting, the reporter's suppressed repeats, and the prices
// of the cost fragments.
#include <cmath>
#include <fstream>
#include <sstream>

#include "../../../model/scene/tests/SceneTestSupport.h"
#include "MachineUiTestSupport.h"
#include "model/scene/core/Application.h"
#include "model/scene/items/MachineLayer.h"
#include "ui/machines/MachineTexts.h"
#include "ui/machines/buildtime/BuildTimeEstimator.h"
#include "ui/machines/buildtime/SelfLearningEstimate.h"

namespace {

using namespace buildtime;
using machines_ui_test::MachineUiTest;
using machines_ui_test::Record;
using machines_ui_test::SelfLearningMachine;

// Worked by hand from the model's formulas (float steps as stored): laser diameter 0.2 mm,
// penetration depth 0.15 mm, critical exposure 10, power 100; parts 0.1 mm layers, border
// overcure 0.05 mm, hatch overcure 0.03 mm, hatch distance 0.1 mm, recoat 20 s; supports
// 0.1 mm layers, overcure 0.02 mm, hatch distance 0.2 mm, recoat 10 s, height 5 mm.
MSAXMachine SlaMachine()
{
    MSAXMachine machine;
    BUILD_TIME_CALCULATIE& calc = machine.GetBuildTimeCalculation();
    calc.Method = BUILD_TIME_CALCULATIE::SlaParameters;
    BUILD_TIME_PARAMETERS& bt = calc.buildTime;
    MACHINE_EN_RESIN_PARAMETERS& m = bt.machineAndResin;
    // The stored lengths of diameter, layers, overcure and hatch count 1/10000 mm, so 2000 is 0.2
    // mm, while Dp and SupportHeight are in mm. With the power question switched off, the model
    // uses 100 as it stands.
    m.LaserDiameter = 2000, m.Dp = 0.15f, m.Ec = 10, m.LaserPower = 100, m.AskLaserPowerDuringEstimation = false;
    bt.part.LayerThickness = 1000, bt.part.BorderOC = 500, bt.part.HatchOC = 300, bt.part.HatchDistance = 1000;
    bt.part.RecoatTime = 20;
    bt.support.LayerThickness = 1000, bt.support.BorderOC = 200, bt.support.HatchDistance = 2000;
    bt.support.RecoatTime = 10;
    bt.SupportHeight = 5;
    return machine;
}

class BuildTime : public MachineUiTest {
protected:
    // Parts go to the main data set, the one the estimator and price tests measure.
    CorvanCore::Part* Add(MStlBase* mesh, const wchar_t* name)
    {
        auto* part = new CorvanCore::Part(mesh);
        part->SetName(name);
        db.MoveItemToDataSet(db.GetMainDataSet(), part, false);
        return part;
    }
    void UseMachine(const MSAXMachine& definition)
    {
        auto* machine = new MachineLayer::MachineRP();
        machine->SetMachineDefinition(definition);
        MachineLayer::SetMachine(db.GetMainDataSet(), machine);
    }
    // Answers the laser-power prompts with `power`, counting them.
    void AnswerLaserPower(const wchar_t* power)
    {
        hvn::win::Prompter::ScriptSteps({{0, [this, power](HWND d) {
                                              ++prompts;
                                              // Read before the answer overwrites the field, so it
                                              // holds the power the dialog offered by itself.
                                              shown = machines_ui_test::Text(d, CDlgLaserPower::kPower);
                                              ::SetDlgItemTextW(d, int(CDlgLaserPower::kPower), power);
                                              ::SendMessageW(d, WM_COMMAND, IDOK, 0);
                                          },
                                          {}}});
    }
    int MessageBoxes() const { return int(PromptTexts().size()); }

    CorvanCore::Application scene;
    CorvanCore::Database& db = *scene.GetDatabase();
    int prompts = 0;
    std::wstring shown;
};

TEST_F(BuildTime, TheFixedTimeAloneFitsTheMeanOfTheRecords)
{
    // With the fixed time as the only measure, each row of the fit is a single 1, and least
    // squares gives the mean of the times: (100 + 200) / 2 = 150.
    const MSAXMachine machine = SelfLearningMachine({Record(100), Record(200)});
    // The volume is not among the measures used, so even an extreme value must leave the result
    // unchanged.
    for (double volume : {0.0, 5.0, 1e6}) {
        PLATEAU_DATA platform = Record(120, volume);
        SelfLearningFit fit;
        EXPECT_NEAR(EstimateSelfLearning(machine, platform, &fit), 150.0, 1e-9) << volume;
        ASSERT_EQ(FitCoefficients(fit).size(), 1u);
        EXPECT_NEAR(FitCoefficients(fit)[0], 150.0, 1e-9);
        EXPECT_NEAR(platform.EstimatedTime, 150.0, 1e-9);
        // The real time is 120 and the estimate 150: 30 s off, which is 30 / 120 = 25 percent.
        EXPECT_NEAR(platform.AbsoluteError, 30.0, 1e-9);
        EXPECT_NEAR(platform.RelativeError, 25.0, 1e-9);
        EXPECT_TRUE(fit.relativeErrorDefined);
    }
}

TEST_F(BuildTime, NoMeasureUsedEstimatesNothingAndARealTimeOfZeroKeepsTheErrorDefinedAsZero)
{
    MSAXMachine machine = SelfLearningMachine({Record(100), Record(200)});
    // The fixed time was the only measure in use, so the fit now has no column at all.
    machine.GetBuildTimeCalculation().selfLearning.FixedTimeUse = false;
    PLATEAU_DATA platform = Record(0);
    SelfLearningFit fit;
    EXPECT_EQ(EstimateSelfLearning(machine, platform, &fit), 0.0);
    EXPECT_EQ(fit.usedCount, 0);
    EXPECT_EQ(platform.RelativeError, 0.0) << "no NaN in a saved record";
    // The stored error of 0 could be mistaken for a perfect estimate; this flag tells the two
    // apart.
    EXPECT_FALSE(fit.relativeErrorDefined);

    // A singular normal matrix (a measure that is 0 everywhere) gives no coefficients.
    machine.GetBuildTimeCalculation().selfLearning.DeltaXUse = true;
    // The records' DeltaX is 0, so the 1 x 1 normal matrix is 0 and cannot be inverted. The
    // estimate has to be 0 and not a division by zero.
    EXPECT_EQ(EstimateSelfLearning(machine, platform, &fit), 0.0);
}

TEST_F(BuildTime, ALaserMeasureIsDividedByTheRecordsLaserPower)
{
    // The arguments are time, volume and laser power, so the volumes enter the fit as 10 / 2 = 5
    // and 20 / 1 = 20.
    MSAXMachine machine = SelfLearningMachine({Record(10, 10, 2), Record(40, 20, 1)});
    SELF_LEARNING_PARAMETERS& learned = machine.GetBuildTimeCalculation().selfLearning;
    learned.FixedTimeUse = false;
    learned.VolumeUse = learned.VolumeLaser = true;
    SelfLearningFit fit;
    fit.Prepare(learned);
    // codes lists the measures in use, and column leads from a measure's code back to its place in
    // the fit. Volume has code 1 and takes place 0, because the fixed time with code 0 is switched
    // off.
    ASSERT_EQ(fit.codes, std::vector<int>{1});
    EXPECT_EQ(fit.column[1], 0);
    EXPECT_EQ(fit.column[0], SelfLearningFit::kNotUsed);
    EXPECT_EQ(fit.ModelValue(fit.rows[0], 1), 5.0);
    EXPECT_EQ(fit.ModelValue(fit.rows[1], 1), 20.0);
    // 10 = c * 5 and 40 = c * 20 at once: c = 2; a platform of volume 30 at power 3 takes 20.
    PLATEAU_DATA platform = Record(20, 30, 3);
    // The platform's own power divides its volume as well: 30 / 3 = 10, times the coefficient 2,
    // is 20.
    EXPECT_NEAR(EstimateSelfLearning(machine, platform), 20.0, 1e-9);
}

TEST_F(BuildTime, MeasuringAPlatformSumsItsPartsAndTakesTheUnionBox)
{
    // Three cubes with 10 mm edges: one at the origin, one moved 20 mm in x and 5 mm in z, one
    // moved 30 mm in y. They do not touch, so their volumes and surfaces simply add up.
    std::vector<CorvanCore::Part*> parts = {Add(scenetest::Cube(100000), L"a"),
                                            Add(scenetest::Cube(100000, 200000, 0, 50000), L"b"),
                                            Add(scenetest::Cube(100000, 0, 300000, 0), L"c")};
    PLATEAU_DATA record = Record(77);
    MeasurePlatform(parts, record);
    EXPECT_EQ(record.NumberOfStls, 3);
    // Each cube adds 1000 mm3, a surface of 600 mm2, side walls of 400 mm2, and 200 mm2 for top
    // and bottom together.
    EXPECT_NEAR(record.Volume, 3000.0, 1e-6);
    EXPECT_NEAR(record.DeltaZ, 1800.0, 1e-6) << "the surface area";
    EXPECT_NEAR(record.MantleSurface, 1200.0, 1e-6);
    EXPECT_NEAR(record.XYSurface, 600.0, 1e-6);
    // The extents belong to the common box and are not sums: the raised cube reaches 5 + 10 = 15
    // in z, the others 20 + 10 = 30 in x and 30 + 10 = 40 in y.
    EXPECT_NEAR(record.Height, 15.0, 1e-9);
    EXPECT_NEAR(record.DeltaX, 30.0, 1e-9);
    EXPECT_NEAR(record.DeltaY, 40.0, 1e-9);
    EXPECT_EQ(record.XMinimum, 0.0);
    EXPECT_EQ(record.ZMinimum, 0.0);
    EXPECT_EQ(record.RealTime, 77.0) << "the measurement leaves the real time";
}

TEST_F(BuildTime, TheReportIsWrittenOnlyWhenSwitchedOnAndReadsAsExpected)
{
    // Seconds are cut off and not rounded: 3725 s is one hour, two minutes and five seconds, and
    // 59 s is still no minute.
    EXPECT_EQ(HoursAndMinutes(3725), "1 hours 2 min");
    EXPECT_EQ(HoursAndMinutes(59), "0 hours 0 min");

    const MSAXMachine machine = SelfLearningMachine({Record(100, 0, 0, L"first"), Record(200, 0, 0, L"second")});
    PLATEAU_DATA platform = Record(0);
    SelfLearningFit fit;
    EstimateSelfLearning(machine, platform, &fit);
    const std::vector<double> c = FitCoefficients(fit);

    BuildTimeReportOption option;
    option.userFolder = folders.userFolder;
    // Taken while the report is still off, so the check that nothing was written looks at the
    // place where the file would appear.
    const std::wstring path = option.Path();
    ASSERT_FALSE(path.empty());
    EXPECT_FALSE(WriteBuildTimeReport(fit, c, option)) << "off by default";
    EXPECT_FALSE(std::filesystem::exists(hvn::win::WideToUtf8(path)));
    option.fileName = L"../elsewhere.txt";
    EXPECT_TRUE(option.Path().empty()) << "only a plain name in the user's folder";

    // The file is read back through the path taken from the default name, so this has to be that
    // same name.
    option.fileName = L"buildtime.txt";
    option.enabled = true;
    ASSERT_TRUE(WriteBuildTimeReport(fit, c, option));
    // Opened as binary so that the comparison sees the line ends exactly as they were written.
    std::ifstream in(hvn::win::WideToUtf8(path), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // The fixed time's value is 1 in every row; each line is padded to its width.
    const std::string expected = "Buildtime Estimation Report\n===========================\n\n"
                                 "Used Parameters\n---------------\n\n"
                                 " 1 : Fixed time\n\n"
                                 "Used Platforms\n--------------\n\n"
                                 "first\n"
                                 "          Fixed time :        1.000\n\n"
                                 "second\n"
                                 "          Fixed time :        1.000\n\n"
                                 "Found Coefficients\n------------------\n\n"
                                 "Coefficient of           Fixed time :      150.000\n\n"
                                 "Calculation\n-----------\n\n"
                                 "          Fixed time :      150.000 *        1.000 =      150.000\n" +
                                 std::string(79, '-') +
                                 "\n\ntotal time :      150.000 sec\n"
                                 "total time : 0 hours 2 min\n";
    // The whole text is compared, so a change of any heading, width or number of decimals shows
    // here. The 150 s of the fit appear as 0 hours 2 min.
    EXPECT_EQ(text.str(), expected);
}

TEST_F(BuildTime, TheSlaModelGivesTheWorkedTimes)
{
    const MSAXMachine machine = SlaMachine();
    ScanTimes times;
    ASSERT_TRUE(PartScanTimes(machine, 5.0, 1000.0, 400.0, 100.0, times));
    EXPECT_NEAR(times.part, 9086.807843164046, 1e-6);
    EXPECT_NEAR(times.support, 666.1439495531188, 1e-6);

    MBuildTimeCache cache;
    cache.lowestBottom = 0, cache.highestTop = 100000; // 10 mm: 100 part layers
    // 10 mm of part in 0.1 mm layers is 100 recoats of 20 s, and 5 mm of support is 50 recoats of
    // 10 s: 2500 s together.
    EXPECT_DOUBLE_EQ(PlatformRecoatTime(cache, machine), 100 * 20.0 + 50 * 10.0);
    // The support height comes from the machine and not from the cache, so its 500 s remain even
    // without a part.
    EXPECT_DOUBLE_EQ(PlatformRecoatTime(MBuildTimeCache{}, machine), 50 * 10.0) << "no part, no part layers";
}

TEST_F(BuildTime, ParametersTheModelCannotDivideByAreRefusedThroughTheReporter)
{
    const struct {
        const char* name;
        void (*spoil)(BUILD_TIME_PARAMETERS&);
    } cases[] = {
        {"part layers", [](BUILD_TIME_PARAMETERS& b) { b.part.LayerThickness = 0; }},
        {"support layers", [](BUILD_TIME_PARAMETERS& b) { b.support.LayerThickness = 0; }},
        {"hatch distance", [](BUILD_TIME_PARAMETERS& b) { b.part.HatchDistance = 0; }},
        {"support hatch distance", [](BUILD_TIME_PARAMETERS& b) { b.support.HatchDistance = -1; }},
        {"penetration depth", [](BUILD_TIME_PARAMETERS& b) { b.machineAndResin.Dp = 0; }},
        {"critical exposure", [](BUILD_TIME_PARAMETERS& b) { b.machineAndResin.Ec = 0; }},
        {"laser power", [](BUILD_TIME_PARAMETERS& b) { b.machineAndResin.LaserPower = 0; }},
    };
    for (const auto& c : cases) {
        // A fresh machine for each case, so exactly one value is spoilt at a time.
        MSAXMachine machine = SlaMachine();
        c.spoil(machine.GetBuildTimeCalculation().buildTime);
        BuildTimeEstimatonErrorHandlerBase errors;
        ScanTimes times;
        EXPECT_FALSE(PartScanTimes(machine, 5.0, 1000.0, 400.0, 100.0, times, &errors)) << c.name;
        // The handler is new in each round too, so a count of 1 means that this case reported once
        // and stopped there.
        EXPECT_EQ(errors.Count(2), 1) << c.name;
    }
    // A surface too small for the volume has no rectangle: a negative root.
    BuildTimeEstimatonErrorHandlerBase errors;
    ScanTimes times;
    EXPECT_FALSE(PartScanTimes(SlaMachine(), 5.0, 1000.0, 10.0, 100.0, times, &errors));
    EXPECT_EQ(errors.Count(2), 1);
}

TEST_F(BuildTime, TheSecondReportOfAKindIsSilentWhileRepeatsAreSuppressed)
{
    BuildTimeEstimatonErrorHandlerBase errors;
    EXPECT_TRUE(errors.Report2());
    EXPECT_EQ(MessageBoxes(), 1);
    // A silent repeat of this notice returns the same answer as the shown one, unlike the question
    // below, whose answer turns to No.
    EXPECT_TRUE(errors.Report2());
    EXPECT_EQ(MessageBoxes(), 1) << "the repeat shows nothing";
    EXPECT_TRUE(errors.Report4()) << "the question's default answer is Yes";
    EXPECT_EQ(MessageBoxes(), 2);
    EXPECT_FALSE(errors.Report4()) << "a suppressed question answers No";
    // Count includes the silent report, so it tells how often the error occurred and not how often
    // a box appeared.
    EXPECT_EQ(errors.Count(2), 2);
    errors.suppressRepeats = false;
    // With suppression off even a kind already shown opens a box again, which makes three in all.
    errors.Report2();
    EXPECT_EQ(MessageBoxes(), 3);
}

TEST_F(BuildTime, TheEstimatorComputesADataSetOnceAndAsksTheLaserPowerOnce)
{
    MSAXMachine machine = SlaMachine();
    // Only with this switch on does the estimator open the prompt that the script below answers.
    machine.GetBuildTimeCalculation().buildTime.machineAndResin.AskLaserPowerDuringEstimation = true;
    CorvanCore::Part* a = Add(scenetest::Cube(100000), L"a");
    CorvanCore::Part* b = Add(scenetest::Cube(100000, 200000, 0, 0), L"b");
    UseMachine(machine);

    AnswerLaserPower(L"50");
    // The estimator works on its own copy of the machine; the typed power lands there and lasts
    // until SetMachine.
    BuildTimeEstimatorCached estimator(machine, nullptr);
    double first[2] = {}, second[2] = {}, all[3] = {};
    ASSERT_TRUE(estimator.GetPartBuildTime(first, a, db.GetMainDataSet()));
    ASSERT_TRUE(estimator.GetPartBuildTime(second, b, db.GetMainDataSet()));
    ASSERT_TRUE(estimator.GetBuildTimes(all, db.GetMainDataSet()));
    // Three different questions about the same data set share one filling of the cache, and the
    // prompt belongs to the filling.
    EXPECT_EQ(prompts, 1);
    // Only the first characters are compared, so the number of decimals shown does not matter.
    EXPECT_EQ(shown.substr(0, 3), L"100");
    EXPECT_EQ(estimator.CacheFills(), 1);
    EXPECT_EQ(estimator.Machine().GetBuildTimeCalculation().buildTime.machineAndResin.LaserPower, 50.0f);
    EXPECT_EQ(machine.GetBuildTimeCalculation().buildTime.machineAndResin.LaserPower, 100.0f)
        << "the machine given keeps its own power";
    // The first value for the whole set is the sum of that value over its parts; the total further
    // down then adds the set's three values.
    EXPECT_DOUBLE_EQ(all[0], first[0] + second[0]);
    double total = 0;
    ASSERT_TRUE(estimator.GetTotalBuildTime(total, db.GetMainDataSet()));
    EXPECT_DOUBLE_EQ(total, all[0] + all[1] + all[2]);

    // A new machine setting computes again and asks again.
    AnswerLaserPower(L"100");
    // The same definition again still counts as a new setting: the cache is dropped, and so is the
    // 50 typed before.
    estimator.SetMachine(machine);
    ASSERT_TRUE(estimator.GetPartBuildTime(second, b, db.GetMainDataSet()));
    EXPECT_EQ(prompts, 2);
    EXPECT_EQ(estimator.CacheFills(), 2) << "filled again for the new setting";

    // Drawing speed and none give no total, and leave the output alone.
    for (int32_t method : {int32_t(BUILD_TIME_CALCULATIE::DrawingSpeed), int32_t(BUILD_TIME_CALCULATIE::None)}) {
        MSAXMachine other = SlaMachine();
        other.GetBuildTimeCalculation().Method = method;
        BuildTimeEstimatorCached none(other, nullptr);
        // A value no estimate could give, so any write to the output would show.
        double untouched = -7;
        EXPECT_FALSE(none.GetTotalBuildTime(untouched, db.GetMainDataSet()));
        EXPECT_EQ(untouched, -7);
    }
}

TEST_F(BuildTime, TheSelfLearningPathRefusesTooFewRecords)
{
    Add(scenetest::Cube(100000), L"a");
    // A single record is refused before the number of measures matters, and with a message of its
    // own.
    MSAXMachine machine = SelfLearningMachine({Record(100)});
    BuildTimeEstimatorCached estimator(machine, nullptr);
    double seconds = -1;
    EXPECT_FALSE(estimator.GetTotalBuildTime(seconds, db.GetMainDataSet()));
    EXPECT_EQ(seconds, -1);
    ASSERT_EQ(MessageBoxes(), 1);
    EXPECT_EQ(PromptTexts()[0], machines_ui::LoadText(BuildTimeEstimatorCached::kTextTooFewSamples));

    SELF_LEARNING_PARAMETERS& learned = machine.GetBuildTimeCalculation().selfLearning;
    learned.plateaus.push_back(Record(200));
    learned.plateaus.push_back(Record(300));
    // The fixed time is the fourth measure; three records cannot determine four coefficients.
    learned.VolumeUse = learned.SurfaceUse = learned.DeltaXUse = true; // 4 measures, 3 records
    learned.ZMinimumUse = true;                                         // not counted
    // The reference changes the test's machine and not the estimator's copy, so every change has
    // to be handed over again.
    estimator.SetMachine(machine);
    EXPECT_FALSE(estimator.GetTotalBuildTime(seconds, db.GetMainDataSet()));
    EXPECT_EQ(PromptTexts().back(), machines_ui::LoadText(BuildTimeEstimatorCached::kTextFewerSamplesThanFactors));
    // Three measures now meet three records, which is just enough. ZMinimumUse is still on; if it
    // counted, there would be four and the estimate would be refused.
    learned.DeltaXUse = false;
    estimator.SetMachine(machine);
    EXPECT_TRUE(estimator.GetTotalBuildTime(seconds, db.GetMainDataSet()));
}

TEST_F(BuildTime, CostFragmentsPriceTheActivePlatform)
{
    Add(scenetest::Cube(1000000), L"litre"); // 100 mm each way: 1 000 000 mm3
    MSAXMachine machine = SelfLearningMachine({Record(7000), Record(7400)});
    MCostFragments& costs = machine.GetCostFragments();
    // The machine's existing fragments are removed, so the totals below come only from those added
    // here.
    costs.fragments.clear();
    const auto fragment = [&](int32_t code, float unitCost) {
        MCostFragment f;
        f.Dependency = code;
        f.UnitCost = unitCost;
        costs.fragments.push_back(f);
    };
    fragment(DependencyVolume, 2);
    fragment(DependencyFixedTime, 5);
    UseMachine(machine);
    double price = 0;
    ASSERT_TRUE(GetPlatformPrice(&db, DependencyVolume, price));
    // The unit cost of volume applies to a litre: 1 000 000 mm3 is one litre, at 2 each. The fixed
    // fragment is charged once, whatever the size.
    EXPECT_NEAR(price, 2.0, 1e-9);
    ASSERT_TRUE(GetPlatformPrice(&db, DependencyFixedTime, price));
    EXPECT_NEAR(price, 5.0, 1e-9);
    // With several fragments, a code that none of them has gets no price, and the call fails.
    EXPECT_FALSE(GetPlatformPrice(&db, DependencySurface, price));
    ASSERT_TRUE(ComputePlatformPrices(&db));
    EXPECT_NEAR(PlatformPrices().total, 7.0, 1e-9);
    // One bit for each priced code, so a reader can tell a price of 0 from a code that was not
    // priced.
    EXPECT_EQ(PlatformPrices().mask, (1u << DependencyVolume) | (1u << DependencyFixedTime));
    // The prices are shared by all callers and outlast a call, so the second half starts without
    // them.
    PlatformPrices().Drop();

    // The estimated time (7200 s from the fit) at 10 an hour; one fragment answers any code.
    costs.fragments.clear();
    fragment(DependencyEstimatedTime, 10);
    UseMachine(machine);
    // The fit gives (7000 + 7400) / 2 = 7200 s, two hours at 10 each. Volume is asked for on
    // purpose, although the only fragment depends on the time.
    ASSERT_TRUE(GetPlatformPrice(&db, DependencyVolume, price));
    EXPECT_NEAR(price, 20.0, 1e-9);

    // A machine without an estimate cannot price it.
    machine.GetBuildTimeCalculation().Method = BUILD_TIME_CALCULATIE::None;
    UseMachine(machine);
    EXPECT_FALSE(GetPlatformPrice(&db, DependencyEstimatedTime, price));
    // A failed calculation leaves no prices behind, not even those of the successful call before
    // it.
    EXPECT_EQ(PlatformPrices().count, 0);
}

} // namespace
