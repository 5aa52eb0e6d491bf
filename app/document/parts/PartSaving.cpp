/*
 * Writes parts to files of their own, either through a dialog per part, silently as STL, or as a
 * batch into one folder. The dialog route builds a list of file types, derives each part's
 * starting name and type, and passes the chosen path with a 1-based filter index to the writing
 * step. There the path's ending picks the writer, and the index picks the missing extension and
 * the STL variant. Positions in the type list therefore carry meaning across several functions.
 * Records and caches beside the file are brought up to date only after the dialog route's write
 * has succeeded; a failed one asks again.
 */
#include "document/parts/EjectorPins.h"
#include "document/parts/PartSaving.h"

#include <algorithm>
#include <memory>
#include <cwctype>
#include <set>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

#include "common/files/MFile.h"
#include "common/files/MFileName.h"
#include "document/CorvanDoc.h"
#include "document/parts/CvxExport.h"
#include "document/project/DocumentProjects.h"
#include "document/FileNameParts.h"
#include "document/project/ProjectContexts.h"
#include "document/project/ProjectFile.h"
#include "document/dialogs/FileDialogs.h"
#include "document/dialogs/StlPreview.h"
#include "document/export/ConverterExports.h"
#include "document/export/PartExports.h"
#include "document/export/PreExportSaver.h"
#include "document/export/SceneExports.h"
#include "document/import/ConverterHolder.h"
#include "dyndialog/topics/MControlChoosers.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/operations/ApplicationFiles.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/History.h"
#include "model/scene/items/CoordinateSystems.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/items/ItemPlacement.h"
#include "model/scene/items/Material.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/UniquePart.h"
#include "model/scene/parts/UniquePartNames.h"
#include "platform/mfc/CommonDialogs.h"
#include "platform/win/Errors.h"
#include "platform/win/files/Paths.h"
#include "ui/preferences/CPreferencesRP.h"

using namespace CorvanCore;

namespace {

constexpr UINT kNoFileType = 35011;
constexpr UINT kWriteProtected = 37548;
constexpr UINT kSaveTitle = 35651;
constexpr UINT kCannotCreate = 34699;

// The fallback must not be null, because it becomes the result when the string is missing or loads
// as empty text.
std::wstring Text(UINT id, const wchar_t* fallback)
{
    CString text;
    if (!text.LoadString(id) || text.IsEmpty())
        return fallback;
    return text.GetString();
}

bool EndsWithNoCase(const std::wstring& text, const std::wstring& tail)
{
    // The length test comes first because the index below subtracts the two sizes, which would
    // wrap around for a tail longer than the text. An empty tail matches every text, so callers
    // must rule it out where that matters.
    if (tail.size() > text.size())
        return false;
    for (size_t i = 0; i < tail.size(); ++i)
        if (std::towlower(text[text.size() - tail.size() + i]) != std::towlower(tail[i]))
            return false;
    return true;
}

std::string Fs(const std::wstring& path)
{
    return hvn::win::ToFsPath(path);
}

bool FileExists(const std::wstring& path)
{
    // Any failure of stat counts as "not there", and a folder of that name counts as existing.
    struct stat st {};
    return ::stat(Fs(path).c_str(), &st) == 0;
}

// The coordinate systems attached to the part travel beside its mesh file.
void WriteSystemsBeside(const Part& part, const std::wstring& path)
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    Corvan::SaveSystemsBesideMesh(application ? application->GetDatabase() : nullptr, &part, path);
}

// The STL thumbnail cache beside the file is stale once the file changes.
void RemoveThumbnailCache(const std::wstring& path)
{
    ::unlink(Fs(StlPreviewCachePath(path)).c_str());
}

void MarkSaved(Part& part)
{
    // A part without a record has nothing to mark. On the dialog route this runs after the record
    // has been given the new path.
    if (OriginalFileInfo* record = part.GetOriginalFileInfo())
        record->SetSyncState(false);
}

void ShowMessage(UINT id, const wchar_t* fallback, UINT icon, const std::wstring& argument = std::wstring())
{
    ShowPartFileMessage(id, fallback, icon, argument);
}

// The placed mesh, its colour taken from the part's material first.
bool WriteStl(Part& part, const std::wstring& path, StlExportVariant variant)
{
    MStlBase* mesh = part.GetStl();
    if (!mesh)
        return false;
    // Without a material the mesh keeps the colour it has. The colour is set before the export
    // because the writer receives only the mesh and never sees the part.
    if (PartMaterial* material = GetOrCreatePartMaterial(part)) {
        MStlDisplayAttributes attributes = mesh->GetDisplayAttributes();
        attributes.colour = PackColorRounded(material->GetColor());
        mesh->SetDisplayAttributes(attributes);
    }
    // This must stay a named local: the export in the return statement finishes before its
    // destructor runs, so the mesh is still placed while it is written.
    Utilities::TempTransformedStl placed(&part, true);
    return ExportStl(path, mesh, variant);
}

// A one-part part file, written with the part at the identity placement.
bool WritePartFile(Part& part, const std::wstring& path)
{
    // The part is changed for the length of the write, so its placement has to come back on both
    // ways out: after a normal return, also one with false, and in the handler before the
    // exception travels on.
    const MMTransformMatrix placement = part.GetTransformation();
    part.SetTransformation(MMTransformMatrix());
    bool ok = false;
    try {
        ok = WritePartsAsProjectFile(&part, path);
    } catch (...) {
        part.SetTransformation(placement);
        throw;
    }
    part.SetTransformation(placement);
    return ok;
}

// A format of the converter by the path's extension: the part's mesh as it stands placed.
bool WriteThroughConverter(Part& part, const std::wstring& path)
{
    MHvnConvertInterface3::MFormatInfo format;
    // A part without a mesh or an extension the converter doesn't know fails without a message
    // here; only a failed export below names the file to the user.
    if (!part.GetStl() || !FindConverterExportFormat(format, filenameparts::ExtensionOf(path)))
        return false;
    // The inner block ends the preparation of the part before the message box can open, so the
    // part isn't held in its export state while the user reads.
    bool written = false;
    {
        const Export::ScopedStlPreExportSaver prepared(part, Export::ScopedStlPreExportSaver::All);
        written = ExportThroughConverter(path, part.GetStl(), format.name);
    }
    if (!written)
        ShowMessage(kCannotCreate, L"The file %s cannot be created.", MB_ICONERROR, path);
    return written;
}

// Position of the first ".stl" entry.
size_t FirstStlEntry(const std::vector<PartSaveType>& types)
{
    for (size_t i = 0; i < types.size(); ++i)
        if (filenameparts::EqualsNoCase(types[i].extension, L".stl"))
            return i;
    // The size stands for "none". The STL indices computed from it then lie beyond the list, so no
    // valid filter index can match them.
    return types.size();
}

// The writer the path's extension and the filter index choose; `remember` is set for files
// that belong in the recent parts.
bool WriteMeshByExtension(Part& part, const std::wstring& path, int filterIndex,
                          const std::vector<PartSaveType>& types, bool& remember)
{
    remember = false;
    if (EndsWithNoCase(path, L".stl")) {
        // Counts from the first STL entry and needs the three to stay adjacent as binary, ASCII,
        // coloured. With the built-in list that entry is at position 1, so first is 2: index 3
        // writes ASCII, 4 writes colours, and 2 or any other index writes plain binary.
        const int first = int(FirstStlEntry(types)) + 1;
        const StlExportVariant variant = filterIndex == first + 1   ? kStlAscii
                                         : filterIndex == first + 2 ? kStlColoured
                                                                    : kStlBinary;
        remember = true;
        return WriteStl(part, path, variant);
    }
    CString partExtension;
    partExtension.LoadString(40606);
    // The loaded extension is tested for emptiness because an empty tail would match every path
    // and send all the formats below into the part file writer.
    if (EndsWithNoCase(path, Text(36780, L".corvan")) ||
        (!partExtension.IsEmpty() && EndsWithNoCase(path, partExtension.GetString())) ||
        EndsWithNoCase(path, L".corvanPart"))
        return WritePartFile(part, path);
    if (EndsWithNoCase(path, L".cvx")) {
        bool cancelled = false;
        return SaveCvxWithDialog(cancelled, path, &part, false);
    }
    if (EndsWithNoCase(path, L".udm"))
        return ExportUdm(path, &part);
    if (EndsWithNoCase(path, L".asc"))
        return ExportPointCloud(path, part.GetStl());
    // Whatever no ending above has claimed goes to the converter. A converter format sharing one
    // of those endings is thus written by the built-in writer, not by the converter.
    return WriteThroughConverter(part, path);
}

std::wstring FolderOfRecord(Part& part)
{
    // Empty for a part without a record; the save dialog then starts with the bare file name
    // instead of a full path.
    OriginalFileInfo* record = part.GetOriginalFileInfo();
    return record ? record->folder : std::wstring();
}

} // namespace

void ShowPartFileMessage(unsigned id, const wchar_t* fallback, unsigned icon, const std::wstring& argument)
{
    std::wstring text = Text(id, fallback);
    // The argument is put in as plain text and the result is not used as a format string, so a
    // percent sign in a path stays as it is. Only the first "%s" is replaced.
    const size_t at = text.find(L"%s");
    if (at != std::wstring::npos)
        text.replace(at, 2, argument);
    MessageBoxW(nullptr, text.c_str(), nullptr, MB_OK | icon);
}

std::vector<PartSaveType> PartSaveTypes()
{
    // The order is a contract: the dialog answers with a 1-based position in this list. The part
    // file is 1 and is also the fallback type, the STL family is 2 to 4, and converter formats are
    // appended from 8 on. An entry put between the STL ones would shift the variant chosen when
    // writing.
    std::vector<PartSaveType> types;
    types.push_back({Text(37042, L"Corvan part files"), Text(36780, L".corvan")});
    types.push_back({Text(36994, L"STL files, binary"), L".stl"});
    types.push_back({Text(36996, L"STL files, ASCII"), L".stl"});
    types.push_back({filenameparts::FilterDescription(Text(1518, L"STL files, binary with colours")), Text(1517, L".stl")});
    types.push_back({Text(37001, L"Compressed meshes"), L".cvx"});
    types.push_back({filenameparts::FilterDescription(Text(36772, L"UDM files (*.udm)")), L".udm"});
    types.push_back({filenameparts::FilterDescription(Text(35705, L"Point clouds (*.asc)")), L".asc"});
    return types;
}

namespace {

std::wstring Patterns(const PartSaveType& type)
{
    return type.patterns.empty() ? L"*" + type.extension : type.patterns;
}

std::wstring FilterEntries(const std::vector<PartSaveType>& types)
{
    // Leaves out the closing bar so that further entries can still be appended. The compressed
    // mesh gives "Compressed meshes|*.cvx|" when its text comes from the fallback.
    std::wstring filter;
    for (const PartSaveType& type : types)
        filter += type.description + L"|" + Patterns(type) + L"|";
    return filter;
}

// Whether the path ends with the entry's extension or one of its patterns' (any case).
bool PathHasTypeExtension(const std::wstring& path, const PartSaveType& type)
{
    if (EndsWithNoCase(path, type.extension))
        return true;
    const std::wstring patterns = Patterns(type);
    // Walks the patterns between semicolons. For "*.stp;*.step" and "gear.step" the first piece
    // fails and the second matches, so no ".stp" is added to the name. At the last piece end
    // equals the size, and the step past it ends the loop.
    for (size_t at = 0; at <= patterns.size();) {
        const size_t end = std::min(patterns.find(L';', at), patterns.size());
        const std::wstring pattern = patterns.substr(at, end - at);
        // A lone "*" is passed over: without its star it would be an empty tail, which matches
        // every path.
        if (pattern.size() > 1 && pattern[0] == L'*' && EndsWithNoCase(path, pattern.substr(1)))
            return true;
        at = end + 1;
    }
    return false;
}

} // namespace

std::wstring PartSaveFilter(const std::vector<PartSaveType>& types)
{
    // The extra bar makes the double bar that ends a file dialog's filter string.
    return FilterEntries(types) + L"|";
}

void AddConverterSaveTypes(std::vector<PartSaveType>& types)
{
    ConverterHolder* holder = ConverterHolder::Get();
    MHvnConvertInterface3* client = holder ? holder->GetConverter() : nullptr;
    if (!client)
        return;
    // The length of the own entries marks where the converter's begin, so the call below has to
    // append to the filter and leave the front as it is.
    const std::wstring own = FilterEntries(types);
    std::wstring filter = own;
    std::vector<std::wstring> extensions;
    AddConverterExportFilters(filter, client, extensions);
    // Each new entry brought one extension: "description|patterns|" in the same order.
    size_t at = own.size();
    for (const std::wstring& extension : extensions) {
        // For "STEP|*.stp;*.step|" with at = 0, bar is 4 and end is 17: the description is the
        // first 4 characters, the patterns are the 12 from position 5, and the next entry starts
        // at 18.
        const size_t bar = filter.find(L'|', at);
        const size_t end = bar == std::wstring::npos ? bar : filter.find(L'|', bar + 1);
        // An entry without both bars ends the loop, so no half-filled type reaches the list.
        if (end == std::wstring::npos)
            break;
        types.push_back({filter.substr(at, bar - at), extension, filter.substr(bar + 1, end - bar - 1)});
        at = end + 1;
    }
}

PartSaveDefaults ChoosePartSaveDefaults(Part& part, const std::vector<PartSaveType>& types)
{
    PartSaveDefaults defaults;
    defaults.fileName = part.GetName();
    if (OriginalFileInfo* record = part.GetOriginalFileInfo())
        defaults.extension = record->extension;
    MakeValidFileName(defaults.fileName);
    if (defaults.extension.empty())
        defaults.extension = L".stl";
    // The first entry with the extension wins, which for ".stl" is the binary one. An extension
    // not in the list leaves the index at 1.
    for (size_t i = 0; i < types.size(); ++i)
        if (filenameparts::EqualsNoCase(types[i].extension, defaults.extension)) {
            defaults.filterIndex = int(i) + 1;
            break;
        }
    // Moves STL from the binary to the coloured entry: position 1 plus 3 gives the 1-based index
    // 4. In a list without STL entries the sum lies outside it, so the caller has to check the
    // range before using it.
    if (filenameparts::EqualsNoCase(defaults.extension, L".stl") && GetPreference<bool>(L"Export/General", L"save_colors_in_stl", true))
        defaults.filterIndex = int(FirstStlEntry(types)) + 3;
    return defaults;
}

bool WritePartToChosenFile(Part& part, std::wstring path, int filterIndex, const std::vector<PartSaveType>& types)
{
    // The index is checked before it selects an entry; zero, negative and too large values throw
    // instead of returning false.
    if (filterIndex < 1 || size_t(filterIndex) > types.size())
        throw std::out_of_range("invalid vector<T> subscript");
    const PartSaveType& type = types[size_t(filterIndex - 1)];
    // The chosen entry outranks an ending the user typed: "gear.stl" saved as ".cvx" becomes
    // "gear.stl.cvx", and the writer is then chosen by that last ending.
    if (!PathHasTypeExtension(path, type))
        path += type.extension;
    // Only a file that already exists is tested here. A folder that refuses new files shows up as
    // a failed write further on.
    if (FileExists(path) && ::access(Fs(path).c_str(), W_OK) != 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        ShowMessage(kWriteProtected, L"The file cannot be written: access denied.", MB_ICONERROR);
        return false;
    }
    bool remember = false;
    // Returning here keeps the thumbnail cache and the part's record untouched, so after a failed
    // write the record still describes the earlier file.
    if (!WriteMeshByExtension(part, path, filterIndex, types, remember))
        return false;
    RemoveThumbnailCache(path);
    EjectorPins::WriteEjectorPinIdFile(part, path);
    SetPartFileInfoFromPath(&part, path);
    MarkSaved(part);
    ProjectPathHooks& hooks = GetProjectPathHooks();
    // Both hooks are optional. Without activeModule the path is added; with it, the answer 2 keeps
    // the path out of the recent parts.
    if (remember && hooks.addRecentPart && !(hooks.activeModule && hooks.activeModule() == 2))
        hooks.addRecentPart(path);
    return true;
}

namespace {

// What one part's save dialog answered, carried over to the next part's dialog: how the next
// path is found (1 asked, 2 like this one without a dialog, 3 no further part), the answer
// to an existing file that holds for the series, and the path, folder and type chosen.
struct PartSaveAnswers {
    bool showLoadOption = false;
    int resultMode = 1;
    int existenceAnswer = 0;
    std::wstring resultPath;
    std::wstring folder;
    // Zero means that no type has been chosen yet; the first part saved replaces it with its own
    // default.
    int filterIndex = 0;
};

// One part's save on a fresh dialog: asked, or resolved from the earlier answers.
INT_PTR RunPartSaveDialog(CFileDialogPreviewBase& dialog, PartSaveAnswers& answers, const std::wstring& fileName,
                          const std::wstring& name)
{
    // Each dialog is new and knows nothing of the one before, so the answers are loaded into it
    // first and read back afterwards.
    PreviewDialogSettings& settings = dialog.Settings();
    settings.showLoadOption = answers.showLoadOption;
    settings.resultMode = answers.resultMode;
    dialog.SetExistenceAnswer(answers.existenceAnswer);
    dialog.SetFolderPath(answers.folder);
    dialog.SetResultPath(answers.resultPath);
    INT_PTR result = IDCANCEL;
    if (answers.resultMode == 1) {
        SetDialogFileName(dialog, fileName.c_str());
        result = dialog.DoModal();
    } else if (answers.resultMode == 2) {
        // Saved like the part before: its folder, this part's name, the type chosen there.
        SetDialogFileName(dialog, AppendPath(answers.folder, name).c_str());
        result = dialog.ResolveResult();
    }
    // Mode and existence answer are read back after a cancel too, since cancelling can also end
    // the series. Path, folder and type change only on OK, so a cancelled dialog doesn't disturb
    // what the next part starts from.
    answers.resultMode = settings.resultMode;
    answers.existenceAnswer = dialog.GetExistenceAnswer();
    if (result == IDOK) {
        answers.resultPath = dialog.GetResultPath();
        const MFileName file(answers.resultPath.c_str());
        answers.folder = std::wstring(file.GET_DRIVE_PART()) + file.GET_DIR_PART();
        answers.filterIndex = int(dialog.m_ofn.nFilterIndex);
    }
    return result;
}

} // namespace

bool SavePartsAs(const std::vector<Part*>& parts, CCorvanDoc& document)
{
    std::vector<PartSaveType> types = PartSaveTypes();
    AddConverterSaveTypes(types);
    if (types.empty()) {
        ShowMessage(kNoFileType, L"No file type is available for saving.", MB_ICONERROR);
        return false;
    }
    if (parts.empty())
        return false;
    if (!GoOnWithoutUserSystems())
        return false;
    const std::wstring filter = PartSaveFilter(types);
    const std::wstring title = Text(kSaveTitle, L"Save Part");
    std::vector<std::wstring> extensions;
    for (const PartSaveType& type : types)
        extensions.push_back(type.extension);
    // One name maker serves the whole loop, so that two parts of the same name don't end up with
    // the same file when the rest is saved without dialogs.
    UniquePartNames names;
    names.InitUniquePartNamesFromSet({}, 1, true, 2);
    PartSaveAnswers answers;
    // With several parts the person may save the rest like the first, without a dialog each.
    answers.showLoadOption = parts.size() > 1;
    for (Part* part : parts) {
        if (!part)
            continue;
        if (answers.resultMode == 3)
            break;
        const PartSaveDefaults defaults = ChoosePartSaveDefaults(*part, types);
        // The part's own type where the dialog answers no entry of the list.
        const auto InList = [&types](int index) { return index >= 1 && size_t(index) <= types.size(); };
        const int fallback = InList(defaults.filterIndex) ? defaults.filterIndex : 1;
        // Only the first part sets the type from its own default. Later parts start with the type
        // used last.
        if (answers.filterIndex == 0)
            answers.filterIndex = fallback;
        std::wstring name = defaults.fileName;
        names.MakeUniquePartName(name);
        for (wchar_t& c : name)
            if (c == L'\t')
                c = L' ';
        const std::wstring folder = FolderOfRecord(*part);
        const std::wstring start = folder.empty() ? name : AppendPath(folder, name);
        // Left by a cancel, which moves on to the next part, or by a successful write. A failed
        // write goes round again with a new dialog for the same part.
        for (;;) {
            std::unique_ptr<CFileDialogPreviewBase> dialog(
                CreatePreviewDialog(FALSE, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_ENABLESIZING));
            dialog->SetFilter(filter);
            dialog->SetTitle(title);
            dialog->SetDefaultExtensions(extensions);
            // Drops the leading dot, ".stl" becoming "stl". Each type's extension must therefore
            // be non-empty and begin with a dot.
            dialog->SetDefaultExtension(types[size_t(answers.filterIndex - 1)].extension.substr(1));
            dialog->m_ofn.nFilterIndex = DWORD(answers.filterIndex);
            // Saved like the part before, the name goes with a type extension that the dialog
            // replaces by the chosen type's, so that a dot of the name's own stays in it.
            const std::wstring typed = name + types[size_t(answers.filterIndex - 1)].extension;
            const INT_PTR result = RunPartSaveDialog(*dialog, answers, start, typed);
            if (result != IDOK)
                break;
            // Brought back into range before use, because the writing step throws on an index
            // outside the list and the next round reads the list with it.
            answers.filterIndex = InList(answers.filterIndex) ? answers.filterIndex : fallback;
            const std::wstring& path = answers.resultPath;
            {
                // The inner block closes the event before the write starts.
                HistoryUtilities::ScopedOperationEvent event =
                    HistoryUtilities::ScopedOperationEvent::ScopedOperationEventForPart(part, 56);
                event.SetDescription(path);
            }
            if (WritePartToChosenFile(*part, path, answers.filterIndex, types))
                break;
            // A write that failed is asked again on the screen, also when the earlier
            // answer saved without a dialog: asking the same path again would never end.
            answers.resultMode = 1;
        }
    }
    // Also reached when every dialog was cancelled: true means that saving was offered, not that a
    // file was written.
    PostDocumentNotification(3, &document, nullptr);
    document.UpdateModifiedFromParts(false);
    PostDocumentNotification(32, &document, nullptr);
    return true;
}

bool SaveSelectedParts(CCorvanDoc& document)
{
    std::vector<Part*> parts;
    // The parts are taken from the running application's main data set, so a document that isn't
    // the current one yields none.
    if (CCorvanDoc::GetCurrent() == &document)
        if (Application* application = Application::Instance())
            for (Part* part : DataSetQuery<Part>(application->GetDatabase()->GetMainDataSet()))
                if (part->IsSelected())
                    parts.push_back(part);
    if (parts.empty())
        return false;
    return SavePartsAs(parts, document);
}

bool SavePartAsStl(Part& part, const std::wstring& pathArgument, CCorvanDoc& document)
{
    // Set before the write: if that fails, the document stays marked as modified, while a success
    // works the flag out again from the parts at the end.
    document.SetModifiedAndRefresh();
    std::wstring path = pathArgument;
    // "gear" becomes "gear.stl", while "gear.STL" is kept as it is.
    if (!EndsWithNoCase(path, L".stl"))
        path += L".stl";
    if (OriginalFileInfo* record = part.GetOriginalFileInfo()) {
        const MFileName file(path.c_str());
        record->folder = std::wstring(file.GET_DRIVE_PART()) + file.GET_DIR_PART();
        record->extension = L".stl";
    }
    if (!WriteStl(part, path, kStlColoured))
        return false;
    RemoveThumbnailCache(path);
    EjectorPins::WriteEjectorPinIdFile(part, path);
    WriteSystemsBeside(part, path);
    document.UpdateModifiedFromParts(false);
    return true;
}

void SavePartsAsStlToFolder(const std::wstring& folder, CCorvanDoc& document, const std::vector<Part*>& parts)
{
    if (parts.empty())
        return;
    UniquePartNames names;
    names.InitUniquePartNamesFromSet({}, 1, true, 2);
    // Both preferences are read once, so the whole batch is written and questioned the same way.
    const bool colours = GetPreference<bool>(L"Export/General", L"save_colors_in_stl", true);
    const bool askOverwrite = GetPreference<bool>(L"Export/General", L"ask_overwrite_corvan_file", true);
    // One checker for the whole batch: an answer given for all holds for the later files,
    // and the names it makes up stay distinct across the batch.
    FileExistenceChecker existing;
    for (Part* part : parts) {
        if (!part || !part->GetStl())
            continue;
        std::wstring name = part->GetName();
        // Cleaning comes before making unique, because two different names can become equal once
        // characters not allowed in a file name are gone.
        MakeValidFileName(name);
        names.MakeUniquePartName(name);
        std::wstring path = AppendPath(folder, name + L".stl");
        OriginalFileInfo* record = part->GetOriginalFileInfo();
        // A part without a record counts as different, so it is written.
        const bool differs = !record || record->DiffersFromFile();
        if (!differs && FileExists(path) && path == part->GetName())
            continue;
        // A file already in the folder is the user's: replaced only when they say so.
        if (askOverwrite && !existing.Check(path, true))
            continue;
        {
            HistoryUtilities::ScopedOperationEvent event =
                HistoryUtilities::ScopedOperationEvent::ScopedOperationEventForPart(part, 56);
            // Taken from the path after the existence check, which may have settled on another
            // name. "C:\out\gear.stl" gives "gear.stl"; without a separator, npos plus 1 is 0 and
            // the whole path is used.
            event.SetDescription(path.substr(path.find_last_of(L"\\/") + 1));
        }
        // A failed write skips only this part: its record keeps the old folder and state, and the
        // batch goes on.
        if (!WriteStl(*part, path, colours ? kStlColoured : kStlBinary))
            continue;
        RemoveThumbnailCache(path);
        WriteSystemsBeside(*part, path);
        if (record) {
            const MFileName file(path.c_str());
            record->folder = std::wstring(file.GET_DRIVE_PART()) + file.GET_DIR_PART();
            record->extension = L".stl";
            record->SetSyncState(false);
        }
    }
    document.UpdateModifiedFromParts(false);
}

void SavePartsToChosenFolder(CCorvanDoc& document)
{
    const std::wstring title = Text(kSaveTitle, L"Save Part");
    CString chosen;
    // Cancelling returns before the folder is remembered or any part is touched.
    if (!MControls::BrowseForFolder(nullptr, CString(title.c_str()), CString(), chosen))
        return;
    const std::wstring folder = static_cast<LPCWSTR>(chosen);
    if (CPreferencesRP* preferences = CPreferencesRP::GetInstance())
        preferences->GetGeneral()->RememberFolder(folder);
    const bool selectedOnly = GetPreference<bool>(L"Export/General", L"save_only_selected_parts", false);
    // Without an application the list stays empty, and the batch save returns at once.
    std::vector<Part*> parts;
    if (Application* application = Application::Instance())
        for (Part* part : DataSetQuery<Part>(application->GetDatabase()->GetMainDataSet()))
            if (!selectedOnly || part->IsSelected())
                parts.push_back(part);
    SavePartsAsStlToFolder(folder, document, parts);
    document.UpdateAllViews(nullptr);
}
