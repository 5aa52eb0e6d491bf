// The fixture module's chapters: their defaults with no set read, the parts' height worked out
// from the user unit, the registry mirrors and sets saved under the former colour tags.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "base/settings/COXRegistry.h"
#include "common/MUserUnit.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/CodePage.h"
#include "platform/win/files/Registry.h"
#include "ui/preferences/CPreferencesRP.h"
#include "ui/preferences/chapters/HoldrexChapters.h"

namespace {

// Path of the chapter that holds the fixture colours, with the names of the nested chapters joined
// by slashes as Get and FindChapterPath take them.
const wchar_t* const kFixtureColours = L"Visualisation/Colors/Holdrex_Fit";

// The user unit for a scope, millimetres again after it.
class UserUnit {
public:
    // The unit is held by one shared instance, so the change reaches every chapter in the process
    // and not just the test's own root.
    explicit UserUnit(MUserUnit::UNIT_TYPE unit) { MUserUnit::GetInstance().SetUnit(unit); }
    // Sets millimetres outright instead of the unit found before, so a scope nested in an inch
    // scope would leave millimetres behind.
    ~UserUnit() { MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_MM); }
};

// Binary mode writes the bytes exactly as given, with no change to line ends.
void WriteUtf8(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

TEST(HoldrexChapters, WithoutASetTheyHoldTheirDefaults)
{
    CPreferencesRP root;
    // Read below with -7 as the fallback. No row expects -7, so a misspelt chapter or tag cannot
    // pass as a default; -1 would not do, since beam_type really holds it.
    const struct {
        const wchar_t* chapter;
        const wchar_t* tag;
        int32_t value;
    } ints[] = {{L"Holdrex_Fit/General", L"grid_spacing", 250000},
                {L"Holdrex_Fit/General", L"default_z_pos_parts", 500000},
                {L"Holdrex_Fit/General", L"reference_point_z", 0},
                {L"Holdrex_Fit/Base_Plates", L"orientation", 0},
                {L"Holdrex_Fit/Fixtures", L"contact_type", 1},
                {L"Holdrex_Fit/Fixtures", L"contact_dx", 200000},
                {L"Holdrex_Fit/Fixtures", L"contact_cylinder_tolerance", 100},
                {L"Holdrex_Fit/Fixtures", L"contact_undercut_orientation", 4},
                {L"Holdrex_Fit/Fixtures", L"hollow_starting_from", 90000},
                {L"Holdrex_Fit/Fixtures", L"base_ovr_height", 20000},
                {L"Holdrex_Fit/Fixtures", L"base_orientation", 4},
                {L"Holdrex_Fit/Base", L"caps_diameter", 124500},
                {L"Holdrex_Fit/Base", L"screw_head_height", 200000},
                {L"Holdrex_Fit/Label", L"depth", 5000},
                {L"Holdrex_Fit/Beams", L"beam_type", -1},
                {L"Holdrex_Fit/Beams", L"beam_size_z", 500000}};
    for (const auto& row : ints)
        EXPECT_EQ(root.Get<int32_t>(row.chapter, row.tag, -7), row.value) << hvn::win::WideToUtf8(row.tag);
    // The fallback of each call is the opposite of the expected value, so the answer has to come
    // from the element itself.
    EXPECT_TRUE(root.Get<bool>(L"Holdrex_Fit/Fixtures", L"hollow_extend_shaft", false));
    EXPECT_FALSE(root.Get<bool>(L"Holdrex_Fit/Base", L"screw_remove", true));
    EXPECT_EQ(root.Get<std::wstring>(L"Holdrex_Fit/Label", L"base_project_label_default", L""), L"Holdrex");
    EXPECT_EQ(root.Get<std::wstring>(L"Holdrex_Fit/Beams", L"beam_name", L""), L"Beam");
    EXPECT_EQ(root.Get<MColor>(L"Holdrex_Fit/Fixtures", L"global_color", MColor()), MColor(0.4f, 0.4f, 0.59f, 1.0f));
    EXPECT_EQ(root.Get<MColor>(kFixtureColours, L"holdrex_fit_base_plates", MColor()),
              MColor(0.75f, 0.75f, 0.5f, 1.0f));
    // The label font survives a reset as it was built.
    auto* font = dynamic_cast<CPreferencesElementSimpleRP<MFontMillimeters>*>(
        root.FindChapterPath(L"Holdrex_Fit/Label")->FindElement(L"logfont"));
    // The cast gives null if the tag is missing or holds another type, and everything below
    // dereferences the pointer.
    ASSERT_NE(font, nullptr);
    root.ResetToDefaults();
    const LOGFONTW lf = font->GetValue().GetLogFont();
    EXPECT_EQ(std::wstring(lf.lfFaceName), L"Verdana");
    EXPECT_EQ(lf.lfHeight, -16);
    // 400 is the normal weight in GDI, and the character set 1 below is the default one.
    EXPECT_EQ(lf.lfWeight, 400);
    EXPECT_EQ(lf.lfCharSet, 1);
    EXPECT_EQ(font->GetValue().GetSize(), -1.0f);
}

TEST(HoldrexChapters, ResettingTheGeneralChapterTakesTheUnitInForce)
{
    // Inches come first so that the millimetre row runs last and leaves 500000 for the check after
    // the loop.
    const struct {
        MUserUnit::UNIT_TYPE unit;
        int32_t height;
    } cases[] = {{MUserUnit::UNIT_INCH, 508000}, {MUserUnit::UNIT_MM, 500000}};
    CPreferencesRP root;
    auto* general = dynamic_cast<CPreferencesRPHoldrexGeneral*>(root.FindChapterPath(L"Holdrex_Fit/General"));
    ASSERT_NE(general, nullptr);
    for (const auto& c : cases) {
        UserUnit unit(c.unit);
        // 1 is neither of the expected heights, so the value found afterwards must come from the
        // reset.
        general->defaultZPosParts->SetValue(1);
        general->ResetToDefaults();
        EXPECT_EQ(general->defaultZPosParts->GetValue(), c.height) << c.height;
        // The reset renews the element's default along with its value; both follow the unit in
        // force at that moment.
        EXPECT_EQ(general->defaultZPosParts->GetDefault(), c.height) << c.height;
    }
    // A unit change alone leaves the value as it is.
    UserUnit inches(MUserUnit::UNIT_INCH);
    // Inches are in force again, yet the height from the millimetre row stays until the next
    // reset.
    EXPECT_EQ(general->defaultZPosParts->GetValue(), 500000);
}

TEST(HoldrexChapters, GridSpacingAndColoursComeFromTheRegistry)
{
    testsupport::TempFolder folder("prefs-holdrex-");
    std::filesystem::create_directories(folder.File("registry"));
    hvn::win::SetRegistryFolder(folder.File("registry"));
    {
        // A scope of its own, so that the writing registry object is gone before the chapters read
        // the values back.
        COXRegistry reg;
        ASSERT_TRUE(reg.Connect(HKEY_CURRENT_USER));
        ASSERT_TRUE(reg.CheckAndOpenKeyForWrite(L"SOFTWARE\\Harrowgrove\\CorvanV\\Holdrex\\Global"));
        // Numbers are stored as text here and come back as integers: "300000" is read as a grid
        // spacing of 300000.
        ASSERT_TRUE(reg.SetStringValue(L"GridSpacing", L"300000"));
        reg.CloseKey();
        ASSERT_TRUE(reg.CheckAndOpenKeyForWrite(L"SOFTWARE\\Harrowgrove\\CorvanV\\Colors\\Holdrex colors"));
        // A colour is four numbers separated by blanks, in the order of MColor's arguments, so
        // "0.25 0.5 1 1" becomes MColor(0.25f, 0.5f, 1.0f, 1.0f).
        ASSERT_TRUE(reg.SetStringValue(L"Beams", L"0.25 0.5 1 1"));
        ASSERT_TRUE(reg.SetStringValue(L"Preview", L"0 0 1 0.5"));
    }
    CPreferencesRP root;
    COXRegistry registry;
    ASSERT_TRUE(registry.Connect(HKEY_CURRENT_USER));
    // Only the two top chapters are asked to read. They pass the call down, which is how General
    // and Colors/Holdrex_Fit get their values.
    for (const wchar_t* chapter : {L"Holdrex_Fit", L"Visualisation"})
        dynamic_cast<CPreferencesChapterRP*>(root.FindChapterPath(chapter))->ReadFromRegistry(registry);
    // The key store can go back already, because the checks below look only at values held in
    // memory.
    hvn::win::SetRegistryFolder("");
    EXPECT_EQ(root.Get<int32_t>(L"Holdrex_Fit/General", L"grid_spacing", 0), 300000);
    EXPECT_EQ(root.Get<MColor>(kFixtureColours, L"beams", MColor()), MColor(0.25f, 0.5f, 1.0f, 1.0f));
    // The registry name differs from the tag: "Preview" fills holdrex_preview_fixtures.
    EXPECT_EQ(root.Get<MColor>(kFixtureColours, L"holdrex_preview_fixtures", MColor()), MColor(0, 0, 1, 0.5f));
    // No registry value was written for the base plates, so they keep their default.
    EXPECT_EQ(root.Get<MColor>(kFixtureColours, L"holdrex_fit_base_plates", MColor()),
              MColor(0.75f, 0.75f, 0.5f, 1.0f));
}

// Two names changed: the chapter Holdrex became Holdrex_Fit and holdrex_base_plates became
// holdrex_fit_base_plates. The beams tag is the same in both, so it covers the chapter's change
// alone.
TEST(HoldrexChapters, ASetWithTheFormerColourTagsKeepsItsColours)
{
    testsupport::TempFolder folder("prefs-holdrex-former-");
    WriteUtf8(folder.File("old.xml"), "<?xml version=\"1.0\"?><preferences><Visualisation><Colors><Holdrex>"
                                      "<holdrex_base_plates>0.1 0.2 0.3 0.4</holdrex_base_plates>"
                                      "<beams>0.5 0.6 0.7 1</beams>"
                                      "</Holdrex></Colors></Visualisation></preferences>");
    CPreferencesRP root;
    ASSERT_TRUE(root.Load(folder.WFile("old.xml")));
    EXPECT_EQ(root.Get<MColor>(kFixtureColours, L"holdrex_fit_base_plates", MColor()), MColor(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(root.Get<MColor>(kFixtureColours, L"beams", MColor()), MColor(0.5f, 0.6f, 0.7f, 1.0f));
    // The older set does not mention this colour, so the default remains.
    EXPECT_EQ(root.Get<MColor>(kFixtureColours, L"holdrex_preview_fixtures", MColor()), MColor(0.54f, 0.75f, 1, 1));
    // Written back under the new tags only; that file reads the same.
    ASSERT_TRUE(root.Save(folder.WFile("new.xml")));
    std::ifstream in(folder.File("new.xml"), std::ios::binary);
    // The extra parentheses keep the compiler from reading this as a function declaration.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Sets are saved as UTF-16 little endian, while the older one above is written as single
    // bytes. Loading copes with both.
    const std::wstring text = hvn::win::Utf16LEToWide(bytes);
    // The closing bracket matters, since without it the search would also match the new
    // <Holdrex_Fit> tag.
    EXPECT_EQ(text.find(L"<Holdrex>"), std::wstring::npos);
    EXPECT_NE(text.find(L"<holdrex_fit_base_plates>"), std::wstring::npos);
    CPreferencesRP again;
    ASSERT_TRUE(again.Load(folder.WFile("new.xml")));
    EXPECT_EQ(again.Get<MColor>(kFixtureColours, L"holdrex_fit_base_plates", MColor()),
              MColor(0.1f, 0.2f, 0.3f, 0.4f));
}

} // namespace
