/*
 * Exercises the text forms of preference values and the tree that keeps those values by chapter
 * path and element name. The text tests write a value with ToText, read it back with FromText or
 * an element's Load, and also feed in short or odd text to pin down what comes out. The tree tests
 * reach elements through GetPreference and SetValue and send them through a file and a reset. A
 * root is registered as the IPreferences instance while it lives. The user unit, the locale and
 * the font faces are process-wide too, so the tests that change them put them back.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <locale>
#include <unistd.h>
#include <memory>
#include <string>

#include "base/settings/COXRegistry.h"
#include "common/MUserUnit.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/items/Material.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/gdi/GdiText.h"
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
        {L"2", true, 2, 2},          {L"True", false, 0, 0},    {L"yes", false, 0, 0},
        {L"0.0000001", false, 0, 0.0000001},
    };
    // The start values differ from the expected ones, so a FromText that left its target alone
    // would fail. A bool is true for the lower-case word or a number whose whole part is not 0:
    // "2" is true, "TRUE" and "0.0000001" are false. An int32_t stops at the decimal point, so "
    // -3.5e1x" gives -3 where the double gives -35, and 99999999999 is held at 2147483647.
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
    // Below its range an unsigned value is held at 0; it does not wrap round to 4294967295.
    FromText(L"-1", u);
    EXPECT_EQ(u, 0u);
    int64_t big = 0;
    // The number needs more than 32 bits, and the x behind it ends the reading without spoiling
    // the value.
    FromText(L"-9000000000123x", big);
    EXPECT_EQ(big, -9000000000123);
    EXPECT_EQ(ToText(big), L"-9000000000123");
    // Fixed notation in full, and six decimals only: a tiny double comes back as 0.
    EXPECT_EQ(ToText(1e10f), L"10000000000.000000");
    // Starts at 1 so that the 0 checked below must have come from the text.
    double tiny = 1;
    FromText(ToText(0.0000001), tiny);
    EXPECT_EQ(ToText(0.0000001), L"0.000000");
    EXPECT_EQ(tiny, 0);

    // A dual element: the second value from just behind the first blank.
    CPreferenceElementDual<int32_t> dual(L"d", 0, 0);
    dual.Load(L"20000 20320");
    EXPECT_EQ(dual.GetValue(0), 20000);
    EXPECT_EQ(dual.GetValue(1), 20320);
    // Without a blank the one number serves both halves, so the 20320 of the load before is
    // replaced by 5.
    dual.Load(L"5");
    EXPECT_EQ(dual.GetValue(1), 5);
}

TEST(CPreferencesRP, TypedElementsByChapterAndName)
{
    // Asking through IPreferences makes no root, while CPreferencesRP::GetInstance does when there
    // is none. This check therefore needs every earlier root to be gone.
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
    // The inner chapter has to go in before its parent is moved into the root, because the local
    // pointers give up their chapters with the move.
    cad->AddChapter(std::move(plane));
    root->AddChapter(std::move(history));
    root->AddChapter(std::move(cad));

    // The fallback is the opposite of the expected value, so a failed lookup cannot pass for a
    // good one.
    EXPECT_TRUE(GetPreference<bool>(L"History", L"enable_history", false));
    EXPECT_FLOAT_EQ(GetPreference<float>(L"CAD_Operations/Plane_Selection", L"angle_deviation", 0), 10.0f);
    EXPECT_FLOAT_EQ(GetPreference<float>(L"CAD_Operations/Plane_Selection", L"surface_tolerance", 0), 10.0f);
    // A dual element picks its half by the user unit at the time of reading: 10 in millimetres,
    // 0.394 in inches. The unit is shared by the whole process, hence the return to millimetres
    // below.
    MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_INCH);
    EXPECT_FLOAT_EQ(GetPreference<float>(L"CAD_Operations/Plane_Selection", L"surface_tolerance", 0), 0.394f);
    MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_MM);
    // Missing chapters, elements and other types give the caller's default.
    EXPECT_EQ(GetPreference<int32_t>(L"History", L"enable_history", 3), 3);
    EXPECT_EQ(GetPreference<int32_t>(L"History/None", L"x", 4), 4);
    EXPECT_EQ(GetPreference<int32_t>(L"", L"enable_history", 5), 5);

    EXPECT_TRUE(root->SetValue(L"History", L"enable_history", CorvanCore::PreferenceValue(false)));
    // A value of another type is refused even where it could be converted: the int32_t 1 does not
    // turn the flag back on, as the next line shows.
    EXPECT_FALSE(root->SetValue(L"History", L"enable_history", CorvanCore::PreferenceValue(int32_t(1))));
    EXPECT_FALSE(GetPreference<bool>(L"History", L"enable_history", true));

    // The file keeps values; a reset brings the defaults back, a load the file's.
    testsupport::TempFolder folder("corvan-prefs-");
    ASSERT_TRUE(folder.IsValid());
    const std::string file = folder.File("mpf_test.xml");
    const std::wstring path(file.begin(), file.end());
    ASSERT_TRUE(root->Save(path));
    // Resetting between saving and loading matters: the element goes back to true first, so the
    // false read afterwards can only come from the file.
    root->ResetToDefaults();
    EXPECT_TRUE(GetPreference<bool>(L"History", L"enable_history", false));
    ASSERT_TRUE(root->Load(path));
    EXPECT_FALSE(GetPreference<bool>(L"History", L"enable_history", true));

    // Deleting the root also ends its registration, so the next GetInstance starts with a fresh
    // tree.
    root.reset();
    EXPECT_EQ(IPreferences::GetInstance(), nullptr);
}

// A program-wide locale with a decimal comma changes neither written nor read numbers.
TEST(PreferenceElements, TextFormsIgnoreTheProgramLocale)
{
    struct Comma : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
        char do_thousands_sep() const override { return '.'; }
        std::string do_grouping() const override { return "\3"; }
    };
    // The locale owns the facet and deletes it. The previous global locale is kept for the last
    // line of the test, which is reached even when a check fails, since EXPECT does not leave the
    // function.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new Comma));
    using namespace preferencetext;
    // A stream that took up this locale would write 1.234,500000 here.
    EXPECT_EQ(ToText(1234.5), L"1234.500000");
    EXPECT_EQ(ToText(MColor(1, 0.5f, 0, 1)), L"1.000000 0.500000 0.000000 1.000000");
    float f = 0;
    FromText(L"0.25", f);
    EXPECT_EQ(f, 0.25f);
    CPreferenceElementDual<double> dual(L"d", 0, 0);
    dual.Load(L"5");
    EXPECT_EQ(dual.GetValue(0), 5);
    EXPECT_EQ(dual.GetValue(1), 5);
    MFontMillimeters font;
    LOGFONTW lf{};
    MLogFont::SetFaceName(lf, L"Arial");
    font.SetLogFont(lf);
    font.SetSize(2.25f);
    EXPECT_EQ(ToText(font), L"0 0 0 0 0 0 0 0 0 0 0 0 0 2.250000 Arial");
    MFontMillimeters back;
    FromText(ToText(font), back);
    // 2.25 is exact in binary and fits in six decimals, so the round trip can be compared without
    // a tolerance.
    EXPECT_EQ(back.GetSize(), 2.25f);
    std::locale::global(previous);
}

TEST(PreferenceElements, ColourAndMaterialTextForms)
{
    using namespace preferencetext;
    EXPECT_EQ(ToText(MColor(1, 0.5f, 0, 1)), L"1.000000 0.500000 0.000000 1.000000");
    const struct {
        const wchar_t* text;
        MColor colour;
    } colours[] = {
        {L"1 0.5 0 1", {1, 0.5f, 0, 1}},
        {L"255 0 51", {1, 0, 0.2f, 1}}, // three numbers: 0..255 convert, alpha 1
        {L"255 128 0", {1, 128 / 255.0f, 0, 1}},
        {L"0.5 0.5", {0, 0, 0, -1}},
        {L"", {0, 0, 0, -1}},
    };
    // Fewer than three numbers make no colour: the result is black with alpha -1, whatever the
    // numbers were.
    for (const auto& c : colours) {
        MColor v;
        FromText(c.text, v);
        EXPECT_EQ(v, c.colour) << c.text;
    }

    MMaterial m;
    m.SetDiffuse(1, 0.5f, 0, 1);
    // The order is ambient, diffuse, specular, a fourth colour and the shininess, each colour
    // packed with red in the lowest byte. Diffuse (1, 0.5, 0, 1) becomes the bytes 255, 127, 0,
    // 255, which is 0xFF007FFF or 4278222847.
    EXPECT_EQ(ToText(m), L"4286545791 4278222847 4286545791 4278190080 20.000000");
    MMaterial back;
    back.SetShininess(1);
    FromText(ToText(m), back);
    EXPECT_EQ(back.GetDiffuse(), m.GetDiffuse());
    EXPECT_FLOAT_EQ(back.GetShininess(), 20);
    // The long form has 17 numbers, four for each colour and one for the shininess. Specular is
    // the third group, so its green is 0.8.
    FromText(L"0.1 0.2 0.3 1 0.4 0.5 0.6 1 0.7 0.8 0.9 1 0 0 0 1 42", back);
    float r, g, b, a;
    back.GetSpecular(r, g, b, a);
    EXPECT_FLOAT_EQ(g, 0.8f);
    EXPECT_FLOAT_EQ(back.GetShininess(), 42);
    // Each channel is truncated: ambient 0.5 packs as 127, alpha 1 as 255.
    MMaterial half;
    // stoul stops at the first blank, so only the ambient colour is read from the text.
    const uint32_t ambient = std::stoul(ToText(half));
    EXPECT_EQ(ambient, 127u | 127u << 8 | 127u << 16 | 255u << 24);
    FromText(ToText(half), back);
    float ar, ag, ab, aa;
    back.GetAmbient(ar, ag, ab, aa);
    // Packing loses precision: 0.5 comes back as 127/255, about 0.498.
    EXPECT_FLOAT_EQ(ar, 127 / 255.0f);
    EXPECT_FLOAT_EQ(aa, 1);
    // Unreadable text clears the material to zeros; it neither keeps the earlier values nor falls
    // back to the shininess of 20 that a new material has.
    FromText(L"nonsense", back);
    EXPECT_EQ(back.GetDiffuse(), 0u);
    EXPECT_EQ(back.GetShininess(), 0);
}

namespace {
// Fills several fields with values other than 0, so that a field lost or swapped in the text form
// shows up.
MFontMillimeters MakeFont(const wchar_t* face, LONG height, float size)
{
    MFontMillimeters font;
    LOGFONTW f{};
    f.lfHeight = height;
    f.lfWeight = 700;
    f.lfEscapement = -900;
    f.lfItalic = 1;
    f.lfCharSet = 238;
    f.lfPitchAndFamily = 0x22;
    MLogFont::SetFaceName(f, face);
    font.SetLogFont(f);
    font.SetSize(size);
    return font;
}

std::wstring FaceOf(const MFontMillimeters& font)
{
    return font.GetLogFont().lfFaceName;
}
} // namespace

// Fonts: the numbers by field name, the millimetre height, the face; faces the display does
// not have read as Arial.
TEST(PreferenceElements, FontTextForms)
{
    using namespace preferencetext;
    const MFontMillimeters times = MakeFont(L"Times New Roman", -16, 3.5f);
    // The 13 numbers of LOGFONTW stand in alphabetical order of their field names: character set
    // 238 first, escapement -900 third, height -16 fourth, pitch and family 0x22 as 34, weight 700
    // twelfth. The size and the face follow.
    EXPECT_EQ(ToText(times), L"238 0 -900 -16 1 0 0 34 0 0 0 700 0 3.500000 Times New Roman");
    MFontMillimeters back = MakeFont(L"Tahoma", 5, 1);
    back.SetColor(MColor(1, 1, 1, 1));
    FromText(ToText(times), back);
    EXPECT_EQ(ToText(back), ToText(times));
    // The colour is not part of the text, and reading does not keep the white set above: the font
    // gets the colour -1 in all four channels.
    EXPECT_EQ(back.GetColor(), MColor(-1, -1, -1, -1));

    const struct {
        const wchar_t* text;
        const wchar_t* face;
        LONG height;
        LONG weight;
        float size;
    } rows[] = {
        {L"0 0 0 -20 0 0 0 0 0 0 0 400 0 2.5 tahoma", L"tahoma", -20, 400, 2.5f},
        // Four words: three are kept and looked up as such.
        {L"0 0 0 -20 0 0 0 0 0 0 0 400 0 2.5 Times  New Roman Bold", L"Times New Roman", -20, 400, 2.5f},
        {L"0 0 0 -20 0 0 0 0 0 0 0 400 0 2.5 Nowhere Sans", L"Arial", -13, 0, 2.5f},
        {L"0 0 0 -20 0 0 0 0 0 0 0 400 0 2.5 Arial Black Italic", L"Arial", -13, 0, 2.5f},
        // Without a face word, or with a number missing, the font is fresh.
        {L"0 0 0 -20 0 0 0 0 0 0 0 400 0 2.5", L"", 0, 0, 0},
        {L"0 0 0 -20 0 0 0 0 0 0 0 400 Tahoma", L"", 0, 0, 0},
        {L"", L"", 0, 0, 0},
    };
    // Each font starts as a filled Tahoma with character set 238, so anything left over from
    // before is noticed. Faces are found without regard to case but keep the spelling of the text.
    // An unknown face gives Arial with height -13 and weight 0, while the size from the text stays
    // 2.5.
    for (const auto& r : rows) {
        MFontMillimeters v = MakeFont(L"Tahoma", 5, 1);
        FromText(r.text, v);
        EXPECT_EQ(FaceOf(v), r.face) << r.text;
        EXPECT_EQ(v.GetLogFont().lfHeight, r.height) << r.text;
        EXPECT_EQ(v.GetLogFont().lfWeight, r.weight) << r.text;
        EXPECT_EQ(v.GetSize(), r.size) << r.text;
        EXPECT_EQ(v.GetLogFont().lfCharSet, 0) << r.text;
    }

    // A face taken off the display reads as Arial with every other field 0.
    hvn::win::RemoveFontFaceForTesting(L"Times New Roman");
    FromText(ToText(times), back);
    // The faces come back before the checks, so the later lookup of Tahoma and the other tests see
    // the full display again.
    hvn::win::RestoreFontFacesForTesting();
    EXPECT_EQ(ToText(back), L"0 0 0 -13 0 0 0 0 0 0 0 0 0 3.500000 Arial");

    CPreferencesElementSimpleRP<MFontMillimeters> element(times, L"label_default_font");
    // The element is emptied first to show that Load fills it, and the later reset shows that
    // neither SetValue nor Load touched the default.
    element.SetValue(MFontMillimeters());
    element.Load(L"0 0 0 -20 0 0 0 0 0 0 0 400 0 2.5 Tahoma");
    EXPECT_EQ(FaceOf(element.GetValue()), L"Tahoma");
    element.ResetToDefault();
    EXPECT_EQ(ToText(element.GetValue()), ToText(times));
    // No registry counterpart: the import fails and the value stays.
    COXRegistry registry;
    EXPECT_FALSE(element.ReadFromRegistry(registry, nullptr, nullptr, -1));
    EXPECT_EQ(ToText(element.GetValue()), ToText(times));
}

TEST(CPreferencesRP, PartMaterialsInTurnReachNewParts)
{
    std::unique_ptr<CPreferencesRP> root(CPreferencesRP::GetInstance());
    CPreferencesRPMaterials* materials = root->GetMaterials();
    ASSERT_NE(materials, nullptr);
    EXPECT_EQ(GetPreference<int32_t>(L"View/Section", L"step3", 0), 10000);
    EXPECT_EQ(GetPreference<MColor>(L"Visualisation/Colors/Other", L"section5", MColor()), MColor(1, 0.5f, 0, 1));

    // Six parts in a row take materials 1 to 5 and 1; a new part material shows the one the
    // counter stands on without moving it.
    const float expectedRed[] = {0.753f, 1, 0.666f, 1, 1, 0.753f};
    // The order inside the loop matters: the part material is read first, then GetNextPartMaterial
    // moves the counter on.
    for (float red : expectedRed) {
        CorvanCore::PartMaterial material;
        EXPECT_FLOAT_EQ(material.GetColor().red, red);
        EXPECT_FLOAT_EQ(materials->GetNextPartMaterial()->GetShininess(), 20);
    }
    // The counter runs from 0 over five materials, so six steps leave it at 1, which stands for
    // material2.
    EXPECT_EQ(materials->GetCounter(), 1);
    // Random colours leave the counter alone.
    EXPECT_TRUE(root->SetValue(L"Visualisation/Materials", L"use_random_color", CorvanCore::PreferenceValue(true)));
    const MMaterial* random = materials->GetNextPartMaterial();
    EXPECT_NE(random, &materials->GetCurrentMaterial());
    EXPECT_EQ(materials->GetCounter(), 1);
    EXPECT_TRUE(root->SetValue(L"Visualisation/Materials", L"use_random_color", CorvanCore::PreferenceValue(false)));
    EXPECT_FLOAT_EQ(CorvanCore::PartMaterial().GetColor().red, 1); // material2
    // Smooth shading comes from the general chapter.
    EXPECT_TRUE(root->SetValue(L"Visualisation/General", L"enable_smooth_shading", CorvanCore::PreferenceValue(true)));
    EXPECT_TRUE(CorvanCore::PartMaterial().GetSmoothShading());
}

TEST(PreferenceRoot, EnsuredChaptersAndElementsAreMadeOnceAndKeepTheirValues)
{
    CPreferencesRP root;
    root.EnsureElement<bool>(L"Import/STL", L"ask", true);
    // The stored false differs from the default true, so an element made anew by the second
    // EnsureElement would be caught.
    ASSERT_TRUE(root.SetValue(L"Import/STL", L"ask", CorvanCore::PreferenceValue(false)));
    // A second caller finds both the chapters and the element: nothing is replaced.
    root.EnsureElement<bool>(L"Import/STL", L"ask", true);
    root.EnsureElement<int32_t>(L"Import", L"count", 3);
    EXPECT_EQ(root.EnsureChapterPath(L"Import/STL"), root.FindChapterPath(L"Import/STL"));
    EXPECT_FALSE(root.Get<bool>(L"Import/STL", L"ask", true));
    EXPECT_EQ(root.Get<int32_t>(L"Import", L"count", 0), 3);
}

TEST(PreferencesRoot, AShortLivedRootGivesTheRegistrationBack)
{
    // GetInstance returns the registered root or makes one, so this works whether or not an
    // earlier test left one alive.
    CPreferencesRP* shared = CPreferencesRP::GetInstance();
    {
        CPreferencesRP local;
        // A root made directly takes over the registration for its lifetime, and its destructor
        // hands it back to the one before.
        EXPECT_EQ(CPreferencesRP::GetInstance(), &local);
    }
    // The shared root is neither lost (a leak) nor replaced by a fresh one.
    EXPECT_EQ(CPreferencesRP::GetInstance(), shared);
    EXPECT_EQ(IPreferences::GetInstance(), shared);
}
