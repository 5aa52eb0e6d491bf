// What the face relies on of the correction frame and the kernel exception until the
// correctors land.
#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>
#include <vector>

#include "cad/core/MCADException.h"
#include "cad/correction/MCADLoopCorrector.h"
#include "cad/loops/MCADLoop.h"

namespace {

TEST(CadCorrectionFrame, ResultsFold)
{
    struct Case {
        std::vector<int32_t> results;
        int32_t folded;
    };
    // A failure (0) wins and sticks: in {3, 0, 5} the later 5 does not replace it. Below it 5
    // outranks 4, and 4 outranks 3, whichever comes first. The values 1, 2, 6 and 7 leave the
    // stronger answers beside them unchanged.
    const Case cases[] = {
        {{}, CorrectionNone},
        {{6, 3, 4, 5}, CorrectionLarge},
        {{5, 3}, CorrectionLarge},
        {{3, 0, 5}, CorrectionFailed},
        {{5, 4}, CorrectionLarge},
        {{3, 4}, CorrectionRebuilt},
        {{4, 3}, CorrectionRebuilt},
        {{3, 1, 2, 7}, CorrectionDone},
    };
    for (const Case& c : cases) {
        // The fold starts from CorrectionNone, which is therefore the answer for an empty list.
        int32_t accumulated = CorrectionNone;
        for (int32_t r : c.results)
            CombineCorrectionResults(accumulated, r);
        EXPECT_EQ(accumulated, c.folded) << c.results.size();
    }
}

TEST(CadCorrectionFrame, SetCorrectorAnswersItsMissingContextCases)
{
    MCADLoopSetCorrector corrector;
    EXPECT_EQ(corrector.GetObjectName(), L"Loop SetCorrector");
    // Without parameters the corrector fails. Parameters with an empty loop list are a valid
    // context and answer CorrectionNone below.
    EXPECT_EQ(corrector.CorrectLoopSet(), CorrectionFailed);
    MCADLoopList loops;
    MCADLoopCorrectorParameters parameters(&loops);
    corrector.SetParameters(&parameters);
    EXPECT_EQ(corrector.CorrectLoopSet(), CorrectionNone);
    EXPECT_EQ(corrector.CorrectLoopSetAdvanced(), CorrectionNone);
    loops.push_back(AHandle<MCADLoop>(dynamic_cast<MCADLoop*>(CreateCadObject(521))));
    // The list was empty when the parameters were built, so the first loop has to be selected
    // after the push. The parameters refer to the list itself and see the loop added later.
    parameters.SelectFirstLoop();
    EXPECT_EQ(parameters.m_loop, loops.front().Get());
    // A loop without points: nothing to correct.
    EXPECT_EQ(corrector.CorrectLoopSet(), CorrectionNone);
    EXPECT_EQ(corrector.GetCorrectionName(8), L"close points epsilon");
    EXPECT_EQ(corrector.GetCorrectionName(6), L"");
    EXPECT_EQ(parameters.GetDistance3D(), 1.732);
}

TEST(CadException, TextsByCode)
{
    struct Case {
        int32_t code;
        const wchar_t* name;
        const wchar_t* description;
    };
    // Codes without a text of their own, such as 7 and -1, share one fallback for name and
    // description. The texts are compared to the letter, including the line break at their end.
    const Case cases[] = {
        {2, L"PRODUCT_OF_NULL_VECTOR\n", L"The thread tried find dot or cross product of null length vector.\n"},
        {4, L"OUT_OF_POSSIBLE_VALUES\n", L"Inpute parameters are out of possible values.\n"},
        {6, L"NURBS_EXCEPTION\n", L"The thread failed while performing calculation with Nurbs.\n"},
        {7, L"Uknown exception type.\n", L"Uknown exception type.\n"},
        {-1, L"Uknown exception type.\n", L"Uknown exception type.\n"},
    };
    for (const Case& c : cases) {
        const MCADException e(c.code, L"Exception: _CorrectLoops");
        EXPECT_EQ(e.GetName(), c.name);
        EXPECT_EQ(e.GetDescription(), c.description);
        // The message is the text given to the constructor and does not depend on the code.
        EXPECT_EQ(e.GetMessage(), L"Exception: _CorrectLoops");
    }
}

TEST(CadException, FailedStepsAreNamedByTheOutermostStep)
{
    // A step that does not throw hands its return value through unchanged.
    EXPECT_EQ(MCADRunStep(L"_FillGap upper", [] { return 3; }), 3);
    // Runs a step and returns the code and message of the kernel exception it throws. An exception
    // of another type is not caught here and fails the test.
    const auto thrown = [](auto step) {
        try {
            step();
        } catch (const MCADException& e) {
            return std::make_pair(e.GetCode(), e.GetMessage());
        }
        // The answer when nothing was thrown; -1 cannot be mistaken for the expected 7. Both
        // returns must have the same pair type, because the lambda's return type is deduced from
        // them.
        return std::make_pair(-1, std::wstring());
    };
    // Any exception, the kernel's own with another code too, becomes code 7 with the step's name.
    EXPECT_EQ(thrown([] { MCADRunStep(L"EraseSegmentPoint", []() -> int { throw std::length_error("list"); }); }),
              std::make_pair(7, std::wstring(L"Exception: EraseSegmentPoint")));
    // The inner step turns code 2 with "inner" into code 7 with "_FillGap lower"; the outer step
    // catches that and puts its own name in its place. The inner name does not survive in the
    // message.
    EXPECT_EQ(thrown([] {
                  MCADRunStep(L"_RemoveIntersectionsLocal", [] {
                      MCADRunStep(L"_FillGap lower", [] { throw MCADException(2, L"inner"); });
                  });
              }),
              std::make_pair(7, std::wstring(L"Exception: _RemoveIntersectionsLocal")));
}

} // namespace
