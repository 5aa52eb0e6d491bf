#pragma once
// The mesh a field generates (a cavity, the undercuts, the moulded part): named after the
// field's role and the part it comes from, held in the field's generated slot.
#include <string>
#include "kernel/field2d/M2dField.h"

// `given` (when not null) or the role's base ("moulded_part", "lower_cavity",
// "upper_cavity", "undercuts", "drafted_lower_cavity", "drafted_upper_cavity", else
// "field_part"); with a source mesh "<base>_of_<its file name without folder and
// extension>" (at most 256 characters), without one "<base>.stl".
std::wstring GeneratedMeshName(const M2dField& field, const wchar_t* given = nullptr);
// A new empty mesh of that name in the field's generated slot, owned by the field (an
// owned earlier one deleted).
MStlBase& PrepareGeneratedMesh(M2dField& field, const wchar_t* given = nullptr);
