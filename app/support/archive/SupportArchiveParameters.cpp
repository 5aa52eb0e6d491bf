// The parameter records of the binary support archive: fields in an order of their own, at
// fixed widths. Fields the records do not carry keep what the target holds.
#include "machines/support/SupportParameters.h"
#include "support/archive/SupportArchive.h"

namespace {

// Lays the build and selection parameters out as flat runs of values, with no names, tags or
// lengths between them, so the order of the arguments and the type of each member are the format
// itself. The archive object carries the direction, so the same call writes a struct or fills it.
// ArchiveBuildParameters chains its own groups with Tooth, Perforation and Line, which serve as
// sub-records repeated at several places. The first value that fails ends the chain with false,
// and fields read before it have already been overwritten.
bool Tooth(SupportArchive& a, SupportToothParameters& t)
{
    // Values picks a Value overload by each member's type, so changing a member from float to
    // double here widens every tooth record in the stream. Lower and upper fields are interleaved,
    // and LowerWaistOffset comes after UpperWaistOffset; sorting them would make existing streams
    // read into the wrong fields.
    return a.Values(t.LowerOn, t.LowerHeight, t.LowerBaseLength, t.LowerBaseInterval, t.LowerTopLength, t.UpperOn,
                    t.SameAsUpper, t.UpperHeight, t.UpperBaseLength, t.UpperBaseInterval, t.UpperTopLength,
                    t.UpperWaistOffset, t.LowerWaistOffset, t.UpperZShift, t.LowerZShift, t.Position, t.FullTooth);
}

// Moves the diamond and rectangular settings together, whatever Shape holds, so the record has the
// same length for every shape.
bool Perforation(SupportArchive& a, SupportPerforationParameters& p)
{
    // A two-byte slot between the diamond's beam height and its angle. It is written as zero and
    // its read value is dropped, but it must stay in the list to keep the fields behind it in
    // place.
    uint16_t reserved = 0;
    // "Number" travels as a 32-bit value holding the 16-bit one.
    int32_t number = p.rectangular.Number;
    if (!a.Values(p.On, p.Shape, p.SolidHeight, p.diamond.BeamThickness, p.diamond.BeamHeight, reserved,
                  p.diamond.Angle, p.diamond.MaximumWidth, p.rectangular.ExtendHatching, p.rectangular.Height,
                  p.rectangular.Interval, p.rectangular.Width, p.rectangular.FullOrNumber, number))
        return false;
    // Only the low 16 bits are kept: a stored 65537 becomes 1, and a stored -1 becomes 65535. On
    // writing this puts back the number that was just sent. A failed call returns before this
    // line, so Number then keeps its old value although fields ahead of it may have changed.
    p.rectangular.Number = uint16_t(uint32_t(number) & 0xFFFFu);
    return true;
}

// The line's perforation is not part of this record. ArchiveBuildParameters moves it earlier, next
// to the block's perforation, so a caller that uses Line alone does not carry it.
bool Line(SupportArchive& a, SupportLineParameters& l)
{
    // The two teeth follow the plain values, own tooth first, and the cross-line tooth is moved
    // even when CrossLineTeeth is false, so the length does not depend on the flags.
    return a.Values(l.Sensitivity, l.PointArrayEnabled, l.PointArrayInterval, l.SensitivityForced,
                    l.CrossLineSunkenEnabled, l.CrossLineSunkenDistance, l.Sync, l.Automatic, l.Interval, l.Length,
                    l.RibLength, l.Offset, l.Reinforced, l.CrossLineTeeth) &&
           Tooth(a, l.tooth) && Tooth(a, l.crossLineTooth);
}

} // namespace

// Reads straight into the caller's struct. When the stream ends halfway, p holds new values up to
// that point and old ones after it, so a caller that gets false must not go on using p as a
// consistent set.
bool ArchiveBuildParameters(SupportArchive& a, SupportBuildParameters& p)
{
    // These names are references into p, so values read through them land in the caller's struct.
    // Turning one into a copy would still write correctly but would lose what is read.
    SupportConeParameters& cone = p.cone;
    SupportBlockParameters& b = p.block;
    SupportGussetBorderParameters& gb = b.gussetBorder;
    SupportHatchingLevelsParameters& hl = b.hatchingLevels;
    SupportWebParameters& web = p.web;
    SupportPointParameters& pt = p.point;
    SupportGussetParameters& g = p.gusset;
    SupportCombinedParameters& c = p.combined;
    SupportSurfaceOffsetParameters& o = p.surfaceOffset;
    SupportVolumeFragmentationParameters& vf = p.volumeFragmentation;
    SupportLowestLineParameters& ll = p.lowestLine;
    SupportAngulatedParameters& an = p.angulation;
    SupportGapParameters& gap = p.gap;
    SupportRadiusParameters& r = p.radius;
    SupportAdvancedGussetParameters& ag = p.advancedGusset;
    SupportThicknessParameters& th = p.thickness;
    SupportCommonParameters& co = p.common;
    // The && operands run strictly from left to right, so their sequence is the byte sequence,
    // while the split into Values groups adds nothing to the stream. Some members travel away from
    // their own group: the three perforations stand together ahead of the contour and line
    // records, and the advanced gusset's tooth comes after the solid border flag. The two values
    // sent through Reversed32 ignore the byte-order codes, so a 1 is always stored as the bytes 0,
    // 0, 0, 1.
    return a.Values(cone.Angle, cone.XSpacing, cone.YSpacing, cone.RadiusBottom, cone.RadiusTop, cone.RadiusBottomCheck,
                    cone.LocalMinimaCheck, cone.LowestLineEnabled, cone.LowestLineInterval,
                    cone.LowestLineFilterLength) &&
           a.Values(b.Border, b.XHatching, b.YHatching, b.Offset, b.Fragment, b.FragmentX, b.FragmentY, b.FragmentSize,
                    b.UnperforatedBorder, b.UnperforatedOffset, b.HatchOrientation, b.BorderClearance,
                    b.BorderClearanceOffset, b.BorderUseHatchDistance, b.BorderTresholdAngle) &&
           Tooth(a, b.tooth) && Tooth(a, b.toothBorder) && a.Values(b.XShift, b.YShift) &&
           Perforation(a, b.perforation) && Perforation(a, p.line.perforation) &&
           Perforation(a, p.specialLine.perforation) &&
           a.Values(gb.GussetBorder, gb.GussetBorderLength, gb.GussetBorderInterval, gb.GussetBorderNotch,
                    gb.GussetBorderAngle) &&
           a.Values(hl.NumberOfLevels, hl.HatchingFactor, hl.LevelHeight, hl.IntermediateOverlap,
                    hl.IntermediateSolidHeight) &&
           a.Values(p.contour.Offset, p.contour.HatchOffset) && Tooth(a, p.contour.tooth) && Line(a, p.line) &&
           Line(a, p.specialLine) &&
           a.Values(web.NumberOfRibs, web.Automatic, web.Radius, web.Offset, web.Hatching) && Tooth(a, web.tooth) &&
           a.Values(pt.NumberOfRibs, pt.Automatic, pt.Length, pt.Offset, pt.Reinforced, pt.ContactLength,
                    pt.FullContact, pt.ContactAngle, pt.ContactAngleEnabled, pt.ContactEdge, pt.NumberOfSunkenRibs,
                    pt.SunkenDistance) &&
           Tooth(a, pt.tooth) &&
           a.Values(g.Interval, g.ReinforceCorners, g.Automatic, g.MaxLength, g.NotchDistance, g.Offset, g.Angle,
                    g.RemoteWalls) &&
           Tooth(a, g.tooth) && a.Values(c.GussetOn, c.LineOn, c.BlockOn, c.PreferBlock) &&
           a.Values(o.UpperOffset, o.LowerOffset, o.WallOffset, o.NoSupportOffsetTreshold, o.VerticalWallOffset) &&
           a.Values(p.volumeOffset.XYOffset, p.volumeOffset.Direction) &&
           a.Values(vf.Fragmentate, vf.DistanceX, vf.DistanceY, vf.GapWidth, vf.RotationAngle) &&
           a.Values(ll.Enable, ll.Type, ll.Interval, ll.FilterLengthEnabled, ll.FilterLength, ll.FilterSegmentsEnabled,
                    ll.FilterSegments) &&
           a.Values(an.Top, an.Bottom, an.ShiftX, an.ShiftY, an.Enabled, an.DraftX, an.DraftY, an.CenterX, an.CenterY,
                    an.XAngleDegrees, an.YAngleDegrees) &&
           a.Reversed32(an.Type) &&
           a.Values(gap.Enabled, gap.UpperGap, gap.LowerGap, gap.InnerGap, gap.Uniform, gap.Variance) &&
           a.Reversed32(r.SelectionType) &&
           a.Values(r.BorderEnabled, r.BorderReach, r.BorderHeight, r.BorderSpacing, r.BorderIn, r.BorderOut,
                    r.InternalEnabled, r.InternalReach, r.InternalHeight, r.InternalSpacing, r.BroadenSmallerThan,
                    r.BroadenReach, r.BroadenHeight, r.BroadenSpacing, r.InternalMinimumHeight, r.BorderMinimumHeight,
                    r.BroadenMinimumHeight) &&
           a.Values(ag.Interval, ag.Angle, ag.Notch, ag.Length, ag.Reinforced, ag.ReinforcementInterval,
                    ag.ReinforcementSpan, ag.ReinforcementZMinimum, ag.AngulationTop, ag.AngulationAngle,
                    ag.TrimEnabled) &&
           a.Values(p.solidBorder.DrawSolidBorders) && Tooth(a, ag.tooth) &&
           a.Values(p.localMinima.LocalMinima, p.reinforcementLine.Height) &&
           a.Values(th.ThicknessEnabled, th.UpperTeethAreaThickness, th.MiddleAreaThickness,
                    th.LowerTeethAreaThickness) &&
           a.Values(co.FilterShortSegments, co.UseHangLength, co.HangLength);
}

// Like the build parameters, this fills s in place, and a failure leaves it partly changed.
bool ArchiveSelectionParameters(SupportArchive& a, SupportSelectionParameters& s)
{
    // Six float slots between the slenderness limits and the line width. Writing sends zeros and
    // reading discards what comes, so the slots only hold the later fields at their offsets.
    float reserved[6] = {0, 0, 0, 0, 0, 0};
    // "Web" travels twice where "Combi" might be expected; the second read is the one kept.
    return a.Values(s.SelectionAngle, s.MaximumAreaForPointSupport, s.MaximumAreaForRejection,
                    s.MinimalSlendernessForLineSupport, s.ToleranceSlendernessForWebSupport) &&
           a.Values(reserved[0], reserved[1], reserved[2], reserved[3], reserved[4], reserved[5]) &&
           a.Values(s.MaximalWidthLineSupport, s.MinimalReinforcementHeightPoint, s.MinimalReinforcementHeightLine,
                    s.NoneTresholdEnabled, s.NoneTreshold, s.PointTresholdEnabled, s.PointTreshold,
                    s.MaximalSupportHeightEnabled, s.MaximalSupportHeight, s.PlatformSupportOnly,
                    s.PlatformSupportType, s.AutomergeSurfaces, s.VerticalWallOffset, s.SharpEdgeFilter,
                    s.MaximalGussetWallDistance, s.MinimalGussetSurfaceHeight) &&
           a.Values(s.Block, s.Line, s.Gusset, s.Web, s.Contour, s.Point, s.PointSpecial, s.LineSpecial, s.Web,
                    s.TeethAtPlatform, s.SolidHeight);
}
