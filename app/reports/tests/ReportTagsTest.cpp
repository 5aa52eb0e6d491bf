// The report tags over a small scene: the document parser's file, count, size and time tags,
// the part loop's box, formula, index and user property tags, the build estimates' texts,
// the loop parser chain, and the drawing helpers of the part pictures.
#include <gtest/gtest.h>

#include <cfloat>
#include <regex>
#include <string>
#include <vector>

#include "../../model/scene/tests/SaxTestSupport.h"
#include "../../model/scene/tests/SceneTestSupport.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/PropertyCollection.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "reports/ReportServices.h"
#include "reports/chain/LoopParserFactory.h"
#include "reports/pictures/PreviewRenderer.h"
#include "reports/tags/BuildEstimates.h"
#include "reports/tags/DocumentTags.h"
#include "reports/tags/PartTags.h"
#include "reports/tags/UserValueDialog.h"
#include "ui/preferences/chapters/MeasurementChapter.h"
#include "ui/preferences/tests/PreferenceTestRoot.h"

namespace {

using namespace reports;

// Lengths in these scenes are whole numbers with 10000 steps to the millimetre. A cube of 20 * kMm
// reads back as 20.000 mm, and 254000 steps are 25.4 mm, which is one inch.
constexpr int32_t kMm = 10000;

// A tag of a document: what the parser chain did with it.
class Element : public ITagElementIO {
public:
    explicit Element(std::wstring text) : text(std::move(text)) {}
    std::wstring GetTagText() override { return text; }
    void GetPictureSize(int32_t& w, int32_t& h) override { w = 72, h = 72; }
    // Both replacements keep the text or path in the same field and raise done, so a test reads
    // one result whichever kind of answer the parser gave.
    void ReplaceWithText(const std::wstring& t) override { replaced = t, done = true; }
    void ReplaceWithPicture(const std::wstring& p) override { replaced = p, done = true; }
    // Loops and conditions are both refused, so a replacement is the one outcome this element can
    // record.
    bool BeginLoop(const std::wstring&) override { return false; }
    bool BeginCondition(const std::wstring&) override { return false; }

    std::wstring text;
    std::wstring replaced;
    // Needed beside the replaced text: a cancelled prompt replaces its tag with an empty string,
    // which would otherwise look the same as a tag nobody touched.
    bool done = false;
};

// Scene with an application and its main data set. The report services are one object shared by
// the whole process, so they are put back to their defaults before and after each test; a hook
// left behind would answer in the next one.
class ReportScene : public ::testing::Test {
protected:
    ReportScene()
    {
        GetReportServices() = ReportServices();
        set = db.GetMainDataSet();
    }
    ~ReportScene() override { GetReportServices() = ReportServices(); }

    // Creates a part over the mesh and hands it to the main data set. The returned pointer is for
    // looking at the part later; the tests do not delete it.
    CorvanCore::Part* Add(MStlBase* mesh, const wchar_t* name, bool visible = true)
    {
        auto* part = new CorvanCore::Part(mesh);
        part->SetName(name);
        db.MoveItemToDataSet(set, part, false);
        part->SetVisible(visible);
        return part;
    }
    // The value the chain gives the tag; nullopt-like "<none>" when it stays.
    std::wstring Resolve(IDocGenPlainParser& parser, const std::wstring& tag)
    {
        Element element(tag);
        return parser.ProcessElement(element) && element.done ? element.replaced : L"<none>";
    }

    // The order of these members matters. They are built from top to bottom and destroyed in
    // reverse, so the preferences are there before the application and outlive it, and db can bind
    // to the database that app hands out.
    saxtest::MapPreferences prefs;
    CorvanCore::Application app;
    CorvanCore::Database& db = *app.GetDatabase();
    CorvanCore::DataSet* set = nullptr;
};

TEST(BuildEstimates, DurationsAndConsumptionTexts)
{
    std::wstring text;
    // With true the text is a fraction of a day: 43200 s / 86400 s = 0.500. With false, 5400 s are
    // split into 1 hour and 30 minutes.
    FormatDuration(text, true, 43200);
    EXPECT_EQ(text, L"0.500");
    FormatDuration(text, false, 5400);
    EXPECT_EQ(text, L"1 h 30 min") << "hours, then minutes, through the resource format";

    CorvanCore::DataSet set;
    GetReportServices().consumptionEstimate = [](CorvanCore::DataSet*, PrintConsumptionEstimation& estimation) {
        // Amounts are told in millionths: 2500000 becomes "2.500", 1000 becomes "0.001", and the
        // support's 500000 becomes "0.500".
        estimation.materials = {{L"Resin A", 2500000}, {L"Resin B", 1000}};
        estimation.supportAmount = 500000;
        // 3725 s are 1 h 2 min 5 s. The building time is told as "1:02", so the odd seconds are
        // dropped.
        estimation.printSeconds = 3725;
        return true;
    };
    {
        // No print quality anywhere: the amounts and the time are still told, the style is not.
        ConsumptionCache noStyle;
        ASSERT_TRUE(ConsumptionTagValue(noStyle, &set, L"EstimatedBuildingTime", text));
        EXPECT_EQ(text, L"1:02");
        EXPECT_TRUE(ConsumptionTagValue(noStyle, &set, L"ModelResin", text));
        EXPECT_EQ(text, L"Resin A, Resin B");
        EXPECT_FALSE(ConsumptionTagValue(noStyle, &set, L"BuildStyle", text));
        // The missing style is no failure of the estimate: the cache still counts as computed, and
        // the other tags keep their answers.
        EXPECT_EQ(noStyle.state, ConsumptionCache::Computed);
    }
    {
        // The printer's quality stands in for the data set's.
        GetReportServices().printerProperty = [](CorvanCore::Part* part, CorvanCore::DataSet*,
                                                 const std::wstring& name, std::wstring& value) {
            // The conditional covers the whole test, so a value is given just when no part is
            // passed and the name is the print quality. Any other question gets an empty text and
            // false.
            value = !part && name == L"KyvernDriver.PrintQuality" ? L"HighSpeed" : L"";
            return !value.empty();
        };
        // A fresh cache, so that nothing worked out before the printer hook was set can answer
        // here.
        ConsumptionCache printers;
        ASSERT_TRUE(ConsumptionTagValue(printers, &set, L"BuildStyle", text));
        EXPECT_EQ(text, ReportText(kHighSpeedText));
        // With the hook gone, the style in the cases below has to come from the data set's own
        // property.
        GetReportServices().printerProperty = nullptr;
    }
    set.SetProperty(L"KyvernDriver.PrintQuality", new CorvanCore::SimplePropertyValue<std::wstring>(L"HighQuality"));
    // One cache serves all the cases. The last tag is written in lower case on purpose: tag names
    // here match without regard to case.
    ConsumptionCache cache;
    const struct {
        const wchar_t* tag;
        const wchar_t* value;
    } cases[] = {
        {L"EstimatedBuildingTime", L"1:02"}, {L"EstimatedModel", L"2.500, 0.001"}, {L"EstimatedSupport", L"0.500"},
        {L"ModelResin", L"Resin A, Resin B"}, {L"buildstyle", L"High quality"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(ConsumptionTagValue(cache, &set, c.tag, text)) << c.tag;
        EXPECT_EQ(text, c.value) << c.tag;
    }
    // This test runs without the scene fixture, so it has to put the shared services back itself.
    GetReportServices() = ReportServices();
}

TEST_F(ReportScene, DocumentTagsOverTheVisibleParts)
{
    Add(scenetest::Cube(10 * kMm), L"Shown");
    Add(scenetest::Cube(10 * kMm, 0, 0, 0), L"Hidden", false);
    // Half an inch, 12.7 mm. Both width and height come out as 12.7 mm over the two visible parts,
    // so the 10 mm cube must lie within this one's extent along those axes.
    Add(scenetest::Cube(254000 / 2, 0, 0, 0), L"Tall");
    MDocGen parser(nullptr, nullptr, set, kOutputSpreadsheet);
    // A cube has 12 triangles and 8 points, so two visible cubes give 24 and 16; counting the
    // hidden one would give 36 and 24. Tags with an unknown unit, such as VolumeXY or DimXfoot,
    // stay in the document instead of becoming blank.
    const struct {
        const wchar_t* tag;
        const wchar_t* value;
    } cases[] = {
        {L"NumOfStl", L"2"},          // the parts measured: the visible ones
        {L"NumOfTriangles", L"24"},   // the visible ones only
        {L"NumOfPoints", L"16"},
        {L"VolumeMM", L"3048.383"}, // 1000 + 12.7^3 mm³
        {L"VolumeXY", L"<none>"},
        {L"DimZinch", L"0.500"},
        {L"DimXmm", L"12.700"},
        {L"DimXfoot", L"<none>"},
        {L"FileName", L"Untitled"},
        {L"FileFullName", L"Untitled"},
        {L"MachineName", L"<none>"}, // no machine
        {L"CostEstimation", L"<none>"},
        {L"NoSuchTag", L"<none>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Resolve(parser, c.tag), c.value) << c.tag;
    // What follows the colon is the time format. The clock decides the value, so only the length
    // of a two-digit hour can be checked.
    EXPECT_EQ(Resolve(parser, L"CurrentTime:%H").size(), 2u);
    // Without a format the tag gives date and time together. The pattern fixes the digits and
    // separators but not whether day or month comes first.
    EXPECT_TRUE(std::regex_match(Resolve(parser, L"CurrentDate"), std::wregex(LR"(\d\d/\d\d/\d{4} \d\d:\d\d:\d\d)")));
}

// The default tolerances stand while simple tolerances are chosen and each is switched on;
// an advanced profile in use replaces both, and only then has its name a meaning.
TEST(ReportToleranceTags, DefaultsOrTheProfileInUse)
{
    preferencestest::TestRoot test{"report-tolerances-"};
    CPreferencesRPMeasurements* chapter = CurrentMeasurementPreferences();
    ASSERT_NE(chapter, nullptr);
    const std::wstring na = ReportText(kNotApplicableText);
    // An empty text here would make "not applicable" look the same as a tag replaced with nothing,
    // and the comparisons below would prove little.
    ASSERT_FALSE(na.empty());
    // These three values stay the same for all the cases; just the mode and the two switches
    // change. A value may therefore be stored and still not be told.
    chapter->toleranceRelative->SetValue(0.25f);
    chapter->toleranceAbsolute->SetValue(0, 0.05);
    chapter->advancedToleranceProfileName->SetValue(L"Housing");
    // Mode 0 is the simple choice, mode 1 the advanced profile. In mode 1 both switches are on,
    // yet both defaults read as not applicable, so the mode outweighs the switches. The relative
    // tolerance is told as "0.25", the absolute one with three decimals.
    const struct {
        int32_t mode;
        bool relative, absolute;
        const wchar_t *rel, *abs, *profile;
    } cases[] = {
        {0, true, true, L"0.25", L"0.050", na.c_str()},
        {0, false, true, na.c_str(), L"0.050", na.c_str()},
        {0, true, false, L"0.25", na.c_str(), na.c_str()},
        {1, true, true, na.c_str(), na.c_str(), L"Housing"},
    };
    for (const auto& c : cases) {
        chapter->toleranceCurrentMode->SetValue(c.mode);
        chapter->useToleranceRelative->SetValue(c.relative);
        chapter->useToleranceAbsolute->SetValue(c.absolute);
        // Made after the settings of the case are in place, and without a data set: these tags
        // need nothing but the preferences.
        MDocGen parser(nullptr, nullptr, nullptr, kOutputDocument);
        const wchar_t* const names[] = {L"MeasToleranceRelDefault", L"MeasToleranceAbsDefault",
                                        L"MeasAdvancedToleranceProfile"};
        const wchar_t* const values[] = {c.rel, c.abs, c.profile};
        for (int i = 0; i < 3; ++i) {
            Element element(names[i]);
            ASSERT_TRUE(parser.ProcessElement(element) && element.done) << names[i];
            EXPECT_EQ(element.replaced, values[i]) << names[i] << " mode " << c.mode;
        }
    }
    // The mode is still 1 from the last case, so the profile is in use and lacks nothing but its
    // name.
    chapter->advancedToleranceProfileName->SetValue(L"");
    MDocGen parser(nullptr, nullptr, nullptr, kOutputDocument);
    Element element(L"MeasAdvancedToleranceProfile");
    ASSERT_TRUE(parser.ProcessElement(element));
    EXPECT_EQ(element.replaced, na) << "a profile without a name";
}

TEST_F(ReportScene, DimensionsOfOneInchAndTheViewFlag)
{
    Add(scenetest::Cube(254000), L"Inch");
    MDocGen parser(nullptr, nullptr, set, kOutputDocument);
    // 254000 steps / 10000 = 25.4 mm, and 25.4 / 25.4 = 1.000 inch.
    EXPECT_EQ(Resolve(parser, L"DimZinch"), L"1.000");
    // The tag's own result is ignored here; what counts is the flag that processing it leaves in
    // the parser. Every view tag sets it anew, so the later one without "dim" clears it.
    Resolve(parser, L"StlView:Iso,Dim");
    EXPECT_TRUE(parser.GetShowPartDimensions()) << "\"view:\" anywhere reads \"dim\" after it";
    Resolve(parser, L"View:Top");
    EXPECT_FALSE(parser.GetShowPartDimensions());
}

TEST_F(ReportScene, UserValuePromptsTakeTheAnswerOrNothing)
{
    std::wstring asked;
    bool answer = true;
    // The hook captures answer by reference, so changing the variable further down turns the same
    // hook into a cancelled prompt.
    GetReportServices().askUserValue = [&](const std::wstring& prompt, const std::wstring&, std::wstring& value) {
        asked = prompt;
        // The value is filled in even when the prompt is cancelled. The empty result below thus
        // shows that a refused answer is dropped, not merely that none was given.
        value = L"ACME";
        return answer;
    };
    MDocGen parser(nullptr, nullptr, set, kOutputDocument);
    EXPECT_EQ(Resolve(parser, L"UserDef:\"Customer\""), L"ACME");
    // The quotation marks belong to the tag and are stripped before the user is asked.
    EXPECT_EQ(asked, L"Customer");
    answer = false;
    EXPECT_EQ(Resolve(parser, L"UserDef:\"Customer\""), L"") << "cancel still replaces the tag, with nothing";
    // The input holds a backslash followed by the letter n, two characters, and they become one
    // real line break.
    EXPECT_EQ(ExpandLineBreaks(L"first\\nsecond"), L"first\nsecond");
}

TEST_F(ReportScene, PartTagsOfTheCurrentPart)
{
    // x from -5 mm to 15 mm.
    CorvanCore::Part* wide = Add(scenetest::Cube(20 * kMm, -5 * kMm, 0, 0), L"Wide");
    // Three steps are 0.0003 mm, so the part has a size that still reads as 0.000 at three
    // decimals, in millimetres as in inches.
    CorvanCore::Part* small = Add(scenetest::Cube(3, 0, 0, 0), L"Small");
    // Row 0 of the list is a group: the parts are rows 1 and 2.
    MDocGenStlLoopParser loop(nullptr, {wide, small}, {1, 2}, set, kOutputDocument);
    // Only the wide part gets the property. The small one answers "Not defined!" for the same
    // name, while "colour" stays unresolved for both: property names, unlike some tags, depend on
    // case.
    SetPartProperty(wide, L"Colour", L"Red");
    // The index counts from one, so rows 1 and 2 are told as 2 and 3. For the wide part 20 / 25.4
    // gives 0.787 inch, and its centre lies at (-5 + 15) / 2 = 5 mm.
    const struct {
        const wchar_t* tag;
        const wchar_t* wide;
        const wchar_t* small;
    } cases[] = {
        {L"StlDimXMM", L"20.000", L"0.000"},
        {L"StlDimXInch", L"0.787", L"0.000"},
        {L"StlMinPosXMM", L"-5.000", L"0.000"},
        {L"StlCenterPosXMM", L"5.000", L"0.000"},
        {L"StlName", L"Wide", L"Small"},
        {L"StlIndex", L"2", L"3"},
        {L"StlFormula \"=A1*2\"", L"=A1*2", L"=A1*2"},
        {L"Colour", L"Red", L"Not defined!"},
        {L"colour", L"<none>", L"<none>"},
        {L"StlNumOfTriangles", L"12", L"12"},
        {L"StlStorageMode", L"standard", L"standard"},
        {L"NumOfCopies", L"1", L"1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Resolve(loop, c.tag), c.wide) << c.tag;
    loop.Advance();
    for (const auto& c : cases)
        EXPECT_EQ(Resolve(loop, c.tag), c.small) << c.tag;
    // The second step leaves the last part, and the loop is then at its end. It may still be asked
    // for tags there, and leaves them as they are.
    loop.Advance();
    EXPECT_TRUE(loop.AtEnd());
    EXPECT_EQ(Resolve(loop, L"StlName"), L"<none>") << "no current part, no value";

    // Properties follow the part's identity, not its address.
    ForgetPartProperties(wide);
    std::wstring value;
    EXPECT_FALSE(GetPartProperty(wide, L"Colour", value));
    SetPartProperty(small, L"StlStorageMode", L"fast");
    EXPECT_EQ(small->GetStl()->GetStorageState(), MStlStorageState::Standard) << "an unknown mode does nothing";
}

TEST_F(ReportScene, TheChainHoldsThePartLoopAndTheBlocksGetTheOutputMode)
{
    Add(scenetest::Cube(kMm), L"One");
    IDocGenPlainParser* chain = BuildLoopParserChain(kOutputSpreadsheet);
    auto* parts = dynamic_cast<MDocGenStlLoopParser*>(chain);
    ASSERT_NE(parts, nullptr) << "without measurements or fixtures the part loop stands alone";
    EXPECT_EQ(parts->GetNextParser(), nullptr);
    MDocGen document(chain, nullptr, set, kOutputSpreadsheet);
    EXPECT_EQ(Resolve(document, L"StlName"), L"One") << "part tags outside blocks answer for the first part";
    EXPECT_EQ(document.GetLoopKind(L"StlName"), kLoopKindParts);

    MDocGenLoopParserFactory factory;
    // A null result is a normal answer, both for a name that is no section and for a section with
    // nothing to walk, so the caller has to check for it.
    EXPECT_EQ(factory.CreateLoopParserByName(L"ORDRIX", nullptr), nullptr);
    EXPECT_EQ(factory.CreateLoopParserByName(L"measurement", nullptr), nullptr) << "no measurements";
    EXPECT_EQ(factory.CreateLoopParserByName(L"FIXTURE", nullptr), nullptr);
    // The section name is accepted in lower case. The caller owns the parser it gets, hence the
    // unique_ptr.
    std::unique_ptr<IDocGenLoopParser> block(factory.CreateLoopParserByName(L"stl", nullptr));
    auto* blockParts = dynamic_cast<MDocGenStlLoopParser*>(block.get());
    ASSERT_NE(blockParts, nullptr);
    // The factory call names no output mode. The spreadsheet mode is the one given above to the
    // chain and the document.
    EXPECT_EQ(blockParts->GetOutputMode(), kOutputSpreadsheet);
    EXPECT_EQ(LoopKindOfSection(L"Base_Plate"), kLoopKindBasePlates);
    // Zero is the answer for a section name that has no kind.
    EXPECT_EQ(LoopKindOfSection(L"other"), 0);
}

// The part loop walks the parts the summary counts: hidden ones are left out, in the data
// set's order and in the part list's, and the rows keep their numbers.
TEST_F(ReportScene, ThePartLoopLeavesHiddenPartsOutAsTheSummaryDoes)
{
    CorvanCore::Part* one = Add(scenetest::Cube(kMm), L"One");
    CorvanCore::Part* hidden = Add(scenetest::Cube(kMm), L"Hidden", false);
    CorvanCore::Part* three = Add(scenetest::Cube(2 * kMm), L"Three");
    // The first pass has no part list and follows the data set; the second installs one in another
    // order, with the hidden part in the middle.
    for (bool listed : {false, true}) {
        if (listed)
            GetReportServices().partListRows = [&](CorvanCore::DataSet*) {
                return std::vector<CorvanCore::IDataItem*>{three, hidden, one};
            };
        // Factory and loop are made anew in each pass, after the hook is set, so the second pass
        // sees the list's order.
        MDocGenLoopParserFactory factory;
        std::unique_ptr<IDocGenLoopParser> loop(factory.CreateLoopParser(kLoopKindParts, nullptr));
        std::vector<std::wstring> names;
        for (; !loop->AtEnd(); loop->Advance())
            names.push_back(Resolve(*loop, L"StlName"));
        const std::vector<std::wstring> expected =
            listed ? std::vector<std::wstring>{L"Three", L"One"} : std::vector<std::wstring>{L"One", L"Three"};
        EXPECT_EQ(names, expected);
        // The summary must count 2 in both passes, the same number of parts the loop has just
        // walked.
        MDocGen document(nullptr, nullptr, set, kOutputSpreadsheet);
        EXPECT_EQ(Resolve(document, L"NumOfStl"), L"2");
    }
}

TEST(PictureHelpers, AxesPlacementAndProjection)
{
    const int32_t viewport[4] = {0, 0, 300, 200};
    // In a view of 300 by 200 the axes get size 20, a tenth of the shorter side, and their origin
    // lies 34 in from the far edge both ways: 300 - 34 = 266 and 200 - 34 = 166.
    const AxesPlacement place = PlaceOrientationAxes(viewport);
    EXPECT_DOUBLE_EQ(place.size, 20);
    EXPECT_DOUBLE_EQ(place.originX, 266);
    EXPECT_DOUBLE_EQ(place.originY, 166);

    const ViewProjection view{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 0, 0, 0};
    const float point[3] = {1, 2, 3};
    // Started at -1, so a result of 0 shows that the function really wrote it.
    float first = -1, second = -1, third = -1;
    const float flat[3] = {1, 1, 0};
    ProjectOntoViewPlane(view, point, flat, first, second, third);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(third, 0);
    // The direction has no depth component and runs parallel to the view plane, so it never meets
    // it. The largest float stands for that distance.
    EXPECT_EQ(second, 3.4028235e38f);
    const float down[3] = {0, 0, 2};
    ProjectOntoViewPlane(view, point, down, first, second, third);
    // The point lies 3 deep and the direction is 2 long. The result is 3, not 1.5, so the length
    // of the direction does not scale the distance.
    EXPECT_EQ(second, 3.0f);
}

TEST_F(ReportScene, ThePreviewRendererIsSwappedInAndBack)
{
    CorvanCore::Renderers* renderers = app.GetRenderers();
    // Taken before the scope opens, because the check at the end is for this very object and not
    // for another renderer of the same type.
    CorvanCore::IDataItemRenderer* own = renderers->GetPartRenderer();
    {
        // The swap lasts as long as this object: its constructor puts the preview renderer in, and
        // leaving the block gives the old one back.
        Corvan::ScopedPreviewRenderer preview;
        EXPECT_NE(dynamic_cast<Corvan::PartPreviewRenderer*>(renderers->GetPartRenderer()), nullptr);
    }
    EXPECT_EQ(renderers->GetPartRenderer(), own);
}

} // namespace
