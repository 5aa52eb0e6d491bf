/*
 * Exercises the code that decides what happens when a part is too large to import, both by rule
 * and through scripted dialogs. A scale fits when extent times scale times the last factor stays
 * under a limit, which the cases place between 2.0e9 and 2.25e9. The fixture queues answers in
 * Prompter, a confirmer or dialog then runs and consumes them, and the checks read the returned
 * scale, the shared answer state and the prompt log. The shared state carries one answer over to
 * later parts. The last tests cover the dialog's layout and the storing of an answer as
 * preferences.
 */
#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <optional>

#include "document/parts/Confirmers.h"
#include "document/dialogs/PartDialogs.h"
#include "model/scene/core/IPreferences.h"
#include "DocumentTestSupport.h"

using namespace Confirmers;
using doctest_support::DialogStep;
using doctest_support::MakeStep;
using hvn::win::Prompter;

namespace {

// Prompter's log, script and overrun handler are static, so they outlive a test. The fixture
// clears them on both sides, and a dialog that appears without a scripted step becomes a test
// failure.
class ConfirmerDialogs : public ::testing::Test {
protected:
    ConfirmerDialogs()
    {
        Prompter::ClearLog();
        Prompter::SetOverrunHandler([](const hvn::win::Prompt& p) {
            ADD_FAILURE() << "unexpected question";
            (void)p;
        });
    }
    ~ConfirmerDialogs() override
    {
        // A step left over means that an expected dialog never appeared. This body runs before the
        // members are destroyed, so the application object and the resources still exist here.
        EXPECT_EQ(Prompter::StepsLeft(), 0u);
        Prompter::ClearScript();
        Prompter::SetOverrunHandler(nullptr);
    }
    CWinApp app{L"ConfirmerTest"};
    doctest_support::EnglishResources english;
};

// The three extents differ so that mixed-up axes would show: 100000 gives 100000 by 50000 by
// 10000. The divisions are integer ones, so Box(1) is 1 by 0 by 0.
OversizedPartBox Box(int32_t extent)
{
    OversizedPartBox b;
    b.minX = b.minY = b.minZ = 0;
    b.maxX = extent;
    b.maxY = extent / 2;
    b.maxZ = extent / 10;
    return b;
}

} // namespace

TEST(ConfirmerProposal, LargestPowerOfTenThatFits)
{
    struct Case {
        double proposal, extent, expected;
    } cases[] = {
        {1.0, 500000000.0, 0.1}, // 2.5e9 does not fit, 2.5e8 does
        {1.0, 400000000.0, 1.0}, // 2.0e9 fits
        {0.005, 500000000.0, 0.1}, // below 0.01: start again from 1
        {0.5, 500000000.0, 0.5}, // a proposal that fits is kept
        {0.9, 500000000.0, 0.1}, // one that does not fit starts again from 1
        {1.0, 5e12, 0.00001},
    };
    // The tolerance is relative, because the expected scales span several orders of magnitude. In
    // the last case 5e12 x 5 is 2.5e13: 0.0001 still leaves 2.5e9, and 0.00001 brings it to 2.5e8.
    for (const Case& c : cases)
        EXPECT_NEAR(ProposeOversizedScale(c.proposal, c.extent, 5.0), c.expected, c.expected * 1e-9)
            << c.proposal << " " << c.extent;
    // No power of ten makes an infinite extent fit, and 0.0 is the answer that says so.
    EXPECT_EQ(ProposeOversizedScale(1.0, std::numeric_limits<double>::infinity(), 5.0), 0.0);
}

TEST_F(ConfirmerDialogs, FittingPartIsNeverAsked)
{
    OversizedPart confirmer(400000000.0, 5.0, L"part.stl", Box(1000), nullptr);
    EXPECT_FALSE(confirmer.IsOversized());
    EXPECT_TRUE(confirmer.Confirm());
    EXPECT_EQ(confirmer.GetScale(), 1.0);
    EXPECT_FALSE(confirmer.GetAppendScaleToName());
    EXPECT_TRUE(Prompter::Log().empty());
}

TEST_F(ConfirmerDialogs, OversizedPartProposesATenthAndTakesTheAnswer)
{
    std::wstring shownPercent, shownSentence;
    DialogStep step;
    // Runs before the step types its own text, so it sees the proposal of 10.000 and not the 20
    // entered below.
    step.inspect = [&](HWND d) {
        shownPercent = doctest_support::ItemText(d, CDlgPartOversized::IDC_PERCENTAGE);
        shownSentence = doctest_support::ItemText(d, CDlgPartOversized::IDC_SENTENCE);
    };
    step.texts = {{CDlgPartOversized::IDC_PERCENTAGE, L"20"}};
    step.checks = {{CDlgPartOversized::IDC_SCALE_CHOICE, false}};
    Prompter::ScriptSteps({MakeStep(step)});

    // Without a shared state the answer is still available through GetState().
    OversizedPart confirmer(500000000.0, 5.0, L"big.stl", Box(100000), nullptr);
    ASSERT_TRUE(confirmer.IsOversized());
    EXPECT_TRUE(confirmer.Confirm());
    EXPECT_EQ(shownPercent, L"10.000");
    EXPECT_NE(shownSentence.find(L"big.stl"), std::wstring::npos);
    // The dialog works in percent and the confirmer in factors, so 20 becomes 0.2.
    EXPECT_DOUBLE_EQ(confirmer.GetScale(), 0.2);
    EXPECT_FALSE(confirmer.GetAppendScaleToName());
    EXPECT_EQ(confirmer.GetState().result, OversizedPartState::Rescale);
}

TEST_F(ConfirmerDialogs, SmallProposalIsReplacedBeforeTheDialog)
{
    OversizedPartState shared;
    // 0.005 would itself fit, since 5e8 x 0.005 x 5 is 1.25e7, but it lies below 0.01. The search
    // therefore starts again from 1 and the dialog opens with 10 percent.
    shared.scale = 0.005;
    std::wstring shown;
    DialogStep step;
    step.inspect = [&](HWND d) { shown = doctest_support::ItemText(d, CDlgPartOversized::IDC_PERCENTAGE); };
    step.button = IDCANCEL;
    Prompter::ScriptSteps({MakeStep(step)});
    OversizedPart confirmer(500000000.0, 5.0, L"big.stl", Box(100000), &shared);
    EXPECT_FALSE(confirmer.Confirm());
    EXPECT_EQ(shown, L"10.000");
    EXPECT_EQ(shared.result, OversizedPartState::Cancel);
}

// One Confirm() uses up all three steps: OK with 0 percent brings the range message, its dismissal
// returns to the dialog, and Skip then closes it. Skip goes through although the percentage was
// never corrected.
TEST_F(ConfirmerDialogs, ZeroPercentRefusesOkButNotSkip)
{
    OversizedPartState shared;
    std::vector<hvn::win::PromptStep> steps;
    DialogStep zero;
    zero.texts = {{CDlgPartOversized::IDC_PERCENTAGE, L"0"}};
    steps.push_back(MakeStep(zero));
    steps.push_back(hvn::win::PromptStep{IDOK, nullptr, L""}); // the range message
    DialogStep skip;
    skip.checks = {{CDlgPartOversized::IDC_APPLY_TO_ALL, true}};
    skip.button = CDlgPartOversized::IDC_SKIP;
    steps.push_back(MakeStep(skip));
    Prompter::ScriptSteps(steps);

    OversizedPart first(500000000.0, 5.0, L"a.stl", Box(100000), &shared);
    EXPECT_FALSE(first.Confirm());
    EXPECT_EQ(shared.result, OversizedPartState::Skip);
    EXPECT_TRUE(shared.applyToAll);

    // Apply-to-all skip: later oversized parts are refused without a question, parts that
    // fit still go in.
    OversizedPart second(600000000.0, 5.0, L"b.stl", Box(100000), &shared);
    // No steps are left at this point, so a question here would reach the overrun handler and fail
    // the test.
    EXPECT_FALSE(second.Confirm());
    OversizedPart fits(1000.0, 5.0, L"c.stl", Box(100), &shared);
    EXPECT_TRUE(fits.Confirm());
}

// A remembered Rescale is applied without a dialog. The stored 0.1 suits this part: 5e8 x 0.1 x 5
// is 2.5e8.
TEST_F(ConfirmerDialogs, RememberedRescaleAnswerIsReused)
{
    OversizedPartState shared;
    shared.applyToAll = true;
    shared.result = OversizedPartState::Rescale;
    shared.scale = 0.1;
    OversizedPart confirmer(500000000.0, 5.0, L"a.stl", Box(100000), &shared);
    EXPECT_TRUE(confirmer.Confirm());
    EXPECT_DOUBLE_EQ(confirmer.GetScale(), 0.1);
    EXPECT_TRUE(Prompter::Log().empty());
}

TEST_F(ConfirmerDialogs, TypedPercentageRescalesTheExtentsAtOnce)
{
    std::wstring scaled[3];
    DialogStep step;
    step.texts = {{CDlgPartOversized::IDC_PERCENTAGE, L"50"}};
    step.button = IDCANCEL;
    hvn::win::PromptStep p = MakeStep(step);
    // The original action is copied before p.action is replaced, and the new lambda holds that
    // copy by value. It must run last, because it presses Cancel and the scaled fields can't be
    // read once the dialog has gone.
    auto act = p.action;
    p.action = [&, act](HWND d) {
        SetDlgItemTextW(d, CDlgPartOversized::IDC_PERCENTAGE, L"50");
        // Relies on the three scaled fields having consecutive control ids, in the same order as
        // m_extents.
        for (int i = 0; i < 3; ++i)
            scaled[i] = doctest_support::ItemText(d, CDlgPartOversized::IDC_SCALED_X + i);
        act(d);
    };
    Prompter::ScriptSteps({p});
    CDlgPartOversized dialog;
    dialog.m_extents[0] = 200;
    dialog.m_extents[1] = 100;
    dialog.m_extents[2] = 10;
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(scaled[0], L"100.000");
    EXPECT_EQ(scaled[1], L"50.000");
    EXPECT_EQ(scaled[2], L"5.000");
}

TEST(ConfirmerAuto, AnswersByRule)
{
    struct Case {
        double extent;
        double scale;
    } cases[] = {{1000.0, 1.0}, {500000000.0, 0.1}, {5e11, 0.0001}};
    for (const Case& c : cases) {
        OversizedPartAuto confirmer;
        // The 7.0 leaves no trace in the result: 1000 x 7 x 5 would fit, yet the scale comes back
        // as 1.0.
        confirmer.SetInput(c.extent, 7.0, 5.0);
        EXPECT_TRUE(confirmer.Confirm());
        EXPECT_NEAR(confirmer.GetScale(), c.scale, c.scale * 1e-9);
        EXPECT_TRUE(confirmer.GetAppendScaleToName()); // reports a rescale even at 1.0
    }
    OversizedPartAuto disabled;
    disabled.SetEnabled(false);
    // This extent fits easily, so the refusal comes from the switch alone.
    disabled.SetInput(1000.0, 1.0, 5.0);
    EXPECT_FALSE(disabled.Confirm());
    OversizedPartAuto infinite;
    infinite.SetInput(std::numeric_limits<double>::infinity(), 1.0, 5.0);
    EXPECT_FALSE(infinite.Confirm());
    EXPECT_TRUE(WrongUnitsAuto(true).Confirm());
    EXPECT_FALSE(WrongUnitsAuto(false).Confirm());
}

TEST_F(ConfirmerDialogs, PercentageEditFollowsItsLabelsText)
{
    RECT label{}, edit{}, sign{};
    DialogStep step;
    step.button = IDCANCEL;
    step.inspect = [&](HWND d) {
        const auto rectOf = [d](int id, RECT& r) {
            // GetWindowRect answers in screen coordinates. A RECT is laid out as two POINTs, so
            // mapping two points converts it to the dialog's client coordinates.
            GetWindowRect(GetDlgItem(d, id), &r);
            MapWindowPoints(nullptr, d, reinterpret_cast<POINT*>(&r), 2);
        };
        rectOf(CDlgPartOversized::IDC_PERCENT_LABEL, label);
        rectOf(CDlgPartOversized::IDC_PERCENTAGE, edit);
        rectOf(CDlgPartOversized::IDC_PERCENT_SIGN, sign);
    };
    Prompter::ScriptSteps({MakeStep(step)});
    CDlgPartOversized dialog;
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_GT(edit.left, label.left + 20); // after the text ("Scale:") and the gap
    EXPECT_EQ(sign.left, edit.right + 7);
}

namespace {

// Keeps preferences in memory under "chapter|name". The storing functions take no preferences
// argument and yet their values arrive here, so an instance has to exist before they are called.
class StoredPreferences : public CorvanCore::IPreferences {
public:
    std::optional<CorvanCore::PreferenceValue> FindValue(const std::wstring& chapter, const std::wstring& name) const override
    {
        const auto it = values.find(chapter + L"|" + name);
        // A missing entry gives no value, which lets Get() fall back to the default its caller
        // passes.
        return it == values.end() ? std::nullopt : std::optional<CorvanCore::PreferenceValue>(it->second);
    }
    bool SetValue(const std::wstring& chapter, const std::wstring& name, const CorvanCore::PreferenceValue& value) override
    {
        values[chapter + L"|" + name] = value;
        return true;
    }
    std::map<std::wstring, CorvanCore::PreferenceValue> values;
};

} // namespace

TEST(ConfirmerAnswer, StoredAsDefaultsOnlyWhenRemembered)
{
    for (const bool remember : {false, true}) {
        StoredPreferences prefs;
        OversizedPartState answer;
        answer.scale = 0.25;
        answer.appendScaleToName = false;
        answer.rememberAsDefault = remember;
        StoreOversizedAnswerIfRemembered(answer);
        // A remembered answer makes two entries, the scale and the name flag.
        EXPECT_EQ(prefs.values.size(), remember ? 2u : 0u);
        { // the confirmer stores its answer the same way when it goes
            // Nothing calls Confirm() here; going out of scope is enough to store. The count stays
            // at 2 because the same keys are written again.
            OversizedPart confirmer(1.0, 5.0, L"a.stl", Box(1), &answer);
        }
        EXPECT_EQ(prefs.values.size(), remember ? 2u : 0u);
        StoreOversizedAnswer(answer);
        // This store ignores the remember flag. The defaults passed here, 1.0 and true, differ
        // from the stored values, so a missing entry can't pass for a stored one.
        EXPECT_EQ(prefs.Get<double>(L"Import/STL", L"rescale_factor_for_oversized_part", 1.0), 0.25);
        EXPECT_EQ(prefs.Get<bool>(L"Import/STL", L"add_rescale_to_name_for_oversized_part", true), false);
    }
}
