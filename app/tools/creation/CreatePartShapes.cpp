/*
 * Describes the primitive shapes in one table and uses it to check typed sizes and to build
 * meshes. A row's slot order fixes what each entry of Parameters::values means, so the dialog, the
 * check and the build all index by the same slot number. The check works on sizes in user units;
 * the build converts them to internal units and passes them to the shape builder. The build does
 * not repeat the check, so callers run CheckParameters first.
 */
#include "tools/creation/CreatePartShapes.h"

#include <algorithm>
#include <cmath>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/modelling/MStlShapeBuilder.h"
#include "platform/mfc/CString.h"

namespace CreatePart {

namespace {

constexpr Slot L(uint32_t label, const wchar_t* key)
{
    return Slot{label, key, SlotKind::Length, -1, false};
}
constexpr Slot Top(uint32_t label, const wchar_t* key)
{
    return Slot{label, key, SlotKind::Length, -1, true};
}
constexpr Slot N(uint32_t label, const wchar_t* key)
{
    return Slot{label, key, SlotKind::Count, -1, false};
}
constexpr Slot A(uint32_t label, const wchar_t* key)
{
    return Slot{label, key, SlotKind::Angle, -1, true};
}
// source is the index of a slot in the same row, so D(37411, 0) in the cylinder shows twice r.
// With no key, the slot is not stored in the settings.
constexpr Slot D(uint32_t label, int8_t source)
{
    return Slot{label, nullptr, SlotKind::Derived, source, false};
}
constexpr Slot kNone{};

// A row's position is the shape index that is stored as cur_part, picks the picture and selects
// the case in BuildBody, so a row put in the middle would shift them all. The fourth value is the
// builder's type, the fifth the number of slots before the kNone padding. Derived slots stand last
// in their rows.
const std::array<Shape, kShapeCount> kShapes = {{
    {37066, L"Box", L"CreatePart_Box", 1, 3,
     {L(37082, L"x"), L(37083, L"y"), L(37084, L"z"), kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone}},
    {37067, L"Cylinder", L"CreatePart_Cylinder", 5, 4,
     {L(37085, L"r"), L(37088, L"h"), L(37089, L"tol"), D(37411, 0), kNone, kNone, kNone, kNone, kNone, kNone, kNone,
      kNone}},
    {37068, L"Cone", L"CreatePart_Cone", 8, 6,
     {L(37086, L"r1"), Top(37087, L"r2"), L(37088, L"h"), L(37089, L"tol"), D(37100, 0), D(37101, 1), kNone, kNone,
      kNone, kNone, kNone, kNone}},
    {37069, L"Pyramid", L"CreatePart_Pyramid", 7, 6,
     {L(37086, L"r1"), Top(37087, L"r2"), L(37088, L"h"), N(37090, L"n"), D(37100, 0), D(37101, 1), kNone, kNone,
      kNone, kNone, kNone, kNone}},
    {37071, L"Prism", L"CreatePart_Prism", 6, 4,
     {L(37085, L"r"), L(37088, L"h"), N(37090, L"n"), D(37411, 0), kNone, kNone, kNone, kNone, kNone, kNone, kNone,
      kNone}},
    {37072, L"Sphere", L"CreatePart_Sphere", 9, 3,
     {L(37085, L"r"), L(37089, L"tol"), D(37411, 0), kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone}},
    {37073, L"Torus", L"CreatePart_Torus", 10, 5,
     {L(37086, L"r1"), L(37087, L"r2"), L(37089, L"tol"), D(37100, 0), D(37101, 1), kNone, kNone, kNone, kNone, kNone,
      kNone, kNone}},
    {37074, L"Rounded Box", L"CreatePart_RoundedBox", 18, 6,
     {L(37082, L"x"), L(37083, L"y"), L(37084, L"z"), L(37085, L"r"), L(37089, L"tol"), D(37411, 3), kNone, kNone,
      kNone, kNone, kNone, kNone}},
    {37075, L"Cut Box", L"CreatePart_CutBox", 19, 4,
     {L(37082, L"x"), L(37083, L"y"), L(37084, L"z"), L(37091, L"e"), kNone, kNone, kNone, kNone, kNone, kNone, kNone,
      kNone}},
    {37076, L"Insert", L"CreatePart_Insert", 20, 12,
     {L(37082, L"x"), L(37083, L"y"), L(37084, L"z"), L(37086, L"r1"), L(37089, L"tol"), A(37092, L"a1"),
      A(37093, L"a2"), A(37094, L"a3"), A(37095, L"a4"), L(37087, L"r2"), D(37100, 3), D(37101, 9)}},
    {37077, L"Slider", L"CreatePart_Slider", 21, 6,
     {L(37082, L"x"), L(37083, L"y"), L(37084, L"z"), L(37096, L"l"), L(37099, L"w"), L(37088, L"h"), kNone, kNone,
      kNone, kNone, kNone, kNone}},
    {37078, L"Ejector Pin", L"CreatePart_EjectorPin", 17, 5,
     {L(37100, L"d1"), L(37097, L"l1"), L(37101, L"d2"), L(37098, L"l2"), L(37089, L"tol"), kNone, kNone, kNone, kNone,
      kNone, kNone, kNone}},
}};

constexpr int kRoundedBox = 7, kCutBox = 8, kInsert = 9, kSlider = 10, kEjectorPin = 11;

// How far a side of the insert's top lies in from the bottom's: the height along its lean.
double Inset(double height, float degrees)
{
    // A height of 10 leaning 45 degrees gives about 10; a negative angle gives a negative inset,
    // so the top grows wider than the bottom.
    return height * std::tan(double(degrees) * M_PI / 180.0);
}

// The sizes of the shapes whose parts must fit into each other (all already above 0).
bool SizesFit(const Parameters& p)
{
    const auto& v = p.values;
    const float smallest = std::min({v[0], v[1], v[2]});
    switch (p.type) {
    case kRoundedBox:
    // A rounding or cut may take at most half the shortest edge: a 10 by 20 by 30 box allows up to
    // 5.
    case kCutBox: return 2 * v[3] <= smallest;
    case kInsert: {
        for (int k = 5; k <= 8; ++k)
            if (!(std::fabs(v[size_t(k)]) < 90.0f))
                return false;
        // Each pair of opposite leans shortens one side of the top: 40 long, 10 high and 45
        // degrees on both sides leaves about 20, so r2 may reach about 10. As r2 is above 0, a top
        // shrunk to nothing is refused too.
        const double topX = v[0] - Inset(v[2], v[5]) - Inset(v[2], v[6]);
        const double topY = v[1] - Inset(v[2], v[7]) - Inset(v[2], v[8]);
        return 2 * v[3] <= std::min(v[0], v[1]) && 2.0 * v[9] <= std::min(topX, topY);
    }
    // Equality is refused, so the fin stays shorter and narrower than the block; its height is not
    // limited here.
    case kSlider: return v[3] < v[0] && v[4] < v[1];
    default: return true;
    }
}

} // namespace

std::wstring Text(uint32_t id)
{
    CString text;
    text.LoadString(id);
    return std::wstring(static_cast<LPCWSTR>(text));
}

const Shape& GetShape(int index)
{
    return kShapes[size_t(index >= 0 && index < kShapeCount ? index : 0)];
}

uint32_t CheckParameters(const Parameters& p)
{
    const Shape& shape = GetShape(p.type);
    for (int k = 0; k < shape.count; ++k) {
        const Slot& slot = shape.slots[size_t(k)];
        const float v = p.values[size_t(k)];
        // NaN has to be caught first, since it fails every comparison below and would pass as a
        // valid size. A typed 1e99 is too large for a float and arrives here as infinity.
        if (!std::isfinite(v))
            return kSizeNotPositive;
        if (slot.kind == SlotKind::Count && std::trunc(v) < 3.0f)
            return kSizeNotPositive;
        if (slot.kind == SlotKind::Length && (slot.mayBeZero ? v < 0.0f : v <= 0.0f))
            return kSizeNotPositive;
    }
    // The head of a pin sits on its shaft: narrower, it would be no head.
    if (p.type == kEjectorPin && !(p.values[2] > p.values[0]))
        return kPinHeadTooNarrow;
    return SizesFit(p) ? 0 : kSizesDoNotFit;
}

std::unique_ptr<MStlBase> BuildBody(const Parameters& p, double unitsPerUserUnit)
{
    const Shape& shape = GetShape(p.type);
    // GetShape answers an unknown type with row 0, so the row's real index is compared with the
    // type: 12 would otherwise build a box.
    if (shape.bodyType == 0 || p.type != int32_t(&shape - kShapes.data()))
        return nullptr;
    double v[kSlotCount] = {};
    for (int k = 0; k < shape.count; ++k)
        switch (shape.slots[size_t(k)].kind) {
        // Only lengths scale: at 25.4 units per user unit a length of 2 becomes 50.8, while a
        // count of 6 or an angle of 45 stays.
        case SlotKind::Length: v[k] = double(p.values[size_t(k)]) * unitsPerUserUnit; break;
        case SlotKind::Count: v[k] = std::trunc(double(p.values[size_t(k)])); break;
        default: v[k] = double(p.values[size_t(k)]); break;
        }
    MStlShapeCommand c;
    c.type = shape.bodyType;
    for (int axis = 0; axis < 3; ++axis)
        c.centre[axis] = double(p.centre[axis]) * unitsPerUserUnit;
    // The builder's parameters in its own order (slots as the dialog shows them).
    switch (p.type) {
    case 0: c.param1 = v[0], c.param2 = v[1], c.param3 = v[2]; break;                  // x, y, z
    case 1: c.param1 = v[0], c.param2 = v[1], c.param3 = v[2]; break;                  // r, h, tol
    case 2: c.param1 = v[0], c.param2 = v[1], c.param3 = v[2], c.param4 = v[3]; break; // r1, r2, h, tol
    case 3: c.param1 = v[0], c.param2 = v[1], c.param3 = v[2], c.param4 = v[3]; break; // r1, r2, h, n
    case 4: c.param1 = v[0], c.param2 = v[1], c.param3 = v[2]; break;                  // r, h, n
    case 5: c.param1 = v[0], c.param2 = v[1]; break;                                   // r, tol
    case 6: c.param1 = v[0], c.param2 = v[1], c.param3 = v[2]; break;                  // r1, r2, tol
    case kRoundedBox: c.param1 = v[0], c.param2 = v[1], c.param3 = v[2], c.param4 = v[3], c.param5 = v[4]; break;
    case kCutBox: c.param1 = v[0], c.param2 = v[1], c.param3 = v[2], c.param4 = v[3]; break;
    case kInsert: // x, y, z, r1, tol, the four leans (-x, +x, -y, +y), r2
        c.param1 = v[0], c.param2 = v[1], c.param3 = v[2], c.param4 = v[3], c.param5 = v[4];
        // The builder is given each lean as a distance, not an angle. v[2] is already in internal
        // units, so the insets are as well.
        c.param6 = Inset(v[2], float(v[5])), c.param7 = Inset(v[2], float(v[6]));
        c.param8 = Inset(v[2], float(v[7])), c.param9 = Inset(v[2], float(v[8]));
        c.param10 = v[9];
        break;
    case kSlider: // x, y, z, fin length l, width w, height h
        c.param1 = v[0], c.param2 = v[1], c.param3 = v[2], c.param4 = v[3], c.param5 = v[4], c.param6 = v[5];
        break;
    case kEjectorPin:                                                                  // d1, l1, d2, l2, tol
        c.param1 = v[0], c.param2 = v[1], c.param3 = v[2], c.param4 = v[3], c.param5 = v[4];
        break;
    default: return nullptr;
    }
    auto mesh = std::make_unique<MStlBase>();
    MStlShapeBuilder builder(mesh.get());
    builder.Build(c);
    // A build that yields no triangles ends in null, on which RunCreateStep adds no part.
    if (mesh->CountTriangles() == 0)
        return nullptr;
    mesh->UpdateAll(true);
    return mesh;
}

} // namespace CreatePart
