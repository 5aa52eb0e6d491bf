#pragma once
// Named calls over the mesh-id registry: objects that refer to a mesh without owning it
// hold a one-pointer holder slot on the mesh's record and see a null mesh once the mesh is
// destroyed. Ids start at 1 and are never reused in a process.
#include <cstdint>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/tracking/MRegisteredID.h"

using MStlBaseIdRegistry = MRegisteredIDRegistry<MStlBase>;
using MStlBaseIdRecord = MRegisteredEntry<MStlBase>;
using MStlBaseIdHolder = MRegisteredHandle<MRegisteredID<MStlBase>, MStlBase>;

// The process-wide registry; null once it has gone at exit.
MStlBaseIdRegistry* GetMeshIdRegistry();
// The mesh's record, made with the next free id on first registration.
MStlBaseIdRecord* RegisterMesh(MStlBaseIdRegistry& registry, MStlBase* mesh);
// Points the holder at the record (null: at none); a record left without holders and
// without a mesh is released.
void AssignRegisteredMeshId(MStlBaseIdHolder& holder, MStlBaseIdRecord* record);
void ResetRegisteredMeshId(MStlBaseIdHolder& holder);
// With a mesh: registers it and points the holder at its record; null drops the record.
MStlBaseIdHolder& AssignMeshToHolder(MStlBase* mesh, MStlBaseIdHolder& holder);
// The record of a live id, else null.
MStlBaseIdRecord* FindRegisteredMesh(MStlBaseIdRegistry& registry, int32_t id);
