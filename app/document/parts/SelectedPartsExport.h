#pragma once
// The selected parts of the active data set as one binary STL file in a folder, with the
// first part's colour and material in its header (the milling export hands it on).
#include <string>

// The file written; empty when nothing is selected or the file could not be written.
std::wstring ExportSelectedParts(const std::wstring& folder);
