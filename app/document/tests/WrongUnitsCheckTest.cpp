/*
 * Feeds cubes of chosen sizes to WrongUnitsCheck and compares the code it returns: 0 leaves the
 * part as it is, 1 converts it, 2 ends the load. Answer queues a scripted dialog step before Check
 * runs, and that step also copies the dialog's texts into the fixture's vectors, so their length
 * tells how often a question came up. The user's unit is shared state in the MUserUnit singleton,
 * so it has to be set before a check is made and put back afterwards.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "DocumentFixture.h"
#include "common/MInternalUnits.h"
#include "common/MUserUnit.h"
#include "document/dialogs/WrongUnitsCheck.h"
#include "model/scene/core/IPreferences.h"
#include "platform/win/window/Prompter.h"

namespace {

using doctest_support::DialogStep;
using doctest_support::ItemText;
using doctest_support::MakeStep;
using hvn::win::Prompter;

class WrongUnits : public doctest_support::DocumentTest {
protected:
    // The unit outlives the test in its singleton. Without this reset, a test that ends in inches
    // would change the thresholds and texts seen by the next one.
    ~WrongUnits() override { MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_MM); }
    CorvanCore::Part* Cube(double millimetres)
    {
        // The mesh takes whole internal units, so the size is scaled first and then truncated; a
        // fraction below one internal unit is lost.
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
        // Runs while the dialog is open, the only time its item texts can be read. It captures the
        // fixture, so the step must be used up before the test ends.
        step.inspect = [this](HWND d) {
            questions.push_back(ItemText(d, CDlgWrongUnits::IDC_QUESTION));
            messages.push_back(ItemText(d, CDlgWrongUnits::IDC_MESSAGE));
            checkTexts.push_back(ItemText(d, CDlgWrongUnits::IDC_SAME_FOR_ALL));
        };
        step.checks = {{CDlgWrongUnits::IDC_SAME_FOR_ALL, sameForAll}};
        step.button = button;
        Prompter::ScriptSteps({MakeStep(step)});
    }
    std::vector<std::wstring> questions, messages, checkTexts;
};

// The user's chapter, registered while it lives.
class StoredPreferences : public CorvanCore::IPreferences {
public:
    std::optional<CorvanCore::PreferenceValue> FindValue(const std::wstring& chapter, const std::wstring& name) const override
    {
        // Chapter and name are joined into one key. A name that was not set gives nullopt, which
        // is how a row that stores a single preference leaves the others unset.
        const auto it = values.find(chapter + L"|" + name);
        return it == values.end() ? std::nullopt : std::optional<CorvanCore::PreferenceValue>(it->second);
    }
    bool SetValue(const std::wstring& chapter, const std::wstring& name, const CorvanCore::PreferenceValue& value) override
    {
        values[chapter + L"|" + name] = value;
        return true;
    }
    std::map<std::wstring, CorvanCore::PreferenceValue> values;
};

// One step is scripted for four parts, so a second question would find no answer waiting. With
// "convert" remembered, 5 and 4 mm give 1 while 10 and 50 mm still give 0, because the size test
// goes on applying. A remembered cancel skips that test and gives 2 even for 10 and 50 mm.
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
        // The remembered answer lives in this object. A new one for each case keeps the answer of
        // the previous case from carrying over.
        WrongUnitsCheck check;
        std::vector<int> answers;
        for (double size : {5.0, 10.0, 4.0, 50.0})
            answers.push_back(check.Check(Cube(size)));
        EXPECT_EQ(c.answers, answers) << c.button;
        EXPECT_EQ(1u, questions.size());
        EXPECT_EQ(0u, Prompter::StepsLeft());
    }
}

// Both limits are exclusive: 10 mm passes and 9 mm is questioned, 1016 mm is exactly 40 inches and
// passes, while 1100 mm is about 43.3 inches and is questioned.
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
        {MUserUnit::UNIT_INCH, 1016.0, false, L""}, // 40 inches
        {MUserUnit::UNIT_INCH, 1100.0, true, L"Convert it from millimetres to inches?"},
    };
    for (const auto& c : cases) {
        questions.clear();
        MUserUnit::GetInstance().SetUnit(c.unit);
        // A step is queued only where a question is due.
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
    // Settings passed in by hand. A 1 mm part lies well under the limit that questioned 9 mm
    // above, so the 0 can only come from the switch.
    WrongUnitsSettings off;
    off.checkMillimetres = false;
    questions.clear();
    EXPECT_EQ(0, WrongUnitsCheck(off).Check(Cube(1.0)));
    EXPECT_TRUE(questions.empty());
}

// The size in the message is converted to the user's unit: 1270 mm / 25.4 gives the 50 units of
// the inch row, while the millimetre row shows its 4 unchanged.
TEST_F(WrongUnits, TheDialogNamesThePartAndItsSizeInTheUsersUnit)
{
    const struct {
        MUserUnit::UNIT_TYPE unit;
        double size; // mm
        std::wstring message, question, check;
    } cases[] = {
        {MUserUnit::UNIT_MM, 4.0, L"The part \"cube\" is only 4 units in size. It may have been drawn in inches.",
         L"Convert it from inches to millimetres?", L"Use this answer for all further parts"},
        {MUserUnit::UNIT_INCH, 1270.0, L"The part \"cube\" is 50 units in size. It may have been drawn in millimetres.",
         L"Convert it from millimetres to inches?", L"Use this answer for all further parts"},
    };
    for (const auto& c : cases) {
        questions.clear(), messages.clear(), checkTexts.clear();
        MUserUnit::GetInstance().SetUnit(c.unit);
        Answer(CDlgWrongUnits::IDC_CONVERT, false);
        WrongUnitsCheck check;
        EXPECT_EQ(1, check.Check(Cube(c.size)));
        EXPECT_EQ(std::vector<std::wstring>{c.message}, messages);
        EXPECT_EQ(std::vector<std::wstring>{c.question}, questions);
        EXPECT_EQ(std::vector<std::wstring>{c.check}, checkTexts);
    }
}

TEST_F(WrongUnits, EachLoadReadsTheUsersThresholds)
{
    StoredPreferences prefs;
    const std::wstring chapter = L"Import/Auto_Unit_Conversion";
    const struct {
        MUserUnit::UNIT_TYPE unit;
        const wchar_t* name;
        CorvanCore::PreferenceValue value;
        double size; // mm
        bool asked;
    } cases[] = {
        {MUserUnit::UNIT_MM, L"inch_to_mm_if_size_less_than", 10.0f, 5.0, true},
        {MUserUnit::UNIT_MM, L"inch_to_mm_if_size_less_than", 4.0f, 5.0, false},
        {MUserUnit::UNIT_MM, L"inch_to_mm_auto_enable", false, 1.0, false},
        {MUserUnit::UNIT_INCH, L"mm_to_inch_if_size_bigger_than", 40.0f, 1100.0, true},
        {MUserUnit::UNIT_INCH, L"mm_to_inch_if_size_bigger_than", 50.0f, 1100.0, false},
        {MUserUnit::UNIT_INCH, L"mm_to_inch_auto_enable", false, 5000.0, false},
    };
    for (const auto& c : cases) {
        // Each row stands alone; a limit left over from the row before would otherwise still
        // apply.
        prefs.values.clear();
        prefs.SetValue(chapter, c.name, c.value);
        questions.clear();
        MUserUnit::GetInstance().SetUnit(c.unit);
        if (c.asked)
            Answer(CDlgWrongUnits::IDC_KEEP, false);
        else
            Prompter::ClearScript();
        // Must be constructed after the preference is stored and the unit is set.
        WrongUnitsCheck check; // the next load
        EXPECT_EQ(0, check.Check(Cube(c.size))) << c.name;
        EXPECT_EQ(c.asked ? 1u : 0u, questions.size()) << c.name;
        EXPECT_EQ(0u, Prompter::StepsLeft()) << c.name;
    }
}

} // namespace
