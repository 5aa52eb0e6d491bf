/*
 * Reads the coordinate systems of an older project: a tree of systems linked to their parents, and
 * the user's own systems. References arrive as numbers, which HandleTag notes and
 * ResolveReferences turns into pointers; for the user systems InitAfterLoading then fills the
 * target collection. ComputePlacement follows the parent pointers, so it gives the full result
 * only once references are resolved. Systems are referred to by address throughout, so they sit in
 * unique_ptrs and the tree retires old ones instead of destroying them.
 */
#include "document/legacy/model/LegacyTransforms.h"

#include <cmath>
#include <unordered_set>

#include "common/MInternalUnits.h"
#include "document/legacy/model/LegacyPartData.h"
#include "document/legacy/readers/LegacySax.h"
#include "document/legacy/model/LegacyUserCoordinateSystems.h"
#include "model/exchange/MSaxReferences.h"
#include "xmlpersist/MSAXReader.h"

namespace Old {

bool ReadTransform(MSAXReader& reader, MMTransformMatrix& matrix)
{
    // Read into a local array first, so the caller's matrix is unchanged when sixteen numbers
    // cannot be read.
    double values[16];
    if (!ReadDoubles(reader, values, 16))
        return false;
    matrix.SetMatrix(values);
    return true;
}

// ---- one coordinate system -------------------------------------------------------------

void CorvanSAXCoordinateSystem::SetDefaults()
{
    parent = nullptr;
    m_parentRead = false;
    matrix.SetIdentity();
}

bool CorvanSAXCoordinateSystem::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (tag == L"CoordinateSystem")
        return true;
    if (tag == L"To") {
        // The number may name a system that comes later in the file, so it is only stored here.
        // Without a To element the parent stays null and the chain ends at this system.
        if (!ReadReferenceID(m_parentNumber, this, reader))
            return false;
        m_parentRead = true;
        return true;
    }
    if (tag == L"TransformMatrix")
        return ReadTransform(reader, matrix);
    return false;
}

void CorvanSAXCoordinateSystem::ResolveReferences(MSAXReader& reader)
{
    if (m_parentRead)
        parent = ResolveReferenceAs<CorvanSAXCoordinateSystem>(reader, m_parentNumber);
}

// ---- the tree ------------------------------------------------------------------------------

CorvanSAXTransforms::CorvanSAXTransforms()
{
    // Both factors come from the same rounded number, so that they cancel: units of 1000 would
    // give 1000 and 0.001.
    const double units = std::round(StdBase::MInternalUnits::Get());
    scaling.matrix.SetScale(units, units, units);
    scaling.parent = &world;
    unscaling.matrix.SetScale(1.0 / units, 1.0 / units, 1.0 / units);
    unscaling.parent = &world;
}

CorvanSAXTransforms::~CorvanSAXTransforms() = default;

void CorvanSAXTransforms::SetDefaults()
{
    // Only ownership moves, so pointers to the old systems, such as another system's parent, stay
    // valid. The clear afterwards drops the null entries left behind.
    for (auto& system : m_systems)
        m_retired.push_back(std::move(system));
    m_systems.clear();
}

bool CorvanSAXTransforms::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (tag == L"Transforms")
        return true;
    if (tag == L"CoordinateSystems") {
        inWorld = false;
        return true;
    }
    if (tag == L"World") {
        inWorld = true;
        return true;
    }
    if (tag == L"CoordinateSystem") {
        // The same tag serves two places: after World it fills the single world member, after
        // CoordinateSystems it adds a new system. The container tag met last decides.
        if (inWorld) {
            reader.PushTagHandler(&world);
            return true;
        }
        m_systems.push_back(std::make_unique<CorvanSAXCoordinateSystem>());
        reader.PushTagHandler(m_systems.back().get());
        return true;
    }
    return false;
}

MMTransformMatrix CorvanSAXTransforms::ComputePlacement(const CorvanSAXCoordinateSystem* system) const
{
    // Starts from the unscaling matrix and multiplies in each matrix from the given system up to
    // the root. A system from MakeDefaultSystem meets its own identity, then scaling, then world,
    // so with an identity world the result is the identity up to rounding. A null system gives the
    // unscaling matrix alone.
    MMTransformMatrix result = unscaling.matrix;
    std::unordered_set<const CorvanSAXCoordinateSystem*> met;
    // The set ends the walk when parents form a ring: with A under B and B under A, it stops on
    // meeting A the second time.
    for (const CorvanSAXCoordinateSystem* s = system; s && met.insert(s).second; s = s->parent)
        result.PreMultiply(s->matrix);
    return result;
}

std::unique_ptr<CorvanSAXCoordinateSystem> CorvanSAXTransforms::MakeDefaultSystem()
{
    auto system = std::make_unique<CorvanSAXCoordinateSystem>();
    // The parent is a member of this tree, so the returned system must not be placed after the
    // tree is gone.
    system->parent = &scaling;
    return system;
}

// ---- user coordinate systems ---------------------------------------------------------------

void CorvanSAXUserCoordinateSystem::SetDefaults()
{
    attached = nullptr;
    m_attachedRead = false;
}

bool CorvanSAXUserCoordinateSystem::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    MUserCoordinateSystem* system = GetObject();
    if (!system)
        return false;
    if (tag == L"UserCoordinateSystem")
        return true;
    if (tag == L"Name")
        return ReadText(reader, system->name);
    if (tag == L"Type") {
        uint32_t type = 0;
        if (!ReadU32(reader, type))
            return false;
        // Keeps the low 16 bits and takes them as signed, so 65535 becomes -1.
        system->type = int16_t(uint16_t(type & 0xFFFFu));
        return true;
    }
    if (tag == L"Visible") {
        bool visible = false;
        if (!ReadBool(reader, visible))
            return false;
        system->visible = visible ? 1 : 0;
        return true;
    }
    if (tag == L"Transformation") {
        MMTransformMatrix matrix;
        if (!ReadTransform(reader, matrix))
            return false;
        // Matrix and kind are set together after a complete read, so a failed one changes neither.
        system->frame = matrix;
        system->frameKind = 1;
        return true;
    }
    if (tag == L"AttachedStl") {
        if (!ReadReferenceID(m_attachedNumber, this, reader))
            return false;
        m_attachedRead = true;
        return true;
    }
    return false;
}

void CorvanSAXUserCoordinateSystem::ResolveReferences(MSAXReader& reader)
{
    // Part elements register their part data, so the attachment finds the part itself.
    if (m_attachedRead)
        attached = ResolveReferenceAs<STL_DATA>(reader, m_attachedNumber);
}

void CorvanSAXUserCoordinateSystem::InitAfterLoading()
{
    // This sets the part on the system that was read, not on the copy in the collection, which
    // gets its part from CorvanSAXUserCoordinateSystems::InitAfterLoading.
    if (attached && GetObject())
        GetObject()->attachedPart = attached;
}

CorvanSAXUserCoordinateSystems::CorvanSAXUserCoordinateSystems(MUserCoordinateSystemData* data)
    : MSAXPersistHelper(data)
{
}

CorvanSAXUserCoordinateSystems::~CorvanSAXUserCoordinateSystems() = default;

void CorvanSAXUserCoordinateSystems::SetDefaults()
{
    if (GetObject())
        GetObject()->DeleteAll();
    active = nullptr;
    m_activeRead = false;
}

bool CorvanSAXUserCoordinateSystems::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (tag == L"UserCoordinateSystems" || tag == L"Systems")
        return true;
    if (tag == L"Active") {
        if (!ReadReferenceID(m_activeNumber, this, reader))
            return false;
        m_activeRead = true;
        return true;
    }
    if (tag == L"UserCoordinateSystem" && reader.GetParentTag(1) == L"Systems") {
        read.push_back(std::make_unique<MUserCoordinateSystem>());
        auto* systemReader = new CorvanSAXUserCoordinateSystem(read.back().get());
        m_readers.push_back(systemReader);
        reader.PushTagHandlerHelper(systemReader);
        return true;
    }
    if (tag == L"ShowNames") {
        bool show = false;
        if (!ReadBool(reader, show) || !GetObject())
            return false;
        GetObject()->showNames = show;
        return true;
    }
    return false;
}

void CorvanSAXUserCoordinateSystems::ResolveReferences(MSAXReader& reader)
{
    if (m_activeRead)
        active = ResolveReferenceAs<MUserCoordinateSystem>(reader, m_activeNumber);
}

void CorvanSAXUserCoordinateSystems::InitAfterLoading()
{
    MUserCoordinateSystemData* data = GetObject();
    if (!data)
        return;
    // This reader is told before the readers of its systems (it was pushed first), so it
    // takes their attachments itself; the systems read stay alive until it goes, as those
    // readers still point at them.
    int32_t activeIndex = 0;
    for (size_t i = 0; i < read.size(); ++i) {
        const MUserCoordinateSystem& system = *read[i];
        MUserCoordinateSystem* added = data->AddUserSystem(system);
        added->name = system.name;
        added->type = system.type;
        added->visible = system.visible;
        added->attachedPart = i < m_readers.size() ? m_readers[i]->attached : nullptr;
        // The active reference resolves to the system read, so the address compared is the
        // original's, not the copy's. The index comes from the collection's size, as that may
        // already hold systems: with one there before, the first system read gets index 1. If none
        // matches, index 0 is used.
        if (&system == active)
            activeIndex = int32_t(data->GetSystems().size()) - 1;
    }
    m_readers.clear();
    active = nullptr;
    data->currentIndex = activeIndex;
}

} // namespace Old
