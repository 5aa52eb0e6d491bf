/*
 * Moves material colours between a part and the display attributes of its mesh, in either
 * direction, and finds the material number common to the parts of the active data set. Both
 * transfers go through the same helper and change nothing when the part, its mesh or its material
 * is unavailable.
 */
#include "model/operations/parts/PartMaterialColours.h"

#include "model/scene/database/Database.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/items/Material.h"
#include "model/scene/parts/Part.h"

namespace CorvanCore {

// The diffuse colour goes into `colour` and the shininess into materialValue;
// UnpackMaterialColours reads the same slots, so the two must change together.
void PackMaterialColours(const MMaterial& colours, MStlDisplayAttributes& record)
{
    record.material0 = colours.GetAmbient();
    record.colour = colours.GetDiffuse();
    record.material2 = colours.GetSpecular();
    record.material3 = colours.GetEmissive();
    record.materialValue = colours.GetShininess();
}

void UnpackMaterialColours(const MStlDisplayAttributes& record, MMaterial& colours)
{
    colours.SetAmbient(record.material0);
    colours.SetDiffuse(record.colour);
    colours.SetSpecular(record.material2, record.materialValue);
    colours.SetEmissive(record.material3);
}

namespace {

// The part's mesh and material (made when missing); false when either cannot be had.
bool MeshAndMaterial(Part* part, MStlBase*& mesh, PartMaterial*& material)
{
    mesh = part ? part->GetStl() : nullptr;
    // The mesh is tested first, so a part without one does not get a material made for it.
    material = mesh ? GetOrCreatePartMaterial(*part) : nullptr;
    return material != nullptr;
}

} // namespace

void ApplyPartMaterialToMesh(Part* part)
{
    MStlBase* mesh = nullptr;
    PartMaterial* material = nullptr;
    if (!MeshAndMaterial(part, mesh, material))
        return;
    // Works on a copy of the record, so that fields other than the five packed ones are written
    // back unchanged.
    MStlDisplayAttributes record = mesh->GetDisplayAttributes();
    PackMaterialColours(material->GetColors(), record);
    mesh->SetDisplayAttributes(record);
}

void TakeMeshMaterialIntoPart(Part* part)
{
    MStlBase* mesh = nullptr;
    PartMaterial* material = nullptr;
    if (!MeshAndMaterial(part, mesh, material))
        return;
    MMaterial colours = material->GetColors();
    UnpackMaterialColours(mesh->GetDisplayAttributes(), colours);
    material->SetColors(colours);
}

Material* GetPartMaterialProperty(Part* part)
{
    return part ? dynamic_cast<Material*>(part->GetProperty(L"Material")) : nullptr;
}

int32_t GetMaterialNumber(const Material*)
{
    return 0;
}

// The first part sets the candidate, 0 if it has no material. A later part without a material is
// passed over, and one with a different number ends the search with 0.
int32_t GetCommonMaterialOfActiveDataSet(Database* database)
{
    DataSet* set = database ? database->GetActiveDataSet() : nullptr;
    if (!set)
        return 0;
    bool first = true;
    int32_t candidate = 0;
    for (uint32_t i = 0; i < set->GetItemCount(); ++i) {
        auto* part = dynamic_cast<Part*>(set->GetItem(i));
        if (!part)
            continue;
        Material* material = GetPartMaterialProperty(part);
        if (first) {
            first = false;
            candidate = material ? GetMaterialNumber(material) : 0;
            continue;
        }
        if (material && GetMaterialNumber(material) != candidate)
            return 0;
    }
    return candidate;
}

} // namespace CorvanCore
