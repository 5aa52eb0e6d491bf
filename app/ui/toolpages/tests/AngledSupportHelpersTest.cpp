// The angled-support helpers over a real mouse manager: which part's reference becomes the
// target and where the translation starts, ending the mode with its context, and the check
// that ends it once the target or the page's state is gone.
#include <gtest/gtest.h>

#include <memory>

#include "../../../document/tests/DocumentFixture.h"
#include "../../mouse/tests/MouseTestSupport.h"
#include "model/scene/parts/Part.h"
#include "ui/toolpages/partlist/AngledSupportHelpers.h"

namespace {

// Runs the helpers with mode 11 active as the one to fall back to and 64 as the mode under test.
// The two hooks read the fixture's members, so a test changes what the helpers see by assigning
// withSupport, reference or pageState.
class AngledSupportHelpers : public doctest_support::DocumentTest {
protected:
    AngledSupportHelpers()
    {
        for (int index : {11, 64})
            RegisterMouseMode(index, [this, index](CWnd* owner) -> std::unique_ptr<MMOUSE> {
                return std::make_unique<mousetest::Tool>(owner, index, log);
            });
        EXPECT_TRUE(owner.CreateEx(0, L"STATIC", L"", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
        for (int index : {11, 64})
            mouse.GetOrCreateMode(&owner, index);
        mouse.ActivateMode(11);
        // The values are the lower and upper bound of x, y and z in turn: the middle is x (-100 +
        // 300) / 2 = 100 and y (0 + 50) / 2 = 25, and the top is 90.
        reference.box = CorvanCore::IntegerBox(-100, 300, 0, 50, 10, 90);
        AngledSupport::ReferenceOfPart() = [this](CorvanCore::Part* part) {
            return part == withSupport ? &reference : nullptr;
        };
        AngledSupport::SupportParametersAngledState() = [this] { return pageState; };
    }
    ~AngledSupportHelpers() override
    {
        // The hooks and the mode factories are global and capture this fixture, so they must be
        // emptied before it is gone.
        AngledSupport::ReferenceOfPart() = {};
        AngledSupport::SupportParametersAngledState() = {};
        owner.DestroyWindow();
        for (int index : {11, 64})
            RegisterMouseMode(index, {});
    }
    CorvanCore::Part* AddPart()
    {
        auto* part = new CorvanCore::Part(new MStlBase());
        Db()->MoveItemToDataSet(Db()->GetActiveDataSet(), part, false);
        return part;
    }

    mousetest::Log log;
    CWnd owner;
    MMouseManager mouse;
    AngledSupport::Reference reference;
    CorvanCore::Part* withSupport = nullptr;
    int32_t pageState = 1;
};

} // namespace

TEST_F(AngledSupportHelpers, TheFirstPartsFreeReferenceIsTheTargetAndGivesTheStart)
{
    AngledSupport::TranslateContext context;
    EXPECT_EQ(FindAngledSupportTarget(context), nullptr) << "no part";
    CorvanCore::Part* first = AddPart();
    // The second part never gets a support; it shows that the search does not depend on being
    // given a single part.
    AddPart();
    EXPECT_EQ(FindAngledSupportTarget(context), nullptr) << "the first part has no support";
    withSupport = first;
    struct Case {
        bool inUse, offsets;
        bool found;
        MMPoint3d<int32_t> start;
    } cases[] = {
        {true, false, false, {0, 0, 0}},
        {false, false, true, {100, 25, 0}},
        {false, true, true, {107, 20, 3}},
    };
    // The offsets are added to the middle of the box: 100 + 7, 25 - 5 and 0 + 3 give the last
    // case's start. The top stays 90, without the z offset.
    reference.offsets[0] = 7;
    reference.offsets[1] = -5;
    reference.offsets[2] = 3;
    for (const Case& c : cases) {
        // A new context for each case, so a target left from the case before cannot pass for a
        // found one.
        AngledSupport::TranslateContext fresh;
        reference.inUse = c.inUse;
        reference.hasOffsets = c.offsets;
        EXPECT_EQ(FindAngledSupportTarget(fresh), c.found ? &reference : nullptr) << c.inUse << c.offsets;
        EXPECT_EQ(fresh.target, c.found ? &reference : nullptr);
        if (c.found) {
            EXPECT_EQ(fresh.referencePoint, c.start);
            EXPECT_EQ(fresh.topZ, 90);
        }
    }
}

// The result tells whether the context was active when the check began, so it is true even where
// the check ends the mode. An inactive context is left alone although the page's state is 0.
TEST_F(AngledSupportHelpers, TheCheckEndsTheModeOnceTheTargetOrThePagesStateIsGone)
{
    withSupport = AddPart();
    struct Case {
        bool active, inUse;
        int32_t state;
        bool ends;
    } cases[] = {
        {false, false, 0, false},
        {true, false, 1, false},
        {true, true, 1, true},
        {true, false, 0, true},
    };
    for (const Case& c : cases) {
        mouse.ActivateMode(64);
        AngledSupport::TranslateContext context;
        context.active = c.active;
        reference.inUse = c.inUse;
        pageState = c.state;
        EXPECT_EQ(CheckAngledSupportMode(&context), c.active);
        EXPECT_EQ(mouse.GetActiveModeIndex(), c.ends ? 11 : 64) << c.active << c.inUse << c.state;
        EXPECT_EQ(context.active, c.active && !c.ends);
        // Where the check left mode 64 running it is popped here, so the next case starts from
        // mode 11 again.
        if (mouse.GetActiveModeIndex() == 64)
            mouse.PopMode(true);
    }
    // Ending without a context only leaves the mode.
    mouse.ActivateMode(64);
    EndAngledSupportMode(nullptr);
    EXPECT_EQ(mouse.GetActiveModeIndex(), 11);
    EXPECT_EQ(CheckAngledSupportMode(nullptr), false);
}
