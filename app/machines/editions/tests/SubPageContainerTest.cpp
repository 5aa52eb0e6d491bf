// The prepare-platform and tools containers: their page tables per edition, selecting,
// applying, showing, activating, cancelling with the leaving question, and destruction.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "machines/editions/pages/subpages/SubPageContainer.h"

using namespace Corvan::Editions;

namespace {

// Drives the sub-page container without real dialogs: fake pages write each call into one shared
// log, a fake window keeps what it was told, and a fake guard counts snapshots and unloads. Rig
// joins them, fills the container from its own page table and clears the log after the first
// selection, so a test sees only the events it causes. Whole event lists are compared, which makes
// the order of calls part of what is checked.
struct PageLog {
    std::vector<std::string> events;
};

// The tag is the page's index, so an event such as "leave 3" tells which page was called. The
// destructor logs too, so the log has to outlive the page.
class FakePage final : public ISubPagePreparePlatform {
public:
    FakePage(PageLog& log, std::size_t index) : log_(log), tag_(std::to_string(index)) {}
    ~FakePage() override { log_.events.push_back("delete " + tag_); }
    void Enter() override { log_.events.push_back("enter " + tag_); }
    void Leave() override { log_.events.push_back("leave " + tag_); }
    void Show(bool v) override { log_.events.push_back((v ? "show " : "hide ") + tag_); }
    void Apply() override { log_.events.push_back("apply " + tag_); }
    void Close() override { log_.events.push_back("close " + tag_); }
    void Refresh() override { log_.events.push_back("refresh " + tag_); }
    void ForgetResult() override { log_.events.push_back("forget " + tag_); }
    int GetPlaceholderId() const override { return kSubPagePlaceholderId; }

private:
    PageLog& log_;
    std::string tag_;
};

struct FakeWindow final : IContainerWindow {
    // Ten slots whatever the container's size, which is why expected selections list ten values.
    // The at() call throws if an item past them is marked.
    std::vector<bool> selected = std::vector<bool>(10, false);
    // Three states let a test tell a button that was hidden (0) from one the container never
    // touched (-1).
    int applyShown = -1; // -1: never set
    bool answerYes = false;
    int asked = 0;
    ISubPagePreparePlatform* published = nullptr;
    void SetItemSelected(std::size_t i, bool on) override { selected.at(i) = on; }
    void ShowApplyButton(bool v) override { applyShown = v ? 1 : 0; }
    bool AskLeavingUnloads() override { ++asked; return answerYes; }
    void PublishColourPage(ISubPagePreparePlatform* p) override { published = p; }
};

// The test sets newParts by hand. Unloading is only counted and leaves newParts as it was.
struct FakeGuard final : IUnloadGuard {
    bool newParts = false;
    int snapshots = 0;
    int unloaded = 0;
    void TakeSnapshot() override { ++snapshots; }
    bool HasNewParts() const override { return newParts; }
    void UnloadNewParts() override { ++unloaded; }
};

EditionFacts Facts(Edition e, bool jewellery = false)
{
    EditionFacts f;
    f.edition = e;
    f.jewelleryLine = jewellery;
    return f;
}

// A container filled with one logging page per entry, page 0 selected as at its start.
struct Rig {
    Rig(ContainerKind kind, EditionFacts facts) : container(kind, std::move(facts), window)
    {
        // One page per table entry keeps page index, list index and log tag the same number.
        for (std::size_t i = 0; i < container.Entries().size(); ++i)
            container.AddPage(std::make_unique<FakePage>(log, i));
        // Makes page 0 current as after opening; the hide, leave, show and enter events this logs
        // are dropped on the next line.
        container.SelectPage(0);
        log.events.clear();
    }
    // The container is declared last on purpose: it is built with a reference to the window, and
    // its pages still write to the log when they are deleted, so both must be built before it and
    // destroyed after it.
    PageLog log;
    FakeWindow window;
    SubPageContainer container;
};

std::vector<SubPageKind> Kinds(const std::vector<SubPageEntry>& entries)
{
    std::vector<SubPageKind> out;
    for (const SubPageEntry& e : entries)
        out.push_back(e.kind);
    return out;
}

} // namespace

TEST(SubPageTables, PagesPerEditionAndContainer)
{
    using K = SubPageKind;
    struct Case {
        ContainerKind container;
        EditionFacts facts;
        std::vector<SubPageKind> kinds;
        unsigned title;
    };
    // The jewellery line has Rotate where the Light edition has Duplicate, and no save-and-unload
    // page. Its tools container shrinks to two pages and takes a title of its own.
    const Case cases[] = {
        {ContainerKind::PreparePlatform, Facts(Edition::Light),
            {K::AddPart, K::Duplicate, K::AutoNesting, K::PickAndPlace, K::SaveAndUnload}, 37280},
        {ContainerKind::PreparePlatform, Facts(Edition::Other, true),
            {K::AddPart, K::Rotate, K::AutoNesting, K::PickAndPlace}, 37280},
        {ContainerKind::Tools, Facts(Edition::Meridex),
            {K::Translate, K::Rotate, K::Rescale, K::PolylineCut, K::TeethCut, K::Offset, K::Hollow, K::ColorPart}, 37281},
        {ContainerKind::Tools, Facts(Edition::Kyvern),
            {K::Translate, K::Rotate, K::Rescale, K::PolylineCut, K::TeethCut, K::KyvernBottomPlane, K::Hollow}, 37281},
        {ContainerKind::Tools, Facts(Edition::Other, true), {K::Boolean, K::Rescale}, 40813},
    };
    for (const Case& c : cases) {
        const auto entries = ContainerPages(c.container, c.facts);
        EXPECT_EQ(Kinds(entries), c.kinds);
        EXPECT_EQ(ContainerTitle(c.container, c.facts), c.title);
    }
    // The texts and icons that change with the line.
    EXPECT_EQ(ContainerPages(ContainerKind::PreparePlatform, Facts(Edition::Other, true))[0].text, 40830u);
    // Index 1 is the Rotate entry in the jewellery line's list checked above.
    const SubPageEntry rotate = ContainerPages(ContainerKind::PreparePlatform, Facts(Edition::Other, true))[1];
    EXPECT_EQ(rotate.text, 37288u);
    EXPECT_EQ(rotate.icon, 12);
    EXPECT_EQ(rotate.dialogTemplate, 5499u);
    // Index 5 is the bottom-plane page, which only the Kyvern row of the table above has.
    EXPECT_EQ(ContainerPages(ContainerKind::Tools, Facts(Edition::Kyvern))[5].text, 37346u);
    EXPECT_EQ(ContainerPages(ContainerKind::Tools, Facts(Edition::Other, true))[0].icon, 10);
    const auto icons = ContainerIcons(ContainerKind::Tools, Facts(Edition::Other, true));
    ASSERT_EQ(icons.size(), 2u);
    EXPECT_EQ(icons[1].bitmap, 1389u);
    EXPECT_EQ(icons[1].transparent, 0u);
    // The number of icons does not follow the number of pages: this container has five pages and
    // one icon.
    EXPECT_EQ(ContainerIcons(ContainerKind::PreparePlatform, Facts(Edition::Light)).size(), 1u);
}

TEST(SubPageContainer, SelectingLeavesEveryPageAndEntersTheChosenOneEvenWhenCurrent)
{
    Rig rig(ContainerKind::PreparePlatform, Facts(Edition::Light));
    // Page 0 is current already, so this is a reselection. It still hides and leaves all five
    // pages before it shows and enters page 0 again.
    rig.container.SelectPage(0);
    const std::vector<std::string> expected = {"hide 0", "leave 0", "hide 1", "leave 1", "hide 2",
        "leave 2", "hide 3", "leave 3", "hide 4", "leave 4", "show 0", "enter 0"};
    EXPECT_EQ(rig.log.events, expected);
    rig.container.SelectPage(2);
    EXPECT_EQ(rig.container.Current(), 2u);
    EXPECT_EQ(rig.window.selected, (std::vector<bool>{false, false, true, false, false, false, false, false, false, false}));
    // Out of range: nothing happens.
    rig.log.events.clear();
    // The Light container has five pages, so index 9 is past the end; the current page must stay
    // entered and selected.
    rig.container.SelectPage(9);
    EXPECT_TRUE(rig.log.events.empty());
    EXPECT_EQ(rig.container.Current(), 2u);
}

TEST(SubPageContainer, ApplyButtonHiddenOnAddPartAndPickAndPlace)
{
    Rig rig(ContainerKind::PreparePlatform, Facts(Edition::Light));
    // In list order: add part, duplicate, nesting, pick and place, save and unload. The zeros at 0
    // and 3 are the pages that hide the button.
    const int shown[] = {0, 1, 1, 0, 1};
    for (std::size_t i = 0; i < 5; ++i) {
        rig.container.SelectPage(i);
        EXPECT_EQ(rig.window.applyShown, shown[i]) << i;
    }
    Rig tools(ContainerKind::Tools, Facts(Edition::Light));
    tools.container.SelectPage(1);
    EXPECT_EQ(tools.window.applyShown, -1) << "the tools container leaves it to the pages";
}

TEST(SubPageContainer, ItemChangesApplyAndShowing)
{
    Rig rig(ContainerKind::Tools, Facts(Edition::Light));
    // A list reports the item losing its selection as well as the one gaining it. Only the gain
    // may change the page, so item 3 going off leaves page 0 current.
    rig.container.OnItemChanged(3, false);
    EXPECT_EQ(rig.container.Current(), 0u);
    rig.container.OnItemChanged(3, true);
    EXPECT_EQ(rig.container.Current(), 3u);
    rig.log.events.clear();
    rig.container.Apply();
    // Hiding the container leaves the current page and showing it enters that page again, without
    // any show or hide call to the page itself.
    rig.container.OnShowWindow(false);
    rig.container.OnShowWindow(true);
    EXPECT_EQ(rig.log.events, (std::vector<std::string>{"apply 3", "leave 3", "enter 3"}));

    // The prepare-platform container only enters on showing, and records the parts present.
    Rig prep(ContainerKind::PreparePlatform, Facts(Edition::Light));
    FakeGuard guard;
    // The guard is set after the rig's first selection, so the single snapshot counted below can
    // only come from the container being shown.
    prep.container.SetUnloadGuard(&guard);
    prep.container.OnShowWindow(false);
    prep.container.OnShowWindow(true);
    EXPECT_EQ(prep.log.events, (std::vector<std::string>{"enter 0"}));
    EXPECT_EQ(guard.snapshots, 1);
}

TEST(SubPageContainer, ColourPageIsPublishedWhileCurrentAndWithdrawnWithIt)
{
    Rig rig(ContainerKind::Tools, Facts(Edition::Meridex));
    EXPECT_EQ(rig.window.published, nullptr);
    // Index 7 is the colour page, the last entry of the Meridex tools list.
    rig.container.SelectPage(7);
    EXPECT_EQ(rig.window.published, rig.container.Page(7));
    // Destroy deletes the pages, so the published pointer has to be withdrawn or the window would
    // keep the address of a deleted page.
    rig.container.Destroy();
    EXPECT_EQ(rig.window.published, nullptr);
}

TEST(SubPageContainer, KyvernActivationSparesTheCuttingPages)
{
    struct Case { Edition edition; std::size_t page; bool follows; };
    // Pages 3 and 4 are the polyline and teeth cuts. On page 0 a Kyvern container leaves on
    // deactivation and enters on activation; on the cuts, and in the Light edition, activation
    // logs nothing.
    const Case cases[] = {
        {Edition::Kyvern, 0, true}, {Edition::Kyvern, 3, false}, {Edition::Kyvern, 4, false},
        {Edition::Light, 0, false},
    };
    for (const Case& c : cases) {
        Rig rig(ContainerKind::Tools, Facts(c.edition));
        rig.container.SelectPage(c.page);
        rig.log.events.clear();
        rig.container.OnActivate(false);
        rig.container.OnActivate(true);
        const std::string tag = std::to_string(c.page);
        std::vector<std::string> expected;
        if (c.follows)
            expected = {"leave " + tag, "enter " + tag};
        EXPECT_EQ(rig.log.events, expected) << c.page;
    }
}

TEST(SubPageContainer, CancelAsksOnlyWhenPartsWouldBeLost)
{
    struct Case { bool jewellery; bool newParts; bool yes; int asked; bool closes; int unloaded; };
    // Without new parts nothing is asked. With them, No keeps the container open and unloads
    // nothing, while Yes closes it after one unload. The jewellery line closes without asking and
    // unloads nothing, even with new parts.
    const Case cases[] = {
        {false, false, false, 0, true, 0},
        {false, true, false, 1, false, 0},
        {false, true, true, 1, true, 1},
        {true, true, false, 0, true, 0},
    };
    for (const Case& c : cases) {
        Rig rig(ContainerKind::PreparePlatform, Facts(Edition::Light, c.jewellery));
        FakeGuard guard;
        guard.newParts = c.newParts;
        rig.container.SetUnloadGuard(&guard);
        rig.window.answerYes = c.yes;
        EXPECT_EQ(rig.container.Cancel(), c.closes);
        EXPECT_EQ(rig.window.asked, c.asked);
        EXPECT_EQ(guard.unloaded, c.unloaded);
        // No keeps every page as it was; otherwise every page is left.
        EXPECT_EQ(rig.log.events.empty(), !c.closes);
        // One event per page means each page is left once. The page count is still five
        // afterwards, so Cancel itself deletes no page; that is left to Destroy.
        if (c.closes)
            EXPECT_EQ(rig.log.events.size(), rig.container.PageCount());
    }
}

TEST(SubPageContainer, DestroyClosesThenDeletesEveryPageOnce)
{
    auto rig = std::make_unique<Rig>(ContainerKind::Tools, Facts(Edition::Other, true));
    // Each page is closed and deleted before the next is touched. A second Destroy finds no pages
    // and must do nothing.
    rig->container.Destroy();
    EXPECT_EQ(rig->log.events, (std::vector<std::string>{"close 0", "delete 0", "close 1", "delete 1"}));
    EXPECT_EQ(rig->container.PageCount(), 0u);
    rig->log.events.clear();
    rig->container.Destroy();
    EXPECT_TRUE(rig->log.events.empty());
}

TEST(SubPageContainer, ChangedPartsForgetTheTrayEstimateWhereverItIsAndRefreshTheShownPage)
{
    // The estimate's list place depends on the edition: after add part and duplicate in the
    // Kyvern edition, after the merge page in the others.
    const struct {
        Edition edition;
        const char* forgotten;
    } cases[] = {{Edition::Kyvern, "forget 7"}, {Edition::Light, "forget 6"}};
    for (const auto& c : cases) {
        // Page 2 is current while the estimate sits at 7 or 6, so the forget must reach a page
        // that is not shown. It comes before the refresh of the current page.
        Rig rig(ContainerKind::Kyvern, Facts(c.edition));
        rig.container.SelectPage(2);
        rig.log.events.clear();
        rig.container.PartsChanged();
        EXPECT_EQ(rig.log.events, (std::vector<std::string>{c.forgotten, "refresh 2"})) << int(c.edition);
    }
    // Other containers show no estimate.
    Rig light(ContainerKind::PreparePlatform, Facts(Edition::Light));
    light.container.PartsChanged();
    EXPECT_EQ(light.log.events, (std::vector<std::string>{"refresh 0"}));
}
