/*
 * Reads and writes fixtures, base plates and beams of older projects, and builds the geometry that
 * a beam shows. Fixtures and base plates read their meshes from the file through MSaxStlBase into
 * a mesh holder given at construction. A beam stores just its position and size, and Rebuild makes
 * its box from them when SizeVector is read. Six arrows belong to each beam: the constructor
 * builds them along +Z, SetDefaults turns them to their axes, and Rebuild moves them around the
 * box. That order matters, because both the turns and the moves are applied to the meshes as they
 * stand.
 */
#include "document/legacy/fixtures/LegacyFixtures.h"

#include <algorithm>
#include <cmath>

#include "common/MInternalUnits.h"
#include "document/legacy/model/LegacyModel.h"
#include "document/legacy/model/LegacyPreferences.h"
#include "document/legacy/readers/LegacySax.h"
#include "kernel/formats/MStlBaseSax.h"
#include "kernel/geometry/transforms/MMTransform.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlPrimitiveCreator.h"
#include "platform/win/Format.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"

namespace Old {

namespace {

// The end tag is written even when the mesh fails, so a caller can close its own element with the
// nesting intact.
bool WriteMesh(MSAXWriter& writer, const wchar_t* tag, MStlBase* mesh)
{
    writer.WriteStartTag(tag);
    MSaxStlBase meshWriter(mesh);
    const bool ok = meshWriter.Write(writer);
    writer.WriteEndTag(tag);
    return ok;
}

} // namespace

// ---- fixture ----

MFFixture::MFFixture(STL_DATA* meshHolder) : m_holder(meshHolder) {}

MFFixture::~MFFixture() = default;

void MFFixture::SetDefaults()
{
    color = PackColour(PreferenceColour(kFixtureFixtures, L"global_color"));
    hollow = PreferenceBool(kFixtureFixtures, L"hollow");
    // Round hollowing is the default, so the shell thickness below is taken from the preference
    // for the circle.
    hollowType = RoundHollow;
    hollowShellThickness = PreferenceInt(kFixtureFixtures, L"hollow_shell_thickness_circle");
    hollowStartHeight = PreferenceInt(kFixtureFixtures, L"hollow_starting_from");
    type = 0;
    stlIsReady = false;
    visible = true;
    labelUser = LoadLegacyText(TextFixtureLabel);
    extendShaft = true;
}

bool MFFixture::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (tag == L"Fixture")
        return true;
    if (tag == L"Type")
        return ReadU16(reader, type);
    if (tag == L"Contact") {
        reader.PushTagHandler(&contact);
        return true;
    }
    if (tag == L"Base") {
        reader.PushTagHandler(&base);
        return true;
    }
    if (tag == L"StlIsReady")
        return ReadBool(reader, stlIsReady);
    if (tag == L"Stl") {
        // Without a holder there is no mesh to read into, so the element is refused.
        if (!m_holder)
            return false;
        m_meshReader = std::make_unique<MSaxStlBase>(m_holder->GetMesh());
        reader.PushTagHandlerHelper(m_meshReader.get());
        return true;
    }
    if (tag == L"StlPart")
        return true;
    if (tag == L"StlPartName")
        return ReadText(reader, stlPartName);
    if (tag == L"LabelUser")
        return ReadText(reader, labelUser);
    if (tag == L"Name")
        return ReadText(reader, name);
    if (tag == L"Color")
        return ReadU32(reader, color);
    if (tag == L"Visible")
        return ReadBool(reader, visible);
    if (tag == L"Hollowness")
        return true;
    // The hollowing values are accepted only as direct children of Hollowness; the same names
    // elsewhere fall through to the refusal at the end.
    if (reader.GetParentTag(1) == L"Hollowness") {
        if (tag == L"Hollow")
            return ReadBool(reader, hollow);
        if (tag == L"HollowType")
            return ReadInt(reader, hollowType);
        if (tag == L"HollowShellThickness")
            return ReadInt(reader, hollowShellThickness);
        if (tag == L"HollowStartHeight")
            return ReadInt(reader, hollowStartHeight);
        if (tag == L"ExtendShaft")
            return ReadBool(reader, extendShaft);
    }
    return false;
}

bool MFFixture::Write(MSAXWriter& writer) const
{
    writer.WriteStartTag(L"Fixture");
    // Used by the early exits so that a failed contact, base or mesh still leaves the Fixture
    // element closed. The failed child's own tag has been closed before this runs.
    const auto fail = [&] {
        writer.WriteEndTag(L"Fixture");
        return false;
    };
    WriteInt(writer, L"Type", type);
    writer.WriteStartTag(L"Contact");
    const bool contactOk = contact.Write(writer);
    writer.WriteEndTag(L"Contact");
    if (!contactOk)
        return fail();
    writer.WriteStartTag(L"Base");
    const bool baseOk = base.Write(writer);
    writer.WriteEndTag(L"Base");
    if (!baseOk)
        return fail();
    WriteBool(writer, L"StlIsReady", stlIsReady);
    // A missing holder is no failure: the Stl element is left out and writing goes on. Only a mesh
    // that cannot be written ends the fixture here.
    if (m_holder && !WriteMesh(writer, L"Stl", m_holder->GetMesh()))
        return fail();
    WriteText(writer, L"StlPartName", stlPartName);
    WriteText(writer, L"LabelUser", labelUser);
    WriteText(writer, L"Name", name);
    WriteInt(writer, L"Color", color);
    WriteBool(writer, L"Visible", visible);
    writer.WriteStartTag(L"Hollowness");
    WriteBool(writer, L"Hollow", hollow);
    WriteInt(writer, L"HollowType", hollowType);
    WriteInt(writer, L"HollowShellThickness", hollowShellThickness);
    WriteInt(writer, L"HollowStartHeight", hollowStartHeight);
    WriteBool(writer, L"ExtendShaft", extendShaft);
    writer.WriteEndTag(L"Hollowness");
    return writer.WriteEndTag(L"Fixture");
}

// ---- base plate definition ----

bool MFBasePlateDefinition::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (tag == L"TypeName")
        return ReadText(reader, typeName);
    if (tag == L"DefinitionFilename")
        return ReadText(reader, definitionFilename);
    if (tag == L"StlFilename")
        return ReadText(reader, stlFilename);
    if (tag == L"GridSpacing")
        return ReadInt(reader, gridSpacing);
    if (tag == L"HolesX")
        return ReadInt(reader, holesX);
    if (tag == L"HolesY")
        return ReadInt(reader, holesY);
    if (tag == L"FirstHoleX")
        return ReadInt(reader, firstHoleX);
    if (tag == L"FirstHoleY")
        return ReadInt(reader, firstHoleY);
    if (tag == L"GridOrientation")
        return ReadU16(reader, gridOrientation);
    return false;
}

bool MFBasePlateDefinition::Write(MSAXWriter& writer) const
{
    WriteText(writer, L"TypeName", typeName);
    WriteText(writer, L"DefinitionFilename", definitionFilename);
    WriteInt(writer, L"GridSpacing", gridSpacing);
    WriteInt(writer, L"HolesX", holesX);
    WriteInt(writer, L"HolesY", holesY);
    WriteText(writer, L"StlFilename", stlFilename);
    WriteInt(writer, L"FirstHoleX", firstHoleX);
    WriteInt(writer, L"FirstHoleY", firstHoleY);
    return WriteInt(writer, L"GridOrientation", gridOrientation);
}

// ---- base plate ----

int32_t& MFBasePlate::Counter()
{
    static int32_t counter = 0;
    return counter;
}

MFBasePlate::MFBasePlate(STL_DATA* meshHolder) : m_holder(meshHolder) {}

MFBasePlate::~MFBasePlate()
{
    --Counter();
}

void MFBasePlate::SetDefaults()
{
    // The id takes the counter before it is raised and the name takes it after: with the counter
    // at 0, the plate gets the id "0" and the number 1 in its name.
    basePlateId = std::to_wstring(Counter());
    ++Counter();
    name = hvn::win::FormatW(LoadLegacyText(TextBasePlateName).c_str(), Counter());
    orientation = 0;
    // Taken from the preferences and not from FixtureGrid::ReferencePoint, so a BasePlateReference
    // read earlier from the file does not shift this default.
    position[0] = PreferenceInt(kFixtureGeneral, L"reference_point_x");
    position[1] = PreferenceInt(kFixtureGeneral, L"reference_point_y");
    position[2] = PreferenceInt(kFixtureGeneral, L"reference_point_z");
    rotationAngleZ = 0.0f;
    viewMode = 1;
}

bool MFBasePlate::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (tag == L"BasePlate")
        return true;
    if (tag == L"Name")
        return ReadText(reader, name);
    if (tag == L"BasePlateId")
        return ReadText(reader, basePlateId);
    if (tag == L"Orientation")
        return ReadU16(reader, orientation);
    if (tag == L"Position")
        return ReadInts(reader, position, 3);
    if (tag == L"BasePlateStl") {
        // As with a fixture's Stl, the mesh is read into the holder, so no holder means the tag is
        // refused.
        if (!m_holder)
            return false;
        m_meshReader = std::make_unique<MSaxStlBase>(m_holder->GetMesh());
        reader.PushTagHandlerHelper(m_meshReader.get());
        return true;
    }
    if (tag == L"ViewMode")
        return ReadU16(reader, viewMode);
    if (tag == L"RotationAngleZ")
        return ReadFloat(reader, rotationAngleZ);
    if (tag == L"BasePlateDefinition")
        return true;
    if (reader.GetParentTag(1) == L"BasePlateDefinition")
        MFBasePlateDefinition::HandleTag(tag, reader);
    return false;
}

bool MFBasePlate::Write(MSAXWriter& writer) const
{
    writer.WriteStartTag(L"BasePlate");
    WriteText(writer, L"Name", name);
    WriteText(writer, L"BasePlateId", basePlateId);
    WriteInt(writer, L"Orientation", orientation);
    WriteInts(writer, L"Position", position, 3);
    // A failed mesh ends the plate with its tag closed, leaving out the view mode, the rotation
    // and the definition.
    if (m_holder && !WriteMesh(writer, L"BasePlateStl", m_holder->GetMesh())) {
        writer.WriteEndTag(L"BasePlate");
        return false;
    }
    WriteInt(writer, L"ViewMode", viewMode);
    writer.WriteValue(L"RotationAngleZ", rotationAngleZ, 8, false);
    writer.WriteStartTag(L"BasePlateDefinition");
    // The class name is needed in this call: a plain Write(writer) would call this method again
    // and recurse without end.
    const bool ok = MFBasePlateDefinition::Write(writer);
    writer.WriteEndTag(L"BasePlateDefinition");
    writer.WriteEndTag(L"BasePlate");
    return ok;
}

// ---- beam ----

namespace {

// The arrow along +Z with its origin in the middle of the cone: a cone 10 mm high of 5 mm
// base radius and a shaft of 2.5 mm radius from 10 mm to 5 mm below the origin.
void BuildArrow(MStlBase* mesh)
{
    // The primitive creators are given internal units divided by this factor, so the plain numbers
    // below stay in internal units.
    const double units = StdBase::MInternalUnits::Get();
    const double origin[3] = {0, 0, 0};
    CreateConePrimitive(mesh, origin, 50000 / units, 0, 100000 / units, 24);
    MStlBase shaft;
    // The cone reaches from -50000 to 50000 along Z. A shaft 50000 long centred at -75000 spans
    // -100000 to -50000, so the two meet at the cone's base.
    const double shaftCentre[3] = {0, 0, -75000 / units};
    CreateCylinderPrimitive(-1, &shaft, shaftCentre, 25000 / units, 50000 / units, 100 / units);
    mesh->AppendMesh(&shaft, nullptr);
}

// Cuts the fractions off both ends before subtracting, so that a box held in doubles can be
// compared with an integer size: 0.4 to 250000.4 gives 250000. The 64-bit result leaves room for
// the difference of two 32-bit coordinates.
int64_t Extent(double min, double max)
{
    return int64_t(std::trunc(max)) - int64_t(std::trunc(min));
}

// Arrows and moves stay well inside the coordinate range, whatever a file says.
int32_t Held(int64_t v)
{
    // Two held values differ by 2000000000 at most, which is below the 32-bit maximum of
    // 2147483647. The subtraction of lastCentre in Rebuild relies on this and would overflow with
    // a wider limit.
    constexpr int64_t limit = 1000000000;
    return int32_t(std::clamp<int64_t>(v, -limit, limit));
}

} // namespace

MFBeam::MFBeam()
{
    for (int i = 0; i < 6; ++i) {
        // Indicators come in pairs per axis: 0 and 1 for X, 2 and 3 for Y, 4 and 5 for Z. The
        // arrows still point along +Z here and get their directions in TurnIndicators.
        m_indicators[i].axis = i / 2;
        BuildArrow(m_indicators[i].data.GetMesh());
    }
}

MFBeam::~MFBeam() = default;

// Expects freshly built arrows at the origin pointing along +Z, since each turn is applied to the
// mesh as it stands and lastCentre is set to 0 without moving anything.
void MFBeam::TurnIndicators()
{
    // With right-handed rotation these turns take +Z to +X, -X, +Y, -Y, +Z and -Z. The order has
    // to match Rebuild, which places even indicators on the positive side and odd ones on the
    // negative side.
    static const struct {
        double axis[3];
        double degrees;
    } turns[6] = {{{0, 1, 0}, 90}, {{0, 1, 0}, -90}, {{1, 0, 0}, -90},
                  {{1, 0, 0}, 90}, {{1, 0, 0}, 0},   {{1, 0, 0}, 180}};
    for (int i = 0; i < 6; ++i) {
        MFBeamIndicator& indicator = m_indicators[i];
        MMTransformMatrix turn;
        turn.SetRotationAroundAxis(MMPoint3d<double>(0, 0, 0),
                                   MMPoint3d<double>(turns[i].axis[0], turns[i].axis[1], turns[i].axis[2]),
                                   DegreesToRadians(turns[i].degrees));
        MMPoint3d<double> d;
        // Sending +Z through the same matrix as the mesh keeps the stored direction in step with
        // the arrow that is shown.
        turn.Transform(d, MMPoint3d<double>(0, 0, 1), true);
        const double length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        // Scaled to unit length; a zero vector stays zero instead of being divided by 0.
        for (int k = 0; k < 3; ++k)
            indicator.direction[k] = length > 0 ? (&d.x)[k] / length : 0.0;
        // The +Z arrow already points the right way, so its mesh is left alone.
        if (turns[i].degrees != 0)
            indicator.data.Transform(turn);
        indicator.lastCentre[0] = indicator.lastCentre[1] = indicator.lastCentre[2] = 0;
    }
    // Arrows start hidden in the current scene.
    for (MFBeamIndicator& indicator : m_indicators)
        indicator.data.SetVisibility(CurrentLegacySceneId(), false);
}

void MFBeam::SetDefaults()
{
    position[0] = PreferenceInt(kFixtureBeams, L"beam_pos_x");
    position[1] = PreferenceInt(kFixtureBeams, L"beam_pos_y");
    position[2] = PreferenceInt(kFixtureBeams, L"beam_pos_z");
    sizeVector[0] = PreferenceInt(kFixtureBeams, L"beam_size_x");
    sizeVector[1] = PreferenceInt(kFixtureBeams, L"beam_size_y");
    sizeVector[2] = PreferenceInt(kFixtureBeams, L"beam_size_z");
    // Just the numbers and the arrows are prepared here; the box itself is not built until Rebuild
    // runs.
    TurnIndicators();
}

void MFBeam::Rebuild()
{
    MStlBase* mesh = m_holder.GetMesh();
    const bool hasMesh = mesh->CountTriangles() > 0;
    // position is the lowest corner of the box, so half the size is added to get its centre.
    // Widening to 64 bits first keeps a large position plus half a size from overflowing.
    const int64_t centre[3] = {int64_t(position[0]) + sizeVector[0] / 2, int64_t(position[1]) + sizeVector[1] / 2,
                               int64_t(position[2]) + sizeVector[2] / 2};
    // If the size is unchanged, the existing triangles are shifted by the difference between
    // position and the mesh's lowest corner: from 100000 to 150000 is a move of 50000. A different
    // size or an empty mesh takes the other branch, which creates a box.
    if (hasMesh && Extent(mesh->GetBoundingBoxMinX(), mesh->GetBoundingBoxMaxX()) == sizeVector[0] &&
        Extent(mesh->GetBoundingBoxMinY(), mesh->GetBoundingBoxMaxY()) == sizeVector[1] &&
        Extent(mesh->GetBoundingBoxMinZ(), mesh->GetBoundingBoxMaxZ()) == sizeVector[2]) {
        m_holder.Translate(Held(position[0] - int64_t(std::trunc(mesh->GetBoundingBoxMinX()))),
                           Held(position[1] - int64_t(std::trunc(mesh->GetBoundingBoxMinY()))),
                           Held(position[2] - int64_t(std::trunc(mesh->GetBoundingBoxMinZ()))));
    } else {
        const double units = StdBase::MInternalUnits::Get();
        // The creator gets the centre and sizes divided by the unit factor, while the bounding box
        // above is compared without that division.
        const double c[3] = {centre[0] / units, centre[1] / units, centre[2] / units};
        MStlPrimitiveBoxOptions options;
        CreateBoxPrimitive(mesh, c, options, sizeVector[0] / units, sizeVector[1] / units, sizeVector[2] / units);
        m_holder.Refresh();
    }
    for (int i = 0; i < 6; ++i) {
        MFBeamIndicator& indicator = m_indicators[i];
        int64_t placed[3] = {centre[0], centre[1], centre[2]};
        const int axis = i / 2;
        // The arrow's origin sits 120000 outside the face and its tail reaches 100000 back, which
        // leaves a gap of 20000, or 2 mm. With position 0 and size 250000 the centre is 125000 and
        // the offset 245000, so the positive arrow stands at 370000 and the negative one at
        // -120000.
        const int64_t offset = sizeVector[axis] / 2 + 120000;
        placed[axis] += i % 2 ? -offset : offset;
        int32_t held[3];
        for (int k = 0; k < 3; ++k)
            held[k] = Held(placed[k]);
        // Translate takes a relative move, so the last place is subtracted: going from 370000 to
        // 420000 is a move of 50000. lastCentre must then be updated, or the next call would
        // repeat the move.
        indicator.data.Translate(held[0] - indicator.lastCentre[0], held[1] - indicator.lastCentre[1],
                                 held[2] - indicator.lastCentre[2]);
        for (int k = 0; k < 3; ++k)
            indicator.lastCentre[k] = held[k];
    }
}

bool MFBeam::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (tag == L"Beam")
        return true;
    if (tag == L"Id")
        return ReadInt(reader, id);
    if (tag == L"Position")
        return ReadInts(reader, position, 3);
    if (tag == L"SizeVector") {
        if (!ReadInts(reader, sizeVector, 3))
            return false;
        // Uses the position read so far, so Position has to precede SizeVector in the file. A
        // Position that comes later changes the number but leaves the box and arrows where they
        // are until the next Rebuild.
        Rebuild();
        return true;
    }
    if (tag == L"StlFileName") {
        std::wstring text;
        reader.ReadValue(text);
        m_holder.SetName(text);
        return true;
    }
    return false;
}

bool MFBeam::Write(MSAXWriter& writer) const
{
    writer.WriteStartTag(L"Beam");
    WriteInt(writer, L"Id", id);
    WriteText(writer, L"StlFileName", m_holder.GetName());
    // Keep Position ahead of SizeVector, because reading SizeVector triggers the rebuild. The mesh
    // itself is not written, since these two values are enough to make the box again.
    WriteInts(writer, L"Position", position, 3);
    WriteInts(writer, L"SizeVector", sizeVector, 3);
    return writer.WriteEndTag(L"Beam");
}

} // namespace Old
