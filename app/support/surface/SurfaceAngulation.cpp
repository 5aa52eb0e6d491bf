// The surface's angled transformation from its parameters, and its extent.
#include <cmath>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/features/MStlSurfaceBorder.h"
#include "support/MSupport.h"
#include "support/MSupportSurface.h"

// Derives the transformation anew from the parameters and the surface's box. It also writes to the
// parameters: a Top fitted or raised here is what later calls start from.
void MSupportSurface::SetUpAngledTransformation(bool fitTop)
{
    SupportAngulatedParameters& a = parameters.angulation;
    const double platform = owner ? owner->platformHeight : MSupport::kDefaultPlatformHeight;
    const double zLow = box.zmin, zHigh = box.zmax;
    AngledTransformation t;
    t.Active = a.Enabled;
    t.Bottom = platform + a.Bottom;
    t.ReferenceHeight = zLow;
    // Puts the top at the box's upper end plus the offset. With the box from 500 to 800 and an
    // offset of 20, Top becomes -320, and 500 + 320 gives a height of 820.
    if (fitTop && a.Type == 1)
        a.Top = SupportTruncate(zLow - zHigh - double(parameters.surfaceOffset.UpperOffset));
    // Top is measured downward from zLow, so raising it to e keeps the transformation from
    // starting higher than zLow - e. This comes after the fit and can override it.
    if (supportType == 13) {
        int32_t e = parameters.surfaceOffset.UpperOffset;
        if (parameters.volumeOffset.Direction != 0)
            e = -e;
        if (a.Top < e)
            a.Top = e;
    }
    t.Top = zLow - a.Top;
    if (a.Type == 0) {
        t.Shift[0] = a.ShiftX;
        t.Shift[1] = a.ShiftY;
    } else if (a.Type == 1) {
        // Needs the final Top, so it must follow the adjustments above. A height of 1000 at 45
        // degrees shifts by 1000.
        const double h = t.Top - t.Bottom;
        t.Shift[0] = std::tan(a.XAngleDegrees * M_PI / 180.0) * h;
        t.Shift[1] = std::tan(a.YAngleDegrees * M_PI / 180.0) * h;
    }
    t.DraftShift[0] = std::max(a.DraftX, -9990);
    t.DraftShift[1] = std::max(a.DraftY, -9990);
    t.ScaleCenter[0] = a.CenterX;
    t.ScaleCenter[1] = a.CenterY;
    // Without any shift or draft the transformation is switched off even when the parameters
    // enable it.
    if (t.Shift[0] == 0 && t.Shift[1] == 0 && t.DraftShift[0] == 0 && t.DraftShift[1] == 0)
        t.Active = false;
    InvalidateRegions();
    angulation = t;
}

namespace {

// The latest processing stage that exists wins. The result can be null and stays owned by the
// item.
const MStlBase* CurrentMesh(const SupportStlItem& item)
{
    if (item.postProcessed)
        return item.postProcessed.get();
    if (item.trimmed)
        return item.trimmed.get();
    return item.raw.get();
}

} // namespace

void MSupportSurface::HeightRange()
{
    // The range is computed once and kept until the flag is cleared, so a change to planes,
    // gussets or meshes shows up only after that.
    if (structureRangeSet)
        return;
    // With nothing to measure the limits stay reversed, and the min and max in WidenExtent then
    // leave the caller's heights alone.
    double low = INT32_MAX, high = INT32_MIN;
    const auto spans = [&](const SupportPlane& p) {
        for (const ProfileSpan* s : p.profile.Spans()) {
            low = std::min({low, double(s->lower1), double(s->lower2)});
            high = std::max({high, double(s->upper1), double(s->upper2)});
        }
    };
    for (const auto& p : planes)
        spans(*p);
    for (const auto& g : gussets)
        spans(*g);
    for (const auto& item : meshes.items) {
        if (!item->raw)
            continue;
        // Closed meshes stand inside the planes' range; only open ones reach out of it.
        if (item->raw->GetSurfaceBorder(true).GetCount() == 0)
            continue;
        if (const MStlBase* m = CurrentMesh(*item)) {
            MStlBase* mm = const_cast<MStlBase*>(m);
            low = std::min(low, mm->GetBoundingBoxMinZ());
            high = std::max(high, mm->GetBoundingBoxMaxZ());
        }
    }
    structureLow = SupportTruncate(low);
    structureHigh = SupportTruncate(high);
    structureRangeSet = true;
}

// Only ever widens the box passed in, so the caller must start it with meaningful or reversed
// limits.
void MSupportSurface::WidenExtent(int32_t& xmin, int32_t& ymin, int32_t& zmin, int32_t& xmax, int32_t& ymax,
                                  int32_t& zmax)
{
    HeightRange();
    // Must run before the planes are placed, since the loop below reads angulation. It passes
    // false so that asking for the extent does not refit Top; it does invalidate the regions.
    SetUpAngledTransformation(false);
    zmin = std::min(zmin, structureLow);
    zmax = std::max(zmax, structureHigh);
    const auto widen = [&](double x, double y) {
        xmin = std::min(xmin, SupportTruncate(x));
        xmax = std::max(xmax, SupportTruncate(x));
        ymin = std::min(ymin, SupportTruncate(y));
        ymax = std::max(ymax, SupportTruncate(y));
    };
    for (const auto& p : planes) {
        // A leaning plane lies elsewhere at each height, so the corners of its profile spans are
        // placed one by one. For an upright plane the two ends of its line are enough.
        if (angulation.Active || p->angled) {
            for (const ProfileSpan* s : p->profile.Spans())
                for (float f : {s->x1, s->x2})
                    for (float h : {f == s->x1 ? s->lower1 : s->lower2, f == s->x1 ? s->upper1 : s->upper2})
                        widen(AngledPlaneX(*p, f, h), AngledPlaneY(*p, f, h));
        } else {
            widen(p->startX, p->startY);
            widen(double(p->startX) + p->dirX, double(p->startY) + p->dirY);
        }
    }
    const auto meshBox = [&](const SupportStlItem* item) {
        if (!item)
            return;
        if (const MStlBase* m = CurrentMesh(*item)) {
            MStlBase* mm = const_cast<MStlBase*>(m);
            // A mesh without triangles has no extent to add.
            if (mm->CountTriangles() == 0)
                return;
            widen(mm->GetBoundingBoxMinX(), mm->GetBoundingBoxMinY());
            widen(mm->GetBoundingBoxMaxX(), mm->GetBoundingBoxMaxY());
            // Heights are widened here as well, because HeightRange passes over closed meshes and
            // does not look at the volume item.
            zmin = std::min(zmin, SupportTruncate(mm->GetBoundingBoxMinZ()));
            zmax = std::max(zmax, SupportTruncate(mm->GetBoundingBoxMaxZ()));
        }
    };
    meshBox(meshes.volumeItem.get());
    for (const auto& item : meshes.items)
        meshBox(item.get());
}
