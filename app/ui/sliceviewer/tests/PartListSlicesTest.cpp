// Imported slice sets as part list rows: which display modes they take, the slice preview
// holding back showing them, and what marks them modified.
#include <gtest/gtest.h>

#include <vector>

#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "model/scene/tests/SceneTestSupport.h"
#include "platform/win/window/Prompter.h"
#include "ui/sliceviewer/ImportedSlices.h"
#include "ui/sliceviewer/PartListSlices.h"
#include "ui/sliceviewer/SliceManager.h"
#include "ui/sliceviewer/tests/ImportedSetMaker.h"
#include "ui/toolpages/view/SlicePreview.h"

namespace {

using namespace SliceViewer;

class PartListSlicesTest : public ::testing::Test {
protected:
    PartListSlicesTest()
    {
        // The prompter's log is reached through static functions and outlives a test, so it is
        // cleared both before and after. Otherwise the count of messages in the preview test could
        // include those of another test.
        hvn::win::Prompter::ClearLog();
        InstallSlicePreviewAnswer();
    }
    ~PartListSlicesTest() override
    {
        InstallSlicePreviewState(nullptr);
        hvn::win::Prompter::ClearLog();
    }
    ImportedSlices* AddSet(const std::wstring& name)
    {
        ImportedSlices* set = slicetest::MakeImportedSet({100});
        set->SetName(name);
        set->SetPath(L"/slices/" + name + L".cli");
        // Cleared after the name and the path are set, so a test starts with an unmodified set
        // whatever those setters did to the flag.
        set->SetModified(false);
        db().MoveItemToDataSet(db().GetActiveDataSet(), set, false);
        return set;
    }
    CorvanCore::Database& db() { return *app.GetDatabase(); }

    CorvanCore::Application app;
    PartListSlices source;
};

TEST_F(PartListSlicesTest, CollectsOnlyImportedSetsInDataSetOrder)
{
    ImportedSlices* a = AddSet(L"a");
    db().MoveItemToDataSet(db().GetActiveDataSet(), scenetest::NewPart(L"part"), false);
    ImportedSlices* b = AddSet(L"b");
    // The list starts with a null entry to show that CollectRows appends to what is there and does
    // not clear it. The part between a and b must leave no row.
    std::vector<PartListSource::Item*> rows{nullptr};
    source.CollectRows(rows, db().GetActiveDataSet());
    EXPECT_EQ(rows, (std::vector<PartListSource::Item*>{nullptr, a, b}));
    EXPECT_TRUE(source.IsSliceStack(a));
    EXPECT_EQ(source.GetFullPath(a), L"/slices/a.cli");
}

TEST_F(PartListSlicesTest, OnlyFrameAndSliceDisplayAreTakenAndBothClearTheOverride)
{
    ImportedSlices* set = AddSet(L"a");
    struct Case {
        int mode;
        bool taken;
    };
    // A refused mode must leave the earlier one standing: after 6 is taken, 4 is refused and the
    // mode is still 6. The override is set to 2 again in each round, so a 0 afterwards can only
    // come from the mode just taken.
    for (const Case c : {Case{1, false}, Case{6, true}, Case{4, false}, Case{5, true}, Case{0, false}}) {
        const int before = set->GetDisplayMode();
        set->SetFrameOverride(2);
        EXPECT_EQ(source.SetShadingMode(set, c.mode), c.taken) << c.mode;
        EXPECT_EQ(source.GetShadingMode(set), c.taken ? c.mode : before) << c.mode;
        EXPECT_EQ(set->GetFrameOverride(), c.taken ? 0 : 2) << c.mode;
    }
}

TEST_F(PartListSlicesTest, WhileThePreviewIsOpenASetCanBeHiddenButNotShown)
{
    ImportedSlices* set = AddSet(L"a");
    // While the preview is active, hiding goes through without a message, but showing is refused
    // with one logged prompt. The false returned then means refused; further down, the same false
    // means that the set was already visible.
    GetSliceManager(*db().GetActiveDataSet()).SetPreviewActive(true);
    EXPECT_TRUE(source.SetVisible(set, false));
    EXPECT_TRUE(hvn::win::Prompter::Log().empty());
    EXPECT_FALSE(source.SetVisible(set, true));
    EXPECT_FALSE(set->IsVisible());
    ASSERT_EQ(hvn::win::Prompter::Log().size(), 1u);
    GetSliceManager(*db().GetActiveDataSet()).SetPreviewActive(false);
    EXPECT_TRUE(source.SetVisible(set, true));
    EXPECT_FALSE(source.SetVisible(set, true)) << "unchanged";
    EXPECT_TRUE(source.IsVisible(set));
}

TEST_F(PartListSlicesTest, OnlyANewNameOrMaterialMarksTheSetModified)
{
    ImportedSlices* set = AddSet(L"a");
    EXPECT_TRUE(source.IsSavedToOriginalFile(set));
    EXPECT_FALSE(source.SetName(set, L"a"));
    EXPECT_FALSE(set->IsModified());
    EXPECT_FALSE(source.SetMaterial(set, set->GetMaterial()));
    EXPECT_FALSE(set->IsModified());
    // A copy that differs in its diffuse colour alone, so the comparison has to be made by value.
    MMaterial red = set->GetMaterial();
    red.SetDiffuse(1, 0, 0, 1);
    EXPECT_TRUE(source.SetMaterial(set, red));
    EXPECT_TRUE(source.GetMaterial(set) == red);
    EXPECT_TRUE(set->IsModified());
    EXPECT_FALSE(source.IsSavedToOriginalFile(set));
    // The material has already marked the set, so the flag is cleared again to show that the new
    // name marks it too.
    set->SetModified(false);
    EXPECT_TRUE(source.SetName(set, L"b"));
    EXPECT_EQ(source.GetName(set), L"b");
    EXPECT_TRUE(set->IsModified());
    EXPECT_TRUE(source.SetSelected(set, true));
    EXPECT_FALSE(source.SetSelected(set, true));
    EXPECT_TRUE(source.IsSelected(set));
}

} // namespace
