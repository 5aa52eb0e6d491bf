/*
 * Places boxes on a rectangular or circular platform by a depth-first search over windows of the
 * sorted box list. Nest sorts the boxes, settles the fixed ones as the first window, then
 * alternates between ExtendWindow, which opens a search on top of the best solution so far, and
 * SearchStep, which tries one placement a call; ComputeState picks what comes next. Box and
 * reference numbers are indices into sortedBoxes, and the records of a solution run parallel to
 * it. A window has to be completed before the next one opens, and its placements are then kept as
 * the base for the later ones.
 */
#include "machines/nesting/MNesterBoundingBox.h"

#include <algorithm>
#include <cmath>

#include "common/MInternalUnits.h"
#include "kernel/mesh/containers/DList.h"

namespace {

// Candidate kinds: where a box goes relative to the platform or to a placed reference box.
enum Kind : int32_t {
    // Has two meanings: SearchStep reads it as a candidate whose choices are used up, while Place
    // reads it as a fixed box that keeps its own position.
    KindNone = 0,
    KindCorner = 1,      // platform's lower corner
    KindCentre = 2,      // platform's centre
    KindRight = 3,       // right of the reference, bottoms level
    KindRightMid = 4,    // right of the reference, centred in Y
    KindAboveMid = 7,    // behind the reference, centred in X
    KindAbove = 8,       // behind the reference, left sides level
    KindLeftMid = 10,    // left of the reference, centred in Y
    KindLeft = 11,       // left of the reference, bottoms level
    KindBelow = 12,      // in front of the reference, left sides level
    KindBelowMid = 13,   // in front of the reference, centred in X
    KindStack = 15,      // on top of the reference, corners level
    KindStackMid = 16,   // on top of the reference, centred
};

// The cast drops the fraction towards zero rather than rounding.
int32_t MmToInternal(double mm)
{
    return static_cast<int32_t>(mm * StdBase::MInternalUnits::Get());
}

// Intervals that merely touch do not overlap: with a=0, sa=10 and b=10 the second test is 10 < 10.
// Place relies on this when it sets a box flush against an obstacle. The 64-bit parameters keep
// the sums from overflowing.
bool Overlap1D(int64_t a, int64_t sa, int64_t b, int64_t sb)
{
    return a < b + sb && b < a + sa;
}

// Apart along one axis with `gap` between them.
bool Apart1D(int64_t a, int64_t sa, int64_t b, int64_t sb, int64_t gap)
{
    // A distance of exactly the gap is enough: 0..10 and a box starting at 20 are apart for a gap
    // of 10. Place puts neighbours at just that distance, so a strict comparison would reject
    // them.
    return a >= b + sb + gap || b >= a + sa + gap;
}

} // namespace

MNesterBoundingBox::MNesterBoundingBox()
    : spacingXY(MmToInternal(10)),
      spacingZ(MmToInternal(10)),
      edgeMargin(MmToInternal(10)),
      baseZ(MmToInternal(10)),
      platformMaxX(MmToInternal(250)),
      platformMaxY(MmToInternal(250)),
      platformMaxZ(MmToInternal(250))
{
}

MNesterBoundingBox::~MNesterBoundingBox() = default;

// Orders by higher priority, then fixed before movable, then larger footprint. Negative means the
// box goes before the listed one. It does not return 0: boxes equal in all three give 1.
int CompareNestBoxes(MNestBox* const* box, const SLIST_ELEMENT<MNestBox*>* listed)
{
    const MNestBox& p = **box;
    const MNestBox& q = *listed->value;
    if (p.priority != q.priority)
        return p.priority > q.priority ? -1 : 1;
    if (p.fixed != q.fixed)
        return p.fixed ? -1 : 1;
    // Footprints pass 32 bits.
    const int64_t areaP = int64_t(p.sizeX) * p.sizeY;
    const int64_t areaQ = int64_t(q.sizeX) * q.sizeY;
    return areaQ < areaP ? -1 : 1;
}

// The caller owns the box, which is not yet part of the nesting; AddObstacle uses this too and
// stores the result itself.
std::unique_ptr<MNestBox> MNesterBoundingBox::CreateBox()
{
    return std::make_unique<MNestBox>();
}

int32_t MNesterBoundingBox::AddObstacle(int32_t sizeX, int32_t sizeY, int32_t sizeZ, int32_t x, int32_t y,
                                        int32_t z)
{
    std::unique_ptr<MNestBox> box = CreateBox();
    box->fixed = true;
    box->sizeX = sizeX, box->sizeY = sizeY, box->sizeZ = sizeZ;
    box->x = x, box->y = y, box->z = z;
    obstacles.push_back(std::move(box));
    // The count after adding, so the first obstacle gives 1.
    return static_cast<int32_t>(obstacles.size());
}

void MNesterBoundingBox::SetRectangle(int32_t minX, int32_t minY, int32_t maxX, int32_t maxY, int32_t maxZ)
{
    platformMinX = minX, platformMinY = minY, platformMaxX = maxX, platformMaxY = maxY;
    // The sum is formed in 64 bits because two large 32-bit edges could overflow; an odd sum loses
    // its half, so 0 and 25 give 12.
    platformCentreX = static_cast<int32_t>((int64_t(minX) + maxX) / 2);
    platformCentreY = static_cast<int32_t>((int64_t(minY) + maxY) / 2);
    platformRadius = 0;
    platformShape = Rectangle;
    platformMaxZ = maxZ;
}

void MNesterBoundingBox::SetCircle(int32_t centreX, int32_t centreY, int32_t radius, int32_t maxZ)
{
    // The bounds are the square around the circle. Valid tests against centre and radius instead.
    platformMinX = centreX - radius, platformMaxX = centreX + radius;
    platformMinY = centreY - radius, platformMaxY = centreY + radius;
    platformCentreX = centreX, platformCentreY = centreY, platformRadius = radius;
    platformShape = Circle;
    platformMaxZ = maxZ;
}

// Returns how many boxes were given, not how many found a place. The result stays in best, which
// may hold fewer boxes when a window could not be completed or the run was cancelled.
int32_t MNesterBoundingBox::Nest()
{
    Start();
    while (state != Done) {
        if (state == Extend)
            ExtendWindow();
        else
            SearchStep();
        ComputeState();
    }
    return static_cast<int32_t>(boxes.size());
}

// Clears what an earlier run left, so Nest can be called again. The sorted list holds plain
// pointers into boxes, which must therefore not change while the search runs.
void MNesterBoundingBox::Start()
{
    levels.clear();
    candidates.clear();
    sortedBoxes.clear();
    best = MNestSolution{};
    windowCount = fixedCount = extensions = 0;
    tallestBox = 0;
    depth = -1;
    nodesSearched = windowNodes = 0;
    windowFirst = 0;
    budgetReached = cancelled = false;

    S_LIST<MNestBox*> order;
    order.EnableSortedIndex(&CompareNestBoxes);
    for (const auto& box : boxes)
        order.InsertSorted(box.get());
    sortedBoxes.reserve(boxes.size());
    for (auto* node = order.head; node; node = node->next)
        sortedBoxes.push_back(node->value);
    // Fixed boxes stand where they stand, so they take the first window whatever their
    // priority; the others keep the list's order.
    std::stable_partition(sortedBoxes.begin(), sortedBoxes.end(), [](const MNestBox* b) { return b->fixed; });

    // The record of a box not yet placed carries the box's own position, which Aligned later
    // returns for AlignOwn.
    best.records.resize(sortedBoxes.size());
    for (size_t i = 0; i < sortedBoxes.size(); ++i) {
        MNestBox& box = *sortedBoxes[i];
        box.order = static_cast<int32_t>(i);
        MNestPlacement& r = best.records[i];
        r = MNestPlacement{box.x, box.y, box.z, box.sizeX, box.sizeY, box.sizeZ, false, box.fixed, false};
        if (box.fixed) {
            MNestCandidate own{static_cast<int32_t>(i), -1, KindNone, false};
            Place(own, best);
            ++fixedCount;
            ++windowCount;
        } else {
            // Only movable boxes count here, as this height is the measure for aligning them by
            // centre or top.
            tallestBox = std::max(tallestBox, box.sizeZ);
        }
    }
    ComputeState();
}

void MNesterBoundingBox::ComputeState()
{
    if (cancelled) {
        state = Done;
        return;
    }
    // A negative depth says that the window's search has ended, be it exhausted, over budget or,
    // without optimising, at the first complete solution. If best is then still incomplete the
    // state becomes Done, since a later window could not build on it.
    const bool finished = windowCount == 0 || depth < 0 || (!optimise && WindowComplete(best));
    if (!finished)
        state = Search;
    else if (WindowComplete(best) && windowCount < static_cast<int32_t>(sortedBoxes.size()))
        state = Extend;
    else
        state = Done;
}

void MNesterBoundingBox::ExtendWindow()
{
    // Windows shrink by one box each time but not below four, apart from the remainder at the end:
    // a windowSize of 6 gives 6, 5, 4, 4 and so on.
    const int32_t grow = std::max(4, windowSize - extensions);
    ++extensions;
    const int32_t left = static_cast<int32_t>(sortedBoxes.size()) - best.count;
    windowCount += std::min(grow, left);
    const int32_t count = windowCount - best.count;
    if (count <= 0)
        return;
    candidates.assign(count, MNestCandidate{});
    // levels[d] holds the settled solution plus d newly placed boxes, and candidates[d] the next
    // placement to try from it. That needs one level more than there are candidates. Neither
    // vector is resized during the window, so SearchStep can hold references into them.
    levels.assign(count + 1, MNestSolution{});
    levels[0] = best;
    ResetCandidate(candidates[0], levels[0]);
    depth = 0;
    windowNodes = 0;
    windowFirst = best.count;
    if (Poll()) {
        cancelled = true;
        depth = -1;
    }
}

bool MNesterBoundingBox::Poll()
{
    // With 20 boxes, a window reaching from 8 to 12 and half its node budget used, this reports (8
    // + 0.5 * 4) / 20 = 0.5. Without a budget the value moves only from window to window.
    if (progress && !sortedBoxes.empty()) {
        // Within a window the node budget is the only measure of how far it is.
        const double window = nodeBudget > 0 ? std::min(1.0, double(windowNodes) / double(nodeBudget)) : 0.0;
        const double settled = double(windowFirst) + window * double(windowCount - windowFirst);
        progress(std::clamp(settled / double(sortedBoxes.size()), 0.0, 1.0));
    }
    return cancel && cancel->load(std::memory_order_relaxed);
}

// Tries one candidate of the current level. A valid placement leads one level down; a cut or
// used-up level leads back up, and going above level 0 makes depth -1 and ends the window.
void MNesterBoundingBox::SearchStep()
{
    const int32_t d = depth;
    const int32_t levelCount = static_cast<int32_t>(candidates.size());
    MNestSolution& level = levels[d];
    // Once a complete solution exists, a partial one already worse than it is abandoned. This
    // presumes that adding boxes cannot improve the measure, which holds for height and footprint
    // and must also hold for a custom isBetter.
    if (optimise && WindowComplete(best)) {
        bool cut;
        if (allowStacking) {
            const int64_t h = level.Height(), hb = best.Height();
            cut = h > hb || (h == hb && IsBetter(best, level));
        } else {
            cut = IsBetter(best, level);
        }
        if (cut) {
            depth = d - 1;
            return;
        }
    }
    MNestCandidate& c = candidates[d];
    if (c.kind == KindNone) {
        depth = d - 1;
        return;
    }
    MNestSolution& next = levels[d + 1];
    // Working on a copy makes undoing needless: on the way back the level is still as it was, and
    // the next attempt overwrites the copy.
    next = level;
    const bool placed = Place(c, next);
    // The candidate moves on before the search descends, so coming back to this level continues
    // with the next choice instead of repeating this one.
    NextCandidate(c, level);

    ++nodesSearched;
    ++windowNodes;
    if ((nodesSearched & 255) == 0 && Poll()) {
        cancelled = true;
        depth = -1;
        return;
    }
    // The budget counts per window, as ExtendWindow resets windowNodes; zero or less means no
    // limit.
    if (nodeBudget > 0 && windowNodes >= nodeBudget) {
        budgetReached = true;
        depth = -1; // the window keeps the best it has; a last valid placement still counts below
    }
    if (!placed || !Valid(next))
        return;

    const bool deeper = d + 1 < levelCount && depth >= 0;
    if (!optimise) {
        if (WindowComplete(next)) {
            best = next;
            depth = -1;
            return;
        }
        // Keeps the fullest partial solution, so that something remains if the window cannot be
        // completed.
        if (next.count > best.count)
            best = next;
        if (deeper) {
            depth = d + 1;
            ResetCandidate(candidates[d + 1], next);
        }
        return;
    }
    // More boxes placed outranks any measure; Better decides only between equal counts, and a tie
    // keeps the solution found first.
    if (next.count > best.count || (next.count == best.count && Better(next, best)))
        best = next;
    if (deeper) {
        depth = d + 1;
        ResetCandidate(candidates[d + 1], next);
    }
}

bool MNesterBoundingBox::IsBetter(const MNestSolution& a, const MNestSolution& b) const
{
    if (isBetter)
        return isBetter(a, b);
    return a.FootprintArea() < b.FootprintArea();
}

// With stacking the lower solution wins and IsBetter settles equal heights. The cut in SearchStep
// uses the same order and has to change along with this.
bool MNesterBoundingBox::Better(const MNestSolution& a, const MNestSolution& b) const
{
    if (allowStacking) {
        const int64_t ha = a.Height(), hb = b.Height();
        if (ha != hb)
            return ha < hb;
    }
    return IsBetter(a, b);
}

// With stacking the given height is kept. Otherwise the alignment decides: for tallestBox 50,
// baseZ 10 and a box 30 high, centred gives 20 and tops gives 30. Place must set r.sizeZ before
// calling this.
int32_t MNesterBoundingBox::Aligned(int32_t from, const MNestPlacement& r) const
{
    if (allowStacking)
        return from;
    switch (zAlignment) {
    case AlignCentred:
        return (tallestBox - r.sizeZ) / 2 + baseZ;
    case AlignTops:
        return tallestBox + baseZ - r.sizeZ;
    case AlignOwn:
        return r.z;
    default:
        return baseZ;
    }
}

// Computes the position for a candidate and enters it into the solution, without judging whether
// it fits; that is left to Valid. On false the record may be partly changed, so the solution must
// be discarded.
bool MNesterBoundingBox::Place(const MNestCandidate& c, MNestSolution& s) const
{
    const int32_t i = c.box;
    const MNestBox& box = *sortedBoxes[i];
    MNestPlacement& r = s.records[i];
    r.sizeX = c.rotated ? box.sizeY : box.sizeX;
    r.sizeY = c.rotated ? box.sizeX : box.sizeY;
    r.sizeZ = box.sizeZ;
    r.rotated = c.rotated;
    const int32_t sx = r.sizeX, sy = r.sizeY, g = spacingXY;
    if (c.kind == KindNone) {
        // A fixed box at its own position.
        r.x = box.x, r.y = box.y, r.z = box.z;
    } else if (c.kind == KindCorner) {
        r.x = platformMinX + edgeMargin, r.y = platformMinY + edgeMargin, r.z = Aligned(baseZ, r);
    } else if (c.kind == KindCentre) {
        r.x = platformCentreX - sx / 2, r.y = platformCentreY - sy / 2, r.z = Aligned(baseZ, r);
    } else {
        if (c.reference < 0)
            return false;
        const MNestPlacement& R = s.records[c.reference];
        switch (c.kind) {
        case KindRight: r.x = R.x + R.sizeX + g, r.y = R.y; break;
        // Centring halves both sizes separately in integers: a reference at 0 with size 50 and a
        // box of 20 give 25 - 10 = 15.
        case KindRightMid: r.x = R.x + R.sizeX + g, r.y = R.y + R.sizeY / 2 - sy / 2; break;
        case KindAboveMid: r.x = R.x + R.sizeX / 2 - sx / 2, r.y = R.y + R.sizeY + g; break;
        case KindAbove: r.x = R.x, r.y = R.y + R.sizeY + g; break;
        // To the left and in front, the box's own size comes off as well: reference at 100, gap 10
        // and width 30 give 60.
        case KindLeftMid: r.x = R.x - g - sx, r.y = R.y + R.sizeY / 2 - sy / 2; break;
        case KindLeft: r.x = R.x - g - sx, r.y = R.y; break;
        case KindBelow: r.x = R.x, r.y = R.y - g - sy; break;
        case KindBelowMid: r.x = R.x + R.sizeX / 2 - sx / 2, r.y = R.y - g - sy; break;
        case KindStack: r.x = R.x, r.y = R.y; break;
        case KindStackMid: r.x = R.x + R.sizeX / 2 - sx / 2, r.y = R.y + R.sizeY / 2 - sy / 2; break;
        default: return false;
        }
        if (c.kind == KindStack || c.kind == KindStackMid)
            r.z = R.z + R.sizeZ + spacingZ;
        else
            r.z = Aligned(R.z, r);
    }
    // Obstacles push the box aside, each tested against the position before any of them.
    const MNestPlacement original = r;
    for (const auto& o : obstacles) {
        if (!Overlap1D(original.x, sx, o->x, o->sizeX) || !Overlap1D(original.y, sy, o->y, o->sizeY))
            continue;
        // Sets the box flush with the obstacle's far X side, without spacing. With several
        // obstacles in the way, the last one in the list determines the position.
        r.x = o->x + o->sizeX;
        if (allowStacking && Overlap1D(original.z, r.sizeZ, o->z, o->sizeZ))
            r.z = o->z + o->sizeZ;
    }
    PlaceRecord(i, s);
    return true;
}

// Call once per box and solution, because bounds, sums and count accumulate. Valid depends on
// s.last naming the box entered most recently.
void MNesterBoundingBox::PlaceRecord(int32_t i, MNestSolution& s) const
{
    MNestPlacement& r = s.records[i];
    r.placed = true;
    s.minX = std::min(s.minX, r.x), s.maxX = std::max(s.maxX, r.x + r.sizeX);
    s.minY = std::min(s.minY, r.y), s.maxY = std::max(s.maxY, r.y + r.sizeY);
    s.minZ = std::min(s.minZ, r.z), s.maxZ = std::max(s.maxZ, r.z + r.sizeZ);
    s.sumX += r.x, s.sumY += r.y, s.sumZ += r.z;
    ++s.count;
    s.last = i;
}

// Tests only the last placed box against the others, the obstacles and the platform. That suffices
// because SearchStep descends only from solutions that passed.
bool MNesterBoundingBox::Valid(const MNestSolution& s) const
{
    const MNestPlacement& b = s.records[s.last];
    for (int32_t j = 0; j < windowCount; ++j) {
        const MNestPlacement& o = s.records[j];
        if (j == s.last || !o.placed)
            continue;
        const bool apartXY = Apart1D(b.x, b.sizeX, o.x, o.sizeX, spacingXY) ||
                             Apart1D(b.y, b.sizeY, o.y, o.sizeY, spacingXY);
        if (apartXY)
            continue;
        // Without stacking, boxes too close in XY are rejected whatever their heights; with it, a
        // vertical distance of spacingZ also separates them.
        if (!allowStacking || !Apart1D(b.z, b.sizeZ, o.z, o.sizeZ, spacingZ))
            return false;
    }
    // A box pushed by one obstacle may land on another.
    for (const auto& o : obstacles) {
        if (Overlap1D(b.x, b.sizeX, o->x, o->sizeX) && Overlap1D(b.y, b.sizeY, o->y, o->sizeY) &&
            (!allowStacking || Overlap1D(b.z, b.sizeZ, o->z, o->sizeZ)))
            return false;
    }
    // Only the box just placed is tested against the platform: the earlier ones passed, and
    // fixed boxes stand where they stand even when that is near the edge.
    const int64_t m = edgeMargin;
    // A circle contains a rectangle if it contains its four corners. With radius 100 and margin
    // 10, a corner may lie up to 90 from the centre.
    if (platformShape == Circle) {
        const double cx = platformCentreX, cy = platformCentreY;
        const double xs[2] = {double(b.x), double(b.x) + b.sizeX};
        const double ys[2] = {double(b.y), double(b.y) + b.sizeY};
        for (double px : xs)
            for (double py : ys)
                if (std::hypot(px - cx, py - cy) + double(m) > double(platformRadius))
                    return false;
    } else {
        // Equality passes, so a box that KindCorner puts exactly at the margin is accepted. The
        // 64-bit margin and casts keep the sums from overflowing.
        if (b.x - m < platformMinX || int64_t(b.x) + b.sizeX + m > platformMaxX)
            return false;
        if (b.y - m < platformMinY || int64_t(b.y) + b.sizeY + m > platformMaxY)
            return false;
    }
    return int64_t(b.z) + b.sizeZ <= platformMaxZ;
}

// Looks no further than the current window, so boxes of later windows are not offered yet. Gives
// -1 when none is left.
int32_t MNesterBoundingBox::FirstFree(const MNestSolution& s, int32_t from) const
{
    for (int32_t j = std::max(from, 0); j < windowCount; ++j)
        if (!s.records[j].placed)
            return j;
    return -1;
}

int32_t MNesterBoundingBox::FirstPlaced(const MNestSolution& s, int32_t from) const
{
    for (int32_t j = std::max(from, 0); j < windowCount; ++j)
        if (s.records[j].placed)
            return j;
    return -1;
}

void MNesterBoundingBox::ResetCandidate(MNestCandidate& c, const MNestSolution& s) const
{
    c = MNestCandidate{};
    if (WindowComplete(s))
        return;
    const int32_t start = platformShape == Circle ? KindCentre : KindCorner;
    c.box = FirstFree(s, 0);
    // Fixed boxes count as placed and can serve as references; on an empty platform there is none
    // and only the start position is possible.
    c.reference = s.count ? FirstPlaced(s, 0) : -1;
    c.kind = c.box < 0 || (s.count && c.reference < 0) ? KindNone : start;
}

// Steps through the choices for one level: turning first, then position, then reference, then box,
// and stacking last. On a rectangle with two boxes placed and one free, without turning or
// stacking, that makes the corner plus five positions at each reference, 11 candidates.
void MNesterBoundingBox::NextCandidate(MNestCandidate& c, const MNestSolution& s) const
{
    if (c.kind == KindNone)
        return;
    const bool circle = platformShape == Circle;
    // Each position is tried unturned, then turned; on a circle the first box sits at the
    // centre either way.
    if (allowRotation && !c.rotated && !(circle && s.count == 0)) {
        c.rotated = true;
        return;
    }
    c.rotated = false;
    const int32_t start = circle ? KindCentre : KindCorner;
    // With nothing placed there is no reference to lean on, so each free box gets just the start
    // position.
    if (s.count == 0) {
        c.box = FirstFree(s, c.box + 1);
        c.kind = c.box < 0 ? KindNone : start;
        return;
    }
    // Stacking has a single position per reference, so it goes through the references and then the
    // boxes without the cycle below.
    if (c.kind == KindStack || c.kind == KindStackMid) {
        c.reference = FirstPlaced(s, c.reference + 1);
        if (c.reference >= 0)
            return;
        c.box = FirstFree(s, c.box + 1);
        c.reference = FirstPlaced(s, 0);
        if (c.box < 0)
            c.kind = KindNone;
        return;
    }
    int32_t next = KindNone;
    if (circle) {
        switch (c.kind) {
        case KindCentre: next = KindRightMid; break;
        case KindRightMid: next = KindAboveMid; break;
        case KindAboveMid: next = KindLeftMid; break;
        case KindLeftMid: next = KindBelowMid; break;
        default: break;
        }
    } else {
        switch (c.kind) {
        case KindCorner: next = KindRight; break;
        case KindRight: next = KindAbove; break;
        case KindAbove: next = KindBelow; break;
        case KindBelow: next = KindLeft; break;
        case KindLeft: next = KindRightMid; break;
        default: break;
        }
    }
    if (next != KindNone) {
        c.kind = next;
        return;
    }
    // The cycle of this reference is done: the next reference, then the next box.
    c.reference = FirstPlaced(s, c.reference + 1);
    if (c.reference >= 0) {
        // The start position does not depend on the reference, so further references skip it and
        // begin on the right.
        c.kind = circle ? KindRightMid : KindRight;
        return;
    }
    c.reference = FirstPlaced(s, 0);
    c.box = FirstFree(s, c.box + 1);
    if (c.box >= 0) {
        c.kind = start;
        return;
    }
    // Reached when the side-by-side positions of all free boxes are used up. The boxes start over,
    // now on top of the first placed one, which c.reference already names.
    if (allowStacking) {
        c.box = FirstFree(s, 0);
        c.kind = circle ? KindStackMid : KindStack;
        return;
    }
    c.kind = KindNone;
}
