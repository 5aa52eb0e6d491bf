#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>

#include "exchange/batch/BatchParameters.h"

using namespace BatchImport::Corvan;

namespace {

// The full key of a suffix in the set.
std::wstring KeyOf(const ParametersSet& set, const std::wstring& suffix)
{
    for (const auto& p : set.parameters) {
        if (p->key.size() >= suffix.size() && p->key.compare(p->key.size() - suffix.size(), suffix.size(), suffix) == 0)
            return p->key;
        if (auto* group = dynamic_cast<CompoundParameter*>(p.get()))
            for (const auto& c : group->children)
                if (c->key.compare(c->key.size() - suffix.size(), suffix.size(), suffix) == 0)
                    return c->key;
    }
    return L"missing" + suffix;
}

bool Enabled(const ParametersSet& set, const std::wstring& suffix)
{
    const IParameter* p = set.Find(KeyOf(set, suffix));
    EXPECT_NE(p, nullptr) << std::string(suffix.begin(), suffix.end());
    return p && p->enabled;
}

} // namespace

TEST(BatchParameters, AutomaticFixingDisablesEveryManualControlUntilManualIsChosen)
{
    FixingParametersSet set;
    set.Build();
    const wchar_t* manualControls[] = {L"_fixing_manual_normal",
                                       L"_fixing_stitch",
                                       L"_enable_fill_holes",
                                       L"_fixing_fill_holes",
                                       L"_fixing_fill_holes_conditional",
                                       L"_fixing_fill_holes_planar",
                                       L"_fixing_fill_holes_free_form",
                                       L"_fixing_fill_holes_grid",
                                       L"_fixing_unify",
                                       L"_fixing_sharp_triangles",
                                       L"_fixing_remove_noise_shell"};
    for (const wchar_t* suffix : manualControls)
        EXPECT_FALSE(Enabled(set, suffix)) << std::string(suffix, suffix + wcslen(suffix));
    EXPECT_TRUE(Enabled(set, L"_fixing_automatic"));
    EXPECT_TRUE(Enabled(set, L"_fixing_manual"));

    set.SetText(Keys::kFixingManual, L"1");
    EXPECT_EQ(set.GetText(Keys::kFixingAutomatic), L"0");
    EXPECT_EQ(set.changedKey, Keys::kFixingManual);
    EXPECT_TRUE(Enabled(set, L"_fixing_fill_holes"));
    EXPECT_FALSE(Enabled(set, L"_fixing_fill_holes_grid")) << "planar filling has no grid";
    set.SetText(Keys::kFillHolesFreeForm, L"1");
    EXPECT_EQ(set.GetText(KeyOf(set, L"_fixing_fill_holes_planar")), L"0");
    EXPECT_TRUE(Enabled(set, L"_fixing_fill_holes_grid"));
    // Hole filling off greys its whole group again.
    set.SetBool(KeyOf(set, L"_enable_fill_holes"), false);
    EXPECT_FALSE(Enabled(set, L"_fixing_fill_holes_grid"));
}

TEST(BatchParameters, OptionPairsExcludeEachOtherThroughTheChangedKey)
{
    STLParametersSet stl;
    stl.Build();
    stl.SetText(Keys::kStlUnitsInch, L"1");
    EXPECT_EQ(stl.GetText(Keys::kStlUnitsMm), L"0");
    // Any text but exactly "1" counts as off for the partner.
    stl.SetText(Keys::kStlUnitsMm, L"word");
    EXPECT_EQ(stl.GetText(Keys::kStlUnitsInch), L"1");
    stl.SetBool(KeyOf(stl, L"_stl_enable_mm_to_inch"), false);
    EXPECT_FALSE(Enabled(stl, L"_stl_mm_max_size"));
    EXPECT_TRUE(Enabled(stl, L"_stl_inch_min_size"));

    ExportParametersSet out;
    out.Build();
    EXPECT_FALSE(Enabled(out, L"_export_folder_manual"));
    EXPECT_FALSE(Enabled(out, L"_export_log_existing_files_rename"));
    out.SetText(KeyOf(out, L"_export_save_part_stl"), L"1");
    EXPECT_EQ(out.GetText(KeyOf(out, L"_export_save_part_corvan")), L"0");
    out.SetBool(KeyOf(out, L"_export_folder_default"), false);
    EXPECT_TRUE(Enabled(out, L"_export_folder_manual"));
    // An unknown key changes nothing, not even the changed key.
    out.SetText(L"{nothing}", L"1");
    EXPECT_EQ(out.changedKey, KeyOf(out, L"_export_folder_default"));
    EXPECT_EQ(out.GetText(L"{nothing}"), L"");
}

TEST(BatchParameters, TypedAccessSaturatesConvertsAndRefuses)
{
    ExportParametersSet set;
    set.Build();
    const std::wstring key = Keys::kAbortImportAfter;
    const struct {
        const wchar_t* text;
        int32_t value;
    } ints[] = {{L"5000000", 5000000},
                {L"99999999999", INT32_MAX},
                {L"-99999999999", INT32_MIN},
                {L"", INT32_MAX},
                {L"-2147483648", INT32_MIN},
                {L"12x", INT32_MAX},
                {L"-", INT32_MIN},
                {L"+7", 7}};
    for (const auto& c : ints) {
        set.SetText(key, c.text);
        EXPECT_EQ(set.GetInt(key), c.value) << std::string(c.text, c.text + wcslen(c.text));
    }
    set.SetFloat(key, 0.1f);
    EXPECT_EQ(set.GetText(key), L"0.100000001");
    set.SetFloat(key, 40.0f);
    EXPECT_EQ(set.GetText(key), L"40");
    EXPECT_DOUBLE_EQ(set.GetDouble(key), 40.0);
    for (const wchar_t* truth : {L"1", L"+1"}) {
        set.SetText(key, truth);
        EXPECT_TRUE(set.GetBool(key));
    }
    set.SetText(key, L"-0");
    EXPECT_FALSE(set.GetBool(key));
    set.SetText(key, L"2");
    EXPECT_THROW(set.GetBool(key), std::invalid_argument);
    set.SetText(key, L"1.5mm");
    EXPECT_THROW(set.GetDouble(key), std::invalid_argument);

    // A group has no value; a simple parameter no children; nothing is appended as null.
    const std::wstring group = KeyOf(set, L"_export_save_part");
    EXPECT_THROW(set.GetText(group), IParameter::CorvanParameterLogicException);
    SimpleParameter simple(L"k", BatchImport::kBoolean, L"");
    EXPECT_THROW(simple.AddParameter(L"a", BatchImport::kBoolean, L"", L"1"),
                 IParameter::CorvanParameterLogicException);
    try {
        set.Append(nullptr);
        FAIL() << "a null parameter was taken";
    } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(), "Null pointer in 'push_back()'");
    }
}
