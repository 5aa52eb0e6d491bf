/*
 * Converts between AMF, an XML format for printable parts, and a database of unique parts and
 * platforms. Writing emits parts as objects and platforms as constellations whose instances name
 * objects by id; the result is built in sibling files and replaces the target only at the end.
 * Reading first unpacks a zipped file, then runs nested tag handlers, from the root to object and
 * mesh or to constellation and instance. These share one state with the unit scale, the ids seen
 * so far and the placements, which are computed after the parse.
 */
#include "model/projectmodel/amf/AmfFile.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <limits>
#include <memory>
#include <unistd.h>
#include <unordered_map>
#include <vector>

#include "common/MInternalUnits.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlIndexScopes.h"
#include "kernel/mesh/features/MStlTriangleColors.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "model/projectmodel/database/AMDatabase.h"
#include "platform/win/Format.h"
#include "platform/win/FormatExponent.h"
#include "platform/win/files/Paths.h"
#include "platform/win/system/Environment.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"
#include "xmlpersist/zip/MZipArchive.h"

namespace ASTM {
namespace {

// One row per unit, searched in both directions: by enum for the text and factor, by text for the
// enum. A unit added here is at once known to reader and writer.
struct AmfUnitRow {
    Units units;
    const wchar_t* text;
    // Millimetres in one such unit.
    double factor;
};
constexpr AmfUnitRow kAmfUnits[] = {
    {Units::Micrometer, L"micrometer", 0.001}, {Units::Millimeter, L"millimeter", 1.0},
    {Units::Meter, L"meter", 1000.0},          {Units::Inch, L"inch", 25.4},
    {Units::Foot, L"foot", 304.8},
};

// Packed colours: red in byte 0, then green, blue and alpha.
double AmfColourComponent(uint32_t colour, int byte)
{
    return double((colour >> (8 * byte)) & 0xFFu) / 255.0;
}

// Maps 0..1 to a byte by rounding, where AmfPackTruncated cuts off: 0.5 gives 127.5, so 128 here
// and 127 there. Object colours are rounded and triangle colours truncated. A value that is not
// finite counts as 0, since converting it to an integer would be undefined.
uint32_t AmfPackRounded(double component)
{
    const double clamped = std::min(1.0, std::max(0.0, std::isfinite(component) ? component : 0.0));
    return uint32_t(std::floor(clamped * 255.0 + 0.5));
}

uint32_t AmfPackTruncated(double component)
{
    const double clamped = std::min(1.0, std::max(0.0, std::isfinite(component) ? component : 0.0));
    return uint32_t(clamped * 255.0);
}

// ---- writing ----

std::wstring AmfRealText(double value)
{
    // 32-bit floats, 8 significant digits with point and trailing zeros, a blank after.
    const std::string text = hvn::win::FormatThreeDigitExponentA("%#.8g ", double(float(value)));
    // The text is plain ASCII, so widening it character by character is exact. 25.4 becomes
    // "25.400000 " with its blank.
    return std::wstring(text.begin(), text.end());
}

std::wstring AmfUnsignedText(uint32_t value)
{
    return hvn::win::FormatW(L"%u ", value);
}

// Holds the internal units in one file unit: internal units per millimetre times millimetres per
// file unit. If there were 1000 internal units to the millimetre, an inch file would have 25400,
// and an internal 12700 would be written as 0.5. AmfReadState::ToInternal multiplies by the same
// product to come back.
class AmfWriteLengths {
public:
    explicit AmfWriteLengths(Units units)
        : m_perUnit(StdBase::MInternalUnits::Get() * UnitFactor(units))
    {
    }
    double ToFile(double internal) const { return internal / m_perUnit; }

private:
    double m_perUnit;
};

bool AmfWriteReal(MSAXWriter& writer, const wchar_t* tag, double value)
{
    return writer.WriteValue(tag, AmfRealText(value));
}

bool AmfWriteMesh(MSAXWriter& writer, MStlBase& mesh, const AmfWriteLengths& lengths)
{
    // The three scopes build on one another and are released in reverse order: the storage state
    // is settled first, then the points are numbered, then the table over them is made. All must
    // last until the triangles are written, because those name their corners by list index.
    MStlStorageStateScope standard(&mesh, MStlStorageState::Standard);
    MStlPointIndexingScope pointNumbers(&mesh);
    MStlPointTableScope points(&mesh);
    bool ok = true;
    {
        MSAXTagWriter vertices(writer, L"vertices");
        const int32_t count = mesh.CountPoints();
        // Vertices carry no number of their own in the file. A corner means the position in this
        // sequence, counted from 0, so no point may be skipped: a missing one fails the whole
        // write.
        for (int32_t i = 0; i < count && ok; ++i) {
            const MStlPoint* point = points.At(i);
            if (!point) {
                ok = false;
                break;
            }
            MSAXTagWriter vertex(writer, L"vertex");
            MSAXTagWriter coordinates(writer, L"coordinates");
            ok = AmfWriteReal(writer, L"x", lengths.ToFile(point->x)) && ok;
            ok = AmfWriteReal(writer, L"y", lengths.ToFile(point->y)) && ok;
            ok = AmfWriteReal(writer, L"z", lengths.ToFile(point->z)) && ok;
        }
    }
    if (!ok)
        return false;
    const bool coloured = mesh.GetTriangleColors().GetMask() != nullptr;
    MSAXTagWriter volume(writer, L"volume");
    // Returning from the lambda ends only the current triangle, not the walk, so after a failure
    // the test of `ok` lets the remaining triangles pass without output.
    mesh.ForEachTriangle([&](MStlTriangle* triangle) {
        if (!ok)
            return;
        MSAXTagWriter element(writer, L"triangle");
        static const wchar_t* const corners[3] = {L"v1", L"v2", L"v3"};
        for (int c = 0; c < 3; ++c) {
            const int32_t number = triangle->points[c] ? triangle->points[c]->GetListIndex() : -1;
            if (number < 0) {
                ok = false;
                return;
            }
            ok = writer.WriteValue(corners[c], AmfUnsignedText(uint32_t(number))) && ok;
        }
        if (!coloured)
            return;
        const MStlColor colour = GetTriangleColor(mesh, triangle);
        // The top bit set means that no colour is written for this triangle. Colours made by the
        // mesh reader leave the top byte 0 and so do get written again.
        if (colour & 0x80000000u)
            return;
        MSAXTagWriter element2(writer, L"color");
        ok = AmfWriteReal(writer, L"r", AmfColourComponent(colour, 0)) && ok;
        ok = AmfWriteReal(writer, L"g", AmfColourComponent(colour, 1)) && ok;
        ok = AmfWriteReal(writer, L"b", AmfColourComponent(colour, 2)) && ok;
        // The triangle's alpha byte is not kept: always 0.
        ok = AmfWriteReal(writer, L"a", 0.0) && ok;
    });
    return ok;
}

bool AmfWriteObject(MSAXWriter& writer, const HvnAM::UniquePart& part, const AmfWriteLengths& lengths)
{
    MStlBase* mesh = part.GetMesh();
    bool ok = true;
    {
        MSAXTagWriter metadata(writer, L"metadata");
        // The attribute has to be written while the start tag is still open, so before the value.
        // The reader takes the element as the part's name only with this type.
        ok = writer.WriteAttribute(L"type", L"Name");
        std::wstring name = part.GetName();
        if (name.empty() && mesh)
            name = mesh->GetName();
        ok = writer.WriteValue(name) && ok;
    }
    // A part without a mesh still gets a colour element, filled from the default display
    // attributes.
    const uint32_t colour = mesh ? mesh->GetDisplayAttributes().colour : MStlDisplayAttributes().colour;
    {
        MSAXTagWriter element(writer, L"color");
        static const wchar_t* const names[4] = {L"r", L"g", L"b", L"a"};
        for (int i = 0; i < 4; ++i)
            ok = AmfWriteReal(writer, names[i], AmfColourComponent(colour, i)) && ok;
    }
    MSAXTagWriter element(writer, L"mesh");
    if (!mesh) {
        // A unique part without geometry is an object without vertices or triangles.
        MSAXTagWriter vertices(writer, L"vertices");
        return ok;
    }
    return AmfWriteMesh(writer, *mesh, lengths) && ok;
}

// The three angles in degrees that rotate about X, then Y, then Z to the rotation part.
void AmfRotationAngles(const MMTransformMatrix& m, double& x, double& y, double& z)
{
    // For a matrix Rz * Ry * Rx the entry (2, 0) is -sin(y). Rounding can push it slightly beyond
    // 1, where asin would give NaN, hence the clamp. The formulas hold for a pure rotation. A
    // quarter turn about Z has 1 at (1, 0) and 0 at (0, 0), which gives x = 0, y = 0 and z = 90.
    const double sy = std::max(-1.0, std::min(1.0, -m.At(2, 0)));
    y = std::asin(sy);
    if (std::fabs(sy) < 1.0 - 1e-12) {
        x = std::atan2(m.At(2, 1), m.At(2, 2));
        z = std::atan2(m.At(1, 0), m.At(0, 0));
    } else {
        // At y = +90 or -90 degrees cos(y) vanishes, the entries used above are all near 0, and X
        // and Z turn about the same axis. Only their combination is determined, so X is set to 0
        // and Z carries the whole turn.
        x = 0.0;
        z = std::atan2(-m.At(0, 1), m.At(1, 1));
    }
    x = RadiansToDegrees(x);
    y = RadiansToDegrees(y);
    z = RadiansToDegrees(z);
}

bool AmfWriteInstance(MSAXWriter& writer, const HvnAM::PartInstance& instance, const AmfWriteLengths& lengths)
{
    const MMTransformMatrix& placement = instance.Transform;
    bool ok = true;
    static const wchar_t* const deltas[3] = {L"deltax", L"deltay", L"deltaz"};
    // The fraction of an internal unit is cut off towards zero before the conversion, so -2.7 is
    // written as the length of -2 units. The reader rounds to whole units as well.
    for (int i = 0; i < 3; ++i)
        ok = AmfWriteReal(writer, deltas[i], lengths.ToFile(std::trunc(placement.At(i, 3)))) && ok;
    double angles[3];
    AmfRotationAngles(placement, angles[0], angles[1], angles[2]);
    static const wchar_t* const rotations[3] = {L"rx", L"ry", L"rz"};
    for (int i = 0; i < 3; ++i)
        ok = AmfWriteReal(writer, rotations[i], angles[i]) && ok;
    return ok;
}

// ---- reading ----

struct AmfIdEntry {
    std::shared_ptr<HvnAM::UniquePart> part; // null for a constellation
};

// An instance's placement as the file gives it, the move still in file units. FileReader::Read
// turns it into a matrix after the parse; an element missing from the file leaves its value at 0.
struct AmfPendingInstance {
    HvnAM::PartInstance* instance = nullptr;
    double delta[3] = {0, 0, 0};
    double rotation[3] = {0, 0, 0};
};

struct AmfReadState {
    HvnAM::Database* database = nullptr;
    double perUnit = 0.0;
    // AMF ids are any unsigned number: a sparse map, so that a huge one costs nothing.
    std::unordered_map<uint32_t, AmfIdEntry> ids;
    // A deque, because each AmfInstanceReader keeps a reference to its entry: adding at the back
    // of a deque leaves references to earlier elements valid, while a growing vector would move
    // them.
    std::deque<AmfPendingInstance> instances;
    // Once set it stays set. The parse may go on after a bad length, but FileReader::Read then
    // fails with `damage` as its error.
    bool damaged = false;
    std::wstring damage;

    void SetUnits(Units units) { perUnit = StdBase::MInternalUnits::Get() * UnitFactor(units); }
    // Internal units, halves away from zero; false for a length no coordinate can hold.
    bool ToInternal(double value, int32_t& out)
    {
        const double scaled = std::round(perUnit * value);
        // The range is tested on the double, before the cast, because converting a double that
        // does not fit int32_t is undefined. 2147483647 passes and 2147483648 does not; on failure
        // `out` keeps its value.
        if (!std::isfinite(scaled) || scaled > double(std::numeric_limits<int32_t>::max()) ||
            scaled < double(std::numeric_limits<int32_t>::min())) {
            damaged = true;
            damage = L"A length of the file lies outside the coordinate range.";
            return false;
        }
        out = int32_t(scaled);
        return true;
    }
};

// Accepts decimal digits with blanks around them, which the trailing blank in written numbers
// requires: "7 " gives 7. "12a", an empty text and 4294967296 are refused, and `value` is then
// left alone.
bool AmfParseUnsigned(std::wstring text, uint32_t& value)
{
    while (!text.empty() && (text.back() == L' ' || text.back() == L'\t' || text.back() == L'\r' || text.back() == L'\n'))
        text.pop_back();
    size_t start = 0;
    while (start < text.size() && (text[start] == L' ' || text[start] == L'\t'))
        ++start;
    // wcstoull itself would take a sign and negate the number modulo 2^64, so the first character
    // must be a digit.
    if (start == text.size() || text[start] < L'0' || text[start] > L'9')
        return false;
    // wcstoull sets errno on overflow but does not clear it on success, so an older error would
    // otherwise be mistaken for one of its own.
    errno = 0;
    wchar_t* end = nullptr;
    const unsigned long long read = std::wcstoull(text.c_str() + start, &end, 10);
    if (errno != 0 || *end != 0 || read > UINT32_MAX)
        return false;
    value = uint32_t(read);
    return true;
}

// The element's text as a finite real or an unsigned number, parsed in place (the library's
// stream-based reads cost more than the rest of a vertex); false, the value unchanged, for
// an empty text or one that holds no such number.
bool AmfReadReal(MSAXReader& reader, double& value)
{
    std::wstring text;
    if (!reader.ReadValue(text))
        return false;
    const wchar_t* start = text.c_str();
    while (*start == L' ' || *start == L'\t' || *start == L'\r' || *start == L'\n')
        ++start;
    if (!*start)
        return false;
    wchar_t* end = nullptr;
    const double read = std::wcstod(start, &end);
    // wcstod also accepts "inf" and "nan" and returns infinity on overflow; all of these are
    // refused. Text after the number is ignored, which covers the trailing blank.
    if (end == start || !std::isfinite(read))
        return false;
    value = read;
    return true;
}

bool AmfReadCorner(MSAXReader& reader, unsigned& value)
{
    std::wstring text;
    uint32_t read = 0;
    if (!reader.ReadValue(text) || !AmfParseUnsigned(std::move(text), read))
        return false;
    value = read;
    return true;
}

// Builds the mesh while its elements stream past, without keeping a tree. Values gather in
// members, and the last element of a group triggers the action: z adds the point, v3 the triangle,
// and a the triangle's colour. The elements of a group therefore have to come in the order the
// writer uses.
class AmfMeshReader : public ISAXPersistHelper {
public:
    AmfMeshReader(MStlBase* mesh, AmfReadState& state) : m_mesh(mesh), m_state(state) {}

    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override
    {
        if (tag.size() == 1)
            return HandleLetter(tag[0], reader);
        if (tag == L"vertex" || tag == L"vertices" || tag == L"volume" || tag == L"region")
            return true;
        if (tag == L"coordinates") {
            // Cleared so that a coordinate missing from this vertex is 0 and not the one of the
            // vertex before.
            m_x = m_y = m_z = 0.0;
            return true;
        }
        if (tag == L"triangle") {
            m_corners[0] = m_corners[1] = m_corners[2] = 0;
            // Forgetting the previous triangle matters for a colour that comes before the corners:
            // with the old pointer still set, it would be applied to the wrong triangle.
            m_triangle = nullptr;
            m_pendingColour = false;
            return true;
        }
        if (tag == L"v1" || tag == L"v2")
            return AmfReadCorner(reader, m_corners[tag[1] - L'1']);
        if (tag == L"v3")
            return ReadCorner3(reader);
        if (tag == L"color") {
            m_r = m_g = m_b = m_a = 0.0;
            return true;
        }
        return false;
    }

private:
    bool HandleLetter(wchar_t letter, MSAXReader& reader)
    {
        switch (letter) {
        case L'x':
            return AmfReadReal(reader, m_x);
        case L'y':
            return AmfReadReal(reader, m_y);
        case L'z':
            if (!AmfReadReal(reader, m_z))
                return false;
            return AddPoint();
        case L'r':
            return AmfReadReal(reader, m_r);
        case L'g':
            return AmfReadReal(reader, m_g);
        case L'b':
            return AmfReadReal(reader, m_b);
        case L'a':
            // The parent at distance 1 is the color element and at distance 2 its owner. Only a
            // triangle's colour is applied; one belonging to a volume, for instance, is declined
            // here.
            if (!AmfReadReal(reader, m_a) || reader.GetParentTag(2) != L"triangle")
                return false;
            // Red goes to byte 0, green to byte 1 and blue to byte 2. Byte 3 stays 0, whatever
            // alpha the file gives.
            m_colour = AmfPackTruncated(m_r) | (AmfPackTruncated(m_g) << 8) | (AmfPackTruncated(m_b) << 16);
            // The colour may come before the corners: it waits for the triangle.
            if (m_triangle)
                SetTriangleColor(*m_mesh, m_triangle, m_colour);
            else
                m_pendingColour = true;
            return true;
        default:
            return false;
        }
    }

    bool AddPoint()
    {
        int32_t xyz[3];
        if (!m_state.ToInternal(m_x, xyz[0]) || !m_state.ToInternal(m_y, xyz[1]) || !m_state.ToInternal(m_z, xyz[2]))
            return false;
        // The position in m_points is the file's vertex number, so points are appended strictly in
        // file order.
        m_points.push_back(m_mesh->AddPoint(xyz[0], xyz[1], xyz[2]));
        return true;
    }

    // Completes the triangle. v1 and v2 were stored before it, and the numbers are checked here,
    // once all three are known, so that a bad index never reaches m_points.
    bool ReadCorner3(MSAXReader& reader)
    {
        if (!AmfReadCorner(reader, m_corners[2]))
            return false;
        // Only vertices already read can be named.
        for (unsigned corner : m_corners)
            if (corner >= m_points.size() || !m_points[corner])
                return false;
        m_triangle = m_mesh->AddTriangle(m_points[m_corners[0]], m_points[m_corners[1]], m_points[m_corners[2]]);
        // AddTriangle may return null, in which case there is nothing to colour. The pending flag
        // is dropped all the same, so the colour cannot pass to a later triangle.
        if (m_triangle && m_pendingColour)
            SetTriangleColor(*m_mesh, m_triangle, m_colour);
        m_pendingColour = false;
        return true;
    }

    MStlBase* m_mesh;
    AmfReadState& m_state;
    std::vector<MStlPoint*> m_points;
    double m_x = 0, m_y = 0, m_z = 0;
    unsigned m_corners[3] = {0, 0, 0};
    MStlTriangle* m_triangle = nullptr;
    double m_r = 0, m_g = 0, m_b = 0, m_a = 0;
    uint32_t m_colour = 0;
    bool m_pendingColour = false;
};

// Fills one part from its object element: the name, the display colour, and the geometry through
// an AmfMeshReader. The part may have no mesh; then the name is still taken, while colour values
// and the mesh element are declined.
class AmfObjectReader : public ISAXPersistHelper {
public:
    AmfObjectReader(std::shared_ptr<HvnAM::UniquePart> part, AmfReadState& state)
        : m_part(std::move(part)), m_state(state)
    {
    }

    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override
    {
        MStlBase* mesh = m_part->GetMesh();
        if (tag == L"metadata") {
            if (reader.ReadAttribute(L"type") != L"Name")
                return false;
            std::wstring name;
            reader.ReadValue(name);
            m_part->SetName(name);
            if (mesh)
                mesh->SetName(name.c_str());
            return true;
        }
        if (tag == L"color")
            return true;
        // Colours inside the mesh element do not come this way, as the mesh has a handler of its
        // own. What arrives here is the object's colour.
        if (reader.GetParentTag(1) == L"color") {
            const int byte = tag == L"r" ? 0 : tag == L"g" ? 1 : tag == L"b" ? 2 : -1;
            // Alpha is not read: the mesh keeps its own.
            double value = 0.0;
            if (byte < 0 || !mesh || !reader.ReadValue(value))
                return false;
            MStlDisplayAttributes attributes = mesh->GetDisplayAttributes();
            // Each component replaces just its own byte, so they may come in any order and a
            // missing one keeps the mesh's value. Green 0.5 is 128 and turns 0x00112233 into
            // 0x00118033.
            attributes.colour = (attributes.colour & ~(0xFFu << (8 * byte))) | (AmfPackRounded(value) << (8 * byte));
            mesh->SetDisplayAttributes(attributes);
            return true;
        }
        if (tag == L"mesh" && mesh) {
            reader.PushTagHandlerHelper(new AmfMeshReader(mesh, m_state));
            return true;
        }
        return false;
    }

private:
    std::shared_ptr<HvnAM::UniquePart> m_part;
    AmfReadState& m_state;
};

class AmfInstanceReader : public ISAXPersistHelper {
public:
    explicit AmfInstanceReader(AmfPendingInstance& pending) : m_pending(pending) {}
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override
    {
        // The order matters: the first three names fill delta and the last three rotation, so "ry"
        // at index 4 goes to rotation[1].
        static const wchar_t* const names[6] = {L"deltax", L"deltay", L"deltaz", L"rx", L"ry", L"rz"};
        for (int i = 0; i < 6; ++i)
            if (tag == names[i])
                return reader.ReadValue(i < 3 ? m_pending.delta[i] : m_pending.rotation[i - 3]);
        return false;
    }

private:
    AmfPendingInstance& m_pending;
};

class AmfConstellationReader : public ISAXPersistHelper {
public:
    AmfConstellationReader(HvnAM::Platform* platform, AmfReadState& state) : m_platform(platform), m_state(state) {}
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override
    {
        uint32_t id = 0;
        if (tag != L"instance" || !AmfParseUnsigned(reader.ReadAttribute(L"objectid"), id))
            return false;
        // Instances can refer only to objects that stand earlier in the file, which is why the
        // writer puts all objects before the constellations. An unknown id, or the id of a
        // constellation, is declined and makes no instance.
        const auto found = m_state.ids.find(id);
        if (found == m_state.ids.end() || !found->second.part)
            return false;
        HvnAM::PartInstance* instance = m_platform->AddPartInstance(found->second.part);
        instance->SetName(found->second.part->GetName());
        m_state.instances.push_back({instance, {0, 0, 0}, {0, 0, 0}});
        // The handler writes into the entry just added, by reference, so entries must not be
        // removed during the parse.
        reader.PushTagHandlerHelper(new AmfInstanceReader(m_state.instances.back()));
        return true;
    }

private:
    HvnAM::Platform* m_platform;
    AmfReadState& m_state;
};

class AmfRootReader : public ISAXPersist {
public:
    explicit AmfRootReader(AmfReadState& state) : m_state(state) {}
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override
    {
        if (tag == L"amf") {
            // A text that matches no unit gives millimetres. The unit has to be set before any
            // length is converted, and it is, since this is the root element.
            m_state.SetUnits(UnitFromText(reader.ReadAttribute(L"units")));
            return true;
        }
        const bool object = tag == L"object";
        if (!object && tag != L"constellation")
            return false;
        uint32_t id = 0;
        if (!AmfParseUnsigned(reader.ReadAttribute(L"id"), id))
            return false;
        if (object) {
            std::shared_ptr<HvnAM::UniquePart> part = m_state.database->CreateUniquePart();
            // Objects and constellations share one id space. If an id occurs twice, the later
            // element takes the entry over and instances after it refer to that one; the earlier
            // part remains in the database.
            m_state.ids[id] = {part};
            reader.PushTagHandlerHelper(new AmfObjectReader(std::move(part), m_state));
        } else {
            std::shared_ptr<HvnAM::Platform> platform = m_state.database->CreatePlatform();
            m_state.ids[id] = {nullptr};
            // The handler gets a plain pointer and outlives the local shared pointer, so it relies
            // on the database holding the platform.
            reader.PushTagHandlerHelper(new AmfConstellationReader(platform.get(), m_state));
        }
        return true;
    }

private:
    AmfReadState& m_state;
};

// The first two bytes: "PK", or "KX" of the library's own signatures.
int AmfArchiveKind(const std::wstring& path)
{
    std::FILE* file = hvn::win::OpenRegularFile(hvn::win::ToFsPath(path));
    if (!file)
        return 0;
    char bytes[2] = {0, 0};
    const size_t read = std::fread(bytes, 1, 2, file);
    std::fclose(file);
    if (read == 2 && bytes[0] == 'P' && bytes[1] == 'K')
        return 1;
    if (read == 2 && bytes[0] == 'K' && bytes[1] == 'X')
        return 2;
    return 0;
}

std::wstring AmfTemporaryFolder()
{
    wchar_t buffer[1024] = {0};
    const DWORD length = GetTempPathW(DWORD(std::size(buffer)), buffer);
    // GetTempPathW returns 0 on failure and the size it needs when the buffer is too small; in
    // both cases the buffer holds no usable path. The caller appends a file name directly, so the
    // fallback ends in a slash.
    if (length == 0 || length >= std::size(buffer))
        return L"/tmp/";
    return buffer;
}

// A single write may take only part of the data or be interrupted by a signal, so this goes on
// until nothing is left. A result of 0 counts as failure, otherwise the loop might never end.
bool AmfWriteAll(int fd, const unsigned char* data, size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= size_t(written);
    }
    return true;
}

} // namespace

const wchar_t* UnitText(Units units)
{
    for (const AmfUnitRow& row : kAmfUnits)
        if (row.units == units)
            return row.text;
    // This text matches no row in UnitFromText, which compares case-sensitively, but that
    // function's own fallback turns it back into Millimeter.
    return L"Millimeter";
}

Units UnitFromText(const std::wstring& text)
{
    for (const AmfUnitRow& row : kAmfUnits)
        if (text == row.text)
            return row.units;
    return Units::Millimeter;
}

double UnitFactor(Units units)
{
    for (const AmfUnitRow& row : kAmfUnits)
        if (row.units == units)
            return row.factor;
    return 1.0;
}

// Adds the file's parts and platforms to the database and sets `error` when it returns false. What
// was created before a failure is not taken back, so after false the database can be partly
// filled.
bool FileReader::Read(const std::wstring& path)
{
    error.clear();
    if (!database) {
        error = L"No database to read into.";
        return false;
    }
    // An archive's one entry is inflated into a file of our own making in the temporary
    // folder, never under the entry's name, and removed whatever happens.
    std::unique_ptr<hvn::win::SiblingFile> extracted;
    std::wstring xmlFile = path;
    if (const int kind = AmfArchiveKind(path)) {
        MZipArchive archive(kind == 2);
        if (!archive.OpenArchiveRead(path)) {
            error = L"The archive cannot be opened.";
            return false;
        }
        MZipArchive::MZipFileInfo info;
        if (archive.GetNumFiles() != 1 || !archive.GetFileInfo(0u, info)) {
            error = L"The archive must hold exactly one file.";
            return false;
        }
        extracted = std::make_unique<hvn::win::SiblingFile>(AmfTemporaryFolder() + L"corvan-amf-entry");
        if (!extracted->IsOpen()) {
            error = L"No temporary file could be made for the archive's entry.";
            return false;
        }
        std::vector<unsigned char> buffer(1 << 20);
        // Counts the bytes really inflated, so the limit holds whatever size the archive states
        // for its entry.
        uint64_t total = 0;
        bool inflated = true;
        // The archive reports an entry it cannot open or inflate (damaged data) by throwing.
        MZipFile entry;
        try {
            entry = archive.FileOpenRead(info.name);
            for (;;) {
                const int got = archive.FileExtractBuffer(entry, buffer.data(), unsigned(buffer.size()));
                if (got < 0) {
                    inflated = false;
                    break;
                }
                if (got == 0)
                    break;
                total += uint64_t(got);
                // The limit is checked before the block is written, so the temporary file never
                // grows beyond maxEntryBytes.
                if (total > maxEntryBytes || !AmfWriteAll(extracted->Handle(), buffer.data(), size_t(got))) {
                    inflated = false;
                    break;
                }
            }
        } catch (const MZipArchiveError::MGeneric&) {
            inflated = false;
        }
        archive.FileCloseRead(entry);
        archive.CloseArchive();
        if (!inflated) {
            extracted->Discard();
            // `total` passes the limit only in the case that was stopped for its size, so it is
            // enough to tell the two errors apart.
            error = total > maxEntryBytes ? L"The archive's entry is too large." : L"The archive's entry cannot be read.";
            return false;
        }
        // The parser now reads the temporary file, which must therefore stay in place until Parse
        // has returned.
        xmlFile = extracted->OpenPath();
    }

    AmfReadState state;
    state.database = database;
    state.SetUnits(Units::Millimeter);
    bool parsed = true;
    try {
        AmfRootReader root(state);
        MSAXReader reader;
        reader.Parse(xmlFile.c_str(), &root);
    } catch (...) {
        // Nothing is rethrown: the temporary file must still be removed and the instances already
        // made still get their placements. The failure is reported further down.
        parsed = false;
    }
    if (extracted)
        extracted->Discard();
    // Placements once every value is known: rotation about X, Y, Z, then the move.
    for (const AmfPendingInstance& pending : state.instances) {
        MMTransformMatrix placement;
        placement.RotateXYZ(pending.rotation[0], pending.rotation[1], pending.rotation[2]);
        int32_t delta[3] = {0, 0, 0};
        for (int i = 0; i < 3; ++i)
            state.ToInternal(pending.delta[i], delta[i]);
        // Set after the rotation and directly into the translation part, so the move is not turned
        // with the part.
        placement.SetTranslationPart(MMPoint3d<double>(delta[0], delta[1], delta[2]));
        pending.instance->Transform = placement;
    }
    if (!parsed) {
        error = L"The file is no AMF file or is damaged.";
        return false;
    }
    if (state.damaged) {
        error = state.damage;
        return false;
    }
    return true;
}

// Writes the XML to a sibling file first and, when compressing, packs that into a second sibling.
// Until the final ReplaceTarget the file at `path` is untouched, so a failed write leaves the old
// one as it was.
bool FileWriter::Write(const std::wstring& path)
{
    if (!database)
        return false;
    // Everything goes to a new file beside the target, put in its place only when complete.
    hvn::win::SiblingFile xml(path);
    if (!xml.IsOpen())
        return false;
    const AmfWriteLengths lengths(units);
    bool ok = true;
    {
        MSAXWriter writer;
        writer.SetProjectTag(L"amf");
        writer.SetProjectNamespaceName(L"");
        writer.SetProjectNamespaceValue(L"");
        writer.SetXMLEncoding(XML_ENCODING_UTF8);
        if (!writer.OpenXMLBase64(xml.OpenPath().c_str()))
            return false;
        ok = writer.WriteAttribute(L"version", hvn::win::FormatW(L"%d.%d", version.major, version.minor));
        ok = writer.WriteAttribute(L"units", UnitText(units)) && ok;
        {
            MSAXTagWriter element(writer, L"metadata");
            ok = writer.WriteAttribute(L"type", L"CAD") && ok;
            ok = writer.WriteValue(metadata) && ok;
        }
        std::unordered_map<const HvnAM::UniquePart*, uint32_t> objectIds;
        // One counter serves objects and constellations, so no id is used twice: three parts get
        // 0, 1 and 2, and the first platform 3.
        uint32_t next = 0;
        for (const auto& part : database->GetUniqueParts()) {
            if (!ok)
                break;
            const uint32_t id = next++;
            objectIds.emplace(part.get(), id);
            MSAXTagWriter element(writer, L"object");
            ok = writer.WriteAttribute(L"id", hvn::win::FormatW(L"%u", id)) && ok;
            ok = AmfWriteObject(writer, *part, lengths) && ok;
        }
        for (const auto& platform : database->GetPlatforms()) {
            if (!ok)
                break;
            MSAXTagWriter element(writer, L"constellation");
            ok = writer.WriteAttribute(L"id", hvn::win::FormatW(L"%u", next++)) && ok;
            for (const auto& instance : platform->GetInstances()) {
                // An instance of a part that is no object of the file is left out.
                const auto found = objectIds.find(instance->GetUniquePart());
                if (found == objectIds.end())
                    continue;
                MSAXTagWriter entry(writer, L"instance");
                // Without the blank element texts carry: readers look the attribute up as it stands.
                ok = writer.WriteAttribute(L"objectid", hvn::win::FormatW(L"%u", found->second)) && ok;
                ok = AmfWriteInstance(writer, *instance, lengths) && ok;
            }
        }
        // Close stands first so that it runs even after an earlier failure. The block then ends
        // the writer's life before the file is discarded, moved or packed.
        ok = writer.Close() && ok;
    }
    if (!ok) {
        xml.Discard();
        return false;
    }
    if (!compress)
        return xml.ReplaceTarget();
    hvn::win::SiblingFile zip(path);
    if (!zip.IsOpen()) {
        xml.Discard();
        return false;
    }
    bool zipped = false;
    {
        MZipArchive archive;
        zipped = archive.OpenArchiveWrite(zip.OpenPath()) &&
                 archive.AddFile(xml.OpenPath(), std::filesystem::path(path).filename().wstring(), 6);
        // Again the closing call comes first: the archive is closed whether or not the entry was
        // added, and a failure to close it counts too.
        zipped = archive.CloseArchive() && zipped;
    }
    // The XML is only an intermediate here and goes in either case; the finished archive alone
    // takes the target's place.
    xml.Discard();
    if (!zipped) {
        zip.Discard();
        return false;
    }
    return zip.ReplaceTarget();
}

} // namespace ASTM
