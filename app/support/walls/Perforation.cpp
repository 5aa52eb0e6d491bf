#include "support/walls/Perforation.h"

#include <algorithm>
#include <cmath>
#include <vector>
#include "common/MInternalUnits.h"
#include "support/MSupport.h"
#include "support/MSupportSurface.h"
#include "support/SupportPlane.h"
#include "support/profile/ProfileClipping.h"
#include "support/profile/ProfileFinishing.h"
#include "support/walls/HatchGrid.h"

namespace {

double Units()
{
    return std::trunc(StdBase::MInternalUnits::Get());
}

bool ChainClosed(const SupportPlane& head)
{
    const SupportPlane* last = ChainLast(head);
    return int64_t(last->startX) + last->dirX == head.startX && int64_t(last->startY) + last->dirY == head.startY;
}

// One half hole: straight lower and upper edges over [x0, x1], in positions along the plane.
struct HalfHole {
    double x0, x1;
    double lower0, lower1, upper0, upper1;
};

// The half clipped to [lo, hi] and turned into plane fractions; false when nothing is left.
bool ClipHalf(HalfHole h, double lo, double hi, double length, PlaneSegment& lower, PlaneSegment& upper)
{
    const double a = std::max(h.x0, lo), b = std::min(h.x1, hi);
    if (!(a < b))
        return false;
    auto at = [&](double x, double z0, double z1) { return z0 + (x - h.x0) / (h.x1 - h.x0) * (z1 - z0); };
    lower = PlaneSegment{};
    upper = PlaneSegment{};
    lower.x1 = upper.x1 = float(a / length);
    lower.x2 = upper.x2 = float(b / length);
    if (!(lower.x1 < lower.x2))
        return false;
    lower.z1 = float(at(a, h.lower0, h.lower1));
    lower.z2 = float(at(b, h.lower0, h.lower1));
    upper.z1 = float(at(a, h.upper0, h.upper1));
    upper.z2 = float(at(b, h.upper0, h.upper1));
    return true;
}

} // namespace

const SupportPerforationParameters* PerforationBlockFor(const MSupportSurface& surface, const SupportPlane& plane)
{
    const SupportBlockParameters& block = surface.parameters.block;
    switch (plane.type) {
    case 1:
        return block.UnperforatedBorder ? nullptr : &block.perforation;
    case 3:
    case 4:
        return (plane.flags & PLANE_ALLOW_PERFORATION) ? nullptr : &block.perforation;
    case 5: case 7: case 10: case 11:
        return &surface.LineParameters().perforation;
    default:
        return nullptr;
    }
}

DiamondLayout LayOutDiamonds(const MSupportSurface& surface, const SupportPlane& head,
                             const SupportPerforationParameters& block)
{
    DiamondLayout d;
    const SupportBlockParameters& b = surface.parameters.block;
    double t = block.diamond.BeamThickness;
    const double v = block.diamond.BeamHeight;
    const double angle = double(block.diamond.Angle) * std::acos(-1.0) / 180.0;
    switch (head.type) {
    case 1:
        d.length = ChainLength(head);
        d.pitch = b.XHatching;
        d.closed = ChainClosed(head);
        d.lo = d.closed ? 0.0 : t;
        d.hi = d.closed ? d.length : d.length - t;
        d.firstColumn = 0.0;
        break;
    case 3:
    case 4:
        d.length = head.length;
        d.pitch = head.type == 3 ? b.YHatching : b.XHatching;
        d.lo = t;
        d.hi = d.length - t;
        d.firstColumn = HatchCrossingOffset(head) - d.pitch;
        break;
    case 5: case 7: case 10: {
        d.length = ChainLength(head);
        d.pitch = surface.LineParameters().Interval;
        d.closed = ChainClosed(head);
        // A pitch that is not positive places nothing.
        if (!(d.pitch > 0))
            return d;
        if (d.closed) {
            d.lo = 0.0;
            d.hi = d.length;
            d.columns = int32_t(std::trunc(d.length / d.pitch)) + 1;
            d.pitch = d.length / d.columns;
            d.firstColumn = d.pitch / 2;
        } else {
            int32_t n = int32_t(std::trunc(d.length / d.pitch));
            double m = (d.length - n * d.pitch) / 2;
            if (m < 0.1 * d.pitch && n >= 1) {
                --n;
                m = (d.length - n * d.pitch) / 2;
            }
            d.columns = n;
            d.margin = m;
            d.firstColumn = m - d.pitch;
            d.lo = t;
            d.hi = d.length - t;
        }
        break;
    }
    default:
        return d;
    }
    if (!(d.pitch > 0) || !(d.length > 0))
        return d;
    const double minimum = Units() * 0.1;
    double w = d.pitch - t;
    if (w < minimum) {
        w = minimum;
        t = d.pitch - minimum;
    }
    d.beam = t;
    d.width = w;
    d.holeHeight = w * std::tan(angle) + v;
    d.verticalPitch = d.holeHeight + v + 2 * t / std::cos(angle) - t * std::tan(angle);
    if (d.closed) {
        const int32_t n = int32_t(std::trunc(d.length / d.pitch + 1));
        const double f = d.length / (n * d.pitch);
        d.pitch *= f;
        d.width *= f;
        d.columns = n;
    } else if (head.type == 1 || head.type == 3 || head.type == 4) {
        d.columns = int32_t(std::floor((d.hi - d.lo) / d.pitch));
    }
    // Angles of 90 degrees and more, or beams that eat the pitch, leave no lattice.
    d.valid = block.diamond.Angle < 90.0f && std::isfinite(d.holeHeight) && std::isfinite(d.verticalPitch) && d.verticalPitch > 0 && d.holeHeight > 0;
    return d;
}

void PerforateChainDiamond(MSupportSurface& surface, SupportPlane& head, const SupportPerforationParameters& block)
{
    const DiamondLayout d = LayOutDiamonds(surface, head, block);
    if (!d.valid)
        return;
    const double platform = surface.owner ? surface.owner->platformHeight : MSupport::kDefaultPlatformHeight;
    const double ztop = double(surface.box.zmax) + Units() * 0.1;
    const double g = d.pitch, w = d.width, H = d.holeHeight, V = d.verticalPitch, v = block.diamond.BeamHeight;
    double h = d.firstColumn, lo = d.lo, hi = d.hi;
    std::vector<PlaneSegment> edges;
    std::vector<ProfileWindow> windows;
    const SupportPlane* last = ChainLast(head);
    for (SupportPlane* plane = &head; plane; plane = plane == last ? nullptr : plane->next) {
        const double l = plane->length;
        if (l == 0) {
            continue;
        }
        edges.clear();
        auto add = [&](double centre, double top, bool right) {
            const double tip = right ? centre + w / 2 : centre - w / 2;
            const double mid = top - H / 2;
            HalfHole half = right ? HalfHole{centre, tip, top - H, mid - v / 2, top, mid + v / 2}
                                  : HalfHole{tip, centre, mid - v / 2, top - H, mid + v / 2, top};
            PlaneSegment lower, upper;
            if (ClipHalf(half, lo, hi, l, lower, upper)) {
                edges.push_back(lower);
                edges.push_back(upper);
            }
        };
        double c = h;
        for (; c <= l; c += g) {
            for (double top = platform; top - H < ztop; top += V) {
                add(c, top, true);
                add(c + g, top, false);
            }
            for (double top = platform + V / 2; top - H < ztop; top += V) {
                add(c + g / 2, top, true);
                add(c + g / 2, top, false);
            }
        }
        windows.clear();
        for (size_t i = 0; i + 1 < edges.size(); i += 2)
            windows.push_back(ProfileWindow{edges[i].x1, edges[i].x2, &edges[i], &edges[i + 1]});
        CutWindows(windows, plane->profile, *plane);
        h = c - g - l;
        lo -= l;
        hi -= l;
    }
}

void PerforateSurface(MSupportSurface& surface)
{
    if (surface.perforationsApplied)
        return;
    for (const auto& p : surface.planes)
        ParkMarkedSpans(*p);
    for (const auto& p : surface.planes) {
        const SupportPerforationParameters* block = PerforationBlockFor(surface, *p);
        if (!block || !block->On)
            continue;
        if (block->Shape == SupportPerforationParameters::Diamond)
            PerforateChainDiamond(surface, *p, *block);
        surface.perforationsApplied = true;
    }
    const float tolerance = float(Units() * 0.0005);
    for (const auto& p : surface.planes) {
        MergeSpans(*p, tolerance);
        RestoreParkedSpans(*p);
    }
}
