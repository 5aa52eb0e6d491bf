// Technologies, their materials and the technology list.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "QuotationTestSupport.h"
#include "common/strings/MString.h"
#include "platform/win/files/Registry.h"
#include "tooling/quotation/Technology.h"
#include "tooling/quotation/TechnologyList.h"

namespace {

using quotation::CurrencyCode;

// Starts from a default technology, so two results differ only in their materials. The order of
// the arguments becomes the material index, and the current material stays at 0.
CPricoraTuningParameters WithMaterials(std::initializer_list<std::pair<const wchar_t*, float>> materials)
{
    CPricoraTuningParameters t;
    for (const auto& [name, factor] : materials)
        t.AddMaterial(name, factor);
    return t;
}

// Head and tail put a fragment inside the Quotation and Item elements. The text between them must
// be well-formed by itself.
constexpr const char* kXmlHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Quotation><Item>";
constexpr const char* kXmlTail = "</Item></Quotation>";

} // namespace

TEST(Technology, DefaultsAndWhatSetDefaultsLeaves)
{
    CPricoraTuningParameters t;
    EXPECT_EQ(t.Name, L"Standard technology");
    EXPECT_TRUE(t.Materials.empty());
    EXPECT_EQ(t.CurrentMaterial, 0u);
    EXPECT_EQ(t.MaterialInfluence, 100.0f);
    EXPECT_EQ(t.ToolMakerWages, 45.0f);
    EXPECT_EQ(t.ToolDesignWages, 45.0f);
    EXPECT_EQ(t.DivisionConstructionDrawing, 50.0f);
    EXPECT_EQ(t.DivisionWorkingHours, 50.0f);
    EXPECT_EQ(t.Currency, CurrencyCode(L"EUR"));
    EXPECT_EQ(t.Currency2nd, t.Currency);
    EXPECT_EQ(t.CurrentMaterialName(), L"") << "index 0 of an empty list is none";

    t.GeneralScale = 80.0f;
    t.MaterialInfluence = 70.0f;
    t.AddMaterial(L"PA", 100.0f);
    t.SetDefaults();
    // SetDefaults resets only part of the object: the scale of 80 survives, while the influence
    // goes from 70 back to 100 and the material list is emptied. Reading a technology list depends
    // on this difference, as the carried-over factors further down show.
    EXPECT_EQ(t.GeneralScale, 80.0f);
    EXPECT_EQ(t.MaterialInfluence, 100.0f);
    EXPECT_TRUE(t.Materials.empty());
}

TEST(Technology, MaterialsAreSelectedWithoutLetterCaseAndFoundWithIt)
{
    CPricoraTuningParameters t = WithMaterials({{L"PA", 100.0f}, {L"PC", 95.0f}, {L"ABS", 90.0f}});
    // FindMaterial respects letter case and reports "not found" as the size of the list, here 3.
    // SelectMaterial ignores case but uses the same result for an unknown name. Compare the result
    // with the size before using it as an index.
    EXPECT_EQ(t.FindMaterial(L"abs"), 3u);
    EXPECT_EQ(t.FindMaterial(L"ABS"), 2u);
    EXPECT_EQ(t.SelectMaterial(L"abs"), 2u);
    EXPECT_EQ(t.CurrentMaterial, 2u);
    // Selecting also copies the material's factor, 90 for ABS, into MaterialInfluence, so index
    // and influence change together.
    EXPECT_EQ(t.MaterialInfluence, 90.0f);
    EXPECT_EQ(t.CurrentMaterialName(), L"ABS");
    EXPECT_EQ(t.SelectMaterial(L"POM"), 3u);
    EXPECT_EQ(t.CurrentMaterial, 2u) << "an unknown name changes nothing";
    // POM now takes index 3, the very number that meant "not found" two steps earlier. A result
    // kept from before an addition must therefore not be tested against the new size.
    t.AddMaterial(L"POM", 80.0f);
    EXPECT_EQ(t.MaterialInfluence, 90.0f) << "adding leaves the current material";
    // The index can be set directly without a range check. CurrentMaterialName does the checking
    // and gives an empty text for 9 in a list of four.
    t.CurrentMaterial = 9;
    EXPECT_EQ(t.CurrentMaterialName(), L"");
}

TEST(Technology, EqualValuesMatchesMaterialsByNameAndComparesTheRestExactly)
{
    const CPricoraTuningParameters a = WithMaterials({{L"PA", 100.0f}, {L"PC", 90.0f}});
    // Each case holds its own copy of the technology, so changing the captions of wages further
    // down does not affect the table.
    struct Case {
        const char* what;
        CPricoraTuningParameters b;
        bool equal;
    };
    CPricoraTuningParameters wages = a;
    // Wages and material factors are compared exactly, so a difference of 0.0001 already counts.
    // GeneralScale is compared with a tolerance that lets 100.005 pass.
    wages.ToolDesignWages = 45.0001f;
    CPricoraTuningParameters renamed = a;
    renamed.Name = L"other";
    renamed.Currency = CurrencyCode(L"USD");
    renamed.CurrentMaterial = 1;
    // The table copies this object by construction, which keeps blockMargin. The case therefore
    // does present a differing constant that EqualValues passes over.
    renamed.blockMargin = 2.0f;
    CPricoraTuningParameters factor = a;
    factor.GeneralScale = 100.005f;
    const Case cases[] = {
        {"other order and case", WithMaterials({{L"pc", 90.0f}, {L"PA", 100.0f}}), true},
        {"material factor", WithMaterials({{L"PA", 100.0f}, {L"PC", 90.0001f}}), false},
        {"missing material", WithMaterials({{L"PA", 100.0f}, {L"PE", 90.0f}}), false},
        {"shorter list", WithMaterials({{L"PA", 100.0f}}), false},
        {"wage", wages, false},
        {"name, currency, current material, constants", renamed, true},
        {"factor within tolerance", factor, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(a.EqualValues(c.b), c.equal) << c.what;

    // Compare looks at the captions as well as the values and names the differing part in the
    // message. The same string is used for all the calls, so each one has to replace the text left
    // by the call before.
    std::wstring message;
    EXPECT_TRUE(a.Compare(a, message));
    EXPECT_EQ(message, L"");
    CPricoraTuningParameters captions = a;
    *captions.Labels.Find(L"Gate0") = L"another";
    EXPECT_FALSE(a.Compare(captions, message));
    EXPECT_EQ(message, L"The technologies differ in their captions.");
    EXPECT_FALSE(a.Compare(wages, message));
    EXPECT_EQ(message, L"The technologies differ in their parameters.");
    *wages.Labels.Find(L"Gate0") = L"another";
    EXPECT_FALSE(a.Compare(wages, message));
    EXPECT_EQ(message, L"The technologies differ in their parameters and captions.");
    EXPECT_TRUE(a.DiffersFrom(wages));
}

TEST(Technology, WagesConvertAndSnapToOneDecimalOnlyWhenTheyAreOne)
{
    MCurrencyTable table;
    // Emptying the table first leaves just the three rates below, so the expected amounts depend
    // on nothing else.
    table.items.clear();
    quotation::AddCurrency(table, L"AAA", L"a", 1.0f);
    quotation::AddCurrency(table, L"BBB", L"b", 1.1f);
    quotation::AddCurrency(table, L"CCC", L"c", 1.23f);
    CPricoraTuningParameters t;
    t.ConvertWages(table, CurrencyCode(L"AAA"), CurrencyCode(L"BBB"));
    // 45 times 1.1 is 49.5, which has one decimal, so the wage must be exactly the float 49.5.
    EXPECT_EQ(t.ToolMakerWages, 49.5f);
    EXPECT_EQ(t.ToolDesignWages, 49.5f);
    CPricoraTuningParameters u;
    u.ConvertWages(table, CurrencyCode(L"AAA"), CurrencyCode(L"CCC"));
    // 45 times 1.23 is 55.35, which needs two decimals, so the converted amount must stay exactly
    // as Convert returned it. The looser check after it confirms the direction of the rate:
    // dividing would give about 36.59.
    EXPECT_EQ(u.ToolMakerWages, quotation::Convert(table, CurrencyCode(L"AAA"), CurrencyCode(L"CCC"), 45.0f));
    EXPECT_NEAR(u.ToolMakerWages, 55.35f, 1e-4f);
}

TEST(Technology, AdoptValuesTakesNumbersAndFactorsOfMaterialsOfTheSameName)
{
    CPricoraTuningParameters target = WithMaterials({{L"PA", 100.0f}, {L"PC", 90.0f}});
    target.Name = L"Mine";
    target.CurrentMaterial = 1;
    CPricoraTuningParameters source = WithMaterials({{L"pc", 75.0f}, {L"PE", 60.0f}});
    source.Name = L"Theirs";
    source.GeneralScale = 80.0f;
    source.blockMargin = 5.0f;
    source.ToolMakerWages = 60.0f;
    source.Currency = CurrencyCode(L"USD");
    *source.Labels.Find(L"Gate0") = L"theirs";
    // Materials are matched without letter case: "pc" changes the factor of PC from 90 to 75. PA
    // has no counterpart and keeps 100, and PE is not added. The target also keeps its name, its
    // material index and its captions.
    target.AdoptValues(source);
    EXPECT_EQ(target.Name, L"Mine");
    EXPECT_EQ(target.GeneralScale, 80.0f);
    EXPECT_EQ(target.blockMargin, 5.0f);
    EXPECT_EQ(target.ToolMakerWages, 60.0f);
    EXPECT_EQ(target.Currency, CurrencyCode(L"USD"));
    ASSERT_EQ(target.Materials.size(), 2u);
    EXPECT_EQ(target.Materials[0].Factor, 100.0f);
    EXPECT_EQ(target.Materials[1].Factor, 75.0f);
    // The influence follows the target's own current material, index 1, whose factor has just
    // become 75.
    EXPECT_EQ(target.MaterialInfluence, 75.0f);
    EXPECT_NE(*target.Labels.Find(L"Gate0"), L"theirs");

    // Assignment keeps the calculation constants; copies take them.
    CPricoraTuningParameters assigned;
    // Declaration and assignment must stay separate statements. Joined into one, they would call
    // the copy constructor, which brings blockMargin 5 along, and the check for 0 would fail.
    assigned = source;
    EXPECT_EQ(assigned.Name, L"Theirs");
    EXPECT_EQ(assigned.blockMargin, 0.0f);
    EXPECT_EQ(*assigned.Labels.Find(L"Gate0"), L"theirs");
    EXPECT_EQ(CPricoraTuningParameters(source).blockMargin, 5.0f);
}

TEST(Technology, XmlRoundTripAndMaterialsWithoutFactor)
{
    CPricoraTuningParameters written = WithMaterials({{L"PA & <GF>", 100.0f}, {L"PC", 92.5f}});
    written.Name = L"Injection moulds";
    written.CurrentMaterial = 1;
    written.MaterialInfluence = 92.5f;
    written.Currency2nd = CurrencyCode(L"JPY");
    written.ToolDesignWages = 51.25f;
    *written.Labels.Find(L"Cooling0") = L"Water";
    quotationtest::XmlFile file;
    ASSERT_TRUE(file.Write(written));
    CPricoraTuningParameters read;
    file.Read(read);
    // EqualValues passes over name, currencies and current material, so these need checks of their
    // own beside the Compare call at the end.
    EXPECT_EQ(read.Name, written.Name);
    ASSERT_EQ(read.Materials.size(), 2u);
    EXPECT_EQ(read.Materials[0].Name, L"PA & <GF>");
    EXPECT_EQ(read.CurrentMaterial, 1u);
    EXPECT_EQ(read.Currency2nd, CurrencyCode(L"JPY"));
    EXPECT_EQ(read.Cooling, 100.0f) << "the factor, not the caption of the same name";
    EXPECT_EQ(*read.Labels.Find(L"Cooling0"), L"Water");
    std::wstring message;
    EXPECT_TRUE(read.Compare(written, message)) << message;

    // Material A has the factor 80 and B has none, so a factor carried over from the entry before
    // would show up as 80 in B.
    file.SetText(std::string(kXmlHead) +
                 "<Name>T</Name><Materials><Material><Name>A</Name><Factor>80</Factor></Material>"
                 "<Material><Name>B</Name></Material></Materials>"
                 "<TuningParameters><Currency>us</Currency><CurrentMaterial>7</CurrentMaterial></TuningParameters>" +
                 kXmlTail);
    CPricoraTuningParameters partial;
    file.Read(partial);
    ASSERT_EQ(partial.Materials.size(), 2u);
    EXPECT_EQ(partial.Materials[1].Name, L"B");
    // Each entry starts from the material's defaults: no factor is the neutral one.
    EXPECT_EQ(partial.Materials[1].Factor, 100.0f);
    // The currency code is brought to capitals on reading. The material index 7 is taken as it
    // stands although only two materials exist, so code that uses CurrentMaterial must check its
    // range.
    EXPECT_EQ(partial.Currency, CurrencyCode(L"US"));
    EXPECT_EQ(partial.CurrentMaterial, 7u);
    EXPECT_EQ(partial.CurrentMaterialName(), L"");
}

TEST(Technology, TheOlderRegistryStorage)
{
    quotationtest::PrivateRegistry registry;
    const std::wstring path = L"SOFTWARE\\Harrowgrove\\PricoraExpert\\Tuning\\Moulds";
    // A null name writes the default value of the key. A failing ASSERT_TRUE leaves only this
    // lambda, not the test, so the steps after the call still run.
    auto set = [](const std::wstring& key, const wchar_t* name, const wchar_t* text) {
        ASSERT_TRUE(MString(text).SAVE_REG_STRING(HKEY_CURRENT_USER, key.c_str(), name));
    };
    set(path, nullptr, L"Moulds");
    set(path, L"currency", L"gbp");
    set(path, L"General Scale Factor", L"85.5");
    set(path, L"Toolmaker wages", L"38 per hour");
    set(path, L"Drawing Cost Factor", L"x");
    const std::wstring list = path + L"\\List of Materials";
    set(list, nullptr, L"nothing listed");
    set(list, L"PA", L"95");
    set(list, L"ABS", L"90");
    set(list, L"PC", L"80");
    HKEY key = nullptr;
    // This call opens without creating, so it relies on the saves above having made the key.
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    CPricoraTuningParameters t;
    EXPECT_EQ(t.ReadFromRegistry(key), ERROR_SUCCESS);
    // The name comes from the default value of the key. Numbers are stored as text and read from
    // the front: "38 per hour" gives 38, and "x", which has no leading number, gives 0 rather than
    // an error.
    EXPECT_EQ(t.Name, L"Moulds");
    EXPECT_EQ(t.Currency, CurrencyCode(L"GBP"));
    EXPECT_EQ(t.GeneralScale, 85.5f);
    EXPECT_EQ(t.ToolMakerWages, 38.0f);
    EXPECT_EQ(t.drawingCostFactor, 0.0f);
    EXPECT_EQ(t.ToolDesignWages, 45.0f) << "absent values keep theirs";
    // The store enumerates values by name, not in the order they were made.
    ASSERT_EQ(t.Materials.size(), 3u);
    EXPECT_EQ(t.Materials[0].Name, L"ABS");
    EXPECT_EQ(t.Materials[1].Name, L"PA");
    EXPECT_EQ(t.Materials[2].Name, L"PC");
    EXPECT_EQ(t.Materials[1].Factor, 95.0f);
    // The default value of the list key names the current material. "nothing listed" matches none
    // of them, so index 0 is taken, which is ABS with its 90.
    EXPECT_EQ(t.CurrentMaterial, 0u);
    EXPECT_EQ(t.MaterialInfluence, 90.0f) << "the first material's, no listed one being named";
    // The captions went into the "Labels" subkey only if it exists.
    HKEY probe = nullptr;
    EXPECT_NE(RegOpenKeyExW(key, L"Labels", 0, KEY_READ, &probe), ERROR_SUCCESS);

    set(list, nullptr, L"pc");
    // With "pc" as the list's default value, the match ignores letter case and finds PC, third by
    // name, so the index is 2 and the influence 80.
    CPricoraTuningParameters named;
    EXPECT_EQ(named.ReadFromRegistry(key), ERROR_SUCCESS);
    EXPECT_EQ(named.CurrentMaterial, 2u);
    EXPECT_EQ(named.MaterialInfluence, 80.0f);

    // The steps from here on build on the changed store, so their order matters. A missing list
    // makes the read fail, but only after the technology's own values were taken.
    ASSERT_EQ(RegDeleteTreeW(key, L"List of Materials"), ERROR_SUCCESS);
    CPricoraTuningParameters without;
    EXPECT_EQ(without.ReadFromRegistry(key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(without.GeneralScale, 85.5f) << "values before the failing step stay";

    set(path, nullptr, L"A\\B");
    CPricoraTuningParameters nested;
    // The material list is still missing at this point, yet the error concerns the name. The name
    // is therefore checked before the list is read, and a rejected one leaves the default in
    // place.
    EXPECT_EQ(nested.ReadFromRegistry(key), LONG(ERROR_INVALID_NAME));
    EXPECT_EQ(nested.Name, L"Standard technology");
    RegCloseKey(key);
}

TEST(TechnologyList, ReadsTechnologiesInOrderWithCarriedOverFactors)
{
    quotationtest::XmlFile file;
    file.SetText(std::string(kXmlHead) +
                 "<Technology><Name>One</Name><TuningParameters><GeneralScale>70</GeneralScale>"
                 "<MaterialInfluence>60</MaterialInfluence></TuningParameters></Technology>"
                 "<Technology><Name>Two</Name></Technology>"
                 "<Technology><Name>one</Name><TuningParameters><GeneralScale>90</GeneralScale>"
                 "</TuningParameters></Technology>"
                 "<DefaultTechnology>Two</DefaultTechnology>" +
                 kXmlTail);
    // The technologies are read one after another, and each takes over what SetDefaults does not
    // reset. One's scale of 70 thus reaches Two, while its influence of 60 goes back to 100. The
    // third has its own scale of 90.
    MPQTechnologyList list;
    file.Read(list);
    ASSERT_EQ(list.technologies.size(), 3u);
    EXPECT_EQ(list.technologies[0].Name, L"One");
    EXPECT_EQ(list.technologies[1].Name, L"Two");
    EXPECT_EQ(list.technologies[1].GeneralScale, 70.0f) << "not reset by the technology's defaults";
    EXPECT_EQ(list.technologies[1].MaterialInfluence, 100.0f) << "reset by them";
    EXPECT_EQ(list.technologies[2].GeneralScale, 90.0f);
    EXPECT_EQ(list.DefaultTechnology, L"Two");
    // Names are matched with letter case, which keeps "One" and "one" apart. An unknown name gives
    // the size of the list, here 3.
    EXPECT_EQ(list.FindTechnology(L"one"), 2u);
    EXPECT_EQ(list.FindTechnology(L"One"), 0u);
    EXPECT_EQ(list.FindTechnology(L"ONE"), 3u);
    list.technologies[2].Name = L"One";
    EXPECT_EQ(list.FindTechnology(L"One"), 0u) << "the first of two";
}

TEST(TechnologyList, WritesWhatItReadsAndPassesAnOutsideXmlCheck)
{
    MPQTechnologyList empty;
    quotationtest::XmlFile file;
    ASSERT_TRUE(file.Write(empty));
    const std::string text = file.Text();
    // The search text leaves out the closing bracket, so it matches the element whether it is
    // written empty or with content. The next search includes both brackets and so cannot hit
    // DefaultTechnology.
    EXPECT_NE(text.find("<DefaultTechnology"), std::string::npos);
    EXPECT_EQ(text.find("<Technology>"), std::string::npos);

    MPQTechnologyList list;
    list.technologies.push_back(WithMaterials({{L"PA <30%> & GF", 95.0f}}));
    list.technologies.push_back(WithMaterials({}));
    list.technologies[1].Name = L"Second \u00e9";
    list.technologies[1].Finishing = 120.0f;
    list.DefaultTechnology = L"Second \u00e9";
    ASSERT_TRUE(file.Write(list));
    MPQTechnologyList read;
    file.Read(read);
    ASSERT_EQ(read.technologies.size(), 2u);
    EXPECT_FALSE(read.technologies[0].DiffersFrom(list.technologies[0]));
    EXPECT_FALSE(read.technologies[1].DiffersFrom(list.technologies[1]));
    EXPECT_EQ(read.technologies[1].Name, L"Second \u00e9");
    EXPECT_EQ(read.DefaultTechnology, list.DefaultTechnology);

    // This step comes last because GTEST_SKIP leaves the test at once; the round trip above is
    // checked even where the tool is absent.
    if (std::system("command -v xmllint >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xmllint is not installed";
    // With --noout the tool only parses, and exit status 0 means the file is well-formed. The
    // quotes keep a path with blanks in one piece, and a failure prints the whole file.
    EXPECT_EQ(std::system(("xmllint --noout '" + file.Path() + "'").c_str()), 0) << file.Text();
}
