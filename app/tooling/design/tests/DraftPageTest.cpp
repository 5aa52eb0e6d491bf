// The draft page's rules: what a marking button hands on, the reference height the
// drafting gets, and when there is a side to analyse.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "common/MInternalUnits.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/scene/parts/Part.h"
#include "tooling/design/pages/DraftPage.h"
#include "tooling/model/ToolingGlobal.h"

using ToolingDesign::DraftPageRules;

TEST(DraftPageRules, AMarkingButtonSendsItsTypeOnceAndTheReleaseSendsNone)
{
    struct Case {
        const char* what;
        int32_t current, pressed;
        std::vector<int32_t> sent;
        int32_t after;
    } cases[] = {{"pressing the second", 0, 2, {2}, 2},
                 {"releasing the pressed one", 2, 0, {0}, 0},
                 {"the current type again", 3, 3, {}, 3},
                 {"another while one is pressed", 1, 4, {4}, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MToolingDraft draft;
        draft.draftType = c.current;
        std::vector<int32_t> sent;
        DraftPageRules::HandMarkingType(draft, c.pressed, nullptr, [&](int32_t t) { sent.push_back(t); });
        EXPECT_EQ(sent, c.sent);
        EXPECT_EQ(draft.draftType, c.after);
    }
}

TEST(DraftPageRules, TheReferenceHeightAndTheSidesToAnalyse)
{
    const int32_t u = int32_t(StdBase::MInternalUnits::Get());
    EXPECT_EQ(DraftPageRules::ReferenceHeight(false, 12.f), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(DraftPageRules::ReferenceHeight(true, 12.5f), 25 * u / 2);
    EXPECT_EQ(DraftPageRules::ReferenceHeight(true, 1e30f), std::numeric_limits<int32_t>::min()) << "out of range";

    MToolingGlobal tooling;
    MToolingDraft draft;
    draft.toolingState = &tooling;
    EXPECT_FALSE(DraftPageRules::CanAnalyse(draft)) << "no cavity parts";
    CorvanCore::Part lower(new MStlBase());
    tooling.SetPart(1, &lower);
    EXPECT_TRUE(DraftPageRules::CanAnalyse(draft));
    draft.doLower = 0;
    EXPECT_FALSE(DraftPageRules::CanAnalyse(draft)) << "its side not chosen";
    tooling.SetPart(1, nullptr);
}
