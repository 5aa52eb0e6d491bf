/*
 * Brings support surfaces from files chosen in a dialog into the support of the first selected
 * part. One importer object serves the whole selection: it picks a reader by file extension, and
 * each reader obtains a mesh in its own way and hands it on to become a new surface. The importer
 * keeps the surfaces it has added and shares one undo registration between them. Its destructor
 * completes the job by selecting those surfaces and refreshing, so the importer must outlive the
 * last file.
 */
#include "support/editing/import/SupportImporter.h"

#include <algorithm>
#include <cwctype>
#include <filesystem>
#include <set>

#include "common/files/MFileName.h"
#include "document/CorvanDoc.h"
#include "document/dialogs/FileDialogCorvan.h"
#include "document/parts/PartContainer.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/exchange/HvnSaxProjectObjects.h"
#include "model/exchange/HvnSaxProjectReader.h"
#include "model/operations/undo/UndoableAction.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CWinApp.h"
#include "support/MSupport.h"
#include "support/MSupportSurface.h"
#include "support/SupportServices.h"
#include "support/SupportStlSet.h"
#include "support/editing/commands/SupportCommands.h"
#include "support/editing/modes/PickAndPlaceSupportMode.h"

namespace SupportGeneration {

namespace {

// "The import failed."
constexpr UINT kImportFailedText = 34826;
constexpr UINT kDialogTitle = 40021, kDialogFilter = 40023;

// The result keeps its leading dot, so "Base.Final.STL" gives ".stl"; a name without an extension
// gives an empty string. Comparisons against it must include the dot and be in lower case.
std::wstring LowerExtension(const std::wstring& path)
{
    std::wstring extension = std::filesystem::path(path).extension().wstring();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](wchar_t c) { return wchar_t(std::towlower(c)); });
    return extension;
}

// Only the last extension is dropped: "C:\\jobs\\Base.Final.stl" gives "Base.Final".
std::wstring Stem(const std::wstring& path)
{
    return std::filesystem::path(path).stem().wstring();
}

// Returns a separate list of pointers, so parts can be detached from the set while a caller walks
// the result. A null set gives an empty list.
std::vector<CorvanCore::Part*> PartsOf(CorvanCore::DataSet* set)
{
    std::vector<CorvanCore::Part*> parts;
    if (set)
        for (CorvanCore::IDataItem* item : set->GetItems())
            if (auto* part = dynamic_cast<CorvanCore::Part*>(item))
                parts.push_back(part);
    return parts;
}

} // namespace

SupportImporter::SupportImporter(CorvanCore::Part* target) : m_target(target) {}

SupportImporter::~SupportImporter()
{
    // The last imported surface is the one being edited; all of them are selected.
    MSupport* support = TargetSupport();
    // Runs after a failed import too, so surfaces added before the failure are still selected. The
    // pointers are not owned here; the surfaces must stay alive until this point.
    if (support)
        for (MSupportSurface* surface : m_surfaces) {
            surface->selected = true;
            support->currentSurface = surface;
        }
    if (!m_surfaces.empty())
        RefreshAfterSupportEdit(m_target ? m_target->GetStl() : nullptr);
    m_surfaces.clear();
}

// No target and a target without a support both come back as null, so callers need only one test.
MSupport* SupportImporter::TargetSupport() const
{
    return m_target ? GetPartSupport(m_target) : nullptr;
}

// The flag belongs to the importer, so choosing five files registers one step, not five.
void SupportImporter::RegisterUndo()
{
    if (m_undoRegistered)
        return;
    // The step begins before the first surface and ends with it; later surfaces of the same
    // import belong to it, since nothing else is recorded in between.
    CorvanCore::UndoableActionScope step(kImportSupportsKind);
    m_undoRegistered = true;
}

void SupportImporter::AddSurface(const std::wstring& name, const MStlBase& mesh)
{
    MSupport* support = TargetSupport();
    if (!support)
        throw ImportFailed();
    MSupportSurface* surface = support->NewSurface(16);
    // A new surface may come without a mesh item; one is added first because front() on an empty
    // list is undefined.
    if (surface->meshes.items.empty())
        surface->meshes.AddItem();
    SupportStlItem& structure = *surface->meshes.items.front();
    // Only the raw mesh is filled from the file; the other forms are emptied so that none of them
    // disagrees with it.
    structure.tree.reset();
    structure.trimmed.reset();
    structure.postProcessed.reset();
    structure.raw = std::make_unique<MStlBase>();
    structure.raw->CopyFrom(mesh);
    structure.raw->SetName(name.c_str());
    // Set here as well as in the destructor, because pick-and-place is synchronised while the
    // importer still exists.
    support->currentSurface = surface;
    support->boxDirty = true;
    m_surfaces.push_back(surface);
}

void SupportImporter::Import(const std::wstring& path)
{
    // Without a support there is nowhere to put the surfaces: refused, not skipped.
    if (!TargetSupport())
        throw ImportFailed();
    // An extension other than these three adds no surface and raises no failure.
    const std::wstring extension = LowerExtension(path);
    if (extension == L".stl")
        ImportStl(path);
    else if (extension == L".cvx")
        ImportCvx(path);
    else if (extension == L".qvkn")
        ImportQvkn(path);
}

void SupportImporter::ImportStl(const std::wstring& path)
{
    CorvanCore::Part* loaded = nullptr;
    if (!LoadStlFileAsPart(path, loaded, false, false, 0, false, 0, nullptr) || !loaded || !loaded->GetStl())
        throw ImportFailed();
    // The loaded part only carries the mesh. Owning it before the next calls frees it on return
    // and also when one of them throws.
    std::unique_ptr<CorvanCore::Part> owned(loaded);
    RegisterUndo();
    AddSurface(Stem(path), *owned->GetStl());
}

void SupportImporter::ImportCvx(const std::wstring& path)
{
    CorvanCore::DataSet* set = ActiveSupportDataSet();
    CorvanCore::Database* database = set ? set->GetDatabase() : nullptr;
    if (!database)
        throw ImportFailed();
    RegisterUndo();
    // The loader puts its parts straight into the active data set, so new ones are found by
    // comparison: with three parts before and five after, the two not in this snapshot came from
    // the file.
    const std::vector<CorvanCore::Part*> before = PartsOf(set);
    const std::set<CorvanCore::Part*> existing(before.begin(), before.end());
    if (!LoadPartContainer(database, CString(), CCorvanDoc::GetCurrent(), MFileName(path.c_str()), 0, true, true,
                           true, false))
        throw ImportFailed();
    std::vector<CorvanCore::Part*> loaded;
    for (CorvanCore::Part* part : PartsOf(set))
        if (!existing.count(part) && part->GetStl())
            loaded.push_back(part);
    // The surfaces take copies of the meshes first; then the parts that only carried them
    // are taken out of the model for good (detaching deletes them).
    for (CorvanCore::Part* part : loaded)
        AddSurface(Stem(path), *part->GetStl());
    for (CorvanCore::Part* part : loaded)
        database->DetachItem(part, false);
}

void SupportImporter::ImportQvkn(const std::wstring& path)
{
    std::vector<std::shared_ptr<MSaxProjectObjectStl>> meshes;
    try {
        HvnSaxProjectReader reader;
        if (!reader.Read(path.c_str()))
            return;
        CollectProjectMeshObjects(reader.GetObjects(), meshes);
        // Exactly one mesh object is accepted; with none or several the project is left alone,
        // before an undo step is registered.
        if (meshes.size() != 1 || !meshes.front()->GetMesh())
            return;
        RegisterUndo();
        AddSurface(Stem(path), *meshes.front()->GetMesh());
    } catch (const ImportFailed&) {
        throw;
    } catch (const std::exception&) {
        // A damaged project is a failed import, not an error that leaves the command.
        throw ImportFailed();
    }
}

// Replaces the contents of the output list rather than adding to it, and keeps the order of the
// objects. Null entries and objects of other kinds fail the cast and are skipped.
void CollectProjectMeshObjects(const std::vector<std::shared_ptr<ISaxProjectObject>>& objects,
                               std::vector<std::shared_ptr<MSaxProjectObjectStl>>& out)
{
    out.clear();
    for (const std::shared_ptr<ISaxProjectObject>& object : objects)
        if (auto mesh = std::dynamic_pointer_cast<MSaxProjectObjectStl>(object))
            out.push_back(std::move(mesh));
}

void ImportSupportFiles()
{
    CString title, filter;
    title.LoadString(kDialogTitle);
    filter.LoadString(kDialogFilter);
    CWinThread* thread = AfxGetThread();
    std::unique_ptr<CFileDialogCorvan> dialog = CFileDialogCorvan::CreateInstance(
        TRUE, title.GetString(), thread ? thread->GetMainWnd() : nullptr,
        OFN_HIDEREADONLY | OFN_ALLOWMULTISELECT | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST, L".stl", filter.GetString(),
        L"");
    if (!dialog || dialog->DoModal() != IDOK)
        return;
    std::vector<std::wstring> paths;
    for (POSITION pos = dialog->GetStartPosition(); pos;)
        paths.emplace_back(dialog->GetNextPathName(pos).GetString());
    CorvanCore::Part* target = FirstSelectedPart();
    if (!target)
        return;
    // Declared outside the try block so that it survives a failure and is destroyed only when the
    // function ends, after the message and the mode synchronisation.
    SupportImporter importer(target);
    try {
        // The first failure ends the loop: if the second of three files fails, the first one's
        // surface stays and the third is not tried.
        for (const std::wstring& path : paths)
            importer.Import(path);
    } catch (const SupportImporter::ImportFailed&) {
        AfxMessageBox(kImportFailedText, MB_OK | MB_ICONERROR);
    }
    // An imported surface is now current: pick-and-place takes it up.
    SyncPickAndPlaceSupportMode();
}

} // namespace SupportGeneration
