/*
 * Reads and writes the locked areas as XML. One table of tags and member pointers per kind drives
 * both directions, so a size is read and written through the same row. While reading, AreasData
 * remembers the latest name and type until an "AreaParameters" arrives, then resets that map entry
 * and pushes an AreaSizesData that fills it. Writing walks the map in name order and passes each
 * area to WriteParameters, which picks the table by kind.
 */
#include "machines/blocks/LockedAreas.h"

#include <span>

#include "machines/fields/ParameterFields.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"

namespace LockedAreas {

const std::wstring& RectangleKind()
{
    static const std::wstring kind = L"com.harrowgrove.corvan.area.rectangle";
    return kind;
}

const std::wstring& CylindricalKind()
{
    static const std::wstring kind = L"com.harrowgrove.corvan.area.cylindrical";
    return kind;
}

namespace {

using MachineLayer::Fields::ReadMember;
using MachineLayer::Fields::WriteMember;

template <class A>
struct Size {
    const wchar_t* tag;
    double A::*member;
};

// In the order of writing; the last one completes the area.
constexpr Size<Rectangle> kRectangleSizes[] = {
    {L"CenterX", &Rectangle::CenterX}, {L"CenterY", &Rectangle::CenterY},       {L"WidthX", &Rectangle::WidthX},
    {L"WidthY", &Rectangle::WidthY},   {L"HeightZMin", &Rectangle::HeightZMin}, {L"HeightZMax", &Rectangle::HeightZMax},
};
constexpr Size<Cylindrical> kCylinderSizes[] = {
    {L"CenterX", &Cylindrical::CenterX},       {L"CenterY", &Cylindrical::CenterY},
    {L"Radius", &Cylindrical::Radius},         {L"HeightZMin", &Cylindrical::HeightZMin},
    {L"HeightZMax", &Cylindrical::HeightZMax},
};

// Declared without a body: only the two specialisations below exist, so a new kind needs its own
// table and specialisation.
template <class A>
std::span<const Size<A>> SizesOf();
template <>
std::span<const Size<Rectangle>> SizesOf()
{
    return kRectangleSizes;
}
template <>
std::span<const Size<Cylindrical>> SizesOf()
{
    return kCylinderSizes;
}

template <class A>
bool WriteSizes(MSAXWriter& writer, const A& area)
{
    for (const Size<A>& s : SizesOf<A>())
        if (!WriteMember(writer, s.tag, area.*s.member))
            return false;
    return true;
}

// The sizes of an area whose parameters are of its kind; nothing for any other.
bool WriteParameters(MSAXWriter& writer, const AreaDefinition& area)
{
    // The kind and the stored type must agree. The pointer form of any_cast gives null on a
    // mismatch instead of throwing, so a rectangle kind holding a Cylindrical writes no sizes and
    // still reports success.
    if (area.kind == RectangleKind())
        if (const auto* r = std::any_cast<Rectangle>(&area.parameters))
            return WriteSizes(writer, *r);
    if (area.kind == CylindricalKind())
        if (const auto* c = std::any_cast<Cylindrical>(&area.parameters))
            return WriteSizes(writer, *c);
    return true;
}

} // namespace

namespace SAX {

void AreasData::SetDefaults()
{
    definitions = AreaDefinitions();
    m_currentName.clear();
    m_currentType.clear();
}

bool AreasData::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (tag == ELEMENT)
        return true;
    if (tag == L"AreasEnabled") {
        ReadMember(reader, definitions.enabled);
        return true;
    }
    // Both values stay set after the parameters are read, so another "AreaParameters" without a
    // new name resets and refills the same entry.
    if (tag == L"AreaName" || tag == L"AreaType") {
        reader.ReadValue(tag == L"AreaName" ? m_currentName : m_currentType);
        return true;
    }
    if (tag != L"AreaParameters")
        return false;
    if (m_currentType == RectangleKind()) {
        // The helper keeps this address while it reads; a std::map entry stays in place when
        // others are inserted.
        AreaDefinition& area = definitions.areas[m_currentName];
        area = {m_currentType, Rectangle()};
        reader.PushTagHandlerHelper(new RectangleAreaData(&area));
        return true;
    }
    if (m_currentType == CylindricalKind()) {
        AreaDefinition& area = definitions.areas[m_currentName];
        area = {m_currentType, Cylindrical()};
        reader.PushTagHandlerHelper(new CylindricalAreaData(&area));
        return true;
    }
    return false;
}

bool AreasData::Write(MSAXWriter& writer) const
{
    writer.WriteStartTag(ELEMENT);
    bool ok = WriteMember(writer, L"AreasEnabled", definitions.enabled);
    for (auto it = definitions.areas.begin(); ok && it != definitions.areas.end(); ++it) {
        ok = WriteMember(writer, L"AreaName", it->first) && WriteMember(writer, L"AreaType", it->second.kind);
        if (!ok)
            break;
        // The break above leaves before this tag opens, and a failure below still closes it, so
        // start and end tags stay paired.
        writer.WriteStartTag(L"AreaParameters");
        ok = WriteParameters(writer, it->second);
        writer.WriteEndTag(L"AreaParameters");
    }
    writer.WriteEndTag(ELEMENT);
    return ok;
}

template <class A>
bool AreaSizesData<A>::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    const std::span<const Size<A>> sizes = SizesOf<A>();
    for (const Size<A>& s : sizes)
        if (tag == s.tag) {
            ReadMember(reader, m_read.*s.member);
            // Compares addresses, which works because the loop takes rows of the static table by
            // reference. Sizes must precede "HeightZMax": a "CenterX" of 50 read after it changes
            // m_read but not the area. With a null area the sizes are consumed and dropped.
            if (&s == &sizes.back() && m_area)
                m_area->parameters = m_read;
            return true;
        }
    return false;
}

template <class A>
bool AreaSizesData<A>::Write(MSAXWriter& writer) const
{
    return !m_area || WriteParameters(writer, *m_area);
}

// The member bodies are only in this source file, so users of the header link against these two
// instantiations.
template class AreaSizesData<Rectangle>;
template class AreaSizesData<Cylindrical>;

} // namespace SAX

} // namespace LockedAreas
