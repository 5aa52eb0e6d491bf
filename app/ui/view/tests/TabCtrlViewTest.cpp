// The scene tabs above the view, driven through the controller's signals: entries keyed by
// the tab objects' addresses, clicks that activate a tab except during an alignment, a
// rename that changes only the caption, hiding at once, and a zero size keeping the layout.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "document/DocumentHooks.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/gdi/RasterDC.h"
#include "platform/win/window/Window.h"
#include "ui/view/TabCtrlView.h"

namespace {

// A tab whose caption is read from a public name on each call. A test renames it by changing the
// name and then telling the controller, since the change alone sends no signal.
class Scene : public CorvanTabBase {
public:
    explicit Scene(std::wstring name) : name(std::move(name)) {}
    bool Activate() override { return true; }
    std::wstring GetCaption() const override { return name; }
    bool IsCaptionUpright() const override { return true; }
    std::wstring name;
};

// The frame's side as far as the strip asks: the application mode.
class ModeHost : public DocumentHooks::ICommandHost {
public:
    // Set by the tests and asked by the strip through the installed host. Of the values tried
    // here, 3 is the one under which a click does nothing.
    int32_t mode = 0;
    int32_t GetApplicationMode() const override { return mode; }
    HWND__* GetToolSheetWindow() const override { return nullptr; }
    bool IsToolWindowVisible(DocumentHooks::ToolWindow) const override { return false; }
    void ShowToolWindow(DocumentHooks::ToolWindow, const DocumentHooks::ToolWindowSettings&) override {}
    bool UndoAlignmentStep() override { return false; }
    void AfterUndoRedo(bool, int32_t) override {}
    void RunAdvancedTranslate() override {}
    void RedrawAllViews() override {}
    void RefreshAllViewOverlays() override {}
};

// Reads the skin's colours the strip paints with.
class SkinReader : public ISkinnable {
public:
    CSkinner& Skin() { return _GetSkinner(); }
    void SkinReloaded() override {}
};

// Builds the strip inside a parent window with three scenes. The rig holds the scenes by shared
// pointer for its whole life, because the tab keys are made from their addresses.
struct StripRig {
    ModeHost host;
    CWnd parent;
    CTabCtrlView strip;
    std::vector<std::shared_ptr<Scene>> scenes{std::make_shared<Scene>(L"Parts"),
                                               std::make_shared<Scene>(L"Platform 1"),
                                               std::make_shared<Scene>(L"Platform 2")};
    std::vector<std::wstring> activated;

    StripRig()
    {
        // Installed before the strip exists, so the mode can be answered from its first message
        // on. The pointer leads into this rig, which is why the destructor takes it back.
        DocumentHooks::InstallCommandHost(&host);
        EXPECT_TRUE(parent.Create(nullptr, L"view", WS_CHILD | WS_VISIBLE, RECT{0, 0, 400, 300}, nullptr, 1));
        EXPECT_TRUE(strip.Create(RECT{0, 0, 400, CTabCtrlView::kHeight}, &parent));
        strip.ShowWindow(SW_SHOW);
        // Connected before the tabs are set, so an activation caused by SetTabs itself would be
        // recorded too.
        strip.GetController().activeTabChanged.Connect([this](const std::wstring& key) { activated.push_back(key); });
        strip.GetController().SetTabs({scenes.begin(), scenes.end()});
    }
    ~StripRig()
    {
        // The child goes before its parent. A test may have destroyed the strip already, in which
        // case this is a second call.
        strip.DestroyWindow();
        parent.DestroyWindow();
        DocumentHooks::InstallCommandHost(nullptr);
    }
    const CCorvanTabContainer& Tabs() { return strip.GetContainer(); }
    POINT CentreOf(size_t index)
    {
        // The rectangle is in the strip's client coordinates, the same that a mouse message
        // carries, so the point can be sent without conversion.
        const RECT& r = Tabs().GetEntry(index).rect;
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    // Only the release of the button is sent, so it alone has to activate the tab, without a press
    // before it.
    void Click(POINT p) { strip.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y)); }
};

TEST(TabCtrlView, EntriesFollowTheTabListKeyedByAddress)
{
    StripRig rig;
    ASSERT_EQ(rig.Tabs().GetCount(), rig.scenes.size());
    // Carries the right edge of the tab before, so each tab must start at or after it: no overlap,
    // but a gap is allowed.
    LONG previousRight = 0;
    for (size_t i = 0; i < rig.scenes.size(); ++i) {
        const TabEntry& entry = rig.Tabs().GetEntry(i);
        EXPECT_EQ(entry.caption, rig.scenes[i]->name);
        EXPECT_EQ(entry.key, TabKey(rig.scenes[i].get()));
        EXPECT_EQ(rig.Tabs().GetObjectAt(i).get(), rig.scenes[i].get());
        EXPECT_GT(entry.rect.right, entry.rect.left) << i; // laid out side by side
        EXPECT_GE(entry.rect.left, previousRight) << i;
        previousRight = entry.rect.right;
    }
    // Setting the tabs activates none of them; -1 stands for no active tab.
    EXPECT_EQ(rig.Tabs().GetActive(), -1);
    EXPECT_NE(TabKey(rig.scenes[0].get()), TabKey(rig.scenes[1].get()));
}

TEST(TabCtrlView, AClickActivatesTheTabUnlessAnAlignmentRuns)
{
    StripRig rig;
    struct Case {
        int32_t mode;
        size_t tab;
        bool activates;
    };
    // The refusing mode comes first, while no tab is active yet. Each case clears the record, so
    // an activation counts for its own click only.
    for (const Case c : {Case{3, 1, false}, Case{0, 2, true}, Case{1, 1, true}}) {
        rig.host.mode = c.mode;
        rig.activated.clear();
        rig.Click(rig.CentreOf(c.tab));
        const std::wstring key = TabKey(rig.scenes[c.tab].get());
        EXPECT_EQ(rig.activated, c.activates ? std::vector<std::wstring>{key} : std::vector<std::wstring>{})
            << c.mode;
        if (c.activates) {
            EXPECT_EQ(rig.Tabs().GetActive(), int(c.tab)) << c.mode;
        }
    }
    rig.activated.clear();
    // The last pixel column of a strip 400 wide. The check relies on the three captions being
    // short enough to end before it.
    rig.Click(POINT{399, 12}); // right of the last tab
    EXPECT_TRUE(rig.activated.empty());
}

TEST(TabCtrlView, ARenameChangesTheCaptionNotTheActiveTab)
{
    StripRig rig;
    // The active tab is the third and the renamed one the second, so a rename that activated its
    // own tab would show.
    ASSERT_TRUE(rig.strip.GetController().ActivateTab(TabKey(rig.scenes[2].get())));
    ASSERT_EQ(rig.Tabs().GetActive(), 2);
    rig.scenes[1]->name = L"Renamed platform with a long name";
    // Copied as a number, because the rename lays the entries out again and changes the rectangle
    // in place.
    const LONG before = rig.Tabs().GetEntry(1).rect.right;
    rig.strip.GetController().TabRenamed(rig.scenes[1].get());
    EXPECT_EQ(rig.Tabs().GetEntry(1).caption, L"Renamed platform with a long name");
    EXPECT_GT(rig.Tabs().GetEntry(1).rect.right, before); // laid out again for the wider caption
    EXPECT_EQ(rig.Tabs().GetActive(), 2);
    EXPECT_EQ(rig.Tabs().GetEntry(0).caption, L"Parts");
}

TEST(TabCtrlView, HidingThroughTheControllerHidesTheWindowAtOnce)
{
    StripRig rig;
    ASSERT_NE(rig.strip.GetStyle() & WS_VISIBLE, 0u);
    // The style is read straight after the call with no message pumped between, so the change must
    // not wait for a posted message or a timer.
    rig.strip.GetController().SetVisible(false);
    EXPECT_EQ(rig.strip.GetStyle() & WS_VISIBLE, 0u);
    rig.strip.GetController().SetVisible(true);
    EXPECT_NE(rig.strip.GetStyle() & WS_VISIBLE, 0u);
}

TEST(TabCtrlView, AZeroSizeKeepsTheLayout)
{
    StripRig rig;
    // A copy and not a reference: a reference would follow the entry, and the comparison below
    // would always hold.
    const RECT before = rig.Tabs().GetEntry(0).rect;
    // First a zero width with a normal height, then the reverse. Either one alone must be enough
    // to keep the old rectangles.
    for (const LPARAM size : {MAKELPARAM(0, 24), MAKELPARAM(400, 0)}) {
        rig.strip.SendMessage(WM_SIZE, SIZE_RESTORED, size);
        EXPECT_TRUE(EqualRect(&rig.Tabs().GetEntry(0).rect, &before));
        EXPECT_EQ(rig.Tabs().GetRect().right, 400);
    }
    // A proper size afterwards still takes effect, so the strip has not simply stopped listening:
    // its width becomes 200 and the tabs stretch to the new height of 30.
    rig.strip.SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(200, 30));
    EXPECT_EQ(rig.Tabs().GetRect().right, 200);
    EXPECT_EQ(rig.Tabs().GetEntry(0).rect.bottom, 30);
}

TEST(TabCtrlView, PaintsTheStripTheFrameLineAndTheActiveTab)
{
    StripRig rig;
    ASSERT_TRUE(rig.strip.GetController().ActivateTab(TabKey(rig.scenes[1].get())));
    // RDW_UPDATENOW paints before the call returns, so the surface can be read right after it.
    rig.strip.RedrawWindow(nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
    constexpr int kW = 400, kH = CTabCtrlView::kHeight;
    BITMAPINFO info = TopDownInfo32(kW, kH);
    std::vector<uint32_t> shown(size_t(kW) * kH);
    HDC memory = CreateCompatibleDC(nullptr);
    // GetDIBits returns the number of lines it copied, so anything but the full height means that
    // the pixels below cannot be relied on.
    ASSERT_EQ(GetDIBits(memory, hvn::win::GetClientSurface(rig.strip.m_hWnd), 0, kH, shown.data(), &info,
                        DIB_RGB_COLORS),
              kH);
    DeleteDC(memory);
    // Packed COLORREFs (red low) against DIB pixels (blue low).
    auto at = [&](int x, int y) {
        const uint32_t p = shown[size_t(y) * kW + size_t(x)];
        return COLORREF(RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF));
    };
    SkinReader reader;
    CSkinner& skin = reader.Skin();
    // Five pixels from the right end lies beyond the last tab, where only the strip's own
    // background and the line along its bottom row are drawn.
    EXPECT_EQ(at(kW - 5, 5), skin.GetColor3DFace());
    EXPECT_EQ(at(kW - 5, kH - 1), skin.GetColor3DShadow());
    const RECT& active = rig.Tabs().GetEntry(1).rect;
    // A point a little inside the tab's corner, where its plain fill is expected. The active tab
    // has the window colour, the others that of the strip.
    EXPECT_EQ(at(active.left + 3, active.top + 8), skin.GetColorWindow());
    const RECT& other = rig.Tabs().GetEntry(0).rect;
    EXPECT_EQ(at(other.left + 3, other.top + 8), skin.GetColor3DFace());
}

TEST(TabCtrlView, DestroyingTheWindowLetsGoOfTheSignals)
{
    StripRig rig;
    // The controller lives on as part of the strip object after the window is gone. The container
    // still holding its three entries shows that the signal no longer reaches it.
    rig.strip.DestroyWindow();
    rig.strip.GetController().SetTabs({}); // would rebuild the container of a window that is gone
    EXPECT_EQ(rig.Tabs().GetCount(), rig.scenes.size());
}

} // namespace
