// The general scale fitted to reference quotations: the ratio of the targets to the model
// prices, the report rows, and the references the fit leaves out.
#include <gtest/gtest.h>
#include <cmath>
#include <cwctype>
#include <memory>
#include <string>
#include <vector>
#include "QuotationTestSupport.h"
#include "base/files/MTag.h"
#include "common/files/MFileName.h"
#include "WorkedQuotation.h"
#include "tooling/quotation/AutoTuning.h"
#include "tooling/quotation/PricoraCalc.h"
#include "tooling/quotation/QuotationPrompts.h"
#include "tooling/quotation/Technology.h"
#include "tooling/quotation/TextRules.h"

namespace {

// Builds one reference with the first technology selected and the worked cavity as its part.
// CurrentTechnology() is dereferenced later, so the selection must come first. In the tuning phase
// the goal serves as the target; outside it the reference's own price does.
std::unique_ptr<CPricoraCalc> Reference(int32_t goal, bool tuningPhase = true)
{
    auto q = std::make_unique<CPricoraCalc>(true);
    q->SelectTechnology(0);
    quotationtest::SetUpWorkedCavity(q->part, q->cavity);
    q->tuningPhase = tuningPhase;
    q->quotationGoal = goal;
    return q;
}

// The price the tuned technology gives the reference, at its scale of 100.
float ModelPrice(const CPricoraCalc& like, const CPricoraTuningParameters& tuned)
{
    // Prices a second calculation, so the reference itself keeps its technology. Only the goal and
    // the three cost fields are carried over; the part and cavity agree because Reference() sets
    // up the same ones each time. A test that changes another field on its reference must have it
    // copied here too.
    auto probe = Reference(like.quotationGoal);
    probe->detailedCosts = like.detailedCosts;
    probe->additionalPercentage = like.additionalPercentage;
    probe->diverseCosts = like.diverseCosts;
    // Works on a copy, as the caller's technology often stands at another scale, such as 80, which
    // the test still needs.
    CPricoraTuningParameters at100(tuned);
    at100.GeneralScale = 100.0f;
    probe->ApplyTunedTechnology(at100);
    return probe->GetQuotation();
}

// Holds the inputs and results of one fit. A test has to fill `tuned` from a reference's
// technology before Tune(), which reads its currency and overwrites its scale.
struct TuningRun {
    MScriptedQuotationPrompts prompts;
    std::vector<TuningReference> references;
    CPricoraTuningParameters tuned;
    TuningReport report;
    // Takes ownership, so anything a test wants from its own pointer must be read before this
    // call; afterwards the reference is reached through `references`.
    void Add(const wchar_t* name, std::unique_ptr<CPricoraCalc> q) { references.push_back({name, std::move(q)}); }
    bool Tune(const TechnologyNameSet& chosen)
    {
        return TuneGeneralScale(references, chosen, tuned, tuned.Currency, prompts, report);
    }
};

// A tooling exchange file of the kind ("PE" or "TS") holding the quotation; without one the
// marker only, with `damaged` a calculation tag cut short.
void WriteReferenceFile(const std::string& path, const char* kind, const CPricoraCalc* q, bool damaged = false)
{
    // A failing ASSERT in this helper only returns from the helper. The test goes on and then
    // fails on what it loads.
    MFileTagged file;
    ASSERT_TRUE(file.OPEN_WRITE(MFileName(hvn::win::Utf8ToWide(path).c_str())));
    // The kind is the prefix of both tags: "PE" gives PEFILE and PECALC, "TS" gives TSFILE and
    // TSCALC. The head tag has no content and is closed before the calculation tag begins.
    MTag head((std::string(kind) + "FILE").c_str(), 7, 2);
    ASSERT_TRUE(file.WRITE_TAG_BEGIN(head));
    ASSERT_TRUE(file.WRITE_TAG_END(head));
    if (q) {
        MTag calc((std::string(kind) + "CALC").c_str(), 7, 15);
        ASSERT_TRUE(file.WRITE_TAG_BEGIN(calc));
        std::wstring error;
        // One integer stands in place of the quotation and the tag is still closed properly, so
        // only the content of the calculation is too short, not the tag structure.
        if (damaged) {
            const int32_t stub = 3;
            file.WRITE(&stub, 1);
        } else {
            ASSERT_TRUE(q->Write(file, error));
        }
        ASSERT_TRUE(file.WRITE_TAG_END(calc));
    }
    file.CLOSE();
}

} // namespace

// With a model price of 300 the goals are 200 and 400. They sum to 600, twice the model, so the
// ratio is 1 and the scale 100. The rows show (300 - 200) / 200 = 50% and (300 - 400) / 400 =
// -25%.
TEST(AutoTuning, ScaleMatchesTheSumsAndRowsShowTheDeviation)
{
    TuningRun run;
    // The goal of 0 is a placeholder: the model price can be worked out only once the reference
    // exists, and the real goal follows from it.
    run.Add(L"a.mte", Reference(0));
    run.tuned = *run.references[0].calc->CurrentTechnology();
    // Starting at 80 shows that the fitted scale replaces the old one instead of multiplying it,
    // and gives the report a previous scale that differs from the result.
    run.tuned.GeneralScale = 80.0f;
    const float price = ModelPrice(*run.references[0].calc, run.tuned);
    const int32_t model = int32_t(price);
    // Two of the same part: goals of 2/3 and 4/3 of the model sum to the model prices.
    const int32_t low = int32_t(std::lround(model * 2.0 / 3.0));
    run.references[0].calc->quotationGoal = low;
    // Taking the rest of twice the model, not a rounded 4/3, keeps the sum exact: a model of 100
    // gives 67 and 133, together 200.
    run.Add(L"b.mte", Reference(2 * model - low));
    const std::wstring name = run.tuned.Name;
    std::wstring upper = name;
    for (wchar_t& c : upper)
        c = wchar_t(std::towupper(c));
    // A name differing only in case is the same name.
    ASSERT_TRUE(run.Tune({upper}));
    EXPECT_FLOAT_EQ(run.tuned.GeneralScale, 100.0f);
    EXPECT_FLOAT_EQ(run.report.previousScale, 80.0f);
    ASSERT_EQ(run.report.rows.size(), 2u);
    EXPECT_EQ(run.report.rows[0].fileName, L"a.mte");
    EXPECT_EQ(run.report.rows[0].deviation, 50);
    EXPECT_EQ(run.report.rows[1].deviation, -25);
    EXPECT_TRUE(run.prompts.messages.empty());
}

// The target is the goal without the cost lines, raised by their 30%, and without the diverse
// costs: 1200 - 100 * 1.3 - 50 = 1020.
TEST(AutoTuning, TargetTakesOffCostLinesAndDiverseCosts)
{
    TuningRun run;
    auto q = Reference(1200);
    q->detailedCosts = {{L"insert", L"100", L"1", L""}};
    q->additionalPercentage = 30;
    q->diverseCosts = 50;
    run.tuned = *q->CurrentTechnology();
    // The model price loses the same amounts and then its fraction. A price of 1000.7 would leave
    // 820, and the scale would be 1020 / 820 * 100, about 124.4. It has to be computed here,
    // before `q` is moved into the run.
    const double model = std::trunc(double(ModelPrice(*q, run.tuned)) - 100.0 * 1.3 - 50.0);
    run.Add(L"a.mte", std::move(q));
    ASSERT_TRUE(run.Tune({run.tuned.Name}));
    EXPECT_FLOAT_EQ(run.tuned.GeneralScale, float(1020.0 / model) * 100.0f);
}

// Each case has a single reference, so leaving it out leaves nothing to fit: Tune() returns false
// and the scale becomes 100, not the 70 it started with.
TEST(AutoTuning, LeftOutReferencesAndTheirMessages)
{
    struct Case {
        const char* name;
        int32_t goal;
        bool tuningPhase;
        bool chosen;
        bool fitted;
        // The resource texts expected, in the order they are shown. A goal of 0 brings a message
        // of its own before the one for an empty fit; a technology that was not chosen brings just
        // the latter.
        std::vector<unsigned> messages;
    };
    const Case cases[] = {
        {"a goal of 0 is left out", 0, true, true, false, {34483, 34486}},
        {"a technology not chosen", 1000, true, false, false, {34486}},
        {"outside the tuning phase its own price counts", 0, false, true, true, {34490}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TuningRun run;
        run.Add(L"zero.mts", Reference(c.goal, c.tuningPhase));
        run.tuned = *run.references[0].calc->CurrentTechnology();
        run.tuned.GeneralScale = 70.0f;
        const TechnologyNameSet chosen = c.chosen ? TechnologyNameSet{run.tuned.Name} : TechnologyNameSet{L"other"};
        EXPECT_EQ(run.Tune(chosen), c.fitted);
        if (!c.fitted)
            EXPECT_FLOAT_EQ(run.tuned.GeneralScale, 100.0f);
        // Stops the case on a different count, as the loop below indexes both lists.
        ASSERT_EQ(run.prompts.messages.size(), c.messages.size());
        // Comparing the first 20 characters keeps the check independent of whatever follows them
        // in the message.
        for (size_t i = 0; i < c.messages.size(); ++i)
            EXPECT_EQ(run.prompts.messages[i].substr(0, 20), quotation::ResourceText(c.messages[i]).substr(0, 20));
    }
}

TEST(AutoTuning, TuningFolderPerTechnologyInTheRegistry)
{
    quotationtest::PrivateRegistry registry;
    EXPECT_EQ(ReadTuningDirectory(L"Moulds"), L"");
    EXPECT_TRUE(StoreTuningDirectory(L"Moulds", L"/home/user/references"));
    EXPECT_EQ(ReadTuningDirectory(L"Moulds"), L"/home/user/references");
    // The folder belongs to one technology name; a similar name finds nothing and reads as an
    // empty text.
    EXPECT_EQ(ReadTuningDirectory(L"moulds 2"), L"");
    // A name with a backslash would reach into another key.
    EXPECT_FALSE(StoreTuningDirectory(L"..\\Custom tags", L"/tmp"));
    EXPECT_EQ(ReadTuningDirectory(L"..\\Custom tags"), L"");
    EXPECT_FALSE(StoreTuningDirectory(L"", L"/tmp"));
}

// A deviation is relative to the target, so a row whose target is 0 has none and must not enter
// the means.
TEST(AutoTuning, ATargetOfZeroHasNoDeviationAndStaysOutOfTheMeans)
{
    TuningRun run;
    run.Add(L"a.mte", Reference(0));
    run.tuned = *run.references[0].calc->CurrentTechnology();
    const int32_t model = int32_t(ModelPrice(*run.references[0].calc, run.tuned));
    run.references[0].calc->quotationGoal = model;
    // Diverse costs beyond the price leave a quotation price of 0: outside its tuning phase
    // that is its target.
    auto empty = Reference(0, false);
    // The amount is negative and far larger than the price; the assertion below confirms that the
    // quotation price stops at 0 instead of going negative.
    empty->diverseCosts = -1.0e7f;
    ASSERT_EQ(empty->GetQuotation(), 0.0f);
    run.Add(L"empty.mts", std::move(empty));
    ASSERT_TRUE(run.Tune({run.tuned.Name}));
    ASSERT_EQ(run.report.rows.size(), 2u);
    EXPECT_TRUE(run.report.rows[0].hasDeviation);
    EXPECT_FALSE(run.report.rows[1].hasDeviation);
    EXPECT_EQ(run.report.meanRows, 1u);
    // With one row counted, the means are that row's absolute values. The mean difference is also
    // rounded down: a difference of -12.7 would give 12.
    EXPECT_EQ(run.report.meanDeviation, std::abs(run.report.rows[0].deviation));
    EXPECT_EQ(run.report.meanDifference, std::floor(std::fabs(double(run.report.rows[0].difference))));
}

TEST(AutoTuning, TheRunReadsTheFolderAndOffersItsTechnologies)
{
    quotationtest::PrivateRegistry registry;
    testsupport::TempFolder folder{"tuning-references-"};
    auto q = Reference(0);
    CPricoraTuningParameters tuned = *q->CurrentTechnology();
    tuned.GeneralScale = 80.0f;
    // The goal is the price at scale 100 while the technology stands at 80, so a correct fit has
    // to end near 100.
    q->quotationGoal = int32_t(ModelPrice(*q, tuned));
    WriteReferenceFile(folder.File("a.mte"), "PE", q.get());
    // The upper-case extension must still be found when looking for ".mts".
    WriteReferenceFile(folder.File("b.MTS"), "TS", q.get());
    WriteReferenceFile(folder.File("marker-only.mte"), "PE", nullptr);
    WriteReferenceFile(folder.File("damaged.mts"), "TS", q.get(), true);
    // Its content is a valid quotation, so only the extension can keep it out.
    WriteReferenceFile(folder.File("other.txt"), "PE", q.get());
    const std::wstring path = hvn::win::Utf8ToWide(folder.Path());

    MScriptedQuotationPrompts prompts;
    std::vector<TuningReference> references;
    LoadReferenceQuotations(path, L".mte", references, prompts);
    LoadReferenceQuotations(path, L".mts", references, prompts);
    ASSERT_EQ(references.size(), 2u);
    EXPECT_EQ(references[0].fileName, L"a.mte");
    EXPECT_EQ(references[1].fileName, L"b.MTS");
    // Progress is reported also for the two files that yield no reference, but not for other.txt.
    // Of those two, one leaves an error.
    EXPECT_EQ(prompts.progressFiles,
              (std::vector<std::wstring>{L"a.mte", L"marker-only.mte", L"b.MTS", L"damaged.mts"}));
    EXPECT_EQ(prompts.errors.size(), 1u);

    // Cancelling the folder or the choice leaves the scale; the run keeps the folder chosen.
    EXPECT_FALSE(AutoTune(tuned, tuned.Currency, prompts));
    prompts.folders = {path};
    prompts.cancelTuningChoice = true;
    EXPECT_FALSE(AutoTune(tuned, tuned.Currency, prompts));
    EXPECT_FLOAT_EQ(tuned.GeneralScale, 80.0f);
    EXPECT_EQ(ReadTuningDirectory(tuned.Name), path);
    // Both references use the same technology, and it is offered once.
    EXPECT_EQ(prompts.offeredTechnologies, std::vector<std::wstring>{tuned.Name});
    EXPECT_EQ(prompts.offeredCurrent, tuned.Name);

    prompts.folders = {path};
    prompts.cancelTuningChoice = false;
    ASSERT_TRUE(AutoTune(tuned, tuned.Currency, prompts));
    // The goal lost the fraction of the price, so the fitted scale may miss 100 slightly.
    EXPECT_NEAR(tuned.GeneralScale, 100.0f, 0.1f);
    EXPECT_EQ(prompts.tuningReports, 1);

    // An empty folder: message 34482 and no choice.
    testsupport::TempFolder none{"tuning-none-"};
    // Clears what the earlier runs recorded; otherwise the message count and the empty list of
    // offers below would fail.
    prompts = {};
    prompts.folders = {hvn::win::Utf8ToWide(none.Path())};
    EXPECT_FALSE(AutoTune(tuned, tuned.Currency, prompts));
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0], quotation::ResourceText(34482));
    EXPECT_TRUE(prompts.offeredTechnologies.empty());
}
