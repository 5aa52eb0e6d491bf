// The technology dialogs by control id and the list operations behind them: erasing
// technologies and materials with the current ones kept, the name rule, the tuning-data
// file, the tuning dialog's ranges, currency change and backup, the settings dialog's
// refusals and its cancel.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/strings/MString.h"
#include "platform/mfc/CString.h"
#include "platform/win/CodePage.h"
#include "platform/win/files/Registry.h"
#include "platform/win/window/Prompter.h"
#include "tooling/quotation/PricoraCalc.h"
#include "tooling/quotation/TextRules.h"
#include "reports/engine/office/OfficeStandIns.h"
#include "tooling/quotation/ui/settings/PropertyListWorkbooks.h"
#include "tooling/quotation/ui/technology/DlgPQCatalogueManagers.h"
#include "tooling/quotation/ui/technology/DlgPQCustomTunedTags.h"
#include "tooling/quotation/ui/technology/DlgPricoraPickTechnology.h"
#include "tooling/quotation/ui/technology/DlgPricoraSnapshot.h"
#include "tooling/quotation/ui/technology/DlgPricoraSnapshots.h"
#include "tooling/quotation/ui/technology/DlgPricoraTechSettings.h"
#include "tooling/quotation/ui/technology/DlgPricoraTuning.h"
#include "tooling/quotation/ui/technology/TechnologyEditing.h"
#include "tooling/quotation/ui/technology/TechnologyTexts.h"
#include "tooling/quotation/ui/tests/QuotationUiTestSupport.h"

namespace {

using namespace quotation::technology;
namespace fs = std::filesystem;

// Gives each material the factor 100 and makes the first one current. Without materials index 0 is
// already past the end, which counts as having no current material.
CPricoraTuningParameters Technology(const wchar_t* name, std::initializer_list<const wchar_t*> materials = {})
{
    CPricoraTuningParameters t;
    t.Name = name;
    for (const wchar_t* m : materials)
        t.AddMaterial(m, 100.0f);
    t.CurrentMaterial = 0;
    return t;
}

// Technologies A..D, B current, D the default.
void FourTechnologies(CPricoraCalc& calc)
{
    // The tests count on these positions and lengths: A at 0 with two materials, B at 1 with one,
    // C at 2 with two and D at 3 with none.
    calc.technologies.technologies = {Technology(L"A", {L"PA", L"PC"}), Technology(L"B", {L"ABS"}),
                                      Technology(L"C", {L"PP", L"PE"}), Technology(L"D")};
    calc.technologies.DefaultTechnology = L"D";
    // Selected only now, because the index refers to the list assigned above.
    calc.SelectTechnology(1);
}

// Returns a copy that outlives the local CString.
std::wstring Text(CWnd& dialog, UINT id)
{
    CString text;
    dialog.GetDlgItemText(int(id), text);
    return static_cast<LPCWSTR>(text);
}

// A control that does not exist counts as disabled.
bool Enabled(CWnd& dialog, UINT id)
{
    CWnd* w = dialog.GetDlgItem(int(id));
    return w && w->IsWindowEnabled();
}

// Each case starts from a new calculation, as an erase shifts the indices the next case would use.
TEST(TechnologyEditing, ErasingKeepsTheCurrentTechnologyAndRefusesCurrentAndDefault)
{
    struct Case {
        const char* what;
        size_t erase;
        size_t selectAfter;   // the list's length: refused
        size_t sizeAfter;
        const wchar_t* current;
        DeleteRefusal refusal;
    } cases[] = {
        {"before the current", 0, 0, 3, L"B", DeleteRefusal::None},
        {"after the current", 2, 2, 3, L"B", DeleteRefusal::None},
        {"the current", 1, 4, 4, L"B", DeleteRefusal::Current},
        {"the default", 3, 4, 4, L"B", DeleteRefusal::Default},
        {"past the end", 7, 4, 4, L"B", DeleteRefusal::Missing},
    };
    for (const Case& c : cases) {
        CPricoraCalc calc(true);
        FourTechnologies(calc);
        calc.part.materialIndex = 0;
        // CheckDelete only gives the reason. EraseTechnology applies the same rule itself and
        // answers a refusal with the list's length, 4 here, which is no valid index.
        EXPECT_EQ(CheckDelete(calc, c.erase), c.refusal) << c.what;
        // The result is the row to select next, not the current technology. Erasing index 2 of A,
        // B, C, D leaves A, B, D and returns 2, the row D moved up to.
        EXPECT_EQ(EraseTechnology(calc, c.erase), c.selectAfter) << c.what;
        EXPECT_EQ(calc.technologies.technologies.size(), c.sizeAfter) << c.what;
        ASSERT_NE(calc.CurrentTechnology(), nullptr) << c.what;
        // Erasing A moves B from 1 to 0, so the current index has to move with it; checking the
        // name catches an index left behind.
        EXPECT_EQ(calc.CurrentTechnology()->Name, c.current) << c.what;
        EXPECT_EQ(calc.part.materialIndex, 0) << c.what;
    }
    // The last of the list: the selection moves to the new last.
    CPricoraCalc calc(true);
    // D has no row after it to move up, hence 2 and not 3. The default is first moved to A, as D
    // would otherwise be refused.
    FourTechnologies(calc);
    calc.technologies.DefaultTechnology = L"A";
    EXPECT_EQ(EraseTechnology(calc, 3), 2u);
}

TEST(TechnologyEditing, ErasingMaterialsMovesTheCurrentOneOrLeavesNone)
{
    CPricoraCalc calc(true);
    FourTechnologies(calc);
    // The first material of a technology that is not current, being its current one.
    ASSERT_TRUE(EraseMaterial(calc, 0, 0));
    // A loses PA, its current material, and keeps PC. PC is not made current in its place: the
    // index is left past the end, and the name reads as empty.
    EXPECT_EQ(calc.technologies.technologies[0].Materials.size(), 1u);
    EXPECT_GE(calc.technologies.technologies[0].CurrentMaterial, calc.technologies.technologies[0].Materials.size());
    EXPECT_EQ(calc.technologies.technologies[0].CurrentMaterialName(), L"");
    // The current technology's current material is what the quotation prices with.
    EXPECT_FALSE(EraseMaterial(calc, 1, 0));
    // B is the current technology and ABS its current material, so nothing is erased.
    EXPECT_EQ(calc.technologies.technologies[1].Materials.size(), 1u);
    // Before the current one: it moves down with its material.
    calc.technologies.technologies[2].CurrentMaterial = 1;
    // Selected after its current material was set to 1, so that the calculation takes up PE and
    // not PP.
    calc.SelectTechnology(2);
    ASSERT_TRUE(EraseMaterial(calc, 2, 0));
    // With PP gone PE sits at 0. The technology's own index and the quotation's material index
    // have to follow together, or the quotation would point past the one material left.
    EXPECT_EQ(calc.technologies.technologies[2].CurrentMaterial, 0u);
    EXPECT_EQ(calc.part.materialIndex, 0);
    EXPECT_EQ(calc.technologies.technologies[2].CurrentMaterialName(), L"PE");
    // Only one material is left, so index 5 is refused instead of reaching outside the list.
    EXPECT_FALSE(EraseMaterial(calc, 2, 5));
}

TEST(TechnologyEditing, NamesCompareWithoutCaseAndTheDefaultEntryNeedsItsTechnology)
{
    CPricoraCalc calc(true);
    FourTechnologies(calc);
    // Passed by pointer as the one name that does not count as taken, which is what a rename
    // needs.
    const std::wstring own = L"B";
    EXPECT_TRUE(NameTaken(calc.technologies, L"a"));
    EXPECT_FALSE(NameTaken(calc.technologies, L"E"));
    EXPECT_FALSE(NameTaken(calc.technologies, L"b", &own)) << "its own name in another case";
    EXPECT_TRUE(NameTaken(calc.technologies, L"c", &own));
    // Entries 0 to 3 are the technologies themselves, 4 stands for the default one and 5 is past
    // the end.
    EXPECT_EQ(PickedSource(calc.technologies, 2)->Name, L"C");
    EXPECT_EQ(PickedSource(calc.technologies, 4)->Name, L"D") << "the entry after the last";
    EXPECT_EQ(PickedSource(calc.technologies, 5), nullptr);
    calc.technologies.DefaultTechnology = L"gone";
    // The default entry is looked up by name, so it gives null when no technology has that name;
    // callers have to expect that.
    EXPECT_EQ(PickedSource(calc.technologies, 4), nullptr);
}

// One calculation is saved and read into another with a different list, so what is checked
// afterwards can only have come from the file.
TEST(TuningDataFile, RoundTripKeepsTheCurrentTechnologyAndABrokenFileChangesNothing)
{
    quotationuitest::Surroundings s("quotation-tuning-file");
    const std::wstring path = s.folder.WFile("Pricora/user");
    CPricoraCalc calc(true);
    FourTechnologies(calc);
    MPQCustomTunedTagList tags;
    tags.Insert(MPQCustomTunedTag(L"Mould", L"a tag"));
    std::wstring error;
    ASSERT_TRUE(SaveTuningData(path, calc, tags, error)) << hvn::win::WideToUtf8(error);
    // A finished save leaves no .partial file beside its target.
    EXPECT_FALSE(fs::exists(hvn::win::WideToUtf8(path + L".partial")));

    CPricoraCalc read(true);
    // C is at 0 here but at 2 in the file. Keeping the old index would select A, so the current
    // technology has to be found again by name.
    read.technologies.technologies = {Technology(L"C"), Technology(L"X")};
    read.SelectTechnology(0);
    MPQCustomTunedTagList readTags;
    ASSERT_TRUE(LoadTuningData(path, read, readTags, error));
    ASSERT_EQ(read.technologies.technologies.size(), 4u);
    EXPECT_EQ(read.technologies.DefaultTechnology, L"D");
    EXPECT_EQ(read.CurrentTechnology()->Name, L"C") << "still pricing with the one it had";
    // Stored as Mould and found as mould: tags are looked up without regard to case.
    EXPECT_NE(readTags.Find(L"mould"), nullptr);

    // Leaves the elements unclosed. The temporary stream is closed at the end of this statement,
    // so the load below sees the whole text.
    std::ofstream(hvn::win::WideToUtf8(path), std::ios::trunc) << "<PricoraTuningData><Technologies><Technology>";
    // Three technologies differ from the four the file once held, so a list touched by the failed
    // load would show.
    read.technologies.technologies.pop_back();
    EXPECT_FALSE(LoadTuningData(path, read, readTags, error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(read.technologies.technologies.size(), 3u) << "the list stays";

    // A folder where the file should go: the write fails and says so.
    fs::create_directories(hvn::win::WideToUtf8(s.folder.WFile("blocked/file")));
    // Cleared so that a text found below can only come from this call.
    error.clear();
    EXPECT_FALSE(SaveTuningData(s.folder.WFile("blocked/file"), calc, tags, error));
    EXPECT_FALSE(error.empty());

    // No file named: refused with its text, nothing written into the working folder.
    error.clear();
    EXPECT_FALSE(SaveTuningData(L"", calc, tags, error));
    EXPECT_FALSE(error.empty());
    // The suffix added to an empty path would name a file in the working folder.
    EXPECT_FALSE(fs::exists(".partial"));
}

// Earlier installations kept the tuning data in the registry; a quotation started without a
// tuning-data file takes it from there.
TEST(TuningDataFile, TheOlderRegistryFormIsReadAndCanBeDropped)
{
    // Keeps the keys written below in the temporary registry folder and not in that of the user
    // running the tests.
    quotationuitest::Surroundings s("quotation-tuning-registry");
    const std::wstring tuning = L"SOFTWARE\\Harrowgrove\\PricoraExpert\\Tuning";
    // A null name writes the key's default value. An ASSERT in here leaves only the lambda, so the
    // test itself goes on after a failed write.
    auto set = [](const std::wstring& key, const wchar_t* name, const wchar_t* text) {
        ASSERT_TRUE(MString(text).SAVE_REG_STRING(HKEY_CURRENT_USER, key.c_str(), name));
    };
    auto fresh = [] {
        auto calc = std::make_unique<CPricoraCalc>(true);
        calc->AddStandardTechnologies();
        return calc;
    };
    // Counted instead of written as a number, so the test holds when the set of standard
    // technologies changes.
    const size_t standard = fresh()->technologies.technologies.size();

    // Nothing in the registry: nothing found, nothing changed.
    auto calc = fresh();
    MPQCustomTunedTagList tags;
    // Tells the outcomes apart: a load that finds nothing leaves this tag, and one that finds tags
    // replaces the list and drops it.
    tags.Insert(MPQCustomTunedTag(L"Kept", L""));
    RegistryTuning outcome = LoadTuningFromRegistry(*calc, tags);
    EXPECT_FALSE(outcome.found);
    EXPECT_EQ(calc->technologies.technologies.size(), standard);
    EXPECT_NE(tags.Find(L"Kept"), nullptr);

    // Only the custom tags: they are read although the technologies' key is missing (the
    // move into the file drops both keys); the standard technologies stay.
    MPQCustomTunedTagList stored;
    MPQCustomTunedTag mould(L"Mould", L"from the registry");
    mould.RelevantTechnologies = {L"Cast"};
    stored.Insert(mould);
    // A tag relevant to no technology has no key of them.
    stored.Insert(MPQCustomTunedTag(L"Plain", L""));
    // Writes the tags alone; there is still no key for the technologies.
    ASSERT_TRUE(stored.SaveToRegistry());
    outcome = LoadTuningFromRegistry(*calc, tags);
    EXPECT_TRUE(outcome.found && outcome.complete);
    EXPECT_EQ(calc->technologies.technologies.size(), standard);
    EXPECT_NE(tags.Find(L"Mould"), nullptr);
    ASSERT_NE(tags.Find(L"Plain"), nullptr);
    // The missing key has to read as an empty set and not make the load incomplete.
    EXPECT_TRUE(tags.Find(L"Plain")->RelevantTechnologies.empty());
    EXPECT_EQ(tags.Find(L"Kept"), nullptr);

    // Two technologies; the default value names the current one in another case.
    set(tuning, nullptr, L"cast");
    for (const wchar_t* name : {L"Moulds", L"Cast"}) {
        set(tuning + L"\\" + name, nullptr, name);
        set(tuning + L"\\" + name + L"\\List of Materials", L"PA", L"95");
    }
    set(tuning + L"\\Cast", L"Toolmaker wages", L"61");
    // A fresh calculation starts with the standard technologies, so a count of two below shows
    // that they were replaced and not added to.
    calc = fresh();
    outcome = LoadTuningFromRegistry(*calc, tags);
    EXPECT_TRUE(outcome.found && outcome.complete);
    ASSERT_EQ(calc->technologies.technologies.size(), 2u);
    ASSERT_NE(calc->CurrentTechnology(), nullptr);
    // The default value says cast, and the technology comes back as it is spelled in its own key.
    EXPECT_EQ(calc->CurrentTechnology()->Name, L"Cast");
    EXPECT_EQ(calc->CurrentTechnology()->ToolMakerWages, 61.0f);

    // An empty technologies' key leaves the standard technologies.
    ASSERT_EQ(RegDeleteTreeW(HKEY_CURRENT_USER, (tuning + L"\\Moulds").c_str()), ERROR_SUCCESS);
    ASSERT_EQ(RegDeleteTreeW(HKEY_CURRENT_USER, (tuning + L"\\Cast").c_str()), ERROR_SUCCESS);
    // Only the subkeys were deleted. The Tuning key remains, with a default value that names a
    // technology no longer there.
    calc = fresh();
    outcome = LoadTuningFromRegistry(*calc, tags);
    EXPECT_TRUE(outcome.found);
    EXPECT_EQ(calc->technologies.technologies.size(), standard);

    // Afterwards a load finds neither technologies nor tags, so the older form is not read a
    // second time.
    ForgetRegistryTuning();
    EXPECT_FALSE(LoadTuningFromRegistry(*calc, tags).found);
}

// Gives each dialog test a parent window and a calculation with technologies A to D, B being
// current. The surroundings are declared first, so they are in place before the window and go
// last.
class TechnologyDialogs : public ::testing::Test {
protected:
    TechnologyDialogs() : s("quotation-tuning-dialog")
    {
        host.CreateEx(0, nullptr, L"host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 900, 900), nullptr, 0);
        // With EUR as base the dollar's rate 0.8938 turns the wages of 45 into 45 * 0.8938 =
        // 40.221, the figure the currency test expects.
        calc.currencies.items = {MCurrency(L"EUR", L"Euro", 1.0f), MCurrency(L"USD", L"Dollar", 0.8938f)};
        calc.currencies.baseIndex = 0;
        FourTechnologies(calc);
        technology().Currency = technology().Currency2nd = quotation::CurrencyCode(L"EUR");
        technology().ToolMakerWages = technology().ToolDesignWages = 45.0f;
    }
    // The tests destroy their own dialogs first, as the host is their parent.
    ~TechnologyDialogs() override { host.DestroyWindow(); }
    // A, which is not the current technology. The reference goes into the list's storage, so it is
    // fetched anew on each use instead of being kept across changes to the list.
    CPricoraTuningParameters& technology() { return calc.technologies.technologies[0]; }
    quotationuitest::Surroundings s;
    CWnd host;
    CPricoraCalc calc{true};
};

// The value fields have consecutive ids from kFirstField on; these are offsets 1 and 13.
constexpr UINT kCost2D = CDlgPricoraTuning::kFirstField + 1, kMakerWages = CDlgPricoraTuning::kFirstField + 13;

// The dialog writes into the technology itself while it is open, which is why the values are
// checked there and why Cancel has something to undo.
TEST_F(TechnologyDialogs, RangesCurrencyChangeAndTheBackup)
{
    CDlgPricoraTuning dialog(technology(), calc, true, &host);
    ASSERT_TRUE(dialog.Create(CDlgPricoraTuning::kTemplate, &host));
    EXPECT_EQ(Text(dialog, CDlgPricoraTuning::kMakerUnit), L"EUR");
    dialog.SetDlgItemText(int(kCost2D), L"101");
    // The range message goes through the general prompter and not the quotation's scripted
    // prompts, so its log is measured before and after.
    const size_t asked = hvn::win::Prompter::Log().size();
    EXPECT_FALSE(dialog.TakeValues());
    EXPECT_GT(hvn::win::Prompter::Log().size(), asked) << "the range message";
    // The refused 101 leaves the value at 40, while 100, the limit itself, is accepted below.
    EXPECT_FLOAT_EQ(technology().Cost2DData, 40.0f);
    dialog.SetDlgItemText(int(kCost2D), L"100");
    EXPECT_TRUE(dialog.TakeValues());
    EXPECT_FLOAT_EQ(technology().Cost2DData, 100.0f);

    // Main currency to the dollar, the wages converted.
    s.prompts.askAnswers = {PromptAnswer::Yes};
    ::SendMessageW(::GetDlgItem(dialog.GetSafeHwnd(), int(CDlgPricoraTuning::kMainCurrency)), CB_SETCURSEL, 1, 0);
    // CB_SETCURSEL sends no notification to the parent, so the handler is called by hand, here and
    // in the other tests that select this way.
    dialog.OnMainCurrencyChanged();
    EXPECT_FLOAT_EQ(technology().ToolMakerWages, 40.221f);
    EXPECT_FLOAT_EQ(technology().ToolDesignWages, 40.221f);
    EXPECT_EQ(Text(dialog, CDlgPricoraTuning::kDesignUnit), L"USD");
    // No: the list goes back to the technology's currency.
    ::SendMessageW(::GetDlgItem(dialog.GetSafeHwnd(), int(CDlgPricoraTuning::kMainCurrency)), CB_SETCURSEL, 0, 0);
    // The one scripted Yes is used up, so this change is declined and the list returns to entry 1,
    // the dollar.
    dialog.OnMainCurrencyChanged();
    EXPECT_EQ(::SendMessageW(::GetDlgItem(dialog.GetSafeHwnd(), int(CDlgPricoraTuning::kMainCurrency)), CB_GETCURSEL, 0, 0), 1);

    // Apply, a change, Cancel: the applied values.
    dialog.OnApply();
    // TakeValues puts the 70 into the technology at once. Cancel then goes back to the state at
    // Apply, 40.221 in dollars, and not to the 45 EUR the dialog was opened with.
    dialog.SetDlgItemText(int(kMakerWages), L"70");
    EXPECT_TRUE(dialog.TakeValues());
    EXPECT_FLOAT_EQ(technology().ToolMakerWages, 70.0f);
    dialog.SendMessage(WM_COMMAND, IDCANCEL, 0);
    EXPECT_FLOAT_EQ(technology().ToolMakerWages, 40.221f);
    EXPECT_FLOAT_EQ(technology().Cost2DData, 100.0f);
    EXPECT_EQ(technology().Currency, quotation::CurrencyCode(L"USD"));
    dialog.DestroyWindow();
}

TEST_F(TechnologyDialogs, WithoutMaterialsOrPermission)
{
    // D has no material whose factor could be shown: the field is empty and greyed, and TakeValues
    // must not refuse the dialog for that empty text.
    CDlgPricoraTuning bare(calc.technologies.technologies[3], calc, true, &host);
    ASSERT_TRUE(bare.Create(CDlgPricoraTuning::kTemplate, &host));
    EXPECT_FALSE(Enabled(bare, CDlgPricoraTuning::kMaterialFactor));
    EXPECT_EQ(Text(bare, CDlgPricoraTuning::kMaterialFactor), L"");
    EXPECT_TRUE(bare.TakeValues());
    bare.DestroyWindow();

    // The third argument is the permission to edit; without it the value fields, the lists and the
    // closing buttons are all greyed.
    CDlgPricoraTuning locked(technology(), calc, false, &host);
    ASSERT_TRUE(locked.Create(CDlgPricoraTuning::kTemplate, &host));
    for (UINT id = CDlgPricoraTuning::kFirstField; id < CDlgPricoraTuning::kFirstField + CDlgPricoraTuning::kFieldCount; ++id)
        EXPECT_FALSE(Enabled(locked, id)) << id;
    for (UINT id : {CDlgPricoraTuning::kMaterialFactor, CDlgPricoraTuning::kMainCurrency,
                    CDlgPricoraTuning::kSecondCurrency, CDlgPricoraTuning::kMaterial, CDlgPricoraTuning::kAutoTune,
                    CDlgPricoraTuning::kCurrencyRates, CDlgPricoraTuning::kApply, UINT(IDOK)})
        EXPECT_FALSE(Enabled(locked, id)) << id;
    locked.DestroyWindow();
}

// The settings dialog with a stand-in pick dialog that hands the names it was given.
class ScriptedSettings : public CDlgPricoraTechSettings {
public:
    using CDlgPricoraTechSettings::CDlgPricoraTechSettings;
    // Taken from the front, one for each pick. An empty list acts like a pick dialog that was
    // cancelled.
    std::vector<std::wstring> names;

protected:
    // Builds a technology of its own with the one material PA and ignores the arguments, so the
    // test of the settings dialog does not depend on the pick dialog.
    bool RunPick(bool, const std::wstring&, CPricoraTuningParameters& result) override
    {
        if (names.empty())
            return false;
        result = Technology(names.front().c_str(), {L"PA"});
        names.erase(names.begin());
        return true;
    }
};

TEST_F(TechnologyDialogs, SettingsDialogRefusesCurrentAndDefaultAndCancelReadsTheFileBack)
{
    int saves = 0, reloads = 0, modified = 0;
    TechnologyFrame frame;
    // The comma expression counts the call and returns the answer; reload answers false, the case
    // of a file that cannot be read.
    frame.save = [&] { return ++saves, true; };
    frame.reload = [&] { return ++reloads, false; };
    frame.markModified = [&] { ++modified; };
    ScriptedSettings dialog(calc, frame, true, &host);
    ASSERT_TRUE(dialog.Create(CDlgPricoraTechSettings::kTemplate, &host));
    EXPECT_EQ(dialog.SelectedTechnology(), 1) << "the current technology";
    EXPECT_EQ(dialog.MaterialList().GetItemCount(), 1);

    // B is current, D the default: both stay.
    dialog.OnDelete();
    ::SendMessageW(::GetDlgItem(dialog.GetSafeHwnd(), int(CDlgPricoraTechSettings::kTechnologies)), LB_SETCURSEL, 3, 0);
    // Like the combo boxes, the list box sends no notification when the selection is set by
    // message.
    dialog.OnTechnologySelected();
    EXPECT_FALSE(Enabled(dialog, CDlgPricoraTechSettings::kDeleteMaterial)) << "D has no materials";
    dialog.OnDelete();
    // One message for each refusal, in the order tried: first B as the current technology, then D
    // as the default.
    ASSERT_EQ(s.prompts.messages.size(), 2u);
    EXPECT_EQ(s.prompts.messages[0], quotation::ResourceText(kTextDeleteCurrent));
    EXPECT_EQ(s.prompts.messages[1], quotation::ResourceText(kTextDeleteDefault));
    EXPECT_EQ(calc.technologies.technologies.size(), 4u);

    // Before the current one: B stays current.
    ::SendMessageW(::GetDlgItem(dialog.GetSafeHwnd(), int(CDlgPricoraTechSettings::kTechnologies)), LB_SETCURSEL, 0, 0);
    dialog.OnTechnologySelected();
    EXPECT_EQ(dialog.SelectedMaterial(), 0);
    dialog.OnDelete();
    // Deleting A moves B from 1 to 0, and the selected row, also 0, is the one that moved up.
    EXPECT_EQ(calc.CurrentTechnology()->Name, L"B");
    EXPECT_EQ(dialog.SelectedTechnology(), 0);

    dialog.names = {L"Fresh"};
    dialog.OnNew();
    // Three technologies were left, so the new one is appended at index 3 and selected.
    ASSERT_EQ(calc.technologies.technologies.size(), 4u);
    EXPECT_EQ(calc.technologies.technologies.back().Name, L"Fresh");
    EXPECT_EQ(dialog.SelectedTechnology(), 3);
    EXPECT_EQ(::SendMessageW(::GetDlgItem(dialog.GetSafeHwnd(), int(CDlgPricoraTechSettings::kTechnologies)), LB_GETCOUNT, 0, 0), 4);
    dialog.OnAddMaterial();
    // The scripted technology came with PA, and the added material is the second row.
    EXPECT_EQ(dialog.MaterialList().GetItemCount(), 2);
    // The arguments are row, column and text: column 1 holds the factor, column 0 the name. A text
    // that is no number leaves the factor at 0.
    dialog.OnMaterialEdited(1, 1, L"not a number");
    EXPECT_FLOAT_EQ(calc.technologies.technologies.back().Materials[1].Factor, 0.0f);
    dialog.OnMaterialEdited(1, 0, L"PBT");
    EXPECT_EQ(calc.technologies.technologies.back().Materials[1].Name, L"PBT");

    // The file cannot be read back: the list as it was opened.
    dialog.SendMessage(WM_COMMAND, IDCANCEL, 0);
    // Cancel tries the file once. As that fails, the dialog falls back on the list it was opened
    // with.
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(calc.technologies.technologies.size(), 4u);
    // The count is 4 before and after the cancel, so the name is what proves the restore.
    // FindTechnology answers with the list's length for a name it does not find.
    EXPECT_EQ(calc.technologies.FindTechnology(L"Fresh"), 4u) << "gone again";
    // B was at 0 after A was deleted and is back at 1, so the current index was restored along
    // with the list.
    EXPECT_EQ(calc.CurrentTechnology()->Name, L"B");
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(modified, 0);
    dialog.DestroyWindow();
}

TEST_F(TechnologyDialogs, ApplySavesAndWithoutPermissionNothingEdits)
{
    int saves = 0, modified = 0;
    TechnologyFrame frame;
    frame.save = [&] { return ++saves, true; };
    frame.markModified = [&] { ++modified; };
    ScriptedSettings dialog(calc, frame, true, &host);
    ASSERT_TRUE(dialog.Create(CDlgPricoraTechSettings::kTemplate, &host));
    // An unsaved change is needed first, as Apply marks the quotation as modified only if
    // something was changed.
    dialog.OnAddMaterial();
    dialog.OnApply();
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(modified, 1);
    dialog.OnApply();
    EXPECT_EQ(modified, 1) << "nothing changed since";
    dialog.DestroyWindow();

    ScriptedSettings locked(calc, frame, false, &host);
    ASSERT_TRUE(locked.Create(CDlgPricoraTechSettings::kTemplate, &host));
    for (UINT id : {UINT(IDOK), CDlgPricoraTechSettings::kApply, CDlgPricoraTechSettings::kNew,
                    CDlgPricoraTechSettings::kDelete, CDlgPricoraTechSettings::kRederive,
                    CDlgPricoraTechSettings::kAddMaterial, CDlgPricoraTechSettings::kDeleteMaterial})
        EXPECT_FALSE(Enabled(locked, id)) << id;
    EXPECT_TRUE(Enabled(locked, CDlgPricoraTechSettings::kTuning)) << "shows the values greyed";
    // With a name ready the scripted pick would succeed, so only the missing permission keeps the
    // list at four.
    locked.names = {L"Fresh"};
    locked.OnNew();
    EXPECT_EQ(calc.technologies.technologies.size(), 4u);
    locked.DestroyWindow();
}

TEST_F(TechnologyDialogs, PickAndNewNameDialogsKeepDuplicatesOpen)
{
    // With rederive set, present is the technology being derived again, and only its own name may
    // be typed although it exists.
    struct Case {
        bool rederive;
        const wchar_t* present;
        const wchar_t* typed;
        bool accepted;
    } cases[] = {
        {false, L"", L"c", false},
        {false, L"", L"", false},
        {false, L"", L"E", true},
        {true, L"C", L"c", true},   // its own name in another case
        {true, L"C", L"a", false},
    };
    for (const Case& c : cases) {
        CDlgPricoraPickTechnology pick(calc, c.rederive, c.present, &host);
        ASSERT_TRUE(pick.Create(CDlgPricoraPickTechnology::kTemplate, &host));
        // The field starts with the existing name when deriving again, and with a suggested text
        // for a new technology.
        EXPECT_EQ(Text(pick, CDlgPricoraPickTechnology::kName),
                  c.rederive ? std::wstring(c.present) : quotation::ResourceText(kTextNewTechnology));
        pick.SetDlgItemText(int(CDlgPricoraPickTechnology::kName), c.typed);
        // Values from C, captions from the default entry (D).
        ::SendMessageW(::GetDlgItem(pick.GetSafeHwnd(), int(CDlgPricoraPickTechnology::kValues)), CB_SETCURSEL, 2, 0);
        ::SendMessageW(::GetDlgItem(pick.GetSafeHwnd(), int(CDlgPricoraPickTechnology::kLabels)), CB_SETCURSEL, 4, 0);
        // An accepted name closes the dialog silently and a refused one adds a message, so the
        // count tells them apart.
        const size_t before = s.prompts.messages.size();
        pick.SendMessage(WM_COMMAND, IDOK, 0);
        EXPECT_EQ(s.prompts.messages.size() == before, c.accepted) << hvn::win::WideToUtf8(c.typed);
        if (c.accepted) {
            // The name is taken as typed: deriving C again with c gives c.
            EXPECT_EQ(pick.Result().Name, c.typed);
            // D has no materials, so two of them show that they come from the entry picked for the
            // values and not the one for the captions.
            EXPECT_EQ(pick.Result().Materials.size(), 2u) << "C's materials";
        }
        pick.DestroyWindow();
    }

    CDlgPricoraNewTechName name(L"A", calc.technologies, &host);
    ASSERT_TRUE(name.Create(CDlgPricoraNewTechName::kTemplate, &host));
    // The dialog opens with A already in the field, a name in use, so OK without typing is
    // refused.
    name.SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_EQ(s.prompts.messages.back(), quotation::ResourceText(kTextNameTaken));
    name.SetDlgItemText(int(CDlgPricoraNewTechName::kName), L"Other");
    name.SendMessage(WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(name.Name(), L"Other") << "taken whichever button closed it";
    name.DestroyWindow();
}

// The take-snapshot dialog: names without case, the picture following a new name unless its
// place was chosen, the groups offered once each, the temporary default kept.
TEST_F(TechnologyDialogs, SnapshotDialogRefusesTakenNamesAndMovesThePictureWithTheName)
{
    std::vector<MPricoraSnapshot> others(3);
    others[0].name = L"snap";
    others[0].description = L"Draft";
    others[0].pictureFile = L"/q/snap.jpg";
    others[1].name = L"snap0";
    others[1].description = L"draft";
    others[1].pictureFile = L"/q/snap0.jpg";
    others[2].name = L"other";
    others[2].description = L"Thickness";
    others[2].pictureFile = L"/q/taken.jpg";
    // The numbering starts with snap, then snap0, then snap1; the first two are in use.
    EXPECT_EQ(quotation::NextSnapshotName(others), L"snap1");
    const auto groups = quotation::snapshots::DistinctGroups(others);
    ASSERT_EQ(groups.size(), 2u) << "groups differing in case are one";
    // The spelling met first, Draft, stands for the group.
    EXPECT_EQ(groups[0], L"Draft");

    MPricoraSnapshot shot;
    shot.name = L"snap1";
    shot.description = L"Draft";
    shot.pictureFile = L"/q/snap1.jpg";
    // Holds shot by reference and fills it only when OK is accepted, so the refused name below
    // leaves it alone.
    CDlgPricoraSnapshot dialog(shot, others, &host);
    ASSERT_TRUE(dialog.Create(CDlgPricoraSnapshot::kTemplate, &host));
    EXPECT_EQ(::SendMessageW(::GetDlgItem(dialog.GetSafeHwnd(), int(CDlgPricoraSnapshot::kGroup)), CB_GETCOUNT, 0, 0), 2);
    // Clashes with snap0 without regard to case.
    dialog.SetDlgItemText(int(CDlgPricoraSnapshot::kName), L"SNAP0");
    dialog.SendMessage(WM_COMMAND, IDOK, 0);
    ASSERT_EQ(s.prompts.messages.size(), 1u);
    EXPECT_EQ(s.prompts.messages[0], quotation::ResourceText(35343));
    EXPECT_EQ(shot.name, L"snap1") << "nothing taken";

    dialog.SetDlgItemText(int(CDlgPricoraSnapshot::kName), L"front");
    dialog.SetDlgItemText(int(CDlgPricoraSnapshot::kDescription), L"seen from the front");
    dialog.CheckDlgButton(int(CDlgPricoraSnapshot::kTemporary), BST_CHECKED);
    dialog.SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_EQ(shot.name, L"front");
    // The file name changes from snap1.jpg to front.jpg in the same folder.
    EXPECT_EQ(shot.pictureFile, L"/q/front.jpg") << "the picture follows the name";
    EXPECT_EQ(shot.description2, L"seen from the front");
    EXPECT_TRUE(shot.temporary);
    EXPECT_TRUE(quotation::TemporarySnapshotDefault()) << "kept for the next snapshot";
    EXPECT_FALSE(dialog.ScreenCapture());
    dialog.DestroyWindow();

    // A chosen place stays, but not another snapshot's picture.
    MPricoraSnapshot chosen = shot;
    chosen.name = L"side";
    CDlgPricoraSnapshot again(chosen, others, &host);
    ASSERT_TRUE(again.Create(CDlgPricoraSnapshot::kTemplate, &host));
    // This file belongs to the third of the other snapshots. OK is refused, and the same dialog is
    // then used for a second try.
    again.ChoosePicture(L"/q/taken.jpg");
    again.SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_EQ(s.prompts.messages.back(), quotation::ResourceText(kTextPictureTaken));
    again.ChoosePicture(L"/elsewhere/mine.jpg");
    again.CheckDlgButton(int(CDlgPricoraSnapshot::kTemporary), BST_UNCHECKED);
    again.SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_EQ(chosen.pictureFile, L"/elsewhere/mine.jpg");
    // Choosing a place marks the picture as moved, so its file is no longer derived from the name
    // side.
    EXPECT_TRUE(chosen.pictureMoved);
    EXPECT_FALSE(quotation::TemporarySnapshotDefault());
    again.DestroyWindow();
}

// The snapshots window by control id over a list of its own: groups in any case listed as
// one, a case-only rename leaving name and picture alone, a rename moving the picture it
// wrote, a new snapshot without picture, the last row's delete selecting the new last.
TEST_F(TechnologyDialogs, SnapshotsWindowGroupsRenamesAddsAndDeletes)
{
    const std::wstring folder = s.folder.WFile("shots");
    fs::create_directories(hvn::win::WideToUtf8(folder));
    std::vector<MPricoraSnapshot> shots(3);
    const wchar_t* groups[] = {L"Draft", L"Thickness", L"DRAFT"};
    // Real files are written because renaming and deleting below are checked on disk. Marking the
    // pictures as saved and owned lets the window move and delete them.
    for (size_t i = 0; i < shots.size(); ++i) {
        shots[i].name = L"snap" + std::to_wstring(i);
        shots[i].description = groups[i];
        shots[i].pictureFile = folder + L"/" + shots[i].name + L".jpg";
        std::ofstream(hvn::win::WideToUtf8(shots[i].pictureFile)) << "picture";
        shots[i].pictureSaved = shots[i].pictureOwned = true;
    }
    bool haveQuotation = true;
    int modified = 0;
    quotation::snapshots::SnapshotsFrame frame;
    // Clearing haveQuotation later makes the frame return null, the state without an open
    // quotation.
    frame.snapshots = [&]() { return haveQuotation ? &shots : nullptr; };
    // Only prepares the snapshot; the window adds it to the list itself.
    frame.prepare = [&](const std::wstring& group) {
        MPricoraSnapshot made;
        made.name = quotation::NextSnapshotName(shots);
        made.description = group;
        made.pictureFile = folder + L"/" + made.name + L".jpg";
        return made;
    };
    frame.markModified = [&] { ++modified; };
    std::wstring headings[2] = {L"Project A", L"Product B"};
    frame.headingText = [&](int which) { return haveQuotation ? &headings[which] : nullptr; };
    CDlgPricoraSnapshots window(frame, &host);
    ASSERT_TRUE(window.Create(CDlgPricoraSnapshots::kTemplate, &host));
    auto rowName = [&](int row) {
        const MCtrlReportCell* cell = window.List().GET_CELL(row, 2);
        return cell ? std::wstring(cell->GetText().C_STR()) : std::wstring();
    };
    // Rows are ordered by group, so row 1 shows snap2, which is index 2 in shots. SelectedSnapshot
    // and SelectSnapshot use the index in shots, not the row.
    ASSERT_EQ(window.List().GetItemCount(), 3);
    EXPECT_EQ(rowName(0), L"snap0");
    EXPECT_EQ(rowName(1), L"snap2") << "DRAFT joins Draft";
    EXPECT_EQ(rowName(2), L"snap1");
    EXPECT_EQ(::SendMessageW(::GetDlgItem(window.GetSafeHwnd(), int(CDlgPricoraSnapshots::kGroup)), CB_GETCOUNT, 0, 0), 2);
    EXPECT_EQ(window.SelectedSnapshot(), 0);

    EXPECT_EQ(Text(window, CDlgPricoraSnapshots::kProject), L"Project A");
    window.SetDlgItemText(int(CDlgPricoraSnapshots::kProduct), L"Lid");
    // The heading is written through the pointer the frame handed out, so the caller's own string
    // changes.
    window.StoreHeadings();
    EXPECT_EQ(headings[1], L"Lid");

    // Only the case: nothing changes.
    window.SetDlgItemText(int(CDlgPricoraSnapshots::kName), L"SNAP0");
    // It is the snapshot's own name, so it is neither refused as taken nor stored; the picture's
    // file need not be renamed either.
    window.StoreName();
    EXPECT_EQ(shots[0].name, L"snap0");
    EXPECT_EQ(shots[0].pictureFile, folder + L"/snap0.jpg");
    // Another's name: refused.
    window.SetDlgItemText(int(CDlgPricoraSnapshots::kName), L"Snap1");
    window.StoreName();
    EXPECT_EQ(shots[0].name, L"snap0");
    EXPECT_EQ(s.prompts.messages.back(), quotation::ResourceText(35343));
    // A new name: the picture it wrote follows.
    window.SetDlgItemText(int(CDlgPricoraSnapshots::kName), L"front");
    window.StoreName();
    EXPECT_EQ(shots[0].name, L"front");
    EXPECT_EQ(shots[0].pictureFile, folder + L"/front.jpg");
    // The file itself was renamed, not copied: the new name exists and the old one is gone.
    EXPECT_TRUE(fs::exists(hvn::win::WideToUtf8(folder + L"/front.jpg")));
    EXPECT_FALSE(fs::exists(hvn::win::WideToUtf8(folder + L"/snap0.jpg")));

    // Moving onto a file that is there asks; declined, nothing moves.
    window.MoveTo(folder + L"/snap1.jpg");
    EXPECT_EQ(shots[0].pictureFile, folder + L"/front.jpg");
    // A picture has to exist and have a picture's file name. The content is not looked at:
    // front.jpg holds just the word picture and passes, while the existing notes.txt does not.
    EXPECT_FALSE(quotation::snapshots::IsOpenablePicture(folder + L"/missing.jpg"));
    std::ofstream(hvn::win::WideToUtf8(folder + L"/notes.txt")) << "text";
    EXPECT_FALSE(quotation::snapshots::IsOpenablePicture(folder + L"/notes.txt"));
    EXPECT_TRUE(quotation::snapshots::IsOpenablePicture(folder + L"/front.jpg"));

    window.OnNew();
    ASSERT_EQ(shots.size(), 4u);
    // The names in use are front, snap1 and snap2, so numbering starts over at the free snap.
    EXPECT_EQ(shots.back().name, L"snap");
    EXPECT_EQ(shots.back().description, L"Draft") << "the selected snapshot's group";
    EXPECT_FALSE(shots.back().pictureSaved);
    EXPECT_EQ(window.SelectedSnapshot(), 3);
    // The new snapshot joins Draft as its third row, before the Thickness row. Column 0 is the
    // check mark for a saved picture.
    const MCtrlReportCell* check = window.List().GET_CELL(2, 0);
    ASSERT_NE(check, nullptr);
    EXPECT_FALSE(check->GetFlag()) << "no picture yet";

    // The last row (Thickness' snap1) deleted: the new last row is selected.
    window.SelectSnapshot(1);
    // Index 1 is snap1, shown in the last row. Without it the rows are front, snap2 and snap, so
    // the new last row is index 2.
    window.OnDelete();
    ASSERT_EQ(shots.size(), 3u);
    EXPECT_FALSE(fs::exists(hvn::win::WideToUtf8(folder + L"/snap1.jpg"))) << "its own picture went with it";
    EXPECT_EQ(window.SelectedSnapshot(), 2);
    EXPECT_GT(modified, 0);

    haveQuotation = false;
    // Both calls have to cope with a null list. New and Delete are greyed, as there is nothing to
    // add to or delete from.
    window.Refill();
    window.SelectSnapshot(0);
    EXPECT_FALSE(Enabled(window, CDlgPricoraSnapshots::kNew));
    EXPECT_FALSE(Enabled(window, CDlgPricoraSnapshots::kDelete));
    window.DestroyWindow();
}

// The material manager with the preference of its own.
class PreferringMaterials : public CDlgPQInjMaterialManager {
public:
    using CDlgPQInjMaterialManager::CDlgPQInjMaterialManager;
    // Kept in memory in place of the stored preference, so a test can set it before opening and
    // read it after a save.
    std::wstring preferred;

protected:
    std::wstring PreferredName() const override { return preferred; }
    void StorePreferredName(const std::wstring& name) override { preferred = name; }
};

// The catalogue managers by control id, their workbooks through the Excel stand-in.
TEST_F(TechnologyDialogs, MaterialManagerCurrencyDeleteSaveAndCancel)
{
    reports::office::RegisterOfficeStandIns();
    // Without the fixture's technologies but with its currencies, so entry 0 of the currency list
    // is EUR and entry 1 is USD.
    CPricoraCalc bare(true);
    bare.currencies = calc.currencies;
    {
        PreferringMaterials empty(bare, &host);
        ASSERT_TRUE(empty.Create(815, &host));
        EXPECT_TRUE(empty.Current().empty());
        // Without a record there is nothing to edit, so these controls are greyed.
        for (UINT id : {4767u, 4769u, 4771u, 4770u, 4775u})
            EXPECT_FALSE(Enabled(empty, id)) << id;
        EXPECT_TRUE(empty.preferred.empty()) << "not changed until a save";
        empty.DestroyWindow();
    }
    for (const wchar_t* name : {L"ABS", L"PA6"}) {
        auto record = std::make_unique<MPQPropertyInjMaterial>(name);
        record->Cost = 100.0;
        record->Currency = L"EUR";
        bare.injectionMaterials[name] = std::move(record);
    }
    // Not the first record, so opening the dialog on ABS would show here if it applied its choice
    // to the quotation.
    bare.mouldingProcess->material.Name = L"PA6";
    PreferringMaterials manager(bare, &host);
    manager.preferred = L"gone";
    ASSERT_TRUE(manager.Create(815, &host));
    EXPECT_EQ(manager.Current(), L"ABS") << "the first, the preferred one being gone";
    EXPECT_EQ(bare.mouldingProcess->material.Name, L"PA6") << "nothing applied";
    EXPECT_EQ(bare.injectionMaterials.size(), 2u);

    // EUR to USD and back: the same cost up to single precision.
    HWND currency = ::GetDlgItem(manager.GetSafeHwnd(), 4769);
    ::SendMessageW(currency, CB_SETCURSEL, 1, 0);
    manager.OnCurrencyChanged();
    // 100 * 0.8938 = 89.38. The rates are single precision, hence the tolerance.
    EXPECT_NEAR(std::wcstod(Text(manager, 4771).c_str(), nullptr), 89.38, 1e-3);
    EXPECT_TRUE(manager.SaveEnabled());
    ::SendMessageW(currency, CB_SETCURSEL, 0, 0);
    manager.OnCurrencyChanged();
    EXPECT_NEAR(std::wcstod(Text(manager, 4771).c_str(), nullptr), 100.0, 1e-3);

    // The quotation's material stays.
    ::SendMessageW(::GetDlgItem(manager.GetSafeHwnd(), 4765), CB_SETCURSEL, 1, 0);
    manager.OnNameSelected();
    ASSERT_EQ(manager.Current(), L"PA6");
    // PA6 is the material the quotation is using, so the delete is refused with a message and both
    // records stay.
    manager.OnDelete();
    EXPECT_EQ(s.prompts.messages.back(), quotation::ResourceText(34508));
    EXPECT_EQ(bare.injectionMaterials.size(), 2u);

    // A new name asked again while it exists.
    s.prompts.texts = {L"ABS", L"PC"};
    // One call uses both scripted names: ABS exists and brings the message, then PC is accepted.
    manager.OnNew();
    EXPECT_EQ(s.prompts.messages.back(), quotation::ResourceText(34507));
    EXPECT_EQ(manager.Current(), L"PC");
    EXPECT_EQ(bare.injectionMaterials.size(), 3u);
    // The save does three things: it writes the workbook that the cancel below reads, stores the
    // preferred name and applies PC to the quotation.
    manager.OnSave();
    EXPECT_EQ(manager.preferred, L"PC");
    EXPECT_EQ(bare.mouldingProcess->material.Name, L"PC") << "applied on save";

    // Cancel reads the workbook back: a later addition is gone.
    s.prompts.texts = {L"PE"};
    manager.OnNew();
    EXPECT_EQ(bare.injectionMaterials.size(), 4u);
    manager.SendMessage(WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(bare.injectionMaterials.size(), 3u);
    EXPECT_EQ(bare.injectionMaterials.count(L"PE"), 0u);
    manager.DestroyWindow();

    // Every entry deleted: no current record, and a save writes the empty list.
    bare.mouldingProcess->material.Name = L"other";
    PreferringMaterials emptying(bare, &host);
    ASSERT_TRUE(emptying.Create(815, &host));
    // Each delete asks first, so one Yes is needed for every entry.
    s.prompts.askAnswers = {PromptAnswer::Yes, PromptAnswer::Yes, PromptAnswer::Yes};
    for (int i = 0; i < 3; ++i)
        emptying.OnDelete();
    EXPECT_TRUE(emptying.Current().empty());
    EXPECT_TRUE(bare.injectionMaterials.empty());
    EXPECT_FALSE(Enabled(emptying, 4767));
    emptying.OnSave();
    emptying.DestroyWindow();
    // A record the workbook does not hold. Without it the map would be empty before the load, and
    // the check after it would prove nothing.
    bare.injectionMaterials[L"X"] = std::make_unique<MPQPropertyInjMaterial>(L"X");
    quotation::settings::LoadInjMaterialList(hvn::win::Utf8ToWide(bare.GetInjectionMaterialListPath()),
                                             bare.injectionMaterials);
    EXPECT_TRUE(bare.injectionMaterials.empty()) << "the workbook was written empty";
    reports::office::UnregisterOfficeStandIns();
}

// The machine manager's values reach the record on save, come back from the workbook, and
// Cancel puts back what the workbook holds.
TEST_F(TechnologyDialogs, MachineManagerStoresReadsBackAndCancelKeepsTheWorkbook)
{
    reports::office::RegisterOfficeStandIns();
    CPricoraCalc bare(true);
    bare.currencies = calc.currencies;
    for (const wchar_t* name : {L"E80", L"K200"}) {
        auto record = std::make_unique<MPQPropertyMachine>(name);
        record->MachineCost = 100.0;
        record->MachineCurrency = L"EUR";
        bare.machines[name] = std::move(record);
    }
    const std::wstring workbook = hvn::win::Utf8ToWide(bare.GetMachineListPath());
    {
        CDlgPQMachineManager manager(bare, &host);
        ASSERT_TRUE(manager.Create(CDlgPQMachineManager::Spec().templateId, &host));
        // The manager opens on the first name, so the values typed below belong to E80.
        ASSERT_EQ(manager.Current(), L"E80");
        ::SetDlgItemTextW(manager.GetSafeHwnd(), 4746, L"250");
        ::SetDlgItemTextW(manager.GetSafeHwnd(), 1383, L"40");
        manager.OnValueEdited();
        // The typed values are stored in the record, written to the workbook and applied to the
        // quotation's machine; each of the three is checked.
        manager.OnSave();
        EXPECT_EQ(bare.machines.at(L"E80")->MachineCost, 250.0);
        EXPECT_EQ(bare.mouldingProcess->machine.Name, L"E80") << "the saved machine prices the quotation";
        EXPECT_EQ(bare.mouldingProcess->machine.MaxShotweight, 40.0);
        manager.DestroyWindow();
    }
    // A map of its own, so the values can only come from the workbook and not from the records in
    // memory.
    MPQMachineMap read;
    quotation::settings::LoadMachineList(workbook, read);
    ASSERT_EQ(read.count(L"E80"), 1u);
    EXPECT_EQ(read.at(L"E80")->MachineCost, 250.0);
    EXPECT_EQ(read.at(L"E80")->MaxShotweight, 40.0);

    CDlgPQMachineManager manager(bare, &host);
    ASSERT_TRUE(manager.Create(CDlgPQMachineManager::Spec().templateId, &host));
    // Only the first digits are compared, as the field may show decimals after them.
    EXPECT_EQ(Text(manager, 4746).substr(0, 3), L"250");
    ::SetDlgItemTextW(manager.GetSafeHwnd(), 4746, L"999");
    s.prompts.texts = {L"X1"};
    // Cancel has to undo two things at once, the typed cost and the added machine: three machines
    // go back to two, and E80 to the 250 in the workbook.
    manager.OnNew();
    EXPECT_EQ(bare.machines.size(), 3u);
    manager.SendMessage(WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(bare.machines.size(), 2u);
    EXPECT_EQ(bare.machines.at(L"E80")->MachineCost, 250.0) << "the typed cost is dropped";
    manager.DestroyWindow();
    reports::office::UnregisterOfficeStandIns();
}

// The custom tuned tag dialogs by control id: names without case, the preview, the tuning's
// applied values kept by Cancel, technologies differing in case both relevant, the manager's
// Cancel putting back the tags it opened with.
TEST_F(TechnologyDialogs, CustomTunedTagDialogs)
{
    MPQCustomTunedTagList tags;
    {
        // With no tags nothing can be selected, so the buttons that work on a tag are greyed.
        CDlgPQCustomTunedTagManager empty(calc.technologies, tags, nullptr, true, &host);
        ASSERT_TRUE(empty.Create(CDlgPQCustomTunedTagManager::kTemplate, &host));
        for (UINT id : {CDlgPQCustomTunedTagManager::kDelete, CDlgPQCustomTunedTagManager::kTuning,
                        CDlgPQCustomTunedTagManager::kRelevant})
            EXPECT_FALSE(Enabled(empty, id)) << id;
        empty.DestroyWindow();
    }
    tags.Insert(MPQCustomTunedTag(L"Mould", L"the mould"));
    {
        CDlgPQCustomTunedTagNew made(tags, &host);
        ASSERT_TRUE(made.Create(CDlgPQCustomTunedTagNew::kTemplate, &host));
        // The preview is the typed name followed by _postcalc, so with no name yet only the ending
        // shows.
        EXPECT_EQ(Text(made, CDlgPQCustomTunedTagNew::kPostCalc), L"_postcalc");
        // An empty name and a taken one are refused with different texts; after both the dialog
        // remains open and the list is unchanged.
        made.SendMessage(WM_COMMAND, IDOK, 0);
        EXPECT_EQ(s.prompts.messages.back(), quotation::ResourceText(33984));
        made.SetDlgItemText(int(CDlgPQCustomTunedTagNew::kName), L"MOULD");
        EXPECT_EQ(Text(made, CDlgPQCustomTunedTagNew::kPostCalc), L"MOULD_postcalc");
        made.SendMessage(WM_COMMAND, IDOK, 0);
        EXPECT_EQ(s.prompts.messages.back(), quotation::ResourceText(33985));
        EXPECT_EQ(tags.tags.size(), 1u);
        made.SetDlgItemText(int(CDlgPQCustomTunedTagNew::kName), L"Insert");
        made.SendMessage(WM_COMMAND, IDOK, 0);
        // The dialog adds the accepted tag to the list itself.
        EXPECT_EQ(tags.tags.size(), 2u);
        made.DestroyWindow();
    }
    {
        // Refers into the list, which holds because no tag is added or removed while this dialog
        // exists.
        MPQCustomTunedTag& tag = *tags.Find(L"Mould");
        CDlgPQCustomTunedTagTuning tuning(tag, &host);
        ASSERT_TRUE(tuning.Create(CDlgPQCustomTunedTagTuning::kTemplate, &host));
        tuning.SetDlgItemText(1030, L"80");
        tuning.SetDlgItemText(4845, L"50");
        // Apply sets the state that Cancel goes back to.
        tuning.OnApply();
        tuning.SetDlgItemText(1030, L"20");
        // Redisplaying takes the typed 20 into the tag at once, so Cancel has a real change to
        // undo.
        tuning.OnRedisplay();
        EXPECT_FLOAT_EQ(tag.TuningParameters.GeneralScale, 20.0f);
        tuning.SendMessage(WM_COMMAND, IDCANCEL, 0);
        EXPECT_FLOAT_EQ(tag.TuningParameters.GeneralScale, 80.0f) << "the applied value";
        EXPECT_FLOAT_EQ(tag.TuningParameters.Reproduction1, 50.0f);
        tuning.DestroyWindow();
    }
    {
        MPQTechnologyList technologies;
        technologies.technologies = {Technology(L"Steel"), Technology(L"steel")};
        std::set<std::wstring> relevant;
        CDlgPQCustomTunedTagRelevantTechnologies dialog(relevant, technologies, &host);
        ASSERT_TRUE(dialog.Create(CDlgPQCustomTunedTagRelevantTechnologies::kTemplate, &host));
        // Each round opens a new dialog, whose OK adds the picked name to the working set of the
        // dialog above it.
        for (int pick = 0; pick < 2; ++pick) {
            CDlgPQCustomTunedTagRelevantTechnologiesNew add(technologies, dialog.Working(), &dialog);
            ASSERT_TRUE(add.Create(CDlgPQCustomTunedTagRelevantTechnologiesNew::kTemplate, &dialog));
            ::SendMessageW(::GetDlgItem(add.GetSafeHwnd(), 4850), CB_SETCURSEL, pick, 0);
            add.SendMessage(WM_COMMAND, IDOK, 0);
            add.DestroyWindow();
        }
        EXPECT_EQ(dialog.Working().size(), 2u) << "names differing in case are both relevant";
        EXPECT_TRUE(relevant.empty()) << "only OK writes the set back";
        dialog.SendMessage(WM_COMMAND, IDOK, 0);
        // The set tells names apart by case, unlike the lookup of technologies and tags elsewhere,
        // so both spellings are kept.
        EXPECT_EQ(relevant, (std::set<std::wstring>{L"Steel", L"steel"}));
        dialog.DestroyWindow();
    }
    // New and delete in the manager, then Cancel: the two tags it opened with.
    int saves = 0;
    CDlgPQCustomTunedTagManager manager(calc.technologies, tags, [&] { return ++saves, true; }, true, &host);
    ASSERT_TRUE(manager.Create(CDlgPQCustomTunedTagManager::kTemplate, &host));
    EXPECT_EQ(manager.List().GetItemCount(), 2);
    s.prompts.askAnswers = {PromptAnswer::Yes, PromptAnswer::Yes};
    manager.SelectRow(0);
    manager.OnDelete();
    // Row 0 again: after the first delete the remaining tag has moved up to it.
    manager.SelectRow(0);
    manager.OnDelete();
    EXPECT_TRUE(tags.tags.empty());
    EXPECT_FALSE(Enabled(manager, CDlgPQCustomTunedTagManager::kTuning));
    manager.SendMessage(WM_COMMAND, IDCANCEL, 0);
    ASSERT_EQ(tags.tags.size(), 2u);
    EXPECT_NE(tags.Find(L"insert"), nullptr);
    // The tags come back with their tuning, 80 from the earlier Apply, and not just with their
    // names.
    EXPECT_FLOAT_EQ(tags.Find(L"mould")->TuningParameters.GeneralScale, 80.0f);
    // Cancel puts the list back in memory and does not call the save function.
    EXPECT_EQ(saves, 0);
    manager.DestroyWindow();
}

} // namespace
