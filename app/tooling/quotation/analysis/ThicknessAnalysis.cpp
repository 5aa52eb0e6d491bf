/*
 * Measures wall thickness on a copy of the part, keeps it per triangle as a fraction of the scale
 * from minimum to maximum, and shows it through colours and visibility. RunWallThickness fills the
 * result and calls ApplyThicknessColours, which paints the ramp before ApplyThicknessVisibility
 * picks the triangles to hide by their painted colour. RunSinkMark reuses a result whose scale
 * already fits and measures again otherwise. The stored fractions have meaning only together with
 * the minimum and maximum they were measured with.
 */
#include "tooling/quotation/analysis/ThicknessAnalysis.h"
#include <algorithm>
#include <cmath>
#include <vector>
#include "common/MUserUnit.h"
#include "common/progress/IStatusCallback.h"
#include "kernel/mesh/core/MStlBaseMasks.h"
#include "kernel/mesh/regions/MStlMarkTriangles.h"
#include "kernel/modelling/MStlBaseOperatorWallThickness.h"
#include "tooling/quotation/QuotationPrompts.h"
#include "tooling/quotation/TextRules.h"
#include "tooling/quotation/analysis/AnalysisHelpers.h"

namespace {

constexpr unsigned kFlatPartText = 34256;
constexpr unsigned kRaiseMaximumText = 37005;
constexpr unsigned kLowerMinimumText = 37006;

bool IsFlat(MStlBase& mesh)
{
    return mesh.GetBoundingBoxMaxX() - mesh.GetBoundingBoxMinX() == 0 ||
           mesh.GetBoundingBoxMaxY() - mesh.GetBoundingBoxMinY() == 0 ||
           mesh.GetBoundingBoxMaxZ() - mesh.GetBoundingBoxMinZ() == 0;
}

} // namespace

ThicknessSettings ThicknessSettings::Defaults()
{
    ThicknessSettings s;
    const auto mm = [](double v) { return MUnit::ConvertFromMmToStlUnits(v); };
    s.searchDistance = mm(4.0);
    s.maxEdge = mm(0.1);
    s.maximum = mm(1.5);
    s.minimum = mm(0.5);
    s.colourUpper = mm(1.5);
    s.colourLower = mm(0.5);
    s.reduction = mm(0.004);
    s.sinkMarkThickness = mm(1.0);
    return s;
}

bool ThicknessSettings::ReplaceUnusable()
{
    // One unusable value replaces the whole group below; the sink-mark thickness, the display mode
    // and the hide flags keep their stored values.
    if (maximum > minimum && passes > 0 && std::isfinite(wallAngle) && std::isfinite(angle))
        return false;
    const ThicknessSettings d = Defaults();
    searchDistance = d.searchDistance;
    passes = d.passes;
    maxEdge = d.maxEdge;
    wallAngle = d.wallAngle;
    maximum = d.maximum;
    minimum = d.minimum;
    colourUpper = d.colourUpper;
    colourLower = d.colourLower;
    reduction = d.reduction;
    angle = d.angle;
    return true;
}

float ColourHue(MStlColor colour)
{
    const float r = float(colour & 0xFF) / 255.0f, g = float((colour >> 8) & 0xFF) / 255.0f,
                b = float((colour >> 16) & 0xFF) / 255.0f;
    const float high = std::max({r, g, b}), low = std::min({r, g, b}), d = high - low;
    // A grey has no hue and would divide by zero below; it reads as 0, the same as red.
    if (d == 0.0f)
        return 0.0f;
    float h;
    if (high == r)
        h = (g - b) / d;
    else if (high == g)
        h = 2.0f + (b - r) / d;
    else
        h = 4.0f + (r - g) / d;
    // Up to here h counts sixths of the colour circle: green is 2 and becomes 1/3, blue is 4 and
    // becomes 2/3. A red with some blue in it is negative and wraps to just below 1.
    h /= 6.0f;
    if (h < 0.0f)
        h += 1.0f;
    return h >= 1.0f ? h - 1.0f : h;
}

MStlColor RampColourOfHue(float hue)
{
    MStlColor c = 0;
    // Lightness and saturation are fixed, so only the hue of a chosen end colour shows in the
    // ramp.
    HlsToColorRef(c, hue, 0.5f, 1.0f);
    return c;
}

void ColourRamp(MStlColor first, MStlBase& mesh, const MDataMask<MStlTriangle, float>& values, float lower,
                float upper, MStlColor second)
{
    const float h0 = ColourHue(first);
    // The hue only ever increases: red to blue covers 2/3 of the circle by way of green, while
    // blue to red gives -2/3 + 1 = 1/3 and passes magenta.
    float d = ColourHue(second) - h0;
    if (d < 0.0f)
        d += 1.0f;
    const std::vector<MStlTriangle*> all = CollectTriangles(mesh);
    MStlTriangleColors& holder = mesh.GetTriangleColors();
    MDataMask<MStlTriangle, MStlColor>* mask = holder.GetMask();
    // Made before the parallel loop, so the threads do not compete to create it. For a mesh
    // without triangles it may stay null; the loop then has no passes and the end checks for it.
    if (!mask && !all.empty())
        mask = holder.CreateMask();
    const long n = long(all.size());
#pragma omp parallel for schedule(static)
    for (long i = 0; i < n; ++i) {
        MStlTriangle* t = all[size_t(i)];
        const float f = values.GetInfo(*t);
        // With the end tests first, equal limits do not reach the division. For limits 0.25 and
        // 0.75 a value of 0.5 gives g = 0.5, which between red and blue is hue 1/3, green.
        const float g = f <= lower ? 0.0f : f >= upper ? 1.0f : (f - lower) / (upper - lower);
        float h = g * d + h0;
        if (h >= 1.0f)
            h -= 1.0f;
        mask->SetInfo(*t, RampColourOfHue(h));
    }
    if (mask)
        holder.GetTracker().MarkChanged();
}

ThicknessOutcome RunWallThickness(MStlBase* part, const ThicknessSettings& settings, const ThicknessColours& colours,
                                  ThicknessResult& result, IQuotationPrompts& prompts)
{
    AnalysisProgress progress;
    if (!part) {
        result.Reset();
        return ThicknessOutcome::NoPart;
    }
    auto copy = std::make_unique<MStlBase>();
    copy->CopyFrom(*part);
    if (IsFlat(*copy)) {
        result.Reset();
        prompts.ShowMessage(quotation::ResourceText(kFlatPartText));
        return ThicknessOutcome::FlatPart;
    }
    // Built on the copy's masks and declared after the copy, so an early return destroys it before
    // the copy, the order ThicknessResult::Reset keeps too.
    auto values = std::make_unique<MDataMask<MStlTriangle, float>>(&copy->GetMasks(), 1.0f);

    MStlBaseOperatorWallThickness op;
    op.mesh = copy.get();
    op.resultMask = values.get();
    // Reduction and the sharp-triangle filter go together: a reduction of 0 or less turns both
    // off.
    op.reduce = settings.reduction > 0;
    op.filterSharpTriangles = op.reduce;
    op.reductionTolerance = double(settings.reduction);
    op.refine = settings.maxEdge > 0;
    op.maximumEdge = double(settings.maxEdge);
    op.maximum = double(settings.maximum);
    op.minimum = double(settings.minimum);
    op.oppositeAngle = 180.0 - double(settings.wallAngle);
    op.connectionAngle = double(settings.angle);

    if (!AnalysisProgress::Step(10.0))
        return ThicknessOutcome::Cancelled;
    const int prepared = op.Prepare();
    if (prepared == MStlBaseOperatorWallThickness::CANCELLED)
        return ThicknessOutcome::Cancelled;
    if (prepared != MStlBaseOperatorWallThickness::DONE)
        return ThicknessOutcome::Failed;
    if (!AnalysisProgress::Step(50.0))
        return ThicknessOutcome::Cancelled;
    // At least one pass, which also keeps the division below valid. Six passes advance the range
    // by about 6.67 each, filling the 40 left after the steps of 10 and 50.
    const int passes = std::max(settings.passes, 1);
    for (int i = 0; i < passes; ++i) {
        // A pass that returns false is reported as cancelled too, and the last result stays.
        if (!op.Run() || !AnalysisProgress::Step(40.0 / passes))
            return ThicknessOutcome::Cancelled;
    }
    copy->SetName(L"");
    // Drops the old values before the old mesh; assigning the new mesh first would destroy the old
    // one while its values still exist.
    result.Reset();
    result.mesh = std::move(copy);
    result.values = std::move(values);
    ApplyThicknessColours(result, settings, colours);
    return ThicknessOutcome::Done;
}

void ApplyThicknessColours(ThicknessResult& result, const ThicknessSettings& settings,
                           const ThicknessColours& colours)
{
    if (!result.mesh || !result.values)
        return;
    const float span = float(settings.maximum - settings.minimum);
    if (!(span > 0.0f))
        return;
    // The colour limits become fractions of the scale, like the stored values: on a scale from 500
    // to 1500, a limit of 1250 gives 0.75.
    const float lower = float(settings.colourLower - settings.minimum) / span;
    const float upper = float(settings.colourUpper - settings.minimum) / span;
    ColourRamp(colours.thin, *result.mesh, *result.values, lower, upper, colours.thick);
    ApplyThicknessVisibility(result, settings, colours);
}

void ApplyThicknessVisibility(ThicknessResult& result, const ThicknessSettings& settings,
                              const ThicknessColours& colours)
{
    if (!result.mesh)
        return;
    MStlBase& mesh = *result.mesh;
    // The end colours take the same way through the hue as the painted ones. A dark red end is
    // painted at full saturation and half lightness, so a comparison with the chosen colour itself
    // would not find it.
    const MStlColor thinEnd = RampColourOfHue(ColourHue(colours.thin));
    const MStlColor thickEnd = RampColourOfHue(ColourHue(colours.thick));
    const MDataMask<MStlTriangle, MStlColor>* mask = mesh.GetTriangleColors().GetMask();
    IStlMarkTriangles& marking = mesh.GetMarking();
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        const MStlColor c = mask ? mask->GetInfo(*t) : STL_NO_COLOR;
        const bool hidden = (c == thinEnd && (settings.hideExtremes || settings.hideThin)) ||
                            (c == thickEnd && (settings.hideExtremes || settings.hideThick));
        SetTriangleShown(t, !hidden, marking);
    });
}

bool RunSinkMark(MStlBase* part, ThicknessSettings& settings, const ThicknessColours& colours,
                 ThicknessResult& result, IQuotationPrompts& prompts, ThicknessOutcome& outcome)
{
    outcome = ThicknessOutcome::Done;
    // For a sink-mark thickness of 1000 the threshold is 660. The scale has to start at or below
    // it, since thinner walls all read as 0 and could not be told apart from walls just under a
    // higher minimum.
    const float threshold = 0.66f * float(settings.sinkMarkThickness);
    bool recompute = !result.mesh;
    if (float(settings.minimum) > threshold) {
        if (!prompts.Confirm(quotation::ResourceText(kLowerMinimumText)))
            return false;
        // Cutting off the fraction keeps the minimum at or below the threshold, so the same
        // settings do not raise the question again.
        settings.minimum = int32_t(threshold);
        recompute = true;
    }
    if (settings.maximum < settings.sinkMarkThickness) {
        if (!prompts.Confirm(quotation::ResourceText(kRaiseMaximumText)))
            return false;
        settings.maximum = settings.sinkMarkThickness;
        recompute = true;
    }
    // Moving an end of the scale changes what every stored fraction means, so the old values
    // cannot be reused.
    if (recompute) {
        outcome = RunWallThickness(part, settings, colours, result, prompts);
        if (outcome != ThicknessOutcome::Done)
            return false;
    }
    // Comes last, because a fresh measurement has just painted the ramp and set the visibility
    // that this view replaces.
    ApplySinkMarkDisplay(result, settings);
    return true;
}

void ApplySinkMarkDisplay(ThicknessResult& result, const ThicknessSettings& settings)
{
    if (!result.mesh || !result.values)
        return;
    const double span = double(settings.maximum) - double(settings.minimum);
    if (!(span > 0))
        return;
    // The threshold as a fraction: 660 on a scale from 500 to 1500 gives 0.16, and triangles with
    // a value of 0.16 or less are hidden.
    const double t = (0.66 * settings.sinkMarkThickness - settings.minimum) / span;
    MStlBase& mesh = *result.mesh;
    MDataMask<MStlTriangle, MStlColor>* colours = mesh.GetTriangleColors().GetMask();
    IStlMarkTriangles& marking = mesh.GetMarking();
    mesh.ForEachTriangle([&](MStlTriangle* tri) {
        // This also wipes the end colours ApplyThicknessVisibility looks for, so returning to the
        // ramp view takes ApplyThicknessColours, which paints them again.
        if (colours)
            colours->SetInfo(*tri, STL_NO_COLOR);
        SetTriangleShown(tri, !(t >= double(result.values->GetInfo(*tri))), marking);
    });
    if (colours)
        mesh.GetTriangleColors().GetTracker().MarkChanged();
}

double ThicknessInUnits(const ThicknessResult& result, const ThicknessSettings& settings, const MStlTriangle& t)
{
    if (!result.values)
        return 0.0;
    // On a scale from 500 to 1500, a value of 0.3 gives 800, while 1.2 is cut to 1 and gives 1500.
    const double f = std::clamp(double(result.values->GetInfo(t)), 0.0, 1.0);
    return settings.minimum + f * (double(settings.maximum) - double(settings.minimum));
}
