// The part information page in a tool box over generated parts: the shown part, the box in
// either unit, the open-mesh text, the verdict with its picture, and when volume and area
// are computed.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>

#include "../../../document/tests/DocumentFixture.h"
#include "../../../model/scene/tests/SceneTestSupport.h"
#include "ToolPagesTestSupport.h"
#include "common/MUserUnit.h"
#include "platform/win/CodePage.h"
#include "kernel/mesh/tests/MeshFixtures.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/core/PropertyCollection.h"
#include "model/scene/items/MachineLayer.h"
#include "model/scene/parts/UniquePart.h"
#include "model/scene/parts/Part.h"
#include "ui/toolpages/partinfo/PartInfoPage.h"

namespace {

using InfoPreferences = toolpagestest::MapPreferences;

// The constructor hands the page to the host's tool box, and the tests then drive the page by
// direct calls and sent messages. The parts live in the fixture's document, so a test fills the
// active data set first and then refreshes.
class PartInfoPageTest : public doctest_support::DocumentTest {
protected:
    PartInfoPageTest()
    {
        page = std::make_unique<CToolPagePartInfo>();
        host.Show(*page);
        EXPECT_NE(page->m_hWnd, nullptr);
    }
    // The box is given the page's raw pointer, so the page leaves the box before it is destroyed.
    // The unit is a setting of a shared instance: without the reset, the inch case would carry
    // over into whichever test runs next.
    ~PartInfoPageTest() override
    {
        host.box.RemovePage(page.get(), true);
        page.reset();
        MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_MM);
    }
    // The mesh is filled before the part is built on it. The part then goes to the active data
    // set, and the returned pointer is for looking at, not for deleting.
    CorvanCore::Part* Add(const std::function<void(MStlBase&)>& build, bool selected)
    {
        auto* mesh = new MStlBase();
        build(*mesh);
        auto* part = new CorvanCore::Part(mesh);
        Db()->MoveItemToDataSet(Db()->GetActiveDataSet(), part, false);
        part->SetSelected(selected);
        return part;
    }
    std::string Text(UINT id)
    {
        CString text;
        page->GetDlgItemText(int(id), text);
        return hvn::win::WideToUtf8(text.GetString());
    }
    bool Enabled(UINT id) { return page->GetDlgItem(int(id))->IsWindowEnabled() != FALSE; }
    bool Shown(UINT id) { return page->GetDlgItem(int(id))->IsWindowVisible() != FALSE; }
    // Activation comes first and the idle update second, both called by hand, so that texts and
    // button states are current when a test reads them.
    void Refresh()
    {
        page->OnSetActive();
        page->OnUpdateCmdUI();
    }

    InfoPreferences preferences;
    toolpagestest::PageHost host{L"Part"};
    std::unique_ptr<CToolPagePartInfo> page;
};

// Besides the empty texts, this holds the page to working with no part to point at: rename, next
// and update all need one and stay disabled.
TEST_F(PartInfoPageTest, AnEmptyDataSetShowsNothingAndOffersNothing)
{
    Refresh();
    EXPECT_EQ(page->GetPartCount(), 0);
    EXPECT_EQ(Text(1193), std::string(""));
    EXPECT_FALSE(Enabled(CToolPagePartInfo::kRename));
    EXPECT_FALSE(Enabled(CToolPagePartInfo::kNext));
    EXPECT_FALSE(Enabled(CToolPagePartInfo::kUpdate));
}

TEST_F(PartInfoPageTest, TheBoxInEitherUnitAndTheVerdictOfACleanPart)
{
    // -5 to 5 mm on every axis.
    Add([](MStlBase& m) { fixtures::AddBox(m, -50000, -50000, -50000, 50000, 50000, 50000); }, true);
    // The expected numbers below are written with a point. The separator is taken from an edit
    // control and put in its place, so the test also passes where decimals are written with a
    // comma.
    const wchar_t separator = MEdit().GetDecimalSeparator();
    const auto local = [separator](const wchar_t* text) {
        std::wstring s(text);
        for (wchar_t& ch : s)
            if (ch == L'.')
                ch = separator;
        return hvn::win::WideToUtf8(s);
    };
    // Mesh coordinates count 10000 to the millimetre, so 50000 is 5 mm. In inches that is 5 / 25.4
    // = 0.19685, shown as 0.1969, and the size is 10 / 25.4 = 0.3937. Millimetres show three
    // decimals, inches four.
    struct Case {
        MUserUnit::UNIT_TYPE unit;
        const wchar_t *low, *high, *size;
    } cases[] = {{MUserUnit::UNIT_MM, L"-5.000", L"5.000", L"10.000"},
                 {MUserUnit::UNIT_INCH, L"-0.1969", L"0.1969", L"0.3937"}};
    for (const Case& c : cases) {
        MUserUnit::GetInstance().SetUnit(c.unit);
        Refresh();
        // The box fields lie in groups of three per axis: low, high, size. Axis 2, for example,
        // reads entries 6, 7 and 8.
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_EQ(Text(CToolPagePartInfo::kBox[3 * axis]), local(c.low));
            EXPECT_EQ(Text(CToolPagePartInfo::kBox[3 * axis + 1]), local(c.high));
            EXPECT_EQ(Text(CToolPagePartInfo::kBox[3 * axis + 2]), local(c.size));
        }
    }
    EXPECT_EQ(page->GetPicture().GetShownId(), CToolPagePartInfo::kCleanPicture);
    EXPECT_EQ(Text(CToolPagePartInfo::kVerdict), std::string("The part is ready for printing."));
    EXPECT_FALSE(Shown(CToolPagePartInfo::kInformation));
    EXPECT_EQ(Text(CToolPagePartInfo::kShells), std::string("1"));
    EXPECT_TRUE(Enabled(CToolPagePartInfo::kRename));
    EXPECT_FALSE(Enabled(CToolPagePartInfo::kNext)) << "one part";
}

TEST_F(PartInfoPageTest, VolumeAndAreaOnlyWithAutoUpdateOrTheButtonAndNotForAnOpenMesh)
{
    // The two triangles share just the edge between o and x. Their other four edges belong to one
    // triangle each, which makes the mesh open.
    CorvanCore::Part* open = Add(
        [](MStlBase& m) {
            const int32_t o[3] = {0, 0, 0}, x[3] = {10000, 0, 0}, y[3] = {0, 10000, 0}, top[3] = {0, 0, 10000};
            m.AddTriangle(o, y, x);
            m.AddTriangle(o, x, top);
        },
        true);
    CorvanCore::Part* cube = Add([](MStlBase& m) { fixtures::AddCube(m, 10000); }, false);
    // Turned off before the first refresh, since a refresh with auto-update on would compute the
    // values and the empty text could not be seen.
    page->SetAutoUpdate(false);
    Refresh();
    EXPECT_EQ(Text(CToolPagePartInfo::kVolume), std::string("")) << "not computed";
    EXPECT_FALSE(Enabled(CToolPagePartInfo::kVolume));
    EXPECT_TRUE(Enabled(CToolPagePartInfo::kUpdate));
    EXPECT_TRUE(Enabled(CToolPagePartInfo::kNext));
    // SendMessage returns after the page has handled the click, so the results can be read on the
    // next line.
    page->SendMessage(WM_COMMAND, MAKEWPARAM(CToolPagePartInfo::kUpdate, BN_CLICKED), 0);
    EXPECT_EQ(Text(CToolPagePartInfo::kVolume), std::string("open mesh"));
    EXPECT_EQ(Text(CToolPagePartInfo::kArea), std::string("open mesh"));
    EXPECT_EQ(page->GetPicture().GetShownId(), CToolPagePartInfo::kProblemPicture);
    EXPECT_TRUE(Shown(CToolPagePartInfo::kInformation));

    page->SetAutoUpdate(true);
    // Next moves from the open mesh to the cube even though the cube is not selected. With two
    // parts, a second click comes back to the first.
    page->SendMessage(WM_COMMAND, MAKEWPARAM(CToolPagePartInfo::kNext, BN_CLICKED), 0);
    EXPECT_EQ(page->GetShownPart(), cube);
    EXPECT_NE(Text(CToolPagePartInfo::kVolume), std::string("")) << "auto-update computes";
    EXPECT_NE(Text(CToolPagePartInfo::kVolume), std::string("open mesh"));
    page->SendMessage(WM_COMMAND, MAKEWPARAM(CToolPagePartInfo::kNext, BN_CLICKED), 0);
    EXPECT_EQ(page->GetShownPart(), open) << "wraps";

    // The shown part deselected while another is selected: the selected one shows.
    open->SetSelected(false);
    cube->SetSelected(true);
    Refresh();
    EXPECT_EQ(page->GetShownPart(), cube);
}

} // namespace

namespace {

// The page does not watch the parts themselves. It looks for the selected part again when a
// notification carries a change it cares about.
TEST_F(PartInfoPageTest, ASelectionChangeElsewhereShowsTheNewlySelectedPart)
{
    const auto cube = [](MStlBase& m) { fixtures::AddCube(m, 10000); };
    CorvanCore::Part* first = Add(cube, true);
    Refresh();
    ASSERT_EQ(page->GetShownPart(), first);
    CorvanCore::Part* second = Add(cube, false);
    first->SetSelected(false);
    second->SetSelected(true);
    CorvanCore::Notifications::OperationCompleted visibility(0x20);
    page->OnNotify(&visibility);
    EXPECT_EQ(page->GetShownPart(), second);
    // The selection really goes back to the first part before this notification is sent. A page
    // that refilled on it would show the first part, so still showing the second proves that it
    // was ignored.
    CorvanCore::Notifications::OperationCompleted unrelated(0x1);
    second->SetSelected(false);
    first->SetSelected(true);
    page->OnNotify(&unrelated);
    EXPECT_EQ(page->GetShownPart(), second) << "only selection and visibility changes refill";
}

} // namespace

// The cases share one part and the property stays on it, so their order matters: the case without
// a property has to run first, and later ones overwrite the value. The three spellings of the
// family show that its case is ignored.
TEST_F(PartInfoPageTest, OnlyAKyvernMachineNamesThePartsSurfaceQuality)
{
    CorvanCore::Part* part =
        Add([](MStlBase& m) { fixtures::AddBox(m, 0, 0, 0, 10000, 10000, 10000); }, true);
    auto* machine = new MachineLayer::MachineRP();
    MachineLayer::SetMachine(Db()->GetActiveDataSet(), machine);
    struct Case {
        const wchar_t* family;
        std::optional<int32_t> quality; // on the unique part; none: no property
        const char* shown;
    } cases[] = {
        {L"KYVERN", std::nullopt, "Surface quality: not set"},
        {L"General", 1, ""},
        {L"kyvern", 0, "Surface quality: standard"},
        {L"Kyvern", 1, "Surface quality: fine"},
        {L"Kyvern", 7, "Surface quality: not set"},
    };
    for (const Case& c : cases) {
        machine->GetMachineDefinition().SetMachineClass(c.family);
        if (c.quality)
            CorvanCore::SetIntProperty(*part->GetUniquePart(), L"Kyvern.SurfaceQuality", *c.quality);
        // The stored number comes back as it is, whatever the machine: 1 under the General family,
        // and 7 although the text calls it not set. Only a missing property gives -1.
        EXPECT_EQ(GetKyvernSurfaceQuality(part), c.quality.value_or(-1));
        Refresh();
        EXPECT_EQ(Text(CToolPagePartInfo::kSurfaceQuality), std::string(c.shown)) << hvn::win::WideToUtf8(c.family);
        // The text is filled in while its control stays hidden, so the test reads the text and the
        // visibility separately.
        EXPECT_FALSE(Shown(CToolPagePartInfo::kSurfaceQuality));
    }
    EXPECT_EQ(GetKyvernSurfaceQuality(nullptr), -1);
}
