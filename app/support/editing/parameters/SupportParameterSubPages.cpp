/*
 * Describes the fields of a SupportBuildParameters as tables of rows and shows each table with one
 * general sub-page class. SupportSubPagesOfPage builds the tables of a page, and
 * AddStandardSupportSubPages wraps each in a CSupportFieldSubPage. The sub-page works on its own
 * copy of the set: LoadFrom fills it, ShowValues formats it into the controls, TakeRow parses a
 * control back, and StoreTo copies just the listed fields to the caller's set. Beside the copy it
 * remembers the text last shown in each number field, so that untouched fields are not parsed
 * again and lose no digits to rounding.
 */
#include "support/editing/parameters/SupportParameterSubPages.h"

#include <cmath>
#include <cstdio>
#include <cwchar>
#include <limits>
#include <utility>

#include "platform/mfc/CWinApp.h"
#include "platform/win/controls/Controls.h"
#include "platform/win/dialogs/Dialog.h"
#include "platform/win/window/Window.h"
#include "support/editing/parameters/SupportParametersManager.h"

namespace {

using Kind = SupportFieldKind;
using Set = SupportBuildParameters;
using Ref = SupportFieldRef;
using Tooth = SupportToothParameters;
using Perforation = SupportPerforationParameters;
using LineBlock = SupportLineParameters;

// Texts of the rows (titles first, then labels).
enum : uint32_t {
    kDegrees = 48701,
    // Titles count up from 48710, so tFragmentation is 48711 and tOptions 48737. A name inserted
    // in the middle shifts the later ones, and with them the texts they look up; a new title
    // belongs at the end, where 12 numbers are left before the labels begin.
    tHatching = 48710, tFragmentation, tBorder, tPerforation, tUpperTeeth, tLowerTeeth, tHatchingLevels, tLine,
    tCrossLines, tPoint, tSunkenRibs, tWeb, tContour, tGusset, tCombination, tFilters, tThickness, tGaps,
    tSurfaceOffsets, tLowestLine, tAngulation, tAdvancedGusset, tOther, tCones, tShell, tLattice, tVolumeOffset,
    tOptions,
    // Labels are shared between tables: lOffset names a different field on the hatching, line,
    // point, web, contour and gusset rows. The same rule holds as for titles, a new label goes
    // last.
    lBorder = 48750, lXHatching, lYHatching, lOffset, lXShift, lYShift, lHatchOrientation, lFragment, lFragmentX,
    lFragmentY, lFragmentSize, lFragmentBorders, lUnperforatedBorder, lUnperforatedOffset, lBorderClearance,
    lClearanceOffset, lUseHatchDistance, lThresholdAngle, lPerforate, lSolidHeight, lMaximumWidth, lBeamThickness,
    lBeamHeight, lAngle, lTeeth, lHeight, lBaseLength, lBaseInterval, lTopLength, lWaistOffset, lZShift, lFullTooth,
    lSameAsUpper, lLevels, lHatchingFactor, lLevelHeight, lInterval, lLength, lRibLength, lAutomatic, lReinforced,
    lSensitivity, lCrossLineTeeth, lSunkenCrossLines, lSunkenDistance, lPointArray, lPointArrayInterval, lRibs,
    lContactLength, lContactAngleOn, lContactAngle, lContactEdge, lSunkenRibs, lFullContact, lRadius, lHatching,
    lHatchOffset, lMaximumLength, lMinimumLength, lNotchDistance, lReinforceCorners, lRemoteWalls, lPreferBlocks,
    lGussets, lLines, lBlocks, lShortSegments, lUseHang, lHangLength, lThicknessOn, lUpperArea, lMiddleArea,
    lLowerArea, lGapsOn, lUpperGap, lLowerGap, lInnerGap, lUniform, lVariance, lUpperOffset, lLowerOffset,
    lWallOffset, lNoSupportThreshold, lVerticalWallOffset, lLowestLineOn, lFilterByLength, lFilterLength,
    lFilterSegments, lSegments, lAngulate, lTop, lBottom, lXAngle, lYAngle, lNotch, lReinforcementInterval,
    lReinforcementSpan, lTrim, lLocalMinima, lReinforcementLine, lSolidBorders, lSynchronizeTeeth, lTopRadius,
    lBottomRadius, lXSpacing, lYSpacing, lCheckLocalMinima, lPreview, lShellOn, lWallThickness, lDetailSize,
    lLatticeOn, lLatticeX, lLatticeY, lLatticeZ, lXYOffset, lFragmentate, lDistanceX, lDistanceY, lGapWidth,
    lRotationAngle,
};

// A field of the set, written as a member path.
#define AT(path) [](Set& p) -> Ref { return &p.path; }
// A field of a block that a function of the set picks.
#define IN(block, member) [block](Set& p) -> Ref { return &block(p).member; }

using ToothOf = Tooth& (*)(Set&);
using PerforationOf = Perforation& (*)(Set&);
using LineOf = LineBlock& (*)(Set&);

// Builds the upper and lower teeth tables for whichever block `tooth` picks, using the identifiers
// `first` and `first` + 1. The lambdas made by IN keep the function pointer by value, so the
// tables stay usable after this call. Callers pass lambdas without captures, since only those
// convert to ToothOf.
std::vector<SupportSubPageSpec> TeethPages(int32_t first, ToothOf tooth)
{
    return {
        {first, tUpperTeeth,
         {{lTeeth, Kind::Flag, IN(tooth, UpperOn)},
          {lHeight, Kind::Length, IN(tooth, UpperHeight)},
          {lBaseLength, Kind::Length, IN(tooth, UpperBaseLength)},
          {lBaseInterval, Kind::Length, IN(tooth, UpperBaseInterval)},
          {lTopLength, Kind::Length, IN(tooth, UpperTopLength)},
          {lWaistOffset, Kind::Length, IN(tooth, UpperWaistOffset)},
          {lZShift, Kind::Length, IN(tooth, UpperZShift)},
          {lFullTooth, Kind::Flag, IN(tooth, FullTooth)}}},
        {first + 1, tLowerTeeth,
         {{lTeeth, Kind::Flag, IN(tooth, LowerOn)},
          {lSameAsUpper, Kind::Flag, IN(tooth, SameAsUpper)},
          {lHeight, Kind::Length, IN(tooth, LowerHeight)},
          {lBaseLength, Kind::Length, IN(tooth, LowerBaseLength)},
          {lBaseInterval, Kind::Length, IN(tooth, LowerBaseInterval)},
          {lTopLength, Kind::Length, IN(tooth, LowerTopLength)},
          {lWaistOffset, Kind::Length, IN(tooth, LowerWaistOffset)},
          {lZShift, Kind::Length, IN(tooth, LowerZShift)}}},
    };
}

// Takes one identifier. The last four rows reach into the nested `diamond` member of the
// perforation block, which works because IN pastes the member path as it is written.
SupportSubPageSpec PerforationPage(int32_t id, PerforationOf perforation)
{
    return {id,
            tPerforation,
            {{lPerforate, Kind::Flag, IN(perforation, On)},
             {lSolidHeight, Kind::Length, IN(perforation, SolidHeight)},
             {lMaximumWidth, Kind::Length, IN(perforation, diamond.MaximumWidth)},
             {lBeamThickness, Kind::Length, IN(perforation, diamond.BeamThickness)},
             {lBeamHeight, Kind::Length, IN(perforation, diamond.BeamHeight)},
             {lAngle, Kind::Angle, IN(perforation, diamond.Angle)}}};
}

// The line page and the special line page show the same rows of their own block.
std::vector<SupportSubPageSpec> LinePages(int32_t first, LineOf line, PerforationOf perforation, ToothOf tooth)
{
    // Uses five identifiers: the line at `first`, the cross lines at + 1, the perforation at + 2,
    // then the two teeth pages at + 3 and + 4.
    std::vector<SupportSubPageSpec> pages{
        {first, tLine,
         {{lInterval, Kind::Length, IN(line, Interval)},
          {lLength, Kind::Length, IN(line, Length)},
          {lRibLength, Kind::Length, IN(line, RibLength)},
          {lOffset, Kind::Length, IN(line, Offset)},
          {lSensitivity, Kind::Plain, IN(line, Sensitivity)},
          {lAutomatic, Kind::Flag, IN(line, Automatic)},
          {lReinforced, Kind::Flag, IN(line, Reinforced)}}},
        {first + 1, tCrossLines,
         {{lCrossLineTeeth, Kind::Flag, IN(line, CrossLineTeeth)},
          {lSunkenCrossLines, Kind::Flag, IN(line, CrossLineSunkenEnabled)},
          {lSunkenDistance, Kind::Length, IN(line, CrossLineSunkenDistance)},
          {lPointArray, Kind::Flag, IN(line, PointArrayEnabled)},
          {lPointArrayInterval, Kind::Length, IN(line, PointArrayInterval)}}},
        PerforationPage(first + 2, perforation),
    };
    // The temporary vector lives until the loop ends, so its elements can be moved out.
    for (SupportSubPageSpec& teeth : TeethPages(first + 3, tooth))
        pages.push_back(std::move(teeth));
    return pages;
}

} // namespace

// Returns the tables of one page in display order, or an empty vector for a number without a case.
std::vector<SupportSubPageSpec> SupportSubPagesOfPage(int32_t pageNumber)
{
    // Sub-page identifiers: the page number times 100 plus the row.
    const int32_t first = pageNumber * 100 + 1;
    std::vector<SupportSubPageSpec> pages;
    // Takes the vector by value, so that a braced list as well as a helper's result can be passed
    // and its elements moved out.
    const auto add = [&pages](std::vector<SupportSubPageSpec> more) {
        for (SupportSubPageSpec& page : more)
            pages.push_back(std::move(page));
    };
    switch (pageNumber) {
    case SupportPageBlock:
        // These five tables occupy the offsets 0 to 4. The offsets are written by hand, so a table
        // added here means moving the teeth pages below.
        add({{first, tHatching,
              {{lBorder, Kind::Flag, AT(block.Border)},
               {lXHatching, Kind::Length, AT(block.XHatching)},
               {lYHatching, Kind::Length, AT(block.YHatching)},
               {lOffset, Kind::Length, AT(block.Offset)},
               {lXShift, Kind::Length, AT(block.XShift)},
               {lYShift, Kind::Length, AT(block.YShift)},
               {lHatchOrientation, Kind::Angle, AT(block.HatchOrientation)}}},
             {first + 1, tFragmentation,
              {{lFragment, Kind::Flag, AT(block.Fragment)},
               {lFragmentX, Kind::Length, AT(block.FragmentX)},
               {lFragmentY, Kind::Length, AT(block.FragmentY)},
               {lFragmentSize, Kind::Length, AT(block.FragmentSize)},
               {lFragmentBorders, Kind::Flag, AT(block.FragmentBorders)}}},
             {first + 2, tBorder,
              {{lUnperforatedBorder, Kind::Flag, AT(block.UnperforatedBorder)},
               {lUnperforatedOffset, Kind::Length, AT(block.UnperforatedOffset)},
               {lBorderClearance, Kind::Flag, AT(block.BorderClearance)},
               {lClearanceOffset, Kind::Length, AT(block.BorderClearanceOffset)},
               {lUseHatchDistance, Kind::Flag, AT(block.BorderUseHatchDistance)},
               {lThresholdAngle, Kind::Angle, AT(block.BorderTresholdAngle)}}},
             PerforationPage(first + 3, [](Set& p) -> Perforation& { return p.block.perforation; }),
             {first + 4, tHatchingLevels,
              {{lLevels, Kind::Plain, AT(block.hatchingLevels.NumberOfLevels)},
               {lHatchingFactor, Kind::Plain, AT(block.hatchingLevels.HatchingFactor)},
               {lLevelHeight, Kind::Length, AT(block.hatchingLevels.LevelHeight)}}}});
        // The teeth follow at the offsets 5 and 6.
        add(TeethPages(first + 5, [](Set& p) -> Tooth& { return p.block.tooth; }));
        break;
    case SupportPageLine:
        // Three accessors are needed because the perforation and the teeth sit in blocks of their
        // own inside the line block.
        add(LinePages(
            first, [](Set& p) -> LineBlock& { return p.line; },
            [](Set& p) -> Perforation& { return p.line.perforation; }, [](Set& p) -> Tooth& { return p.line.tooth; }));
        break;
    case SupportPageLineSpecial:
        // Same rows and labels as the line page, but bound to p.specialLine. The identifiers still
        // differ, as `first` comes from the page number.
        add(LinePages(
            first, [](Set& p) -> LineBlock& { return p.specialLine; },
            [](Set& p) -> Perforation& { return p.specialLine.perforation; },
            [](Set& p) -> Tooth& { return p.specialLine.tooth; }));
        break;
    case SupportPagePoint:
        // Rib counts are Plain: they get no unit and are not converted when the display unit
        // changes.
        add({{first, tPoint,
              {{lRibs, Kind::Plain, AT(point.NumberOfRibs)},
               {lOffset, Kind::Length, AT(point.Offset)},
               {lLength, Kind::Length, AT(point.Length)},
               {lContactLength, Kind::Length, AT(point.ContactLength)},
               {lContactEdge, Kind::Length, AT(point.ContactEdge)},
               {lContactAngleOn, Kind::Flag, AT(point.ContactAngleEnabled)},
               {lContactAngle, Kind::Angle, AT(point.ContactAngle)},
               {lAutomatic, Kind::Flag, AT(point.Automatic)}}},
             {first + 1, tSunkenRibs,
              {{lSunkenRibs, Kind::Plain, AT(point.NumberOfSunkenRibs)},
               {lSunkenDistance, Kind::Length, AT(point.SunkenDistance)},
               {lReinforced, Kind::Flag, AT(point.Reinforced)},
               {lFullContact, Kind::Flag, AT(point.FullContact)}}}});
        // Two tables stand before the teeth, hence the offset 2.
        add(TeethPages(first + 2, [](Set& p) -> Tooth& { return p.point.tooth; }));
        break;
    case SupportPageWeb:
        // lHatching is a length on this page and not a switch, so its row is an edit field with a
        // unit.
        add({{first, tWeb,
              {{lRibs, Kind::Plain, AT(web.NumberOfRibs)},
               {lRadius, Kind::Length, AT(web.Radius)},
               {lOffset, Kind::Length, AT(web.Offset)},
               {lHatching, Kind::Length, AT(web.Hatching)},
               {lAutomatic, Kind::Flag, AT(web.Automatic)}}}});
        add(TeethPages(first + 1, [](Set& p) -> Tooth& { return p.web.tooth; }));
        break;
    case SupportPageContour:
        // The contour has a single table of two offsets, followed by its teeth at the offsets 1
        // and 2.
        add({{first, tContour,
              {{lOffset, Kind::Length, AT(contour.Offset)}, {lHatchOffset, Kind::Length, AT(contour.HatchOffset)}}}});
        add(TeethPages(first + 1, [](Set& p) -> Tooth& { return p.contour.tooth; }));
        break;
    case SupportPageGusset:
        // The gusset's measures and its switches are split over two tables, which puts the teeth
        // at the offsets 2 and 3.
        add({{first, tGusset,
              {{lInterval, Kind::Length, AT(gusset.Interval)},
               {lMaximumLength, Kind::Length, AT(gusset.MaxLength)},
               {lMinimumLength, Kind::Length, AT(gusset.MinLength)},
               {lNotchDistance, Kind::Length, AT(gusset.NotchDistance)},
               {lOffset, Kind::Length, AT(gusset.Offset)},
               {lAngle, Kind::Angle, AT(gusset.Angle)}}},
             {first + 1, tOptions,
              {{lReinforceCorners, Kind::Flag, AT(gusset.ReinforceCorners)},
               {lAutomatic, Kind::Flag, AT(gusset.Automatic)},
               {lRemoteWalls, Kind::Flag, AT(gusset.RemoteWalls)}}}});
        add(TeethPages(first + 2, [](Set& p) -> Tooth& { return p.gusset.tooth; }));
        break;
    case SupportPageCombi:
        // Flags only: the sub-page makes nothing but check boxes, and a unit change has no text to
        // convert here.
        add({{first, tCombination,
              {{lPreferBlocks, Kind::Flag, AT(combined.PreferBlock)},
               {lBlocks, Kind::Flag, AT(combined.BlockOn)},
               {lLines, Kind::Flag, AT(combined.LineOn)},
               {lGussets, Kind::Flag, AT(combined.GussetOn)}}}});
        break;
    case SupportPageCommon:
        // This page gathers five separate blocks of the set: common, thickness, gap, surfaceOffset
        // and lowestLine. Each sub-page stores its own rows alone, so the five do not overwrite
        // one another's values.
        add({{first, tFilters,
              {{lShortSegments, Kind::Length, AT(common.FilterShortSegments)},
               {lUseHang, Kind::Flag, AT(common.UseHangLength)},
               {lHangLength, Kind::Length, AT(common.HangLength)}}},
             {first + 1, tThickness,
              {{lThicknessOn, Kind::Flag, AT(thickness.ThicknessEnabled)},
               {lUpperArea, Kind::Length, AT(thickness.UpperTeethAreaThickness)},
               {lMiddleArea, Kind::Length, AT(thickness.MiddleAreaThickness)},
               {lLowerArea, Kind::Length, AT(thickness.LowerTeethAreaThickness)}}},
             {first + 2, tGaps,
              {{lGapsOn, Kind::Flag, AT(gap.Enabled)},
               {lUpperGap, Kind::Length, AT(gap.UpperGap)},
               {lLowerGap, Kind::Length, AT(gap.LowerGap)},
               {lInnerGap, Kind::Length, AT(gap.InnerGap)},
               {lUniform, Kind::Flag, AT(gap.Uniform)},
               {lVariance, Kind::Length, AT(gap.Variance)}}},
             {first + 3, tSurfaceOffsets,
              {{lUpperOffset, Kind::Length, AT(surfaceOffset.UpperOffset)},
               {lLowerOffset, Kind::Length, AT(surfaceOffset.LowerOffset)},
               {lWallOffset, Kind::Length, AT(surfaceOffset.WallOffset)},
               {lNoSupportThreshold, Kind::Length, AT(surfaceOffset.NoSupportOffsetTreshold)},
               {lVerticalWallOffset, Kind::Length, AT(surfaceOffset.VerticalWallOffset)}}},
             {first + 4, tLowestLine,
              {{lLowestLineOn, Kind::Flag, AT(lowestLine.Enable)},
               {lInterval, Kind::Length, AT(lowestLine.Interval)},
               {lFilterByLength, Kind::Flag, AT(lowestLine.FilterLengthEnabled)},
               {lFilterLength, Kind::Length, AT(lowestLine.FilterLength)},
               {lFilterSegments, Kind::Flag, AT(lowestLine.FilterSegmentsEnabled)},
               {lSegments, Kind::Plain, AT(lowestLine.FilterSegments)}}}});
        break;
    case SupportPageAdvanced:
        // The third table collects single fields of four small blocks, which is why its rows name
        // four different paths.
        add({{first, tAngulation,
              {{lAngulate, Kind::Flag, AT(angulation.Enabled)},
               {lTop, Kind::Length, AT(angulation.Top)},
               {lBottom, Kind::Length, AT(angulation.Bottom)},
               {lXShift, Kind::Length, AT(angulation.ShiftX)},
               {lYShift, Kind::Length, AT(angulation.ShiftY)},
               {lXAngle, Kind::Angle, AT(angulation.XAngleDegrees)},
               {lYAngle, Kind::Angle, AT(angulation.YAngleDegrees)}}},
             {first + 1, tAdvancedGusset,
              {{lInterval, Kind::Length, AT(advancedGusset.Interval)},
               {lAngle, Kind::Angle, AT(advancedGusset.Angle)},
               {lNotch, Kind::Length, AT(advancedGusset.Notch)},
               {lLength, Kind::Length, AT(advancedGusset.Length)},
               {lReinforced, Kind::Flag, AT(advancedGusset.Reinforced)},
               {lReinforcementInterval, Kind::Length, AT(advancedGusset.ReinforcementInterval)},
               {lReinforcementSpan, Kind::Length, AT(advancedGusset.ReinforcementSpan)},
               {lTrim, Kind::Flag, AT(advancedGusset.TrimEnabled)}}},
             {first + 2, tOther,
              {{lLocalMinima, Kind::Plain, AT(localMinima.LocalMinima)},
               {lReinforcementLine, Kind::Length, AT(reinforcementLine.Height)},
               {lSolidBorders, Kind::Flag, AT(solidBorder.DrawSolidBorders)},
               {lSynchronizeTeeth, Kind::Flag, AT(teethSynchronization.TeethSynchronization)}}}});
        break;
    case SupportPageCones:
        // lLowestLineOn is bound to the cone's own flag here; the row with the same label among
        // the common tables switches lowestLine.Enable instead.
        add({{first, tCones,
              {{lTopRadius, Kind::Length, AT(cone.RadiusTop)},
               {lBottomRadius, Kind::Length, AT(cone.RadiusBottom)},
               {lAngle, Kind::Angle, AT(cone.Angle)},
               {lXSpacing, Kind::Length, AT(cone.XSpacing)},
               {lYSpacing, Kind::Length, AT(cone.YSpacing)},
               {lLowestLineOn, Kind::Flag, AT(cone.LowestLineEnabled)},
               {lCheckLocalMinima, Kind::Flag, AT(cone.LocalMinimaCheck)},
               {lPreview, Kind::Flag, AT(cone.PreviewNeeded)}}}});
        break;
    case SupportPagePostProcessing:
        // The shell and the lattice are two tables over one block, postProcessing, each led by its
        // own switch.
        add({{first, tShell,
              {{lShellOn, Kind::Flag, AT(postProcessing.ShellCheck)},
               {lWallThickness, Kind::Length, AT(postProcessing.WallThickness)},
               {lDetailSize, Kind::Length, AT(postProcessing.DetailSize)}}},
             {first + 1, tLattice,
              {{lLatticeOn, Kind::Flag, AT(postProcessing.LatticeCheck)},
               {lLatticeX, Kind::Length, AT(postProcessing.LatticeX)},
               {lLatticeY, Kind::Length, AT(postProcessing.LatticeY)},
               {lLatticeZ, Kind::Length, AT(postProcessing.LatticeZ)}}}});
        break;
    case SupportPageVolume:
        // tFragmentation is also a title on the block page, but these rows edit
        // volumeFragmentation and leave block.Fragment and its neighbours alone.
        add({{first, tVolumeOffset, {{lXYOffset, Kind::Length, AT(volumeOffset.XYOffset)}}},
             {first + 1, tFragmentation,
              {{lFragmentate, Kind::Flag, AT(volumeFragmentation.Fragmentate)},
               {lDistanceX, Kind::Length, AT(volumeFragmentation.DistanceX)},
               {lDistanceY, Kind::Length, AT(volumeFragmentation.DistanceY)},
               {lGapWidth, Kind::Length, AT(volumeFragmentation.GapWidth)},
               {lRotationAngle, Kind::Angle, AT(volumeFragmentation.RotationAngle)}}}});
        break;
    default:
        break;
    }
    return pages;
}

#undef AT
#undef IN

// The page's identifier serves as the page number, so a page without a case gets no sub-pages.
// Each table is moved into its sub-page, and the sub-page is handed over to the page.
void AddStandardSupportSubPages(CToolPageSupportParameters& page)
{
    for (SupportSubPageSpec& spec : SupportSubPagesOfPage(page.GetPageId()))
        page.AddSubPage(std::make_unique<CSupportFieldSubPage>(std::move(spec)));
}

// ---------------------------------------------------------------- the sub-page

namespace {

// Formats with a fixed number of decimals, then strips what carries no information: with four
// decimals 12.5 becomes "12.5000" and then "12.5", and 3 becomes "3".
std::wstring Trimmed(double value, int decimals)
{
    wchar_t text[64];
    std::swprintf(text, 64, L"%.*f", decimals, value);
    std::wstring out = text;
    // Zeros are stripped only behind a decimal point; otherwise 100 with no decimals would shrink
    // to "1".
    if (out.find(L'.') != std::wstring::npos) {
        while (!out.empty() && out.back() == L'0')
            out.pop_back();
        if (!out.empty() && out.back() == L'.')
            out.pop_back();
    }
    // A tiny negative value such as -0.00001 prints as "-0.0000" and is trimmed to "-0", which is
    // shown as plain zero.
    return out == L"-0" ? L"0" : out;
}

// Reads any field type through one path; a bool gives 0 or 1, and integers of 32 bits or fewer are
// exact in a double.
double AsDouble(const Ref& ref)
{
    return std::visit([](auto* value) { return double(*value); }, ref);
}

// Internal length units to the display unit and back, without rounding to whole units.
double LengthToUnit(double internal)
{
    // Goes through millimetres: 254000 internal units are 25.4 mm, shown as 25.4 in millimetres or
    // as 1 in inches.
    return MUserUnit::GetInstance().ConvertFromMmToUI(MUnit::ConvertFromStlUnitsToMmDbl(internal));
}

double UnitToLength(double shown)
{
    // The same two steps backwards, display unit to millimetres first and then to internal units.
    return MUnit::_ConvertMmToStlUnits(MUserUnit::GetInstance().ConvertFromUIToMm(shown));
}

// A number written into the field's value; false when it does not fit its type.
bool Put(const Ref& ref, double value)
{
    // wcstod also accepts texts such as "inf" and "nan", so these are refused here before they can
    // reach a field.
    if (!std::isfinite(value))
        return false;
    return std::visit(
        [value](auto* target) {
            using T = std::remove_pointer_t<decltype(target)>;
            // Must be tested before the integral case, because std::is_integral_v is true for bool
            // as well. Any value other than 0 sets the flag.
            if constexpr (std::is_same_v<T, bool>) {
                *target = value != 0;
            } else if constexpr (std::is_integral_v<T>) {
                // Rounds halves away from zero, so 2.5 becomes 3. The range is checked after
                // rounding: for a uint16_t, 65535.4 is stored as 65535, while 65536 is refused and
                // the field keeps its value. Converting an out-of-range double to an integer would
                // be undefined.
                const double rounded = std::round(value);
                if (rounded < double(std::numeric_limits<T>::lowest()) || rounded > double(std::numeric_limits<T>::max()))
                    return false;
                *target = T(rounded);
            } else {
                *target = T(value);
            }
            return true;
        },
        ref);
}

bool IsIntegral(const Ref& ref)
{
    // Lists the integer types of the variant by hand; a further integer type has to be added here,
    // or Format shows it with the decimals of a fraction.
    return std::holds_alternative<int32_t*>(ref) || std::holds_alternative<uint16_t*>(ref);
}

} // namespace

// The size is read from m_spec because `spec` has been moved from by then, and so m_spec has to be
// declared ahead of m_written. From here on, row numbers index both vectors alike.
CSupportFieldSubPage::CSupportFieldSubPage(SupportSubPageSpec spec)
    : m_spec(std::move(spec)), m_written(m_spec.fields.size())
{
}

std::wstring CSupportFieldSubPage::Format(const SupportField& field, const SupportBuildParameters& set)
{
    // The accessors take a mutable set, hence the cast; the reference is only read in this method.
    const Ref ref = field.at(const_cast<SupportBuildParameters&>(set));
    const double value = AsDouble(ref);
    switch (field.kind) {
    case Kind::Length: {
        // Ten thousand internal units a millimetre: four decimals keep every length in mm, five
        // in inches show it as closely as a person reads it.
        const bool inches = MUserUnit::GetInstance().GetUnit() == MUserUnit::UNIT_INCH;
        return Trimmed(LengthToUnit(value), inches ? 5 : 4);
    }
    case Kind::Angle:
        return Trimmed(value, 3);
    case Kind::Plain:
        // Whether decimals are possible depends on the field's type and not on its kind: a rib
        // count held as an integer shows none, a fractional factor up to four.
        return IsIntegral(ref) ? Trimmed(value, 0) : Trimmed(value, 4);
    case Kind::Flag:
        return value != 0 ? L"1" : L"0";
    }
    return {};
}

// Makes the dialog from the template and then adds the controls for each row. The values are shown
// last because ShowValues addresses the controls by identifier. False when the dialog could not be
// created.
bool CSupportFieldSubPage::CreateSubPage(CWnd* page)
{
    if (!Create(kTemplate, page))
        return false;
    // Rows of 11 dialog units in the page's frame (136 x 100), in the dialog's font.
    const HFONT font = HFONT(::SendMessageW(m_hWnd, WM_GETFONT, 0, 0));
    const auto add = [&](const wchar_t* kind, const std::wstring& text, UINT id, DWORD style, int x, int y, int cx,
                         int cy) {
        // The positions are dialog units; MapDialogRect turns them into pixels by the dialog's
        // font, so rows keep their proportions when the font changes.
        RECT r{x, y, x + cx, y + cy};
        ::MapDialogRect(m_hWnd, &r);
        // For a child window the menu argument carries the control's identifier.
        HWND control = ::CreateWindowExW(0, kind, text.c_str(), WS_CHILD | WS_VISIBLE | style, r.left, r.top,
                                         r.right - r.left, r.bottom - r.top, m_hWnd, HMENU(uintptr_t(id)), nullptr,
                                         nullptr);
        // A control made this way starts with the system font, so it is given the dialog's font to
        // fit the mapped sizes.
        if (control && font)
            ::SendMessageW(control, WM_SETFONT, WPARAM(font), FALSE);
    };
    const std::wstring unit = MUserUnit::GetInstance().GetAbbreviation();
    for (size_t row = 0; row < m_spec.fields.size(); ++row) {
        const SupportField& field = m_spec.fields[row];
        // Row 0 starts at 10 and row 7 at 87, ending at 97 within the frame's height of 100. Eight
        // rows, the longest table here, are thus the limit; a ninth would end at 108.
        const int y = 10 + 11 * int(row);
        const UINT r = UINT(row);
        const std::wstring label = SupportParameterPageText(field.label);
        // A check box carries its label itself, so a flag row has a control at kValue + row but
        // none at kLabel or kUnit.
        if (field.kind == Kind::Flag) {
            add(L"Button", label, kValue + r, BS_AUTOCHECKBOX | WS_TABSTOP, 4, y, 128, 10);
            continue;
        }
        add(L"Static", label, kLabel + r, SS_LEFT, 4, y + 1, 68, 9);
        add(L"Edit", L"", kValue + r, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 74, y, 40, 10);
        // A Plain row gets an empty unit text.
        add(L"Static",
            field.kind == Kind::Length  ? unit
            : field.kind == Kind::Angle ? SupportParameterPageText(kDegrees)
                                        : std::wstring(),
            kUnit + r, SS_LEFT, 116, y + 1, 18, 9);
    }
    ShowValues();
    return true;
}

// Without a window there is nothing to fill in. Values loaded earlier are not lost, as
// CreateSubPage calls this once the controls exist.
void CSupportFieldSubPage::ShowValues()
{
    if (!m_hWnd)
        return;
    for (size_t row = 0; row < m_spec.fields.size(); ++row) {
        const SupportField& field = m_spec.fields[row];
        const int id = int(kValue + row);
        if (field.kind == Kind::Flag) {
            ::CheckDlgButton(m_hWnd, id, AsDouble(field.at(m_values)) != 0 ? BST_CHECKED : BST_UNCHECKED);
            continue;
        }
        // TakeRow compares the field with this text to detect an edit. In inches, 10000 internal
        // units appear as 0.03937, which would read back as about 9999.98, so parsing an unedited
        // field would change its value.
        m_written[row] = Format(field, m_values);
        ::SetDlgItemTextW(m_hWnd, id, m_written[row].c_str());
    }
}

// Moves one row from its control into m_values. False means that the text was not accepted, and
// the old value then stays in m_values; putting a valid text back is left to the caller.
bool CSupportFieldSubPage::TakeRow(size_t row)
{
    const SupportField& field = m_spec.fields[row];
    const int id = int(kValue + row);
    const Ref ref = field.at(m_values);
    if (field.kind == Kind::Flag)
        return Put(ref, ::IsDlgButtonChecked(m_hWnd, id) == BST_CHECKED ? 1 : 0);
    wchar_t text[128] = {};
    ::GetDlgItemTextW(m_hWnd, id, text, 128);
    // An untouched field keeps its exact value, whatever the unit it is shown in.
    if (m_written[row] == text)
        return true;
    // wcstod stops at the first character that is not part of the number. Spaces behind it are
    // passed over, so "2.5 " is accepted, while "2.5mm" and an empty field are refused.
    wchar_t* end = nullptr;
    const double shown = std::wcstod(text, &end);
    while (end && *end == L' ')
        ++end;
    if (end == text || !end || *end != 0)
        return false;
    // Only lengths are converted; angles and plain numbers are taken as typed.
    if (!Put(ref, field.kind == Kind::Length ? UnitToLength(shown) : shown))
        return false;
    // The accepted text becomes the reference for the next comparison. A typed "2.50" stays as it
    // is in the field and is not parsed again while it stays unchanged.
    m_written[row] = text;
    return true;
}

// Takes all rows from the controls and copies the fields of this table into `set`, leaving its
// other fields as they were. Without a window `set` is not touched.
void CSupportFieldSubPage::StoreTo(SupportBuildParameters& set)
{
    if (!m_hWnd)
        return;
    bool refused = false;
    for (size_t row = 0; row < m_spec.fields.size(); ++row) {
        // A refused row shows its last accepted value again, and that value is the one stored
        // below.
        if (!TakeRow(row)) {
            refused = true;
            const SupportField& field = m_spec.fields[row];
            m_written[row] = Format(field, m_values);
            ::SetDlgItemTextW(m_hWnd, int(kValue + row), m_written[row].c_str());
        }
        // Only this sub-page's own values go over the set.
        const SupportField& field = m_spec.fields[row];
        // Copied by way of a double, which holds each int32_t and uint16_t exactly, so the detour
        // changes no integer.
        const double value = AsDouble(field.at(m_values));
        Put(field.at(set), value);
    }
    // Asked after the loop, so that several bad fields give one message and the remaining rows are
    // stored first.
    if (refused)
        AfxMessageBox(kNotANumber, MB_OK | MB_ICONWARNING);
}

// Keeps a copy of the whole set, although only the fields of this table are shown, since the
// accessors work on a complete set. It may be called before the window exists.
void CSupportFieldSubPage::LoadFrom(const SupportBuildParameters& set)
{
    m_values = set;
    ShowValues();
}

// Replaces the unit texts of the length rows, then formats from the stored values and not from the
// old texts. Switching back and forth therefore adds up no rounding: 254000 internal units show
// 25.4, then 1, then 25.4 again.
void CSupportFieldSubPage::OnUserUnitChanged()
{
    // Edits were kept when their field lost the focus, in the unit they were typed in.
    if (!m_hWnd)
        return;
    const std::wstring unit = MUserUnit::GetInstance().GetAbbreviation();
    for (size_t row = 0; row < m_spec.fields.size(); ++row)
        if (m_spec.fields[row].kind == Kind::Length)
            ::SetDlgItemTextW(m_hWnd, int(kUnit + row), unit.c_str());
    ShowValues();
}

BOOL CSupportFieldSubPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // The low word holds the control's identifier, the high word its notification code.
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    // A finished edit is kept at once, in the unit it was typed in.
    if (code == EN_KILLFOCUS && id >= kValue && id < kValue + m_spec.fields.size()) {
        // The lower bound was tested above, so this unsigned subtraction cannot wrap, and the
        // upper bound keeps the row inside both vectors.
        const size_t row = id - kValue;
        // A text that is no number is replaced at once by the last accepted value, without a
        // message; the warning is given only by StoreTo.
        if (!TakeRow(row)) {
            m_written[row] = Format(m_spec.fields[row], m_values);
            ::SetDlgItemTextW(m_hWnd, int(id), m_written[row].c_str());
        }
        return TRUE;
    }
    // Notifications other than a row losing the focus go on to the base class.
    return CSupportParameterSubPage::OnCommand(wParam, lParam);
}
