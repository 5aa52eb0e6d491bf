// "Nesting" with "Packing" and "Brimfold": defaults, the sub-chapters' order, the unit's
// value of the dual lengths, and a saved set that reads back and that xmllint accepts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <variant>

#include "common/MUserUnit.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/CodePage.h"
#include "ui/preferences/CPreferencesRP.h"
#include "ui/preferences/chapters/NestingChapters.h"

namespace {

using Value = CorvanCore::PreferenceValue;

struct Row {
    const wchar_t* chapter;
    const wchar_t* tag;
    Value byDefault; // the millimetre value of a dual element
    Value changed;
};

const Row kRows[] = {
    {L"Nesting/Packing", L"distance_between_parts", 10.0f, 3.5f},
    {L"Nesting/Packing", L"distance_between_parts_enlarged", 10.0f, 4.5f},
    {L"Nesting/Packing", L"distance_to_container", 10.0f, 5.5f},
    {L"Nesting/Packing", L"solving_speed", int32_t(1), int32_t(3)},
    {L"Nesting/Packing", L"interlocking_check", true, false},
    {L"Nesting/Packing", L"m_zmin_on_layer", false, true},
    {L"Nesting/Packing", L"all_or_selected", int32_t(1), int32_t(0)},
    {L"Nesting/Packing", L"priority", false, true},
    {L"Nesting/Packing", L"solution_mode", int32_t(1), int32_t(2)},
    {L"Nesting/Packing", L"freedom", int32_t(1), int32_t(4)},
    {L"Nesting/Packing", L"use_current_config", false, true},
    {L"Nesting/Packing", L"use_enlarged_border", false, true},
    {L"Nesting/Packing", L"container_height", -1.0, 120.25},
    {L"Nesting/Packing", L"skip_parts_automatically", true, false},
    {L"Nesting/Packing", L"end_nesting_automatically", true, false},
    {L"Nesting/Packing", L"use_custom_layer_thickness", false, true},
    {L"Nesting/Packing", L"custom_layer_thickness", 0.125f, 0.05f},
    {L"Nesting/Brimfold", L"current_profile", std::wstring(), std::wstring(L"Dense <fine> & quick")},
    {L"Nesting/Brimfold", L"is_profile_modified", false, true},
};

std::wstring Name(const Row& r) { return std::wstring(r.chapter) + L"/" + r.tag; }

} // namespace

TEST(NestingChapters, PackingThenBrimfoldWithTheirDefaults)
{
    CPreferencesRP root;
    auto* nesting = dynamic_cast<CPreferencesChapterRP*>(root.FindChapterPath(L"Nesting"));
    ASSERT_NE(nesting, nullptr);
    EXPECT_TRUE(nesting->GetElements().empty());
    ASSERT_EQ(nesting->GetOwnedChapters().size(), 2u);
    EXPECT_EQ(nesting->GetOwnedChapters()[0]->GetTag(), L"Packing");
    EXPECT_EQ(nesting->GetOwnedChapters()[1]->GetTag(), L"Brimfold");
    for (const Row& r : kRows) {
        const std::optional<Value> v = root.FindValue(r.chapter, r.tag);
        ASSERT_TRUE(v.has_value()) << hvn::win::WideToUtf8(Name(r));
        EXPECT_EQ(*v, r.byDefault) << hvn::win::WideToUtf8(Name(r));
    }
    // The lengths answer in the user's unit.
    MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_INCH);
    EXPECT_EQ(root.Get<float>(L"Nesting/Packing", L"distance_to_container", 0.0f), 0.4f);
    MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_MM);
}

TEST(NestingChapters, ChangedValuesComeBackFromTheSavedSet)
{
    testsupport::TempFolder folder("prefs-nesting-");
    {
        CPreferencesRP root;
        for (const Row& r : kRows)
            ASSERT_TRUE(root.SetValue(r.chapter, r.tag, r.changed)) << hvn::win::WideToUtf8(Name(r));
        ASSERT_TRUE(root.Save(folder.WFile("set.xml")));
    }
    if (std::system("command -v xmllint >/dev/null 2>&1") == 0)
        EXPECT_EQ(std::system(("xmllint --noout '" + folder.File("set.xml") + "'").c_str()), 0);
    CPreferencesRP back;
    ASSERT_TRUE(back.Load(folder.WFile("set.xml")));
    for (const Row& r : kRows)
        EXPECT_EQ(back.FindValue(r.chapter, r.tag), std::optional<Value>(r.changed)) << hvn::win::WideToUtf8(Name(r));
}
