// The machine texts of a report: one line a parameter behind its section path, lengths in
// the user's unit, choices and yes/no words from the language texts, and the no-machine
// text in place of the whole when the platform has none.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../../../model/operations/tests/PartOperationsTestSupport.h"
#include "../../../model/scene/tests/SceneTestSupport.h"
#include "common/MUserUnit.h"
#include "document/commands/LockedAreas.h"
#include "machines/MSAXMachine.h"
#include "model/scene/items/MachineLayer.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/modules/Module.h"
#include "slicing/formats/SliceFormatCodes.h"
#include "support/editing/reports/MachineReportTexts.h"

namespace {

using namespace SupportGeneration;

// 10000 internal units a millimetre: a 100 mm cube envelope, platform 2 mm up.
MSAXMachine PlainMachine()
{
    MSAXMachine machine;
    machine.SetName(L"M1");
    machine.SetMaterialName(L"PA12");
    machine.SetComments(L"test rig");
    MSAXMachinePlatform& platform = machine.GetPlatform();
    platform.shape = MSAXMachinePlatform::Box;
    // The box sides and the diameter are all 1000000 units, 100 mm, so both shapes print the same
    // number and the scaled lines are easy to tell from the unscaled ones.
    platform.envelope.Dx = platform.envelope.Dy = platform.envelope.Dz = 1000000;
    platform.envelope.D = 1000000;
    platform.position = {0, 0, 20000};
    // In degrees, not internal units: it has to read 45.000 in millimetres and in inches alike.
    machine.GetWallThickness().WallAngle = 45;
    return machine;
}

// One change to the plain machine and what the text must then hold. A null change keeps the
// machine as it is. An entry of several lines also checks that they follow each other directly,
// and an absent entry must not occur anywhere.
struct TextCase {
    const char* name;
    std::function<void(MSAXMachine&)> change;
    MUserUnit::UNIT_TYPE unit;
    std::vector<std::wstring> present;
    std::vector<std::wstring> absent;
};

class MachineReportText : public partops::Scene {
protected:
    // Members are initialised before this body runs, so the language library is already loaded
    // when its handle is set.
    MachineReportText() { AfxSetResourceHandle(english); }
    // The unit is held by a singleton and some tests leave it at inches, so it goes back to
    // millimetres for the next one.
    ~MachineReportText() override
    {
        MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_MM);
        AfxSetResourceHandle(nullptr);
    }

    // Puts the definition on the main data set and activates that set, for the texts that are
    // asked for with the database alone.
    void UseMachine(const MSAXMachine& definition)
    {
        auto* machine = new MachineLayer::MachineRP();
        machine->SetMachineDefinition(definition);
        MachineLayer::SetMachine(db.GetMainDataSet(), machine);
        db.ActivateDataSet(db.GetMainDataSet());
    }

    CWinApp app{L"SupportEditing"};
    HMODULE english = LoadLibraryW(L"Corvan_English.dll");
};

TEST_F(MachineReportText, LinesFollowTheMachine)
{
    // Builds a change that differs in the output format only, so the two cases that use it show
    // what the format alone decides. The three factors differ so that a mixed-up axis shows: 100
    // mm becomes 100 / 2 = 50 in x, 100 / 4 = 25 in z and 100 / 8 = 12.5 for the diameter.
    const auto stereoPennox = [](bool pennox) {
        // The flag is captured by value because the returned function is called long after
        // stereoPennox has returned.
        return [pennox](MSAXMachine& m) {
            m.GetExportPart().UseScaling = true;
            m.GetExportPart().ScaleX = 2.0f;
            m.GetExportPart().ScaleZ = 4.0f;
            m.GetExportPart().ScaleRadius = 8.0f;
            m.GetSupport().SupportMethod = MSupportGlobal::StereoSupport;
            m.GetPostParameters().EnablePostProcessing = true;
            m.GetPostParameters().format.Format = pennox ? SliceFormat::Pennox : SliceFormat::Kbl;
        };
    };
    const TextCase cases[] = {
        {"identity, then the platform header and both shapes of a box platform",
         nullptr,
         MUserUnit::UNIT_MM,
         {L"Machine->Name\tM1\r\nMachine->Material\tPA12\r\nMachine->Comments\ttest rig\r\nPlatform\r\n",
          L"\tPlatform shape->Shape\tBox\r\n", L"\tPlatform shape->Box->Size x\t100.000 mm\r\n",
          L"\tPlatform shape->Box->Scaled->Size z\t100.000 mm\r\n",
          L"\tPlatform shape->Circle->Diameter\t100.000 mm\r\n", L"\tPlatform position->Position x\t0.000 mm\r\n",
          L"\tPlatform position->Position z\t2.000 mm\r\n", L"\tWall thickness->Wall angle\t45.000 \u00B0\r\n",
          L"Slicing->Slice location\t"},
         {L"Centre x", L"Laser overlaps->"}},
        {"a circle platform names its centre",
         [](MSAXMachine& m) { m.GetPlatform().shape = MSAXMachinePlatform::Circle; },
         MUserUnit::UNIT_MM,
         {L"\tPlatform shape->Shape\tCircle\r\n", L"\tPlatform position->Centre x\t0.000 mm\r\n",
          L"\tPlatform shape->Box->Size y\t100.000 mm\r\n"},
         {L"\tPlatform position->Position x"}},
        {"stereo support writing the Pennox format divides the scaled sizes",
         stereoPennox(true),
         MUserUnit::UNIT_MM,
         {L"\tPlatform shape->Box->Scaled->Size x\t50.000 mm\r\n", L"\tPlatform shape->Box->Scaled->Size z\t25.000 mm\r\n",
          L"\tPlatform shape->Circle->Scaled->Diameter\t12.500 mm\r\n", L"\tPlatform shape->Box->Size x\t100.000 mm\r\n"},
         {}},
        {"stereo support writing any other format keeps the sizes",
         stereoPennox(false),
         MUserUnit::UNIT_MM,
         {L"\tPlatform shape->Box->Scaled->Size x\t100.000 mm\r\n",
          L"\tPlatform shape->Circle->Scaled->Diameter\t100.000 mm\r\n"},
         {L"50.000"}},
        {"a scale factor of 0 divides nothing",
         [](MSAXMachine& m) {
             m.GetExportPart().UseScaling = true;
             // Dividing by this would give no usable size. The factor is passed over and the
             // scaled line repeats the 100.000 mm of the plain one.
             m.GetExportPart().ScaleX = 0.0f;
             m.GetSupport().SupportMethod = MSupportGlobal::VolumeSupport;
         },
         MUserUnit::UNIT_MM,
         {L"\tPlatform shape->Box->Scaled->Size x\t100.000 mm\r\n"},
         {}},
        {"inches: four decimals and the inch word; angles unchanged",
         nullptr,
         MUserUnit::UNIT_INCH,
         {L"\tPlatform shape->Box->Size x\t3.9370 inch\r\n", L"\tWall thickness->Wall angle\t45.000 \u00B0\r\n"},
         {L" mm\r\n"}},
        {"angle factors are captioned every 15 degrees",
         [](MSAXMachine& m) { m.GetZCompensation().AngleFactors = {10000, 20000, 30000}; },
         MUserUnit::UNIT_MM,
         {L"Z compensation->Angle factor 0\u00B0\t1.000 mm\r\nZ compensation->Angle factor 15\u00B0\t2.000 mm\r\n"
          L"Z compensation->Angle factor 30\u00B0\t3.000 mm\r\nZ compensation->Filter sharp triangles\t"},
         {L"Angle factor 45"}},
        {"a choice outside its table reads unknown",
         [](MSAXMachine& m) {
             // One index above its table and one below it: both ends must be checked before the
             // lookup.
             m.GetNesting().Type = 7;
             m.GetWallThickness().ThicknessType = -1;
         },
         MUserUnit::UNIT_MM,
         {L"\tNesting->Type\tUnknown\r\n", L"\tWall thickness->Analysis\tUnknown\r\n"},
         {}},
        {"nesting lists both methods and the yes/no words",
         [](MSAXMachine& m) {
             m.GetNesting().Enabled = true;
             // Type 1 reads as Geometry, yet the bounding box margin is still listed: the choice
             // does not hide the other method's lines.
             m.GetNesting().Type = 1;
             m.GetNesting().MultiPlatformNesting = false;
             m.GetNesting().geometry.Interval = 50000;
         },
         MUserUnit::UNIT_MM,
         {L"\tNesting->Enabled\tYes\r\n\tNesting->Type\tGeometry\r\n", L"\tNesting->Geometry->Interval\t5.000 mm\r\n",
          L"\tNesting->On several platforms\tNo\r\n", L"\tNesting->Bounding box->Margin\t"},
         {}},
        {"wall-thickness bands show both ends, the unit once",
         [](MSAXMachine& m) {
             // 10000 and 20000 units are 1.000 and 2.000 mm, joined in one line with a single unit
             // word at the end.
             m.GetWallThickness().BetweenMin = 10000;
             m.GetWallThickness().BetweenMax = 20000;
         },
         MUserUnit::UNIT_MM,
         {L"\tWall thickness->Between\t1.000 & 2.000 mm\r\n"},
         {}},
        {"laser overlaps are numbered, an odd orientation shows nothing",
         [](MSAXMachine& m) {
             MSAXMachineLaserOverlaps::Item first, second;
             // Orientation 1 reads as Y. The 5 given to the second item has no word, so its line
             // keeps the caption and ends right after the tab.
             first.Orientation = 1;
             first.Position = 500000;
             first.Width = 20000;
             second.Orientation = 5;
             // The numbers in the captions follow the order of this list and start at 1, so the
             // item at index 0 is Overlap 1.
             m.GetPlatform().overlaps.items = {first, second};
         },
         MUserUnit::UNIT_MM,
         {L"\tLaser overlaps->Overlap 1->Orientation\tY\r\n\tLaser overlaps->Overlap 1->Position\t50.000 mm\r\n"
          L"\tLaser overlaps->Overlap 1->Width\t2.000 mm\r\n",
          L"\tLaser overlaps->Overlap 2->Orientation\t\r\n"},
         {L"Overlap 3"}},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the build, because the lengths are turned into text there: 1000000 units read
        // 100.000 mm, or 100 / 25.4 = 3.9370 inch.
        MUserUnit::GetInstance().SetUnit(c.unit);
        // A new machine for each case, so no change carries over into the next.
        MSAXMachine machine = PlainMachine();
        if (c.change)
            c.change(machine);
        // Filled beforehand to show that the function replaces the text and does not append to it.
        CString text = L"left over";
        EXPECT_TRUE(BuildMachinePlatZCompText(text, &machine));
        const std::wstring built = text.GetString();
        // Searching backwards from position 0 can match only at the very start, so this tests how
        // the text begins.
        EXPECT_EQ(built.rfind(L"Machine->Name\t", 0), 0u) << "the old text is replaced";
        for (const std::wstring& line : c.present)
            EXPECT_NE(built.find(line), std::wstring::npos) << "missing: " << testing::PrintToString(line);
        for (const std::wstring& line : c.absent)
            EXPECT_EQ(built.find(line), std::wstring::npos) << "unexpected: " << testing::PrintToString(line);
    }
}

TEST_F(MachineReportText, LockedAreasOnlyWithTheirManager)
{
    MSAXMachine definition = PlainMachine();
    // Locked areas hold plain millimetres, not internal units: the 1 below reads 1 / 25.4 = 0.0394
    // inch and the 25.4 reads 1.0000 inch.
    LockedAreas::AreaDefinitions& areas = definition.GetLockedAreas().definitions;
    // Six different numbers, so a swapped pair of fields would show. In order they are the centre
    // x and y, the width x and y, and the height from and to.
    areas.areas[L"a"] = {LockedAreas::RectangleKind(), LockedAreas::Rectangle{1, 2, 3, 4, 5, 6, false}};
    areas.areas[L"b"] = {LockedAreas::CylindricalKind(), LockedAreas::Cylindrical{25.4, 0, 50.8, 0, 254, false}};
    // A kind the report does not know, with an empty value, so nothing can be read from it and
    // defaults have to stand in.
    areas.areas[L"c"] = {L"com.example.other", std::any()};
    // The switch does not hide the areas. They are all listed, and it only adds its own No after
    // the last one.
    areas.enabled = false;
    MachineLayer::MachineRP item;
    item.SetMachineDefinition(definition);

    CString text;
    // The definition already holds three areas at this point, but without a manager on the item
    // the whole section stays out.
    BuildMachinePlatZCompText(text, &item);
    EXPECT_EQ(std::wstring(text.GetString()).find(L"Locked areas"), std::wstring::npos);

    // The only change to the item between the two builds, so it alone brings the section in.
    LockedAreas::EnsureManager(&item);
    MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_INCH);
    BuildMachinePlatZCompText(text, &item);
    const std::wstring built = text.GetString();
    const std::wstring p = L"\tLocked areas->";
    // Each run covers an area from its name to its last line without a gap, so a missing,
    // additional or misplaced line breaks the match.
    for (const std::wstring& run : {
             p + L"Name\ta\r\n" + p + L"Type\tRectangular area\r\n" + p + L"Centre->X\t0.0394 inch\r\n" + p +
                 L"Centre->Y\t0.0787 inch\r\n" + p + L"Width->X\t0.1181 inch\r\n" + p + L"Width->Y\t0.1575 inch\r\n" +
                 p + L"Height->From\t0.1969 inch\r\n" + p + L"Height->To\t0.2362 inch\r\n" + p + L"Flagged\tNo\r\n",
             p + L"Name\tb\r\n" + p + L"Type\tCylindrical area\r\n" + p + L"Centre->X\t1.0000 inch\r\n" + p +
                 L"Centre->Y\t0.0000 inch\r\n" + p + L"Radius\t2.0000 inch\r\n" + p + L"Height->From\t0.0000 inch\r\n" +
                 p + L"Height->To\t10.0000 inch\r\n",
             // An unknown kind shows the cylinder's defaults unconverted, and the switch ends the section.
             p + L"Name\tc\r\n" + p + L"Type\t\r\n" + p + L"Centre->X\t10.0000 inch\r\n" + p +
                 L"Centre->Y\t10.0000 inch\r\n" + p + L"Radius\t10.0000 inch\r\n" + p +
                 L"Height->From\t0.0000 inch\r\n" + p + L"Height->To\t100.0000 inch\r\n" + p + L"Flagged\tNo\r\n" + p +
                 L"Locked areas enabled\tNo\r\n"})
        EXPECT_NE(built.find(run), std::wstring::npos) << testing::PrintToString(run);
}

TEST_F(MachineReportText, MeasuresOfLengthAndArea)
{
    struct Case {
        MeasureKind kind;
        float value;
        MUserUnit::UNIT_TYPE unit;
        const wchar_t* text;
    };
    // Lengths are cut toward zero: 12345.9 becomes 12345 and prints as 1.234, where the uncut
    // value would round to 1.235, and the negative case mirrors it. The huge length stops at
    // 2147483647 units. An area is 100000000 square units per square millimetre, so 2.5e8 is 2.5;
    // the 2^36 case shows that areas are not held to the 32-bit range.
    const Case cases[] = {
        {MeasureKind::Length, 12345.9f, MUserUnit::UNIT_MM, L"1.234 mm"}, // cut to whole units first
        {MeasureKind::Length, -12345.9f, MUserUnit::UNIT_MM, L"-1.234 mm"},
        {MeasureKind::Length, 254000.0f, MUserUnit::UNIT_INCH, L"1.0000 inch"},
        {MeasureKind::Length, 1e20f, MUserUnit::UNIT_MM, L"214748.365 mm"}, // held to the range of a length
        {MeasureKind::Area, 2.5e8f, MUserUnit::UNIT_MM, L"2.500000 mm\u00B2"},
        {MeasureKind::Area, 68719476736.0f, MUserUnit::UNIT_INCH, L"1.06515402 inch\u00B2"}, // 2^36, exact
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        MUserUnit::GetInstance().SetUnit(c.unit);
        EXPECT_EQ(std::wstring(FormatMeasureText(c.kind, c.value).GetString()), c.text);
    }
}

// UseMachine is not called here, so the database has no machine to offer. Both builders still
// return true, and the sentence is their whole text.
TEST_F(MachineReportText, NoMachineGivesOneText)
{
    const std::wstring none = L"No machine is assigned to the platform.";
    // Set to something else before each call, so a builder that leaves the text untouched cannot
    // pass.
    CString text = L"x";
    EXPECT_TRUE(BuildMachinePlatZCompText(text, &db));
    EXPECT_EQ(std::wstring(text.GetString()), none);
    text = L"x";
    EXPECT_TRUE(BuildNestingDensityText(text, &db));
    EXPECT_EQ(std::wstring(text.GetString()), none);
    text = L"x";
    // The cast picks the database overload, which a bare nullptr could not do.
    EXPECT_TRUE(BuildMachinePlatZCompText(text, static_cast<const CorvanCore::Database*>(nullptr)));
    EXPECT_EQ(std::wstring(text.GetString()), none);
}

TEST_F(MachineReportText, ActiveMachineAndItsDensity)
{
    UseMachine(PlainMachine());
    CString text;
    EXPECT_TRUE(BuildMachinePlatZCompText(text, &db));
    EXPECT_EQ(std::wstring(text.GetString()).rfind(L"Machine->Name\tM1\r\n", 0), 0u);

    // Nothing inside the envelope, then a 10 mm cube whose top is 8 mm above the platform.
    EXPECT_TRUE(BuildNestingDensityText(text, &db));
    EXPECT_EQ(std::wstring(text.GetString()), L"0.00%");
    Add(scenetest::Cube(100000), L"inside");
    // The density is a ratio, so the change to inches must leave it alone.
    MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_INCH);
    EXPECT_TRUE(BuildNestingDensityText(text, &db));
    // The cube's 10 * 10 * 10 = 1000 cubic mm are set against the 100 * 100 platform up to the
    // cube's top at 8 mm, 80000 cubic mm: 1000 / 80000 = 1.25%. The full height of the envelope
    // does not enter, and neither does a cut at the platform, which would give 1.00%.
    EXPECT_EQ(std::wstring(text.GetString()), L"1.25%");
}

} // namespace
