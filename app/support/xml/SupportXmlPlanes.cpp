// The column arrays of a surface's support planes and gussets.
#include <cmath>
#include <memory>
#include <string_view>
#include <vector>

#include "support/MSupport.h"
#include "support/MSupportSurface.h"
#include "support/SupportPlane.h"
#include "support/surface/SupportGusset.h"
#include "support/xml/SupportXml.h"
#include "support/xml/SupportXmlArrays.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"

using namespace std::literals;
using namespace supportxml;

namespace {

// The planes' arrays in the order written.
enum PlaneArray {
    PA_COORDINATES,
    PA_TYPES,
    PA_ALLOW_PERFORATION,
    PA_BLOCK_LOWER,
    PA_BLOCK_UPPER,
    PA_SUNKEN,
    PA_TOP_DEFINED,
    PA_TOP_LOCKED,
    PA_BOTTOM_DEFINED,
    PA_BOTTOM_LOCKED,
    PA_ANGLED,
    PA_TRIM_LOWER,
    PA_CONTACT_DEFINED,
    PA_SUNKEN_DISTANCE,
    PA_TOP,
    PA_BOTTOM,
    PA_CONTACTS,
    PA_ANGLED_TRANSFORMATIONS,
    PA_COUNT
};

struct ArrayLayout {
    const wchar_t* tag;
    uint32_t dim;
    const wchar_t* type;
    uint16_t flag;      // the plane flag of a bit array or of the planes a value array serves
    int32_t property;   // the property kind of a value array, -1 otherwise
};

// "SunkenDistance" declares two values and holds one per plane; "AngledTransformations"
// declares one and holds eight: kept as older files have them.
constexpr ArrayLayout kPlaneArrays[PA_COUNT] = {
    {L"Coordinates", 4, L"long", 0, -1},
    {L"Types", 1, L"char", 0, -1},
    {L"AllowPerforation", 1, L"bit", PLANE_ALLOW_PERFORATION, -1},
    {L"BlockLowerTeeth", 1, L"bit", PLANE_BLOCK_LOWER_TEETH, -1},
    {L"BlockUpperTeeth", 1, L"bit", PLANE_BLOCK_UPPER_TEETH, -1},
    {L"Sunken", 1, L"bit", PLANE_SUNKEN, -1},
    {L"TopDefined", 1, L"bit", PLANE_TOP_DEFINED, -1},
    {L"TopLocked", 1, L"bit", PLANE_TOP_LOCKED, -1},
    {L"BottomDefined", 1, L"bit", PLANE_BOTTOM_DEFINED, -1},
    {L"BottomLocked", 1, L"bit", PLANE_BOTTOM_LOCKED, -1},
    {L"Angled", 1, L"bit", 0, -1},
    {L"TrimLower", 1, L"bit", PLANE_TRIM_LOWER, -1},
    {L"ContactDefined", 1, L"bit", PLANE_CONTACT_DEFINED, -1},
    {L"SunkenDistance", 2, L"float", PLANE_SUNKEN, PROPERTY_SUNKEN},
    {L"Top", 2, L"float", PLANE_TOP_DEFINED, PROPERTY_TOP},
    {L"Bottom", 2, L"float", PLANE_BOTTOM_DEFINED, PROPERTY_BOTTOM},
    {L"Contacts", 2, L"float", PLANE_CONTACT_DEFINED, PROPERTY_CONTACT},
    {L"AngledTransformations", 1, L"double", 0, -1},
};

int FindArray(const ArrayLayout* arrays, int count, const std::wstring& tag)
{
    for (int i = 0; i < count; ++i)
        if (tag == arrays[i].tag)
            return i;
    return -1;
}

bool IsBitArray(int a)
{
    return a >= PA_ALLOW_PERFORATION && a <= PA_CONTACT_DEFINED;
}

// The values of one property kind; the first entry of the kind counts. Stored without
// touching the plane's flags.
void StoreProperty(SupportPlane& plane, int32_t kind, float v0, float v1)
{
    for (PlaneProperty& p : plane.properties)
        if (p.kind == kind) {
            p.value0 = v0;
            p.value1 = v1;
            return;
        }
    plane.properties.insert(plane.properties.begin(), PlaneProperty{kind, v0, v1});
}

// The values a plane contributes to a value array.
uint32_t ValuesPer(int a)
{
    return a == PA_SUNKEN_DISTANCE ? 1 : a == PA_ANGLED_TRANSFORMATIONS ? 8 : 2;
}

bool Serves(const SupportPlane& plane, int a)
{
    if (a == PA_ANGLED_TRANSFORMATIONS)
        return plane.angled != nullptr;
    return (plane.flags & kPlaneArrays[a].flag) != 0;
}

float PlaneLength(int32_t dx, int32_t dy)
{
    const float fx = float(dx), fy = float(dy);
    return std::sqrt(fx * fx + fy * fy);
}

// The four values of a line; false when the blob ends.
bool GetLine(MeshXmlBlobIn& in, int32_t (&v)[4])
{
    for (int32_t& x : v)
        if (!in.GetI32(x))
            return false;
    return true;
}

void PutLine(MeshXmlBlobOut& out, const SupportPlane& p)
{
    out.PutI32(p.startX);
    out.PutI32(p.startY);
    out.PutI32(int32_t(uint32_t(p.startX) + uint32_t(p.dirX)));
    out.PutI32(int32_t(uint32_t(p.startY) + uint32_t(p.dirY)));
}

// What a column list makes of a tag: its own tag and its arrays' tags are taken, the layout
// children checked; a "Data" child gives the array and its blob.
struct ColumnTag {
    bool done = true;
    bool answer = false;
    int array = -1;
    std::unique_ptr<MeshXmlBlobIn> in;
};

ColumnTag ReadColumnTag(const std::wstring& tag, MSAXReader& reader, const wchar_t* listTag,
                        const ArrayLayout* arrays, int n, uint32_t& count)
{
    ColumnTag t;
    if (tag == listTag || FindArray(arrays, n, tag) >= 0) {
        t.answer = true;
        return t;
    }
    t.array = FindArray(arrays, n, reader.GetParentTag(1));
    if (t.array < 0)
        return t;
    MeshXmlArrayLayout layout(arrays[t.array].dim, arrays[t.array].type);
    layout.count = count;
    bool known = false;
    t.answer = layout.HandleLayout(tag, reader, known);
    count = layout.count;
    if (known || tag != L"Data"sv)
        return t;
    t.in = OpenDataBlob(reader);
    t.done = !t.in;
    return t;
}

// The list element with its arrays in table order; `count` gives each array's "Count" and
// `fill` its values. Stops at the first array whose blob cannot be had.
template <class Count, class Fill>
bool WriteColumns(MSAXWriter& w, const wchar_t* listTag, const ArrayLayout* arrays, int n,
                  const std::string& blobName, Count&& count, Fill&& fill)
{
    w.WriteStartTag(listTag);
    for (int a = 0; a < n; ++a) {
        const ArrayLayout& layout = arrays[a];
        w.WriteStartTag(layout.tag);
        const bool ok = WriteArray(w, blobName, layout.dim, layout.type, count(a),
                                   [&](MeshXmlBlobOut& out) { fill(a, out); });
        w.WriteEndTag(layout.tag);
        if (!ok) {
            w.WriteEndTag(listTag);
            return false;
        }
    }
    w.WriteEndTag(listTag);
    return true;
}

} // namespace

// ---------------------------------------------------------------- planes

bool MSaxSupportLineList::Write(MSAXWriter& w) const
{
    const SupportPlaneList& planes = m_surface->planes;
    const uint32_t n = uint32_t(planes.Count());
    const auto count = [&](int a) {
        if (a < PA_SUNKEN_DISTANCE)
            return n;
        uint32_t served = 0;
        for (const auto& p : planes)
            served += Serves(*p, a) ? 1 : 0;
        return served * ValuesPer(a);
    };
    return WriteColumns(w, L"SupportPlanes", kPlaneArrays, PA_COUNT, m_blobName, count, [&](int a, MeshXmlBlobOut& out) {
        const ArrayLayout& layout = kPlaneArrays[a];
        if (a == PA_COORDINATES) {
            for (const auto& p : planes)
                PutLine(out, *p);
        } else if (a == PA_TYPES) {
            for (const auto& p : planes)
                out.PutByte(p->type);
        } else if (IsBitArray(a)) {
            BitsOut bits(out);
            for (const auto& p : planes)
                bits.Put(a == PA_ANGLED ? p->angled != nullptr : (p->flags & layout.flag) != 0);
        } else if (a == PA_ANGLED_TRANSFORMATIONS) {
            for (const auto& p : planes)
                if (const AngledTransformation* t = p->angled.get())
                    for (double v : {t->Top, t->Bottom, t->Shift[0], t->Shift[1], t->ScaleCenter[0], t->ScaleCenter[1],
                                     t->DraftShift[0], t->DraftShift[1]})
                        PutDouble(out, v);
        } else {
            for (const auto& p : planes) {
                if (!Serves(*p, a))
                    continue;
                const PlaneProperty* property = FindProperty(*p, layout.property);
                out.PutFloat(property ? property->value0 : 0.0f);
                if (a != PA_SUNKEN_DISTANCE)
                    out.PutFloat(property ? property->value1 : 0.0f);
            }
        }
    });
}

bool MSaxSupportLineList::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    ColumnTag column = ReadColumnTag(tag, reader, L"SupportPlanes", kPlaneArrays, PA_COUNT, m_count);
    if (column.done)
        return column.answer;
    const int a = column.array;
    MeshXmlBlobIn* in = column.in.get();
    MSupportSurface& s = *m_surface;
    SupportPlaneList& planes = s.planes;
    if (a == PA_COORDINATES) {
        // The count never allocates more than the blob holds.
        if (!in->Has(m_count, 16))
            return false;
        for (uint32_t k = 0; k < m_count; ++k) {
            int32_t v[4];
            GetLine(*in, v);
            auto plane = std::make_unique<SupportPlane>();
            InitPlane(*plane, &s);
            const int32_t dx = int32_t(uint32_t(v[2]) - uint32_t(v[0]));
            const int32_t dy = int32_t(uint32_t(v[3]) - uint32_t(v[1]));
            plane->startX = v[0];
            plane->startY = v[1];
            plane->dirX = dx;
            plane->dirY = dy;
            plane->length = PlaneLength(dx, dy);
            planes.Append(std::move(plane));
        }
        return true;
    }
    const size_t n = planes.Count();
    if (a == PA_TYPES) {
        for (size_t k = 0; k < m_count && k < n; ++k) {
            uint8_t type = 0;
            if (!in->GetByte(type))
                break;
            planes.At(k)->type = type;
            s.planeKinds |= PlaneKindMask(type);
        }
        return true;
    }
    if (IsBitArray(a)) {
        BitsIn bits(*in);
        for (size_t k = 0; k < m_count && k < n; ++k) {
            bool bit = false;
            if (!bits.Get(bit))
                break;
            SupportPlane& p = *planes.At(k);
            if (a == PA_ANGLED) {
                if (bit)
                    SetAngledTransformation(p, AngledTransformation{});
                else
                    p.angled.reset();
            } else if (bit) {
                p.flags |= kPlaneArrays[a].flag;
            } else {
                p.flags &= uint16_t(~kPlaneArrays[a].flag);
            }
        }
        return true;
    }
    // The value arrays go plane by plane to the planes the flags read name.
    for (const auto& p : planes) {
        if (!Serves(*p, a))
            continue;
        if (a == PA_ANGLED_TRANSFORMATIONS) {
            double v[8];
            for (double& x : v)
                if (!GetDouble(*in, x))
                    return true;
            AngledTransformation& t = *p->angled;
            t.Active = true;
            t.Top = v[0];
            t.Bottom = v[1];
            t.Shift[0] = v[2];
            t.Shift[1] = v[3];
            t.ScaleCenter[0] = v[4];
            t.ScaleCenter[1] = v[5];
            t.DraftShift[0] = v[6];
            t.DraftShift[1] = v[7];
            t.ReferenceHeight = t.Top;
            continue;
        }
        float v0 = 0.0f, v1 = 0.0f;
        if (!in->GetFloat(v0) || (a != PA_SUNKEN_DISTANCE && !in->GetFloat(v1)))
            return true;
        StoreProperty(*p, kPlaneArrays[a].property, v0, v1);
    }
    return true;
}

// ---------------------------------------------------------------- gussets

namespace {

enum GussetArray { GA_COORDINATES, GA_TYPES, GA_EDGE_INDICES, GA_TAN_ANGLES, GA_COUNT };

// The coordinates are 32-bit integers whatever their type word says.
constexpr ArrayLayout kGussetArrays[GA_COUNT] = {
    {L"Coordinates", 4, L"float", 0, -1},
    {L"Types", 1, L"char", 0, -1},
    {L"EdgeIndices", 1, L"ulong", 0, -1},
    {L"TanAngles", 1, L"float", 0, -1},
};

constexpr uint32_t kNoBorderPoint = 0xFFFFFFFFu;

} // namespace

bool MSaxSupportGussetList::Write(MSAXWriter& w) const
{
    const auto& gussets = m_surface->gussets;
    const uint32_t n = uint32_t(gussets.size());
    return WriteColumns(w, L"Gussets", kGussetArrays, GA_COUNT, m_blobName, [&](int) { return n; },
                        [&](int a, MeshXmlBlobOut& out) {
                            for (const auto& g : gussets)
                                switch (a) {
                                case GA_COORDINATES:
                                    PutLine(out, *g);
                                    break;
                                case GA_TYPES:
                                    out.PutByte(g->type);
                                    break;
                                case GA_EDGE_INDICES:
                                    // Numbered by the surface writer just before.
                                    out.PutU32(g->borderPoint ? uint32_t(g->borderPoint->tag) : kNoBorderPoint);
                                    break;
                                default:
                                    out.PutFloat(g->tanAngle);
                                    break;
                                }
                        });
}

bool MSaxSupportGussetList::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    ColumnTag column = ReadColumnTag(tag, reader, L"Gussets", kGussetArrays, GA_COUNT, m_count);
    if (column.done)
        return column.answer;
    const int a = column.array;
    MeshXmlBlobIn* in = column.in.get();
    MSupportSurface& s = *m_surface;
    auto& gussets = s.gussets;
    if (a == GA_COORDINATES) {
        if (!in->Has(m_count, 16))
            return false;
        gussets.reserve(gussets.size() + m_count);
        for (uint32_t k = 0; k < m_count; ++k) {
            int32_t v[4];
            GetLine(*in, v);
            auto g = std::make_unique<SupportGusset>();
            InitGusset(*g);
            g->owner = &s;
            g->startX = v[0];
            g->startY = v[1];
            g->dirX = int32_t(uint32_t(v[2]) - uint32_t(v[0]));
            g->dirY = int32_t(uint32_t(v[3]) - uint32_t(v[1]));
            g->length = PlaneLength(g->dirX, g->dirY);
            s.planeKinds |= PlaneKindMask(g->type);
            gussets.push_back(std::move(g));
        }
        return true;
    }
    std::vector<MStlBorderPoint*> numbered;
    if (a == GA_EDGE_INDICES) {
        if (!s.borderValid)
            s.BuildBorder();
        for (MStlBorderContour* c = s.border.head; c; c = c->next) {
            MStlBorderPoint* p = c->head;
            for (uint32_t i = 0; i < c->pointCount && p; ++i, p = MStlBorderContour::Next(p))
                numbered.push_back(p);
        }
    }
    for (size_t k = 0; k < m_count && k < gussets.size(); ++k) {
        SupportGusset& g = *gussets[k];
        if (a == GA_TYPES) {
            uint8_t type = 0;
            if (!in->GetByte(type))
                break;
            g.type = type;
            s.planeKinds |= PlaneKindMask(type);
        } else if (a == GA_EDGE_INDICES) {
            uint32_t number = 0;
            if (!in->GetU32(number))
                break;
            g.borderPoint = number < numbered.size() ? numbered[number] : nullptr;
        } else {
            if (!in->GetFloat(g.tanAngle))
                break;
        }
    }
    return true;
}
