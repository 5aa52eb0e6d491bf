#include "document/parts/OperationImport.h"

#include "document/CorvanDoc.h"
#include "document/FileNameParts.h"
#include "document/parts/PartContainer.h"
#include "document/project/ProjectInformation.h"
#include "model/operations/undo/UndoableAction.h"
#include "platform/mfc/CString.h"

namespace {

using filenameparts::EqualsNoCase;
using filenameparts::ExtensionOf;

} // namespace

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
