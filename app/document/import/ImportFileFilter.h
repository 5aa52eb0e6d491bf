#pragma once
// The file types the import dialogs offer, in the framework's filter form: entries of a
// description, "|", a pattern list and "|", closed by one more "|". The entries are texts of
// the language library; a set of file-type bits chooses which appear.
#include <cstdint>
#include <string>

namespace ImportFileTypes {
constexpr uint32_t kProjects = 0x0001;
constexpr uint32_t kMeshes = 0x0008;
constexpr uint32_t kCad = 0x0020;
constexpr uint32_t kColouredMeshes = 0x2000;
// Everything the import operation reads; batch import asks for projects, meshes and CAD
// only (no part containers then).
constexpr uint32_t kAll = 0x3FFF;
constexpr uint32_t kBatch = 0x29;
} // namespace ImportFileTypes

// The entries of the file types of the bits, in their fixed order.
std::wstring BuildImportFilter(uint32_t types);
// The filter with an entry in front that lists every pattern of its entries; a filter
// without any pattern list gets an entry without patterns.
std::wstring AddAllFilesEntry(const std::wstring& filter);
