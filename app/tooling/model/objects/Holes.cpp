/*
 * Holds the class records, parameters, screen distance and file records of the hole kinds.
 * RegisterHoleClasses creates the class records, through which a kind can be made by its factory.
 * A record in a file is nested: a kind's chunk contains the MHole chunk, which contains the
 * feature's chunk, and each level adds its own fields after that. Each Read must take the fields
 * in the order its Write puts them. Setting parameters or reading a record only fills fields;
 * solids and outlines are built separately.
 */
#include "tooling/model/objects/Holes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "kernel/geometry/transforms/MMTransform.h"
#include "model/scene/database/ViewPoint.h"
#include "visual/ObjectChunks.h"

using namespace vis::chunks;

namespace {

// The factory a class record points to. It needs T to have a default constructor, and the caller
// receives a newly allocated object.
template <typename T>
vis::MDynBase* MakeHoleOfKind()
{
    return new T;
}

} // namespace

// ---- class records

const vis::MDynClassInfo& MHole::ClassInfo()
{
    // A function-local static, so the record is created once, on the first call. The factory is
    // null here, so this record cannot create a bare hole; the kinds below each pass their own.
    static const vis::MDynClassInfo info(vis::ClassRegistry::Global(), "MHole", "TLH ", 2, 0, nullptr,
                                         "MToolingFeature");
    return info;
}

const vis::MDynClassInfo& MHoleBox::ClassInfo()
{
    static const vis::MDynClassInfo info(vis::ClassRegistry::Global(), "MHoleBox", "TLHB", 2, 0,
                                         &MakeHoleOfKind<MHoleBox>, "MHole");
    return info;
}

const vis::MDynClassInfo& MHoleCutBox::ClassInfo()
{
    static const vis::MDynClassInfo info(vis::ClassRegistry::Global(), "MHoleCutBox", "TLHCB", 2, 0,
                                         &MakeHoleOfKind<MHoleCutBox>, "MHole");
    return info;
}

const vis::MDynClassInfo& MHoleRoundedBox::ClassInfo()
{
    static const vis::MDynClassInfo info(vis::ClassRegistry::Global(), "MHoleRoundedBox", "TLHRB", 2, 0,
                                         &MakeHoleOfKind<MHoleRoundedBox>, "MHole");
    return info;
}

const vis::MDynClassInfo& MHoleCylinder::ClassInfo()
{
    static const vis::MDynClassInfo info(vis::ClassRegistry::Global(), "MHoleCylinder", "TLHCYL", 2, 0,
                                         &MakeHoleOfKind<MHoleCylinder>, "MHole");
    return info;
}

const vis::MDynClassInfo& MHoleCone::ClassInfo()
{
    static const vis::MDynClassInfo info(vis::ClassRegistry::Global(), "MHoleCone", "TLHCON", 2, 0,
                                         &MakeHoleOfKind<MHoleCone>, "MHole");
    return info;
}

// The calls matter only for their side effect of creating the static records. The base goes first
// because the kinds name it as their parent.
void RegisterHoleClasses()
{
    (void)MHole::ClassInfo();
    (void)MHoleBox::ClassInfo();
    (void)MHoleCutBox::ClassInfo();
    (void)MHoleRoundedBox::ClassInfo();
    (void)MHoleCylinder::ClassInfo();
    (void)MHoleCone::ClassInfo();
}

// ---- construction and the small queries

MHole::MHole()
{
    // A new hole punches along X until it is given another side.
    side = 1;
}

MHole::MHole(const MHole& other)
    : MToolingFeature(other), top(other.top), bottom(other.bottom), screenPosition(other.screenPosition),
      position(other.position)
{
}

// Copies the description but not the solid, outline or box. Those still show the old values until
// they are built again.
void MHole::AssignFrom(const MHole& other)
{
    visible = other.visible;
    name = other.name;
    side = other.side;
    level = other.level;
    top = other.top;
    bottom = other.bottom;
    screenPosition = other.screenPosition;
    position = other.position;
}

void MHoleRoundedBox::AssignFrom(const MHoleRoundedBox& other)
{
    MHole::AssignFrom(other);
    cornerRadius = other.cornerRadius;
    width = other.width;
    height = other.height;
    accuracy = other.accuracy;
    minSegments = other.minSegments;
}

// Finds how near a screen point is to the outline's corners, adding the x and y distances. It
// returns `bound` when the side differs or no corner is nearer, so a caller can pass one hole's
// result as the next one's bound. For point (0, 0), corner (3, -4) and bound 10 the result is 7.
int32_t MHole::CornerDistance(ToolingPoint2 point, int sideIn, int32_t bound) const
{
    if (sideIn != side)
        return bound;
    // Differences of int32 values need 64 bits; the result fits int32 again because it never
    // exceeds `bound`.
    int64_t best = bound;
    for (const ToolingPoint2& p : outline) {
        const int64_t dx = int64_t(p.x) - point.x, dy = int64_t(p.y) - point.y;
        best = std::min(best, (dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy));
    }
    return int32_t(best);
}

void MHole::ScreenPositionFromView(const CorvanCore::ViewPoint& view)
{
    MMTransformMatrix toView;
    view.GetViewMatrix(toView);
    MMPoint3d<double> seen;
    toView.Transform(seen, MMPoint3d<double>{double(position.x), double(position.y), double(position.z)}, false);
    // Depth is dropped; only the view's x and y are kept.
    screenPosition = {ToolingRound(seen.x), ToolingRound(seen.y)};
}

void MHole::SetPosition(const CorvanCore::ViewPoint& view, ToolingPoint3 positionIn, uint8_t sideIn)
{
    position = positionIn;
    side = sideIn;
    // Reads the position just stored, so it must come last. The solid and outline are not rebuilt
    // here.
    ScreenPositionFromView(view);
}

void MHoleCutBox::SetParameters(int32_t topIn, int32_t bottomIn, int32_t widthIn, int32_t heightIn, int32_t levelIn,
                                int32_t chamferXIn, int32_t chamferYIn)
{
    top = topIn;
    bottom = bottomIn;
    width = widthIn;
    height = heightIn;
    level = levelIn;
    chamferX = chamferXIn;
    chamferY = chamferYIn;
}

void MHoleRoundedBox::SetParameters(int32_t topIn, int32_t bottomIn, int32_t widthIn, int32_t heightIn,
                                    int32_t cornerRadiusIn, int32_t levelIn, double accuracyIn)
{
    top = topIn;
    bottom = bottomIn;
    width = widthIn;
    height = heightIn;
    cornerRadius = cornerRadiusIn;
    level = levelIn;
    accuracy = accuracyIn;
    // A multiple of four, as Ring needs to divide the segments evenly among the corners.
    minSegments = 4;
}

// Derives the bottom radius from the top radius and the wall angle, and tells whether the result
// is a usable cone. The fields are stored before the check, so they hold the new values after
// false as well.
bool MHoleCone::SetParameters(int32_t topIn, int32_t bottomIn, int32_t levelIn, int32_t topRadiusIn,
                              double accuracyIn, double angleIn)
{
    top = topIn;
    bottom = bottomIn;
    level = levelIn;
    topRadius = topRadiusIn;
    accuracy = accuracyIn;
    angle = angleIn;
    minSegments = 4;
    const double span = std::fabs(double(top) - double(bottom));
    // With top 100, bottom 0, topRadius 20 and 45 degrees this gives 120. At -45 degrees it gives
    // -80, which is refused.
    const double wanted = std::tan(angle * std::numbers::pi / 180.0) * span + double(topRadius);
    bottomRadius = ToolingRound(wanted);
    // A radius that is not a number (a right angle) or beyond the range is no cone either.
    return wanted == wanted && std::fabs(wanted) < double(INT32_MAX) && bottomRadius >= 0 && topRadius >= 0;
}

// Chooses how many segments a circle needs so that its chords stray from the arc by about
// `accuracyIn`. Zero means no circle, and `step` is then left as it was.
int32_t MHole::ComputeCircleSegments(int32_t radius, double accuracyIn, int32_t minSegmentsIn, double& step)
{
    // A negative or missing accuracy would ask acos for nonsense; a tiny one for millions
    // of segments: the first gives no circle, the second the most segments there are.
    if (radius == 0 || !(accuracyIn > 0) || accuracyIn > double(radius))
        return 0;
    const double r = double(radius);
    // Half the angle of a chord whose middle lies `accuracyIn` inside the arc. Radius 100 and
    // accuracy 1 give about 0.1415 radians.
    const double half = std::acos((r - accuracyIn) / r);
    // Chords per quarter circle, rounded to the nearest: the example gives 5.55, so 6, or 24
    // segments 15 degrees apart. `half` becomes 0 when the accuracy is too small to change the
    // ratio, and the test avoids dividing by it.
    const double quarters = half > 0 ? std::trunc(std::numbers::pi / (4.0 * half) + 0.5) : double(kMaxSegments);
    const int32_t k = int32_t(std::clamp(quarters, 1.0, double(kMaxSegments / 4)));
    step = 2.0 * std::numbers::pi / double(4 * k);
    return std::min(std::max(4 * k, minSegmentsIn), kMaxSegments);
}

// ---- records

bool MHole::WriteHolePart(MFile& file)
{
    return vis::WriteClassChunk(file, *this, ClassInfo(), [&](MFile& f) { return WriteFeaturePart(f); },
                                [&](MFile& f) {
                                    // The chain stops at the first write that fails. Bottom goes
                                    // before top, and ReadHolePart relies on that. The screen
                                    // position is not among these fields, as it depends on the
                                    // view.
                                    return Put(f, position.x) && Put(f, position.y) && Put(f, position.z) &&
                                           Put(f, bottom) && Put(f, top);
                                });
}

bool MHole::ReadHolePart(MFile& file)
{
    return vis::ReadClassChunk(file, ClassInfo(),
                               {{&MToolingFeature::ClassInfo(), [&](MFile& f) { return ReadFeaturePart(f); }}},
                               [&](MFile& f, int64_t end) {
                                   // Five 32-bit values make 20 bytes; the size is checked before
                                   // any field is changed.
                                   return ToolingDataFits(f, end, 20) && Get(f, position.x) && Get(f, position.y) &&
                                          Get(f, position.z) && Get(f, bottom) && Get(f, top);
                               });
}

namespace {

// A kind's chunk: the identity, the hole's chunk, then the kind's own fields.
template <typename Fields>
bool WriteHoleKindChunk(MFile& file, MHole& hole, const vis::MDynClassInfo& record, Fields fields)
{
    return vis::WriteClassChunk(file, hole, record, [&](MFile& f) { return hole.WriteHolePart(f); }, fields);
}

// `bytes` must equal the total size of what `fields` reads. It is checked first, so a chunk that
// is too short leaves the kind's own fields untouched.
template <typename Fields>
bool ReadHoleKindChunk(MFile& file, MHole& hole, const vis::MDynClassInfo& record, int64_t bytes, Fields fields)
{
    return vis::ReadClassChunk(file, record, {{&MHole::ClassInfo(), [&](MFile& f) { return hole.ReadHolePart(f); }}},
                               [&](MFile& f, int64_t end) { return ToolingDataFits(f, end, bytes) && fields(f); });
}

} // namespace

bool MHoleBox::Write(MFile& file)
{
    return WriteHoleKindChunk(file, *this, ClassInfo(), [&](MFile& f) { return Put(f, width) && Put(f, height); });
}

bool MHoleBox::Read(MFile& file)
{
    // Two 32-bit sizes.
    return ReadHoleKindChunk(file, *this, ClassInfo(), 8, [&](MFile& f) { return Get(f, width) && Get(f, height); });
}

bool MHoleCutBox::Write(MFile& file)
{
    return WriteHoleKindChunk(file, *this, ClassInfo(), [&](MFile& f) {
        return Put(f, width) && Put(f, height) && Put(f, chamferX) && Put(f, chamferY);
    });
}

bool MHoleCutBox::Read(MFile& file)
{
    // Four 32-bit values.
    return ReadHoleKindChunk(file, *this, ClassInfo(), 16, [&](MFile& f) {
        return Get(f, width) && Get(f, height) && Get(f, chamferX) && Get(f, chamferY);
    });
}

bool MHoleRoundedBox::Write(MFile& file)
{
    // minSegments is not stored, so reading leaves it as the object has it.
    return WriteHoleKindChunk(file, *this, ClassInfo(), [&](MFile& f) {
        return Put(f, width) && Put(f, height) && Put(f, cornerRadius) && Put(f, accuracy);
    });
}

bool MHoleRoundedBox::Read(MFile& file)
{
    // Three 32-bit values and a double: 12 + 8.
    return ReadHoleKindChunk(file, *this, ClassInfo(), 20, [&](MFile& f) {
        return Get(f, width) && Get(f, height) && Get(f, cornerRadius) && Get(f, accuracy);
    });
}

bool MHoleCylinder::Write(MFile& file)
{
    return WriteHoleKindChunk(file, *this, ClassInfo(), [&](MFile& f) { return Put(f, radius) && Put(f, accuracy); });
}

bool MHoleCylinder::Read(MFile& file)
{
    // A 32-bit radius and a double: 4 + 8.
    return ReadHoleKindChunk(file, *this, ClassInfo(), 12,
                             [&](MFile& f) { return Get(f, radius) && Get(f, accuracy); });
}

bool MHoleCone::Write(MFile& file)
{
    return WriteHoleKindChunk(file, *this, ClassInfo(), [&](MFile& f) {
        // Both radii are stored along with the angle, so reading does not derive the bottom radius
        // again.
        return Put(f, topRadius) && Put(f, bottomRadius) && Put(f, accuracy) && Put(f, angle);
    });
}

bool MHoleCone::Read(MFile& file)
{
    // Two 32-bit radii and two doubles: 8 + 16. Adding a field means changing this number, Write
    // and the order here together.
    return ReadHoleKindChunk(file, *this, ClassInfo(), 24, [&](MFile& f) {
        return Get(f, topRadius) && Get(f, bottomRadius) && Get(f, accuracy) && Get(f, angle);
    });
}
