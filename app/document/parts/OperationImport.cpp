#include "document/parts/OperationImport.h"

#include "document/CorvanDoc.h"
#include "document/FileNameParts.h"
#include "document/parts/PartContainer.h"
#include "document/project/ProjectInformation.h"
#include "model/operations/undo/UndoableAction.h"
#include "document/dialogs/FileDialogCorvan.h"
#include "platform/mfc/CString.h"
#include "platform/mfc/CWinApp.h"

namespace {

using filenameparts::EqualsNoCase;
using filenameparts::ExtensionOf;

constexpr UINT kImportTitle = 37051;
constexpr UINT kHistoryWarning = 40622;

std::wstring ImportFilter()
{
    const std::wstring project = L"*" + GetProjectExtension();
    return L"Parts and projects (*.stl;*.cvx;" + project + L")|*.stl;*.cvx;" + project + L"|STL files (*.stl)|*.stl|" +
           L"All files (*.*)|*.*||";
}

// At the first file with a part history one question: keep those files or drop them.
std::vector<std::wstring> WithoutUnwantedHistory(const std::vector<std::wstring>& files)
{
    std::vector<std::wstring> kept;
    bool asked = false, keep = true;
    for (const std::wstring& file : files) {
        if (Import::ContainsHistory(file)) {
            if (!asked)
                keep = AfxMessageBox(kHistoryWarning, MB_OKCANCEL | MB_ICONWARNING) == IDOK;
            asked = true;
            if (!keep)
                continue;
        }
        kept.push_back(file);
    }
    return kept;
}

} // namespace

bool ImportChosenFiles(CCorvanDoc& document)
{
    CString title;
    title.LoadString(kImportTitle);
    const std::unique_ptr<CFileDialogCorvan> dialog = CFileDialogCorvan::CreateInstance(
        TRUE, title.GetString(), AfxGetMainWnd(), OFN_HIDEREADONLY | OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST, L"",
        ImportFilter(), L"");
    if (!dialog || dialog->DoModal() != IDOK)
        return false;
    std::vector<std::wstring> files;
    for (POSITION pos = dialog->GetStartPosition(); pos;)
        files.emplace_back(dialog->GetNextPathName(pos).GetString());
    files = WithoutUnwantedHistory(files);
    if (files.empty())
        return false;
    OperationImport import(std::move(files));
    return import.Execute(document);
}

bool IsModuleFile(const std::wstring& path, int32_t applicationMode)
{
    const std::wstring extension = ExtensionOf(path);
    if (applicationMode == 0 && (EqualsNoCase(extension, L".mtl") || EqualsNoCase(extension, L".ruv")))
        return true;
    return (applicationMode == 0 || applicationMode == 6) &&
           (EqualsNoCase(extension, L".mte") || EqualsNoCase(extension, L".mts"));
}

bool IsProjectFileName(const std::wstring& path)
{
    // Part files are projects of one part.
    return EqualsNoCase(ExtensionOf(path), GetProjectExtension()) || IsPartFile(path);
}

std::function<bool(const std::wstring&)>& Import::ContainsHistorySlot()
{
    static std::function<bool(const std::wstring&)> slot;
    return slot;
}

bool Import::ContainsHistory(const std::wstring& path)
{
    const auto& slot = ContainsHistorySlot();
    return slot && slot(path);
}

bool OperationImport::Execute(CCorvanDoc& document)
{
    CorvanCore::UndoableActionScope scope(kKind);
    bool ok = true;
    bool anyRead = false;
    for (const std::wstring& file : m_files) {
        const std::wstring extension = ExtensionOf(file);
        bool read = false;
        if (IsProjectFileName(file))
            read = document.LoadProject(CString(file.c_str()), -1, CCorvanDoc::ImportSelectedParts, true, false, false);
        else if (EqualsNoCase(extension, L".cvx"))
            read = LoadPartContainer(nullptr, CString(), &document, MFileName(file.c_str()), -1, false, true, false,
                                     false);
        else
            read = ImportStlFile(&document, file, true, -1, false);
        ok = ok && read;
        anyRead = anyRead || read;
    }
    // Nothing was read, so nothing changed.
    if (anyRead)
        scope.End(ok);
    else
        scope.EndUnchanged();
    return ok;
}
