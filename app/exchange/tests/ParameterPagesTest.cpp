#include <gtest/gtest.h>

#include <map>
#include <string>

#include "exchange/batch/ParameterControls.h"
#include "model/scene/core/IPreferences.h"

using namespace BatchImport;

namespace {

constexpr const wchar_t* kChapter = L"Dialog_Settings/Batch_Import";

class Stored : public CorvanCore::IPreferences {
public:
    std::optional<CorvanCore::PreferenceValue> FindValue(const std::wstring& chapter,
                                                         const std::wstring& name) const override
    {
        auto it = values.find(chapter + L"/" + name);
        return it == values.end() ? std::nullopt : std::optional(it->second);
    }
    bool SetValue(const std::wstring& chapter, const std::wstring& name, const CorvanCore::PreferenceValue& v) override
    {
        values[chapter + L"/" + name] = v;
        return true;
    }
    template <class T> T Get(const wchar_t* name) { return std::get<T>(values.at(std::wstring(kChapter) + L"/" + name)); }
    std::map<std::wstring, CorvanCore::PreferenceValue> values;
};

std::wstring Text(const ParameterPages& pages, const wchar_t* set, const wchar_t* suffix)
{
    const BatchImport::Corvan::ParametersSet* s = pages.Set(set);
    const BatchImport::Corvan::IParameter* p = s ? s->BySuffix(suffix) : nullptr;
    return p ? p->GetValue() : L"missing";
}

bool Enabled(const ParameterPages& pages, const wchar_t* set, const wchar_t* suffix)
{
    const BatchImport::Corvan::IParameter* p = pages.Set(set)->BySuffix(suffix);
    return p && p->enabled;
}

} // namespace

TEST(ParameterPages, TheThreePagesLoadFromTheSettingsAndOnlyASaveStoresEdits)
{
    Stored prefs;
    prefs.SetValue(kChapter, L"unit_type", std::wstring(L"MM"));
    prefs.SetValue(kChapter, L"automatic", true);
    prefs.SetValue(kChapter, L"export_folder", int32_t(1));
    prefs.SetValue(kChapter, L"grid_global", 0.5f);
    ParameterPages pages;
    pages.LoadSettings();
    EXPECT_EQ(pages.PageNames, (std::vector<std::wstring>{L"STL", L"Fixing", L"Export"}));
    // Only exactly "mm" is the millimetre.
    EXPECT_EQ(Text(pages, L"STL", L"_stl_units_mm"), L"0");
    EXPECT_EQ(Text(pages, L"STL", L"_stl_units_inch"), L"1");
    EXPECT_EQ(Text(pages, L"Export", L"_export_folder_default"), L"0");
    EXPECT_EQ(Text(pages, L"Fixing", L"_fixing_fill_holes_grid"), L"0.5");
    EXPECT_FALSE(Enabled(pages, L"Fixing", L"_fixing_stitch"));

    const std::wstring manual = pages.Set(L"Fixing")->BySuffix(L"_fixing_manual")->key;
    ASSERT_TRUE(pages.SetParameter(L"Fixing", manual, L"1"));
    EXPECT_EQ(Text(pages, L"Fixing", L"_fixing_automatic"), L"0");
    EXPECT_TRUE(Enabled(pages, L"Fixing", L"_fixing_stitch"));
    EXPECT_TRUE(prefs.Get<bool>(L"automatic")); // not stored before the save

    pages.SaveSettings();
    EXPECT_FALSE(prefs.Get<bool>(L"automatic"));
    EXPECT_EQ(prefs.Get<std::wstring>(L"unit_type"), L"inch");
    EXPECT_EQ(prefs.Get<int32_t>(L"export_folder"), 1);
    EXPECT_FLOAT_EQ(prefs.Get<float>(L"grid_global"), 0.5f);

    // A fresh load, as a reopened dialog makes, starts from what is stored.
    ParameterPages again;
    again.LoadSettings();
    EXPECT_EQ(Text(again, L"Fixing", L"_fixing_manual"), L"1");
}

TEST(ParameterPages, EditsThatAreNoNumbersOrOnNoPageAreRefused)
{
    Stored prefs;
    ParameterPages pages;
    pages.LoadSettings();
    const std::wstring limit = pages.Set(L"Export")->BySuffix(L"_export_abort_import_after")->key;
    const std::wstring grid = pages.Set(L"Fixing")->BySuffix(L"_fixing_fill_holes_grid")->key;
    struct Case {
        const wchar_t* page;
        std::wstring key;
        const wchar_t* text;
        bool accepted;
    } cases[] = {
        {L"Export", limit, L"1200", true}, {L"Export", limit, L"12x", false}, {L"Export", limit, L"", false},
        {L"Fixing", grid, L"0.25", true},  {L"Fixing", grid, L"abc", false},  {L"Nowhere", grid, L"1", false},
        {L"Fixing", L"{none}_x", L"1", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pages.SetParameter(c.page, c.key, c.text), c.accepted) << std::string(c.text, c.text + wcslen(c.text));
    EXPECT_EQ(Text(pages, L"Export", L"_export_abort_import_after"), L"1200");
    EXPECT_EQ(Text(pages, L"Fixing", L"_fixing_fill_holes_grid"), L"0.25");
}

namespace {
// A wrapper without windows: the arrangement only reads and sets its rectangle.
class Plain : public ControlWrapper::UIWidget {
public:
    Plain(int height) : UIWidget(nullptr, kBoolean, L"k", L"", L"") { rectangle = CRect(0, 0, 50, height); }
    void Layout() override { ++layouts; }
    void Refresh() override {}
    void Create() override {}
    void Show(bool) override {}
    void Enable(bool) override {}
    int layouts = 0;
};
} // namespace

TEST(ParameterControls, GroupsGrowAndColumnsStackAtOneFifthSpacing)
{
    ControlWrapper::MFCWidgetCompound group(nullptr, kGroup, L"g", L"", L"");
    group.rectangle = CRect(0, 0, 0, 40);
    group.Grow(CSize(100, 20));
    group.Grow(CSize(80, 20));
    EXPECT_EQ(group.rectangle.right, 160);
    EXPECT_EQ(group.rectangle.bottom, 80);

    Plain a(20), b(20), c(20);
    ControlWrapper::ArrangeWidgets({&a, &b, &c}, CPoint(10, 20), CRect(0, 0, 0, 0));
    EXPECT_EQ(a.rectangle.top, 20);
    EXPECT_EQ(b.rectangle.top, 44);
    EXPECT_EQ(c.rectangle.top, 68);
    EXPECT_EQ(c.rectangle.left, 10);
    EXPECT_EQ(c.layouts, 1);

    const UINT first = ControlWrapper::NextControlId();
    EXPECT_GE(first, 1000u);
    EXPECT_EQ(ControlWrapper::NextControlId(), first + 1);
}

TEST(ParameterControls, LengthsShowThreeDecimalsInMillimetresAndFourInInches)
{
    struct Case {
        int32_t kind;
        const wchar_t* value;
        bool inch;
        const wchar_t* shown;
    } cases[] = {
        {kLength, L"0.123456", false, L"0.123"}, {kLength, L"0.123456", true, L"0.1234"},
        {kLength, L"0,123456", false, L"0,123"}, {kLength, L"12", false, L"12"},
        {kReal, L"0.123456", false, L"0.123456"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ControlWrapper::MFCWidgetTextEdit::Shown(c.kind, c.value, c.inch), c.shown);
}
