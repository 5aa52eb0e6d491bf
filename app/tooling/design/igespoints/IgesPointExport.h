#pragma once
// The drilling points as IGES point files: all in one file (mode 0), one file per diameter
// (mode 1) or one per diameter and depth (mode 2). Group files are named after the chosen
// file with the group's diameter (and depth) and the user unit appended.
#include <string>
#include <vector>

namespace IgesPoints {

class IgesPointsData;

namespace ExportMode {
enum : int { OneFile = 0, PerDiameter = 1, PerDiameterAndDepth = 2 };
}

// The extension every IGES point file gets, whatever the chosen name had.
const wchar_t* IgesExtension();

// The group files written in modes 1 and 2, in the order written; a file that could not be
// written is left out and sets `failed`. Nothing for an empty list or an unknown mode.
std::vector<std::wstring> ExportIgesPoints(const IgesPointsData& data, const std::wstring& path, int mode,
                                           bool* failed = nullptr);

} // namespace IgesPoints
