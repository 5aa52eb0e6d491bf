// The general scale fitted to reference quotations: the ratio of the targets to the model
// prices, the report rows, and the references the fit leaves out.
#include <gtest/gtest.h>
#include <cmath>
#include <cwctype>
#include <memory>
#include <string>
#include <vector>
#include "QuotationTestSupport.h"
#include "WorkedQuotation.h"
#include "tooling/quotation/AutoTuning.h"
#include "tooling/quotation/PricoraCalc.h"
#include "tooling/quotation/QuotationPrompts.h"
#include "tooling/quotation/Technology.h"
#include "tooling/quotation/TextRules.h"

namespace {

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
    auto probe = Reference(like.quotationGoal);
    probe->detailedCosts = like.detailedCosts;
    probe->additionalPercentage = like.additionalPercentage;
    probe->diverseCosts = like.diverseCosts;
    CPricoraTuningParameters at100(tuned);
    at100.GeneralScale = 100.0f;
    probe->ApplyTunedTechnology(at100);
    return probe->GetQuotation();
}

struct TuningRun {
    MScriptedQuotationPrompts prompts;
    std::vector<TuningReference> references;
    CPricoraTuningParameters tuned;
    TuningReport report;
    void Add(const wchar_t* name, std::unique_ptr<CPricoraCalc> q) { references.push_back({name, std::move(q)}); }
    bool Tune(const TechnologyNameSet& chosen)
    {
        return TuneGeneralScale(references, chosen, tuned, tuned.Currency, prompts, report);
    }
};

} // namespace

TEST(AutoTuning, ScaleMatchesTheSumsAndRowsShowTheDeviation)
{
    TuningRun run;
    run.Add(L"a.mte", Reference(0));
    run.tuned = *run.references[0].calc->CurrentTechnology();
    run.tuned.GeneralScale = 80.0f;
    const float price = ModelPrice(*run.references[0].calc, run.tuned);
    const int32_t model = int32_t(price);
    // Two of the same part: goals of 2/3 and 4/3 of the model sum to the model prices.
    const int32_t low = int32_t(std::lround(model * 2.0 / 3.0));
    run.references[0].calc->quotationGoal = low;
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

TEST(AutoTuning, TargetTakesOffCostLinesAndDiverseCosts)
{
    TuningRun run;
    auto q = Reference(1200);
    q->detailedCosts = {{L"insert", L"100", L"1", L""}};
    q->additionalPercentage = 30;
    q->diverseCosts = 50;
    run.tuned = *q->CurrentTechnology();
    const double model = std::trunc(double(ModelPrice(*q, run.tuned)) - 100.0 * 1.3 - 50.0);
    run.Add(L"a.mte", std::move(q));
    ASSERT_TRUE(run.Tune({run.tuned.Name}));
    EXPECT_FLOAT_EQ(run.tuned.GeneralScale, float(1020.0 / model) * 100.0f);
}

TEST(AutoTuning, LeftOutReferencesAndTheirMessages)
{
    struct Case {
        const char* name;
        int32_t goal;
        bool tuningPhase;
        bool chosen;
        bool fitted;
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
        ASSERT_EQ(run.prompts.messages.size(), c.messages.size());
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
    EXPECT_EQ(ReadTuningDirectory(L"moulds 2"), L"");
    // A name with a backslash would reach into another key.
    EXPECT_FALSE(StoreTuningDirectory(L"..\\Custom tags", L"/tmp"));
    EXPECT_EQ(ReadTuningDirectory(L"..\\Custom tags"), L"");
    EXPECT_FALSE(StoreTuningDirectory(L"", L"/tmp"));
}
