#pragma once
// Single parts into files of their own: the interactive save that asks for a name and a type
// per part, the silent STL save, the batch save of parts as STL files into a folder. The
// save dialog's filter decides the writer; afterwards the part's source-file record, the
// thumbnail cache beside the file and the document's modified flag are brought up to date.
#include <string>
#include <vector>

class CCorvanDoc;
namespace CorvanCore {
class Part;
}

// The message box of a part file's failure: the text of `id` (the fallback when the library
// has none) with its "%s" replaced by `argument`, and the icon (an MB_ICON value).
void ShowPartFileMessage(unsigned id, const wchar_t* fallback, unsigned icon, const std::wstring& argument = std::wstring());

// One entry of the save dialog's filter: a description and one extension, and the entry's
// patterns when they are other than "*" and the extension (a converter format's "*.stp;*.step").
struct PartSaveType {
    std::wstring description;
    std::wstring extension;
    std::wstring patterns = std::wstring();
};
// The entries in the dialog's order: the part file, the STL family (binary, ASCII, binary
// with colours, each ".stl"), the compressed mesh, UDM text and the point cloud.
std::vector<PartSaveType> PartSaveTypes();
// "description|*ext|...|" and the closing "|".
std::wstring PartSaveFilter(const std::vector<PartSaveType>& types);
// The running converter's export formats as further entries, each once (none without
// converter); their files are written through the converter.
void AddConverterSaveTypes(std::vector<PartSaveType>& types);

// The file name, extension and 1-based filter index a part's save starts with.
struct PartSaveDefaults {
    std::wstring fileName;
    std::wstring extension;
    int filterIndex = 1;
};
PartSaveDefaults ChoosePartSaveDefaults(CorvanCore::Part& part, const std::vector<PartSaveType>& types);

// Writes the part to the path chosen with the filter entry (1-based): the entry's extension
// is appended unless the path ends with it (any case); a write-protected file shows 37548.
// After a write the ".mmp" thumbnail beside the file goes, the part's record takes the new
// folder and extension and is marked as saved, and STL files join the recent parts.
bool WritePartToChosenFile(CorvanCore::Part& part, std::wstring path, int filterIndex,
                           const std::vector<PartSaveType>& types);

// One save dialog per part; a write that fails asks again for that part, a cancelled dialog
// leaves the part unsaved. With several parts the dialog offers to save the other parts the
// same way: they then go without a dialog into the chosen folder with the chosen type, each
// under its own name (a dialog cancelled with that choice saves no further part). False when
// nothing could be offered.
bool SavePartsAs(const std::vector<CorvanCore::Part*>& parts, CCorvanDoc& document);
// The selected parts of the main data set; false without one.
bool SaveSelectedParts(CCorvanDoc& document);
// Binary STL with colours, placed, without a question; ".stl" is appended when missing.
bool SavePartAsStl(CorvanCore::Part& part, const std::wstring& path, CCorvanDoc& document);
// Each part as "<valid unique name>.stl" in the folder; a file that equals its part is left
// untouched. Another file already there is replaced, renamed around or kept as the existing-
// file question answers (asked unless the preferences turn it off; an answer may hold for
// the rest of the batch). The document's modified flag follows.
void SavePartsAsStlToFolder(const std::wstring& folder, CCorvanDoc& document,
                            const std::vector<CorvanCore::Part*>& parts);

// Asks for a folder and saves the main data set's parts there (only the selected ones when
// the preference says so); the folder is remembered as the working folder.
void SavePartsToChosenFolder(CCorvanDoc& document);
