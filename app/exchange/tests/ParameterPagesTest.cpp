/*
 * Exercises the parameter pages of the batch import without a dialog: their settings, the
 * arithmetic of their layout, and the pages made from a converter's format lists. Values come in
 * from the preferences or from a parameter file, change through SetParameter, which can refuse an
 * edit, and reach storage when they are saved. The preferences are replaced by a map in memory,
 * and the converter by a program that answers from files the test writes. Those files therefore
 * have to be written before the call that makes the converter read them.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "platform/tests/TempFolder.h"
#include "exchange/batch/ParameterControls.h"
#include "model/scene/core/IPreferences.h"
#include "platform/win/CodePage.h"

using namespace BatchImport;

namespace {

// The chapter that the pages read from and write to; the tests seed their values under it.
constexpr const wchar_t* kChapter = L"Dialog_Settings/Batch_Import";

// Preferences kept in a map, so that a test can look at exactly what was stored. The pages are not
// handed this object, so a test declares it before them and it outlives them.
class Stored : public CorvanCore::IPreferences {
public:
    std::optional<CorvanCore::PreferenceValue> FindValue(const std::wstring& chapter,
                                                         const std::wstring& name) const override
    {
        // Chapter and name are joined into one key. A name that was never stored gives nullopt,
        // which leaves the choice of a default to the caller.
        auto it = values.find(chapter + L"/" + name);
        return it == values.end() ? std::nullopt : std::optional(it->second);
    }
    bool SetValue(const std::wstring& chapter, const std::wstring& name, const CorvanCore::PreferenceValue& v) override
    {
        values[chapter + L"/" + name] = v;
        return true;
    }
    // Fails loudly by exception when the name was not stored or holds another type, so a test
    // checks the stored type along with the value.
    template <class T> T Get(const wchar_t* name) { return std::get<T>(values.at(std::wstring(kChapter) + L"/" + name)); }
    std::map<std::wstring, CorvanCore::PreferenceValue> values;
};

// Gives "missing" for an unknown page or parameter, so that a wrong name fails in the comparison
// and does not dereference null.
std::wstring Text(const ParameterPages& pages, const wchar_t* set, const wchar_t* suffix)
{
    const BatchImport::Corvan::ParametersSet* s = pages.Set(set);
    const BatchImport::Corvan::IParameter* p = s ? s->BySuffix(suffix) : nullptr;
    return p ? p->GetValue() : L"missing";
}

// The page must exist. An unknown parameter counts as disabled, so an expected false says
// something only if the same name is also seen enabled.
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
    // Single fixing steps cannot be chosen while "automatic" is on. The check after the switch to
    // manual shows the same parameter enabled.
    EXPECT_FALSE(Enabled(pages, L"Fixing", L"_fixing_stitch"));

    // Parameters are looked up by the end of their key, but SetParameter needs the whole key, so
    // it is fetched first.
    const std::wstring manual = pages.Set(L"Fixing")->BySuffix(L"_fixing_manual")->key;
    ASSERT_TRUE(pages.SetParameter(L"Fixing", manual, L"1"));
    // Manual and automatic exclude each other: setting one to 1 puts the other to 0 without a
    // second call.
    EXPECT_EQ(Text(pages, L"Fixing", L"_fixing_automatic"), L"0");
    EXPECT_TRUE(Enabled(pages, L"Fixing", L"_fixing_stitch"));
    EXPECT_TRUE(prefs.Get<bool>(L"automatic")); // not stored before the save

    pages.SaveSettings();
    EXPECT_FALSE(prefs.Get<bool>(L"automatic"));
    // The loaded "MM" did not count as millimetres, so inch was on and the save replaces the text
    // with "inch".
    EXPECT_EQ(prefs.Get<std::wstring>(L"unit_type"), L"inch");
    EXPECT_EQ(prefs.Get<int32_t>(L"export_folder"), 1);
    // The number went through the text "0.5" on the page and comes back as a float.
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
    // Nothing is stored in the preferences, so the pages hold their defaults and the keys can
    // still be looked up.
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
    // The cases run in order on the same pages. For the limit, "1200" is taken, while "12x" is
    // refused for its trailing letter and the empty text for having no digits. A valid key on an
    // unknown page is refused too, and so is an unknown key on a known page.
    for (const Case& c : cases)
        EXPECT_EQ(pages.SetParameter(c.page, c.key, c.text), c.accepted) << std::string(c.text, c.text + wcslen(c.text));
    // Refused edits leave the last accepted value in place; they neither clear it nor keep a part
    // of the text.
    EXPECT_EQ(Text(pages, L"Export", L"_export_abort_import_after"), L"1200");
    EXPECT_EQ(Text(pages, L"Fixing", L"_fixing_fill_holes_grid"), L"0.25");
}

namespace {
// A wrapper without windows: the arrangement only reads and sets its rectangle.
class Plain : public ControlWrapper::UIWidget {
public:
    // Every widget is 50 wide and starts at the origin, so any other position must come from the
    // arrangement.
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
    // The two heights of 20 are added to the 40 the group starts with, which gives 80. The right
    // edge ends at 160, which is neither the larger of the two widths nor their sum.
    group.Grow(CSize(100, 20));
    group.Grow(CSize(80, 20));
    EXPECT_EQ(group.rectangle.right, 160);
    EXPECT_EQ(group.rectangle.bottom, 80);

    Plain a(20), b(20), c(20);
    // Each widget starts below the one before it, after a gap of a fifth of its height: 20 + 20 +
    // 4 = 44, then 44 + 20 + 4 = 68. The point gives the left edge and the first top.
    ControlWrapper::ArrangeWidgets({&a, &b, &c}, CPoint(10, 20), CRect(0, 0, 0, 0));
    EXPECT_EQ(a.rectangle.top, 20);
    EXPECT_EQ(b.rectangle.top, 44);
    EXPECT_EQ(c.rectangle.top, 68);
    EXPECT_EQ(c.rectangle.left, 10);
    EXPECT_EQ(c.layouts, 1);

    // Ids come from a running counter shared by the process, so the test checks the lower bound
    // and the step, not a fixed number.
    const UINT first = ControlWrapper::NextControlId();
    EXPECT_GE(first, 1000u);
    EXPECT_EQ(ControlWrapper::NextControlId(), first + 1);
}

// Digits are cut off, not rounded: 0.123456 in inches shows 0.1234, where rounding would give
// 0.1235. A decimal comma is kept as typed, short values are not padded with zeros, and a plain
// real number is shown in full.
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

namespace {

// The converter's stand-in scripted with two importable formats, one of them without
// parameters, and the batch parameters of the other.
class ConverterPages : public ::testing::Test {
protected:
    ConverterPages()
    {
        std::filesystem::create_directories(dir / "script");
        // Set before the client is made, so that a converter started by it finds the script folder
        // in its environment.
        setenv("CORVAN_STANDIN_DIR", (dir / "script").c_str(), 1);
        Script("get-imported-formats.answer", "<formats><format name=\"empty\"/><format name=\"step\"/></formats>");
        // The list also names "other", which is not among the importable formats and must get no
        // page. The two number parameters differ only in their interval: [0,100] includes its ends
        // and ]0,100[ leaves them out.
        Script("get-every-format-batch-parameters-list.first-answer",
               "<parameter_lists><format name=\"step\">"
               "<parameter id=\"count\"><type>integer</type><value>5</value><interval>[0,100]</interval></parameter>"
               "<parameter id=\"gap\"><type>integer</type><value>5</value><interval>]0,100[</interval></parameter>"
               "<parameter id=\"{F1B49F63-CD2B-4761-B365-8366F6EA675F}.fix-normals\"><type>boolean</type>"
               "<value>true</value></parameter></format><format name=\"other\"><parameter id=\"x\">"
               "<type>string</type></parameter></format></parameter_lists>");
        client = std::make_unique<MHvnConvertInterface3>(hvn::win::Utf8ToWide(CORVAN_CONVERTER_STANDIN));
    }
    ~ConverterPages() override
    {
        // The client goes first, while the variable it depends on is still set.
        client.reset();
        unsetenv("CORVAN_STANDIN_DIR");
    }
    void Script(const std::string& name, const std::string& bytes) const
    {
        // Replaces an earlier answer of the same name. The stream closes at the end of the
        // statement, so the bytes are complete before the next call to the converter.
        std::ofstream(dir / "script" / name, std::ios::binary) << bytes;
    }
    // Only names the folder; a test that wants stored parameters has to create it.
    std::wstring Folder() const { return hvn::win::Utf8ToWide((dir / "parameters").string()); }

    // Declared before dir, which is initialised from its path.
    testsupport::TempFolder temp{"converter-pages-"};
    std::filesystem::path dir{temp.Path()};
    std::unique_ptr<MHvnConvertInterface3> client;
};

TEST_F(ConverterPages, FormatsWithParametersGetPagesWithTheStoredValuesAndEditsKeepToTheirIntervals)
{
    Stored prefs;
    // Stored earlier: a value for count, and an id the converter no longer lists.
    std::filesystem::create_directories(dir / "parameters");
    MHvnConvertInterface3::MParameterLists stored;
    MParameter count, gone;
    count.id = L"count", count.type = L"integer", count.value = L"42";
    gone.id = L"gone", gone.type = L"integer", gone.value = L"1";
    // "gone" comes first on purpose: the converter lists "count" first, so matching by position
    // instead of by id would give a wrong value.
    stored[L"step"].Items() = {gone, count};
    MHvnConvertInterface3::WriteBatchParameterLists(stored, ParameterPages::ParameterFile(Folder()), nullptr);

    ParameterPages pages(client.get());
    pages.Load(Folder());
    EXPECT_EQ(pages.PageNames, (std::vector<std::wstring>{L"step", L"STL", L"Fixing", L"Export"}));
    ASSERT_EQ(pages.formats.count(L"step"), 1u);
    // A reference into the pages, not a copy, so the edits made below are visible through it.
    MHvnConvertInterface3::MParameters& step = pages.formats.at(L"step");
    // The stored 42 takes the place of the converter's own 5.
    EXPECT_EQ(step.GetInteger(L"count"), 42);
    EXPECT_THROW(step.IndexOf(L"gone"), MHvnConvertInterface3::MParameters::MExceptionParameterNotFound);

    const struct {
        const wchar_t* key;
        const wchar_t* text;
        bool taken;
    } edits[] = {{L"count", L"101", false}, {L"count", L"100", true}, {L"count", L"x", false},
                 {L"gap", L"0", false},     {L"gap", L"100", false},  {L"gap", L"99", true},
                 {L"missing", L"1", false}};
    // For count, 100 is the upper end and is taken, while 101 is outside. For gap, both 0 and 100
    // are refused as open ends and 99 is the highest whole number taken.
    for (const auto& e : edits)
        EXPECT_EQ(pages.SetParameter(L"step", e.key, e.text), e.taken) << hvn::win::WideToUtf8(e.text);
    EXPECT_EQ(step.GetInteger(L"count"), 100);
    EXPECT_EQ(step.GetInteger(L"gap"), 99);

    // Saved into a folder made on the way; a file conversion carries the format's values.
    const std::wstring later = Folder() + L"/later";
    pages.SaveConverterParameters(later);
    // Starts as a value other than success, so the check shows that the read really reported its
    // result.
    MHvnConvertInterface3::EResultCode code = MHvnConvertInterface3::eBusy;
    const auto back = MHvnConvertInterface3::ReadBatchParameterLists(ParameterPages::ParameterFile(later), &code);
    EXPECT_EQ(code, MHvnConvertInterface3::eSuccess);
    // The list is written in the converter's order, which puts count first, with its last accepted
    // value.
    EXPECT_EQ(back.at(L"step").Items().at(0).value, L"100");

    // Scripts one whole conversion: the format found for the file, the log and the converted
    // result.
    Script("get-file-format.answer", "<format>step</format>");
    Script("batch-convert.answer", "<log/>");
    Script("batch-convert.result", "converted");
    Script("batch-convert.save", "2");
    std::ofstream(dir / "part.stp") << "cad";
    const std::wstring result = pages.ConvertFile(hvn::win::Utf8ToWide((dir / "part.stp").string()));
    EXPECT_FALSE(result.empty());
    std::ifstream saved(dir / "script" / "batch-convert.saved", std::ios::binary);
    const std::string bytes(std::istreambuf_iterator<char>(saved), {});
    // Skips the two bytes of the byte order mark and turns the UTF-16 text into UTF-8. A missing
    // or empty file gives an empty text, so the search below fails with a readable message.
    const std::string text = bytes.size() > 2 ? hvn::win::WideToUtf8(hvn::win::Utf16LEToWide(bytes.substr(2))) : "";
    EXPECT_NE(text.find("<value>100</value>"), std::string::npos) << text;

    // Without a recognised format there are no parameters to send, and the result is an empty
    // path.
    Script("get-file-format.answer", "<format></format>");
    EXPECT_TRUE(pages.ConvertFile(hvn::win::Utf8ToWide((dir / "part.stp").string())).empty());
    EXPECT_TRUE(ParameterPages().ConvertFile(L"any.stp").empty()) << "no converter";
}

} // namespace
