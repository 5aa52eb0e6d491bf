/*
 * Keeps a mesh's placement matrices in step with the mesh and saves them as XML elements. A
 * transformation event from the mesh reaches OnEvent, which hands its matrix to ApplyInverse to
 * correct the preferred and named positions. Changes are reported through the owner's placement
 * tracker. The SAX writer and reader share element names and go through the getters and setters of
 * the position, so loading a differing value marks the placement changed as well.
 */
#include "kernel/mesh/core/MStlPosition.h"
#include <cstring>
#include "kernel/mesh/elements/MSAXTypedValues.h"
#include "kernel/mesh/core/MStlBase.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"

namespace {
// Compares exactly, without a tolerance, so the smallest difference counts as a change.
bool SameMatrix(const MMTransformMatrix& a, const MMTransformMatrix& b)
{
    for (int i = 0; i < 16; ++i)
        if (a.matrix[i] != b.matrix[i])
            return false;
    return true;
}
} // namespace

// The design position is entered at once, so it is among the named positions and is written even
// if nobody sets it.
MStlBasePosition::MStlBasePosition(MStlBase* mesh) : m_owner(mesh)
{
    m_user[DESIGN_POSITION] = MMTransformMatrix();
    Attach(mesh);
    Subscribe(STL_EVENT_TRANSFORMED);
}

MStlBasePosition::~MStlBasePosition() = default;

void MStlBasePosition::OnEvent(int event, void* data)
{
    if (event != STL_EVENT_TRANSFORMED || !data)
        return;
    const auto* record = static_cast<const MStlEventTransformed*>(data);
    // Transforms of another type, or a null one, give null here and are ignored.
    if (const auto* m = dynamic_cast<const MMTransformMatrix*>(record->transform))
        ApplyInverse(*m);
}

void MStlBasePosition::ApplyInverse(const MMTransformMatrix& transform)
{
    if (transform.IsIdentity())
        return;
    // Works on a copy, as the caller's matrix is constant. For a mesh moved by +5 in X, an
    // identity position becomes a move by -5, which cancels the shift.
    MMTransformMatrix inverse(transform);
    inverse.Invert();
    m_preferred.PostMultiply(inverse, false);
    for (auto& entry : m_user)
        entry.second.PostMultiply(inverse, false);
    MarkPlacementChanged();
}

// The named positions keep their values.
void MStlBasePosition::Reset()
{
    m_preferred.SetIdentity();
    if (!m_toWorld.IsIdentity()) {
        m_toWorld.SetIdentity();
        MarkPlacementChanged();
    }
    Unsubscribe(STL_EVENT_TRANSFORMED);
}

void MStlBasePosition::SetUserPosition(const std::wstring& name, const MMTransformMatrix& transform)
{
    auto it = m_user.find(name);
    // A new name is stored and marked even with an identity matrix, because the presence of an
    // entry counts in HasSamePlacement and in the file.
    if (it != m_user.end() && AreTransformsEqual(it->second, transform))
        return;
    MarkPlacementChanged();
    m_user[name] = transform;
}

// A constant method cannot insert a missing entry, so m_default stands in. The reference may point
// into the map and must not be held across CopyPlacementFrom.
const MMTransformMatrix& MStlBasePosition::GetDesignPosition() const
{
    auto it = m_user.find(DESIGN_POSITION);
    return it != m_user.end() ? it->second : m_default;
}

void MStlBasePosition::SetTransformationToWorld(const MMTransformMatrix& transform)
{
    if (SameMatrix(m_toWorld, transform))
        return;
    MarkPlacementChanged();
    m_toWorld = transform;
}

void MStlBasePosition::SetPreferredPosition(const MMTransformMatrix& transform)
{
    if (SameMatrix(m_preferred, transform))
        return;
    m_preferred = transform;
    MarkPlacementChanged();
}

bool MStlBasePosition::HasSamePlacement(const MStlBasePosition& other) const
{
    if (!SameMatrix(m_toWorld, other.m_toWorld) || !SameMatrix(m_preferred, other.m_preferred) ||
        m_user.size() != other.m_user.size())
        return false;
    // Both maps are sorted by name, so equal sets line up pair by pair. The size test above keeps
    // b from running past its end.
    for (auto a = m_user.begin(), b = other.m_user.begin(); a != m_user.end(); ++a, ++b)
        if (a->first != b->first || !SameMatrix(a->second, b->second))
            return false;
    return true;
}

void MStlBasePosition::CopyPlacementFrom(const MStlBasePosition& other)
{
    if (&other == this)
        return;
    m_toWorld = other.m_toWorld;
    m_preferred = other.m_preferred;
    m_user = other.m_user;
}

void MStlBasePosition::MarkPlacementChanged()
{
    if (m_owner)
        m_owner->GetTracker(TrackPlacement).MarkChanged();
}

bool MStlBasePositionSaxWrite::Write(MSAXWriter& writer) const
{
    if (!m_position)
        return false;
    // The text keeps the blank behind the last value.
    auto element = [&writer](const wchar_t* tag, const MMTransformMatrix& m, const std::wstring* id) {
        // Putting the call before `&& ok` makes it run even after an earlier failure, so the end
        // tag is still attempted and the failure is still returned.
        bool ok = writer.WriteStartTag(tag);
        if (id)
            ok = writer.WriteAttribute(L"id", *id) && ok;
        ok = writer.WriteValue(FormatTransformText(m)) && ok;
        return writer.WriteEndTag(tag) && ok;
    };
    bool ok = true;
    if (!m_position->GetTransformationToWorld().IsIdentity())
        ok = element(L"TransformationToWorld", m_position->GetTransformationToWorld(), nullptr) && ok;
    if (!m_position->GetPreferredPosition().IsIdentity())
        ok = element(L"PreferredPosition", m_position->GetPreferredPosition(), nullptr) && ok;
    // Identity matrices are written here too, since leaving one out would lose its name.
    for (const auto& [name, m] : m_position->GetUserPositions())
        ok = element(L"UserPosition", m, &name) && ok;
    return ok;
}

bool MStlBasePositionSaxRead::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (!m_position)
        return false;
    const bool world = tag == L"TransformationToWorld";
    const bool preferred = tag == L"PreferredPosition";
    const bool user = tag == L"UserPosition";
    if (!world && !preferred && !user)
        return false;
    std::wstring text;
    MMTransformMatrix m;
    // Parsing goes into a local matrix, so malformed text leaves the stored position as it was.
    if (!reader.ReadValue(text) || !ParseTransformText(text, m))
        return false;
    if (world) {
        m_position->SetTransformationToWorld(m);
    } else if (preferred) {
        m_position->SetPreferredPosition(m);
    } else {
        const std::wstring id = reader.ReadAttribute(L"id");
        if (id.empty())
            return false;
        m_position->SetUserPosition(id, m);
    }
    return true;
}
