// The calculation object: construction, technologies, currencies, the stored quotation,
// and the user's material and machine lists with the merge of a record's entries.
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QuotationTestSupport.h"
#include "common/strings/MString.h"
#include "platform/mfc/AfxException.h"
#include "tooling/quotation/NumberText.h"
#include "tooling/quotation/PricoraCalc.h"
#include "tooling/quotation/TextRules.h"
#include "ui/preferences/CPreferencesRP.h"
#include "ui/preferences/chapters/PricoraChapters.h"

namespace {

using quotation::ResourceText;
using quotationtest::RecordedPrompts;

// List files as tab-separated lines in memory, one text per path; installed for a test.
class FakeListFiles : public IPropertyListFiles {
public:
    // Installs this object for the whole program for as long as it lives, so it must be created
    // before the calculation whose lists it serves. The destructor installs nullptr and no earlier
    // provider, so two of these must not overlap.
    FakeListFiles() { quotation::SetPropertyListFiles(this); }
    ~FakeListFiles() override { quotation::SetPropertyListFiles(nullptr); }
    // A copy's destructor would uninstall the files while the first object is still in use.
    FakeListFiles(const FakeListFiles&) = delete;
    FakeListFiles& operator=(const FakeListFiles&) = delete;

    // The overloads all lead to one pair of templates, where the map's type decides what kind of
    // property is read.
    bool ReadPropertyListFile(const std::string& path, MPQInjMaterialMap& map) override { return Read(path, map); }
    bool ReadPropertyListFile(const std::string& path, MPQMachineMap& map) override { return Read(path, map); }
    bool WritePropertyListFile(const std::string& path, const MPQInjMaterialMap& map) override
    {
        return Write(path, map);
    }
    bool WritePropertyListFile(const std::string& path, const MPQMachineMap& map) override { return Write(path, map); }

    // Serves as input and output: a test puts texts here to be loaded and finds here what was
    // saved.
    std::map<std::string, std::string> files;
    // The paths in the order they were written, repeats included, so a test can tell that no file
    // was written at all.
    std::vector<std::string> written;

private:
    template <class Map>
    bool Read(const std::string& path, Map& map)
    {
        // A path without a text counts as a missing file and fails.
        const auto found = files.find(path);
        if (found == files.end())
            return false;
        std::istringstream lines(found->second);
        for (std::string line; std::getline(lines, line);) {
            std::istringstream in(line);
            // The map holds unique_ptrs, so element_type names the property class itself, a
            // material or a machine.
            auto property = std::make_unique<typename Map::mapped_type::element_type>();
            // One unreadable line fails the whole file, but entries from the lines before it stay
            // in the map.
            if (!property->ReadText(in))
                return false;
            const std::wstring name = property->Name;
            // A later line with the same name replaces the earlier entry.
            map[name] = std::move(property);
        }
        return true;
    }
    template <class Map>
    bool Write(const std::string& path, const Map& map)
    {
        std::ostringstream out;
        for (const auto& entry : map)
            entry.second->WriteText(out) << '\n';
        // The new text replaces the old one as a whole, as when a file is overwritten.
        files[path] = out.str();
        written.push_back(path);
        return true;
    }
};

// Fields that are not passed stay at their initial values, so two materials built from the same
// arguments are equal and a conflict in the merge tests comes from the cost alone.
MPQPropertyInjMaterial Material(const wchar_t* name, double density, double cost)
{
    MPQPropertyInjMaterial m(name);
    m.Density = density;
    m.Cost = cost;
    m.Currency = L"EUR";
    return m;
}

// The registry and the configuration folder of a test, so list paths never reach the
// user's own.
class PrivateUserFolders {
public:
    PrivateUserFolders() : m_environment("CORVAN_CONFIG_DIR", m_folder.Path()) {}

private:
    quotationtest::PrivateRegistry m_registry;
    // Members are initialised in the order of their declaration, so the folder must stay above the
    // environment, which is given its path. On destruction the order turns round, and the variable
    // is released before the folder.
    testsupport::TempFolder m_folder{"quotation-config-"};
    testsupport::ScopedEnvironment m_environment;
};

// The table of a new calculation: EUR 1, GBP 0.6207, USD 0.8938, JPY 112.719.
constexpr float kGbpRate = 0.6207f;

} // namespace

TEST(PricoraCalc, ANewCalculationAndTheStandardTechnologies)
{
    // With true the user's stored lists are not loaded, so the test does not depend on list files.
    CPricoraCalc calc(true);
    ASSERT_EQ(calc.technologies.technologies.size(), 1u);
    const CPricoraTuningParameters& first = calc.technologies.technologies[0];
    EXPECT_EQ(first.Name, ResourceText(35249));
    ASSERT_EQ(first.Materials.size(), 1u);
    EXPECT_EQ(first.Materials[0].Name, ResourceText(34110));
    EXPECT_EQ(first.Materials[0].Factor, 100.0f);
    EXPECT_EQ(calc.part.technologyIndex, -1);
    // One technology is there but none is selected, so code that needs the current one has to
    // select it first.
    EXPECT_EQ(calc.CurrentTechnology(), nullptr);
    EXPECT_EQ(calc.additionalPercentage, 30);
    EXPECT_EQ(calc.storedQuotation, -1);
    EXPECT_TRUE(calc.tuningPhase);
    EXPECT_EQ(calc.cavity.ribsWidth, 20000) << "two millimetres";
    EXPECT_EQ(calc.base.minimalWallThickness, 20000);
    // The process points back to the calculation that owns it.
    EXPECT_EQ(calc.mouldingProcess->calc, &calc);
    EXPECT_EQ(calc.mouldingProcess->material.Name, L"unspecified");

    calc.AddStandardTechnologies();
    const struct {
        unsigned name;
        std::vector<std::pair<unsigned, float>> materials;
    } expected[] = {{35249, {{34110, 100.0f}}}, {35253, {{35254, 60.0f}}}, {35255, {{35256, 90.0f}, {35595, 100.0f}}}};
    // Three and not four: the technology of a new calculation is the first standard one and is not
    // added a second time.
    ASSERT_EQ(calc.technologies.technologies.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const CPricoraTuningParameters& t = calc.technologies.technologies[i];
        EXPECT_EQ(t.Name, ResourceText(expected[i].name));
        ASSERT_EQ(t.Materials.size(), expected[i].materials.size()) << i;
        for (size_t m = 0; m < t.Materials.size(); ++m) {
            EXPECT_EQ(t.Materials[m].Name, ResourceText(expected[i].materials[m].first));
            EXPECT_EQ(t.Materials[m].Factor, expected[i].materials[m].second);
        }
        EXPECT_EQ(t.CurrentMaterial, 0u);
        // The influence follows the factor of the material at CurrentMaterial, here the first:
        // 100, 60 and 90.
        EXPECT_EQ(t.MaterialInfluence, expected[i].materials[0].second);
    }
    // Adding the standard technologies also selects the first and its material; before, nothing
    // was selected.
    EXPECT_EQ(calc.CurrentTechnology(), &calc.technologies.technologies[0]);
    EXPECT_EQ(calc.part.materialIndex, 0);
}

TEST(PricoraCalc, TheDefaultTechnologyAndTheSelection)
{
    const struct {
        std::vector<const wchar_t*> names;
        const wchar_t* defaultName;
        // Where a name occurs twice the last one wins, so A, B, B gives 2. The comparison minds
        // case, and without a match the first technology is taken.
        int32_t expected;
    } cases[] = {{{L"A", L"B", L"B"}, L"B", 2},  {{L"A", L"B", L"C"}, L"B", 1}, {{L"B", L"A"}, L"B", 0},
                 {{L"A", L"b"}, L"B", 0},        {{L"A"}, L"A", 0},             {{L"A", L"B"}, L"X", 0}};
    for (const auto& c : cases) {
        CPricoraCalc calc(true);
        calc.technologies.technologies.clear();
        for (const wchar_t* name : c.names) {
            calc.technologies.technologies.emplace_back();
            calc.technologies.technologies.back().Name = name;
        }
        calc.technologies.DefaultTechnology = c.defaultName;
        calc.SelectDefaultTechnology();
        EXPECT_EQ(calc.part.technologyIndex, c.expected) << c.defaultName << " among " << c.names.size();
        // This compares with the stored default name alone, so it holds for "X" although no
        // technology is called that.
        EXPECT_TRUE(calc.IsDefaultTechnologyName(c.defaultName));
    }

    CPricoraCalc calc(true);
    calc.AddStandardTechnologies();
    // The third standard technology is the one with two materials, so it can show that the
    // selection takes over a material index other than 0.
    calc.technologies.technologies[2].CurrentMaterial = 1;
    calc.SelectTechnology(2);
    EXPECT_EQ(calc.part.materialIndex, 1);
    // There are three technologies, so 5 lies beyond the list. The index is stored as it is, and
    // readers have to cope with a null current technology; the quotation is then 0.
    calc.SelectTechnology(5);
    EXPECT_EQ(calc.part.technologyIndex, 5);
    EXPECT_EQ(calc.part.materialIndex, 1) << "beyond the list the material index stays";
    EXPECT_EQ(calc.CurrentTechnology(), nullptr);
    EXPECT_EQ(calc.GetQuotation(), 0.0f);

    calc.technologies.technologies.clear();
    calc.SelectDefaultTechnology();
    EXPECT_EQ(calc.CurrentTechnology(), nullptr) << "an empty list selects nothing usable";
}

// The private file is this user's own; the shared one is written only with write access.
TEST(PricoraCalc, TheTuningDataIsWritableInThePrivateFileOrWithWriteAccess)
{
    // Checked before the preferences object is created, because afterwards its settings would
    // decide.
    EXPECT_TRUE(quotation::TuningDataWritable()) << "no preferences: the private file, as by default";
    CPreferencesRP preferences;
    CPreferencesRPPricora* pricora = CurrentPricoraPreferences();
    // The pointer is used throughout the loop, so the test must stop here if there is no page.
    ASSERT_NE(pricora, nullptr);
    const struct {
        // Writing is refused in one case of the four: the shared file without write access.
        bool usePrivate, writeAccess, writable;
    } cases[] = {{true, false, true}, {true, true, true}, {false, true, true}, {false, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.usePrivate << c.writeAccess);
        pricora->tuningParameters->usePrivate->SetValue(c.usePrivate);
        pricora->tuningParameters->writeAccess->SetValue(c.writeAccess);
        EXPECT_EQ(quotation::TuningDataWritable(), c.writable);
    }
}

TEST(PricoraCalc, ResetKeepsTheSelectionAndTheLists)
{
    CPricoraCalc calc(true);
    calc.AddStandardTechnologies();
    // The second technology is chosen because 0 could also be the result of a reset selection.
    calc.SelectTechnology(1);
    calc.part.projectName = L"housing";
    calc.part.cavityMultiplicity = 4;
    calc.part.deltaX = 5;
    calc.cavity.geometricComplexity = 9;
    calc.base.latchLocks = 3;
    calc.detailedCosts.push_back({L"insert", L"1", L"1", L""});
    // This value and those set next differ from what a new calculation holds, so a field that
    // Reset skips shows up below.
    calc.diverseCosts = 5;
    calc.additionalPercentage = 10;
    calc.storedQuotation = 99;
    calc.tuningPhase = false;
    // Puts the part's own data, the cavity, the base and the sums back to their starting values,
    // while the selected technology, the cost rows and the technology list stay.
    calc.Reset();
    EXPECT_TRUE(calc.part.projectName.empty());
    EXPECT_EQ(calc.part.cavityMultiplicity, 1);
    EXPECT_EQ(calc.part.deltaX, 0);
    EXPECT_TRUE(calc.cavity == CPricoraCavityParameters());
    EXPECT_TRUE(calc.base == CPricoraBaseParameters());
    EXPECT_EQ(calc.part.technologyIndex, 1);
    EXPECT_EQ(calc.detailedCosts.size(), 1u);
    EXPECT_EQ(calc.technologies.technologies.size(), 3u);
    EXPECT_EQ(calc.diverseCosts, 0);
    EXPECT_EQ(calc.additionalPercentage, 30);
    EXPECT_EQ(calc.storedQuotation, -1);
    EXPECT_TRUE(calc.tuningPhase);
}

TEST(PricoraCalc, TheStoredQuotationIsCheckedBeyondOne)
{
    RecordedPrompts recorded;
    CPricoraCalc calc(true);
    calc.SelectTechnology(0);
    // With the quotation at 0, the stored number is itself the difference that the check looks at.
    calc.additionalPercentage = -100; // the quotation is 0
    const struct {
        // A difference of 1 either way passes without a word, so -1 and 1 are quiet while 2 and -3
        // bring a message. The silent flag suppresses it.
        int32_t stored;
        bool silent;
        bool asked;
    } cases[] = {{-1, false, false}, {1, false, false}, {0, false, false}, {2, false, true}, {2, true, false},
                 {-3, false, true}};
    for (const auto& c : cases) {
        // The recorder is shared by the cases, so the message of the one before has to go first.
        recorded.prompts.messages.clear();
        calc.storedQuotation = c.stored;
        calc.CheckStoredQuotation(c.silent);
        ASSERT_EQ(recorded.prompts.messages.size(), c.asked ? 1u : 0u) << c.stored;
        if (c.asked)
            EXPECT_NE(recorded.prompts.messages[0].find(L"(" + std::to_wstring(c.stored) + L")"), std::wstring::npos)
                << "the computed quotation, then the stored one";
    }
}

TEST(PricoraCalc, NewCurrenciesMoveTheMoneyOnlyWhenACodeIsGone)
{
    CPricoraCalc calc(true);
    calc.SelectTechnology(0);
    // Four kinds of unit price: a number, a zero, an empty text and a text that is not a number.
    calc.detailedCosts = {{L"a", L"10", L"1", L""}, {L"b", L"0", L"1", L""}, {L"c", L"", L"1", L""},
                          {L"d", L"abc", L"1", L""}};
    calc.diverseCosts = 100;
    calc.quotationGoal = 1000;
    const CPricoraTuningParameters before = *calc.CurrentTechnology();

    MCurrencyTable both; // EUR and GBP, other rates
    // Cleared so that the table holds just the codes added below.
    both.items.clear();
    quotation::AddCurrency(both, L"GBP", L"Pound", 2.0f);
    quotation::AddCurrency(both, L"EUR", L"Euro", 1.0f);
    // EUR, the currency in use, is still in the table, so the amounts stay although the rate of
    // GBP has changed.
    calc.SetCurrencies(both);
    EXPECT_FALSE(quotation::DiffersFrom(calc.currencies, both));
    EXPECT_EQ(calc.detailedCosts[0].unitPrice, L"10");
    EXPECT_EQ(calc.diverseCosts, 100);
    EXPECT_EQ(calc.CurrentTechnology()->ToolMakerWages, before.ToolMakerWages);

    CPricoraCalc moved(true);
    moved.SelectTechnology(0);
    moved.detailedCosts = calc.detailedCosts;
    moved.diverseCosts = 100;
    moved.quotationGoal = 1000;
    MCurrencyTable empty;
    empty.items.clear();
    // The empty table is refused before anything is changed, as the two checks after it confirm.
    EXPECT_THROW(moved.SetCurrencies(empty), CInvalidArgException);
    EXPECT_EQ(moved.currencies.items.size(), 4u) << "nothing changed";
    EXPECT_EQ(moved.diverseCosts, 100);

    MCurrencyTable pounds;
    pounds.items.clear();
    quotation::AddCurrency(pounds, L"GBP", L"Pound", 1.0f);
    quotation::AddCurrency(pounds, L"USD", L"Dollar", 1.5f);
    // EUR is gone from this table, so its first currency, GBP, becomes the main one and the
    // amounts are converted.
    moved.SetCurrencies(pounds);
    const CPricoraTuningParameters& t = *moved.CurrentTechnology();
    EXPECT_FALSE(quotation::CodesDiffer(t.Currency, quotation::CurrencyCode(L"GBP"))) << "main currency";
    EXPECT_FALSE(quotation::CodesDiffer(t.Currency2nd, quotation::CurrencyCode(L"GBP")));
    // Converted with the old table, where GBP is 0.6207 to the euro.
    EXPECT_NEAR(t.ToolMakerWages, 45.0f * kGbpRate, 0.051f);
    // The new table has GBP at 1, so converting with it would have left the price at 10.
    EXPECT_EQ(moved.detailedCosts[0].unitPrice, quotation::FixedText(10.0f * kGbpRate));
    EXPECT_EQ(moved.detailedCosts[1].unitPrice, L"0");
    EXPECT_EQ(moved.detailedCosts[2].unitPrice, L"");
    EXPECT_EQ(moved.detailedCosts[3].unitPrice, L"abc") << "not a number: left as it is";
    EXPECT_EQ(moved.diverseCosts, 62);
    // 1000 · 0.6207 is 620.7, so the whole amounts are cut off and not rounded.
    EXPECT_EQ(moved.quotationGoal, 620);
    EXPECT_FALSE(quotation::DiffersFrom(moved.currencies, pounds));
}

TEST(PricoraLists, StoredListsAreLoadedAndTheFirstEntriesTaken)
{
    PrivateUserFolders folders;
    FakeListFiles files;
    // Used just to ask for the two paths; the files must be in place before the calculation that
    // loads them is constructed.
    CPricoraCalc probe(true);
    // PA6 stands first in the file, so finding ABS selected shows that the order of names decides.
    files.files[probe.GetInjectionMaterialListPath()] = "PA6\t1.1\t3\tEUR\t0\t0\t0\t0\nABS\t1.05\t2\tEUR\t0\t0\t0\t0\n";
    files.files[probe.GetMachineListPath()] = "Press 80\t40\tEUR\t120\n";
    // Constructed without the flag, the calculation reads both lists and takes the first entry of
    // each into the moulding process.
    CPricoraCalc calc;
    EXPECT_EQ(calc.injectionMaterials.size(), 2u);
    EXPECT_EQ(calc.mouldingProcess->material.Name, L"ABS") << "first in name order";
    EXPECT_DOUBLE_EQ(calc.mouldingProcess->material.Density, 1.05);
    EXPECT_EQ(calc.mouldingProcess->machine.Name, L"Press 80");
    std::vector<std::wstring> names;
    std::wstring current;
    EXPECT_TRUE(calc.GetInjectionMaterialNames(names, current));
    EXPECT_EQ(names, (std::vector<std::wstring>{L"ABS", L"PA6"}));
    EXPECT_EQ(current, L"ABS");
    // A name that is not in the list is refused, and the material chosen before stays.
    EXPECT_FALSE(calc.SelectInjectionMaterial(L"PEEK"));
    EXPECT_EQ(calc.mouldingProcess->material.Name, L"ABS");

    CPricoraCalc without(true);
    EXPECT_TRUE(without.injectionMaterials.empty());
}

TEST(PricoraLists, TheListFilesStayInTheUsersFolder)
{
    PrivateUserFolders folders;
    CPricoraCalc calc(true);
    // The folder is taken from the path itself, so the test need not know where the configuration
    // lies.
    const std::string folder = calc.GetInjectionMaterialListPath().substr(0, calc.GetInjectionMaterialListPath().rfind('/'));
    EXPECT_EQ(calc.GetInjectionMaterialListPath(), folder + "/InjMaterials.xls");
    EXPECT_EQ(calc.GetMachineListPath(), folder + "/Machine.xls");
    EXPECT_EQ(folder.substr(folder.size() - 8), "/Pricora");

    const wchar_t* key = L"SOFTWARE\\Harrowgrove\\PricoraExpert\\";
    const struct {
        const wchar_t* name;
        const wchar_t* ext;
        // A stored name or extension that contains a separator is replaced by the standard one,
        // each on its own: "../../etc/x" becomes InjMaterials but keeps its txt, while "a\b" with
        // "x/y" falls back on both.
        const char* expected;
    } cases[] = {{L"Mine", L"txt", "/Mine.txt"},
                 {L"../../etc/x", L"txt", "/InjMaterials.txt"},
                 {L"a\\b", L"x/y", "/InjMaterials.xls"}};
    for (const auto& c : cases) {
        MString(c.name).SAVE_REG_STRING(HKEY_CURRENT_USER, key, L"PreferencesInjMaterialsFileName");
        MString(c.ext).SAVE_REG_STRING(HKEY_CURRENT_USER, key, L"PreferencesInjMaterialsFileExt");
        // The path follows the registry at the moment of the call, so the same calculation sees
        // every change.
        EXPECT_EQ(calc.GetInjectionMaterialListPath(), folder + c.expected);
    }
}

TEST(PricoraLists, ARecordsMaterialIsMergedIntoTheList)
{
    PrivateUserFolders folders;
    RecordedPrompts recorded;
    FakeListFiles files;
    auto listed = [](CPricoraCalc& calc, const wchar_t* name) -> MPQPropertyInjMaterial& {
        // at() throws for a missing name, where operator[] would quietly add an empty entry and
        // spoil the counts.
        return *calc.injectionMaterials.at(name);
    };
    auto setUp = [](CPricoraCalc& calc) {
        // "PC (copy)" is taken as well, so the renaming case has to add the suffix twice before it
        // finds a free name.
        calc.injectionMaterials[L"PC"] = std::make_unique<MPQPropertyInjMaterial>(Material(L"PC", 1.2, 4.0));
        calc.injectionMaterials[L"PC (copy)"] =
            std::make_unique<MPQPropertyInjMaterial>(Material(L"PC (copy)", 1.2, 5.0));
    };

    {   // new to the list: added, announced, written
        CPricoraCalc calc(true);
        setUp(calc);
        // setUp does not list POM, so the merge adds it without asking about a conflict.
        calc.mouldingProcess->material = Material(L"POM", 1.4, 3.0);
        EXPECT_TRUE(calc.MergeInjectionMaterial(false));
        EXPECT_DOUBLE_EQ(listed(calc, L"POM").Density, 1.4);
        ASSERT_EQ(recorded.prompts.messages.size(), 1u);
        EXPECT_NE(recorded.prompts.messages[0].find(L"POM"), std::wstring::npos);
        // One write, to the material list's path; the machine list is not saved along with it.
        ASSERT_EQ(files.written, std::vector<std::string>{calc.GetInjectionMaterialListPath()});
        EXPECT_NE(files.files[files.written[0]].find("POM\t"), std::string::npos);
    }
    {   // silent: added without a word or a file
        // The recorder and the files are shared with the block above, so what it left behind is
        // cleared before checking that nothing was recorded.
        recorded.prompts.messages.clear();
        files.written.clear();
        CPricoraCalc calc(true);
        calc.mouldingProcess->material = Material(L"POM", 1.4, 3.0);
        EXPECT_TRUE(calc.MergeInjectionMaterial(true));
        EXPECT_EQ(calc.injectionMaterials.size(), 1u);
        EXPECT_TRUE(recorded.prompts.messages.empty());
        EXPECT_TRUE(files.written.empty());
    }

    const struct {
        const char* what;
        bool silent;
        // The answers as the table shows them: 0 cancels, 1 gives the record's material another
        // name, 2 puts its values into the list, 3 takes the list's values into the record.
        int answer; // -1: no question expected
        bool result;
        const wchar_t* recordName;
        double recordCost, listedCost;
        // Just the renaming adds an entry, to the two that setUp made.
        size_t entries;
    } cases[] = {
        {"equal values", false, -1, true, L"PC", 4.0, 4.0, 2},
        {"cancel", false, 0, false, L"PC", 9.0, 4.0, 2},
        {"another name until unused", false, 1, true, L"PC (copy) (copy)", 9.0, 4.0, 3},
        {"the record's values into the list", false, 2, true, L"PC", 9.0, 9.0, 2},
        {"the list's values into the record", false, 3, true, L"PC", 4.0, 4.0, 2},
        {"silent takes the list's values", true, -1, true, L"PC", 4.0, 4.0, 2},
    };
    for (const auto& c : cases) {
        CPricoraCalc calc(true);
        setUp(calc);
        const bool equal = std::string(c.what) == "equal values";
        // The listed PC costs 4, so a record with 9 is a conflict and one with 4 is not.
        calc.mouldingProcess->material = Material(L"PC", 1.2, equal ? 4.0 : 9.0);
        recorded.prompts.conflictAnswers.clear();
        if (c.answer >= 0)
            recorded.prompts.conflictAnswers.push_back(c.answer);
        EXPECT_EQ(calc.MergeInjectionMaterial(c.silent), c.result) << c.what;
        // The prompt takes its answer from this queue, so one left over would mean that the
        // expected question never came.
        EXPECT_TRUE(recorded.prompts.conflictAnswers.empty()) << c.what << ": the question was asked";
        EXPECT_EQ(calc.mouldingProcess->material.Name, c.recordName) << c.what;
        EXPECT_DOUBLE_EQ(calc.mouldingProcess->material.Cost, c.recordCost) << c.what;
        // Looked up under "PC" even after a renaming, to see that the entry in the list kept its
        // own cost.
        EXPECT_DOUBLE_EQ(listed(calc, L"PC").Cost, c.listedCost) << c.what;
        EXPECT_EQ(calc.injectionMaterials.size(), c.entries) << c.what;
    }
}

TEST(PricoraLists, ARecordsMachineIsMergedIntoTheList)
{
    PrivateUserFolders folders;
    RecordedPrompts recorded;
    FakeListFiles files;
    CPricoraCalc calc(true);
    // Name and cost are set on the process's own machine, which the merge compares with the list.
    calc.mouldingProcess->machine.Name = L"Press 80";
    calc.mouldingProcess->machine.MachineCost = 40.0;
    EXPECT_TRUE(calc.MergeMachine(false));
    EXPECT_EQ(calc.machines.size(), 1u);
    EXPECT_EQ(recorded.prompts.messages.size(), 1u);
    EXPECT_EQ(files.written, std::vector<std::string>{calc.GetMachineListPath()});

    // The same name with another cost is a conflict, and the cancel leaves the listed 40 as it
    // was.
    calc.mouldingProcess->machine.MachineCost = 50.0;
    recorded.prompts.conflictAnswers.push_back(0);
    EXPECT_FALSE(calc.MergeMachine(false)) << "cancel";
    EXPECT_DOUBLE_EQ(calc.machines.at(L"Press 80")->MachineCost, 40.0);
}

// A quotation saved before a material and a machine were chosen keeps the placeholders on
// opening without announcing them as new entries of the user's lists; a material the
// user really named so is merged as any other.
TEST(PricoraLists, ThePlaceholderOfAnUnchosenEntryIsNoNewEntry)
{
    PrivateUserFolders folders;
    RecordedPrompts recorded;
    FakeListFiles files;
    {
        CPricoraCalc calc(true);
        // Nothing to merge counts as success, since a false result is what a cancel gives.
        EXPECT_TRUE(calc.MergeInjectionMaterial(false));
        EXPECT_TRUE(calc.MergeMachine(false));
        EXPECT_TRUE(recorded.prompts.messages.empty());
        EXPECT_TRUE(calc.injectionMaterials.empty());
        EXPECT_TRUE(calc.machines.empty());
        EXPECT_TRUE(files.written.empty());
        EXPECT_EQ(calc.mouldingProcess->material.Name, CPricoraMouldingProcess::kUnspecified);
    }
    CPricoraCalc calc(true);
    // One changed value is enough: the placeholder is known by its name together with its
    // untouched values, and not by the name alone.
    calc.mouldingProcess->material.Density = 1.1;
    EXPECT_TRUE(calc.MergeInjectionMaterial(false));
    EXPECT_EQ(recorded.prompts.messages.size(), 1u);
    EXPECT_EQ(calc.injectionMaterials.count(CPricoraMouldingProcess::kUnspecified), 1u);
}

TEST(PricoraCalc, AnotherMainCurrencyMovesTheMoneyValues)
{
    const struct {
        bool tuned; // the tuning run's form keeps the goal
        // ChangeMainCurrency converts the goal, 1000 · 0.6207 cut to 620, while
        // ApplyTunedTechnology leaves it at 1000.
        int32_t expectedGoal;
    } cases[] = {{false, 620}, {true, 1000}};
    for (const auto& c : cases) {
        CPricoraCalc calc(true);
        calc.SelectTechnology(0);
        calc.detailedCosts = {{L"a", L"10", L"1", L""}, {L"b", L"x", L"1", L""}};
        calc.diverseCosts = 100;
        calc.quotationGoal = 1000;
        // Both calls take an edited copy of the current technology: its new currency starts the
        // conversion, and its other values, such as the scale of 80, replace the current ones.
        CPricoraTuningParameters other = *calc.CurrentTechnology();
        other.Currency = quotation::CurrencyCode(L"GBP");
        other.GeneralScale = 80.0f;
        if (c.tuned)
            calc.ApplyTunedTechnology(other);
        else
            calc.ChangeMainCurrency(other);
        // The price is converted at the rate of the calculation's own table and written back as
        // text, 6.207 in the form FixedText gives it.
        EXPECT_EQ(calc.detailedCosts[0].unitPrice, quotation::FixedText(10.0f * kGbpRate)) << c.tuned;
        EXPECT_EQ(calc.detailedCosts[1].unitPrice, L"x");
        EXPECT_EQ(calc.diverseCosts, 62);
        EXPECT_EQ(calc.quotationGoal, c.expectedGoal);
        EXPECT_EQ(calc.CurrentTechnology()->GeneralScale, 80.0f);
    }

    CPricoraCalc same(true);
    same.SelectTechnology(0);
    same.detailedCosts = {{L"a", L"10", L"1", L""}};
    // The argument is the current technology itself, so the currency is equal and the price is not
    // even reformatted.
    same.ChangeMainCurrency(*same.CurrentTechnology());
    EXPECT_EQ(same.detailedCosts[0].unitPrice, L"10") << "the same currency rewrites nothing";
}
