// The fix information page over generated parts: only the ticked kinds are counted, the
// bad-edge box governs its two dependants, a clean part's counts, and the boxes kept across
// a reopening.
#include <gtest/gtest.h>

#include <memory>

#include "../../../document/tests/DocumentFixture.h"
#include "ToolPagesTestSupport.h"
#include "kernel/mesh/tests/MeshFixtures.h"
#include "kernel/repair/profile/MStlAnalyser.h"
#include "model/scene/parts/Part.h"
#include "ui/toolpages/partinfo/PartFixInfoPage.h"

namespace {

class PartFixInfoPageTest : public doctest_support::DocumentTest {
protected:
    // The page opens before any part exists; the tests add theirs afterwards, which is why Update
    // activates the page again.
    PartFixInfoPageTest() { Open(); }
    ~PartFixInfoPageTest() override { Close(); }
    void Open()
    {
        page = std::make_unique<CToolPagePartFixInfo>();
        host.Show(*page);
        ASSERT_NE(page->m_hWnd, nullptr);
    }
    // Does nothing when no page is open, so the destructor can call it whatever state the test
    // ended in.
    void Close()
    {
        if (!page)
            return;
        host.box.RemovePage(page.get(), true);
        page.reset();
    }
    void Tick(UINT box, bool on)
    {
        page->CheckDlgButton(int(box), on ? BST_CHECKED : BST_UNCHECKED);
        // CheckDlgButton changes the box without sending BN_CLICKED, so the click is sent by hand
        // for the page to react to the new state.
        page->SendMessage(WM_COMMAND, MAKEWPARAM(box, BN_CLICKED), 0);
    }
    // Visits every option and unticks those not named, so the result does not depend on the boxes'
    // earlier state.
    void TickOnly(std::initializer_list<UINT> boxes)
    {
        for (const auto& option : CToolPagePartFixInfo::kOptions)
            Tick(option.box, std::find(boxes.begin(), boxes.end(), option.box) != boxes.end());
    }
    void Update()
    {
        page->OnSetActive();
        page->SendMessage(WM_COMMAND, MAKEWPARAM(CToolPagePartFixInfo::kUpdate, BN_CLICKED), 0);
    }
    CString Text(UINT id)
    {
        CString text;
        page->GetDlgItemText(int(id), text);
        return text;
    }
    bool Enabled(UINT id) { return page->GetDlgItem(int(id))->IsWindowEnabled() != FALSE; }
    // The mesh is handed to the part and the part to the active data set; the test deletes
    // neither.
    CorvanCore::Part* AddCube()
    {
        auto* mesh = new MStlBase();
        fixtures::AddCube(*mesh, 10000);
        auto* part = new CorvanCore::Part(mesh);
        Db()->MoveItemToDataSet(Db()->GetActiveDataSet(), part, false);
        part->SetSelected(true);
        return part;
    }

    // Declared before the host and the page, so it is still there when they are destroyed and
    // spans a Close and Open within one test.
    toolpagestest::MapPreferences preferences;
    toolpagestest::PageHost host{L"Part"};
    std::unique_ptr<CToolPagePartFixInfo> page;
};

const UINT kValues[] = {5835, 1191, 1197, 5836, 5837, 3225, 5838, 5839, 5840};

TEST_F(PartFixInfoPageTest, OnlyTheTickedKindsAreCounted)
{
    AddCube();
    TickOnly({CToolPagePartFixInfo::kInverted});
    Update();
    for (UINT id : kValues) {
        // An empty field means the kind was not counted, while "0" means it was counted and
        // nothing was found. With only the inverted box ticked, 5835 reads "0" and the other eight
        // are empty and disabled.
        EXPECT_EQ(Text(id).IsEmpty(), id != 5835) << id;
        EXPECT_EQ(Enabled(id), id == 5835) << id;
    }
    EXPECT_EQ(Text(5835), CString(L"0"));
}

TEST_F(PartFixInfoPageTest, TheBadEdgeBoxGovernsNearBadEdgesAndPlanarHoles)
{
    AddCube();
    // The bad-edge box is left unticked here, so its two dependants are ticked yet disabled.
    TickOnly({CToolPagePartFixInfo::kNearBadEdges, CToolPagePartFixInfo::kPlanarHoles});
    EXPECT_FALSE(Enabled(CToolPagePartFixInfo::kNearBadEdges));
    EXPECT_FALSE(Enabled(CToolPagePartFixInfo::kPlanarHoles));
    Update();
    EXPECT_TRUE(Text(5836).IsEmpty() && Text(5837).IsEmpty()) << "not computed without bad edges";
    // The dependants are not ticked again: their ticks survived being disabled, and the next
    // Update counts both.
    Tick(CToolPagePartFixInfo::kBadEdges, true);
    EXPECT_TRUE(Enabled(CToolPagePartFixInfo::kNearBadEdges));
    Update();
    EXPECT_EQ(Text(5836), CString(L"0"));
    EXPECT_EQ(Text(5837), CString(L"0"));
}

TEST_F(PartFixInfoPageTest, TheCountsLeaveNoProfileOnTheMeshsAnalyser)
{
    CorvanCore::Part* part = AddCube();
    TickOnly({CToolPagePartFixInfo::kBadEdges, CToolPagePartFixInfo::kNearBadEdges});
    Update();
    // Shows that the count really ran, so the null profile below is not just the result of an
    // Update that did nothing.
    EXPECT_EQ(Text(5836), CString(L"0"));
    EXPECT_EQ(GetMeshAnalyser(part->GetStl()).profile, nullptr);
}

TEST_F(PartFixInfoPageTest, ACleanClosedPartAndTheBoxesKeptAcrossReopening)
{
    AddCube();
    TickOnly({CToolPagePartFixInfo::kInverted, CToolPagePartFixInfo::kBadEdges, CToolPagePartFixInfo::kShells,
              CToolPagePartFixInfo::kIntersecting});
    Update();
    EXPECT_EQ(Text(5835), CString(L"0"));
    EXPECT_EQ(Text(1191), CString(L"0"));
    EXPECT_EQ(Text(1197), CString(L"0"));
    // A closed cube is one shell, so this is the one count that is not zero for a clean part.
    EXPECT_EQ(Text(3225), CString(L"1"));
    EXPECT_EQ(Text(5840), CString(L"0"));

    Close();
    // This is a new page object, so the ticks must have been kept somewhere other than in the old
    // page. The loop checks the unticked boxes as well as the ticked ones.
    Open();
    for (const auto& option : CToolPagePartFixInfo::kOptions) {
        const bool wanted = option.box == CToolPagePartFixInfo::kInverted || option.box == CToolPagePartFixInfo::kBadEdges ||
                            option.box == CToolPagePartFixInfo::kShells || option.box == CToolPagePartFixInfo::kIntersecting;
        EXPECT_EQ(page->IsDlgButtonChecked(int(option.box)) == BST_CHECKED, wanted) << option.box;
    }
}

} // namespace
