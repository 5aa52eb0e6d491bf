#pragma once
// A part's mesh in a format the outside CAD converter writes: the converter's export
// formats join a save dialog's filter, a chosen file's extension finds its format, and the
// mesh goes to the converter as a temporary project file (".qvkn") that the converter
// turns into the user's file in a batch conversion.
#include <string>
#include <vector>

#include "exchange/converter/HvnConvertInterface.h"

class MStlBase;
namespace CorvanCore {
class DataSet;
}

// The filter entries "<title> <41382> (<patterns>)|<patterns>|" of the formats whose
// patterns (or some of them) neither `filter` nor an earlier entry holds; the first new
// pattern of each without its star (".stp") goes to `extensions` when given.
std::wstring ConverterFilterEntries(const std::vector<MHvnConvertInterface3::MFormatInfo>& formats,
                                    const std::wstring& filter, std::vector<std::wstring>* extensions);

// Appends "<title> <41382> (<patterns>)|<patterns>|" to `filter` for every format the
// client exports whose patterns (or some of them) the filter does not hold yet, and the
// first new pattern of each without its star (".stp") to `extensions`. Nothing without a
// client or when the converter cannot list its formats.
void AddConverterExportFilters(std::wstring& filter, MHvnConvertInterface3* client, std::vector<std::wstring>& extensions);

// The running converter's first export format with a pattern for the extension (with its
// dot, any case); false without converter or match.
bool FindConverterExportFormat(MHvnConvertInterface3::MFormatInfo& format, const std::wstring& extension);

// Has the converter write the mesh into `outputPath` in the named format. False without a
// converter, while it is busy, when it reports a failure or cannot be talked to; the
// temporary input file never outlives the call.
bool ExportThroughConverter(const std::wstring& outputPath, MStlBase* mesh, const std::wstring& formatName);
// The data set's parts, each mesh with its part's placement, through the converter as above.
bool ExportDataSetThroughConverter(CorvanCore::DataSet* set, const std::wstring& outputPath,
                                   const std::wstring& formatName);
