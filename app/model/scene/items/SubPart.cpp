/*
 * Presents an assembly component tree as scene items that take their mesh from the component and
 * their placement and data set from the owning part. Children are built lazily: a cache slot on
 * the component's change tracker tells whether the built list still fits, and a mismatch rebuilds
 * it whole. Owner and component may each be null, so the methods test them before use.
 */
#include "model/scene/items/SubPart.h"

#include "model/scene/render/RenderingData.h"

#include "kernel/mesh/core/MStlBase.h"
#include "model/projectmodel/Assembly.h"
#include "model/projectmodel/assembly/AssemblyComponent.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/items/ItemPlacement.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/parts/Part.h"

namespace CorvanCore {

MStlBase* SubPartSectionInfo::GetStl() const
{
    return m_subPart ? m_subPart->GetStl() : nullptr;
}

MMTransformMatrix SubPartSectionInfo::GetTransformation() const
{
    return m_subPart && m_subPart->GetOwner() ? m_subPart->GetOwner()->GetTransformation() : MMTransformMatrix();
}

SubPart::SubPart(Part* owner, HvnAM::AssemblyComponent* component) : m_owner(owner), m_component(component)
{
    if (m_component) {
        m_childrenSlot.RegisterCacheSlot(&m_component->GetTracker(), L"CorvanSubpart");
        // Valid although no child exists yet: with three sub-components the first GetChild still
        // builds, because RefreshChildren also compares the counts, 0 against 3.
        m_childrenSlot.Validate();
        if (MStlBase* mesh = m_component->GetMesh())
            mesh->EnsureWireframe();
    }
}

SubPart::~SubPart()
{
    m_childrenSlot.UnregisterCacheSlot();
    m_children.clear();
    m_sectionInfo.reset();
}

MStlSectionInfo* SubPart::GetSectionInfo()
{
    if (!m_sectionInfo)
        m_sectionInfo = std::make_unique<SubPartSectionInfo>(this);
    return m_sectionInfo.get();
}

const MMTransformMatrix& SubPart::GetPickTransformation() const
{
    return m_owner ? m_owner->GetTransformation() : IPickable::GetPickTransformation();
}

void SubPart::SetSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    DataSet* set = m_owner ? m_owner->GetDataSet() : nullptr;
    Database* db = set ? set->GetDatabase() : nullptr;
    // The flag is already set here, so listeners read the new state; without a database it changes
    // silently.
    if (db) {
        Notifications::ChangeNotificationT<ISelectable> changed(this);
        db->Notify(&changed);
    }
}

MStlBase* SubPart::GetStl() const
{
    return m_component ? m_component->GetMesh() : nullptr;
}

uint32_t SubPart::GetChildCount() const
{
    return m_component ? uint32_t(m_component->GetSubComponents().size()) : 0;
}

SubPart* SubPart::GetChild(uint32_t index)
{
    // A rebuild destroys all earlier children, so pointers from previous calls must not be kept
    // across a change of the component tree.
    RefreshChildren();
    return index < m_children.size() ? m_children[index].get() : nullptr;
}

bool SubPart::HasGeometry() const
{
    const MStlBase* mesh = GetStl();
    return mesh && (mesh->CountTriangles() > 0 || mesh->CountPoints() > 0);
}

bool SubPart::IsUpToDate()
{
    return m_childrenSlot.IsRegistered() && m_childrenSlot.IsValid();
}

void SubPart::RefreshChildren()
{
    if (!m_component)
        return;
    const auto& components = m_component->GetSubComponents();
    // Equal counts alone prove nothing: two sub-components replaced by two others are noticed only
    // through the slot.
    if (m_children.size() == components.size() && m_childrenSlot.IsValid())
        return;
    m_children.clear();
    m_children.reserve(components.size());
    for (const auto& c : components)
        m_children.push_back(std::make_unique<SubPart>(m_owner, c.get()));
    m_childrenSlot.Validate();
}

void SubPart::_GetBoundingBox(IntegerBox& box, bool exact, const MMTransformMatrix& reference)
{
    MStlBase* mesh = GetStl();
    if (!mesh || !m_owner) {
        box.SetEmpty();
        return;
    }
    // Covers this sub-part's own mesh; the children's boxes are not merged in.
    box = GetTransformedMeshBoundingBox(exact, *mesh, m_owner->GetTransformation(), reference, false);
}

void SubPart::DiscardRenderingData()
{
    // The qualified name is needed: unqualified, the call would find this member, which takes no
    // argument.
    CorvanCore::DiscardRenderingData(*this);
    // Walks the built list instead of GetChild, so nothing is created just to be discarded.
    for (const std::unique_ptr<SubPart>& child : m_children)
        if (child)
            child->DiscardRenderingData();
}

} // namespace CorvanCore
