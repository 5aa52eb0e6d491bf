// The chapter "CorvanLite" of the simplified front ends: its sub-chapters with every default,
// a set without it, the millimetre and inch pairs and their saved text, reset.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "platform/win/CodePage.h"
#include "ui/preferences/chapters/EditionChapters.h"
#include "ui/preferences/tests/PreferenceTestRoot.h"

namespace {

// The tests compare the simplified front ends' preferences with a table of expected defaults, in
// text form so that one table can cover numbers, switches, colours, strings and unit pairs.
// ExpectEditionDefaults walks that table, finds each element by sub-chapter and tag, and has
// EditionTextOf turn its value into text. The chapter is reached through a global lookup, so a
// test has to create its TestRoot before asking for it. The current user unit is shared state too,
// and the pair test switches it only within a scope.
std::wstring EditionTextOf(CPreferenceElement* e)
{
    if (auto* pair = dynamic_cast<CPreferencesElementPairRP*>(e))
        return pair->PairText();
    if (auto* v = dynamic_cast<CPreferencesElementSimpleRP<bool>*>(e))
        return preferencetext::ToText(v->GetValue());
    if (auto* v = dynamic_cast<CPreferencesElementSimpleRP<int32_t>*>(e))
        return preferencetext::ToText(v->GetValue());
    if (auto* v = dynamic_cast<CPreferencesElementSimpleRP<float>*>(e))
        return preferencetext::ToText(v->GetValue());
    if (auto* v = dynamic_cast<CPreferencesElementSimpleRP<MColor>*>(e))
        return preferencetext::ToText(v->GetValue());
    if (auto* v = dynamic_cast<CPreferencesElementSimpleRP<std::wstring>*>(e))
        return v->GetValue();
    // This text matches no table row, so an element of a type not handled above fails its
    // comparison under its own tag.
    return L"<unknown element type>";
}

struct EditionDefault {
    const wchar_t* chapter;
    const wchar_t* tag;
    const wchar_t* text;
};

const EditionDefault kEditionDefaults[] = {
    {L"Tools", L"translate_x", L"0 0"},
    {L"Tools", L"translate_y", L"0 0"},
    {L"Tools", L"translate_z", L"0 0"},
    {L"Tools", L"rotate_x", L"0 0"},
    {L"Tools", L"rotate_y", L"0 0"},
    {L"Tools", L"rotate_z", L"0 0"},
    {L"Tools", L"rescale_factor", L"1.000000"},
    {L"Tools", L"polylinecut_rounding", L"false"},
    {L"Tools", L"polylinecut_rounding_value", L"2.000000"},
    {L"Tools", L"polylinecut_clearance", L"false"},
    {L"Tools", L"polylinecut_clearance_value", L"0.100000"},
    {L"Tools", L"teethcut_type", L"0"},
    {L"Tools", L"teethcut_rounded", L"false"},
    {L"Tools", L"teethcut_clearance", L"true"},
    {L"Tools", L"teethcut_clearance_value", L"0.100000"},
    {L"Tools", L"offset_type", L"0"},
    {L"Tools", L"offset_distance", L"0.1 0.004"},
    {L"Tools", L"hollow_type", L"1"},
    {L"Tools", L"hollow_thickness", L"1.5 0.06"},
    {L"PreparePlatform", L"duplicate_copies_number", L"1"},
    {L"Preferences_Kyvern", L"model_material", L"-1"},
    {L"Preferences_Kyvern", L"build_style", L"0"},
    {L"Preferences_Kyvern", L"support_style", L"0"},
    {L"Preferences_Kyvern", L"surface_quality", L"0"},
    {L"Preferences_Kyvern", L"folder", L""},
    {L"Preferences_Kyvern", L"file_name", L"Tray"},
    {L"Preferences_Kyvern", L"is_save_corvan_file", L"false"},
    {L"Preferences_Kyvern", L"m_show_merge_warning", L"true"},
    {L"Preferences_Kyvern", L"allow_flipping", L"false"},
    {L"Preferences_Kyvern", L"allow_rotation", L"false"},
    {L"Preferences_Kyvern", L"color_kyvern_platform1", L"0.600000 0.600000 0.300000 1.000000"},
    {L"Preferences_Kyvern", L"color_kyvern_platform2", L"0.900000 0.900000 0.300000 1.000000"},
    {L"Preferences_Kyvern", L"color_sq_glossy", L"0.000000 1.000000 0.000000 1.000000"},
    {L"Preferences_Kyvern", L"color_sq_matte", L"0.726000 1.000000 0.726000 1.000000"},
    {L"Preferences_Kyvern", L"color_reposition", L"1.000000 0.000000 0.000000 1.000000"},
    {L"Preferences_Kyvern", L"color_fixed", L"0.500000 0.000000 0.500000 1.000000"},
    {L"Preferences_Kyvern", L"color_nested", L"0.100000 0.700000 0.800000 1.000000"},
};

CPreferencesRPCorvanLite& EditionChapter()
{
    CPreferencesRPCorvanLite* chapter = CurrentEditionPreferences();
    // The function returns a reference and cannot pass a null on. The exception ends the test with
    // a readable message instead of a crash.
    if (!chapter)
        throw std::logic_error("the root has no CorvanLite chapter");
    return *chapter;
}

void ExpectEditionDefaults(const CPreferencesRPCorvanLite& lite)
{
    size_t elements = 0;
    // The casts give the three pointers one common type, which a braced list in a range-for needs.
    for (const auto* sub : {static_cast<const CPreferencesChapterRP*>(lite.tools),
                            static_cast<const CPreferencesChapterRP*>(lite.preparePlatform),
                            static_cast<const CPreferencesChapterRP*>(lite.kyvern)})
        elements += sub->GetElements().size();
    EXPECT_EQ(lite.GetChapters().size(), 3u);
    // The count catches an element that has no row, while the loop below catches a row that has no
    // element.
    EXPECT_EQ(elements, std::size(kEditionDefaults));
    for (const EditionDefault& d : kEditionDefaults) {
        CPreferenceChapter* sub = lite.FindChapter(d.chapter);
        // A failed assertion leaves this helper only, skipping the remaining rows; the calling
        // test goes on.
        ASSERT_NE(sub, nullptr) << hvn::win::WideToUtf8(d.chapter);
        CPreferenceElement* e = sub->FindElement(d.tag);
        ASSERT_NE(e, nullptr) << hvn::win::WideToUtf8(d.tag);
        EXPECT_EQ(EditionTextOf(e), d.text) << hvn::win::WideToUtf8(d.tag);
    }
}

// The unit lives in a singleton, so it has to be put back even when an assertion leaves the scope
// early. The destructor sets millimetres, not the unit found before.
struct InchesForTest {
    InchesForTest() { MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_INCH); }
    ~InchesForTest() { MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_MM); }
};

std::string ReadWhole(const std::string& file)
{
    // Binary mode keeps the zero bytes and line ends of the UTF-16 file as they are, so a search
    // by bytes works.
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A set is saved as UTF-16LE: the bytes of an ASCII text in it.
std::string Utf16Bytes(const char* text)
{
    std::string out;
    for (const char* c = text; *c; ++c) {
        // Low byte first, then a zero high byte: "<o" becomes 3C 00 6F 00. This holds only for
        // characters below 128.
        out += *c;
        out += '\0';
    }
    return out;
}

} // namespace

TEST(EditionChapters, AFreshRootAndASetWithoutTheChapterHoldEveryDefault)
{
    preferencestest::TestRoot test{"edition-prefs-"};
    ExpectEditionDefaults(EditionChapter());
    const std::string file = test.folder.File("no-lite.xml");
    // The stream is a temporary and closes at the end of the statement, so Load sees the whole
    // file.
    std::ofstream(file) << "<?xml version=\"1.0\"?><preferences><View></View></preferences>";
    ASSERT_TRUE(test.root->Load(hvn::win::Utf8ToWide(file)));
    // The chapter is looked up again after the load and not kept in a reference from before it.
    ExpectEditionDefaults(EditionChapter());
    // Reads the value through the typed member, where the table check went through the tag.
    EXPECT_EQ(EditionChapter().kyvern->modelMaterial->GetValue(), -1);
}

TEST(EditionChapters, PairsReadAndWriteTheCurrentUnitsEntryAndSaveBoth)
{
    preferencestest::TestRoot test{"edition-prefs-"};
    const std::string file = test.folder.File("lite.xml");
    {
        InchesForTest inches;
        CPreferencesElementPairRP* offset = EditionChapter().tools->offsetDistance;
        EXPECT_FLOAT_EQ(offset->GetCurrent(), 0.004f);
        // GetCurrent gives a writable reference to the entry of the current unit. With inches set,
        // this changes entry 1 from 0.004 to 0.01 and leaves the millimetre entry at 0.1.
        offset->GetCurrent() = 0.01f;
        EXPECT_FLOAT_EQ(offset->GetValue(0), 0.1f);
        // Saved while inches are still current, to show that the file gets both entries and not
        // just the one in use.
        ASSERT_TRUE(test.root->Save(hvn::win::Utf8ToWide(file)));
    }
    EXPECT_NE(ReadWhole(file).find(Utf16Bytes("<offset_distance>0.1 0.01</offset_distance>")), std::string::npos);

    // Read back, and a text with an unreadable second number.
    EditionChapter().ResetToDefaults();
    // The reset before this put the inch entry back to 0.004, so the 0.01 below can only come from
    // the file.
    ASSERT_TRUE(test.root->Load(hvn::win::Utf8ToWide(file)));
    EXPECT_FLOAT_EQ(EditionChapter().tools->offsetDistance->GetValue(1), 0.01f);
    // Load still reports success when the second number cannot be read. That entry becomes 0 and
    // does not keep its default of 0.06.
    ASSERT_TRUE(EditionChapter().tools->hollowThickness->Load(L"2.5 x"));
    EXPECT_FLOAT_EQ(EditionChapter().tools->hollowThickness->GetValue(0), 2.5f);
    EXPECT_FLOAT_EQ(EditionChapter().tools->hollowThickness->GetValue(1), 0.0f);
}

TEST(EditionChapters, ResetBringsBackEveryDefault)
{
    preferencestest::TestRoot test{"edition-prefs-"};
    CPreferencesRPCorvanLite& lite = EditionChapter();
    // Both entries of the pair are changed, since a reset that restored only the current unit's
    // entry would otherwise go unnoticed.
    lite.tools->hollowThickness->SetValue(0, 3.0f);
    lite.tools->hollowThickness->SetValue(1, 0.2f);
    lite.tools->teethCutClearance->SetValue(false);
    lite.preparePlatform->duplicateCopies->SetValue(5);
    lite.kyvern->fileName->SetValue(L"Job");
    // No default colour in the table has these channels, alpha included, so each colour has to be
    // restored by the reset to pass.
    for (auto* colour : lite.kyvern->colours)
        colour->SetValue(MColor(0.25f, 0.5f, 0.75f, 0.5f));
    lite.ResetToDefaults();
    // The same reference is checked after the reset, which therefore has to restore the values in
    // place.
    ExpectEditionDefaults(lite);
}
