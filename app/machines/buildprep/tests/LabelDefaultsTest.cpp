/*
 * Checks the helpers that prepare a label before it is placed: filling its parameters from stored
 * preferences, comparing two parameter sets, listing font families and widening the list of a
 * combo box. The parameter test keeps its preferences in memory and never hands them to the
 * function under test, so the object is created before the call. The width test needs real
 * windows, because it reads the result back from the combo box with a window message.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "machines/buildprep/labels/LabelDefaults.h"
#include "model/projectmodel/assembly/Label.h"
#include "model/scene/core/IPreferences.h"
#include "platform/mfc/AfxControls.h"
#include "platform/mfc/CWnd.h"

namespace {

class ChapterPreferences : public CorvanCore::IPreferences {
public:
    // Answers for the label chapter alone. Another chapter or an unknown name gives no value, so a
    // lookup in the wrong chapter shows up as failed expectations.
    std::optional<CorvanCore::PreferenceValue> FindValue(const std::wstring& chapter, const std::wstring& name) const override
    {
        if (chapter != LabelPlanning::kPreferenceChapter)
            return std::nullopt;
        const auto it = values.find(name);
        return it == values.end() ? std::nullopt : std::optional<CorvanCore::PreferenceValue>(it->second);
    }
    bool SetValue(const std::wstring&, const std::wstring& name, const CorvanCore::PreferenceValue& value) override
    {
        values[name] = value;
        return true;
    }
    std::map<std::wstring, CorvanCore::PreferenceValue> values;
};

} // namespace

TEST(LabelDefaults, NewLabelsTakeThePreferencesAndKeepTheRest)
{
    ChapterPreferences prefs;
    prefs.values = {{L"content", std::wstring(L"%%Name%%")}, {L"font_name", std::wstring(L"Serif")},
                    {L"bold", true},       {L"italic", true},
                    {L"underlined", true}, {L"text_height", 8000.9},
                    {L"autoshrink", false}, {L"autoexpand", true},
                    {L"raised", false},    {L"text_depth", 10000.0}};
    HvnAM::LabelParameters p;
    // Set by hand before the call, so that the checks after it can tell a field left alone from
    // one that was overwritten.
    p.strikeout = true;
    p.enabled = false;
    p.maxEdge = 321;
    p.z2 = 77;
    p.centerHorizontal = false;
    LabelPlanning::SetLabelParametersFromPreferences(p);
    EXPECT_EQ(p.templateText, L"%%Name%%");
    EXPECT_EQ(p.font, L"Serif");
    EXPECT_TRUE(p.bold && p.italic && p.underline);
    EXPECT_EQ(p.height, 8000); // truncated
    // The depth preference is positive and arrives in z1 with its sign turned: 10000.0 becomes
    // -10000.
    EXPECT_EQ(p.z1, -10000);
    EXPECT_FALSE(p.autoShrink);
    EXPECT_TRUE(p.autoExpand);
    EXPECT_EQ(p.mode3D, HvnAM::LabelMode3D::Engraved);
    // Not the preferences' business.
    EXPECT_TRUE(p.strikeout);
    EXPECT_FALSE(p.enabled);
    EXPECT_EQ(p.maxEdge, 321);
    EXPECT_EQ(p.z2, 77);
    EXPECT_FALSE(p.centerHorizontal);

    // The second call works on the same parameters, so it must replace what the first one wrote.
    // The depth is cut towards zero: 2500.7 gives -2500, where rounding would give -2501.
    prefs.values[L"raised"] = true;
    prefs.values[L"text_depth"] = 2500.7;
    LabelPlanning::SetLabelParametersFromPreferences(p);
    EXPECT_EQ(p.mode3D, HvnAM::LabelMode3D::Raised);
    EXPECT_EQ(p.z1, -2500);
}

TEST(LabelDefaults, EqualityLeavesOutZ2AndTheCentring)
{
    using P = HvnAM::LabelParameters;
    // Each row makes one edit to a default parameter set, which is then compared with an untouched
    // one. A field that joins the comparison needs a row of its own to be covered here.
    struct Row {
        const char* change;
        void (*apply)(P&);
        bool equal;
    } rows[] = {
        {"nothing", [](P&) {}, true},
        {"z2", [](P& p) { p.z2 += 1; }, true},
        {"vertical centring", [](P& p) { p.centerVertical = !p.centerVertical; }, true},
        {"horizontal centring", [](P& p) { p.centerHorizontal = !p.centerHorizontal; }, true},
        {"font", [](P& p) { p.font = L"Other"; }, false},
        {"text", [](P& p) { p.templateText = L"x"; }, false},
        {"enabled", [](P& p) { p.enabled = !p.enabled; }, false},
        {"bold", [](P& p) { p.bold = !p.bold; }, false},
        {"italic", [](P& p) { p.italic = !p.italic; }, false},
        {"underline", [](P& p) { p.underline = !p.underline; }, false},
        {"strikeout", [](P& p) { p.strikeout = !p.strikeout; }, false},
        {"height", [](P& p) { p.height += 1; }, false},
        {"max edge", [](P& p) { p.maxEdge += 1; }, false},
        {"mode", [](P& p) { p.mode3D = HvnAM::LabelMode3D::Solid; }, false},
        {"z1", [](P& p) { p.z1 -= 1; }, false},
        {"expand", [](P& p) { p.autoExpand = !p.autoExpand; }, false},
        {"shrink", [](P& p) { p.autoShrink = !p.autoShrink; }, false},
    };
    for (const Row& row : rows) {
        P a, b;
        row.apply(b);
        EXPECT_EQ(LabelPlanning::LabelParametersEqual(a, b), row.equal) << row.change;
        // Both orders are tried because equality has to be symmetric.
        EXPECT_EQ(LabelPlanning::LabelParametersEqual(b, a), row.equal) << row.change;
    }
}

TEST(LabelDefaults, FontFamiliesAreSortedAndListedOnce)
{
    // The entry already in the vector proves that the list is replaced and not appended to.
    std::vector<std::wstring> families{L"stale entry"};
    LabelPlanning::EnumerateFontFamilies(families);
    ASSERT_FALSE(families.empty());
    EXPECT_TRUE(std::is_sorted(families.begin(), families.end()));
    // Looking at neighbours is enough to find duplicates only because the list is sorted, as
    // checked just before.
    EXPECT_EQ(std::adjacent_find(families.begin(), families.end()), families.end());
    EXPECT_EQ(std::find(families.begin(), families.end(), L"stale entry"), families.end());
    EXPECT_EQ(std::count(families.begin(), families.end(), L""), 0);
}

TEST(LabelDefaults, TheDropDownWidthOnlyGrowsAndIsSentOncePerGrowth)
{
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0));
    CComboBox combo;
    ASSERT_TRUE(combo.Create(CBS_DROPDOWNLIST | WS_CHILD | WS_VISIBLE, CRect(0, 0, 60, 200), &host, 100));
    LabelPlanning::DropDownWidth width(combo);
    EXPECT_EQ(width.GetWidth(), 60);
    width.AddText(L"a");
    EXPECT_EQ(width.GetWidth(), 60) << "narrower than the box";
    // The first request goes out although no text has exceeded the starting width of 60; the
    // second has nothing new to send and reports false.
    EXPECT_TRUE(width.Apply());
    EXPECT_FALSE(width.Apply()) << "one request";
    EXPECT_EQ(combo.SendMessage(CB_GETDROPPEDWIDTH), 60);

    const std::wstring longName(60, L'W');
    width.AddText(longName);
    const int grown = width.GetWidth();
    EXPECT_GT(grown, 60);
    width.AddText(L"W");
    EXPECT_EQ(width.GetWidth(), grown) << "never shrinks";
    EXPECT_TRUE(width.Apply());
    EXPECT_EQ(combo.SendMessage(CB_GETDROPPEDWIDTH), grown);
    // The child goes first, since destroying the host would destroy the combo box's window with
    // it.
    combo.DestroyWindow();
    host.DestroyWindow();
}
