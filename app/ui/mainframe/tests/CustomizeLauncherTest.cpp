// The customise dialog's launcher: its pages and flags, the fix and measure commands that
// sit on "Main"/"Tools" only while it runs and only with no module active, and the
// wireframe angle that rebuilds only the parts of another angle and drops their display data.
#include <gtest/gtest.h>

#include "document/tests/DocumentFixture.h"
#include "kernel/mesh/regions/MStlWireframe.h"
#include "platform/mfc/CString.h"
#include "ui/guiframework/MGuiProfile.h"
#include "ui/mainframe/services/CustomizeLauncher.h"
#include "ui/preferences/CPreferencesRP.h"
#include "ui/preferences/elements/PreferenceLookup.h"
#include "ui/preferences/PreferencePageBase.h"
#include "ui/preferences/tests/PreferenceTestRoot.h"

using namespace doctest_support;

namespace {

// The hooks are reached through CustomizeHooks() and outlive a test, while the lambdas put into
// them point at this fixture. They are therefore cleared on the way in and again on the way out.
class CustomizeLauncher : public DocumentTest {
protected:
    CustomizeLauncher()
    {
        CustomizeHooks() = CustomizeLauncherHooks{};
        CustomizeHooks().currentProfile = [this] { return &m_profile; };
        CustomizeHooks().rebuildToolbars = [this] { ++m_rebuilds; };
        CustomizeHooks().redrawAllViews = [this] { ++m_redraws; };
    }
    ~CustomizeLauncher() override
    {
        CustomizeHooks() = CustomizeLauncherHooks{};
    }
    MGuiProfileToolbar* AddMode(const wchar_t* mode, const wchar_t* toolbar)
    {
        auto* m = new MGuiProfileMode(mode);
        m_profile.AddMode(m);
        MGuiProfileToolbar* bar = m->GetOrCreateToolbar(toolbar);
        bar->AddCommand(L"File.Open");
        return bar;
    }

    preferencestest::TestRoot m_test{"corvan-customise-"};
    // Bound to the member of m_test, so it has to be declared after it: members are initialised in
    // the order of declaration.
    std::unique_ptr<CPreferencesRP>& m_root = m_test.root;
    MGuiProfile m_profile{MSAXProductInfo{}, MSAXApplicationInfo{}};
    int m_rebuilds = 0, m_redraws = 0;
};

TEST_F(CustomizeLauncher, ToolCommandsSitOnMainToolsOnlyWhileItRunsWithNoModule)
{
    // The last column is the number of commands on the bar while the dialog runs. The bar starts
    // with its own File.Open, so 13 means twelve were added and 1 means none.
    const struct {
        const char* name;
        const wchar_t* mode;
        const wchar_t* toolbar;
        bool module;
        size_t during;
    } cases[] = {
        {"no module", L"Main", L"Tools", false, 13},
        {"a module active", L"Main", L"Tools", true, 1},
        {"no Tools toolbar", L"Main", L"Part", false, 1},
        {"Tools of another mode", L"Support", L"Tools", false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the "Main"/"Tools" bar of an earlier case would still be in the profile
        // when the later cases run, and they are there to show what happens without it.
        m_profile.DeleteModes();
        m_rebuilds = 0;
        MGuiProfileToolbar* bar = AddMode(c.mode, c.toolbar);
        CustomizeHooks().moduleActive = [&] { return c.module; };
        std::vector<std::wstring> during;
        // Stands in for the dialog and copies the bar's list at the one moment the added commands
        // can be seen; after ShowCustomizeDialog returns they are gone again.
        CustomizeHooks().runCustomizeDialog = [&](CustomizeDialogParameters&) { during = bar->m_commands; };
        ShowCustomizeDialog(L"");
        ASSERT_EQ(during.size(), c.during);
        if (c.during > 1) {
            EXPECT_EQ(during[1], L"Tools.Fix.CreateTriangle");
            EXPECT_EQ(during.back(), L"Quenly.ShowNoSupportZones");
        }
        EXPECT_EQ(bar->m_commands, std::vector<std::wstring>{L"File.Open"}) << "taken off again";
        EXPECT_EQ(m_rebuilds, c.during > 1 ? 1 : 0);
    }
    // Unlike m_rebuilds, this counter is not reset in the loop: four runs give four redraws, one
    // for each, whether or not commands were added.
    EXPECT_EQ(m_redraws, 4);
}

TEST_F(CustomizeLauncher, TheDialogGetsItsPagesInOrderTheStartPageAndTheFlags)
{
    // The pointer is read after the dialog call has returned. That works because the launcher
    // keeps the parameters, which the comparison with CurrentCustomizeParameters() pins down.
    CustomizeDialogParameters* seen = nullptr;
    CustomizeHooks().runCustomizeDialog = [&](CustomizeDialogParameters& p) { seen = &p; };
    ShowCustomizeDialog(L"Wireframe");
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen, CurrentCustomizeParameters()) << "kept by the launcher";
    // Pairs of a page's caption id and its parent's caption id, with 0 for the top level. For
    // example {37444, 36252} hangs under {36252, 36251}, which hangs under {36251, 0}, three
    // levels deep.
    std::vector<std::pair<UINT, UINT>> tree;
    for (const CustomizeDialogPage& page : seen->pages) {
        tree.emplace_back(page.caption, page.parent);
        EXPECT_NE(page.page, nullptr);
        // The tree shows the caption's text: a page without one would show its number.
        CString title;
        EXPECT_TRUE(title.LoadString(page.caption) && !title.IsEmpty()) << page.caption;
    }
    // The mouse page, which goes back to its defaults, in place of the blank page.
    IPreferencesPage* mouse = seen->pages.front().page.get();
    EXPECT_EQ(dynamic_cast<CPreferencesPageRPEmpty*>(mouse), nullptr);
    EXPECT_TRUE(mouse->CanResetToDefaults());
    EXPECT_EQ(tree, (std::vector<std::pair<UINT, UINT>>{
                        {34273, 0}, {36251, 0}, {36252, 36251}, {37444, 36252}, {36254, 36252},
                        {36255, 36252}, {36256, 36252}, {36257, 36252}, {37458, 36252}, {36258, 36252},
                        {36278, 36252}, {36267, 36251}, {1468, 36251}, {36279, 36251}, {36259, 36251}}));
    EXPECT_EQ(seen->startPage, L"Wireframe");
    EXPECT_FALSE(seen->flags[0]);
    EXPECT_FALSE(seen->flags[1]);
    EXPECT_TRUE(seen->flags[2]);
}

// A part that tells whether its display data was dropped.
struct DroppingPart : CorvanCore::Part {
    using Part::Part;
    // Only notes the call and does not pass it on to the base class.
    void DiscardRenderingData() override { dropped = true; }
    bool dropped = false;
};

TEST_F(CustomizeLauncher, AChangedWireframeAngleRebuildsOnlyThePartsOfAnotherAngle)
{
    // The part at 20 degrees stands between two at 45. Rebuilding all three would return 3, and
    // giving up at the first part that already fits would return 0; the right answer is 1.
    auto* same = new DroppingPart(CubeMesh(10));
    auto* other = new DroppingPart(CubeMesh(10, 30));
    auto* alsoSame = new DroppingPart(CubeMesh(10, 60));
    for (CorvanCore::Part* part : {same, other, alsoSame})
        Db()->MoveItemToDataSet(Db()->GetActiveDataSet(), part, false);
    same->GetStl()->EnsureWireframe().SetAngle(45);
    other->GetStl()->EnsureWireframe().SetAngle(20);
    alsoSame->GetStl()->EnsureWireframe().SetAngle(45);

    // With parts at 45 and 20, at least one differs from whatever the preference holds. The 0
    // below thus shows that the parts are left alone until the preference itself differs from the
    // snapshot.
    m_root->TakeMonitorSnapshot();
    EXPECT_EQ(ApplyWireframeAngleChange(), 0) << "unchanged since the snapshot";
    SetPreferenceValue<int32_t>(L"Visualisation/Wireframe", L"wireframe_angle", 45);
    EXPECT_EQ(ApplyWireframeAngleChange(), 1);
    EXPECT_EQ(same->GetStl()->GetWireframe()->GetAngle(), 45.0f);
    EXPECT_EQ(other->GetStl()->GetWireframe()->GetAngle(), 45.0f);
    EXPECT_EQ(alsoSame->GetStl()->GetWireframe()->GetAngle(), 45.0f);
    EXPECT_TRUE(other->dropped) << "a rebuilt part draws its new edges";
    EXPECT_FALSE(same->dropped || alsoSame->dropped);
}

} // namespace
