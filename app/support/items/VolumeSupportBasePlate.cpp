/*
 * Keeps a support base plate as a data set item that owns its mesh, carries that mesh to and from
 * the project's XML, and decides when plates must go. The persister works on a raw object pointer
 * and owns the plate only when it made it for reading. The free functions build on one collector:
 * the presence check, the removal and the getter all go through it. An update asks first whether
 * plates exist, then whether they are still wanted, and only then removes them.
 */
#include "support/items/VolumeSupportBasePlate.h"

#include "kernel/formats/MStlBaseSax.h"
#include "machines/MSAXMachine.h"
#include "model/operations/parts/PartCollection.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/ItemPlacement.h"
#include "model/scene/items/MachineLayer.h"
#include "model/scene/parts/Part.h"
#include "support/MSupport.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"

namespace SupportGeneration {

VolumeSupportBasePlate::VolumeSupportBasePlate() : m_mesh(std::make_unique<MStlBase>()) {}

VolumeSupportBasePlate::VolumeSupportBasePlate(const MStlBase& mesh) : m_mesh(std::make_unique<MStlBase>())
{
    m_mesh->CopyFrom(mesh);
}

VolumeSupportBasePlate* VolumeSupportBasePlate::Clone() const
{
    return new VolumeSupportBasePlate(*m_mesh);
}

void VolumeSupportBasePlate::_GetBoundingBox(CorvanCore::IntegerBox& box, bool exact,
                                             const MMTransformMatrix& reference)
{
    // The plate's mesh is in scene coordinates: its own placement is the identity.
    box = CorvanCore::GetTransformedMeshBoundingBox(exact, *m_mesh, MMTransformMatrix(), reference, false);
}

// The new plate belongs to m_owned until ReleaseItem hands it over; if nobody takes it, it is
// deleted with this object.
CorvanSAXVolumeSupportBasePlate::CorvanSAXVolumeSupportBasePlate() : m_owned(new VolumeSupportBasePlate())
{
    SetObject(m_owned.get());
}

// m_owned stays null here, so the plate remains its owner's and ReleaseItem returns null.
CorvanSAXVolumeSupportBasePlate::CorvanSAXVolumeSupportBasePlate(VolumeSupportBasePlate* plate)
{
    SetObject(plate);
}

CorvanSAXVolumeSupportBasePlate::~CorvanSAXVolumeSupportBasePlate() = default;

bool CorvanSAXVolumeSupportBasePlate::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (tag == L"VolumeSupportBasePlate")
        return true;
    if (tag == L"Stl" && GetObject()) {
        reader.PushTagHandlerHelper(new MSaxStlBase(&GetObject()->GetMesh()));
        return true;
    }
    return false;
}

bool CorvanSAXVolumeSupportBasePlate::Write(MSAXWriter& writer) const
{
    // Without a plate nothing is written, and that counts as success.
    if (!GetObject())
        return true;
    writer.WriteStartTag(L"Stl");
    const bool ok = MSaxStlBase(&GetObject()->GetMesh()).Write(writer);
    // The end tag is written even when the mesh failed, so the element stays closed; the failure
    // is still returned.
    writer.WriteEndTag(L"Stl");
    return ok;
}

int32_t CollectVolumeSupportBasePlates(const CorvanCore::DataSet* set, std::vector<VolumeSupportBasePlate*>& out)
{
    if (!set)
        return 0;
    int32_t added = 0;
    for (CorvanCore::IDataItem* item : set->GetItems())
        if (auto* plate = dynamic_cast<VolumeSupportBasePlate*>(item)) {
            out.push_back(plate);
            ++added;
        }
    return added;
}

bool HasVolumeSupportBasePlate(const CorvanCore::DataSet* set)
{
    std::vector<VolumeSupportBasePlate*> plates;
    return CollectVolumeSupportBasePlates(set, plates) > 0;
}

void RemoveVolumeSupportBasePlates(CorvanCore::DataSet* set)
{
    std::vector<VolumeSupportBasePlate*> plates;
    // Plates are gathered before the first removal because removing changes the item list being
    // walked. A null set gathers none, so the loop never reaches its use of set.
    CollectVolumeSupportBasePlates(set, plates);
    CorvanCore::Database* database = set ? set->GetDatabase() : nullptr;
    for (VolumeSupportBasePlate* plate : plates) {
        if (database)
            database->RemoveItem(plate, true);
        else {
            set->RemoveItem(plate, true);
            delete plate;
        }
    }
}

bool VolumeSupportBasePlatesWanted(const CorvanCore::DataSet* set)
{
    // A data set without a machine judges by the default machine's settings.
    static const MSAXMachine kDefaultMachine;
    const MachineLayer::IMachine* machine = MachineLayer::GetMachine(set);
    const MSAXMachine& definition = machine ? machine->GetMachineDefinition() : kDefaultMachine;
    // The machine option is asked first: when it is off, no parts need collecting.
    if (!definition.GetSupport().volume.BasePlate)
        return false;
    std::vector<CorvanCore::Part*> parts;
    CorvanCore::CollectPartsOfDataSet(parts, set);
    for (CorvanCore::Part* part : parts)
        if (part && part->GetStl() && SupportAttachment::Get(part->GetStl())->support)
            return true;
    return false;
}

void UpdateVolumeSupportBasePlates(CorvanCore::DataSet* set)
{
    if (!HasVolumeSupportBasePlate(set))
        return;
    if (!VolumeSupportBasePlatesWanted(set))
        RemoveVolumeSupportBasePlates(set);
}

VolumeSupportBasePlate* GetVolumeSupportBasePlate(CorvanCore::DataSet* set, bool update)
{
    // The update may remove plates, so it must run before collecting; plate pointers obtained
    // before this call may no longer be valid.
    if (update)
        UpdateVolumeSupportBasePlates(set);
    std::vector<VolumeSupportBasePlate*> plates;
    CollectVolumeSupportBasePlates(set, plates);
    return plates.empty() ? nullptr : plates.front();
}

} // namespace SupportGeneration
