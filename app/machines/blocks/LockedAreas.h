#pragma once
// The locked areas a machine definition declares: named boxes and upright cylinders of the
// build volume where no part may stand, with the switch that turns them on ("LockedAreas").
// The document's locked-area manager makes their meshes; here they are values and XML.
#include <any>
#include <map>
#include <string>

#include "xmlpersist/SAXPersist.h"

namespace LockedAreas {

// Lengths in millimetres. The flag belongs to whoever uses the area; it is not stored.
struct Rectangle {
    double CenterX = 10, CenterY = 10, WidthX = 10, WidthY = 10, HeightZMin = 0, HeightZMax = 100;
    bool Flag = false;
};
struct Cylindrical {
    double CenterX = 10, CenterY = 10, Radius = 10, HeightZMin = 0, HeightZMax = 100;
    bool Flag = false;
};

const std::wstring& RectangleKind(); // "com.harrowgrove.corvan.area.rectangle"
const std::wstring& CylindricalKind(); // "com.harrowgrove.corvan.area.cylindrical"

// One area: its kind and a Rectangle or Cylindrical by the kind.
struct AreaDefinition {
    std::wstring kind;
    std::any parameters;
};
// The areas by name (in the order of their names' characters) and "AreasEnabled".
struct AreaDefinitions {
    std::map<std::wstring, AreaDefinition> areas;
    bool enabled = true;
};

namespace SAX {

// The machine's "LockedAreas" block; it writes an element "LockedAreas" of its own inside
// the machine's. Pushed for the element, it starts again from no areas and areas enabled.
// An "AreaName" and then an "AreaType" name the area that the next "AreaParameters" fills:
// that area (a later one of the same name replaces it) gets the default sizes of its kind,
// and an "AreaParameters" of any other kind is skipped.
class AreasData : public ISAXPersist {
public:
    static constexpr const wchar_t* ELEMENT = L"LockedAreas";

    AreasData() = default;
    void SetDefaults() override;
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    // An area of neither kind gets an empty "AreaParameters".
    bool Write(MSAXWriter& writer) const override;

    AreaDefinitions definitions;

private:
    std::wstring m_currentName;
    std::wstring m_currentType;
};

// The sizes of one area (A: Rectangle or Cylindrical). They are kept aside while read and
// stored into the area only by the last of them, "HeightZMax": an area whose sizes lack it
// keeps its default sizes.
template <class A>
class AreaSizesData : public ISAXPersistHelper {
public:
    explicit AreaSizesData(AreaDefinition* area) : m_area(area) {}
    void SetDefaults() override { m_read = A(); }
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

private:
    AreaDefinition* m_area;
    A m_read;
};
using RectangleAreaData = AreaSizesData<Rectangle>;
using CylindricalAreaData = AreaSizesData<Cylindrical>;

} // namespace SAX

} // namespace LockedAreas
