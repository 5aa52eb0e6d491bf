// The tab strip of the toolbars: tabs share the strip's width with the current tab whole,
// hidden tabs take no room and are never hit, and selection by key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "guicontrols/skin/CSkinner.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/gdi/Gdi.h"
#include "ui/guiframework/TabContainer.h"

namespace {

// A caption "40" wants 40 pixels: its text is taken as 32 wide.
class MeasuredStrip : public CTabContainerBase {
protected:
    // std::stoi throws on a caption without a leading number, so captions on this strip must be
    // numeric; keys may be any text.
    int TextWidth(const std::wstring& text) const override { return std::stoi(text) - 8; }
    // With this height the tabs of a strip ending at 30 start at 30 - 10 - 6 = 14, which the hit
    // and paint tests rely on.
    int TextHeight() const override { return 10; }
};

std::vector<LONG> Widths(const CTabContainerBase& strip)
{
    std::vector<LONG> widths;
    for (size_t i = 0; i < strip.GetCount(); ++i)
        widths.push_back(strip.GetEntry(i).rect.right - strip.GetEntry(i).rect.left);
    return widths;
}

class Skinned : public ISkinnable {
public:
    // Lets the paint test use one skinner both for drawing and for the colour it expects.
    CSkinner& Skin() { return _GetSkinner(); }
    void SkinReloaded() override {}
};

} // namespace

TEST(TabStrip, TabsShareTheStripAndTheCurrentTabKeepsItsWidth)
{
    // The room left by the current tab is shared by the others, and what a narrow one does not
    // need goes to the next. In the second case 300 - 200 leaves 100: the first takes 40 of its
    // 50, so the third gets 60 instead of its 100. In the third case both want 100 and get 50
    // each.
    const struct {
        std::vector<std::wstring> captions;
        const wchar_t* current;
        LONG width;
        std::vector<LONG> widths;
    } cases[] = {
        {{L"40", L"200", L"60"}, L"200", 300, {40, 200, 60}},
        {{L"40", L"200", L"100"}, L"200", 300, {40, 200, 60}}, // the third shares what is left
        {{L"100", L"200", L"100"}, L"200", 300, {50, 200, 50}},
        {{L"40", L"200", L"60"}, L"200", 150, {8, 200, 8}}, // narrower than the current tab
        {{L"90"}, L"90", 50, {90}},
    };
    for (const auto& c : cases) {
        MeasuredStrip strip;
        for (const auto& caption : c.captions)
            strip.AddEntry(caption, caption);
        // The selection comes before the layout because the widths depend on which tab is current.
        strip.SelectTab(c.current);
        strip.LayoutTabs(RECT{10, 0, 10 + c.width, 30});
        EXPECT_EQ(Widths(strip), c.widths) << c.width;
        EXPECT_EQ(strip.GetEntry(0).rect.left, 10);
        EXPECT_EQ(strip.GetEntry(0).rect.top, 30 - 10 - 6);
        EXPECT_EQ(strip.GetRect().right, strip.GetEntry(strip.GetCount() - 1).rect.right)
            << "the strip ends at the last tab";
    }
}

TEST(TabStrip, AHiddenTabTakesNoRoomAndIsNeverHit)
{
    // At 120 the visible 40 and 60 still fit, but all three would need 150, so a hidden tab that
    // kept its room would show up.
    for (LONG width : {300L, 120L}) {
        MeasuredStrip strip;
        for (const wchar_t* caption : {L"40", L"50", L"60"})
            strip.AddEntry(caption, caption);
        strip.SetTabVisible(1, false);
        strip.SelectTab(L"40");
        strip.LayoutTabs(RECT{0, 0, width, 30});
        EXPECT_EQ(strip.GetEntry(1).rect.right - strip.GetEntry(1).rect.left, 0) << width;
        EXPECT_EQ(strip.CountVisibleTabs(), 2u);
        std::wstring hit;
        for (LONG x = 0; x < width; ++x) {
            if (strip.HitTestTab(POINT{x, 20}, hit)) {
                EXPECT_NE(hit, L"50") << x;
            }
        }
        EXPECT_FALSE(strip.HitTestTab(POINT{5, 2}, hit)) << "above the tabs";
        EXPECT_FALSE(strip.HitTestTab(POINT{width + 5, 20}, hit)) << "beyond the strip";
    }
}

TEST(TabStrip, SelectingAMissingKeyKeepsTheCurrentTabAndWithoutOneNothingIsLaidOut)
{
    MeasuredStrip strip;
    strip.SelectTab(L"x");
    EXPECT_EQ(strip.GetActive(), -1);
    strip.AddEntry(L"40", L"a");
    strip.AddEntry(L"60", L"b");
    strip.LayoutTabs(RECT{0, 0, 300, 30});
    EXPECT_EQ(Widths(strip), (std::vector<LONG>{0, 0})) << "no current tab: nothing laid out";
    strip.SelectTab(L"b");
    strip.SelectTab(L"missing");
    EXPECT_EQ(strip.GetActive(), 1);
    EXPECT_EQ(strip.FindTab(L"b"), &strip.GetEntry(1));
    EXPECT_EQ(strip.FindTab(L"B"), nullptr) << "keys match exactly";
}

TEST(TabStrip, PaintingDrawsOnlyVisibleTabsInsideTheirRectangles)
{
    Skinned skinned;
    MeasuredStrip strip;
    for (const wchar_t* caption : {L"40", L"50", L"60"})
        strip.AddEntry(caption, caption);
    strip.SetTabVisible(1, false);
    strip.SelectTab(L"60");
    strip.LayoutTabs(RECT{0, 0, 200, 30});
    HDC dc = hvn::win::CreateRecordingDC(200, 30);
    RECT all{0, 0, 200, 30};
    // Despite its name the brush is nearly black: a marker colour that shows where painting left
    // the background alone.
    HBRUSH white = CreateSolidBrush(RGB(1, 2, 3));
    FillRect(dc, &all, white);
    DeleteObject(white);
    strip.PaintTabs(CDC::FromHandle(dc), skinned.Skin(), true);
    const RECT third = strip.GetEntry(2).rect;
    EXPECT_EQ(GetPixel(dc, (third.left + third.right) / 2, third.bottom - 2), skinned.Skin().GetColorWindow())
        << "the selected flat tab is filled with the selected colour";
    // The visible tabs take 40 + 60 = 100 pixels, so x = 150 lies past them; y = 5 in the next
    // check is above their top at 14.
    EXPECT_EQ(GetPixel(dc, 150, 20), RGB(1, 2, 3)) << "nothing beyond the last tab";
    EXPECT_EQ(GetPixel(dc, 20, 5), RGB(1, 2, 3)) << "nothing above the tabs";
    DeleteDC(dc);
}
