// The support parameter text of a report: every support parameter of the machine, one line
// each behind its section path, the tooth lines that fit each support type, and the
// no-machine text in place of the whole when the platform has none.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "../../../model/operations/tests/PartOperationsTestSupport.h"
#include "../../../model/scene/tests/SceneTestSupport.h"
#include "common/MUserUnit.h"
#include "machines/MSAXMachine.h"
#include "machines/support/MSupportGlobal.h"
#include "model/scene/items/MachineLayer.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/modules/Module.h"
#include "support/editing/reports/MachineReportTexts.h"
#include "support/editing/reports/SupportReportTexts.h"

namespace {

using namespace SupportGeneration;

// Gives the sizes of a profile different multiples, so a line that shows the wrong field also
// shows a wrong number. 10000 units are one millimetre: an upper value of 10000 reads 1.000,
// 2.000, 3.000 and 4.000 mm. The same-as-upper flag is cleared, so a case that wants it has to set
// it after this call.
void SetProfile(SupportToothParameters& tooth, int32_t upper, int32_t lower)
{
    tooth.UpperHeight = upper;
    tooth.UpperTopLength = 2 * upper;
    tooth.UpperBaseLength = 3 * upper;
    tooth.UpperBaseInterval = 4 * upper;
    tooth.LowerHeight = lower;
    tooth.LowerTopLength = 2 * lower;
    tooth.LowerBaseLength = 3 * lower;
    tooth.LowerBaseInterval = 4 * lower;
    tooth.SameAsUpper = false;
}

// One change to a fresh machine and the text expected from it. An entry in `present` may span
// several lines, which then also fixes their order and that nothing stands between them. Entries
// in `absent` are searched for in the whole text.
struct SupportCase {
    const char* name;
    std::function<void(MSupportGlobal&)> change;
    MUserUnit::UNIT_TYPE unit;
    std::vector<std::wstring> present;
    std::vector<std::wstring> absent;
};

class SupportReportText : public partops::Scene {
protected:
    // The members are constructed before this body runs, so the library is loaded by the time its
    // handle is set.
    SupportReportText() { AfxSetResourceHandle(english); }
    ~SupportReportText() override
    {
        // The unit belongs to a single shared object, so a test that ends in inches would
        // otherwise change the values seen by the next one.
        MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_MM);
        AfxSetResourceHandle(nullptr);
    }

    static std::wstring Build(const MSAXMachine& machine)
    {
        // Starting from old text shows whether the builder replaces or appends. EXPECT is used
        // because gtest's ASSERT macros can't be used in a function that returns a value.
        CString text = L"left over";
        EXPECT_TRUE(BuildMachineSupportText(text, &machine));
        return text.GetString();
    }

    CWinApp app{L"SupportEditing"};
    HMODULE english = LoadLibraryW(L"Corvan_English.dll");
};

TEST_F(SupportReportText, LinesFollowTheSupportParameters)
{
    const SupportCase cases[] = {
        {"the title line, then every block behind a tab, whatever the method",
         [](MSupportGlobal& s) { s.SupportMethod = MSupportGlobal::NoSupport; },
         MUserUnit::UNIT_MM,
         {L"Support parameters\r\n\tGeneral->Convert formats->Volume support->Keep as STL\t",
          L"\tGeneral->Support types->Method->Method\tNo support\r\n", L"\tCommon->Block offset->Block offset\t",
          L"\tAdvanced gusset support->Angulation->Angulated\t", L"\tPoint support->Contact->Length\t",
          L"\tLine->Rib->Length\t", L"\tSpecial line->Rib->Length\t", L"\tWeb support->Web support->Number of ribs\t",
          L"\tBlock support->Hatching->Condition 1->Enabled\t", L"\tContour->Contour->Contour\t",
          L"\tGusset->Gusset->Maximum length\t", L"\tCombined->Combined->Block\t",
          L"\tVolume support->Base plate->Base plate\t", L"\tCone support->Cone support->Top radius\t",
          L"\tCone support->Preview->Preview\t"},
         {}},
        {"point teeth have no upper lines and offsets without the upper teeth",
         [](MSupportGlobal& s) {
             // The upper height would read 12.345 mm. That number is in the absent list, so an
             // upper profile that slips in under any heading is caught.
             SetProfile(s.build.point.tooth, 123450, 10000);
             // Switching the lower teeth off changes the Yes or No line but doesn't hide their
             // sizes, which are still expected below.
             s.build.point.tooth.LowerOn = false;
             s.build.point.tooth.FullTooth = true;
             // Offsets keep their sign: 5000 units read 0.500 mm and -5000 read -0.500 mm.
             s.build.point.tooth.LowerWaistOffset = 5000;
             s.build.point.tooth.LowerZShift = -5000;
             s.build.point.Reinforced = true;
             // This value lives with the selection settings, not with the point parameters, but is
             // reported in the point section as 7.000 mm.
             s.selection.MinimalReinforcementHeightPoint = 70000;
         },
         MUserUnit::UNIT_MM,
         {L"\tPoint support->Teeth->Lower\tNo\r\n\tPoint support->Teeth->Lower->Height\t1.000 mm\r\n"
          L"\tPoint support->Teeth->Lower->Top length\t2.000 mm\r\n\tPoint support->Teeth->Lower->Base length\t3.000 mm\r\n"
          L"\tPoint support->Teeth->Lower->Base interval\t4.000 mm\r\n\tPoint support->Teeth->Full tooth\tYes\r\n"
          L"\tPoint support->Tooth offsets->Lower\tNo\r\n\tPoint support->Tooth offsets->Waist offset->Lower\t0.500 mm\r\n"
          L"\tPoint support->Tooth offsets->Z shift->Lower\t-0.500 mm\r\n"
          L"\tPoint support->Reinforced->Reinforced\tYes\r\n"
          L"\tPoint support->Reinforced->Minimal reinforcement height\t7.000 mm\r\n"
          L"\tPoint support->Number of ribs->Number of ribs\t"},
         {L"\tPoint support->Teeth->Upper", L"\tPoint support->Teeth->Same as upper",
          L"\tPoint support->Tooth offsets->Upper", L"\tPoint support->Tooth offsets->Waist offset->Upper",
          L"\tPoint support->Tooth offsets->Same as upper", L"12.345 mm"}},
        {"the same-as-upper flag repeats the upper profile for the lower teeth",
         [](MSupportGlobal& s) {
             // The lower height of 90000 would read 9.000 mm. It must not appear, as the flag set
             // next makes the lower lines repeat the upper 1.000 to 4.000 mm.
             SetProfile(s.build.line.tooth, 10000, 90000);
             s.build.line.tooth.SameAsUpper = true;
             // The on and off switches are not part of what is repeated: upper reads Yes and lower
             // still reads No.
             s.build.line.tooth.UpperOn = true;
             s.build.line.tooth.LowerOn = false;
         },
         MUserUnit::UNIT_MM,
         {L"\tLine->Teeth->Upper\tYes\r\n\tLine->Teeth->Lower\tNo\r\n\tLine->Teeth->Upper->Height\t1.000 mm\r\n"
          L"\tLine->Teeth->Upper->Top length\t2.000 mm\r\n\tLine->Teeth->Upper->Base length\t3.000 mm\r\n"
          L"\tLine->Teeth->Upper->Base interval\t4.000 mm\r\n\tLine->Teeth->Lower->Height\t1.000 mm\r\n"
          L"\tLine->Teeth->Lower->Top length\t2.000 mm\r\n\tLine->Teeth->Lower->Base length\t3.000 mm\r\n"
          L"\tLine->Teeth->Lower->Base interval\t4.000 mm\r\n\tLine->Teeth->Same as upper\tYes\r\n"
          L"\tLine->Teeth->Full tooth\t"},
         {L"\tLine->Teeth->Lower->Height\t9.000"}},
        {"without same-as-upper the lower teeth show their own profile, switched off or not",
         [](MSupportGlobal& s) {
             // The lower 90000 gives 9.000, 18.000, 27.000 and 36.000 mm. SetProfile has cleared
             // the same-as-upper flag, hence the No on its line.
             SetProfile(s.build.gusset.tooth, 10000, 90000);
             s.build.gusset.tooth.LowerOn = false;
         },
         MUserUnit::UNIT_MM,
         {L"\tGusset->Teeth->Lower->Height\t9.000 mm\r\n\tGusset->Teeth->Lower->Top length\t18.000 mm\r\n"
          L"\tGusset->Teeth->Lower->Base length\t27.000 mm\r\n\tGusset->Teeth->Lower->Base interval\t36.000 mm\r\n"
          L"\tGusset->Teeth->Same as upper\tNo\r\n\tGusset->Tooth offsets->Upper\t"},
         {}},
        {"cross-line, hatching and gusset teeth have no full-tooth line",
         nullptr,
         MUserUnit::UNIT_MM,
         {L"\tLine->Teeth->Full tooth\t", L"\tSpecial line->Teeth->Full tooth\t", L"\tWeb support->Teeth->Full tooth\t",
          L"\tBlock support->Border teeth->Full tooth\t", L"\tContour->Teeth->Full tooth\t",
          L"\tBlock support->Tooth position->Full tooth\t", L"\tLine->Cross-line tooth offsets->Same as upper\t"},
         {L"\tLine->Cross-line teeth->Full tooth", L"\tSpecial line->Cross-line teeth->Full tooth",
          L"\tBlock support->Hatching teeth->Full tooth", L"\tGusset->Teeth->Full tooth",
          L"\tAdvanced gusset support->Teeth->Full tooth"}},
        {"areas in square units with twice the decimals; the self-support rule; flag before value",
         [](MSupportGlobal& s) {
             // A square millimetre is 10000 * 10000 units, so 1000000 comes to 0.01 and is shown
             // with six decimals as 0.010000.
             s.selection.MaximumAreaForRejection = 1000000.0f;
             // Zero lies below the float epsilon and reads Yes. The next case uses the epsilon
             // itself and reads No, so the comparison is a strict less-than.
             s.selection.MinimumSelfSupportForRejection = 0.0f;
             // The flag and the height share one path and so give two lines with the same heading:
             // first Yes, then 3.000 mm.
             s.selection.MaximalSupportHeightEnabled = true;
             s.selection.MaximalSupportHeight = 30000;
             // A type that has no name is reported as Unknown and its line is kept.
             s.selection.PlatformSupportType = -1;
         },
         MUserUnit::UNIT_MM,
         {L"\tGeneral->Selection->Rejection area->Rejection area\t0.010000 mm\u00B2\r\n"
          L"\tGeneral->Selection->Rejection area->Self-supporting only\tYes\r\n",
          L"\tGeneral->Selection->Rejection area->Height limit\tYes\r\n"
          L"\tGeneral->Selection->Rejection area->Height limit\t3.000 mm\r\n",
          L"\tGeneral->Selection->Rejection area->Platform support type\tUnknown\r\n"},
         {}},
        {"a self-support of the float epsilon or more reads no",
         [](MSupportGlobal& s) { s.selection.MinimumSelfSupportForRejection = 1.1920929e-7f; },
         MUserUnit::UNIT_MM,
         {L"\tGeneral->Selection->Rejection area->Self-supporting only\tNo\r\n"},
         {}},
        {"local minima bits, the specified length while off, and the volume method keeps every block",
         [](MSupportGlobal& s) {
             s.SupportMethod = MSupportGlobal::VolumeSupport;
             // 5 is binary 101: the lowest bit stands for points, the next for lines and the third
             // for areas, which gives Yes, No, Yes.
             s.build.localMinima.LocalMinima = 5;
             // With the flag off the type line reads "To the platform", but the stored 50000 is
             // still reported as 5.000 mm.
             s.build.common.UseHangLength = false;
             s.build.common.HangLength = 50000;
             // The combined setting is reported under stereo support even though the chosen method
             // here is volume support.
             s.selection.Combi = true;
         },
         MUserUnit::UNIT_MM,
         {L"\tCommon->Local minima->Points\tYes\r\n\tCommon->Local minima->Lines\tNo\r\n"
          L"\tCommon->Local minima->Areas\tYes\r\n",
          L"\tCommon->Specified length->Type\tTo the platform\r\n"
          L"\tCommon->Specified length->Specified length->Length\t5.000 mm\r\n",
          L"\tGeneral->Support types->Method->Method\tVolume support\r\n",
          L"\tGeneral->Support types->Method->Stereo support->Combined\tYes\r\n",
          L"\tCone support->Cone support->Top radius\t"},
         {}},
        {"a synchronization outside its table, and the reinforcement height only for the line",
         [](MSupportGlobal& s) {
             // 7 is no known synchronization, so the first line reads No and the second names it
             // unknown. `Between` on the special line shows the valid counterpart.
             s.build.line.Sync = 7;
             s.build.specialLine.Sync = SupportLineParameters::Between;
             s.selection.MinimalReinforcementHeightLine = 20000;
         },
         MUserUnit::UNIT_MM,
         {L"\tLine->Interval->Synchronized\tNo\r\n\tLine->Interval->Synchronization\tUnknown synchronization\r\n",
          L"\tSpecial line->Interval->Synchronized\tYes\r\n\tSpecial line->Interval->Synchronization\tBetween\r\n",
          L"\tLine->Reinforced->Minimal reinforcement height\t2.000 mm\r\n"},
         {L"\tSpecial line->Reinforced->Minimal reinforcement height"}},
        {"hatching dimensions in inches: areas divided twice with the square sign, lengths once",
         [](MSupportGlobal& s) {
             // Disabled conditions still report their condition and dimension. The fourth one is
             // left with nothing but this change and is checked for its No.
             for (SupportHatchingConditionParameters& c : s.build.block.hatchingConditions)
                 c.Enabled = false;
             s.build.block.hatchingConditions[0].Condition = 1;
             // Dimensions are held in millimetres, not in units. As an area, 2 is divided by 25.4
             // twice and gives 0.0031 square inches; as a length in the second condition it is
             // divided once and gives 0.0787 inch.
             s.build.block.hatchingConditions[0].Dimension = 2;
             s.build.block.hatchingConditions[1].Condition = 2;
             s.build.block.hatchingConditions[1].Dimension = 2;
             // A condition of 9, like the tooth position of 4 set next, has no name and reads
             // Unknown.
             s.build.block.hatchingConditions[2].Condition = 9;
             s.build.block.tooth.Position = 4;
         },
         MUserUnit::UNIT_INCH,
         {L"\tBlock support->Hatching->Condition 1->Condition\tArea larger than\r\n"
          L"\tBlock support->Hatching->Condition 1->Dimension\t0.0031 inch\u00B2\r\n",
          L"\tBlock support->Hatching->Condition 2->Condition\tLength smaller than\r\n"
          L"\tBlock support->Hatching->Condition 2->Dimension\t0.0787 inch\r\n",
          L"\tBlock support->Hatching->Condition 3->Condition\tUnknown\r\n",
          L"\tBlock support->Hatching->Condition 4->Enabled\tNo\r\n",
          L"\tBlock support->Tooth position->Type\tUnknown\r\n"},
         {L"0.0787 inch\u00B2", L" mm\r\n", L" mm\u00B2"}},
        {"cone sizes held as floats are cut to whole units; choices of the cone and volume blocks",
         [](MSupportGlobal& s) {
             // Cut to 12345 units this is 1.2345 mm and is shown as 1.234. Rounded to 12346 units
             // it would be shown as 1.235.
             s.build.cone.RadiusTop = 12345.9f;
             // The choices are stored as numbers and reported as words: 1 here gives Angle and a
             // volume offset direction of 3 gives Inside, while a plate size of 5 has no word and
             // gives Unknown.
             s.build.cone.RadiusBottomCheck = 1;
             s.build.cone.PreviewNeeded = false;
             s.build.volumeOffset.Direction = 3;
             s.volume.BasePlateauSize = 5;
             s.volume.BasePlateXMax = 20000;
         },
         MUserUnit::UNIT_MM,
         {L"\tCone support->Cone support->Top radius\t1.234 mm\r\n\tCone support->Cone support->Contact by\tAngle\r\n",
          L"\tCone support->Preview->Preview\tNot needed\r\n", L"\tVolume support->Volume offset->Direction\tInside\r\n",
          L"\tVolume support->Base plate->Plate size\tUnknown\r\n",
          L"\tVolume support->Absolute->X->Maximum\t2.000 mm\r\n\tVolume support->Absolute->Y->Minimum\t",
          L"\tVolume support->Relative->Offset\t"},
         {}},
    };
    for (const SupportCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Set again for each case, since the inch case is followed by one in millimetres.
        MUserUnit::GetInstance().SetUnit(c.unit);
        // A new machine per case keeps one case's changes out of the next.
        MSAXMachine machine;
        // A case without a change checks the machine's defaults. Calling an empty std::function
        // would throw.
        if (c.change)
            c.change(machine.GetSupport());
        const std::wstring built = Build(machine);
        // Searching backwards from position 0 can match only at the very start of the text.
        EXPECT_EQ(built.rfind(L"Support parameters\r\n\tGeneral->", 0), 0u) << "the old text is replaced";
        for (const std::wstring& line : c.present)
            EXPECT_NE(built.find(line), std::wstring::npos) << "missing: " << testing::PrintToString(line);
        for (const std::wstring& line : c.absent)
            EXPECT_EQ(built.find(line), std::wstring::npos) << "unexpected: " << testing::PrintToString(line);
    }
}

// Cuts the text into lines without their line ends; an empty text gives no lines.
std::vector<std::wstring> SplitReportLines(const std::wstring& text)
{
    std::vector<std::wstring> lines;
    for (size_t start = 0; start < text.size();) {
        const size_t end = text.find(L"\r\n", start);
        EXPECT_NE(end, std::wstring::npos) << "every line ends with CR LF";
        // Without this break, npos + 2 would wrap round to 1 and the loop would go over the text
        // again without end.
        if (end == std::wstring::npos)
            break;
        lines.push_back(text.substr(start, end - start));
        // Steps over both characters of the line end.
        start = end + 2;
    }
    return lines;
}

TEST_F(SupportReportText, TheUnitChangesValuesOnly)
{
    MSAXMachine machine;
    // 4000000 square units are 0.04 square millimetres. Divided by 25.4 twice that is 0.000062
    // square inches, shown with eight decimals at the end of the test.
    machine.GetSupport().build.point.Surface = 4000000.0f;
    const std::vector<std::wstring> millimetres = SplitReportLines(Build(machine));
    MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_INCH);
    // The same machine is built again, so the unit is the one thing that differs between the two
    // texts.
    const std::vector<std::wstring> inches = SplitReportLines(Build(machine));
    ASSERT_EQ(millimetres.size(), inches.size());
    for (size_t i = 1; i < millimetres.size(); ++i) {
        const std::wstring& mm = millimetres[i];
        const std::wstring& inch = inches[i];
        ASSERT_EQ(mm.rfind(L'\t', 0), 0u) << "line " << i;
        // The search starts behind the leading tab, so this finds the tab between the section path
        // and the value.
        const size_t tab = mm.find(L'\t', 1);
        ASSERT_NE(tab, std::wstring::npos) << testing::PrintToString(mm);
        EXPECT_EQ(mm.substr(0, tab), inch.substr(0, inch.find(L'\t', 1)));
        // Lines that end in a millimetre unit must end in an inch unit in the other text. The
        // rest, such as flags, counts and names, must be identical.
        const bool length = mm.ends_with(L" mm") || mm.ends_with(L" mm\u00B2");
        EXPECT_EQ(length, inch.ends_with(L" inch") || inch.ends_with(L" inch\u00B2")) << testing::PrintToString(mm);
        if (!length)
            EXPECT_EQ(mm, inch);
    }
    EXPECT_NE(std::find(inches.begin(), inches.end(), L"\tPoint support->Contact->Contact surface\t0.00006200 inch\u00B2"),
              inches.end());
}

TEST_F(SupportReportText, NoMachineGivesOneTextAndTheDatabaseGivesTheActiveOne)
{
    CString none;
    // The expected text comes from the same string resources as the built one. It must not be
    // empty, or the comparisons below could pass with no text at all.
    none.LoadString(1824);
    ASSERT_FALSE(none.IsEmpty());
    CString text = L"left over";
    // The cast picks the overload: a plain nullptr would fit both the machine and the database
    // version.
    EXPECT_TRUE(BuildMachineSupportText(text, static_cast<const MSAXMachine*>(nullptr)));
    EXPECT_EQ(text, none);
    text = L"left over";
    EXPECT_TRUE(BuildMachineSupportText(text, static_cast<const CorvanCore::Database*>(nullptr)));
    EXPECT_EQ(text, none);
    text = L"left over";
    EXPECT_TRUE(BuildMachineSupportText(text, &db));
    EXPECT_EQ(text, none) << "the data set has no machine yet";

    MSAXMachine definition;
    // 30000 units appear as 3.000 mm in the last check, which ties the text to this machine and
    // not to a default one.
    definition.GetSupport().build.web.Radius = 30000;
    auto* machine = new MachineLayer::MachineRP();
    machine->SetMachineDefinition(definition);
    MachineLayer::SetMachine(db.GetMainDataSet(), machine);
    // The database version reads the machine of the active data set, so the set that received the
    // machine is made active before the text is built.
    db.ActivateDataSet(db.GetMainDataSet());
    EXPECT_TRUE(BuildMachineSupportText(text, &db));
    EXPECT_NE(std::wstring(text.GetString()).find(L"\tWeb support->Web support->Radius\t3.000 mm\r\n"),
              std::wstring::npos);
}

TEST_F(SupportReportText, FormatTextsNeedTheirOneConversion)
{
    // `conversions` lists the printf letters that suit the argument the caller will pass. A
    // resource text is accepted when its conversion is among them; otherwise the fallback is
    // returned.
    struct FormatCase {
        UINT id;
        const wchar_t* conversions;
        const wchar_t* expected;
    };
    const FormatCase cases[] = {
        {1979, L"diu", L"Condition %d"},
        {2086, L"diu", L"Overlap %d"},
        {1866, L"fFeEgGaA", L"%.3f"},
        {1866, L"diu", L"fallback"},      // a float conversion where a whole number is given
        {1824, L"diu", L"fallback"},      // no conversion at all
        {1979, L"fFeEgGaA", L"fallback"}, // a whole-number conversion where a double is given
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " " << testing::PrintToString(std::wstring(c.conversions)));
        // An accepted text comes back unformatted, with its %d or %.3f still in place. The check
        // matters because a printf argument of the wrong type is undefined behaviour.
        EXPECT_EQ(std::wstring(FormatTextOrDefault(c.id, c.conversions, L"fallback").GetString()), c.expected);
    }
}

} // namespace
