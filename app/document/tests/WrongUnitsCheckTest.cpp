#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DocumentFixture.h"
#include "common/MInternalUnits.h"
#include "common/MUserUnit.h"
#include "document/dialogs/WrongUnitsCheck.h"
#include "platform/win/window/Prompter.h"

namespace {

using doctest_support::DialogStep;
using doctest_support::ItemText;
using doctest_support::MakeStep;
using hvn::win::Prompter;

class WrongUnits : public doctest_support::DocumentTest {
protected:
    ~WrongUnits() override { MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_MM); }
    CorvanCore::Part* Cube(double millimetres)
    {
        auto* part = new CorvanCore::Part(
            doctest_support::CubeMesh(int32_t(millimetres * StdBase::MInternalUnits::Get())));
        part->SetName(L"cube");
        Db()->MoveItemToDataSet(Db()->GetActiveDataSet(), part, false);
        return part;
    }
    // One scripted answer of the dialog; the question it showed is kept.
    void Answer(int button, bool sameForAll)
    {
        DialogStep step;
        step.inspect = [this](HWND d) { questions.push_back(ItemText(d, CDlgWrongUnits::IDC_QUESTION)); };
        step.checks = {{CDlgWrongUnits::IDC_SAME_FOR_ALL, sameForAll}};
        step.button = button;
        Prompter::ScriptSteps({MakeStep(step)});
    }
    std::vector<std::wstring> questions;
};

TEST_F(WrongUnits, RememberedAnswerHoldsForTheRestOfTheLoad)
{
    const struct {
        int button;
        std::vector<int> answers; // for parts of 5, 10, 4 and 50 mm, the first asked
    } cases[] = {
        {CDlgWrongUnits::IDC_CONVERT, {1, 0, 1, 0}}, // only parts that look wrong convert
        {CDlgWrongUnits::IDC_KEEP, {0, 0, 0, 0}},
        {IDCANCEL, {2, 2, 2, 2}},                    // the load ends, measured or not
    };
    for (const auto& c : cases) {
        questions.clear();
        Answer(c.button, true);
        WrongUnitsCheck check;
        std::vector<int> answers;
        for (double size : {5.0, 10.0, 4.0, 50.0})
            answers.push_back(check.Check(Cube(size)));
        EXPECT_EQ(c.answers, answers) << c.button;
        EXPECT_EQ(1u, questions.size());
        EXPECT_EQ(0u, Prompter::StepsLeft());
    }
}

TEST_F(WrongUnits, EachUnitQuestionsOnlyBeyondItsThreshold)
{
    const struct {
        MUserUnit::UNIT_TYPE unit;
        double size;
        bool asked;
        const wchar_t* question;
    } cases[] = {
        {MUserUnit::UNIT_MM, 10.0, false, L""},
        {MUserUnit::UNIT_MM, 9.0, true, L"Convert it from inches to millimetres?"},
        {MUserUnit::UNIT_INCH, 2540.0, false, L""},
        {MUserUnit::UNIT_INCH, 2600.0, true, L"Convert it from millimetres to inches?"},
    };
    for (const auto& c : cases) {
        questions.clear();
        MUserUnit::GetInstance().SetUnit(c.unit);
        if (c.asked)
            Answer(CDlgWrongUnits::IDC_KEEP, false);
        else
            Prompter::ClearScript();
        WrongUnitsCheck check;
        EXPECT_EQ(0, check.Check(Cube(c.size)));
        EXPECT_EQ(c.asked ? std::vector<std::wstring>{c.question} : std::vector<std::wstring>{}, questions);
    }
    // Switched off: nothing is questioned.
    MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_MM);
    WrongUnitsSettings off;
    off.checkMillimetres = false;
    questions.clear();
    EXPECT_EQ(0, WrongUnitsCheck(off).Check(Cube(1.0)));
    EXPECT_TRUE(questions.empty());
}

} // namespace
