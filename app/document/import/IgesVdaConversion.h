#pragma once
// IGES and VDA-FS files turned into STL files beside them by the program's own surface
// converters, for the batch import when the preferences choose that route for the kind
// ("Import/Import_IGES" or "Import/Import_VDA" "converter" 1).
#include <string>

// Whether the preferences send files of this path's kind (".igs", ".iges", ".vda", in any
// case) through the built-in route.
bool IsBuiltInCadRoute(const std::wstring& path);

// Converts the file with fixed fine tolerances into the STL file of the same name beside it.
// An STL file already there is neither overwritten nor taken: the answer is false then, as
// for a path the converter cannot take (a network path, over 260 characters), a converter
// that does not start or one that writes no file.
bool ConvertIgesOrVda(const std::wstring& path, std::wstring& resultPath);

// The filter entries of the built-in route's kinds whose patterns `filter` does not hold yet.
std::wstring BuiltInCadFilterEntries(const std::wstring& filter);
