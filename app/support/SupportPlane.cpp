/*
 * Implements the operations on a support plane: a line in x and y with optional heights, contact
 * range, spans, segments and a transformation of its own. Optional values sit in a property list
 * while flag bits say which of them count; the height getters check the flag first and otherwise
 * fall back to the owning surface or support. Planes linked through next form chains, recognised
 * by pairs of types. ExtendPlane shows how the pieces depend on each other: lengthening the line
 * also means rewriting bottom, top and contact range.
 */
#include "support/SupportPlane.h"

#include <cmath>
#include "common/MInternalUnits.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "support/MSupport.h"
#include "support/MSupportSurface.h"

// Takes the line, type, flags, properties and transformation. Owner, link, spans and segments are
// not taken over, so until an owner is set the copy's getters use their ownerless defaults.
SupportPlane::SupportPlane(const SupportPlane& source)
    : startX(source.startX), startY(source.startY), dirX(source.dirX), dirY(source.dirY), length(source.length),
      type(source.type), flags(source.flags), properties(source.properties)
{
    if (source.angled)
        SetAngledTransformation(*this, *source.angled);
}

SupportPlane& SupportPlane::operator=(const SupportPlane& source)
{
    AssignPlane(*this, source);
    return *this;
}

SupportPlane::~SupportPlane()
{
    DestroyPlane(*this);
}

int32_t SupportTruncate(double v)
{
    // A value TruncateToInt32 does not accept becomes 0, since casting a double outside the 32-bit
    // range is undefined.
    int32_t out = 0;
    return TruncateToInt32(v, out) ? out : 0;
}

void InitPlane(SupportPlane& plane, MSupportSurface* owner)
{
    // The old contents are released first, so the plane must already be a constructed object.
    DestroyPlane(plane);
    ReleaseSpans(plane.parked);
    plane.startX = plane.startY = plane.dirX = plane.dirY = 0;
    plane.length = 0.0f;
    plane.next = nullptr;
    plane.type = 0;
    plane.flags = 0;
    plane.owner = owner;
}

void MakePlaneLine(SupportPlane& plane, int32_t x, int32_t y, int32_t dx, int32_t dy)
{
    plane.startX = x;
    plane.startY = y;
    plane.dirX = dx;
    plane.dirY = dy;
    // The length is stored beside the direction and other functions divide by it, so a change of
    // direction should go through here. A direction of (3, 4) gives 5.
    plane.length = float(std::hypot(double(dx), double(dy)));
}

void AssignPlane(SupportPlane& target, const SupportPlane& source)
{
    // Without this test, assigning a plane to itself would clear the source before it is read.
    if (&target == &source)
        return;
    // ClearPlane resets the owner, so it is saved and put back. The owner and the next link stay
    // the target's own: assignment copies contents, not the place in a chain.
    MSupportSurface* owner = target.owner;
    ClearPlane(target);
    target.owner = owner;
    target.startX = source.startX;
    target.startY = source.startY;
    target.dirX = source.dirX;
    target.dirY = source.dirY;
    target.length = source.length;
    target.type = source.type;
    target.flags = source.flags;
    CopyProperties(target.properties, source.properties);
    // ClearPlane leaves the profile alone, so the old spans are released here before the source's
    // are copied in.
    ReleaseSpans(target.profile);
    CopySpans(source.profile, target.profile);
    target.segments = source.segments;
    if (source.angled)
        SetAngledTransformation(target, *source.angled);
}

// Differs from DestroyPlane in what it leaves: the line, type, link and profile spans stay, while
// flags and owner are reset.
void ClearPlane(SupportPlane& plane)
{
    FreeSegments(plane.segments);
    ReleaseSpans(plane.parked);
    plane.angled.reset();
    FreeProperties(plane.properties);
    plane.flags = 0;
    plane.owner = nullptr;
}

void DestroyPlane(SupportPlane& plane)
{
    FreeSegments(plane.segments);
    plane.angled.reset();
    FreeProperties(plane.properties);
    ReleaseSpans(plane.profile);
    ReleaseSpans(plane.parked);
}

void AddSegment(std::vector<PlaneSegment>& list, const PlaneSegment& segment)
{
    list.push_back(segment);
}

void FreeSegments(std::vector<PlaneSegment>& list)
{
    // Swapping with a temporary gives the memory back, which clear() alone need not do.
    std::vector<PlaneSegment>().swap(list);
}

void CopyProperties(std::vector<PlaneProperty>& target, const std::vector<PlaneProperty>& source)
{
    target = source;
}

void FreeProperties(std::vector<PlaneProperty>& list)
{
    std::vector<PlaneProperty>().swap(list);
}

const PlaneProperty* FindProperty(const SupportPlane& plane, int32_t kind)
{
    for (const PlaneProperty& p : plane.properties)
        if (p.kind == kind)
            return &p;
    return nullptr;
}

namespace {

// Finds the entry of this kind or makes one at the front, so a setter does not create a second
// entry. Inserting can move the list's elements: pointers from FindProperty and references from
// earlier calls do not survive it.
PlaneProperty& PropertyOf(SupportPlane& plane, int32_t kind)
{
    for (PlaneProperty& p : plane.properties)
        if (p.kind == kind)
            return p;
    PlaneProperty p;
    p.kind = kind;
    plane.properties.insert(plane.properties.begin(), p);
    return plane.properties.front();
}

void SetPair(SupportPlane& plane, int32_t kind, float first, float second)
{
    PlaneProperty& p = PropertyOf(plane, kind);
    p.value0 = first;
    p.value1 = second;
}

void SetFlag(SupportPlane& plane, uint16_t flag, bool on)
{
    // The bit operations work on int, hence the casts back to 16 bits.
    plane.flags = on ? uint16_t(plane.flags | flag) : uint16_t(plane.flags & ~flag);
}

// (head, continuation); 20 -> 19 and 33 -> 32 run downwards.
constexpr uint8_t kChains[][2] = {{1, 2},   {5, 6},   {7, 8},   {10, 11}, {14, 15}, {20, 19}, {24, 25},
                                  {28, 29}, {30, 31}, {33, 32}, {36, 37}, {38, 39}, {40, 41}};

double UnitScale()
{
    return std::trunc(StdBase::MInternalUnits::Get());
}

} // namespace

void SetPlaneBottom(bool locked, SupportPlane& plane, float first, float second)
{
    // The flag and the property are set together, because PlaneBottom uses the pair only when both
    // are present. Passing locked as false also removes an earlier lock.
    SetFlag(plane, PLANE_BOTTOM_DEFINED, true);
    SetFlag(plane, PLANE_BOTTOM_LOCKED, locked);
    SetPair(plane, PROPERTY_BOTTOM, first, second);
}

void SetPlaneTop(bool locked, SupportPlane& plane, float first, float second)
{
    SetFlag(plane, PLANE_TOP_DEFINED, true);
    SetFlag(plane, PLANE_TOP_LOCKED, locked);
    SetPair(plane, PROPERTY_TOP, first, second);
}

void SetPlaneContact(SupportPlane& plane, float t0, float t1)
{
    SetFlag(plane, PLANE_CONTACT_DEFINED, true);
    SetPair(plane, PROPERTY_CONTACT, t0, t1);
}

void SetPlaneSunkenDistance(SupportPlane& plane, float distance)
{
    SetFlag(plane, PLANE_SUNKEN, true);
    PropertyOf(plane, PROPERTY_SUNKEN).value0 = distance;
    // A sunken plane has no top of its own: PlaneTop falls back to the default, although a pair
    // stored earlier stays in the list.
    SetFlag(plane, PLANE_TOP_DEFINED, false);
}

float PlaneBottom(const SupportPlane& plane, int end)
{
    if (plane.flags & PLANE_BOTTOM_DEFINED)
        if (const PlaneProperty* p = FindProperty(plane, PROPERTY_BOTTOM))
            return end == 0 ? p->value0 : p->value1;
    const MSupport* support = plane.owner ? plane.owner->owner : nullptr;
    // Whole heights stay exact in a float up to 16777216; beyond that they are rounded.
    return float(support ? support->platformHeight : MSupport::kDefaultPlatformHeight);
}

float PlaneTop(const SupportPlane& plane, int end)
{
    if (plane.flags & PLANE_TOP_DEFINED)
        if (const PlaneProperty* p = FindProperty(plane, PROPERTY_TOP))
            return end == 0 ? p->value0 : p->value1;
    return DefaultPlaneTop(plane);
}

float DefaultPlaneTop(const SupportPlane& plane)
{
    // Without an owner the highest point counts as 0. With a unit scale of 1000 and a box top of
    // 5000 the default is 5000 + 100 = 5100.
    const double highest = plane.owner ? double(plane.owner->box.zmax) : 0.0;
    return float(std::trunc(highest + UnitScale() * 0.1));
}

const AngledTransformation* GetAngledTransformation(const SupportPlane& plane)
{
    // The plane's own transformation wins over the surface's. The result still belongs to the
    // plane or surface, is null when there is neither, and is returned whether or not it is
    // active.
    if (plane.angled)
        return plane.angled.get();
    return plane.owner ? &plane.owner->angulation : nullptr;
}

void SetAngledTransformation(SupportPlane& plane, const AngledTransformation& source)
{
    // The copy is complete before the old transformation is replaced, so the source may be the
    // plane's own. A reference height of 0 counts as not given and becomes Top.
    auto copy = std::make_unique<AngledTransformation>(source);
    if (copy->ReferenceHeight == 0.0)
        copy->ReferenceHeight = copy->Top;
    plane.angled = std::move(copy);
}

bool ChainHeadType(uint8_t type, uint8_t& head)
{
    // Either type of a pair leads to the head: 20 and 19 both give 20. For a type outside the
    // table the output is left unchanged.
    for (const auto& c : kChains)
        if (c[0] == type || c[1] == type) {
            head = c[0];
            return true;
        }
    return false;
}

bool ContinuationType(uint8_t type, uint8_t& continuation)
{
    // Only heads match here: 20 gives 19, but 19 gives false. Chain functions called on a
    // continuation plane therefore see that plane alone.
    for (const auto& c : kChains)
        if (c[0] == type) {
            continuation = c[1];
            return true;
        }
    return false;
}

float ChainLength(const SupportPlane& plane)
{
    uint8_t continuation = 0;
    if (!ContinuationType(plane.type, continuation))
        return plane.length;
    float sum = plane.length;
    // The first plane of another type ends the chain: for types 20, 19, 19, 20 the first three
    // lengths are added, and the second 20 starts a chain of its own.
    for (const SupportPlane* p = plane.next; p && p->type == continuation; p = p->next)
        sum += p->length;
    return sum;
}

const SupportPlane* ChainLast(const SupportPlane& plane)
{
    uint8_t continuation = 0;
    if (!ContinuationType(plane.type, continuation))
        return &plane;
    // The result is never null; a head without continuations is its own last plane.
    const SupportPlane* last = &plane;
    while (last->next && last->next->type == continuation)
        last = last->next;
    return last;
}

bool ChainClosed(const SupportPlane& head)
{
    const SupportPlane* last = ChainLast(head);
    // The end must meet the start exactly, without a tolerance. The sums are 64-bit because start
    // plus direction can exceed 32 bits. A single plane without extent counts as closed.
    return int64_t(last->startX) + last->dirX == head.startX && int64_t(last->startY) + last->dirY == head.startY;
}

namespace {

PlaneLine LineOf(const SupportPlane& plane)
{
    return PlaneLine{plane.startX, plane.startY, plane.dirX, plane.dirY, plane.length};
}

PlaneLine LineBetween(int32_t ax, int32_t ay, int32_t bx, int32_t by)
{
    // The subtraction is done in 64 bits, but the direction is stored in 32, so the two ends must
    // not lie further apart than that holds.
    PlaneLine l{ax, ay, int32_t(int64_t(bx) - ax), int32_t(int64_t(by) - ay), 0.0f};
    l.length = float(std::hypot(double(l.dirX), double(l.dirY)));
    return l;
}

} // namespace

PlaneLine ContactLine(const SupportPlane& plane)
{
    if (!(plane.flags & PLANE_CONTACT_DEFINED))
        return LineOf(plane);
    const PlaneProperty* c = FindProperty(plane, PROPERTY_CONTACT);
    if (!c)
        return LineOf(plane);
    // Single precision, as the line parameters are.
    const float sx = float(plane.startX), sy = float(plane.startY);
    const float dx = float(plane.dirX), dy = float(plane.dirY);
    // The pair holds fractions of the direction: start 100, direction 200 and fractions 0.25 and
    // 0.75 give a line from 150 to 250. Coordinates are cut towards zero.
    return LineBetween(SupportTruncate(sx + c->value0 * dx), SupportTruncate(sy + c->value0 * dy),
                       SupportTruncate(sx + c->value1 * dx), SupportTruncate(sy + c->value1 * dy));
}

PlaneLine AngledLine(const SupportPlane& plane, double height)
{
    // Only the plane's own transformation is applied here; the surface's is not looked up as in
    // GetAngledTransformation.
    if (!plane.angled)
        return LineOf(plane);
    double ax, ay, bx, by;
    // Both ends are transformed separately, so length and direction may change with the height and
    // are computed again from the results.
    AngulationApply(plane.startX, plane.startY, height, -1, *plane.angled, ax, ay);
    AngulationApply(double(plane.startX) + plane.dirX, double(plane.startY) + plane.dirY, height, -1, *plane.angled, bx,
                    by);
    return LineBetween(SupportTruncate(ax), SupportTruncate(ay), SupportTruncate(bx), SupportTruncate(by));
}

void ExtendPlane(SupportPlane& plane, bool extendAtEnd, float targetLength, bool extendAtStart)
{
    // A plane without extent has no direction to grow along.
    if (!(targetLength > plane.length) || !(plane.length > 0.0f))
        return;
    // Example for the steps below: a line from 0 to 100 along x, extended at both ends to 140, has
    // 40 extra, 20 for each end.
    const float extra = targetLength - plane.length;
    float startExtra = 0.0f, endExtra = 0.0f;
    if (extendAtStart && extendAtEnd)
        startExtra = endExtra = extra / 2;
    else if (extendAtStart)
        startExtra = extra;
    else if (extendAtEnd)
        endExtra = extra;
    else
        return;
    // Kept because MakePlaneLine overwrites the length, while all the ratios below refer to the
    // old line.
    const float oldLength = plane.length;
    if (plane.flags & PLANE_BOTTOM_DEFINED)
        if (const PlaneProperty* b = FindProperty(plane, PROPERTY_BOTTOM)) {
            // The heights are continued along their slope, so the old stretch keeps its edge: 0
            // and 50 become -10 and 60 in the example. The lock state is passed on because the
            // setter would otherwise change it.
            const float b0 = b->value0, b1 = b->value1;
            SetPlaneBottom((plane.flags & PLANE_BOTTOM_LOCKED) != 0, plane, b0 - (b1 - b0) * startExtra / oldLength,
                           b1 + (b1 - b0) * endExtra / oldLength);
        }
    if (plane.flags & PLANE_TOP_DEFINED)
        if (const PlaneProperty* t = FindProperty(plane, PROPERTY_TOP)) {
            const float t0 = t->value0, t1 = t->value1;
            SetPlaneTop((plane.flags & PLANE_TOP_LOCKED) != 0, plane, t0 - (t1 - t0) * startExtra / oldLength,
                        t1 + (t1 - t0) * endExtra / oldLength);
        }
    const int32_t moveX = SupportTruncate(std::trunc(double(startExtra) * plane.dirX / oldLength));
    const int32_t moveY = SupportTruncate(std::trunc(double(startExtra) * plane.dirY / oldLength));
    const int32_t growX = SupportTruncate(std::trunc(double(endExtra) * plane.dirX / oldLength));
    const int32_t growY = SupportTruncate(std::trunc(double(endExtra) * plane.dirY / oldLength));
    // The start moves back by move, so the direction grows by move plus grow; the end then
    // advances by grow alone. In the example the start is -20 and the direction 140.
    MakePlaneLine(plane, plane.startX - moveX, plane.startY - moveY, plane.dirX + growX + moveX,
                  plane.dirY + growY + moveY);
    // Cutting to whole units can leave the line slightly shorter than the target, so the fractions
    // use the length it really has.
    const float newLength = plane.length > 0.0f ? plane.length : targetLength;
    // The contact range marks where the former line lies within the longer one: 20/140 to 120/140
    // in the example.
    SetPlaneContact(plane, startExtra / newLength, 1.0f - endExtra / newLength);
}

namespace {

// The plane point at the fraction, with the plane's transformation applied at the height.
void AngledPlanePoint(const SupportPlane& plane, float fraction, float height, double& x, double& y)
{
    // The fraction is not limited, so values outside 0 to 1 give points beyond the line's ends.
    x = plane.startX + double(plane.dirX) * fraction;
    y = plane.startY + double(plane.dirY) * fraction;
    if (const AngledTransformation* t = GetAngledTransformation(plane))
        AngulationApply(x, y, height, -1, *t, x, y);
}

} // namespace

double AngledPlaneX(const SupportPlane& plane, float fraction, float height)
{
    double x, y;
    AngledPlanePoint(plane, fraction, height, x, y);
    return x;
}

double AngledPlaneY(const SupportPlane& plane, float fraction, float height)
{
    double x, y;
    AngledPlanePoint(plane, fraction, height, x, y);
    return y;
}

int32_t PlaneKindMask(uint32_t type)
{
    // Indexed by plane type; types stored in files may hold any byte, which adds nothing.
    static constexpr int32_t kMask[44] = {0, 8, 8,  8,  8,  2,  2,  4,   4,   2,   2,   2,   4,   1,   1,
                                          1, 1, 16, 16, 32, 32, 64, 258, 258, 258, 258, 320, 320, 128, 128,
                                          2, 2, 0,  0,  0,  0,  0,  0,   32,  32,  0,   0,   264, 320};
    // Some masks combine bits, such as 258 = 256 + 2 for type 22, so they are to be tested with &
    // and not for equality. Both types of each chain pair have the same mask.
    return type < 44 ? kMask[type] : 0;
}
