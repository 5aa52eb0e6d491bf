#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <memory>
#include <string>

#include "common/MUserUnit.h"
#include "model/scene/IPreferences.h"
#include "ui/preferences/CPreferencesRP.h"

using namespace CorvanCore;

TEST(PreferenceElements, TextForms)
{
    using namespace preferencetext;
    EXPECT_EQ(ToText(true), L"true");
    EXPECT_EQ(ToText(int32_t(-12)), L"-12");
    EXPECT_EQ(ToText(uint32_t(4000000000u)), L"4000000000");
    EXPECT_EQ(ToText(0.5f), L"0.500000");
    EXPECT_EQ(ToText(100.0), L"100.000000");
    const struct {
        const wchar_t* text;
        bool b;
        int32_t i;
        double d;
    } rows[] = {
        {L"true", true, 0, 0},       {L"false", false, 0, 0},   {L"12abc", true, 12, 12},
        {L"  -3.5e1x", true, -3, -35}, {L"TRUE", false, 0, 0},  {L"", false, 0, 0},
        {L"0", false, 0, 0},         {L"99999999999", true, 2147483647, 99999999999.0},
    };
    for (const auto& r : rows) {
        bool b = !r.b;
        int32_t i = 7;
        double d = 7;
        FromText(r.text, b);
        FromText(r.text, i);
        FromText(r.text, d);
        EXPECT_EQ(b, r.b) << r.text;
        EXPECT_EQ(i, r.i) << r.text;
        EXPECT_DOUBLE_EQ(d, r.d) << r.text;
    }
    uint32_t u = 1;
    FromText(L"-1", u);
    EXPECT_EQ(u, 0u);

    // A dual element: the second value from just behind the first blank.
    CPreferenceElementDual<int32_t> dual(L"d", 0, 0);
    dual.Load(L"20000 20320");
    EXPECT_EQ(dual.GetValue(0), 20000);
    EXPECT_EQ(dual.GetValue(1), 20320);
    dual.Load(L"5");
    EXPECT_EQ(dual.GetValue(1), 5);
}

TEST(CPreferencesRP, TypedElementsByChapterAndName)
{
    EXPECT_EQ(IPreferences::GetInstance(), nullptr);
    std::unique_ptr<CPreferencesRP> root(CPreferencesRP::GetInstance());
    EXPECT_EQ(IPreferences::GetInstance(), root.get());
    EXPECT_EQ(CPreferencesRP::GetInstance(), root.get());

    auto history = std::make_unique<CPreferencesChapterRP>(L"History");
    history->AddElement<CPreferencesElementSimpleRP<bool>>(true, L"enable_history");
    auto cad = std::make_unique<CPreferencesChapterRP>(L"CAD_Operations");
    auto plane = std::make_unique<CPreferencesChapterRP>(L"Plane_Selection");
    plane->AddElement<CPreferencesElementSimpleRP<float>>(10.0f, L"angle_deviation");
    plane->AddElement<CPreferencesElementDualRP<float>>(10.0f, 0.394f, L"surface_tolerance");
    cad->AddChapter(std::move(plane));
    root->AddChapter(std::move(history));
    root->AddChapter(std::move(cad));

    EXPECT_TRUE(GetPreference<bool>(L"History", L"enable_history", false));
    EXPECT_FLOAT_EQ(GetPreference<float>(L"CAD_Operations/Plane_Selection", L"angle_deviation", 0), 10.0f);
    EXPECT_FLOAT_EQ(GetPreference<float>(L"CAD_Operations/Plane_Selection", L"surface_tolerance", 0), 10.0f);
    MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_INCH);
    EXPECT_FLOAT_EQ(GetPreference<float>(L"CAD_Operations/Plane_Selection", L"surface_tolerance", 0), 0.394f);
    MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_MM);
    // Missing chapters, elements and other types give the caller's default.
    EXPECT_EQ(GetPreference<int32_t>(L"History", L"enable_history", 3), 3);
    EXPECT_EQ(GetPreference<int32_t>(L"History/None", L"x", 4), 4);
    EXPECT_EQ(GetPreference<int32_t>(L"", L"enable_history", 5), 5);

    EXPECT_TRUE(root->SetValue(L"History", L"enable_history", PreferenceValue(false)));
    EXPECT_FALSE(root->SetValue(L"History", L"enable_history", PreferenceValue(int32_t(1))));
    EXPECT_FALSE(GetPreference<bool>(L"History", L"enable_history", true));

    // The file keeps values; a reset brings the defaults back, a load the file's.
    char dir[] = "/tmp/corvan-prefs-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string file = std::string(dir) + "/mpf_test.xml";
    const std::wstring path(file.begin(), file.end());
    ASSERT_TRUE(root->Save(path));
    root->ResetToDefaults();
    EXPECT_TRUE(GetPreference<bool>(L"History", L"enable_history", false));
    ASSERT_TRUE(root->Load(path));
    EXPECT_FALSE(GetPreference<bool>(L"History", L"enable_history", true));
    std::remove(file.c_str());
    ::rmdir(dir);

    root.reset();
    EXPECT_EQ(IPreferences::GetInstance(), nullptr);
}
