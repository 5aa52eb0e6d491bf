#pragma once
// The identifier of a part that stands for a mould's ejector pin ("EjectorPin.Id", an unsigned
// 32-bit value), and the 4-byte little-endian side file that carries it beside the part's mesh
// file. The importers and the reader of older projects make a loaded identifier unique the
// same way, so each sees the others' values.
#include <cstdint>
#include <string>

namespace CorvanCore {
class DataSet;
class Part;
} // namespace CorvanCore

namespace EjectorPins {

inline constexpr const wchar_t* kProperty = L"EjectorPin.Id";

bool HasEjectorPinId(const CorvanCore::Part& part);
// Zero when the part has none (ask HasEjectorPinId first).
uint32_t GetEjectorPinId(const CorvanCore::Part& part);
void SetEjectorPinId(CorvanCore::Part& part, uint32_t id);
// The wanted identifier when no part of the data set holds it, else the smallest from 1
// that none holds.
uint32_t MakeUniqueEjectorPinId(const CorvanCore::DataSet& set, uint32_t wanted);
// The side file of a mesh file: its extension replaced by the language's pin extension;
// empty without that text.
std::wstring EjectorPinIdFileName(const std::wstring& partFile);
// Nothing without the property (an existing side file stays); a file that cannot be made
// is not reported.
void WriteEjectorPinIdFile(const CorvanCore::Part& part, const std::wstring& partFile);
// A side file that opens and holds 4 bytes sets the part's identifier, made unique in the
// part's data set; otherwise the part is left as it is.
void ReadEjectorPinIdFile(CorvanCore::Part& part, const std::wstring& partFile);

} // namespace EjectorPins
