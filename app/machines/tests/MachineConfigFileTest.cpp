/*
 * Tests the reading of text machine configuration files in several format versions. McfWriter
 * builds a file line by line and remembers the values by name, FullFile decides from the version
 * which lines exist, and SelfLearning adds the closing records. The fixture writes the text to a
 * temporary folder and passes it to ReadMachineConfigFile; the checks then look up what they
 * expect in the writer's map. The order of calls in FullFile is the order of lines in the file, so
 * moving a call changes the format under test. Further tests cover refused headers, odd values and
 * files that end early.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "machines/MSAXMachine.h"
#include "machines/import/MachineConfigFile.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/CodePage.h"
#include "platform/win/window/Prompter.h"

namespace {

// A machine configuration file written line by line in the format's order for one version;
// every value line gets a value of its own, which `values` keeps by a name for the checks.
class McfWriter {
public:
    // The version is the text put on the first line, while the header, when given, decides which
    // lines follow. That lets a file say 9.000503 and still be laid out as 9.0503. Without a
    // header the version serves for both.
    explicit McfWriter(const std::string& version, const std::string& header = "")
        : m_version(std::atof((header.empty() ? version : header).c_str())), m_exact(header.empty() ? version : header)
    {
        // The first line has a blank as separator and ends in \r\n, while Line() uses a tab and
        // \n, so a full file mixes both styles.
        m_text = "mcf_file " + version + "\r\n";
    }

    // Both numbers come from decimal text, so a version equal to the limit counts as reached: a
    // file of 8.00 has the lines introduced with 8.00.
    bool From(double v) const { return m_version >= v; }
    // This compares text, not numbers, so 9.14 would not match 9.1400. FullFile needs it for the
    // bitmap lines, which 9.1400 has although it lies below the general limit of 9.5100.
    bool Exactly(const char* v) const { return m_exact == v; }

    void Line(const std::string& key, const std::string& value) { m_text += key + "\t" + value + "\n"; }
    // A distinct integer; a float with a fraction; a flag that alternates.
    void Int(const std::string& name) { Put(name, std::to_string(++m_counter)); }
    void Float(const std::string& name) { Put(name, std::to_string(++m_counter) + ".5"); }
    // The counter is shared with Int and Float, and a flag is 1 when its number is odd. Flags in a
    // row therefore differ, but two flags with one number between them are equal, so a file
    // shifted by two lines can go unnoticed in a flag and is caught by the integers.
    void Flag(const std::string& name) { Put(name, (++m_counter % 2) ? "1" : "0"); }
    // The name is a path, and just the part after the last slash goes into the file. Without a
    // slash rfind gives npos, which wraps to 0 when 1 is added, so the whole name is used.
    // Block/Offset and Web/Offset thus write the same key but keep separate entries in the map; in
    // the file, their place in the order tells them apart.
    void Put(const std::string& name, const std::string& value)
    {
        values[name] = value;
        Line(name.substr(name.rfind('/') + 1), value);
    }
    // Holds a place in the line order without leaving an entry in the map or advancing the
    // counter, for lines that no check looks up.
    void Discard() { Line("unused", "0"); }

    // Writes one group of tooth settings: eleven lines in any case, four more with waists, and a
    // last one when position is not 0. With 2 the position line is written as cross but kept out
    // of the map, so it still has to be consumed for the following lines to fall into place.
    void Tooth(const std::string& at, bool waists, int position /*0 none, 1 read, 2 ignored*/)
    {
        Flag(at + "/LowerOn");
        for (const char* n : {"LowerHeight", "LowerBaseLength", "LowerBaseInterval", "LowerTopLength"})
            Int(at + "/" + n);
        Flag(at + "/UpperOn");
        Flag(at + "/SameAsUpper");
        for (const char* n : {"UpperHeight", "UpperBaseLength", "UpperBaseInterval", "UpperTopLength"})
            Int(at + "/" + n);
        if (waists)
            for (const char* n : {"UpperWaistOffset", "LowerWaistOffset", "UpperZShift", "LowerZShift"})
                Int(at + "/" + n);
        if (position == 1)
            Put(at + "/Position", "middle");
        else if (position == 2)
            Line("position", "cross");
    }

    // Always twelve lines. The shape is fixed to rectangular, and the checks accordingly look for
    // Number in the rectangular part of the perforation.
    void Perforation(const std::string& at)
    {
        Flag(at + "/On");
        Put(at + "/Shape", "rectangular");
        Int(at + "/SolidHeight");
        Int(at + "/BeamThickness");
        Int(at + "/BeamHeight");
        Float(at + "/Angle");
        for (const char* n : {"Width", "Height", "Interval", "FullOrNumber", "Number"})
            Int(at + "/" + n);
        Flag(at + "/ExtendHatching");
    }

    std::string Finish() const { return m_text; }

    std::map<std::string, std::string> values;

private:
    double m_version;
    std::string m_exact;
    std::string m_text;
    // The first number handed out is 101. Int, Float and Flag advance the counter; Put, Line and
    // Discard do not.
    int m_counter = 100;
};

// The whole file of a version, written from the format's description.
McfWriter FullFile(const std::string& version, const std::string& header = "")
{
    McfWriter w(version, header);
    // The limit 9.0503 brings more than the waist lines of the teeth: this flag also switches on
    // the block's border clearance, the gap, radius and advanced groups, and the extended export
    // template.
    const bool waists = w.From(9.0503);
    if (w.From(4.33))
        w.Line("unit", "inch");
    w.Put("Name", "Printer 3");
    w.Put("Material", "resin");
    w.Put("Comments", "tuskor sla");
    w.Put("Shape", "box");
    for (const char* n : {"Dx", "Dy", "Dz", "Px", "Py", "Pz", "Dpx", "Dpy", "Dpz"})
        w.Int(n);
    if (w.From(4.2)) {
        w.Int("Fix/MaximumGapFill");
        w.Int("Fix/Iterations");
        w.Int("Fix/MinimumLengthOpenContour");
        w.Int("Fix/MinimumLengthClosedContour");
        w.Put("Fix/Smoothing", "heavy");
        w.Put("Slicer/Format", "teijin_seiki_1_8");
        w.Int("Slicer/Units");
        w.Int("Slice/Thickness");
        w.Int("Slice/ToolCompensation");
        // Written as 0 because the checks expect true for files without this line. The result
        // therefore tells a line that was read from a default that was kept.
        if (w.From(9.0509))
            w.Put("Misc/ExportPlatformSlicingDefault", "0");
        w.Flag("Hatch/EnableHatchings");
        w.Flag("Hatch/LayerAlternated");
        for (const char* n : {"XHatching", "YHatching", "Offset", "Filter"})
            w.Int(std::string("Hatch/") + n);
        w.Flag("Style/Alternated");
        w.Flag("Style/Retracted");
        w.Int("Style/RetractedValue");
        w.Flag("Style/Staggered");
    }
    if (w.From(4.41)) {
        w.Flag("Post/EnablePostProcessing");
        w.Flag("Post/BordersFirst");
        w.Flag("Skin/EnableSkinFill");
        w.Float("Skin/Angle");
        for (const char* n : {"NumberUp", "NumberDown", "HatchingUp", "HatchingDown"})
            w.Int(std::string("Skin/") + n);
        w.Flag("Merge/Parts");
        w.Put("Merge/PartsName", "parts");
        w.Flag("Merge/Supports");
        w.Put("Merge/SupportsName", "supports");
        w.Flag("Merge/FirstHatch");
        w.Flag("Merge/KeepOriginal");
        w.Put("Post/Format", "bitmap_export");
        w.Int("Post/Units");
        if (w.Exactly("9.1400") || w.From(9.5100)) {
            w.Int("Bitmap/Columns");
            w.Int("Bitmap/Rows");
            w.Int("Bitmap/Dpi");
            if (w.From(9.6001))
                w.Float("Bitmap/MicronPerPixel");
            w.Int("Bitmap/BitmapX");
            w.Int("Bitmap/BitmapY");
            // Neither 0 nor 1 on purpose, to show that a flag is set by any number other than
            // zero.
            w.Put("Bitmap/BoundingBox", "7");
            w.Put("Bitmap/Empty", "0");
            w.Int("Bitmap/Overlap");
            w.Int("Bitmap/DpiOrSize");
        }
    }
    if (w.From(4.33))
        w.Int("ZCompensation");
    if (w.From(4.34))
        w.Put("Support/Method", "volume_support");
    if (w.From(4.33)) {
        w.Flag("Block/Border");
        for (const char* n : {"XHatching", "YHatching", "Offset"})
            w.Int(std::string("Block/") + n);
        // From 8.00 the shift lines stand before a full perforation group; older files have them
        // after a short one. The 5.30 case covers the old order and the 8.00 case the new one.
        if (w.From(8.00)) {
            w.Int("Block/XShift");
            w.Int("Block/YShift");
            w.Flag("Block/Fragment");
            w.Int("Block/FragmentX");
            w.Int("Block/FragmentY");
            if (w.From(9.0504))
                w.Int("Block/FragmentSize");
            w.Int("Block/UnperforatedOffset");
            if (waists) {
                w.Float("Block/HatchOrientation");
                w.Flag("Block/BorderClearance");
                w.Int("Block/BorderClearanceOffset");
                w.Flag("Block/BorderUseHatchDistance");
                w.Float("Block/BorderTresholdAngle");
            }
            w.Perforation("Block/Perforation");
        } else {
            // Before 8.00 the perforation takes four lines, the third of which is discarded. The
            // two discarded lines after the shifts must stay, or the tooth group that follows
            // would be read two lines off.
            w.Flag("Block/Perforation/On");
            w.Int("Block/Perforation/BeamThickness");
            w.Discard();
            w.Float("Block/Perforation/Angle");
            w.Int("Block/XShift");
            w.Int("Block/YShift");
            w.Discard();
            w.Discard();
        }
        w.Tooth("Block/Tooth", waists, w.From(8.00) ? 1 : 0);
        // The limit is 8.01, so a file of exactly 8.00 goes from the block's own teeth straight to
        // the contour.
        if (w.From(8.01))
            w.Tooth("Block/ToothBorder", waists, 1);
        w.Int("Contour/Offset");
        w.Int("Contour/HatchOffset");
        w.Tooth("Contour/Tooth", waists, w.From(8.00) ? 2 : 0);
        w.Int("Line/Sensitivity");
        if (w.From(9.5000)) {
            w.Flag("Line/PointArrayEnabled");
            w.Int("Line/PointArrayInterval");
        }
        if (w.From(9.1000)) {
            w.Flag("Line/SensitivityForced");
            w.Flag("Line/CrossLineSunkenEnabled");
            w.Int("Line/CrossLineSunkenDistance");
        }
        if (w.From(9.1004))
            w.Put("Line/Sync", "between");
        w.Flag("Line/Automatic");
        w.Int("Line/Interval");
        w.Int("Line/Length");
        w.Int("Line/Offset");
        w.Flag("Line/Reinforced");
        w.Flag("Line/CrossLineTeeth");
        if (w.From(8.00))
            w.Perforation("Line/Perforation");
        w.Tooth("Line/Tooth", waists, w.From(8.00) ? 1 : 0);
        w.Tooth("Line/CrossTooth", waists, w.From(8.00) ? 2 : 0);
        w.Int("Web/NumberOfRibs");
        w.Flag("Web/Automatic");
        for (const char* n : {"Radius", "Offset", "Hatching"})
            w.Int(std::string("Web/") + n);
        // The position line is written here in all versions that have the web group, whereas the
        // block, contour and line teeth get theirs from 8.00 on. A 5.30 file therefore has both
        // kinds of tooth group.
        w.Tooth("Web/Tooth", waists, 2);
        w.Int("Point/NumberOfRibs");
        w.Flag("Point/Automatic");
        // This length does not survive the load: the PointLength line in the selection group comes
        // later and overwrites the same field.
        w.Int("Point/Length");
        w.Int("Point/Offset");
        w.Flag("Point/Reinforced");
        if (w.From(5.00)) {
            w.Put("Point/FullContact", "0");
            w.Int("Point/ContactLength");
        }
        if (w.From(7.00)) {
            w.Float("Point/ContactAngle");
            if (w.From(9.1000)) {
                // A fixed 0 instead of an alternating flag, so that the check for 9.6001 can
                // expect false without looking up the map.
                w.Put("Point/ContactAngleEnabled", "0");
                w.Int("Point/ContactEdge");
            }
            w.Int("Point/NumberOfSunkenRibs");
            w.Int("Point/SunkenDistance");
        }
        if (w.From(9.1005))
            w.Discard();
        w.Int("Gusset/Interval");
        w.Flag("Gusset/Automatic");
        for (const char* n : {"MaxLength", "NotchDistance", "Offset"})
            w.Int(std::string("Gusset/") + n);
        w.Float("Gusset/Angle");
        if (w.From(9.1006))
            w.Flag("Gusset/RemoteWalls");
        w.Tooth("Gusset/Tooth", waists, 2);
        w.Flag("Combined/GussetOn");
        w.Flag("Combined/LineOn");
        w.Flag("Combined/BlockOn");
        for (const char* n : {"LowerOffset", "UpperOffset", "WallOffset"})
            w.Int(std::string("Offset/") + n);
        if (w.From(7.02))
            w.Int("Offset/NoSupportOffsetTreshold");
        if (w.From(9.1001))
            w.Int("Offset/VerticalWallOffset");
    }
    if (w.From(7.00))
        w.Flag("Lowest/Enable");
    if (w.From(9.1000)) {
        w.Int("Lowest/Type");
        w.Int("Lowest/Interval");
        w.Flag("Lowest/FilterLengthEnabled");
        w.Int("Lowest/FilterLength");
        w.Flag("Lowest/FilterSegmentsEnabled");
        w.Int("Lowest/FilterSegments");
    }
    if (waists) {
        w.Flag("Gap/Enabled");
        for (const char* n : {"UpperGap", "LowerGap", "InnerGap"})
            w.Int(std::string("Gap/") + n);
        if (w.From(9.0507))
            w.Flag("Gap/Uniform");
        if (w.From(9.0508))
            w.Int("Gap/Variance");
        w.Flag("Radius/BorderEnabled");
        for (const char* n : {"BorderReach", "BorderHeight", "BorderSpacing"})
            w.Int(std::string("Radius/") + n);
        w.Flag("Radius/BorderIn");
        w.Flag("Radius/BorderOut");
        w.Flag("Radius/InternalEnabled");
        for (const char* n : {"InternalReach", "InternalHeight", "InternalSpacing"})
            w.Int(std::string("Radius/") + n);
        if (w.From(9.0504))
            w.Int("Radius/MinimumHeight");
        w.Int("Advanced/Interval");
        w.Float("Advanced/Angle");
        w.Int("Advanced/Notch");
        w.Int("Advanced/Length");
        w.Flag("Advanced/Reinforced");
        for (const char* n : {"ReinforcementInterval", "ReinforcementSpan", "ReinforcementZMinimum", "AngulationTop"})
            w.Int(std::string("Advanced/") + n);
        w.Float("Advanced/AngulationAngle");
        if (w.From(9.0504))
            w.Flag("Advanced/TrimEnabled");
        // The advanced gusset teeth arrive with 9.0506, so the 9.0503 layout has the group without
        // them. Waists are passed as true because this limit lies above the one for waists.
        if (w.From(9.0506))
            w.Tooth("Advanced/Tooth", true, 2);
    }
    if (w.From(4.34)) {
        w.Int("VolumeOffset/XYOffset");
        w.Flag("Volume/BasePlate");
        w.Int("Volume/BasePlateHeight");
        w.Flag("Volume/AllNone");
    }
    if (w.From(4.40)) {
        w.Put("Volume/BasePlateauSize", "relative");
        for (const char* n : {"BasePlateXMin", "BasePlateXMax", "BasePlateYMin", "BasePlateYMax", "BasePlateOffset"})
            w.Int(std::string("Volume/") + n);
    }
    if (w.From(4.33)) {
        w.Float("Selection/SelectionAngle");
        w.Float("Selection/MaximumAreaForRejection");
        w.Int("Selection/SharpEdgeFilter");
        w.Discard();
        w.Discard();
        w.Int("Selection/MaximalGussetWallDistance");
        w.Int("Selection/VerticalWallOffset");
        if (w.From(5.00))
            w.Flag("Selection/TeethAtPlatform");
        if (w.From(8.00))
            w.Int("Selection/SolidHeight");
        w.Float("Selection/MaximumAreaForPointSupport");
        w.Int("Selection/MinimalReinforcementHeightPoint");
        w.Float("Selection/MinimalSlendernessForLineSupport");
        w.Int("Selection/MaximalWidthLineSupport");
        w.Discard();
        w.Discard();
        w.Int("Selection/MinimalReinforcementHeightLine");
        if (w.From(9.5000))
            for (const char* n : {"NoneTresholdEnabled", "NoneTreshold", "PointTresholdEnabled", "PointTreshold",
                                  "MaximalSupportHeightEnabled", "MaximalSupportHeight"})
                w.Int(std::string("Selection/") + n);
        if (w.From(9.5400))
            w.Flag("Selection/PlatformSupportOnly");
        w.Discard();
        w.Float("Selection/ToleranceSlendernessForWebSupport");
        // The fraction shows how a real is stored in an integer field: 4321.9 is cut to 4321,
        // where rounding would give 4322.
        w.Put("Selection/PointLength", "4321.9");
        w.Int("Selection/MinimalGussetSurfaceHeight");
        for (const char* n : {"Block", "Line", "Point"})
            w.Flag(std::string("Selection/") + n);
        if (w.From(9.2000)) {
            // Both are written as 0 because the checks expect PointSpecial to be true in files
            // older than 9.2000, where these lines are absent.
            w.Put("Selection/PointSpecial", "0");
            w.Put("Selection/LineSpecial", "0");
        }
        for (const char* n : {"Contour", "Web", "Gusset", "Combi"})
            w.Flag(std::string("Selection/") + n);
        w.Flag("Export/Slice");
        w.Flag("Export/Stl");
        w.Int("Export/Thickness");
        w.Put("Export/Format", "cli_poly");
        w.Int("Export/Units");
        w.Put("Export/FileTemplate", "");
        if (waists)
            w.Put("Export/FileTemplateExtended", "x_*.sli");
        if (w.From(9.1100)) {
            w.Flag("Export/StlStitch");
            w.Flag("Export/StlTriangleReduction");
        }
        if (w.From(5.20)) {
            w.Put("Teijin/EnableTeijinSeiki", "1");
            for (const char* n : {"ThicknessPoint", "ThicknessLine", "ThicknessCrossLine", "ThicknessWeb",
                                  "ThicknessBlock", "ThicknessContour", "ThicknessGusset"})
                w.Int(std::string("Teijin/") + n);
        }
    }
    if (w.From(6.00)) {
        w.Put("Cost/Currency", "EUR");
        w.Line("count", "3");
        // Three ways to give a dependency: a known word, a number and an unknown word. The checks
        // expect DependencyDeltaZ for the first, DependencyDeltaY for 7, and the default of a
        // fresh fragment for FOO. The count line above must match the length of this list.
        for (const char* dependency : {"BTE_DELTA_Z", "7", "FOO"}) {
            w.Line("name", std::string("fragment ") + dependency);
            w.Line("dependency", dependency);
            w.Line("cost", "2.5");
        }
    }
    w.Put("BuildTime/Type", "self_learning");
    for (const char* n : {"Ec", "Dp", "LaserPower"})
        w.Float(std::string("Resin/") + n);
    if (w.From(5.00))
        w.Flag("Resin/AskLaserPowerDuringEstimation");
    for (const char* n : {"LaserDiameter", "RecoatTimeNoSweep", "RecoatTimeOneSweep", "RecoatTimeThreeSweeps"})
        w.Float(std::string("Resin/") + n);
    // The seven lines of Part come before the seven of Support under the same keys, so the set
    // name in the path is what keeps their values apart in the map.
    for (const char* set : {"Part", "Support"})
        for (const char* n :
             {"BorderScanSpeed", "HatchScanSpeed", "BorderOC", "HatchOC", "HatchDistance", "LayerThickness", "RecoatTime"})
            w.Float(std::string(set) + "/" + n);
    w.Float("BuildTime/SupportHeight");
    for (int range = 1; range <= 3; ++range) {
        w.Int("Recoat/NumberOfSweepsRange" + std::to_string(range));
        w.Float("Recoat/EndRange" + std::to_string(range));
    }
    w.Int("Learning/LaserBased");
    // The flags are named by index alone, so their order is all that links them to fields. The
    // last, Flag19, is the one checked, as DeltaZLaser; a line missing among the twenty would
    // shift it.
    if (w.From(5.40))
        for (int i = 0; i < 20; ++i)
            w.Flag("Learning/Flag" + std::to_string(i));
    return w;
}

// Builds the records that close a file, each with a file name and seven numbers and, if asked for,
// a second line of ten more. The checks tie 1.5 to Volume, 7 to RealTime and the final 20 to
// RelativeError.
std::string SelfLearning(bool secondLine, int records)
{
    std::string text;
    for (int i = 0; i < records; ++i) {
        // The file name contains a blank and must come back whole as plate 1.stl, so the numbers
        // after it are set off by tabs and the name cannot be ended at the first blank.
        text += "[self_learning]\r\nplate " + std::to_string(i) + ".stl\t1.5\t2\t3\t4\t5\t6\t7\r\n";
        if (secondLine)
            text += "11\t12\t13\t14\t15\t16\t17\t18\t19\t20\r\n";
    }
    return text + "end\r\n";
}

class McfTest : public ::testing::Test {
protected:
    // The message log outlives a single test, so it is emptied before each one to keep the counts
    // right, and afterwards to leave nothing for other tests.
    void SetUp() override { hvn::win::Prompter::ClearLog(); }
    void TearDown() override { hvn::win::Prompter::ClearLog(); }

    // Each call reuses the same file name, so a later text replaces the earlier one. The machine
    // is filled in place and not reset here, which lets a test preset a field and see whether it
    // survives.
    bool Read(const std::string& text, MSAXMachine& m)
    {
        m_folder.Write("m.mcf", text);
        return ReadMachineConfigFile(m_folder.WFile("m.mcf"), m);
    }

    testsupport::TempFolder m_folder{"corvan-mcf-"};
};

// at() throws when the name was never written, so a check for a line that this version does not
// have fails loudly instead of comparing with 0.
int32_t Int(const McfWriter& w, const std::string& name)
{
    return std::atoi(w.values.at(name).c_str());
}

// The written fractions are all .5 on small numbers, which a float holds exactly. That is why some
// checks can compare with EXPECT_EQ instead of a tolerance.
float Real(const McfWriter& w, const std::string& name)
{
    return float(std::atof(w.values.at(name).c_str()));
}

bool Flag(const McfWriter& w, const std::string& name)
{
    return w.values.at(name) == "1";
}

} // namespace

TEST_F(McfTest, FilesOfEachVersionFillTheMachine)
{
    struct Case {
        std::string version, header;
        bool secondLine;
    };
    // 4.0 lies below all the limits in FullFile and has records of one line; 5.30 takes the old
    // perforation layout; 8.00 sits exactly on a limit; 9.1400 gets the bitmap lines by exact
    // match but not MicronPerPixel; 9.6001 reaches all limits; and 9.000503 is read with the
    // layout of 9.0503.
    const Case cases[] = {{"4.0", "", false},   {"5.30", "", true},    {"8.00", "", true},
                          {"9.1400", "", true}, {"9.6001", "", true},  {"9.000503", "9.0503", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        const McfWriter w = FullFile(c.version, c.header);
        MSAXMachine m;
        // An untouched machine supplies the expected value wherever a version lacks a line, so the
        // checks do not repeat the defaults as numbers.
        const MSAXMachine fresh;
        ASSERT_TRUE(Read(w.Finish() + SelfLearning(c.secondLine, 2), m));
        EXPECT_TRUE(hvn::win::Prompter::Log().empty());
        // Identity and platform, in every version.
        EXPECT_EQ(m.GetName(), L"Printer 3");
        EXPECT_EQ(m.GetMaterialName(), L"resin");
        EXPECT_EQ(m.GetComments(), L"tuskor sla");
        EXPECT_EQ(m.GetUnit(), w.From(4.33) ? MSAXMachine::Inch : fresh.GetUnit());
        const MSAXMachinePlatform& p = m.GetPlatform();
        EXPECT_EQ(p.envelope.Dx, Int(w, "Dx"));
        EXPECT_EQ(p.envelope.Dy, Int(w, "Dy"));
        EXPECT_EQ(p.envelope.Dz, Int(w, "Dz"));
        EXPECT_EQ(p.position[2], Int(w, "Pz"));
        EXPECT_EQ(p.defaultPartPosition[0], Int(w, "Dpx"));
        // Build time and self-learning records close every file.
        const BUILD_TIME_CALCULATIE& bt = m.GetBuildTimeCalculation();
        EXPECT_EQ(bt.Method, BUILD_TIME_CALCULATIE::SelfLearning);
        EXPECT_FLOAT_EQ(bt.buildTime.machineAndResin.Ec, Real(w, "Resin/Ec"));
        EXPECT_FLOAT_EQ(bt.buildTime.machineAndResin.RecoatTimeThreeSweeps, Real(w, "Resin/RecoatTimeThreeSweeps"));
        EXPECT_FLOAT_EQ(bt.buildTime.support.RecoatTime, Real(w, "Support/RecoatTime"));
        EXPECT_FLOAT_EQ(bt.buildTime.SupportHeight, Real(w, "BuildTime/SupportHeight"));
        EXPECT_EQ(bt.buildTime.recoat.NumberOfSweepsRange3, Int(w, "Recoat/NumberOfSweepsRange3"));
        EXPECT_EQ(bt.selfLearning.LaserBased, Int(w, "Learning/LaserBased"));
        if (w.From(5.40))
            EXPECT_EQ(bt.selfLearning.DeltaZLaser, Flag(w, "Learning/Flag19"));
        ASSERT_EQ(bt.selfLearning.plateaus.size(), 2u);
        EXPECT_EQ(bt.selfLearning.plateaus.back().Filename, L"plate 1.stl");
        EXPECT_DOUBLE_EQ(bt.selfLearning.plateaus.front().Volume, 1.5);
        EXPECT_DOUBLE_EQ(bt.selfLearning.plateaus.front().RealTime, 7);
        EXPECT_DOUBLE_EQ(bt.selfLearning.plateaus.front().RelativeError, c.secondLine ? 20 : PLATEAU_DATA().RelativeError);
        // Of the present cases just 4.0 stops here. The checks below ask for lines of later
        // versions without testing for them, up to the Teijin thicknesses of 5.20, so a new case
        // from 4.33 to below 5.20 would need conditions of its own or at() would throw.
        if (!w.From(4.33))
            continue;

        const MSlicer& s = m.GetSlicer();
        EXPECT_EQ(s.fix.MaximumGapFill, Int(w, "Fix/MaximumGapFill"));
        EXPECT_EQ(s.fix.SmoothingType, MFixParameters::Heavy);
        EXPECT_EQ(s.format.Format, 17);
        EXPECT_EQ(s.format.TeijinSeikiVersion, 0);
        EXPECT_EQ(s.slice.ToolCompensation, Int(w, "Slice/ToolCompensation"));
        EXPECT_EQ(s.misc.ExportPlatformSlicingDefault, !w.From(9.0509));
        const MPostParameters& post = m.GetPostParameters();
        EXPECT_EQ(post.hatch.style.Staggered, Flag(w, "Style/Staggered"));
        EXPECT_EQ(post.hatch.Filter, Int(w, "Hatch/Filter"));
        EXPECT_EQ(post.merge.SupportsName, L"supports");
        EXPECT_EQ(post.format.Format, 12);
        EXPECT_EQ(post.format.Units, Int(w, "Post/Units"));
        if (w.Exactly("9.1400") || w.From(9.5100)) {
            EXPECT_EQ(post.bitmap.DpiOrSize, Int(w, "Bitmap/DpiOrSize"));
            EXPECT_TRUE(post.bitmap.BoundingBox) << "any non-zero value";
            EXPECT_FALSE(post.bitmap.Empty);
        }
        EXPECT_EQ(m.GetZCompensation().ZCompensationValue, Int(w, "ZCompensation"));
        const MSupportGlobal& support = m.GetSupport();
        EXPECT_EQ(support.SupportMethod, MSupportGlobal::VolumeSupport);
        const SupportBuildParameters& b = support.build;
        EXPECT_EQ(b.block.Offset, Int(w, "Block/Offset"));
        EXPECT_EQ(b.block.YShift, Int(w, "Block/YShift"));
        EXPECT_EQ(b.block.tooth.UpperTopLength, Int(w, "Block/Tooth/UpperTopLength"));
        EXPECT_EQ(b.contour.tooth.LowerHeight, Int(w, "Contour/Tooth/LowerHeight"));
        EXPECT_EQ(b.line.Length, Int(w, "Line/Length"));
        // One line of the file fills two fields: RibLength gets the same number as Length.
        EXPECT_EQ(b.line.RibLength, Int(w, "Line/Length"));
        EXPECT_EQ(b.line.CrossLineTeeth, Flag(w, "Line/CrossLineTeeth"));
        EXPECT_EQ(b.line.crossLineTooth.UpperBaseInterval, Int(w, "Line/CrossTooth/UpperBaseInterval"));
        EXPECT_EQ(b.web.Hatching, Int(w, "Web/Hatching"));
        EXPECT_EQ(b.web.tooth.UpperTopLength, Int(w, "Web/Tooth/UpperTopLength"));
        EXPECT_EQ(b.point.Offset, Int(w, "Point/Offset"));
        EXPECT_EQ(b.gusset.Angle, Real(w, "Gusset/Angle"));
        EXPECT_EQ(b.gusset.tooth.LowerOn, Flag(w, "Gusset/Tooth/LowerOn"));
        EXPECT_EQ(b.combined.BlockOn, Flag(w, "Combined/BlockOn"));
        EXPECT_EQ(b.surfaceOffset.WallOffset, Int(w, "Offset/WallOffset"));
        if (w.From(7.00))
            EXPECT_EQ(b.lowestLine.Enable, Flag(w, "Lowest/Enable"));
        // The limit is looser than the lines it covers, since VerticalWallOffset needs 9.1001 and
        // RemoteWalls 9.1006. That works because the lowest case to enter is 9.1400; a case of
        // 9.1000 would ask the map for names it lacks.
        if (w.From(9.1000)) {
            EXPECT_EQ(b.lowestLine.FilterSegments, Int(w, "Lowest/FilterSegments"));
            EXPECT_EQ(b.surfaceOffset.VerticalWallOffset, Int(w, "Offset/VerticalWallOffset"));
            EXPECT_EQ(b.gusset.RemoteWalls, Flag(w, "Gusset/RemoteWalls"));
            EXPECT_EQ(b.gap.Variance, Int(w, "Gap/Variance"));
        }
        // FullFile writes no group for the special line. Equality means that it ends up with the
        // settings of the ordinary line, including its teeth and perforation as far as they take
        // part in the comparison.
        EXPECT_EQ(b.specialLine, b.line);
        EXPECT_EQ(b.volumeOffset.XYOffset, Int(w, "VolumeOffset/XYOffset"));
        EXPECT_EQ(support.volume.BasePlateauSize, MSupportVolume::Relative);
        EXPECT_EQ(support.volume.BasePlateOffset, Int(w, "Volume/BasePlateOffset"));
        const SupportSelectionParameters& sel = support.selection;
        EXPECT_FLOAT_EQ(sel.SelectionAngle, Real(w, "Selection/SelectionAngle"));
        EXPECT_EQ(sel.MinimalReinforcementHeightLine, Int(w, "Selection/MinimalReinforcementHeightLine"));
        EXPECT_EQ(b.point.Length, 4321) << "truncated from the selection's real";
        EXPECT_EQ(sel.MinimalGussetSurfaceHeight, Int(w, "Selection/MinimalGussetSurfaceHeight"));
        EXPECT_EQ(sel.Combi, Flag(w, "Selection/Combi"));
        EXPECT_EQ(sel.PointSpecial, !w.From(9.2000));
        EXPECT_EQ(support.exportSet.FormatCode, MSupportExport::CliPoly);
        EXPECT_EQ(support.exportSet.Units, Int(w, "Export/Units"));
        EXPECT_EQ(support.exportSet.FileTemplate, L"*_s.ext");
        EXPECT_EQ(support.exportSet.teijinSeiki.ThicknessGusset, Int(w, "Teijin/ThicknessGusset"));
        if (w.From(6.00)) {
            EXPECT_EQ(m.GetCostFragments().Currency, L"EUR");
            ASSERT_EQ(m.GetCostFragments().fragments.size(), 3u);
            EXPECT_EQ(m.GetCostFragments().fragments[0].Dependency, DependencyDeltaZ);
            EXPECT_EQ(m.GetCostFragments().fragments[1].Dependency, DependencyDeltaY);
            EXPECT_EQ(m.GetCostFragments().fragments[2].Dependency, MCostFragment().Dependency);
            EXPECT_FLOAT_EQ(m.GetCostFragments().fragments[2].UnitCost, 2.5f);
        }

        if (w.From(8.00)) {
            EXPECT_EQ(b.block.perforation.Shape, SupportPerforationParameters::Rectangular);
            EXPECT_EQ(b.block.perforation.rectangular.Number, Int(w, "Block/Perforation/Number"));
            EXPECT_EQ(b.line.perforation.SolidHeight, Int(w, "Line/Perforation/SolidHeight"));
            EXPECT_EQ(b.block.tooth.Position, SupportToothParameters::Middle);
            EXPECT_EQ(sel.SolidHeight, Int(w, "Selection/SolidHeight"));
        }
        if (w.From(9.0503)) {
            EXPECT_EQ(b.block.BorderClearanceOffset, Int(w, "Block/BorderClearanceOffset"));
            EXPECT_EQ(b.line.tooth.LowerZShift, Int(w, "Line/Tooth/LowerZShift"));
            EXPECT_EQ(b.gap.InnerGap, Int(w, "Gap/InnerGap"));
            EXPECT_EQ(b.radius.InternalSpacing, Int(w, "Radius/InternalSpacing"));
            EXPECT_FLOAT_EQ(b.advancedGusset.AngulationAngle, Real(w, "Advanced/AngulationAngle"));
            EXPECT_EQ(support.exportSet.FileTemplateExtended, L"x_*.sli");
            // The point teeth kept the cross-line group's values from before its line 12.
            EXPECT_EQ(b.point.tooth.UpperTopLength, b.line.crossLineTooth.UpperTopLength);
            // LowerZShift is the fifteenth line of a tooth group and so lies outside the part that
            // the point teeth take over, while UpperTopLength, compared above, is the eleventh and
            // the last one inside it.
            EXPECT_NE(b.point.tooth.LowerZShift, b.line.crossLineTooth.LowerZShift);
        } else {
            // Files older than 9.0503 have no lines for these groups, so both must still equal
            // freshly built ones.
            EXPECT_EQ(b.gap, SupportGapParameters());
            EXPECT_EQ(b.advancedGusset, SupportAdvancedGussetParameters());
        }
        // Of the present cases only 9.6001 enters. MicronPerPixel, which starts with that version,
        // sets the limit; the other lines checked here appear earlier.
        if (w.From(9.6001)) {
            EXPECT_EQ(b.line.Sync, SupportLineParameters::Between);
            EXPECT_EQ(b.radius.BorderMinimumHeight, Int(w, "Radius/MinimumHeight"));
            EXPECT_EQ(b.advancedGusset.tooth.LowerZShift, Int(w, "Advanced/Tooth/LowerZShift"));
            EXPECT_EQ(sel.MaximalSupportHeight, Int(w, "Selection/MaximalSupportHeight"));
            EXPECT_FLOAT_EQ(post.bitmap.MicronPerPixel, Real(w, "Bitmap/MicronPerPixel"));
            EXPECT_FALSE(b.point.ContactAngleEnabled);
        }
    }
}

TEST_F(McfTest, HeaderErrorsWarnOnce)
{
    struct Case {
        const char* text;
        const wchar_t* message;
    };
    // An empty file gets the message that also covers a missing one. 9.3 lies between the accepted
    // 9.1400 and 9.6001 and is still refused, so being in range is not enough. In the third case
    // the version is good and the first word alone is wrong.
    const Case cases[] = {
        {"", L"The machine configuration file is empty or missing."},
        {"mcf_file 9.3\n", L"The version of the machine configuration file is not supported."},
        {"mcf 9.6001\n", L"This is not a machine configuration file."},
        {"mcf_file 9.010001\n", L"The version of the machine configuration file is not supported."},
    };
    for (const Case& c : cases) {
        // Clearing the log in each round makes the count of one apply to this text alone.
        hvn::win::Prompter::ClearLog();
        MSAXMachine m;
        EXPECT_FALSE(Read(c.text, m)) << c.text;
        const auto log = hvn::win::Prompter::Log();
        ASSERT_EQ(log.size(), 1u) << c.text;
        EXPECT_EQ(log[0].text, c.message);
        // MB_ICONWARNING is a signed constant; the cast avoids comparing signed with unsigned.
        EXPECT_EQ(log[0].icon, UINT(MB_ICONWARNING));
    }
    hvn::win::Prompter::ClearLog();
    MSAXMachine m;
    // Nothing has been written under this name, so the reader meets a file that does not exist. It
    // must fail with a single message, like the bad headers.
    EXPECT_FALSE(ReadMachineConfigFile(m_folder.WFile("missing.mcf"), m));
    EXPECT_EQ(hvn::win::Prompter::Log().size(), 1u);
}

TEST_F(McfTest, LineValuesAndEarlyEnds)
{
    // A circle takes Dy from Dx; "_none" keeps the unit; an unknown keyword keeps the value;
    // numbers are read from their start and saturate; the file ends early.
    const std::string text = "mcf_file\t9.6001\r"
                             "unit inch\r"
                             "name _none\r"
                             "material \xE4tz\r"
                             "comments  two  blanks\r\n"
                             "shape circle\n"
                             "dx 2000000mm\n"
                             "dy 5\n"
                             "dz 99999999999\n"
                             "px -12abc\n"
                             "py\t\t\n"
                             "\n\n"
                             "pz 7\n";
    MSAXMachine m;
    const MSAXMachine fresh;
    // The first lines end in \r alone, one ends in \r\n and the rest in \n. The values below come
    // out right only if all three count as line ends within one file.
    ASSERT_TRUE(Read(text, m));
    EXPECT_EQ(m.GetName(), L"_none");
    // The unit line says inch, yet the fresh machine's unit stays because the name is _none. The
    // files of the first test have the same unit line with an ordinary name and do get Inch.
    EXPECT_EQ(m.GetUnit(), fresh.GetUnit());
    // The t after \xE4 is not a hex digit, so the escape ends there and the string holds the
    // single byte 0xE4 followed by tz.
    EXPECT_EQ(m.GetMaterialName(), hvn::win::AnsiToWide("\xE4tz")) << "the fixed code page";
    // The blanks between key and value are skipped however many there are, while the two inside
    // the value are kept.
    EXPECT_EQ(m.GetComments(), L"two  blanks");
    EXPECT_EQ(m.GetPlatform().shape, MSAXMachinePlatform::Circle);
    EXPECT_EQ(m.GetPlatform().envelope.Dx, 2000000);
    // The line dy 5 is still consumed, but its number is not used, since a circle has one size for
    // both directions.
    EXPECT_EQ(m.GetPlatform().envelope.Dy, 2000000);
    // 99999999999 does not fit in 32 bits and is held at the largest value, 2147483647, instead of
    // wrapping round.
    EXPECT_EQ(m.GetPlatform().envelope.Dz, INT32_MAX);
    EXPECT_EQ(m.GetPlatform().position[0], -12);
    // A key followed by nothing but tabs gives 0. The line still takes its place in the order, so
    // the next value goes to position[2].
    EXPECT_EQ(m.GetPlatform().position[1], 0);
    // The two empty lines before pz are skipped. If they counted as values, 7 would land in a
    // later field.
    EXPECT_EQ(m.GetPlatform().position[2], 7);
    // Everything after the end keeps the fresh machine's values.
    EXPECT_EQ(m.GetPlatform().defaultPartPosition, fresh.GetPlatform().defaultPartPosition);
    EXPECT_EQ(m.GetSlicer().slice.Thickness, fresh.GetSlicer().slice.Thickness);

    // An over-long value fails its line only.
    MSAXMachine longer;
    longer.SetComments(L"kept");
    // The comment of 300 characters is too long and is not stored, not even in part, but the load
    // as a whole succeeds. The file stops after the shape, which is no error either.
    ASSERT_TRUE(Read("mcf_file 4.0\nname N\nmaterial M\ncomments " + std::string(300, 'x') + "\nshape box\n", longer));
    EXPECT_EQ(longer.GetComments(), L"kept");
    EXPECT_EQ(longer.GetPlatform().shape, MSAXMachinePlatform::Box);

    // A fragment count beyond the file stops at its end.
    McfWriter w = FullFile("9.6001");
    std::string cut = w.Finish();
    // find() takes the first lowercase count in the text, so no earlier line may contain that word
    // or the cut would fall in the wrong group. The new count is the largest 32-bit integer, which
    // the reader must not take as a promise of that many fragments.
    cut = cut.substr(0, cut.find("count")) + "count 2147483647\nname only\n";
    MSAXMachine counted;
    ASSERT_TRUE(Read(cut, counted));
    // The size is asserted before the element is used, because indexing an empty list would be
    // undefined. One fragment is expected: it has a name but no dependency or cost line, and is
    // kept all the same.
    ASSERT_EQ(counted.GetCostFragments().fragments.size(), 1u) << cut.substr(cut.size() - 200);
    EXPECT_EQ(counted.GetCostFragments().fragments[0].Name, L"only");
}
