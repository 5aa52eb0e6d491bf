/*
 * Builds the support-parameter report of a machine as plain text, one parameter a line, each led
 * by its caption path. The public overloads narrow a database to its active machine and that
 * machine to its definition, and the definition overload writes a title and then runs one block
 * function after another. Those functions share nothing but the text they append to and the path
 * of the section above them, so the order of calls is the order of the report. Tooth sections take
 * a detour: a small traits object bound to the machine picks the tooth set, and shared functions
 * print its profile and offsets.
 */
#include "support/editing/reports/SupportReportTexts.h"

#include <initializer_list>
#include <memory>

#include "common/MUserUnit.h"
#include "machines/MSAXMachine.h"
#include "machines/support/MSupportGlobal.h"
#include "model/scene/items/MachineLayer.h"
#include "support/editing/reports/MachineReportTexts.h"

namespace SupportGeneration {
namespace {

using reportlines::Choice;
using reportlines::Line;
using reportlines::Section;
using reportlines::Text;

// These numbers are ids of language texts, looked up when the report is built, so a changed number
// changes a caption without any compile error.
constexpr UINT kSupportTitle = 1823;
constexpr UINT kNoMachine = 1824;
constexpr UINT kUnknownChoice = 1832;
constexpr UINT kUnknownSync = 1833;
// The upper and lower texts serve both as line captions and as section captions, for example for
// the two tooth profiles.
constexpr UINT kUpper = 1881;
constexpr UINT kLower = 1882;

// These captions have numbers of their own: the numbers that would sit in their row of
// the text table already name other texts of the language library (mouse buttons, the
// frame's customize dialog, creation tools), and one number holds one text.
constexpr UINT kKeepAsStl = 2270;
constexpr UINT kTriangleReduction = 2271;
constexpr UINT kUnify = 2272;
constexpr UINT kFileTemplate = 2273;
constexpr UINT kSelectionAngle = 2274;
constexpr UINT kAngle = 2275;
constexpr UINT kSelection = 2276;
constexpr UINT kRejection = 2277;
constexpr UINT kSelfSupporting = 2278;
constexpr UINT kMaximumLength = 2279;
constexpr UINT kGussetInterval = 2280;
constexpr UINT kReinforceCorners = 2281;
constexpr UINT kBasePlate = 2282;
constexpr UINT kMinimum = 2283;
constexpr UINT kMaximum = 2284;
constexpr UINT kPlateOffset = 2285;
constexpr UINT kInside = 2286;
constexpr UINT kRotation = 2287;
constexpr UINT kBottomRadius = 2288;
constexpr UINT kSpacingX = 2289;
constexpr UINT kSpacingY = 2290;
constexpr UINT kAdvancedGusset = 2291;
// Lies outside the 2270 to 2291 run above; the web block uses it.
constexpr UINT kRadius = 2094;

// Overload for captions that are not language texts, such as the axis letters. With prefix "\t"
// and caption "X" the result is "\tX->", the same shape the id-based overload gives, so the two
// can be nested freely.
CString Section(const CString& prefix, const wchar_t* caption)
{
    CString path(caption);
    ExtendReportPath(path, prefix);
    return path;
}

CString Length(int32_t value)
{
    return FormatLengthText(value, true);
}

CString YesNo(bool value)
{
    return FormatYesNoText(value);
}

CString Angle(float degrees)
{
    return FormatAngleText(degrees);
}

CString Whole(int32_t value)
{
    return FormatIntText(value);
}

CString Area(float value)
{
    // The value is a float in squared internal units, so it must not go through Length, which
    // takes a whole number and converts one dimension only.
    return FormatMeasureText(MeasureKind::Area, value);
}

CString FloatLength(float value)
{
    // Meant for lengths stored as float, such as the cone radii and spacings; whole-number lengths
    // go through Length instead.
    return FormatMeasureText(MeasureKind::Length, value);
}

// ------------------------------------------------------------------ general block

void AppendConvertFormatText(CString& text, const CString& block, const MSupportConvertFormat& convert)
{
    // The volume and stereo settings each get a section under this path, while stitching, triangle
    // reduction and unifying apply to both and are written directly under it.
    const CString path = Section(block, 1838);
    const CString volume = Section(path, 1839);
    // One stored format is tested twice, so at most one of the two lines reads yes. A format that
    // is neither of the two values gives no on both lines.
    Line(text, volume, kKeepAsStl, YesNo(convert.VolumeFormat == MSupportConvertFormat::KeepAsStl));
    Line(text, volume, 1842, YesNo(convert.VolumeFormat == MSupportConvertFormat::MergeWithStl));
    Line(text, volume, kFileTemplate, CString(convert.VolumeFileTemplate.c_str()));
    const CString stereo = Section(path, 1828);
    Line(text, stereo, kKeepAsStl, YesNo(convert.StereoFormat == MSupportConvertFormat::KeepAsStl));
    Line(text, stereo, 1842, YesNo(convert.StereoFormat == MSupportConvertFormat::MergeWithStl));
    Line(text, stereo, kFileTemplate, CString(convert.StereoFileTemplate.c_str()));
    Line(text, stereo, 1843, Length(convert.StereoThickness));
    Line(text, path, 1844, YesNo(convert.ApplyStitch));
    Line(text, path, kTriangleReduction, YesNo(convert.ApplyTriangleReduction));
    Line(text, path, kUnify, YesNo(convert.ApplyUnify));
}

void AppendSelectionAngleText(CString& text, const CString& selection, const SupportSelectionParameters& s)
{
    // The section is used for a single line, so its path is built in place instead of being kept
    // in a variable.
    Line(text, Section(selection, kSelectionAngle), kAngle, Angle(s.SelectionAngle));
}

void AppendRejectionText(CString& text, const CString& selection, const SupportSelectionParameters& s)
{
    const CString path = Section(selection, kRejection);
    Line(text, path, kRejection, Area(s.MaximumAreaForRejection));
    // The yes/no here is derived from a number: a stored value below the tiny threshold, zero
    // included, reads yes, and for example 0.5 reads no. Comparing with a threshold rather than
    // with zero keeps rounding residue from flipping the answer.
    Line(text, path, kSelfSupporting, YesNo(s.MinimumSelfSupportForRejection < 1.1920929e-7f));
    Line(text, path, 1853, Length(s.SharpEdgeFilter));
    // The same caption is written twice on purpose of content: first whether the limit is on, then
    // its length. The length is written even when the limit is off, so the number of lines does
    // not depend on the settings.
    Line(text, path, 1854, YesNo(s.MaximalSupportHeightEnabled));
    Line(text, path, 1854, Length(s.MaximalSupportHeight));
    Line(text, path, 1855, YesNo(s.AutomergeSurfaces));
    Line(text, path, 1856, YesNo(s.PlatformSupportOnly));
    // The stored value is a zero-based index into the list, so 0 shows text 1858 and 3 shows 1861;
    // a value outside 0 to 3 shows the unknown text. The order of the list is therefore part of
    // the data format.
    Line(text, path, 1857, Choice(s.PlatformSupportType, {1858, 1859, 1860, 1861}));
}

void AppendSelectionText(CString& text, const CString& block, const SupportSelectionParameters& s)
{
    // The path built here is the parent of both the angle and the rejection sections, which add
    // their own captions to it.
    const CString path = Section(block, kSelection);
    AppendSelectionAngleText(text, path, s);
    AppendRejectionText(text, path, s);
}

void AppendMethodText(CString& text, const CString& types, const MSupportGlobal& support)
{
    const CString path = Section(types, 1835);
    // Values 0 to 4 pick texts 1827 to 1831 in that order; anything else shows the unknown text.
    Line(text, path, 1834, Choice(support.SupportMethod, {1827, 1828, 1829, 1830, 1831}));
    const SupportSelectionParameters& s = support.selection;
    const CString flags = Section(path, 1828);
    const bool values[] = {s.Point, s.PointSpecial, s.Line, s.LineSpecial, s.Block,
                           s.Contour, s.Web, s.Gusset, s.Combi};
    UINT caption = 1804;
    for (bool value : values)
        Line(text, flags, caption++, YesNo(value));
}

void AppendPointAreaText(CString& text, const CString& types, const SupportSelectionParameters& s)
{
    Line(text, Section(types, 1862), 1863, Area(s.MaximumAreaForPointSupport));
}

void AppendLineSlendernessText(CString& text, const CString& types, const SupportSelectionParameters& s)
{
    const CString path = Section(types, 1864);
    CString slenderness;
    // The language text is used as a format only if it holds exactly one floating-point
    // conversion; otherwise "%.3f" stands in, so 2.5 reads "2.500". The value is widened to double
    // explicitly to match what these conversions read. The temporary string behind GetString lives
    // until the Format call has finished.
    slenderness.Format(FormatTextOrDefault(1866, L"fFeEgGaA", L"%.3f").GetString(),
                       double(s.MinimalSlendernessForLineSupport));
    Line(text, path, 1865, slenderness);
    Line(text, path, 1867, Length(s.MaximalWidthLineSupport));
}

void AppendTresholdText(CString& text, const CString& types, const SupportSelectionParameters& s)
{
    const CString path = Section(types, 1868);
    // Each threshold takes two lines with one caption, the switch and then the length, and the
    // length appears whether or not the switch is on.
    Line(text, path, 1869, YesNo(s.PointTresholdEnabled));
    Line(text, path, 1869, Length(s.PointTreshold));
    Line(text, path, 1870, YesNo(s.NoneTresholdEnabled));
    Line(text, path, 1870, Length(s.NoneTreshold));
}

void AppendGussetSelectionText(CString& text, const CString& types, const MSupportGlobal& support)
{
    const CString path = Section(types, 1871);
    Line(text, path, 1872, Length(support.selection.MinimalGussetSurfaceHeight));
    // This flag is kept with the gusset build parameters while its two neighbours are selection
    // parameters, which is why the function receives the whole support object and not just the
    // selection part.
    Line(text, path, 1873, YesNo(support.build.gusset.RemoteWalls));
    Line(text, path, 1874, Length(support.selection.MaximalGussetWallDistance));
}

void AppendSupportTypesText(CString& text, const CString& block, const MSupportGlobal& support)
{
    // The five calls below hang their sections under this one path; only the first and the last
    // need more than the selection parameters.
    const CString path = Section(block, 1826);
    AppendMethodText(text, path, support);
    AppendPointAreaText(text, path, support.selection);
    AppendLineSlendernessText(text, path, support.selection);
    AppendTresholdText(text, path, support.selection);
    AppendGussetSelectionText(text, path, support);
}

void AppendGeneralSupportText(CString& text, const CString& indent, const MSupportGlobal& support)
{
    // Conversion, selection and support types are three sibling sections of this block, each fed
    // with the narrowest part of the parameters it needs.
    const CString block = Section(indent, 1825);
    AppendConvertFormatText(text, block, support.convert);
    AppendSelectionText(text, block, support.selection);
    AppendSupportTypesText(text, block, support);
}

// ------------------------------------------------------------------ common block

void AppendRadiusText(CString& text, const CString& block, const SupportRadiusParameters& r)
{
    const CString path = Section(block, 1897);
    const CString border = Section(path, 1573);
    Line(text, border, 1901, YesNo(r.BorderIn));
    Line(text, border, 1902, YesNo(r.InternalEnabled));
    Line(text, border, 1903, YesNo(r.BorderOut));
    // Writes the four measures every radius group has: reach, height, spacing and minimum height,
    // in that order. Values are matched to captions by position, and the caption pointer is not
    // checked against the end of its array, so a list passed in must not hold more than four
    // values.
    const auto group = [&](const CString& at, std::initializer_list<int32_t> values) {
        const UINT captions[] = {1904, 1906, 1907, 1908};
        const UINT* caption = captions;
        for (int32_t value : values)
            Line(text, at, *caption++, Length(value));
    };
    // The border and internal measures go one level deeper than the three switches above, each in
    // a section of its own.
    group(Section(border, 2186), {r.BorderReach, r.BorderHeight, r.BorderSpacing, r.BorderMinimumHeight});
    group(Section(border, 1902), {r.InternalReach, r.InternalHeight, r.InternalSpacing, r.InternalMinimumHeight});
    const CString broaden = Section(path, 1574);
    Line(text, broaden, 1888, Length(r.BroadenSmallerThan));
    // Unlike the border groups, these four lines get no section of their own and sit beside the
    // size limit written just before.
    group(broaden, {r.BroadenReach, r.BroadenHeight, r.BroadenSpacing, r.BroadenMinimumHeight});
}

void AppendCommonSupportText(CString& text, const CString& indent, const MSupportGlobal& support)
{
    const SupportBuildParameters& b = support.build;
    const SupportSurfaceOffsetParameters& offset = b.surfaceOffset;
    const CString block = Section(indent, 1875);
    // Section and line share a caption here, so that caption appears twice in a row in the path,
    // once before "->" and once before the tab. The same pattern recurs wherever a section is
    // named after its main parameter.
    Line(text, Section(block, 1876), 1876, Length(b.block.Offset));
    const CString surface = Section(block, 1877);
    Line(text, surface, 1879, Length(offset.UpperOffset));
    Line(text, surface, 1880, Length(offset.LowerOffset));
    const CString wall = Section(block, 1883);
    Line(text, wall, 1883, Length(offset.WallOffset));
    Line(text, wall, 1884, Length(offset.NoSupportOffsetTreshold));
    Line(text, Section(block, 1885), 1885, Length(offset.VerticalWallOffset));
    const CString lowest = Section(block, 1887);
    Line(text, lowest, 1887, YesNo(b.lowestLine.Enable));
    Line(text, lowest, 1888, Length(b.lowestLine.FilterLength));
    const CString minima = Section(block, 1889);
    // LocalMinima is a bit mask, and bits 0, 1 and 2 go with captions 1890, 1891 and 1892. A
    // stored 5 is binary 101 and reads yes, no, yes. Higher bits are ignored.
    for (UINT bit = 0; bit < 3; ++bit)
        Line(text, minima, 1890 + bit, YesNo((b.localMinima.LocalMinima >> bit) & 1u));
    const CString platform = Section(block, 1893);
    // These two values come from the selection parameters, although the rest of this block is read
    // from the build parameters.
    Line(text, platform, 1893, YesNo(support.selection.TeethAtPlatform));
    Line(text, platform, 1894, Length(support.selection.SolidHeight));
    Line(text, Section(block, 1895), 1896, YesNo(b.teethSynchronization.TeethSynchronization));
    AppendRadiusText(text, block, b.radius);
    Line(text, Section(block, 1909), 1854, Length(b.reinforcementLine.Height));
    Line(text, Section(block, 1910), 1911, Length(b.common.FilterShortSegments));
    Line(text, Section(block, 1912), 1913, YesNo(b.solidBorder.DrawSolidBorders));
    const CString specified = Section(block, 2135);
    // The flag is turned into an index: off shows 2137, on shows 2138. Text 2138 is also the
    // caption of the section below that holds the hang length, so a reader can match the choice to
    // its value.
    Line(text, specified, 1898, Choice(b.common.UseHangLength ? 1 : 0, {2137, 2138}));
    Line(text, Section(specified, 2138), 1930, Length(b.common.HangLength));
    const CString thickness = Section(block, 2143);
    // The three thicknesses that follow are written whether or not the switch is on.
    Line(text, thickness, 1981, YesNo(b.thickness.ThicknessEnabled));
    Line(text, thickness, kUpper, Length(b.thickness.UpperTeethAreaThickness));
    Line(text, thickness, 1806, Length(b.thickness.MiddleAreaThickness));
    Line(text, thickness, kLower, Length(b.thickness.LowerTeethAreaThickness));
}

// ------------------------------------------------------------------ volume and cone blocks

void AppendVolumeSupportText(CString& text, const CString& indent, const MSupportGlobal& support)
{
    const MSupportVolume& volume = support.volume;
    const CString block = Section(indent, 1829);
    const CString plate = Section(block, kBasePlate);
    Line(text, plate, kBasePlate, YesNo(volume.BasePlate));
    Line(text, plate, 1906, Length(volume.BasePlateHeight));
    // Index 0 shows text 2020 and index 1 shows 2024. The same two texts head the sections below,
    // one with the absolute limits and one with the offset, and both sections are written
    // whichever is chosen.
    Line(text, plate, 2023, Choice(volume.BasePlateauSize, {2020, 2024}));
    const CString absolute = Section(block, 2020);
    const CString x = Section(absolute, L"X");
    Line(text, x, kMinimum, Length(volume.BasePlateXMin));
    Line(text, x, kMaximum, Length(volume.BasePlateXMax));
    const CString y = Section(absolute, L"Y");
    Line(text, y, kMinimum, Length(volume.BasePlateYMin));
    Line(text, y, kMaximum, Length(volume.BasePlateYMax));
    Line(text, Section(block, 2024), kPlateOffset, Length(volume.BasePlateOffset));
    // Only 0 gives text 2029; every other stored direction reads as inside, so this line has no
    // unknown case.
    Line(text, Section(block, 2026), 2027, Text(support.build.volumeOffset.Direction == 0 ? 2029 : kInside));
    // Fragmentation is kept with the build parameters, not in the volume object the lines above
    // read from.
    const SupportVolumeFragmentationParameters& f = support.build.volumeFragmentation;
    const CString fragments = Section(block, 1990);
    Line(text, fragments, 1990, YesNo(f.Fragmentate));
    Line(text, fragments, 1991, Length(f.DistanceX));
    Line(text, fragments, 1992, Length(f.DistanceY));
    Line(text, fragments, 2031, Length(f.GapWidth));
    Line(text, fragments, kRotation, Angle(f.RotationAngle));
}

void AppendConeSupportText(CString& text, const CString& indent, const SupportConeParameters& cone)
{
    const CString block = Section(indent, 1830);
    const CString shape = Section(block, 1830);
    Line(text, shape, 2033, FloatLength(cone.RadiusTop));
    // Names which of two parameters defines the cone: 0 shows the bottom radius caption, 1 the
    // angle caption. Both values are written right after, under those same captions, whatever the
    // choice.
    Line(text, shape, 1950, Choice(cone.RadiusBottomCheck, {kBottomRadius, 1929}));
    Line(text, shape, kBottomRadius, FloatLength(cone.RadiusBottom));
    Line(text, shape, 1929, Angle(cone.Angle));
    Line(text, shape, kSpacingX, FloatLength(cone.XSpacing));
    Line(text, shape, kSpacingY, FloatLength(cone.YSpacing));
    Line(text, shape, 2037, YesNo(cone.LocalMinimaCheck));
    const CString lowest = Section(block, 1886);
    Line(text, lowest, 1887, YesNo(cone.LowestLineEnabled));
    Line(text, lowest, 2039, Length(cone.LowestLineInterval));
    Line(text, lowest, 1888, Length(cone.LowestLineFilterLength));
    Line(text, Section(block, 2124), 2124, Text(cone.PreviewNeeded ? 2184 : 2185));
}

// ------------------------------------------------------------------ support-type blocks

template <class Traits>
void AppendTeeth(CString& text, const CString& block, UINT caption, const MSAXMachine& machine,
                 UINT offsetCaption, bool withUpper, const SupportToothParameters& tooth)
{
    // The new object is handed over to AppendTeethText, which deletes it; it must not be kept or
    // freed here. The profile lines read the teeth through the traits while the offset lines read
    // the tooth argument, so Traits and tooth have to name the same tooth set. The upper-tooth
    // switch is likewise passed only to the offsets, as the profile part asks the traits.
    AppendTeethText(text, block, caption, new Traits, machine);
    AppendTeethOffsetText(text, block, offsetCaption, withUpper, tooth);
}

void AppendAdvancedGussetSupportText(CString& text, const CString& indent, const MSAXMachine& machine)
{
    // This block draws on three groups of the build parameters: angulation, gap and the advanced
    // gusset itself.
    const SupportBuildParameters& b = machine.GetSupport().build;
    const SupportAdvancedGussetParameters& g = b.advancedGusset;
    const CString block = Section(indent, kAdvancedGusset);
    const CString angulated = Section(block, 1914);
    Line(text, angulated, 1919, YesNo(b.angulation.Enabled));
    const CString ends = Section(angulated, 1922);
    Line(text, ends, 1920, Length(b.angulation.Top));
    Line(text, ends, 1921, Length(b.angulation.Bottom));
    const CString shift = Section(angulated, 1923);
    Line(text, shift, CString(L"X"), Length(b.angulation.ShiftX));
    Line(text, shift, CString(L"Y"), Length(b.angulation.ShiftY));
    const CString draft = Section(Section(block, 1915), 1923);
    // The axis letter is put in front of the language text, so X and Y share one translated
    // caption and need no separate ids.
    Line(text, draft, L"X " + Text(1924), Length(b.angulation.DraftX));
    Line(text, draft, L"Y " + Text(1924), Length(b.angulation.DraftY));
    const CString gap = Section(block, 1916);
    Line(text, gap, 1925, YesNo(b.gap.Enabled));
    Line(text, gap, kUpper, Length(b.gap.UpperGap));
    Line(text, gap, kLower, Length(b.gap.LowerGap));
    Line(text, gap, 1901, Length(b.gap.InnerGap));
    Line(text, gap, 1926, Length(b.gap.Variance));
    const CString shape = Section(block, 1917);
    Line(text, shape, 1928, Length(g.Interval));
    Line(text, shape, 1929, Angle(g.AngulationAngle));
    Line(text, shape, 1930, Length(g.Length));
    Line(text, shape, 1931, Length(g.Notch));
    Line(text, shape, 1920, Length(g.AngulationTop));
    Line(text, shape, L"XY " + Text(1929), Angle(g.Angle));
    Line(text, shape, 1932, YesNo(g.TrimEnabled));
    const CString reinforcement = Section(block, 1918);
    Line(text, reinforcement, 1927, YesNo(g.Reinforced));
    Line(text, reinforcement, 1933, Length(g.ReinforcementZMinimum));
    // Written as a plain number without unit or conversion, like the span below, although the same
    // caption stands for a length in the shape section above.
    Line(text, reinforcement, 1928, Whole(g.ReinforcementInterval));
    Line(text, reinforcement, 1934, Whole(g.ReinforcementSpan));
    AppendTeeth<SupportParametersTeethTraitsAdvancedGusset>(text, block, 1814, machine, 1816, true, g.tooth);
}

void AppendPointSupportText(CString& text, const CString& indent, const MSAXMachine& machine)
{
    const MSupportGlobal& support = machine.GetSupport();
    const SupportPointParameters& p = support.build.point;
    const CString block = Section(indent, 1943);
    const CString contact = Section(block, 1944);
    Line(text, contact, 1945, Length(p.Length));
    Line(text, contact, 1946, Length(p.ContactLength));
    Line(text, contact, 1947, Area(p.Surface));
    // Shows the caption of the parameter in force, 1929 for the angle or 1949 for the edge. The
    // next two lines give both values under those captions, so the one not in use is still in the
    // report.
    Line(text, contact, 1950, Text(p.ContactAngleEnabled ? 1929 : 1949));
    Line(text, contact, 1929, Angle(p.ContactAngle));
    Line(text, contact, 1949, Length(p.ContactEdge));
    const CString sunken = Section(block, 1951);
    // There is no stored switch for this; it is derived from the count. Zero ribs read as no, and
    // three read as yes followed by 3.
    Line(text, sunken, 1952, YesNo(p.NumberOfSunkenRibs > 0));
    Line(text, sunken, 1953, Whole(p.NumberOfSunkenRibs));
    Line(text, sunken, 1954, Length(p.SunkenDistance));
    // Point supports pass false for the upper teeth, so the offset section holds lower values
    // only.
    AppendTeeth<SupportParametersTeethTraitsPoint>(text, block, 1813, machine, 1815, false, p.tooth);
    AppendReinforcementText(text, block, p.Reinforced, support.selection.MinimalReinforcementHeightPoint, true);
    Line(text, Section(block, 1957), 1957, Whole(p.NumberOfRibs));
}

void AppendPerforationText(CString& text, const CString& holder, const SupportPerforationParameters& p)
{
    const CString path = Section(holder, 1966);
    Line(text, path, 1966, YesNo(p.On));
    // Shape 0 shows the text of the diamond section and shape 1 that of the rectangular section.
    // Both sections are written for either shape.
    Line(text, path, 1898, Choice(p.Shape, {36931, 36932}));
    const CString diamond = Section(path, 36931);
    Line(text, diamond, 1967, Length(p.diamond.BeamThickness));
    Line(text, diamond, 1929, Angle(p.diamond.Angle));
    Line(text, diamond, 1906, Length(p.diamond.BeamHeight));
    Line(text, diamond, 1968, Length(p.SolidHeight));
    const CString rectangular = Section(path, 36932);
    Line(text, rectangular, 1969, Length(p.rectangular.Width));
    Line(text, rectangular, 1928, Length(p.rectangular.Interval));
    Line(text, rectangular, 1906, Length(p.rectangular.Height));
    // The same stored solid height appears in both shape sections, because it does not belong to
    // either shape alone.
    Line(text, rectangular, 1968, Length(p.SolidHeight));
    Line(text, rectangular, 1970, YesNo(p.rectangular.FullOrNumber == 1));
    Line(text, rectangular, 1971, Whole(p.rectangular.Number));
    Line(text, rectangular, 1972, YesNo(p.rectangular.ExtendHatching));
}

void AppendLineSupportText(CString& text, const CString& indent, const MSAXMachine& machine, bool special)
{
    const MSupportGlobal& support = machine.GetSupport();
    // Binds a reference to one of two parameter sets of the same type, without a copy, so
    // everything below reads from the chosen set.
    const SupportLineParameters& l = special ? support.build.specialLine : support.build.line;
    const CString block = Section(indent, special ? 1807 : 1806);
    const CString rib = Section(block, 1958);
    Line(text, rib, 1945, Length(l.RibLength));
    Line(text, rib, 1946, Length(l.Length));
    const CString interval = Section(block, 1959);
    Line(text, interval, 1959, Length(l.Interval));
    // Two sync values count as switched on; the next line tells which one it is.
    Line(text, interval, 1960, YesNo(l.Sync == SupportLineParameters::On || l.Sync == SupportLineParameters::Between));
    // Uses its own fallback text, 1833, instead of the general unknown text when the value is
    // outside 0 to 2.
    Line(text, interval, 1961, Choice(l.Sync, {2125, 1962, 1963}, kUnknownSync));
    const CString sunken = Section(block, 1964);
    Line(text, sunken, 1965, YesNo(l.CrossLineSunkenEnabled));
    Line(text, sunken, 1954, Length(l.CrossLineSunkenDistance));
    AppendPerforationText(text, block, l.perforation);
    // Traits are template arguments and cannot be picked at run time, hence the two branches with
    // the same captions. The branch has to agree with the set bound to l above: the traits look
    // the teeth up in the machine on their own, so a mismatch would print the profile of one line
    // type and the offsets of the other.
    if (special) {
        AppendTeeth<SupportParametersTeethTraitsLineSpecial>(text, block, 1813, machine, 1815, true, l.tooth);
        AppendTeeth<SupportParametersTeethTraitsLineSpecialCrossLine>(text, block, 1817, machine, 1818, true,
                                                                      l.crossLineTooth);
    } else {
        AppendTeeth<SupportParametersTeethTraitsLine>(text, block, 1813, machine, 1815, true, l.tooth);
        AppendTeeth<SupportParametersTeethTraitsLineCrossLine>(text, block, 1817, machine, 1818, true,
                                                               l.crossLineTooth);
    }
    // Special lines report whether they are reinforced but leave out the minimum height, so the
    // height passed here goes unused for them.
    AppendReinforcementText(text, block, l.Reinforced, support.selection.MinimalReinforcementHeightLine, !special);
}

void AppendWebSupportText(CString& text, const CString& indent, const MSAXMachine& machine)
{
    const SupportWebParameters& w = machine.GetSupport().build.web;
    const CString block = Section(indent, 1974);
    const CString ribs = Section(block, 1974);
    Line(text, ribs, 1957, Whole(w.NumberOfRibs));
    Line(text, ribs, 1975, YesNo(w.Automatic));
    // Captioned as a radius: the platform's diameter caption would misname it.
    Line(text, ribs, kRadius, Length(w.Radius));
    Line(text, Section(block, 1977), 1977, Length(w.Hatching));
    AppendTeeth<SupportParametersTeethTraitsWeb>(text, block, 1813, machine, 1815, true, w.tooth);
}

// Conditions 0 and 1 compare areas (mm²), 2 and 3 lengths (mm); the stored number is in
// millimetres whatever unit the user reads.
CString HatchingDimension(const SupportHatchingConditionParameters& condition)
{
    // Any other stored condition is treated as a length, including a value outside 0 to 3, for
    // which the condition line itself shows the unknown text.
    const bool area = condition.Condition == 0 || condition.Condition == 1;
    const MUserUnit& unit = MUserUnit::GetInstance();
    double value = unit.ConvertFromMmToUI(double(condition.Dimension));
    // An area needs the length factor once for each dimension, so the conversion runs a second
    // time. With inches as user unit, 645.16 mm² becomes 25.4 after the first pass and 1 after the
    // second.
    if (area)
        value = unit.ConvertFromMmToUI(value);
    CString shown = FormatUnitValueText(value);
    // The square sign is added after the unit text, since the formatter only knows plain lengths.
    if (area)
        shown += L'\u00B2';
    return shown;
}

void AppendBlockHatchingText(CString& text, const CString& block, const SupportBlockParameters& b)
{
    const CString path = Section(block, 1977);
    // The text must hold exactly one integer conversion to match the int passed in the loop,
    // otherwise the fixed English format stands in. It does not change between conditions, so it
    // is fetched once.
    const CString caption = FormatTextOrDefault(1979, L"diu", L"Condition %d");
    // Counts from 1 because k is shown to the reader; the array is indexed with k - 1, so the
    // first condition is element 0.
    for (int k = 1; k <= SupportBlockParameters::kConditions; ++k) {
        const SupportHatchingConditionParameters& condition = b.hatchingConditions[k - 1];
        CString item;
        item.Format(caption.GetString(), k);
        // The formatted caption is turned into a path in place, so from here on item is the
        // section of this condition and no longer its bare name.
        ExtendReportPath(item, path);
        Line(text, item, 1981, YesNo(condition.Enabled));
        Line(text, item, 1980, Choice(condition.Condition, {34332, 34333, 34336, 34344}));
        Line(text, item, 1983, HatchingDimension(condition));
        Line(text, item, 1984, Length(condition.HatchingX));
        Line(text, item, 1985, Length(condition.HatchingY));
    }
    // Holds the hatching distances stored outside the conditions, in a section beside them.
    const CString otherwise = Section(path, 1982);
    Line(text, otherwise, 1984, Length(b.XHatching));
    Line(text, otherwise, 1985, Length(b.YHatching));
    Line(text, path, kRotation, Angle(b.HatchOrientation));
}

void AppendBlockSupportText(CString& text, const CString& indent, const MSAXMachine& machine)
{
    const SupportBlockParameters& b = machine.GetSupport().build.block;
    const CString block = Section(indent, 1978);
    AppendBlockHatchingText(text, block, b);
    AppendTeeth<SupportParametersTeethTraitsBlockHatching>(text, block, 1819, machine, 1820, true, b.tooth);
    const CString position = Section(block, 1986);
    // Zero-based choice among three positions, read from the hatching teeth and not from the
    // border teeth.
    Line(text, position, 1898, Choice(b.tooth.Position, {1987, 1988, 1989}));
    Line(text, position, 1973, YesNo(b.tooth.FullTooth));
    const CString fragment = Section(block, 1990);
    Line(text, fragment, 1990, YesNo(b.Fragment));
    Line(text, fragment, 1991, Length(b.FragmentX));
    Line(text, fragment, 1992, Length(b.FragmentY));
    Line(text, fragment, 2031, Length(b.FragmentSize));
    Line(text, fragment, 1993, YesNo(b.FragmentBorders));
    const CString clearance = Section(block, 1994);
    Line(text, clearance, 1995, YesNo(b.BorderClearance));
    Line(text, clearance, 1996, Length(b.BorderClearanceOffset));
    Line(text, clearance, 1997, Angle(b.BorderTresholdAngle));
    Line(text, Section(block, 1998), 1999, YesNo(b.Border));
    // The border teeth are a second, separate tooth set of the block. Here the offset caption has
    // the lower number of the pair, 1821 against 1822, unlike the hatching teeth with 1819 and
    // 1820.
    AppendTeeth<SupportParametersTeethTraitsBlockBorder>(text, block, 1822, machine, 1821, true, b.toothBorder);
    AppendPerforationText(text, block, b.perforation);
    const CString unperforated = Section(block, 2000);
    Line(text, unperforated, 2001, YesNo(b.UnperforatedBorder));
    // Derived from the length on the next line: an offset of 0 reads as no, any other value as
    // yes.
    Line(text, unperforated, 2002, YesNo(b.UnperforatedOffset != 0));
    Line(text, unperforated, 2003, Length(b.UnperforatedOffset));
    const SupportGussetBorderParameters& g = b.gussetBorder;
    const CString gusset = Section(block, 2004);
    Line(text, gusset, 2004, YesNo(g.GussetBorder));
    Line(text, gusset, 1930, Length(g.GussetBorderLength));
    Line(text, gusset, 1928, Length(g.GussetBorderInterval));
    Line(text, gusset, 1931, Length(g.GussetBorderNotch));
    Line(text, gusset, 1929, Angle(g.GussetBorderAngle));
}

void AppendContourSupportText(CString& text, const CString& indent, const MSAXMachine& machine)
{
    const SupportContourParameters& c = machine.GetSupport().build.contour;
    const CString block = Section(indent, 1809);
    Line(text, Section(block, 1809), 1809, Length(c.HatchOffset));
    // The contour has one tooth set, written with both upper and lower offsets like most of the
    // block types.
    AppendTeeth<SupportParametersTeethTraitsContour>(text, block, 1813, machine, 1815, true, c.tooth);
}

void AppendGussetSupportText(CString& text, const CString& indent, const MSAXMachine& machine)
{
    const SupportGussetParameters& g = machine.GetSupport().build.gusset;
    const CString block = Section(indent, 1811);
    const CString shape = Section(block, 1811);
    Line(text, shape, kMaximumLength, Length(g.MaxLength));
    Line(text, shape, 2012, Length(g.MinLength));
    Line(text, shape, 2013, YesNo(g.Automatic));
    Line(text, shape, 1931, Length(g.NotchDistance));
    Line(text, shape, 1929, Angle(g.Angle));
    const CString interval = Section(block, 1928);
    Line(text, interval, kGussetInterval, Length(g.Interval));
    Line(text, interval, kReinforceCorners, YesNo(g.ReinforceCorners));
    AppendTeeth<SupportParametersTeethTraitsGusset>(text, block, 1813, machine, 1815, true, g.tooth);
}

void AppendCombinedSupportText(CString& text, const CString& indent, const SupportCombinedParameters& c)
{
    const CString block = Section(indent, 1812);
    const CString path = Section(block, 1812);
    Line(text, path, 1808, YesNo(c.BlockOn));
    Line(text, path, 1806, YesNo(c.LineOn));
    Line(text, path, 1811, YesNo(c.GussetOn));
    // The preferred type is shown by the same caption as its switch above, 1808 for block or 1806
    // for line. It is written even if that type is switched off.
    Line(text, path, 2017, Text(c.PreferBlock ? 1808 : 1806));
}

void AppendProfile(CString& text, const CString& path, int32_t height, int32_t top, int32_t base, int32_t interval)
{
    // Keep the argument order in step with the captions: four whole numbers of one type follow
    // each other, so a swapped pair compiles and simply shows up under the wrong caption.
    Line(text, path, 1906, Length(height));
    Line(text, path, 1938, Length(top));
    Line(text, path, 1939, Length(base));
    Line(text, path, 1940, Length(interval));
}

} // namespace

// ------------------------------------------------------------------ traits

const SupportBuildParameters& SupportParametersTeethTraits::BuildParameters() const
{
    // Follows the machine pointer set by Bind, so Bind has to come first. The result is a
    // reference into the machine's own parameters and is good only as long as the machine lives.
    return m_machine->GetSupport().build;
}

// The accessors from here on each return one tooth set by reference. Each must name the member
// that its AppendTeeth call passes as tooth argument, or the profile and offset sections would
// describe different teeth.
const SupportToothParameters& SupportParametersTeethTraitsPoint::GetToothParameters() const
{
    return BuildParameters().point.tooth;
}
const SupportToothParameters& SupportParametersTeethTraitsLine::GetToothParameters() const
{
    return BuildParameters().line.tooth;
}
// Cross-line teeth are stored beside the line's own teeth in the same parameter set, so only the
// last member differs from the accessor above.
const SupportToothParameters& SupportParametersTeethTraitsLineCrossLine::GetToothParameters() const
{
    return BuildParameters().line.crossLineTooth;
}
const SupportToothParameters& SupportParametersTeethTraitsLineSpecial::GetToothParameters() const
{
    return BuildParameters().specialLine.tooth;
}
const SupportToothParameters& SupportParametersTeethTraitsLineSpecialCrossLine::GetToothParameters() const
{
    return BuildParameters().specialLine.crossLineTooth;
}
const SupportToothParameters& SupportParametersTeethTraitsWeb::GetToothParameters() const
{
    return BuildParameters().web.tooth;
}
const SupportToothParameters& SupportParametersTeethTraitsBlockHatching::GetToothParameters() const
{
    return BuildParameters().block.tooth;
}
// The block has two tooth sets, and this one belongs to its border.
const SupportToothParameters& SupportParametersTeethTraitsBlockBorder::GetToothParameters() const
{
    return BuildParameters().block.toothBorder;
}
const SupportToothParameters& SupportParametersTeethTraitsContour::GetToothParameters() const
{
    return BuildParameters().contour.tooth;
}
const SupportToothParameters& SupportParametersTeethTraitsGusset::GetToothParameters() const
{
    return BuildParameters().gusset.tooth;
}
const SupportToothParameters& SupportParametersTeethTraitsAdvancedGusset::GetToothParameters() const
{
    return BuildParameters().advancedGusset.tooth;
}

// ------------------------------------------------------------------ shared tooth lines

void AppendTeethText(CString& text, const CString& blockPath, UINT caption,
                     SupportParametersTeethTraits* traits, const MSAXMachine& machine)
{
    // Takes ownership before anything else, so the traits are deleted on every way out, whether by
    // the end of the function, an early return or an exception.
    const std::unique_ptr<SupportParametersTeethTraits> owned(traits);
    // Without traits there is no tooth set to read, and the text stays as it was, with no empty
    // section.
    if (!owned)
        return;
    // Must run before GetToothParameters, which reaches the tooth set through the bound machine.
    owned->Bind(&machine);
    const SupportToothParameters& t = owned->GetToothParameters();
    const bool upper = owned->HasUpperTeeth();
    const CString path = Section(blockPath, caption);
    // Supports without upper teeth skip the upper switch, the upper profile and the same-as-upper
    // line, while the lower switch and profile are always written.
    if (upper)
        Line(text, path, kUpper, YesNo(t.UpperOn));
    Line(text, path, kLower, YesNo(t.LowerOn));
    if (upper)
        AppendProfile(text, Section(path, kUpper), t.UpperHeight, t.UpperTopLength, t.UpperBaseLength,
                      t.UpperBaseInterval);
    // With this flag set, the lower section repeats the upper numbers and the stored lower ones do
    // not appear. For an upper height of 500 and a lower height of 300, both height lines are
    // formatted from 500.
    if (t.SameAsUpper)
        AppendProfile(text, Section(path, kLower), t.UpperHeight, t.UpperTopLength, t.UpperBaseLength,
                      t.UpperBaseInterval);
    else
        AppendProfile(text, Section(path, kLower), t.LowerHeight, t.LowerTopLength, t.LowerBaseLength,
                      t.LowerBaseInterval);
    if (upper)
        Line(text, path, 1936, YesNo(t.SameAsUpper));
    // The traits decide whether this line belongs to the support type; the value itself comes from
    // the tooth set.
    if (owned->ShowsFullTooth())
        Line(text, path, 1973, YesNo(t.FullTooth));
}

void AppendTeethOffsetText(CString& text, const CString& blockPath, UINT caption, bool withUpper,
                           const SupportToothParameters& tooth)
{
    // Writes the on/off switches a second time, under the offset caption, followed by a waist
    // section and a shift section.
    const CString path = Section(blockPath, caption);
    if (withUpper)
        Line(text, path, kUpper, YesNo(tooth.UpperOn));
    Line(text, path, kLower, YesNo(tooth.LowerOn));
    const CString waist = Section(path, 1941);
    if (withUpper)
        Line(text, waist, kUpper, Length(tooth.UpperWaistOffset));
    // The lower waist offset and the lower shift below are written as stored, without looking at
    // SameAsUpper as the profile does.
    Line(text, waist, kLower, Length(tooth.LowerWaistOffset));
    const CString shift = Section(path, 1942);
    if (withUpper)
        Line(text, shift, kUpper, Length(tooth.UpperZShift));
    Line(text, shift, kLower, Length(tooth.LowerZShift));
    if (withUpper)
        Line(text, path, 1936, YesNo(tooth.SameAsUpper));
}

void AppendReinforcementText(CString& text, const CString& blockPath, bool reinforced, int32_t height,
                             bool withHeight)
{
    // The section and its first line share one caption. When withHeight is false the height
    // argument is ignored and the section has just that line.
    const CString path = Section(blockPath, 1927);
    Line(text, path, 1927, YesNo(reinforced));
    if (withHeight)
        Line(text, path, 1956, Length(height));
}

// ------------------------------------------------------------------ the whole text

bool BuildMachineSupportText(CString& text, const MSAXMachine* machine)
{
    // A missing machine is a normal result, not an error: the text is replaced by the message
    // alone, with no title or line end, and the function still returns true. Callers cannot tell
    // the two cases apart by the return value.
    if (!machine) {
        text = Text(kNoMachine);
        return true;
    }
    const MSupportGlobal& support = machine->GetSupport();
    // Assigns rather than appends, so whatever the caller had in the string is dropped. From here
    // on every step only adds to it.
    text = Text(kSupportTitle);
    text += L"\r\n";
    // Every path starts with this tab, which sets the parameter lines in by one step under the
    // title.
    const CString indent(L"\t");
    AppendGeneralSupportText(text, indent, support);
    AppendCommonSupportText(text, indent, support);
    AppendAdvancedGussetSupportText(text, indent, *machine);
    AppendPointSupportText(text, indent, *machine);
    // The same function runs twice, first for normal lines and then for special lines, and the
    // last argument selects the parameters, block caption and traits.
    AppendLineSupportText(text, indent, *machine, false);
    AppendLineSupportText(text, indent, *machine, true);
    AppendWebSupportText(text, indent, *machine);
    AppendBlockSupportText(text, indent, *machine);
    AppendContourSupportText(text, indent, *machine);
    AppendGussetSupportText(text, indent, *machine);
    AppendCombinedSupportText(text, indent, support.build.combined);
    AppendVolumeSupportText(text, indent, support);
    AppendConeSupportText(text, indent, support.build.cone);
    return true;
}

bool BuildMachineSupportText(CString& text, const MachineLayer::IMachine* machine)
{
    // The conditional has the type of a definition pointer, which selects the overload above; a
    // bare nullptr would be ambiguous between the three. A null machine thus ends in the
    // no-machine text.
    return BuildMachineSupportText(text, machine ? &machine->GetMachineDefinition() : nullptr);
}

bool BuildMachineSupportText(CString& text, const CorvanCore::Database* database)
{
    // Both a null database and a database without an active machine arrive as a null machine
    // pointer and give the no-machine text. The machine is looked up on each call, so the report
    // follows the machine active at that moment.
    return BuildMachineSupportText(text, database ? MachineLayer::GetActiveMachine(database) : nullptr);
}

} // namespace SupportGeneration
