/*
 * Reads and writes the user coordinate systems and their manager as project elements. On reading,
 * HandleTag puts plain values straight into the object but keeps a reference only as its number;
 * ResolveReferences turns that number into a pointer and InitAfterLoading stores the pointer, so
 * the three steps must run in this order. Write works from the finished object alone and leaves
 * the loading members unused.
 */
#include "model/scene/items/CoordinateSystemSax.h"

#include <charconv>

#include "kernel/mesh/elements/MSAXTypedValues.h"
#include "model/exchange/MSaxReferences.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/parts/Part.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"

namespace Corvan {

namespace {

// The 16 numbers row by row, each followed by a blank, in the shortest form that reads back
// exactly (at most 17 digits): the library's own matrix form rounds to fewer digits.
std::wstring FrameText(const MMTransformMatrix& frame)
{
    std::wstring text;
    for (double value : frame.matrix) {
        char digits[32];
        // The shortest form of a double has at most 24 characters, as in -2.2250738585072014e-308,
        // so 32 hold any value. No terminator is written, hence the append up to result.ptr.
        const auto result = std::to_chars(digits, digits + sizeof(digits), value);
        text.append(digits, result.ptr);
        text += L' ';
    }
    return text;
}

// A flag that a failed read leaves as it was.
bool ReadCoordinateSystemFlag(MSAXReader& reader, bool& flag)
{
    bool value = flag;
    if (!reader.ReadValue(value))
        return false;
    flag = value;
    return true;
}

} // namespace

// The base keeps a plain pointer beside m_owned, so the later loading steps still reach the system
// after ReleaseItem, as long as its new owner keeps it alive.
CorvanSAXCoordinateSystem::CorvanSAXCoordinateSystem() : m_owned(std::make_unique<CoordinateSystem>())
{
    SetObject(m_owned.get());
}

// m_owned stays empty: the system is not deleted with this object, and ReleaseItem returns null.
CorvanSAXCoordinateSystem::CorvanSAXCoordinateSystem(CoordinateSystem* system)
{
    SetObject(system);
}

CorvanSAXCoordinateSystem::~CorvanSAXCoordinateSystem() = default;

bool CorvanSAXCoordinateSystem::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    CoordinateSystem* system = GetObject();
    if (!system)
        return false;
    if (tag == L"CoordinateSystem")
        return true;
    if (tag == L"Name")
        return reader.ReadValue(system->name);
    if (tag == L"Visible")
        return ReadCoordinateSystemFlag(reader, system->visible);
    if (tag == L"Transformation") {
        // An empty or damaged element keeps the frame read so far.
        MMTransformMatrix frame;
        if (!SaxReadValue(reader, frame))
            return false;
        system->frame = frame;
        return true;
    }
    if (tag == L"AttachedPart")
        return ReadReferenceID(m_partId, this, reader);
    return false;
}

// m_partId is still 0 when no AttachedPart was read, and then no lookup is made.
void CorvanSAXCoordinateSystem::ResolveReferences(MSAXReader& reader)
{
    m_part = m_partId ? ResolveReferenceAs<CorvanCore::Part>(reader, m_partId) : nullptr;
}

void CorvanSAXCoordinateSystem::InitAfterLoading()
{
    if (CoordinateSystem* system = GetObject())
        system->attachedPart = m_part;
}

bool CorvanSAXCoordinateSystem::Write(MSAXWriter& writer) const
{
    const CoordinateSystem* system = GetObject();
    if (!system)
        return true;
    writer.RegisterReference(system);
    writer.WriteValue(L"Name", system->name);
    writer.WriteValue(L"Visible", system->visible);
    writer.WriteValue(L"Transformation", FrameText(system->frame));
    if (system->attachedPart)
        writer.WriteReference(L"AttachedPart", system->attachedPart);
    return true;
}

CorvanSAXCoordinateSystemManager::CorvanSAXCoordinateSystemManager(CorvanCore::DataSet* set)
{
    // Without a data set the object is null, and HandleTag then refuses every tag.
    SetObject(set ? CoordinateSystemManager::GetOrCreate(set->GetDatabase()) : nullptr);
}

CorvanSAXCoordinateSystemManager::CorvanSAXCoordinateSystemManager(CoordinateSystemManager* manager)
{
    SetObject(manager);
}

bool CorvanSAXCoordinateSystemManager::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    CoordinateSystemManager* manager = GetObject();
    if (!manager)
        return false;
    if (tag == L"CoordinateSystemManager")
        return true;
    if (tag == L"Active")
        return ReadReferenceID(m_activeId, this, reader);
    if (tag == L"ShowNames")
        return ReadCoordinateSystemFlag(reader, manager->showNames);
    return false;
}

void CorvanSAXCoordinateSystemManager::ResolveReferences(MSAXReader& reader)
{
    m_active = m_activeId ? ResolveReferenceAs<CoordinateSystem>(reader, m_activeId) : nullptr;
}

// Only a resolved system is set. With a null m_active the call is left out and the manager keeps
// the system it has.
void CorvanSAXCoordinateSystemManager::InitAfterLoading()
{
    if (CoordinateSystemManager* manager = GetObject(); manager && m_active)
        manager->SetActiveSystem(m_active);
}

bool CorvanSAXCoordinateSystemManager::Write(MSAXWriter& writer) const
{
    const CoordinateSystemManager* manager = GetObject();
    if (!manager)
        return true;
    const CoordinateSystem* active = manager->GetActiveSystem();
    // The world system is a member of the manager and no item of the data set, so it is not
    // written as a reference; a missing Active element stands for it.
    if (active && active != &manager->GetWorldSystem())
        writer.WriteReference(L"Active", active);
    writer.WriteValue(L"ShowNames", manager->showNames);
    return true;
}

} // namespace Corvan
