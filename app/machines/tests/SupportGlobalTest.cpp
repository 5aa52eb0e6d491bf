/*
 * Checks the default values, the binary post-processing section and the XML form of the support
 * records. Helpers build the expected records by hand from the scale and carry a section to bytes
 * and back through a memory archive. A scale is set before a record is constructed, because the
 * defaults are taken at construction. The section tests write under one byte order code, read
 * under the same or another, and expect a refused read to return 0 and leave its target alone. The
 * XML tests look at words, element order, failed writes and what a read resets.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "common/files/MFileMemory.h"
#include "common/files/MSwap.h"
#include "machines/support/MSupportGlobal.h"
#include "MachineXmlSupport.h"

namespace {

using machinetest::ReadMachineBlock;
using machinetest::TopTags;
using machinetest::WriteMachineBlock;
using machinetest::Xml;

// The defaults of the support records as the machine files define them, written out
// member by member from the integer part of the scale.
struct Scaled {
    double i;
    // The product is cut toward zero, not rounded: with i = 1234, I(1.2) is 1480.8 and gives 1480,
    // and I(0.25) is 308.5 and gives 308.
    int32_t operator()(double mm) const { return int32_t(std::trunc(i * mm)); }
    // For members held as float the fraction stays: with i = 1234, F(0.8) gives 987.2. The product
    // is formed in double and rounded once to float, which matters because the records are
    // compared for exact equality.
    float F(double mm) const { return float(i * mm); }
};

// Upper and lower halves get the same sizes except for the top length, which is 0.4 mm below and
// 0.1 mm above. The members with plain values do not follow the scale.
void ToothA(SupportToothParameters& t, const Scaled& I)
{
    t.LowerOn = true, t.LowerHeight = I(1.5), t.LowerBaseLength = I(1.5), t.LowerBaseInterval = I(0.2);
    t.LowerTopLength = I(0.4), t.UpperOn = true, t.SameAsUpper = true, t.UpperHeight = I(1.5);
    t.UpperBaseLength = I(1.5), t.UpperBaseInterval = I(0.2), t.UpperTopLength = I(0.1);
    t.UpperWaistOffset = 0, t.LowerWaistOffset = 0, t.UpperZShift = 0, t.LowerZShift = 0, t.Position = 0;
    t.FullTooth = false;
}

// Takes the flags, offsets and position from ToothA and then replaces the eight lengths by half a
// millimetre, 5000 at a scale of 10000. The call has to come first, or it would undo these values.
void ToothB(SupportToothParameters& t, const Scaled& I)
{
    ToothA(t, I);
    t.LowerHeight = t.LowerBaseLength = t.LowerBaseInterval = t.LowerTopLength = I(0.5);
    t.UpperHeight = t.UpperBaseLength = t.UpperBaseInterval = t.UpperTopLength = I(0.5);
}

// Both the diamond and the rectangular values are set although Shape selects just one of them,
// since a record carries the two side by side and the comparison covers both.
void Perforation(SupportPerforationParameters& p, const Scaled& I)
{
    p.On = false, p.Shape = 0, p.SolidHeight = I(3);
    p.diamond.MaximumWidth = I(20), p.diamond.BeamThickness = I(1.2), p.diamond.BeamHeight = I(1);
    p.diamond.Angle = 60;
    p.rectangular.Width = p.rectangular.Height = p.rectangular.Interval = I(2);
    p.rectangular.FullOrNumber = 0, p.rectangular.Number = 1, p.rectangular.ExtendHatching = false;
}

// Used for the line and the special line alike, so the two blocks are expected to start with equal
// values. Sensitivity and Sync are plain numbers and get no scale.
void Line(SupportLineParameters& l, const Scaled& I)
{
    l.Sensitivity = 3, l.SensitivityForced = false, l.PointArrayEnabled = false, l.PointArrayInterval = 0;
    l.Automatic = true, l.Interval = I(6), l.Length = I(6), l.RibLength = I(2), l.Offset = I(0.3);
    l.Reinforced = false, l.CrossLineTeeth = true, l.CrossLineSunkenEnabled = false, l.CrossLineSunkenDistance = 0;
    l.Sync = 0;
    Perforation(l.perforation, I);
    ToothA(l.tooth, I);
    ToothA(l.crossLineTooth, I);
}

// Every byte of a plain section set to `fill` (0 or 1, so that flags stay valid).
template <class T>
void Fill(T& section, unsigned char fill)
{
    // Writing raw bytes over a type that owns memory, such as a record with a string in it, would
    // destroy its state. The assertion stops such a section at compile time.
    static_assert(std::is_trivially_copyable_v<T>);
    // The parameter is a reference, so sizeof gives the size of the whole section, with nested
    // blocks and padding. The cast makes the bytewise write explicit for types that have their own
    // constructor.
    std::memset(static_cast<void*>(&section), fill, sizeof section);
}

// Starts from a record filled with 0 or 1 bytes, so that a member the list misses differs
// from its default under one of the two fills.
SupportBuildParameters ExpectedBuild(double scale, unsigned char fill)
{
    // The fraction of the scale is dropped before any multiplication, so 1234.9 counts as 1234
    // throughout the expected record.
    const Scaled I{std::trunc(scale)};
    SupportBuildParameters s;
    // The constructor has already put defaults into s, and a member forgotten below would then
    // agree by itself. The fill removes them: a forgotten flag whose default is false passes with
    // fill 0 but fails with fill 1, and a true one the other way round. The post-processing
    // section stays out because it holds a string.
    Fill(s.common, fill), Fill(s.thickness, fill), Fill(s.block, fill), Fill(s.contour, fill), Fill(s.line, fill);
    Fill(s.web, fill), Fill(s.point, fill), Fill(s.gusset, fill), Fill(s.combined, fill), Fill(s.lowestLine, fill);
    Fill(s.angulation, fill), Fill(s.gap, fill), Fill(s.radius, fill), Fill(s.surfaceOffset, fill);
    Fill(s.volumeOffset, fill), Fill(s.volumeFragmentation, fill), Fill(s.advancedGusset, fill);
    Fill(s.localMinima, fill), Fill(s.reinforcementLine, fill), Fill(s.solidBorder, fill);
    Fill(s.teethSynchronization, fill), Fill(s.cone, fill), Fill(s.specialLine, fill);
    s.common.FilterShortSegments = I(1), s.common.UseHangLength = false, s.common.HangLength = I(5);
    // These three thicknesses are fixed numbers. They are the same at a scale of 1000 as at 10000,
    // so they must not go through I.
    s.thickness.ThicknessEnabled = false, s.thickness.UpperTeethAreaThickness = 10000;
    s.thickness.MiddleAreaThickness = 20000, s.thickness.LowerTeethAreaThickness = 10000;

    SupportBlockParameters& b = s.block;
    b.Border = true, b.XHatching = I(6), b.YHatching = I(6), b.Offset = I(0.3), b.XShift = 0, b.YShift = 0;
    b.Fragment = false, b.FragmentX = I(60), b.FragmentY = I(60), b.FragmentSize = I(0.2), b.FragmentBorders = false;
    b.UnperforatedBorder = false, b.UnperforatedOffset = 0, b.HatchOrientation = 0, b.BorderClearance = false;
    b.BorderClearanceOffset = 0, b.BorderUseHatchDistance = false, b.BorderTresholdAngle = 45;
    Perforation(b.perforation, I);
    ToothA(b.tooth, I);
    ToothA(b.toothBorder, I);
    b.gussetBorder.GussetBorder = false, b.gussetBorder.GussetBorderLength = I(10);
    b.gussetBorder.GussetBorderInterval = I(5), b.gussetBorder.GussetBorderNotch = I(1);
    b.gussetBorder.GussetBorderAngle = 45;
    // The reserved members count in the comparison like the named ones. Three of the floats follow
    // the scale, while reservedFloat2 stays 30 at any scale.
    b.reservedFloat0 = I.F(0.5), b.reservedFloat1 = I.F(0.8), b.reservedFloat2 = 30, b.reservedFloat3 = I.F(10);
    b.reservedInt0 = 1, b.reservedInt1 = 1, b.reservedInt2 = 0;
    // HatchingFactor is a plain factor and stays 1.5. LevelHeight is cut to an integer, whereas
    // the two intermediate values on the next line are floats and so use F.
    b.hatchingLevels.NumberOfLevels = 1, b.hatchingLevels.HatchingFactor = 1.5f, b.hatchingLevels.LevelHeight = I(20);
    b.hatchingLevels.IntermediateOverlap = I.F(20), b.hatchingLevels.IntermediateSolidHeight = I.F(20);
    // The loop takes the conditions by reference, because a copy would leave the filled bytes in
    // the array.
    for (SupportHatchingConditionParameters& c : b.hatchingConditions)
        c.Enabled = false, c.Condition = 0, c.Dimension = 0, c.HatchingX = I(6), c.HatchingY = I(6);

    s.contour.Offset = I(0.5), s.contour.HatchOffset = I(5);
    ToothA(s.contour.tooth, I);
    Line(s.line, I);
    s.web.NumberOfRibs = 3, s.web.Automatic = true, s.web.Radius = I(10), s.web.Offset = I(0.5);
    s.web.Hatching = I(6);
    ToothA(s.web.tooth, I);
    SupportPointParameters& p = s.point;
    p.NumberOfRibs = 2, p.Offset = I(0.5), p.ContactLength = I(2), p.Length = I(6), p.Surface = 0;
    p.ContactAngle = 30, p.ContactAngleEnabled = true, p.ContactEdge = 0, p.NumberOfSunkenRibs = 0;
    p.SunkenDistance = I(2), p.Automatic = false, p.Reinforced = false, p.FullContact = true;
    ToothA(p.tooth, I);
    SupportGussetParameters& g = s.gusset;
    g.Interval = I(6), g.ReinforceCorners = true, g.Automatic = true, g.MaxLength = I(20), g.MinLength = 0;
    g.NotchDistance = I(2), g.Offset = I(0.5), g.Angle = 45, g.RemoteWalls = false;
    // Gussets and advanced gussets start with the B tooth. The block, contour, line, web and point
    // sections use the A tooth.
    ToothB(g.tooth, I);
    s.combined.PreferBlock = false, s.combined.GussetOn = true, s.combined.LineOn = true, s.combined.BlockOn = true;
    SupportLowestLineParameters& ll = s.lowestLine;
    ll.Enable = false, ll.Type = 0, ll.Interval = I(10), ll.FilterLengthEnabled = true, ll.FilterLength = I(4);
    ll.FilterSegmentsEnabled = false, ll.FilterSegments = 1;
    SupportAngulatedParameters& a = s.angulation;
    a.Top = a.Bottom = a.ShiftX = a.ShiftY = 0, a.Enabled = false, a.DraftX = a.DraftY = a.CenterX = a.CenterY = 0;
    a.XAngleDegrees = a.YAngleDegrees = 0, a.Type = 0;
    s.gap.Enabled = false, s.gap.UpperGap = s.gap.LowerGap = s.gap.InnerGap = I(2), s.gap.Uniform = false;
    s.gap.Variance = 0;
    SupportRadiusParameters& r = s.radius;
    r.SelectionType = 0, r.BorderEnabled = false, r.BorderReach = I(4), r.BorderHeight = I(5);
    r.BorderSpacing = I(0.1), r.BorderMinimumHeight = I(1), r.BorderIn = true, r.BorderOut = true;
    r.InternalEnabled = false, r.InternalReach = I(4), r.InternalHeight = I(5), r.InternalSpacing = I(0.1);
    r.InternalMinimumHeight = I(1), r.BroadenSmallerThan = 0, r.BroadenReach = I(4), r.BroadenHeight = I(5);
    r.BroadenSpacing = I(0.1), r.BroadenMinimumHeight = I(1);
    s.surfaceOffset.UpperOffset = I(0.25), s.surfaceOffset.LowerOffset = I(0.25), s.surfaceOffset.WallOffset = I(2);
    s.surfaceOffset.NoSupportOffsetTreshold = I(0.5), s.surfaceOffset.VerticalWallOffset = 0;
    s.volumeOffset.XYOffset = I(0.5), s.volumeOffset.Direction = 0;
    SupportVolumeFragmentationParameters& v = s.volumeFragmentation;
    v.Fragmentate = false, v.DistanceX = v.DistanceY = I(60), v.GapWidth = I(0.2), v.RotationAngle = 0;
    SupportAdvancedGussetParameters& ag = s.advancedGusset;
    ag.Interval = I(2), ag.Angle = 0, ag.Notch = 0, ag.Length = I(10), ag.Reinforced = false;
    ag.ReinforcementInterval = 1, ag.ReinforcementSpan = 2, ag.ReinforcementZMinimum = 0, ag.AngulationTop = 0;
    ag.AngulationAngle = 45, ag.TrimEnabled = true;
    ToothB(ag.tooth, I);
    s.localMinima.LocalMinima = 1;
    s.reinforcementLine.Height = I(50);
    s.solidBorder.DrawSolidBorders = true;
    s.teethSynchronization.TeethSynchronization = false;
    SupportConeParameters& c = s.cone;
    // The radii and spacings are floats and keep a fraction: at a scale of 1234.9 RadiusBottom is
    // 987.2 and not 987.
    c.RadiusTop = I.F(0.5), c.RadiusBottom = I.F(0.8), c.Angle = 30, c.XSpacing = c.YSpacing = I.F(1.5);
    // The two lowest-line values are fixed numbers, unlike Interval and FilterLength of the
    // lowest-line section, which follow the scale.
    c.Direction = 0, c.RadiusBottomCheck = 0, c.LowestLineInterval = 25000, c.LowestLineFilterLength = 5000;
    c.LowestLineEnabled = false, c.LocalMinimaCheck = false, c.PreviewNeeded = true;
    SupportPostProcessingParameters& pp = s.postProcessing;
    pp.ShellCheck = false, pp.WallThickness = I.F(2), pp.DetailSize = I.F(1), pp.LatticeCheck = false;
    pp.reservedByte = 1, pp.LatticeX = pp.LatticeY = pp.LatticeZ = I.F(4), pp.LatticeStructure = L"";
    Line(s.specialLine, I);
    return s;
}

// Same method as ExpectedBuild, but the selection record is plain as a whole and can be filled in
// one call.
SupportSelectionParameters ExpectedSelection(double scale, unsigned char fill)
{
    const Scaled I{std::trunc(scale)};
    SupportSelectionParameters p;
    Fill(p, fill);
    // An area grows with the square of the scale: one square millimetre is 1e8 at 10000 and 1e6 at
    // 1000. The point support area below is 30 times that, so it reaches 3e9, more than a signed
    // 32-bit integer holds, and is kept as a float.
    p.SelectionAngle = 30, p.MaximumAreaForRejection = float(I.i * I.i), p.MinimumSelfSupportForRejection = 20;
    p.MaximumAreaForPointSupport = float(I.i * 30 * I.i), p.ToleranceSlendernessForWebSupport = 2;
    p.MinimalReinforcementHeightPoint = I(150), p.MinimalSlendernessForLineSupport = 50;
    p.MaximalWidthLineSupport = I(12), p.MinimalReinforcementHeightLine = I(150);
    p.MaximalSupportHeightEnabled = false, p.MaximalSupportHeight = I(10), p.PlatformSupportOnly = false;
    p.PlatformSupportType = 0, p.AutomergeSurfaces = false, p.VerticalWallOffset = 0, p.SharpEdgeFilter = I(0.1);
    p.MaximalGussetWallDistance = I(10), p.MinimalGussetSurfaceHeight = I(100), p.NoneTresholdEnabled = false;
    p.NoneTreshold = I(0.5), p.PointTresholdEnabled = false, p.PointTreshold = I(2);
    p.Block = p.Line = p.Gusset = p.Web = p.Contour = p.Point = p.PointSpecial = p.LineSpecial = p.Combi = false;
    p.TeethAtPlatform = false;
    p.SolidHeight = I(3);
    return p;
}

// Copies the written range out of the archive, because the callers hold the archive as a local
// that ends with their return. The flush comes before the buffer and the size are asked for.
std::vector<unsigned char> Bytes(MFileMemory& file)
{
    file.FLUSH();
    return std::vector<unsigned char>(file.GET_BUFFER(), file.GET_BUFFER() + file.SIZE());
}

// Returns the bytes of one written section, and an empty vector when the writer refuses the
// values. The number the writer reports goes to count, if given, so that a test can compare it
// with the real size.
std::vector<unsigned char> WriteSection(const SupportPostProcessingParameters& s, unsigned char fileOrder,
                                        unsigned* count = nullptr)
{
    MFileMemory file;
    EXPECT_TRUE(file.OPEN_WRITE(64, nullptr));
    // The order has to be in place before the section is written, since it decides how the values
    // and the length are laid out.
    file.SET_FILESWAP(fileOrder);
    const unsigned n = WriteSupportPostProcessingSection(file, s);
    if (count)
        *count = n;
    return Bytes(file);
}

// Takes the bytes by value, which gives the archive a modifiable buffer of its own that lives
// until the call ends. The result is the number of bytes read, or 0 when the section is refused.
unsigned ReadSection(std::vector<unsigned char> bytes, unsigned char fileOrder, SupportPostProcessingParameters& s)
{
    MFileMemory file;
    // An empty vector comes through here too, with size 0 and perhaps a null pointer. Opening must
    // still succeed, so that the refusal is the section reader's.
    EXPECT_TRUE(file.OPEN_READ(int32_t(bytes.size()), bytes.data()));
    file.SET_FILESWAP(fileOrder);
    return ReadSupportPostProcessingSection(file, s);
}

} // namespace

// Compares constructed records with the hand-written lists. Each scale runs with both fills,
// because one fill alone could hide a forgotten flag.
TEST(SupportRecords, EveryDefaultAtTwoScales)
{
    // The third scale has a fraction that the defaults must drop: 6 mm gives 7404 from 1234, where
    // 1234.9 would give 7409.
    for (double scale : {10000.0, 1000.0, 1234.9})
        for (unsigned char fill : {0, 1}) {
            // Must stand before the records in this block. Constructed earlier, they would carry
            // the defaults of another scale.
            machinetest::Scale set(scale);
            const SupportBuildParameters built;
            const SupportBuildParameters expected = ExpectedBuild(scale, fill);
            // Section by section, so that a failure names its section.
            EXPECT_TRUE(built.common == expected.common) << scale;
            EXPECT_TRUE(built.thickness == expected.thickness) << scale;
            EXPECT_TRUE(built.block == expected.block) << scale;
            EXPECT_TRUE(built.contour == expected.contour) << scale;
            EXPECT_TRUE(built.line == expected.line) << scale;
            EXPECT_TRUE(built.web == expected.web) << scale;
            EXPECT_TRUE(built.point == expected.point) << scale;
            EXPECT_TRUE(built.gusset == expected.gusset) << scale;
            EXPECT_TRUE(built.advancedGusset == expected.advancedGusset) << scale;
            EXPECT_TRUE(built.radius == expected.radius) << scale;
            EXPECT_TRUE(built.cone == expected.cone) << scale;
            EXPECT_TRUE(built.postProcessing == expected.postProcessing) << scale;
            // Also covers the sections without a line of their own above, such as gap, lowestLine
            // and volumeOffset.
            EXPECT_TRUE(built == expected) << scale;
            EXPECT_TRUE(SupportSelectionParameters() == ExpectedSelection(scale, fill)) << scale;

            // The reset puts back every default a changed record lost.
            SupportSelectionParameters selection;
            selection.SolidHeight = 1;
            selection.Combi = true;
            selection.MaximumAreaForPointSupport = 2;
            SetDefaultSupportSelectionParameters(selection);
            EXPECT_TRUE(selection == ExpectedSelection(scale, fill)) << scale;
            // Going from B to A and back to B shows that either call replaces what the other one
            // left, whatever the tooth held before.
            SupportToothParameters tooth;
            tooth.SetDefaultsB();
            tooth.SetDefaultsA();
            EXPECT_TRUE(tooth == expected.block.tooth);
            tooth.SetDefaultsB();
            EXPECT_TRUE(tooth == expected.gusset.tooth);
        }
}

// Checks the conversion of one 4-byte value in three ways: against a table of bytes, by applying
// it twice, and against the general array swap.
TEST(SupportRecords, SectionValueConversionAgreesWithTheFileOrder)
{
    // Bytes 0..3 of the value 0x04030201 as the file holds them, by the two codes'
    // difference; the code bit of value 4 concerns 8-byte values only.
    struct Case {
        // Bit 1 exchanges the bytes within each half and bit 2 exchanges the halves. Together, as
        // 3, they reverse the four bytes.
        unsigned difference;
        unsigned char bytes[4];
    };
    // From 1 2 3 4, difference 1 gives 2 1 4 3 and difference 2 gives 3 4 1 2. Rows 4 to 7 repeat
    // rows 0 to 3, which shows that bit 4 has no effect here. The table expects a little-endian
    // machine, where 0x04030201 lies in memory as 1 2 3 4.
    const Case cases[] = {
        {0, {1, 2, 3, 4}}, {1, {2, 1, 4, 3}}, {2, {3, 4, 1, 2}}, {3, {4, 3, 2, 1}},
        {4, {1, 2, 3, 4}}, {5, {2, 1, 4, 3}}, {6, {3, 4, 1, 2}}, {7, {4, 3, 2, 1}},
    };
    for (const Case& c : cases) {
        const uint32_t converted = ConvertSupportSectionValue(0x04030201u, c.difference);
        unsigned char bytes[4];
        // The bytes are compared as they lie in memory, since that is how they reach the file. The
        // copy avoids reading the integer through a pointer of another type.
        std::memcpy(bytes, &converted, 4);
        EXPECT_EQ(std::memcmp(bytes, c.bytes, 4), 0) << c.difference;
        // The conversion is its own inverse, so one function can serve both the writer and the
        // reader.
        EXPECT_EQ(ConvertSupportSectionValue(converted, c.difference), 0x04030201u) << c.difference;
        uint32_t viaSwap = 0x04030201u;
        MSwap::SwapArray(&viaSwap, 1, 4, c.difference);
        EXPECT_EQ(viaSwap, converted) << c.difference;
    }
}

// First sends texts and numbers through a write and a read with equal orders, then looks at single
// bytes to pin down the layout.
TEST(SupportRecords, PostProcessingSectionThroughAnArchive)
{
    SupportPostProcessingParameters s;
    s.ShellCheck = true;
    s.WallThickness = 1.5f;
    s.DetailSize = -2.25f;
    s.LatticeX = 3e-7f;
    s.LatticeZ = 65536.5f;
    // A value other than the default of 1, so that the check after reading can tell a stored byte
    // from one that was left out.
    s.reservedByte = 9;
    struct Case {
        std::wstring text;
        unsigned char writeOrder, readOrder;
    };
    // Texts inside and outside the basic plane (two UTF-16 units), orders equal to the
    // machine's and differing in either bit of a 4-byte value, or in both, or only in the
    // bit that concerns 8-byte values.
    const Case cases[] = {
        {L"", 7, 7},     {L"cube", 7, 7},        {L"a\U0001F600b", 7, 7},
        {L"cube", 0, 0}, {L"x\U00010348", 5, 5}, {L"w", 6, 6},
        {L"y", 1, 1},    {L"z", 3, 3},           {L"v", 4, 4},
    };
    for (const Case& c : cases) {
        s.LatticeStructure = c.text;
        unsigned written = 0;
        const std::vector<unsigned char> bytes = WriteSection(s, c.writeOrder, &written);
        // Counted in UTF-16 units and not in wchar_t, which may be four bytes wide. The text with
        // a character between a and b has three code points but four units.
        const size_t units = hvn::win::WideToUtf16(c.text).size();
        // The fixed part is two flag bytes, five 4-byte floats and a 4-byte length: 2 + 20 + 4 =
        // 26. Each text unit adds two bytes, so "cube" gives 34.
        EXPECT_EQ(written, 26 + 2 * units);
        ASSERT_EQ(bytes.size(), 26 + 2 * units);
        SupportPostProcessingParameters back;
        // The reader has to report the same number as the writer, as a caller could use it to find
        // what follows the section.
        EXPECT_EQ(ReadSection(bytes, c.readOrder, back), written);
        EXPECT_EQ(back.LatticeStructure, c.text);
        EXPECT_EQ(back.WallThickness, s.WallThickness);
        EXPECT_EQ(back.DetailSize, s.DetailSize);
        EXPECT_EQ(back.LatticeX, s.LatticeX);
        EXPECT_EQ(back.LatticeZ, s.LatticeZ);
        EXPECT_TRUE(back.ShellCheck);
        // The writer had 9 in this member, and the freshly constructed target still holds its own
        // 1.
        EXPECT_EQ(back.reservedByte, 1); // not stored
    }

    // The layout: single-byte flags, values and length by the file's order, text as is.
    s.LatticeStructure = L"\U0001F600";
    // Code 7 is taken as the order of the machine itself. Codes 0, 5 and 6 differ from it by 7, 2
    // and 1.
    const std::vector<unsigned char> little = WriteSection(s, 7);
    const std::vector<unsigned char> big = WriteSection(s, 0);
    const std::vector<unsigned char> halves = WriteSection(s, 5); // differs in the bit of value 2
    const std::vector<unsigned char> bytes = WriteSection(s, 6); // differs in the bit of value 1
    // 26 fixed bytes and two units for the one character.
    ASSERT_EQ(little.size(), 30u);
    // Byte 0 is ShellCheck, set to true above, and byte 9 is LatticeCheck, left at false. The wall
    // thickness and detail size lie between them at 1 and 5, the three lattice sizes follow at 10,
    // 14 and 18, and the length is at 22.
    EXPECT_EQ(little[0], 1);
    EXPECT_EQ(little[9], 0);
    // The length counts UTF-16 units: 2 here, neither the one character nor the four bytes of
    // text.
    EXPECT_EQ(std::vector<unsigned char>(little.begin() + 22, little.begin() + 26),
              (std::vector<unsigned char>{2, 0, 0, 0}));
    EXPECT_EQ(std::vector<unsigned char>(big.begin() + 22, big.begin() + 26), (std::vector<unsigned char>{0, 0, 0, 2}));
    EXPECT_EQ(std::vector<unsigned char>(halves.begin() + 22, halves.begin() + 26),
              (std::vector<unsigned char>{0, 0, 2, 0}));
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin() + 22, bytes.begin() + 26),
              (std::vector<unsigned char>{0, 2, 0, 0}));
    // U+1F600 is the pair D83D DE00, each unit with its low byte first. The same four bytes are
    // expected under the four orders, so the text takes no part in the swapping.
    const std::vector<unsigned char> surrogates = {0x3D, 0xD8, 0x00, 0xDE};
    for (const auto* file : {&little, &big, &halves, &bytes})
        EXPECT_EQ(std::vector<unsigned char>(file->begin() + 26, file->end()), surrogates);
    // Read with the other order, the length is not what was written.
    SupportPostProcessingParameters kept;
    kept.LatticeStructure = L"kept";
    // The length bytes 0 0 0 2 read in the other order give 0x02000000, about 33 million units,
    // while just four bytes of text are left.
    EXPECT_EQ(ReadSection(big, 7, kept), 0u);
    EXPECT_EQ(kept.LatticeStructure, L"kept");
}

// Feeds the reader cut, altered and overlong sections. A refusal must return 0 and leave the
// target untouched, so the reader has to check the whole section before it assigns a member.
TEST(SupportRecords, DamagedSectionsAreRefusedAndChangeNothing)
{
    SupportPostProcessingParameters s;
    s.LatticeStructure = L"lattice";
    // Far from the default wall thickness, so a target that still differs from 8 shows that a
    // refused read did not store it.
    s.WallThickness = 8;
    const std::vector<unsigned char> good = WriteSection(s, 7);
    SupportPostProcessingParameters kept;
    kept.LatticeStructure = L"kept";
    // The good section has 26 + 14 = 40 bytes. The cuts leave nothing, the first flag alone, a
    // last float or a length that lacks one byte, a length without its text, and a text that lacks
    // its final byte.
    for (size_t cut : {size_t(0), size_t(1), size_t(21), size_t(25), size_t(26), good.size() - 1}) {
        EXPECT_EQ(ReadSection(std::vector<unsigned char>(good.begin(), good.begin() + cut), 7, kept), 0u) << cut;
        EXPECT_EQ(kept.LatticeStructure, L"kept");
        EXPECT_NE(kept.WallThickness, 8);
    }
    // Lengths that the bytes left cannot hold, up to the largest: refused before anything
    // is taken for them.
    for (uint32_t length : {8u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) {
        // Length 8 is one unit more than the seven present. Doubling 0x80000000 in 32 bits would
        // wrap to 0 and look like an empty text, so the size check must not wrap.
        std::vector<unsigned char> bad = good;
        // Copied as the machine holds it, which suits the read with order 7 below.
        std::memcpy(bad.data() + 22, &length, 4);
        EXPECT_EQ(ReadSection(bad, 7, kept), 0u) << length;
        EXPECT_EQ(kept.LatticeStructure, L"kept");
    }
    // Values that could not be written back as they were read: a flag byte other than 0 or
    // 1, a size that is not a number or infinite (the last two as the machine's order reads
    // them).
    const auto patched = [&](size_t at, std::vector<unsigned char> with) {
        // Works on a copy and overwrites in place, so the size stays the same and the altered
        // value is the one reason for a refusal.
        std::vector<unsigned char> bytes = good;
        std::copy(with.begin(), with.end(), bytes.begin() + long(at));
        return bytes;
    };
    struct Damage {
        const char* what;
        std::vector<unsigned char> bytes;
        // The default list suits damage that looks the same in any order, such as a single flag
        // byte or four equal bytes.
        std::vector<unsigned char> orders = {7, 0, 5, 6};
    };
    // The infinity rows are limited to order 7. Reversed, the bytes 0 0 0x80 0x7F are a tiny
    // finite number, which the reader has no reason to refuse.
    const Damage damages[] = {
        {"shell flag 2", patched(0, {2})},
        {"lattice flag 0xFF", patched(9, {0xFF})},
        {"wall thickness not a number", patched(1, {0xFF, 0xFF, 0xFF, 0xFF})},
        {"detail size infinite", patched(5, {0, 0, 0x80, 0x7F}), {7}},
        {"lattice Z minus infinity", patched(18, {0, 0, 0x80, 0xFF}), {7}},
        // Found by fuzzing: a lattice flag of 0xFF and, in some orders, a signalling NaN.
        {"fuzzed: flag 0xFF and a NaN",
         {0x01, 0x40, 0x00, 0x00, 0x64, 0xB9, 0xBF, 0xE3, 0xB9, 0xFF, 0xFF, 0xBF, 0x2B,
          0x47, 0xFD, 0x40, 0x1C, 0x47, 0x00, 0x40, 0x1C, 0x47, 0x00, 0x00, 0x00, 0x00}},
    };
    for (const Damage& d : damages)
        for (unsigned char order : d.orders) {
            // The copy is taken afresh before the read, so the comparison after it covers the
            // whole record and not just the text.
            SupportPostProcessingParameters before = kept;
            EXPECT_EQ(ReadSection(d.bytes, order, kept), 0u) << d.what << " " << int(order);
            EXPECT_TRUE(kept == before) << d.what;
        }
    // Nor are such sizes written.
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        SupportPostProcessingParameters odd;
        odd.LatticeY = bad;
        // Starts at 1, so that the 0 expected below must come from the writer.
        unsigned written = 1;
        // No bytes at all may come out, so the sizes have to be checked before the first flag is
        // written.
        EXPECT_TRUE(WriteSection(odd, 7, &written).empty());
        EXPECT_EQ(written, 0u);
    }

    // Extra bytes after the section stay unread.
    std::vector<unsigned char> longer = good;
    longer.push_back(0xEE);
    // The result is 40 although 41 bytes were given. This read succeeds, which also shows that the
    // target refused so often above can still be filled.
    EXPECT_EQ(ReadSection(longer, 7, kept), good.size());
    EXPECT_EQ(kept.LatticeStructure, L"lattice");
}

// Gives the six parts of a support set values unlike their defaults and expects them back after
// writing and reading.
TEST(SupportGlobal, ChangedSetRoundTripsIntoOtherValues)
{
    MSupportGlobal g;
    g.SupportMethod = MSupportGlobal::ConeSupport;
    g.build.block.XHatching = 17;
    g.build.postProcessing.LatticeStructure = L"grid";
    g.selection.Combi = true;
    g.exportSet.FormatCode = MSupportExport::FandS;
    g.exportSet.Units = 7;
    g.exportSet.FileTemplate = L"a_*.cli";
    g.exportSet.StlApplyUnify = true;
    g.exportSet.StlThickness = -5;
    g.exportSet.teijinSeiki.EnableTeijinSeiki = true;
    g.exportSet.teijinSeiki.ThicknessGusset = 3;
    g.volume.BasePlateauSize = MSupportVolume::Absolute;
    g.volume.BasePlateOffset = 4;
    g.volume.AllNone = true;
    g.convert.VolumeFormat = MSupportConvertFormat::MergeWithStl;
    g.convert.StereoFormat = MSupportConvertFormat::KeepAsStl;
    g.convert.StereoFileTemplate = L"";
    g.convert.ApplyUnify = true;
    Xml xml;
    MSupportGlobal read;
    // The target starts with values that g does not have, so reading has to replace them and not
    // merely add to what is there.
    read.exportSet.Thickness = 1;
    read.convert.ApplyStitch = true;
    const std::string body = machinetest::ExpectRoundTrip(
        xml, "Support", g, read,
        {"BuildParameters", "SelectionParameters", "Export", "Volume", "Method", "ConvertFormat"});
    // Method and format appear as words, although the set holds them as numbers.
    EXPECT_NE(body.find("<Method>ConeSupport</Method>"), std::string::npos);
    EXPECT_NE(body.find("<Format>fs</Format>"), std::string::npos);

    // The records take part in equality, the lattice text as text.
    MSupportGlobal other = g;
    // Joined at run time, so the two equal texts lie in different buffers. A comparison of
    // pointers would fail here.
    other.build.postProcessing.LatticeStructure = std::wstring(L"gr") + L"id";
    EXPECT_TRUE(other == g);
    other.build.postProcessing.LatticeStructure = L"Grid";
    EXPECT_FALSE(other == g);
    other = g;
    other.selection.SolidHeight = 1;
    EXPECT_FALSE(other == g);
}

// Reads one word at a time and checks the number it becomes. Exact spelling counts, including
// upper and lower case.
TEST(SupportGlobal, WordsAreExact)
{
    // Each read after `before` inside the element, which took a valid word first; a word
    // that is not taken leaves what that one set.
    struct Case {
        // Null when the child stands directly under the support element, as Method does.
        const char* element;
        const char* before;
        const char* child;
        const char* word;
        int32_t expected;
        // A plain function pointer is enough, because the lambdas below capture nothing.
        int32_t (*value)(const MSupportGlobal&);
    };
    const auto method = [](const MSupportGlobal& g) { return g.SupportMethod; };
    const auto format = [](const MSupportGlobal& g) { return int32_t(g.exportSet.FormatCode); };
    const auto plate = [](const MSupportGlobal& g) { return g.volume.BasePlateauSize; };
    const auto volume = [](const MSupportGlobal& g) { return g.convert.VolumeFormat; };
    // Valid words that come first and set 2, 5 and 0. A word that is not taken must leave these
    // numbers.
    const char* m = "<Method>VolumeSupport</Method>";
    const char* f = "<Format>ssl</Format>";
    const char* b = "<BasePlateauSize>BasePlateAbsolute</BasePlateauSize>";
    // The method "3" leaves 2, so digits are not accepted in place of a word. The format "FS"
    // leaves 5 after ssl, and 2 when nothing came before, which is the value a new export set
    // starts with. "Undefined" is not taken either: after KeepAsStl the result stays 1.
    const Case cases[] = {
        {nullptr, m, "Method", "NoSupport", 0, method},
        {nullptr, m, "Method", "StereoSupport", 1, method},
        {nullptr, "", "Method", "VolumeSupport", 2, method},
        {nullptr, m, "Method", "ConeSupport", 3, method},
        {nullptr, m, "Method", "conesupport", 2, method},
        {nullptr, m, "Method", "3", 2, method},
        {nullptr, "", "Method", "Cone", 0, method},
        {"Export", f, "Format", "cli", 0, format},
        {"Export", f, "Format", "cli_hatch", 1, format},
        {"Export", "", "Format", "cli_poly", 2, format},
        {"Export", "", "Format", "sli_3d", 3, format},
        {"Export", "", "Format", "slc_3d", 4, format},
        {"Export", "", "Format", "ssl", 5, format},
        {"Export", "", "Format", "fs", 6, format},
        {"Export", "", "Format", "dxf_2d", 15, format},
        {"Export", f, "Format", "bitmap_export", 5, format},
        {"Export", f, "Format", "FS", 5, format},
        {"Export", "", "Format", "FS", 2, format},
        {"Volume", b, "BasePlateauSize", "BasePlateRelative", 1, plate},
        {"Volume", "", "BasePlateauSize", "BasePlateAbsolute", 0, plate},
        {"Volume", b, "BasePlateauSize", "baseplaterelative", 0, plate},
        {"ConvertFormat", "", "VolumeFormat", "KeepAsStl", 1, volume},
        {"ConvertFormat", "", "VolumeFormat", "MergeWithStl", 2, volume},
        {"ConvertFormat", "", "VolumeFormat", "Undefined", 0, volume},
        {"ConvertFormat", "<VolumeFormat>KeepAsStl</VolumeFormat>", "VolumeFormat", "Undefined", 1, volume},
    };
    Xml xml;
    for (const Case& c : cases) {
        MSupportGlobal g;
        // Starts at 2 so that the reset can be seen: the rows with "Undefined" alone expect 0,
        // which comes from opening ConvertFormat and not from the word.
        g.convert.VolumeFormat = 2;
        const std::string value = std::string(c.before) + "<" + c.child + ">" + c.word + "</" + c.child + ">";
        ReadMachineBlock(xml, "Support",
                         c.element ? std::string("<") + c.element + ">" + value + "</" + c.element + ">" : value, g);
        EXPECT_EQ(c.value(g), c.expected) << c.child << " " << c.word;
    }
}

// Numbers without a word make the writer fail, apart from the conversion formats. The tags show
// how far the output got before it stopped.
TEST(SupportGlobal, ValuesWithoutWords)
{
    Xml xml;
    struct Case {
        void (*change)(MSupportGlobal&);
        bool ok;
        std::vector<std::string> tags; // of the support set
        const char* inside; // what the failing set still wrote, if anything
    };
    // An unknown format stops before anything stands inside Export, yet the element is still
    // closed. An unknown plate size stops after AllNone. An unknown method leaves no Method
    // element and no ConvertFormat after it. An unknown stereo format is written as Undefined, and
    // the write succeeds.
    const Case cases[] = {
        {[](MSupportGlobal& g) { g.exportSet.FormatCode = 7; },
         false,
         {"BuildParameters", "SelectionParameters", "Export"},
         "<Export></Export>"},
        {[](MSupportGlobal& g) { g.volume.BasePlateauSize = 2; },
         false,
         {"BuildParameters", "SelectionParameters", "Export", "Volume"},
         "<AllNone>false</AllNone></Volume>"},
        {[](MSupportGlobal& g) { g.SupportMethod = 5; },
         false,
         {"BuildParameters", "SelectionParameters", "Export", "Volume"},
         nullptr},
        {[](MSupportGlobal& g) { g.build.line.Sync = 9; }, false, {"BuildParameters"}, nullptr},
        {[](MSupportGlobal& g) { g.convert.StereoFormat = 3; },
         true,
         {"BuildParameters", "SelectionParameters", "Export", "Volume", "Method", "ConvertFormat"},
         "<StereoFormat>Undefined</StereoFormat>"},
    };
    for (const Case& c : cases) {
        MSupportGlobal g;
        c.change(g);
        // Starts as the opposite of what is expected, so a writer that leaves the flag alone
        // cannot pass.
        bool ok = !c.ok;
        const std::string body = WriteMachineBlock(xml, g, &ok);
        EXPECT_EQ(ok, c.ok) << body;
        EXPECT_EQ(TopTags(body), c.tags) << body;
        if (c.inside)
            EXPECT_NE(body.find(c.inside), std::string::npos) << body;
    }
}

// Shows which parts of a set return to their defaults on reading and which keep what the file does
// not name.
TEST(SupportGlobal, ReadingResetsTheSetsButNotTheRecords)
{
    MSupportGlobal g;
    g.SupportMethod = 1;
    g.build.gap.Variance = 3;
    g.selection.Web = true;
    g.exportSet.Units = 9;
    g.volume.BasePlateHeight = 1;
    g.convert.VolumeFormat = 2;
    Xml xml;
    // The method goes back to 0 although the text has no Method element. The conversion formats
    // are reset because their element is there, and the export and volume sets keep their values
    // because theirs are missing.
    ReadMachineBlock(xml, "Support", "<ConvertFormat/>", g);
    EXPECT_EQ(g.SupportMethod, 0);
    EXPECT_EQ(g.build.gap.Variance, 3);
    EXPECT_TRUE(g.selection.Web);
    EXPECT_EQ(g.exportSet.Units, 9);
    EXPECT_EQ(g.volume.BasePlateHeight, 1);
    EXPECT_EQ(g.convert.VolumeFormat, 0);
    ReadMachineBlock(xml, "Support",
                     "<BuildParameters><GapParameters><Uniform>true</Uniform></GapParameters></BuildParameters>"
                     "<SelectionParameters><Point>true</Point></SelectionParameters><Export><Slice>true</Slice>"
                     "</Export>",
                     g);
    // The gap record is merged: Uniform comes from the text and Variance stays 3 from before.
    EXPECT_EQ(g.build.gap.Variance, 3);
    EXPECT_TRUE(g.build.gap.Uniform);
    EXPECT_TRUE(g.selection.Web && g.selection.Point);
    // The Export element is present this time, so the set returns to its defaults before Slice is
    // read, and the 9 becomes 50.
    EXPECT_EQ(g.exportSet.Units, 50);
    EXPECT_TRUE(g.exportSet.Slice);
    EXPECT_EQ(g.volume.BasePlateHeight, 1);
}
