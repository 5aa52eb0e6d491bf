/*
 * Checks how the support build and selection records are written to XML and read back, with or
 * without a reference set. Without a reference the writer puts out the full set and the reader
 * changes what the text names. With one the writer puts out differences and the reader starts from
 * the reference. The helpers wrap one write or one read with an adapter of its own, and the tests
 * run tables of small changes through them. Further tests cover the default values, failed writes
 * and equality.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "machines/support/MSaxSupportParameters.h"
#include "MachineXmlSupport.h"

namespace {

using machinetest::Xml;

// The body inside the document root of writing `set` against `reference`.
std::string WriteSupportSet(Xml& xml, const SupportBuildParameters& set, const SupportBuildParameters* reference,
                            bool* ok = nullptr)
{
    // The adapter takes a pointer to a set it may change, while the argument is const, so the
    // write works on a copy.
    SupportBuildParameters live = set;
    return Xml::Body(
        xml.Write([&](MSAXWriter& w) { return MSaxSupportBuildParameters(&live, reference).Write(w); }, ok));
}

// Reads "BuildParameters" elements of `body` as a holder does: a fresh adapter each time.
void ReadSupportSet(Xml& xml, const std::string& body, SupportBuildParameters& live,
                    const SupportBuildParameters* reference)
{
    // The adapter is made with new inside the callback and handed to the reader; nothing here
    // deletes it. A null reference selects the reading that keeps what is not named.
    xml.Read(body, L"BuildParameters",
             [&](MSAXReader& r) { r.PushTagHandlerHelper(new MSaxSupportBuildParameters(&live, reference)); });
}

// Selection records have no reference, so fields missing from the text keep the values the caller
// passed in.
void ReadSupportSelection(Xml& xml, const std::string& body, SupportSelectionParameters& live)
{
    xml.Read(body, L"SelectionParameters",
             [&](MSAXReader& r) { r.PushTagHandlerHelper(new MSaxSupportSelectionParameters(&live)); });
}

std::string SupportGolden()
{
    // Opened in binary, so that line ends are compared as they stand in the file. If the file
    // cannot be opened the result is an empty string, and the comparison in the test fails.
    std::ifstream in(std::string(CORVAN_TEST_DATA) + "/SupportParametersDefault.xml", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A set unlike the default in every block, with embedded blocks, enumerations, doubles and
// the text among them.
SupportBuildParameters ChangedSupportSet()
{
    // Used as the source of round trips and also as the old content that a read must replace. A
    // new block in the record should get a changed value here, or these tests would not notice
    // when it is lost.
    SupportBuildParameters s;
    s.common.HangLength = -7;
    s.thickness.ThicknessEnabled = true;
    s.block.XHatching = 1;
    s.block.HatchOrientation = 12.5f;
    s.block.perforation.Shape = SupportPerforationParameters::Rectangular;
    s.block.perforation.diamond.Angle = 33.25f;
    s.block.toothBorder.Position = SupportToothParameters::Middle;
    s.block.gussetBorder.GussetBorderNotch = 3;
    s.block.hatchingLevels.IntermediateOverlap = 1234.5f;
    s.block.hatchingConditions[3].Condition = 2;
    s.block.FragmentBorders = true;
    s.contour.tooth.UpperTopLength = 9;
    s.line.Sync = SupportLineParameters::Between;
    s.line.crossLineTooth.FullTooth = true;
    // The largest number this field takes from text; another test shows 70000 being turned down.
    s.web.NumberOfRibs = 65535;
    s.point.Surface = 0.125f;
    s.gusset.MaxLength = 4444;
    s.gusset.tooth.Position = SupportToothParameters::Cross;
    s.combined.PreferBlock = true;
    s.lowestLine.FilterSegments = 9;
    // Neither 0.1 nor a third has an exact binary form, so these two come back equal only if the
    // text carries enough digits for a double.
    s.angulation.XAngleDegrees = 0.1;
    s.angulation.YAngleDegrees = -1.0 / 3.0;
    s.gap.Variance = 5;
    s.radius.BroadenMinimumHeight = 6;
    s.surfaceOffset.VerticalWallOffset = 8;
    s.volumeOffset.Direction = 1;
    s.volumeFragmentation.RotationAngle = 90.5f;
    s.advancedGusset.tooth.LowerZShift = -2;
    s.localMinima.LocalMinima = 0;
    s.reinforcementLine.Height = 1;
    s.solidBorder.DrawSolidBorders = false;
    s.teethSynchronization.TeethSynchronization = true;
    // Above the range of a signed 32-bit integer, which shows that the value goes through as a
    // float.
    s.cone.RadiusTop = 3.5e9f;
    // Holds characters that XML reserves, so the writer must escape them and the reader must turn
    // them back.
    s.postProcessing.LatticeStructure = L"cell <a> & b";
    s.specialLine.Sensitivity = 7;
    return s;
}

} // namespace

// Builds the records at two scales and compares chosen members with numbers worked out by hand.
TEST(SupportParameters, DefaultsFollowTheScaleWhenBuilt)
{
    struct Case {
        const char* what;
        // Returns double so that integers, floats and flags share one table. The values used here
        // are exact in a double, which allows an equality check.
        std::function<double(const SupportBuildParameters&, const SupportSelectionParameters&)> value;
        double at10000, at1000;
    };
    // Lengths shrink by ten between the two scales and areas by a hundred: 30 square millimetres
    // are 3e9 and then 3e7. Angles, the thickness and the two cone lowest-line values keep the
    // same number at both.
    const Case cases[] = {
        {"block X hatching", [](auto& s, auto&) { return s.block.XHatching; }, 60000, 6000},
        {"block offset 0.3 mm", [](auto& s, auto&) { return s.block.Offset; }, 3000, 300},
        {"block threshold angle", [](auto& s, auto&) { return s.block.BorderTresholdAngle; }, 45, 45},
        {"block tooth upper top (A)", [](auto& s, auto&) { return s.block.tooth.UpperTopLength; }, 1000, 100},
        {"block tooth lower top (A)", [](auto& s, auto&) { return s.block.tooth.LowerTopLength; }, 4000, 400},
        {"gusset tooth lower interval (B)", [](auto& s, auto&) { return s.gusset.tooth.LowerBaseInterval; }, 5000, 500},
        {"advanced gusset tooth height (B)", [](auto& s, auto&) { return s.advancedGusset.tooth.UpperHeight; }, 5000, 500},
        {"diamond beam 1.2 mm", [](auto& s, auto&) { return s.line.perforation.diamond.BeamThickness; }, 12000, 1200},
        {"radius spacing 0.1 mm", [](auto& s, auto&) { return s.radius.BroadenSpacing; }, 1000, 100},
        {"lower offset 0.25 mm", [](auto& s, auto&) { return s.surfaceOffset.LowerOffset; }, 2500, 250},
        {"thickness is fixed", [](auto& s, auto&) { return s.thickness.MiddleAreaThickness; }, 20000, 20000},
        {"cone radius (float)", [](auto& s, auto&) { return s.cone.RadiusBottom; }, 8000, 800},
        {"cone lowest line interval is fixed", [](auto& s, auto&) { return s.cone.LowestLineInterval; }, 25000, 25000},
        {"cone filter length is fixed", [](auto& s, auto&) { return s.cone.LowestLineFilterLength; }, 5000, 5000},
        {"hatching overlap (float)", [](auto& s, auto&) { return s.block.hatchingLevels.IntermediateOverlap; }, 200000, 20000},
        {"condition hatching", [](auto& s, auto&) { return s.block.hatchingConditions[3].HatchingY; }, 60000, 6000},
        {"block value without element", [](auto& s, auto&) { return s.block.reservedFloat3; }, 100000, 10000},
        {"post-processing byte", [](auto& s, auto&) { return s.postProcessing.reservedByte; }, 1, 1},
        {"post-processing detail", [](auto& s, auto&) { return s.postProcessing.DetailSize; }, 10000, 1000},
        {"special line like line", [](auto& s, auto&) { return s.specialLine.RibLength; }, 20000, 2000},
        {"selection point area 30 mm2", [](auto&, auto& p) { return p.MaximumAreaForPointSupport; }, 3e9, 3e7},
        {"selection rejection area", [](auto&, auto& p) { return p.MaximumAreaForRejection; }, 1e8, 1e6},
        {"selection sharp edge", [](auto&, auto& p) { return p.SharpEdgeFilter; }, 1000, 100},
        {"selection width", [](auto&, auto& p) { return p.MaximalWidthLineSupport; }, 120000, 12000},
    };
    // Built before the scale is changed, so these hold the defaults at 10000.
    const SupportBuildParameters atDefault;
    const SupportSelectionParameters selectionAtDefault;
    // From here on new records follow 1000. The two above must not move, since a record takes its
    // numbers once, when it is constructed.
    machinetest::Scale scale(1000);
    const SupportBuildParameters atThousand;
    const SupportSelectionParameters selectionAtThousand;
    for (const Case& c : cases) {
        EXPECT_EQ(c.value(atDefault, selectionAtDefault), c.at10000) << c.what;
        EXPECT_EQ(c.value(atThousand, selectionAtThousand), c.at1000) << c.what;
    }
    EXPECT_TRUE(atDefault.gusset.tooth.LowerOn);
    EXPECT_EQ(atDefault.line.Sync, SupportLineParameters::Off);
}

// Compares a full write of default records with a stored file, then reads that output over changed
// records to see that each default arrives.
TEST(SupportParameters, WithoutReferenceEverythingIsWrittenAsTheGoldenFile)
{
    Xml xml;
    SupportBuildParameters set;
    SupportSelectionParameters selection;
    bool ok = false;
    const std::string file = xml.Write(
        [&](MSAXWriter& w) {
            // The build set comes first, as in the stored file. If it fails, the selection is not
            // written at all.
            return MSaxSupportBuildParameters(&set, nullptr).Write(w) &&
                   MSaxSupportSelectionParameters(&selection).Write(w);
        },
        &ok);
    EXPECT_TRUE(ok);
    // An exact comparison, so a change in element order, number format or line ends shows up here
    // and needs a new stored file.
    EXPECT_EQ(file, SupportGolden());
    // Written although every condition holds its default.
    const std::string body = Xml::Body(file);
    EXPECT_NE(body.find("<HatchingConditionParameters><HatchingConditionParameter><Enabled>false</Enabled>"),
              std::string::npos);

    // Starts from a set changed in many blocks. An element missing from the output would leave its
    // changed value behind and break the equality below.
    SupportBuildParameters read = ChangedSupportSet();
    SupportSelectionParameters readSelection;
    readSelection.Combi = true;
    // Both reads get the same body. Either one picks the element with its own name and passes over
    // the other.
    ReadSupportSet(xml, body, read, nullptr);
    ReadSupportSelection(xml, body, readSelection);
    EXPECT_TRUE(read == SupportBuildParameters());
    EXPECT_TRUE(readSelection == SupportSelectionParameters());
}

// The same changed set goes through the full form and through the short form against a reference.
TEST(SupportParameters, ChangedSetRoundTripsWithAndWithoutReference)
{
    Xml xml;
    const SupportBuildParameters changed = ChangedSupportSet();
    bool ok = false;
    const std::string full = WriteSupportSet(xml, changed, nullptr, &ok);
    EXPECT_TRUE(ok);
    EXPECT_NE(full.find("<LatticeStructure>cell &lt;a&gt; &amp; b</LatticeStructure>"), std::string::npos);
    // Floats have seven digits after the point, and the exponent has at least two.
    EXPECT_NE(full.find("<RadiusTop>3.5000000e+09</RadiusTop>"), std::string::npos);
    SupportBuildParameters read;
    ReadSupportSet(xml, full, read, nullptr);
    // Equality is exact, so the doubles with no finite binary form must have come back to the last
    // bit.
    EXPECT_TRUE(read == changed);

    const SupportBuildParameters part;
    const std::string diff = WriteSupportSet(xml, changed, &part, &ok);
    EXPECT_TRUE(ok);
    // A rough bound that fails if blocks equal to the reference are written along with the changed
    // ones.
    EXPECT_LT(diff.size(), full.size() / 4);
    // The target differs from the changed set in XHatching alone. The short text names that field
    // as 1, so the 77 must go.
    SupportBuildParameters surface = ChangedSupportSet();
    surface.block.XHatching = 77;
    ReadSupportSet(xml, diff, surface, &part);
    // All but the conditions, which a surface keeps from its part.
    SupportBuildParameters expected = changed;
    // The changed fourth condition is not in the short text. The read starts from the reference,
    // so its condition comes back even though the target held the changed one.
    expected.block.hatchingConditions[3] = part.block.hatchingConditions[3];
    EXPECT_TRUE(surface == expected);
}

// One small change at a time, with the exact text expected for it. Each text is then read back
// over an unrelated set.
TEST(SupportParameters, AgainstAReferenceOnlyDifferencesAreWritten)
{
    struct Case {
        const char* what;
        std::function<void(SupportBuildParameters&)> change;
        // The whole output, so an extra element fails the case as surely as a missing one.
        const char* body;
    };
    // A block element appears only when something inside it differs, down through embedded blocks
    // such as the tooth in the web block. An equal set leaves the outer element empty. A changed
    // gusset maximum length comes out twice, as Length and as MaxLength.
    const Case cases[] = {
        {"equal set", [](auto&) {}, "<BuildParameters></BuildParameters>"},
        {"contour offset", [](auto& s) { s.contour.Offset = 1234; },
         "<BuildParameters><ContourParameters><Offset>1234</Offset></ContourParameters></BuildParameters>"},
        {"tooth upper top length", [](auto& s) { s.web.tooth.UpperTopLength = 1; },
         "<BuildParameters><WebParameters><ToothParameters><UpperTopLength>1</UpperTopLength></ToothParameters>"
         "</WebParameters></BuildParameters>"},
        {"rectangular number", [](auto& s) { s.block.perforation.rectangular.Number = 7; },
         "<BuildParameters><BlockParameters><PerforationParameters><PerforationRectangularParameters><Number>7"
         "</Number></PerforationRectangularParameters></PerforationParameters></BlockParameters></BuildParameters>"},
        {"fragment borders", [](auto& s) { s.block.FragmentBorders = true; },
         "<BuildParameters><BlockParameters><FragmentBorders>true</FragmentBorders></BlockParameters>"
         "</BuildParameters>"},
        {"point surface", [](auto& s) { s.point.Surface = 2.5f; },
         "<BuildParameters><PointParameters><Surface>2.5000000</Surface></PointParameters></BuildParameters>"},
        {"point surface after its tooth", [](auto& s) {
             // Surface is assigned first but expected after the tooth: the writer fixes the order,
             // not the order of the changes.
             s.point.Surface = 2.5f;
             s.point.tooth.LowerHeight = 3;
         },
         "<BuildParameters><PointParameters><ToothParameters><LowerHeight>3</LowerHeight></ToothParameters>"
         "<Surface>2.5000000</Surface></PointParameters></BuildParameters>"},
        {"gusset maximum length twice", [](auto& s) { s.gusset.MaxLength = 5; },
         "<BuildParameters><GussetParameters><Length>5</Length><MaxLength>5</MaxLength></GussetParameters>"
         "</BuildParameters>"},
        {"special line only", [](auto& s) { s.specialLine.Sync = SupportLineParameters::On; },
         "<BuildParameters><SpecialLineParameters><Sync>On</Sync></SpecialLineParameters></BuildParameters>"},
        {"lattice text of the same length", [](auto& s) { s.postProcessing.LatticeStructure = L"abd"; },
         "<BuildParameters><SupportPostProcessingParameters><LatticeStructure>abd</LatticeStructure>"
         "</SupportPostProcessingParameters></BuildParameters>"},
        {"angulation enabled", [](auto& s) { s.angulation.Enabled = true; },
         "<BuildParameters><AngulatedParameters><Enabled>true</Enabled></AngulatedParameters></BuildParameters>"},
        {"reinforcement line before advanced gusset", [](auto& s) {
             // Here too the output does not follow the assignments: the reinforcement line comes
             // before the advanced gusset.
             s.advancedGusset.Notch = 1;
             s.reinforcementLine.Height = 2;
         },
         "<BuildParameters><ReinforcementLineParameters><Height>2</Height></ReinforcementLineParameters>"
         "<AdvancedGussetParameters><Notch>1</Notch></AdvancedGussetParameters></BuildParameters>"},
    };
    Xml xml;
    // A text of three letters, so that the case with "abd" differs in content and not in length.
    SupportBuildParameters part;
    part.postProcessing.LatticeStructure = L"abc";
    // A condition unlike the default sits in the reference. The short text does not mention
    // conditions, so the read must fetch this one from the reference.
    part.block.hatchingConditions[1].Enabled = true;
    for (const Case& c : cases) {
        SupportBuildParameters surface = part;
        c.change(surface);
        bool ok = false;
        const std::string body = WriteSupportSet(xml, surface, &part, &ok);
        EXPECT_TRUE(ok) << c.what;
        EXPECT_EQ(body, c.body) << c.what;
        // Read back against the same part, over a surface that held something else.
        SupportBuildParameters read = ChangedSupportSet();
        // The target held other values in many blocks. They have to give way to the reference
        // before the few written differences are applied.
        ReadSupportSet(xml, body, read, &part);
        EXPECT_TRUE(read == surface) << c.what;
    }
}

// Conditions are part of the full form only. Against a reference they are neither written nor kept
// from the target.
TEST(SupportParameters, HatchingConditionsOnlyWithoutReference)
{
    Xml xml;
    const SupportBuildParameters part;
    SupportBuildParameters surface = part;
    surface.block.hatchingConditions[0].Enabled = true;
    // The block element is written because the records differ, but it stays empty, since the
    // difference lies in a condition.
    EXPECT_EQ(WriteSupportSet(xml, surface, &part),
              "<BuildParameters><BlockParameters></BlockParameters></BuildParameters>");
    // Starts with the enabled condition and must lose it, as the empty block gives back the
    // reference.
    SupportBuildParameters read = surface;
    ReadSupportSet(xml, "<BuildParameters><BlockParameters></BlockParameters></BuildParameters>", read, &part);
    EXPECT_TRUE(read == part);

    // Elements beyond the fourth condition are skipped; three leave the fourth as it was.
    auto condition = [](int x) {
        // Names just HatchingX, so the other members of a condition keep what they had.
        return "<HatchingConditionParameter><HatchingX>" + std::to_string(x) + "</HatchingX></HatchingConditionParameter>";
    };
    SupportBuildParameters five;
    ReadSupportSet(xml,
                   "<BuildParameters><BlockParameters><HatchingConditionParameters>" + condition(1) + condition(2) +
                       condition(3) + condition(4) + condition(5) +
                       "</HatchingConditionParameters><XHatching>9</XHatching></BlockParameters></BuildParameters>",
                   five, nullptr);
    // The values 1 to 4 land in the order of the elements. The fifth has no place in the array and
    // must not be stored past its end.
    for (int i = 0; i < SupportBlockParameters::kConditions; ++i)
        EXPECT_EQ(five.block.hatchingConditions[i].HatchingX, i + 1);
    // XHatching follows the condition list, so this shows that reading goes on correctly after the
    // skipped element.
    EXPECT_EQ(five.block.XHatching, 9);
    SupportBuildParameters reference;
    // A value unlike the default of 60000, which makes it visible where the fourth condition comes
    // from.
    reference.block.hatchingConditions[3].HatchingX = 44;
    SupportBuildParameters three;
    ReadSupportSet(xml,
                   "<BuildParameters><BlockParameters><HatchingConditionParameters>" + condition(1) + condition(2) +
                       condition(3) + "</HatchingConditionParameters></BlockParameters></BuildParameters>",
                   three, &reference);
    EXPECT_EQ(three.block.hatchingConditions[2].HatchingX, 3);
    // With a reference the block starts from the reference values, so the condition without an
    // element holds 44 and not the default.
    EXPECT_EQ(three.block.hatchingConditions[3].HatchingX, 44);
}

// Some elements are read under one name and written under another, or written twice. Each case
// reads a text, checks the record, and then looks for the expected piece in a full write.
TEST(SupportParameters, OlderNamesAndDoubledElements)
{
    struct Case {
        const char* what;
        const char* read;  // inside "BuildParameters"
        std::function<bool(const SupportBuildParameters&)> check;
        // Just a piece of the output, long enough to show which elements stand next to each other.
        const char* written;  // expected in the full output of what was read
        const char* neverWritten;
    };
    // For the gusset, Length is written but ignored on reading: 777 leaves the default 200000, and
    // that is what Length shows afterwards. For the radius block, MinimumHeight fills the border
    // and internal heights but not the broadening one, and the output uses the separate names.
    const Case cases[] = {
        {"surface offset writes the lower offset first", "<OffsetParameters><UpperOffset>1</UpperOffset></OffsetParameters>",
         [](auto& s) { return s.surfaceOffset.UpperOffset == 1 && s.surfaceOffset.LowerOffset == 2500; },
         "<OffsetParameters><LowerOffset>2500</LowerOffset><UpperOffset>1</UpperOffset><WallOffset>", nullptr},
        {"gusset reads the maximum length only from MaxLength",
         "<GussetParameters><Length>777</Length><MinLength>3</MinLength></GussetParameters>",
         [](auto& s) { return s.gusset.MaxLength == 200000 && s.gusset.MinLength == 3; },
         "<Automatic>true</Automatic><Length>200000</Length><NotchDistance>", nullptr},
        {"gusset writes MaxLength after its tooth", "<GussetParameters><MaxLength>888</MaxLength></GussetParameters>",
         [](auto& s) { return s.gusset.MaxLength == 888; },
         "<FullTooth>false</FullTooth></ToothParameters><MaxLength>888</MaxLength><MinLength>0</MinLength>"
         "</GussetParameters>",
         nullptr},
        {"radius reads the older minimum height into two", "<RadiusParameters><MinimumHeight>20000</MinimumHeight>"
                                                           "<BroadenMinimumHeight>5</BroadenMinimumHeight></RadiusParameters>",
         [](auto& s) {
             // The third height has its own element with 5, so it cannot have come from the older
             // name.
             return s.radius.BorderMinimumHeight == 20000 && s.radius.InternalMinimumHeight == 20000 &&
                    s.radius.BroadenMinimumHeight == 5;
         },
         "<InternalMinimumHeight>20000</InternalMinimumHeight><BorderMinimumHeight>20000</BorderMinimumHeight>",
         "<MinimumHeight>"},
    };
    Xml xml;
    for (const Case& c : cases) {
        SupportBuildParameters set;
        ReadSupportSet(xml, std::string("<BuildParameters>") + c.read + "</BuildParameters>", set, nullptr);
        EXPECT_TRUE(c.check(set)) << c.what;
        // Written without a reference, so elements that still hold their default appear as well
        // and can serve as neighbours in the search.
        const std::string body = WriteSupportSet(xml, set, nullptr);
        EXPECT_NE(body.find(c.written), std::string::npos) << c.what;
        // Null for cases without a name to rule out; a null pointer must not reach the search.
        if (c.neverWritten) {
            EXPECT_EQ(body.find(c.neverWritten), std::string::npos) << c.what;
        }
    }
}

// Covers reading by the older name, the double writing of the line width and the number of
// elements in the output.
TEST(SupportParameters, SelectionIsWrittenInFullWithTheLineWidthTwice)
{
    Xml xml;
    SupportSelectionParameters selection;
    // The older name is read, the name written first is not, and fields not named stay.
    selection.Web = true;
    // The empty inner element has the name of the record itself. It must be skipped without ending
    // or restarting the outer one, since the fields after it are still expected.
    ReadSupportSelection(xml,
                         "<SelectionParameters><SelectionParameters/><MaximalWidthForLineSupport>5"
                         "</MaximalWidthForLineSupport><MaximalOverhangForGussetSupport>6"
                         "</MaximalOverhangForGussetSupport><MaximumAreaForPointSupport>3.0000000e+009"
                         "</MaximumAreaForPointSupport><SolidHeight>7</SolidHeight></SelectionParameters>",
                         selection);
    // The 6 comes from the overhang element, which sets the line width. The 5 under the other name
    // is not taken.
    EXPECT_EQ(selection.MaximalWidthLineSupport, 6);
    // The text has an exponent of three digits, which the reader accepts as well as the shorter
    // form it writes.
    EXPECT_EQ(selection.MaximumAreaForPointSupport, 3e9f);
    EXPECT_EQ(selection.SolidHeight, 7);
    EXPECT_TRUE(selection.Web);
    // The ignored name now stands alone. The width stays 6 from the first read, so the result
    // above did not depend on which element came last.
    ReadSupportSelection(xml, "<SelectionParameters><MaximalWidthForLineSupport>5</MaximalWidthForLineSupport>"
                              "</SelectionParameters>",
                         selection);
    EXPECT_EQ(selection.MaximalWidthLineSupport, 6);

    bool ok = false;
    const std::string body = Xml::Body(
        xml.Write([&](MSAXWriter& w) { return MSaxSupportSelectionParameters(&selection).Write(w); }, &ok));
    EXPECT_TRUE(ok);
    // The first of the two places where the width is written, under the name that reading ignores.
    // The neighbours in the text pin down its position.
    EXPECT_NE(body.find("<ToleranceSlendernessForWebSupport>2.0000000</ToleranceSlendernessForWebSupport>"
                        "<MaximalWidthForLineSupport>6</MaximalWidthForLineSupport>"
                        "<MinimalReinforcementHeightPoint>"),
              std::string::npos);
    // The second place, after AutomergeSurfaces. The read at the end of this test relies on this
    // one.
    EXPECT_NE(body.find("<AutomergeSurfaces>false</AutomergeSurfaces><MaximalWidthLineSupport>6"
                        "</MaximalWidthLineSupport><SharpEdgeFilter>"),
              std::string::npos);
    EXPECT_NE(body.find("<Combi>false</Combi><TeethAtPlatform>false</TeethAtPlatform></SelectionParameters>"),
              std::string::npos);
    EXPECT_EQ(body.find("MaximalOverhangForGussetSupport"), std::string::npos);
    // Counts closing tags, which finds an element whatever its name is. The search moves on by two
    // characters, past the tag start it just found.
    size_t elements = 0;
    for (size_t at = body.find("</"); at != std::string::npos; at = body.find("</", at + 2))
        ++elements;
    // 34 fields, with the width counted twice, and the record's own element. A field added to the
    // output has to raise this number.
    EXPECT_EQ(elements, 34u + 1u);

    SupportSelectionParameters back;
    ReadSupportSelection(xml, body, back);
    EXPECT_TRUE(back == selection);
}

// Reads hand-written texts with unusual order, repeated or unknown elements and unusable values,
// and checks what the record holds afterwards.
TEST(SupportParameters, ReadingTakesBlocksInAnyOrderAndSkipsWhatItDoesNotKnow)
{
    Xml xml;
    SupportBuildParameters reference;
    // Both values differ from the defaults 5000 and 50000, so a field taken from the reference can
    // be told from one left at its default.
    reference.contour.Offset = 11;
    reference.contour.HatchOffset = 12;

    struct Case {
        const char* what;
        const char* body;  // inside "BuildParameters"
        bool withReference;
        std::function<bool(const SupportBuildParameters&)> check;
    };
    // A repeated block without a reference adds to the first, so the later value wins. With one,
    // the second element starts over: the offset 1 is lost and 11 returns. An unknown element is
    // skipped with its content, even if a known block is nested in it. For NumberOfRibs 70000 is
    // out of range and the 3 stays, while 65535 is accepted for Sensitivity.
    const Case cases[] = {
        {"any order", "<ConeParameters><Angle>12</Angle></ConeParameters><CommonParameters><SpecifiedLength>7"
                      "</SpecifiedLength></CommonParameters>",
         false, [](auto& s) { return s.cone.Angle == 12.0f && s.common.HangLength == 7; }},
        {"a repeated block, later wins", "<ContourParameters><Offset>1</Offset></ContourParameters>"
                                         "<ContourParameters><Offset>2</Offset><HatchOffset>3</HatchOffset>"
                                         "</ContourParameters>",
         false, [](auto& s) { return s.contour.Offset == 2 && s.contour.HatchOffset == 3; }},
        {"a repeated block starts again from the reference",
         "<ContourParameters><Offset>1</Offset></ContourParameters><ContourParameters><HatchOffset>3</HatchOffset>"
         "</ContourParameters>",
         true, [](auto& s) { return s.contour.Offset == 11 && s.contour.HatchOffset == 3; }},
        {"unknown blocks skipped with their content",
         "<FutureParameters><ContourParameters><Offset>5</Offset></ContourParameters></FutureParameters>"
         "<GapParameters><Enabled>true</Enabled><Future>1</Future></GapParameters>",
         false, [](auto& s) { return s.contour.Offset == 5000 && s.gap.Enabled; }},
        {"line and special line are two members",
         "<LineParameters><Interval>1</Interval></LineParameters><SpecialLineParameters><Interval>2</Interval>"
         "<ToothCrossLineParameters><LowerOn>false</LowerOn></ToothCrossLineParameters></SpecialLineParameters>",
         false, [](auto& s) {
             // The embedded cross-line tooth belongs to the block it stands in, so switching it
             // off in the special line must leave the one in the line on.
             return s.line.Interval == 1 && s.specialLine.Interval == 2 && s.line.crossLineTooth.LowerOn &&
                    !s.specialLine.crossLineTooth.LowerOn;
         }},
        {"border tooth is not the tooth", "<BlockParameters><ToothBorderParameters><LowerHeight>4</LowerHeight>"
                                          "</ToothBorderParameters></BlockParameters>",
         false, [](auto& s) { return s.block.toothBorder.LowerHeight == 4 && s.block.tooth.LowerHeight == 15000; }},
        {"words are case-sensitive", "<ContourParameters><ToothParameters><Position>cross</Position>"
                                     "</ToothParameters></ContourParameters><WebParameters><ToothParameters>"
                                     "<Position>Cross</Position></ToothParameters></WebParameters>",
         false, [](auto& s) { return s.contour.tooth.Position == 0 && s.web.tooth.Position == 1; }},
        {"shape and sync words", "<LineParameters><Sync>Between</Sync><PerforationParameters><Shape>Rectangular"
                                 "</Shape></PerforationParameters></LineParameters>",
         false, [](auto& s) { return s.line.Sync == 2 && s.line.perforation.Shape == 1; }},
        {"both shape records keep their values",
         "<BlockParameters><PerforationParameters><Shape>Rectangular</Shape><Shape>Diamond</Shape>"
         "<PerforationDiamondParameters><Angle>61</Angle></PerforationDiamondParameters>"
         "<PerforationRectangularParameters><Width>3</Width></PerforationRectangularParameters>"
         "</PerforationParameters></BlockParameters>",
         false, [](auto& s) {
             // The last Shape element wins and gives 0, yet the rectangular width is stored too.
             // The shape does not decide which of the two records is read.
             const auto& p = s.block.perforation;
             return p.Shape == 0 && p.diamond.Angle == 61.0f && p.rectangular.Width == 3;
         }},
        {"values that are not numbers, or out of range, keep the field",
         "<WebParameters><Radius>abc</Radius><Offset></Offset><NumberOfRibs>70000</NumberOfRibs></WebParameters>"
         "<LineParameters><Sensitivity>65535</Sensitivity></LineParameters><AngulatedParameters>"
         "<XAngleDegrees>x</XAngleDegrees><YAngleDegrees>1.5e+001</YAngleDegrees></AngulatedParameters>",
         false, [](auto& s) {
             // The first three numbers are the defaults, kept because the texts were no number,
             // empty and too large. The angle text 1.5e+001 is valid and gives 15.
             return s.web.Radius == 100000 && s.web.Offset == 5000 && s.web.NumberOfRibs == 3 &&
                    s.line.Sensitivity == 65535 && s.angulation.XAngleDegrees == 0 && s.angulation.YAngleDegrees == 15;
         }},
        {"a flag keeps its value unless the text names one",
         "<CombinedParameters><GussetOn>on</GussetOn><LineOn> No </LineOn></CombinedParameters>", false,
         [](auto& s) { return s.combined.GussetOn && !s.combined.LineOn; }},
        {"combined keeps what is not named", "<CombinedParameters><PreferBlock>true</PreferBlock></CombinedParameters>",
         false, [](auto& s) { return s.combined.PreferBlock && s.combined.GussetOn && s.combined.LineOn; }},
    };
    for (const Case& c : cases) {
        // A new set for each case, so fields not named in the text are expected at their defaults.
        SupportBuildParameters set;
        ReadSupportSet(xml, std::string("<BuildParameters>") + c.body + "</BuildParameters>", set,
                       c.withReference ? &reference : nullptr);
        EXPECT_TRUE(c.check(set)) << c.what;
    }

    // An empty element without reference changes nothing; with one it gives the reference.
    SupportBuildParameters set = ChangedSupportSet();
    // Run on a changed set, because a set at its defaults could not show the difference between
    // being left alone and being reset.
    ReadSupportSet(xml, "<BuildParameters/>", set, nullptr);
    EXPECT_TRUE(set == ChangedSupportSet());
    ReadSupportSet(xml, "<BuildParameters></BuildParameters>", set, &reference);
    EXPECT_TRUE(set == reference);
}

// Writing stops at a number that has no word. The open elements are still closed, so the tests can
// say exactly how the output ends.
TEST(SupportParameters, AnEnumerationWithoutWordFailsTheWrite)
{
    struct Case {
        const char* what;
        // Puts one enumeration outside its words, with the rest of the set at its defaults.
        std::function<void(SupportBuildParameters&)> spoil;
        bool withReference;
        const char* ending;  // the body ends so: the failing block and its owners closed, nothing after
    };
    // The field in question gets no element, and what would follow it is missing: Sync stops the
    // line before its embedded blocks, and a bad tooth in the gusset or point block keeps
    // MaxLength or Surface from being written. Against a reference the equal fields are left out
    // as well, which leaves an empty tooth element.
    const Case cases[] = {
        {"tooth position", [](auto& s) { s.contour.tooth.Position = 3; }, false,
         "<LowerZShift>0</LowerZShift></ToothParameters></ContourParameters></BuildParameters>"},
        {"tooth position against a reference", [](auto& s) { s.contour.tooth.Position = 3; }, true,
         "<BuildParameters><ContourParameters><ToothParameters></ToothParameters></ContourParameters>"
         "</BuildParameters>"},
        {"perforation shape", [](auto& s) { s.line.perforation.Shape = -1; }, false,
         "<PerforationParameters><On>false</On></PerforationParameters></LineParameters></BuildParameters>"},
        {"line sync, before the embedded blocks", [](auto& s) { s.line.Sync = 3; }, false,
         "<CrossLineSunkenDistance>0</CrossLineSunkenDistance></LineParameters></BuildParameters>"},
        {"gusset tooth: no maximum length", [](auto& s) { s.gusset.tooth.Position = 9; }, false,
         "<LowerZShift>0</LowerZShift></ToothParameters></GussetParameters></BuildParameters>"},
        {"point tooth: no surface", [](auto& s) { s.point.tooth.Position = 9; }, false,
         "<LowerZShift>0</LowerZShift></ToothParameters></PointParameters></BuildParameters>"},
        {"cross-line tooth of the last block", [](auto& s) { s.specialLine.crossLineTooth.Position = 4; }, false,
         "<LowerZShift>0</LowerZShift></ToothCrossLineParameters></SpecialLineParameters></BuildParameters>"},
    };
    Xml xml;
    const SupportBuildParameters reference;
    for (const Case& c : cases) {
        SupportBuildParameters set;
        c.spoil(set);
        // Starts as true, so that the failure must be reported by the write itself.
        bool ok = true;
        const std::string body = WriteSupportSet(xml, set, c.withReference ? &reference : nullptr, &ok);
        EXPECT_FALSE(ok) << c.what;
        const std::string ending = c.ending;
        // Stops the test when the body is too short. The unsigned subtraction below would wrap
        // around, and substr would throw.
        ASSERT_GE(body.size(), ending.size()) << c.what;
        EXPECT_EQ(body.substr(body.size() - ending.size()), ending) << c.what;
    }
}

// Two records are equal when their contents are, and a copy can be changed without touching its
// source.
TEST(SupportParameters, EqualityAndCopyAreByValue)
{
    SupportBuildParameters a, b;
    a.postProcessing.LatticeStructure = L"abc";
    b.postProcessing.LatticeStructure = L"abd";
    EXPECT_FALSE(a == b);
    // Equal content built in a separate buffer, which a comparison of addresses would report as
    // different.
    b.postProcessing.LatticeStructure = std::wstring(L"ab") + L"c";
    EXPECT_TRUE(a == b);
    // Values without element take part too, and a copy holds its own text.
    b.block.reservedInt1 = 5;
    // The default here is 1. This member has no XML element, so a round trip would not notice it,
    // but equality must.
    EXPECT_FALSE(a == b);
    SupportBuildParameters c = b;
    EXPECT_TRUE(c == b);
    // Appending to the copy must not reach the text in b, which the next line confirms.
    c.postProcessing.LatticeStructure += L"x";
    EXPECT_EQ(b.postProcessing.LatticeStructure, L"abc");
    SupportSelectionParameters s, t;
    t.TeethAtPlatform = true;
    EXPECT_FALSE(s == t);
}

// Looks at defaults that do not follow the scale, so no scale is set here.
TEST(SupportParameters, ANewSetHasTheSetLevelDefaults)
{
    const SupportBuildParameters s;
    // Flags and numbers are widened to one type, so true shows as 1 and both kinds fit in one
    // table.
    const std::pair<const char*, long long> cases[] = {
        {"thickness enabled", s.thickness.ThicknessEnabled},
        {"upper teeth area", s.thickness.UpperTeethAreaThickness},
        {"middle area", s.thickness.MiddleAreaThickness},
        {"lower teeth area", s.thickness.LowerTeethAreaThickness},
        {"prefer block", s.combined.PreferBlock},
        {"gusset on", s.combined.GussetOn},
        {"line on", s.combined.LineOn},
        {"block on", s.combined.BlockOn},
        {"local minima", s.localMinima.LocalMinima},
        {"solid borders", s.solidBorder.DrawSolidBorders},
        {"teeth synchronization", s.teethSynchronization.TeethSynchronization},
    };
    // Matched to the table above by position, so a new row needs its number at the same place.
    const long long expected[] = {0, 10000, 20000, 10000, 0, 1, 1, 1, 1, 1, 0};
    // Catches a row added to just one of the two lists at compile time, before the loop could read
    // past the shorter one.
    static_assert(std::size(cases) == std::size(expected));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(cases[i].second, expected[i]) << cases[i].first;
}
