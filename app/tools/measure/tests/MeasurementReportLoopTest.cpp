// The measurements of a report: the passes of a "MEASUREMENT" loop (three for a box, whose
// own axis comes back however the loop ends), the field texts of a measurement with and
// without a real-life value, of an annotation and of the parts measured, and the picture
// handed to the snapshot renderer.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/MUserUnit.h"
#include "measure/RealLifeValues.h"
#include "measure/drawing/Measurement.h"
#include "measure/items/MeasurementItem.h"
#include "measure/parameters/ParameterSets.h"
#include "measure/report/MeasurementReportLoop.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CString.h"
#include "ui/preferences/tests/PreferenceTestRoot.h"

namespace {

using namespace Measure;

// Expected words are read from the string resources by the same ids the loop offers, so the tests
// hold whatever the wording there is.
std::wstring Text(UINT id)
{
    CString text;
    text.LoadString(id);
    return text.GetString();
}

// Records what the loop asks of the snapshot renderer.
struct RecordingRenderer : IReportPictureRenderer {
    // Calls Prepare before Paint and keeps what Prepare answered. No device context is passed, so
    // this works only with a drawing callback that leaves the HDC alone, as the one in the last
    // test does.
    std::wstring RenderPicture(IBitmapPaint& painter, const reports::MSViewParams& parameters) override
    {
        prepared.push_back(painter.Prepare(parameters));
        RECT area{0, 0, parameters.width, parameters.height};
        painter.Paint(nullptr, area);
        return L"picture.png";
    }
    std::vector<bool> prepared;
};

// Fixture with two named parts in the main data set. The helpers add measurements to that set,
// Loop builds the parser over what is in it, and Field asks the current pass for one tag.
class ReportLoop : public ::testing::Test {
protected:
    ReportLoop()
    {
        set = database.GetMainDataSet();
        // Bound by reference to the array slots, so the assignment fills `parts` itself and not a
        // copy of the pointer.
        for (CorvanCore::Part*& part : parts) {
            part = new CorvanCore::Part();
            database.MoveItemToDataSet(set, part, false);
        }
        parts[0]->SetName(L"Bracket");
        parts[1]->SetName(L"Lid");
    }
    RPMeasurementPoint* Point(double xMillimetres, CorvanCore::Part* on)
    {
        // The position is given in millimetres and converted to the fixed units the geometry is
        // kept in, so texts such as 20.000 can be foreseen from the arguments.
        auto* point = new RPMeasurementPoint(MPoint(UnitValueToFixed(MUserUnit::GetInstance(), xMillimetres), 0, 0));
        point->pickedItem = on;
        database.MoveItemToDataSet(set, point, false);
        return point;
    }
    // A distance of 20 mm between points on the two parts.
    RPMeasurementDistance* Distance(CorvanCore::Part* first, CorvanCore::Part* second, const wchar_t* name)
    {
        // C++ leaves open which of the two Point calls runs first, so the order of the two points
        // in the data set is not fixed and no test may count on it.
        auto* made = new RPMeasurementDistance(MeasurementKind::DistancePointToPoint, Point(0, first),
                                               Point(20, second), &RPParametersMeasurementDistance::Shared());
        made->name = name;
        database.MoveItemToDataSet(set, made, false);
        return made;
    }
    // Gives name and label the same text. Distance sets the name alone, which is why the label of
    // a distance is its own measured text in the tests below.
    RPMeasurement* Add(MeasurementKind kind, const wchar_t* name)
    {
        auto* item = new RPMeasurement(kind);
        item->name = name;
        item->label = name;
        database.MoveItemToDataSet(set, item, false);
        return item;
    }
    std::unique_ptr<MDocGenMeasLoopParser> Loop()
    {
        // The mixed case of the section name is deliberate input: the section is matched whatever
        // the case. A null from the factory passes through the cast, so the tests check the loop
        // before or by using it.
        return std::unique_ptr<MDocGenMeasLoopParser>(
            static_cast<MDocGenMeasLoopParser*>(MakeMeasurementLoop(L"Measurement", nullptr, set)));
    }
    // The field's text and whether the loop handled it.
    static std::pair<bool, std::wstring> Field(MDocGenMeasLoopParser& loop, const std::wstring& tag)
    {
        // Looks the tag up first and then fetches its value. The value starts as "unchanged", so a
        // field that is handled without writing anything can be told from one that writes a text,
        // even an empty one.
        reports::MSViewParams parameters = reports::DefaultViewParams();
        bool picture = false;
        EXPECT_TRUE(loop.FindTag(tag, picture)) << std::string(tag.begin(), tag.end());
        std::wstring value = L"unchanged";
        const bool handled = loop.GetTagValue(tag, value, parameters);
        return {handled, value};
    }

    // Declared ahead of the database, so the preferences are in place while the database is built
    // and until it is gone.
    preferencestest::TestRoot test{"measure-report-"};
    CorvanCore::Database database;
    CorvanCore::DataSet* set = nullptr;
    CorvanCore::Part* parts[2] = {};
};

TEST_F(ReportLoop, NoItemsNoLoopAndOnlyItsOwnSection)
{
    // The set already holds the fixture's two parts, so this also shows that parts alone give no
    // pass.
    EXPECT_EQ(MakeMeasurementLoop(L"MEASUREMENT", nullptr, set), nullptr) << "no pass without items";
    Add(MeasurementKind::AnnotationText, L"note");
    EXPECT_EQ(MakeMeasurementLoop(L"STL", nullptr, set), nullptr);
    auto loop = Loop();
    ASSERT_TRUE(loop);
    // Starts as true so that the false checked below must have been written by FindTag; MEASVIEW
    // then has to turn it back to true.
    bool picture = true;
    EXPECT_TRUE(loop->FindTag(L"measlabel", picture)) << "any letter case";
    EXPECT_FALSE(picture);
    EXPECT_TRUE(loop->FindTag(L"MEASVIEW", picture));
    EXPECT_TRUE(picture);
    EXPECT_EQ(loop->GetLoopKind(L"inToleranceABS"), reports::kLoopKindMeasurements);
    EXPECT_FALSE(loop->FindTag(L"PartName", picture));
}

TEST_F(ReportLoop, ABoxGivesAPassPerAxisAndKeepsItsAxisHoweverTheLoopEnds)
{
    Distance(parts[0], parts[0], L"A");
    RPMeasurement* box = Add(MeasurementKind::BoundingBox, L"B");
    // Each extent is different, so the nominal value tells which axis a pass is on: 100000 prints
    // as 10.000 for X and 300000 as 30.000 for Z.
    box->extents = {100000, 200000, 300000};
    // An axis chosen before the report runs. The passes step through all three, and the box must
    // show 2 again afterwards.
    box->boxAxis = 2;
    Add(MeasurementKind::AnnotationText, L"note");

    std::vector<std::wstring> labels, nominals;
    {
        // The inner scope destroys the loop before the box is looked at, so the axis check covers
        // a loop that ran to its end and is gone.
        auto loop = Loop();
        ASSERT_TRUE(loop);
        for (; !loop->AtEnd(); loop->Advance()) {
            labels.push_back(Field(*loop, L"MeasLabel").second);
            nominals.push_back(Field(*loop, L"MeasNominalValue").second);
        }
    }
    // One pass for the distance, three for the box and one for the note make five. The first text
    // is not compared as a whole, because a distance's label is its measured text and not its
    // name.
    const std::vector<std::wstring> expected{L"A", L"B (X)", L"B (Y)", L"B (Z)", L"note"};
    ASSERT_EQ(labels.size(), expected.size());
    for (size_t i = 1; i < expected.size(); ++i)
        EXPECT_EQ(labels[i], expected[i]) << i;
    EXPECT_NE(labels[0].find(L"20"), std::wstring::npos) << "the distance's own label text";
    EXPECT_EQ(nominals[1], L"10.000");
    EXPECT_EQ(nominals[3], L"30.000");
    EXPECT_EQ(nominals[4], L"unchanged") << "an annotation has no value";
    EXPECT_EQ(box->boxAxis, 2) << "after its third pass";

    // Two steps lead from A over B (X) to B (Y). The reset then destroys the loop in the middle of
    // the box, so nothing but its destructor can put the 0 back.
    box->boxAxis = 0;
    auto abandoned = Loop();
    abandoned->Advance();
    abandoned->Advance();
    ASSERT_EQ(Field(*abandoned, L"MeasLabel").second, L"B (Y)");
    abandoned.reset();
    EXPECT_EQ(box->boxAxis, 0) << "left in the middle, its axis comes back";
}

TEST_F(ReportLoop, FieldsOfAMeasurementWithAndWithoutARealValue)
{
    RPMeasurementDistance* distance = Distance(parts[0], parts[1], L"A");
    const std::wstring none = Text(MDocGenMeasLoopParser::kNotAvailable);
    // The five fields that need a real-life value. Without one they still count as handled and
    // give the not-available text.
    const wchar_t* valueFields[] = {L"MeasRealValue", L"MeasDeviationRel", L"MeasDeviationAbs", L"InToleranceRel",
                                    L"InToleranceAbs"};
    {
        auto loop = Loop();
        for (const wchar_t* tag : valueFields)
            EXPECT_EQ(Field(*loop, tag), std::make_pair(true, none)) << std::wstring(tag).size();
        EXPECT_EQ(Field(*loop, L"MeasNominalValue").second, L"20.000");
        std::wstring type = Text(MDocGenMeasLoopParser::kDistanceType);
        // The resource text serves as a caption too and may hold colons; the field gives the type
        // without them, so they are taken out of the expected text.
        std::erase(type, L':');
        EXPECT_EQ(Field(*loop, L"MeasType").second, type);
    }
    // Against the nominal 20 mm this is a deviation of 0.05 mm, and 0.05 / 20 = 0.25 %, the two
    // texts expected below.
    SetRealLifeValueOf(*distance, UnitValueToFixed(MUserUnit::GetInstance(), 20.05));
    auto loop = Loop();
    const struct {
        const wchar_t* tag;
        std::wstring text;
    } rows[] = {{L"MeasRealValue", L"20.050"},
                {L"MeasDeviationRel", L"0.25"},
                {L"MeasDeviationAbs", L"0.050"},
                {L"InToleranceRel", Text(MDocGenMeasLoopParser::kYes)},
                {L"InToleranceAbs", Text(MDocGenMeasLoopParser::kYes)},
                {L"MeasPartsName", L"Bracket, Lid"}};
    for (const auto& row : rows)
        EXPECT_EQ(Field(*loop, row.tag), std::make_pair(true, row.text)) << std::wstring(row.tag).size();

    // Out of the absolute tolerance (0.1 mm here), within the relative one (1 %).
    CorvanCore::IPreferences* preferences = CorvanCore::IPreferences::GetInstance();
    ASSERT_TRUE(preferences->SetValue(L"Measurements", L"tolerance_absolute", 0.1));
    ASSERT_TRUE(preferences->SetValue(L"Measurements", L"tolerance_relative", 1.0f));
    // 0.15 mm is over the absolute 0.1 mm, while 0.15 / 20 = 0.75 % stays under 1 %. The loop was
    // made before the preferences and the value changed, so both are looked up when a field is
    // asked for.
    SetRealLifeValueOf(*distance, UnitValueToFixed(MUserUnit::GetInstance(), 20.15));
    EXPECT_EQ(Field(*loop, L"InToleranceAbs").second, Text(MDocGenMeasLoopParser::kNo));
    EXPECT_EQ(Field(*loop, L"InToleranceRel").second, Text(MDocGenMeasLoopParser::kYes));
    ASSERT_TRUE(preferences->SetValue(L"Measurements", L"use_tolerance_relative", false));
    EXPECT_EQ(Field(*loop, L"InToleranceRel").second, none) << "no verdict with the check off";
}

TEST_F(ReportLoop, AnnotationsPartsAndSimpleModeAdvancedFields)
{
    Distance(parts[0], parts[0], L"A");
    Add(MeasurementKind::AnnotationText, L"note");
    const std::wstring none = Text(MDocGenMeasLoopParser::kNotAvailable);
    // On a distance these fields are handled and read as not available; on an annotation they are
    // known to the loop but not handled.
    const wchar_t* advanced[] = {L"MeasAdvancedToleranceRange", L"MeasAdvancedToleranceType",
                                 L"MeasAdvancedToleranceValue", L"MeasAdvancedToleranceMeasureType"};
    auto loop = Loop();
    EXPECT_EQ(Field(*loop, L"MeasPartsName").second, L"Bracket") << "one part named once";
    for (const wchar_t* tag : advanced)
        EXPECT_EQ(Field(*loop, tag), std::make_pair(true, none)) << "mode 0";

    // Moves from the distance to the note. Its value fields are handled without touching the text,
    // whereas MeasType is not handled at all.
    loop->Advance();
    EXPECT_EQ(Field(*loop, L"MeasLabel"), std::make_pair(true, std::wstring(L"note")));
    for (const wchar_t* tag : {L"MeasRealValue", L"MeasDeviationAbs", L"InToleranceRel"})
        EXPECT_EQ(Field(*loop, tag), std::make_pair(true, std::wstring(L"unchanged")));
    EXPECT_FALSE(Field(*loop, L"MeasType").first);
    for (const wchar_t* tag : advanced)
        EXPECT_FALSE(Field(*loop, tag).first);
    EXPECT_EQ(Field(*loop, L"MeasPartsName").second, none) << "on no part";
}

TEST_F(ReportLoop, ThePictureComesFromTheDataSetsRenderer)
{
    RPMeasurementDistance* distance = Distance(parts[0], parts[1], L"A");
    RecordingRenderer* recorder = nullptr;
    std::vector<RPMeasurement*> drawn;
    // The factory and the drawing hook are global and capture locals of this test by reference, so
    // both are cleared before it returns; a later report would otherwise call into variables that
    // are gone. `recorder` only watches the renderer, which is handed over to the caller.
    ReportPictureRendererFactory() = [&](CorvanCore::DataSet* of) {
        EXPECT_EQ(of, set);
        auto made = std::make_unique<RecordingRenderer>();
        recorder = made.get();
        return made;
    };
    MeasurementSnapshotDrawing() = [&](HDC, const RECT&, CorvanCore::DataSet*, RPMeasurement* item) {
        drawn.push_back(item);
    };
    {
        auto loop = Loop();
        ASSERT_NE(recorder, nullptr) << "made with the loop";
        // Asking for the picture field runs the renderer, which prepares and then paints; painting
        // reaches the drawing hook with the measurement of the current pass.
        EXPECT_EQ(Field(*loop, L"MeasView").second, L"picture.png");
        EXPECT_EQ(recorder->prepared, std::vector<bool>{true});
    }
    ReportPictureRendererFactory() = nullptr;
    MeasurementSnapshotDrawing() = nullptr;
    EXPECT_EQ(drawn, std::vector<RPMeasurement*>{distance});
}

} // namespace
