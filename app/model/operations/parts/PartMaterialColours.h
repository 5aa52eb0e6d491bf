#pragma once
// A part's colours live twice: as floats in its material (the property "Material") and
// packed into bytes in its mesh's display record, which the renderers and the native mesh
// file use. These convert between the two and copy one into the other.
#include <cstdint>

#include "base/MMaterial.h"
#include "kernel/mesh/core/MStlBase.h"

namespace CorvanCore {

class Database;
class Material;
class Part;

// Each colour: components times 255, truncated, clamped to 0..1 first (NaN as 0); red in
// the lowest byte, alpha in the highest. Shininess is copied. The record's colour flag is
// left as it was.
void PackMaterialColours(const MMaterial& colours, MStlDisplayAttributes& record);
// Each byte divided by 255.
void UnpackMaterialColours(const MStlDisplayAttributes& record, MMaterial& colours);
// The part's material (made with its defaults when it has none) onto its mesh, which its
// virtual copies share.
void ApplyPartMaterialToMesh(Part* part);
// The mesh's colours into the part's material; its transparency settings stay.
void TakeMeshMaterialIntoPart(Part* part);
// The part's "Material" property; null when it has none.
Material* GetPartMaterialProperty(Part* part);
// The material number of the active data set's first part when every part that has a
// material carries that number, else 0.
int32_t GetCommonMaterialOfActiveDataSet(Database* database);
// A material's number. No material carries one yet, so every material answers 0.
int32_t GetMaterialNumber(const Material* material);

} // namespace CorvanCore
