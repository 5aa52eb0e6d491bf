/*
 * Reads, writes and supplies defaults for the contact and the base of a fixture, each with a shape
 * of its own, and does the grid arithmetic they rely on. A contact or base pushes its shape as
 * handler when the Shape tag arrives, so dimensions and orientation go straight to the shape. Base
 * sizes are counted in cells of the first grid spacing, which is shared static state, so that
 * spacing must be in place before base defaults are taken or a base is read. Directions are stored
 * as axis vectors, while the preferences give them as codes from 0 to 5.
 */
#include "document/legacy/fixtures/LegacyFixtureParts.h"

#include <algorithm>
#include <climits>

#include "document/legacy/model/LegacyPreferences.h"
#include "document/legacy/readers/LegacySax.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"

namespace Old {

int32_t& FixtureGrid::FirstSpacing()
{
    // The static gives the whole program one value, and returning a reference lets callers set it
    // as well as read it.
    static int32_t spacing = 250000;
    return spacing;
}

int32_t& FixtureGrid::SecondSpacing()
{
    static int32_t spacing = 250000;
    return spacing;
}

int32_t* FixtureGrid::ReferencePoint()
{
    static int32_t point[3] = {0, 0, 0};
    return point;
}

int32_t GridLength(int64_t cells, int64_t spacing)
{
    // Both factors are 32-bit, so the product fits in 64 bits.
    const int64_t length = cells * spacing;
    // Clamped before narrowing, so an oversized count cannot wrap into a negative length: 3 cells
    // at 250000 give 750000, while 10000 cells would be 2500000000 and are held at 2147483647.
    return int32_t(std::clamp<int64_t>(length, INT32_MIN, INT32_MAX));
}

int32_t GridCells(int64_t length, int64_t spacing)
{
    if (spacing == 0)
        return 0;
    // Integer division drops the part of a cell left over, toward zero: 760000 at a spacing of
    // 250000 gives 3, and -760000 gives -3. GridLength therefore does not restore a length that is
    // not a whole number of cells.
    return int32_t(std::clamp<int64_t>(length / spacing, INT32_MIN, INT32_MAX));
}

void OrientationVector(int32_t code, int32_t out[3])
{
    out[0] = out[1] = out[2] = 0;
    if (code < 0 || code > 5)
        return;
    // Codes run in pairs per axis, with the odd one negative. Code 3 has index 3 / 2 = 1 and is
    // odd, which gives (0, -1, 0); a code outside 0 to 5 has already returned with the zero
    // vector.
    out[code / 2] = code % 2 ? -1 : 1;
}

int32_t OrientationCode(const int32_t v[3])
{
    // Starts at 6 and subtracts for zero components to find the axis, then adds 1 for a negative
    // direction. For (0, -1, 0) this is 1 - 4 + 6 = 3, and for (0, 0, 1) it is -2 + 6 = 4. The
    // input must be an axis vector: (1, 1, 1) gives 6, which is no code, and the zero vector gives
    // 0 just as +X does.
    return (v[2] == -1) + (v[1] == -1) + (v[0] == -1) - 4 * (v[2] == 0) - 2 * (v[1] == 0) + 6;
}

namespace {

// A code from the preferences, applied only when it is one.
void ApplyOrientation(const wchar_t* chapter, const wchar_t* name, int32_t out[3])
{
    const int32_t code = PreferenceInt(chapter, name);
    // The range is tested here because OrientationVector would zero the output for a bad code;
    // this way the caller's earlier direction survives.
    if (code >= 0 && code <= 5)
        OrientationVector(code, out);
}

} // namespace

// ---- shape ----

void MFShape::SetDefaults()
{
    // The preference counts the other way round from the enum: 0 selects Rectangular, which is 1
    // there, and any other number selects Round, which is 0.
    kind = PreferenceInt(kFixtureFixtures, L"contact_type") != 0 ? Round : Rectangular;
    dimX = PreferenceInt(kFixtureFixtures, L"contact_dx");
    dimY = PreferenceInt(kFixtureFixtures, L"contact_dy");
    radius = PreferenceInt(kFixtureFixtures, L"contact_radius");
    tolerance = PreferenceInt(kFixtureFixtures, L"contact_cylinder_tolerance");
    // 20 mm at 10000 units per millimetre; unlike the sizes above, it does not come from the
    // preferences.
    height = 200000;
    orientation[0] = 0;
    orientation[1] = 0;
    orientation[2] = 1;
}

std::wstring MFShape::KindText() const
{
    if (kind == Round)
        return LoadLegacyText(TextShapeRound);
    if (kind == Rectangular)
        return LoadLegacyText(TextShapeRectangular);
    return std::wstring();
}

// Matches the same loaded texts that KindText writes, so a kind survives a save and a load only
// while LoadLegacyText returns the same words. Text that matches neither becomes Unknown, for
// which KindText gives an empty string.
int32_t MFShape::KindFromText(const std::wstring& text)
{
    if (text == LoadLegacyText(TextShapeRectangular))
        return Rectangular;
    if (text == LoadLegacyText(TextShapeRound))
        return Round;
    return Unknown;
}

bool MFShape::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    // Dimensions just groups values. Accepting it lets Radius, Height and the others reach this
    // handler by their bare names, with no check of the parent.
    if (tag == L"Shape" || tag == L"Dimensions")
        return true;
    if (tag == L"TypeName") {
        std::wstring text;
        reader.ReadValue(text);
        kind = KindFromText(text);
        return true;
    }
    if (tag == L"Radius")
        return ReadInt(reader, radius);
    if (tag == L"Tolerance")
        return ReadInt(reader, tolerance);
    if (tag == L"Height")
        return ReadInt(reader, height);
    if (tag == L"DimX")
        return ReadInt(reader, dimX);
    if (tag == L"DimY")
        return ReadInt(reader, dimY);
    if (tag == L"Orientation")
        return ReadInts(reader, orientation, 3);
    return false;
}

bool MFShape::Write(MSAXWriter& writer) const
{
    bool ok = WriteText(writer, L"TypeName", KindText());
    // The call stands before "&& ok" so that it runs even after an earlier failure. The remaining
    // elements and the closing tag are still written, and the result remembers the failure.
    ok = writer.WriteStartTag(L"Dimensions") && ok;
    ok = WriteInt(writer, L"Radius", radius) && ok;
    ok = WriteInt(writer, L"Tolerance", tolerance) && ok;
    ok = WriteInt(writer, L"Height", height) && ok;
    ok = WriteInt(writer, L"DimX", dimX) && ok;
    ok = WriteInt(writer, L"DimY", dimY) && ok;
    ok = writer.WriteEndTag(L"Dimensions") && ok;
    return WriteInts(writer, L"Orientation", orientation, 3) && ok;
}

// ---- contact ----

void MFContact::SetDefaults()
{
    position[0] = position[1] = position[2] = 0;
    clearance[0] = PreferenceInt(kFixtureFixtures, L"contact_clearance_x");
    clearance[1] = PreferenceInt(kFixtureFixtures, L"contact_clearance_y");
    clearance[2] = PreferenceInt(kFixtureFixtures, L"contact_clearance_z");
    removeUndercut = PreferenceBool(kFixtureFixtures, L"contact_remove_undercuts");
    heightPenetration = PreferenceInt(kFixtureFixtures, L"contact_height");
    heightToBase = 0;
    indicateType = None;
    // A preference outside 0 to 5 leaves undercutOrientation as it was, which for a new contact is
    // (0, 0, -1).
    ApplyOrientation(kFixtureFixtures, L"contact_undercut_orientation", undercutOrientation);
}

bool MFContact::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (tag == L"Position")
        return ReadInts(reader, position, 3);
    if (tag == L"IndicateType")
        return ReadU16(reader, indicateType);
    if (tag == L"Clearance")
        return ReadInts(reader, clearance, 3);
    if (tag == L"RemoveUndercut")
        return ReadBool(reader, removeUndercut);
    if (tag == L"UndercutOrientation")
        return ReadInts(reader, undercutOrientation, 3);
    if (tag == L"HeightToBase")
        return ReadInt(reader, heightToBase);
    if (tag == L"HeightPenetration")
        return ReadInt(reader, heightPenetration);
    if (tag == L"Shape") {
        // The contact owns this shape as a member, so it must stay alive while the reader uses the
        // pushed pointer.
        reader.PushTagHandler(&shape);
        return true;
    }
    return false;
}

bool MFContact::Write(MSAXWriter& writer) const
{
    WriteInts(writer, L"Position", position, 3);
    WriteInt(writer, L"IndicateType", indicateType);
    WriteInts(writer, L"Clearance", clearance, 3);
    WriteBool(writer, L"RemoveUndercut", removeUndercut);
    WriteInts(writer, L"UndercutOrientation", undercutOrientation, 3);
    WriteInt(writer, L"HeightToBase", heightToBase);
    WriteInt(writer, L"HeightPenetration", heightPenetration);
    writer.WriteStartTag(L"Shape");
    // The result is held back until the Shape element is closed, so a failed shape still leaves
    // balanced tags.
    const bool ok = shape.Write(writer);
    writer.WriteEndTag(L"Shape");
    return ok;
}

// ---- base ----

void MFBase::SetDefaults()
{
    const int32_t baseType = PreferenceInt(kFixtureFixtures, L"base_type");
    const bool overall = baseType == 1;
    // Preference numbers and Type values differ: 3 selects Bosch, which is 4 in the enum, and 4
    // selects RexRoth, which is 5. For other numbers the type, the sizes, the height and
    // position[2] keep the values they had.
    if (baseType == 0 || baseType == 1 || baseType == 3 || baseType == 4) {
        type = baseType == 0 ? Normal : baseType == 1 ? Caps : baseType == 3 ? Bosch : RexRoth;
        shape.kind = MFShape::Rectangular;
        // Both sides are measured with the first spacing, so 2 cells at 250000 become 500000, or
        // 50 mm. A later change of the spacing does not update the stored length.
        shape.dimX = GridLength(PreferenceInt(kFixtureFixtures, L"base_grids_dx"), FixtureGrid::FirstSpacing());
        shape.dimY = GridLength(PreferenceInt(kFixtureFixtures, L"base_grids_dy"), FixtureGrid::FirstSpacing());
        position[2] = PreferenceInt(kFixtureFixtures, overall ? L"base_ovr_grids_z" : L"base_grids_z");
        shape.height = PreferenceInt(kFixtureFixtures, overall ? L"base_ovr_height" : L"base_height");
    }
    position[0] = position[1] = 0;
    ApplyOrientation(kFixtureFixtures, L"base_orientation", shape.orientation);
    normalOuterDiameter = PreferenceInt(kFixtureBase, L"normal_outer_diameter");
    normalInnerDiameter = PreferenceInt(kFixtureBase, L"normal_inner_diameter");
    screwHeadDiameter = PreferenceInt(kFixtureBase, L"screw_head_diameter");
    screwHeadHeight = PreferenceInt(kFixtureBase, L"screw_head_height");
    screwRemoveCylinder = PreferenceBool(kFixtureBase, L"screw_remove");
    normalDepth = PreferenceInt(kFixtureBase, L"normal_depth");
    capsDiameter = PreferenceInt(kFixtureBase, L"caps_diameter");
    capsOffset = PreferenceInt(kFixtureBase, L"caps_offset");
    fromFile = PreferenceBool(kFixtureFixtures, L"base_is_from_file");
}

int32_t MFBase::TypeFromText(const std::wstring& text)
{
    if (text == L"Normal")
        return Normal;
    if (text == L"Caps")
        return Caps;
    if (text == L"Bosch")
        return Bosch;
    if (text == L"RexRoth")
        return RexRoth;
    // Text that matches none of the names above marks an imported base. HandleTag keeps that text
    // in typeText, so TypeText can write it back unchanged.
    return Imported;
}

std::wstring MFBase::TypeText() const
{
    switch (type) {
    case Normal: return L"Normal";
    case Caps: return L"Caps";
    case Imported: return typeText;
    case Bosch: return L"Bosch";
    case RexRoth: return L"RexRoth";
    default: return std::wstring();
    }
}

bool MFBase::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (tag == L"Base")
        return true;
    if (tag == L"Type") {
        reader.ReadValue(typeText);
        type = TypeFromText(typeText);
        return true;
    }
    if (tag == L"FromFile")
        return ReadBool(reader, fromFile);
    if (tag == L"GridDimensions") {
        // Read into a local first, so a failed read leaves the shape untouched.
        int32_t grids[2];
        if (!ReadInts(reader, grids, 2))
            return false;
        shape.kind = MFShape::Rectangular;
        // Uses the spacing in force at this moment, so GridSpacings has to come earlier in the
        // file than the fixtures.
        shape.dimX = GridLength(grids[0], FixtureGrid::FirstSpacing());
        shape.dimY = GridLength(grids[1], FixtureGrid::FirstSpacing());
        return true;
    }
    const std::wstring parent = reader.GetParentTag(1);
    // Taken only directly under Base; a Position under another parent is refused and leaves the
    // base where it is.
    if (tag == L"Position")
        return parent == L"Base" && ReadInts(reader, position, 3);
    if (tag == L"Shape") {
        reader.PushTagHandler(&shape);
        return true;
    }
    if (tag == L"NormalParameters")
        return true;
    // These names count only directly inside NormalParameters. CapsDiameter is a sibling of that
    // block and is tested after it.
    if (parent == L"NormalParameters") {
        if (tag == L"NormalInnerDiameter")
            return ReadInt(reader, normalInnerDiameter);
        if (tag == L"NormalOuterDiameter")
            return ReadInt(reader, normalOuterDiameter);
        if (tag == L"ScrewHeadDiameter")
            return ReadInt(reader, screwHeadDiameter);
        if (tag == L"ScrewHeadHeight")
            return ReadInt(reader, screwHeadHeight);
        if (tag == L"ScrewRemoveCylinder")
            return ReadBool(reader, screwRemoveCylinder);
        if (tag == L"NormalDepth")
            return ReadInt(reader, normalDepth);
    }
    if (tag == L"CapsDiameter")
        return ReadInt(reader, capsDiameter);
    return false;
}

bool MFBase::Write(MSAXWriter& writer) const
{
    WriteText(writer, L"Type", TypeText());
    WriteBool(writer, L"FromFile", fromFile);
    const int32_t spacing = FixtureGrid::FirstSpacing();
    // Whole cells lose the remainder, so Shape has to follow with the exact sizes. A dimX of
    // 760000 is written as 3 cells and read back as 750000, and then the shape's DimX puts 760000
    // back.
    const int32_t grids[2] = {GridCells(shape.dimX, spacing), GridCells(shape.dimY, spacing)};
    WriteInts(writer, L"GridDimensions", grids, 2);
    WriteInts(writer, L"Position", position, 3);
    writer.WriteStartTag(L"Shape");
    // A failed shape ends the base here, after its tag is closed, so NormalParameters and
    // CapsDiameter are left out.
    if (!shape.Write(writer)) {
        writer.WriteEndTag(L"Shape");
        return false;
    }
    writer.WriteEndTag(L"Shape");
    writer.WriteStartTag(L"NormalParameters");
    WriteInt(writer, L"NormalInnerDiameter", normalInnerDiameter);
    WriteInt(writer, L"NormalOuterDiameter", normalOuterDiameter);
    WriteInt(writer, L"ScrewHeadDiameter", screwHeadDiameter);
    WriteInt(writer, L"ScrewHeadHeight", screwHeadHeight);
    WriteBool(writer, L"ScrewRemoveCylinder", screwRemoveCylinder);
    WriteInt(writer, L"NormalDepth", normalDepth);
    writer.WriteEndTag(L"NormalParameters");
    return WriteInt(writer, L"CapsDiameter", capsDiameter);
}

} // namespace Old
