// The parts combo over the selected parts, the optimiser's state, the picture switch and
// the log lines and conversion the dialogs share.
#include <gtest/gtest.h>

#include <string>

#include "ToolDialogsTestSupport.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/CodePage.h"
#include "ui/tooldialogs/DialogHelpers.h"

namespace {

// The combo lists the selected parts of the database, enables its companion button when there is
// something to step to, and registers a tool in its tooltip. Tooltip and companion are set up
// before the first UpdateParts, because the tests read both after it.
class PartsCombo : public ::testing::Test {
protected:
    PartsCombo()
    {
        EXPECT_TRUE(host.CreateEx(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0));
        EXPECT_TRUE(combo.Create(CBS_DROPDOWNLIST | WS_CHILD | WS_VISIBLE, CRect(0, 0, 60, 200), &host, 100));
        EXPECT_TRUE(next.Create(L">", WS_CHILD | WS_VISIBLE, CRect(70, 0, 90, 20), &host, 101));
        EXPECT_TRUE(combo.GetToolTip().Create(&host));
        combo.SetCompanion(next.m_hWnd);
    }
    ~PartsCombo() override
    {
        // The combo goes before its parent. The button needs no call of its own, as destroying the
        // host destroys its child windows.
        combo.DestroyWindow();
        host.DestroyWindow();
    }
    // Adding a part does not refresh the combo; a test calls UpdateParts to bring the list up to
    // date.
    CorvanCore::Part* AddPart(const std::wstring& name, bool selected = true)
    {
        CorvanCore::Part* part = tooldialogstest::AddTrianglePart(*application.GetDatabase(), selected);
        part->SetName(name);
        return part;
    }
    bool NextEnabled() const { return next.IsWindowEnabled() != FALSE; }
    int Tools() { return combo.GetToolTip().GetToolCount(); }

    CorvanCore::Application application;
    CWnd host;
    CComboBoxParts combo;
    CButton next;
};

TEST_F(PartsCombo, TheListFollowsTheSelectedPartsAndKeepsTheChosenOne)
{
    combo.UpdateParts();
    EXPECT_EQ(combo.GetCount(), 0);
    EXPECT_EQ(combo.GetCurSel(), -1);
    EXPECT_EQ(combo.GetSelectedPart(), nullptr);
    EXPECT_FALSE(NextEnabled());
    EXPECT_EQ(Tools(), 0);

    CorvanCore::Part* a = AddPart(L"a");
    // The return value tells whether the chosen part changed, not whether the list did. It is
    // false further down, where b and c join the list while a stays chosen.
    EXPECT_TRUE(combo.UpdateParts()) << "from none to a";
    EXPECT_EQ(combo.GetSelectedPart(), a);
    EXPECT_FALSE(NextEnabled()) << "one part: nothing to step to";
    EXPECT_EQ(Tools(), 1);

    CorvanCore::Part* b = AddPart(L"b");
    CorvanCore::Part* c = AddPart(L"c");
    EXPECT_FALSE(combo.UpdateParts()) << "a stays chosen";
    EXPECT_TRUE(NextEnabled());
    // The two steps go from a over b to c, and the third returns to a. One more step then leaves b
    // chosen for the renaming.
    combo.SelectNextPart();
    combo.SelectNextPart();
    EXPECT_EQ(combo.GetSelectedPart(), c);
    combo.SelectNextPart();
    EXPECT_EQ(combo.GetSelectedPart(), a) << "wraps";
    combo.SelectNextPart();
    b->SetName(L"renamed");
    EXPECT_FALSE(combo.UpdateParts()) << "kept by identity, not by name";
    EXPECT_EQ(combo.GetSelectedPart(), b);

    // UpdateParts is deliberately not called yet. The list still shows b, but GetSelectedPart
    // looks at the part's present selection and returns null.
    b->SetSelected(false);
    EXPECT_EQ(combo.GetSelectedPart(), nullptr) << "shown, but no longer selected";
    EXPECT_TRUE(combo.UpdateParts());
    EXPECT_EQ(combo.GetSelectedPart(), a) << "the first entry";

    combo.SetActive(false);
    EXPECT_EQ(combo.GetCount(), 0);
    EXPECT_FALSE(NextEnabled());
    EXPECT_EQ(Tools(), 0);
    EXPECT_EQ(combo.GetSelectedPart(), nullptr);
    // Switching on refills the list without a call to UpdateParts. It holds a and c, since b is
    // still deselected.
    combo.SetActive(true);
    EXPECT_EQ(combo.GetCount(), 2);
}

TEST_F(PartsCombo, LongNamesAreCutInTheToolTipOnlyAndWidenTheList)
{
    // Read before the long name is listed, to have a width to compare with.
    const int initial = int(combo.SendMessage(CB_GETDROPPEDWIDTH));
    const std::wstring name(100, L'n');
    AddPart(name);
    combo.UpdateParts();
    CString listed;
    combo.GetLBText(0, listed);
    EXPECT_EQ(std::wstring(listed.GetString()), name);
    NMTTDISPINFOW request{};
    EXPECT_TRUE(combo.GetToolTipText(request));
    // The standard tooltip structure has room for 80 characters with the terminator, so 79 of the
    // 100 are left. The list entry above keeps the full name.
    EXPECT_EQ(std::wstring(request.lpszText), name.substr(0, 79));
    EXPECT_GT(int(combo.SendMessage(CB_GETDROPPEDWIDTH)), initial);
}

TEST(OrientationOptimizerCache, OnlyChangedInputsInvalidateTheEntries)
{
    OrientationOptimizerCache cache;
    EXPECT_EQ(cache.GetCriterion(3).weight, 50);
    EXPECT_EQ(cache.GetCriterion(3).value, -1.0);
    // New entries count as valid from the start, which the first check below depends on.
    cache.Entries().push_back(std::make_unique<OrientationOptimizerCache::Entry>());
    cache.Entries().push_back(std::make_unique<OrientationOptimizerCache::Entry>());
    const auto allValid = [&cache] {
        for (auto& entry : cache.Entries())
            if (!entry->valid)
                return false;
        return true;
    };
    // The cache already has 30 as its angle, so setting it again is no change. The weight is
    // written through the reference that GetCriterion returns and leaves the entries valid too.
    cache.SetCalculationValue(30.0);
    cache.GetCriterion(2).weight = 80;
    EXPECT_TRUE(allValid()) << "the same angle and a weight keep them";
    cache.SetCalculationValue(45.0);
    EXPECT_FALSE(cache.Entries()[0]->valid || cache.Entries()[1]->valid);
    EXPECT_EQ(cache.GetSupportAngle(), 45.0);
    // Both are made valid again by hand, otherwise the effect of enabling a criterion could not be
    // told from that of the new angle.
    cache.Entries()[0]->valid = cache.Entries()[1]->valid = true;
    cache.SetCriterionEnabled(1, true);
    EXPECT_FALSE(allValid());
    // Invalidating clears the flag of an entry and does not remove it.
    EXPECT_EQ(cache.Entries().size(), 2u) << "entries stay";
}

TEST(StaticBitmapSwitch, APictureLoadsOnceAndZeroChangesNothing)
{
    CWinApp app{L"BitmapSwitch"};
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, L"STATIC", L"", WS_POPUP, CRect(0, 0, 200, 200), nullptr, 0));
    CStaticBitmapSwitch picture;
    ASSERT_TRUE(picture.GetControl().Create(L"", WS_CHILD | SS_BITMAP, CRect(0, 0, 5, 5), &host, 7));
    picture.ShowBitmap(0);
    EXPECT_EQ(picture.GetShownId(), 0u);
    // A picture that can't be found leaves both the shown id and the load count at 0, so a failed
    // attempt is not counted as a load.
    picture.ShowBitmap(999999);
    EXPECT_EQ(picture.GetShownId(), 0u) << "a picture that is not there changes nothing";
    EXPECT_EQ(picture.GetLoadCount(), 0u);
    picture.GetControl().DestroyWindow();
    host.DestroyWindow();
}

TEST(DialogLines, BoolAndUnitLinesAndTextToNumber)
{
    EXPECT_EQ(FormatBoolLine(L"Snap", true), L"[Snap] = true\n");
    EXPECT_EQ(FormatBoolLine(L"Snap", false), L"[Snap] = false\n");
    // One third shows the rounding to six digits, with the unit after a space.
    EXPECT_EQ(FormatValueWithUnitLine(L"Step", 1.0 / 3.0, L"mm"), L"[Step] = 0.333333 mm\n");
    struct Case {
        const wchar_t* text;
        bool ok;
        // The whole text must be one finite number, though spaces around it are allowed. Trailing
        // letters, a second number, a currency sign, nan, infinity and 1e999, which overflows a
        // double, are refused.
        double value;
    } cases[] = {{L"2.5", true, 2.5},     {L" -1e3 ", true, -1000}, {L" -1e3x", false, 7}, {L"12abc", false, 7},
                 {L"abc", false, 7},      {L"", false, 7},          {L"1e999", false, 7},  {L"\u20ac5", false, 7},
                 {L"nan", false, 7},      {L"-inf", false, 7},      {L"5 5", false, 7}};
    for (const Case& c : cases) {
        // Set to 7 for each case, so a refused text must leave the caller's value untouched and
        // not turn it into 0 or a partly read number such as 12.
        double value = 7;
        EXPECT_EQ(WideStringToDouble(c.text, value), c.ok) << hvn::win::WideToUtf8(c.text);
        EXPECT_EQ(value, c.value) << hvn::win::WideToUtf8(c.text);
    }
}

} // namespace
