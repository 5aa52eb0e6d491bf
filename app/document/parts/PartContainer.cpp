/*
 * Turns part container files into parts of the scene and carries the document's commands for
 * opening, loading and dropping files. LoadPartContainer reads a file into memory, settles the
 * password, unpacks the content and passes the stream to ImportCvxObjects, which scans the stored
 * objects, lets the user choose among several meshes and builds one part per chosen mesh.
 * OpenDocumentFile replaces the current document once its changes are dealt with, while
 * LoadPartFileIntoScene adds to the parts already there. The .ndo password, the password asker and
 * the mesh chooser are file-wide settings, so a value set once holds for later loads too.
 */
#include "document/parts/PartContainer.h"

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <map>
#include <memory>

#include "base/logging/MLogManager.h"
#include "base/logging/MLogPlugIn.h"
#include "common/files/MFile.h"
#include "common/files/MFileMemory.h"
#include "document/export/PartExports.h"
#include "document/CorvanDoc.h"
#include "document/DocumentHooks.h"
#include "document/FileNameParts.h"
#include "document/dialogs/FileDialogs.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/parts/PartMaterialColours.h"
#include "model/operations/undo/UndoableAction.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/History.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/items/Material.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/CodePage.h"
#include "platform/win/window/Prompter.h"
#include "ui/preferences/CPreferencesRP.h"
#include "visual/PartContainerImage.h"
#include "visual/VisualObjects.h"

namespace {

// The open dialog of File.Project.Load: its title, the project extension, and its file types
// in order (projects; STL with colours; AMF; part files; STL and compressed meshes; tooling
// projects; fixture projects; part containers of older versions).
constexpr UINT kLoadTitle = 34605;
constexpr UINT kProjectExtensionText = 36780;
// A type listed here is only a candidate: ProjectLoadFilter leaves it out of the dialog unless
// OpensAsDocumentFile accepts every one of its patterns.
constexpr UINT kLoadTypes[] = {2264, 1518, 1506, 1471, 35668, 35756, 35720, 35721, 36959};

CString g_ndoPassword;
// Null means the built-in password dialog, AskPasswordByDialog.
ContainerPasswordAsker g_passwordAsker = nullptr;

// The last extension with its dot: "part.cvx" gives ".cvx". A dot before the last separator
// belongs to a folder, so "C:\a.b\part" gives an empty string instead of ".b\part".
std::wstring Extension(const std::wstring& path)
{
    const size_t dot = path.find_last_of(L'.');
    const size_t sep = path.find_last_of(L"\\/");
    if (dot == std::wstring::npos || (sep != std::wstring::npos && dot < sep))
        return L"";
    return path.substr(dot);
}

// The sizes must be compared first: std::equal walks the whole of a and would read past the end of
// a shorter b.
bool SameNoCase(const std::wstring& a, const wchar_t* b)
{
    const std::wstring other = b;
    return a.size() == other.size() &&
           std::equal(a.begin(), a.end(), other.begin(), [](wchar_t x, wchar_t y) { return std::towlower(x) == std::towlower(y); });
}

void ShowMessage(unsigned id)
{
    AfxMessageBox(id, MB_OK | MB_ICONERROR);
}

void LogTrace(const std::wstring& text)
{
    MLogPlugIn& logger = MLogManager::GetPlugIn();
    if (logger.CanTrace())
        logger.Trace(text.c_str());
}

// The prompt shows the path it is given, so the user sees which file wants the password. Any
// answer but OK leaves ok false, which LoadPartContainer takes as the file being declined, not as
// an error.
ContainerPasswordPrompt AskPasswordByDialog(const std::wstring& fileName)
{
    // The password dialog: one question whose text answer is the password.
    hvn::win::Prompt question;
    question.kind = L"Password";
    question.text = fileName;
    question.type = MB_OKCANCEL;
    const hvn::win::Prompt asked = hvn::win::Ask(question, IDCANCEL);
    ContainerPasswordPrompt result;
    result.ok = asked.answer == IDOK;
    result.password = asked.answerText.c_str();
    return result;
}

} // namespace

// The password set here wins over the preference; setting an empty one brings the preference back
// into use.
void SetNdoContainerPassword(const CString& password)
{
    g_ndoPassword = password;
}

CString GetNdoContainerPassword()
{
    // Set by the program, else the preference "Import"/"ndo_password".
    if (!g_ndoPassword.IsEmpty())
        return g_ndoPassword;
    return CorvanCore::GetPreference<std::wstring>(L"Import", L"ndo_password", std::wstring()).c_str();
}

void SetContainerPasswordAsker(ContainerPasswordAsker asker)
{
    g_passwordAsker = asker;
}

// The unpacker takes the password as bytes, so the wide text is converted to ANSI first. The same
// password must go through this conversion wherever it is compared or used as a key.
std::string ContainerPasswordBytes(const CString& password)
{
    const wchar_t* text = static_cast<LPCWSTR>(password);
    return text ? hvn::win::WideToAnsi(text) : std::string();
}

// ---- loading ---------------------------------------------------------------------------------

bool LoadPartContainer(CorvanCore::Database* database, CString password, CCorvanDoc* document, MFileName file,
                       int storageKind, bool noDialogs, bool intoActiveDataSet, bool unattended, bool recordUndo,
                       bool* declined)
{
    if (declined)
        *declined = false;
    // Both flags silence the messages below, but they differ later on: noDialogs alone still looks
    // up the .ndo password and lists the file as recent, while unattended does neither.
    const bool quiet = noDialogs || unattended;
    MFile in;
    if (!in.OPEN_READ(file)) {
        if (!quiet)
            ShowMessage(kContainerCannotOpen);
        return false;
    }
    std::vector<uint8_t> image;
    {
        const int64_t size = in.SIZE();
        // READ takes an unsigned count, so the size has to fit 32 bits. An oversized file, an
        // empty one and a short read all leave image empty and are refused together below.
        if (size > 0 && size < int64_t(0xFFFFFFFF)) {
            image.resize(size_t(size));
            if (in.READ(image.data(), unsigned(size)) != unsigned(size))
                image.clear();
        }
        in.CLOSE();
    }
    if (image.empty()) {
        if (!unattended)
            ShowMessage(kContainerNotAContainer);
        return false;
    }
    // Checked before any password is looked for, so that a file of another kind never brings up
    // the password question.
    if (!vis::HasContainerSignature(image)) {
        if (!quiet)
            ShowMessage(kContainerNotAContainer);
        return false;
    }
    const std::wstring path = file.GET();
    // A password is sought only for a container that is not plain, when the caller gave none and
    // the run is attended. An .ndo file takes the stored password without a question, even with
    // noDialogs; other files ask, if dialogs are allowed. Otherwise the password stays empty and
    // the unpacker decides.
    if (!vis::IsPlainContainer(image) && password.IsEmpty() && !unattended) {
        if (SameNoCase(Extension(path), L".ndo")) {
            password = GetNdoContainerPassword();
        } else if (!noDialogs) {
            const ContainerPasswordPrompt asked = (g_passwordAsker ? g_passwordAsker : AskPasswordByDialog)(path);
            if (!asked.ok) {
                if (declined)
                    *declined = true;
                // Cancel ends the load without a message; declined lets the caller tell this false
                // from a real failure.
                return false;
            }
            password = asked.password;
        }
    }
    const std::string password8 = ContainerPasswordBytes(password);
    // The image is unpacked in place: from here on it holds the plain content, and its size may
    // differ from that of the file.
    const vis::ContainerUnpack unpacked = vis::UnpackPartContainer(image, password8, /*tryEmpty=*/true);
    if (unpacked == vis::ContainerUnpack::WrongPassword || unpacked == vis::ContainerUnpack::NeedsPassword) {
        if (!quiet)
            ShowMessage(kContainerWrongPassword);
        return false;
    }
    if (unpacked != vis::ContainerUnpack::Ok) {
        if (!quiet)
            ShowMessage(kContainerNotAContainer);
        return false;
    }
    // MFileMemory takes its length as int32_t, so the unpacked size is checked again; the limit on
    // the file's size above does not bound it.
    if (image.size() > 0x7FFFFFFF) {
        if (!quiet)
            ShowMessage(kContainerWriteError);
        return false;
    }
    // The unpacked stream stays in memory: deciphered content never reaches the disk.
    MFileMemory stream;
    if (!stream.OPEN_READ(int32_t(image.size()), image.data()) || !vis::SeekToContainerObjects(stream))
        return false;
    // Only the bare file name goes into the parts' history; the folder is left out.
    const size_t sep = path.find_last_of(L"\\/");
    const std::wstring sourceName = sep == std::wstring::npos ? path : path.substr(sep + 1);
    int made = 0;
    const bool ok = ImportCvxObjects(stream, database, document, storageKind, noDialogs, intoActiveDataSet,
                                     unattended, recordUndo, sourceName, &made, declined);
    stream.CLOSE();
    // A file the person turned down in the chooser was not opened: it stays out of the list;
    // so does one an unattended run read for its own ends.
    if (ok && made > 0 && !unattended)
        AddToRecentFiles(path);
    return ok;
}

// ---- objects to parts --------------------------------------------------------------------------

namespace {

// The objects of one scan, sorted by use. The destructor cuts the links while the handles still
// hold the objects, so each early return of ImportCvxObjects cleans up as well.
struct CvxObjects {
    std::vector<vis::MHDynBase> meshes;
    std::vector<vis::MHDynBase> scenes;
    std::vector<vis::MHDynBase> virtualCopies;
    // Links between the objects keep them alive: dropped with the objects.
    std::vector<vis::MHDynBase> all;
    ~CvxObjects() { vis::DetachGraph(all); }
};

vis::IVSTLData& MeshOf(const vis::MHDynBase& handle)
{
    return dynamic_cast<vis::IVSTLData&>(*handle);
}

// The colour of a mesh in the first scene that gives it parameters.
bool SceneColour(const CvxObjects& objects, const vis::IVSTLData& mesh, uint32_t& colour)
{
    for (const vis::MHDynBase& handle : objects.scenes)
        for (const vis::SceneEntry& entry : dynamic_cast<vis::IVScene&>(*handle).entries) {
            if (entry.object.Get() != &static_cast<const vis::MDynBase&>(mesh))
                continue;
            // An entry without mesh parameters does not end the search; a later entry or scene may
            // still give the colour.
            const auto* par = dynamic_cast<const vis::IVParSTLData*>(entry.parameters.Get());
            if (!par)
                continue;
            const uint32_t packed = par->PackedColour();
            const uint32_t mode = packed >> 24;
            // The top byte is recoded: 2 becomes 1, 3 becomes 2 and other values become 0, so
            // 0x02FF8040 comes out as 0x01FF8040. The three colour bytes pass unchanged.
            colour = (packed & 0xFFFFFFu) | (mode == 2 ? 1u << 24 : mode == 3 ? 2u << 24 : 0u);
            return true;
        }
    return false;
}

void GiveColour(CorvanCore::Part* part, const CvxObjects& objects, const vis::IVSTLData& mesh)
{
    // The part gets the next colour first, so that it has one even when no scene names the mesh; a
    // scene colour then replaces it.
    GiveNextPartColour(part);
    uint32_t colour = 0;
    CorvanCore::PartMaterial* material = CorvanCore::GetOrCreatePartMaterial(*part);
    if (!material || !SceneColour(objects, mesh, colour))
        return;
    // Red is the lowest byte: 0x0080FF gives red 1.0, green about 0.5 and blue 0. The mode in the
    // top byte is not used here.
    material->SetColorRgb(float(colour & 0xFF) / 255.0f, float((colour >> 8) & 0xFF) / 255.0f,
                          float((colour >> 16) & 0xFF) / 255.0f);
    CorvanCore::ApplyPartMaterialToMesh(part);
}

// Null means no question: the meshes are then all imported.
CvxMeshChooser g_chooser = nullptr;

} // namespace

void SetCvxMeshChooser(CvxMeshChooser chooser)
{
    g_chooser = chooser;
}

// The stream must stay open and seekable throughout, because the scan passes over the mesh data
// and LoadMeshFrom goes back to it later. On return *made holds the number of parts added, also
// when a later mesh fails to decode and the result is false.
bool ImportCvxObjects(MFile& stream, CorvanCore::Database* database, CCorvanDoc* document, int storageKind,
                      bool noDialogs, bool intoActiveDataSet, bool unattended, bool recordUndo,
                      const std::wstring& sourceName, int* made, bool* declined)
{
    if (made)
        *made = 0;
    if (declined)
        *declined = false;
    CvxObjects objects;
    for (;;) {
        vis::MHDynBase object;
        const int result = vis::ReadVisObject(stream, object, true);
        // -3 ends the scan and -4 fails the whole load; any other result but 1 skips to the next
        // object.
        if (result == -3)
            break;
        if (result == -4)
            return false;
        if (result != 1)
            continue;
        objects.all.push_back(object);
        // Scenes named "Virtual_copy" are kept apart, so SceneColour does not take a colour from
        // them; they count only in the check below that the file has a scene at all.
        if (dynamic_cast<vis::IVSTLData*>(object.Get())) {
            objects.meshes.push_back(object);
        } else if (auto* scene = dynamic_cast<vis::IVScene*>(object.Get())) {
            (scene->name == L"Virtual_copy" ? objects.virtualCopies : objects.scenes).push_back(object);
        }
        // Parameters are reached through the scenes; sections and anything else are dropped.
    }
    // Meshes alone are not enough: a file with no scene of either kind is refused.
    if (objects.scenes.empty() && objects.virtualCopies.empty())
        return false;

    std::vector<vis::MHDynBase> chosen = objects.meshes;
    // The person chooses by name and triangle count, so the meshes are decoded before asking.
    bool decoded = false;
    if (!noDialogs && !unattended && objects.meshes.size() > 1 && g_chooser) {
        std::vector<CvxMeshOffer> offers;
        for (const vis::MHDynBase& handle : objects.meshes) {
            vis::IVSTLData& mesh = MeshOf(handle);
            if (!mesh.LoadMeshFrom(stream))
                return false;
            offers.push_back({mesh.text.C_STR(), int32_t(mesh.GetMesh()->CountTriangles())});
        }
        decoded = true;
        // A quotation session quotes one part: one mesh at most comes out of the file.
        const std::vector<bool> picks = g_chooser(offers, document && document->HasQuotationData());
        chosen.clear();
        // A pick list shorter than the offers leaves the remaining meshes unchosen.
        for (size_t i = 0; i < objects.meshes.size() && i < picks.size(); ++i)
            if (picks[i])
                chosen.push_back(objects.meshes[i]);
        // Choosing nothing is not a failure: with a database at hand the function still returns
        // true, with *made at 0, and declined is what tells the caller.
        if (chosen.empty() && declined)
            *declined = true;
    }
    // A quotation session's unsaved work would be mixed with the loaded part: the person saves
    // or drops it first, and Cancel loads nothing. Unattended loads cannot ask, so they go on.
    if (!chosen.empty() && document && document->HasQuotationData() && !noDialogs && !unattended &&
        !document->SaveModified()) {
        if (declined)
            *declined = true;
        return false;
    }

    if (!database)
        if (CorvanCore::Application* application = CorvanCore::Application::Instance())
            database = application->GetDatabase();
    if (!database)
        return false;
    for (const vis::MHDynBase& handle : chosen) {
        // Meshes offered to the chooser are already decoded and must not be read a second time.
        vis::IVSTLData* mesh = &MeshOf(handle);
        // The mesh was skipped on the scan; decoded now that it is chosen.
        if (!decoded && !mesh->LoadMeshFrom(stream))
            return false;
        // The mesh data moves into the part, but the emptied object stays alive in objects.
        // GiveColour needs it later, since SceneColour finds the entry by the object's address.
        auto part = std::make_unique<CorvanCore::Part>(mesh->ReleaseMesh());
        const std::wstring name = mesh->text.C_STR();
        part->SetName(name);
        {
            CorvanCore::HistoryUtilities::ScopedOperationEvent event(part->GetStl(), 2);
            event.SetDescription(CorvanCore::HistoryUtilities::MakeParameterLine(L"Filename", sourceName));
            event.Close();
        }
        // Each part gets an undo scope of its own, so three chosen meshes open three. A caller
        // that already holds a scope around the whole load passes recordUndo as false.
        std::unique_ptr<CorvanCore::UndoableActionScope> scope;
        if (recordUndo) {
            scope = std::make_unique<CorvanCore::UndoableActionScope>(7);
            LogTrace(L"Loading STL: " + name);
        }
        CorvanCore::Part::MakeNameUnique(part.get(), database);
        CorvanCore::DataSet* target = intoActiveDataSet ? database->GetActiveDataSet() : database->GetMainDataSet();
        // The unique_ptr lets go just before the part joins the data set; the steps after that use
        // the plain pointer.
        CorvanCore::Part* p = part.release();
        database->MoveItemToDataSet(target, p, true);
        GiveColour(p, objects, *mesh);
        // -1 stands for the preference. Only 1 and 2 are applied; any other value leaves the mesh
        // in the storage state it was read with.
        const int state = storageKind == -1 ? CorvanCore::GetPreference<int32_t>(L"Import/STL", L"memory_state_stl", 0)
                                            : storageKind;
        if (state == 1 || state == 2)
            p->GetStl()->GetHybrid().SetStorageState(state);
        if (scope)
            scope->End(true);
        if (made)
            ++*made;
    }
    return true;
}

// Scales the three low bytes one by one, cut to 0..255 and rounded down, and keeps the top byte.
// 0x01408020 times 1.5 gives 0x0160C030; at a factor of 3 the middle byte, 128, would reach 384
// and stops at 255.
uint32_t ScaleColourBytes(uint32_t colour, float factor)
{
    uint32_t out = colour & 0xFF000000u;
    for (int i = 0; i < 3; ++i) {
        const float scaled = float((colour >> (8 * i)) & 0xFF) * factor;
        const uint32_t byte = scaled <= 0.0f ? 0u : scaled >= 255.0f ? 255u : uint32_t(scaled);
        out |= byte << (8 * i);
    }
    return out;
}

// 0 stands both for an empty file and for one that cannot be opened.
int64_t PartFileSize(const std::wstring& path)
{
    MFile file;
    if (!file.OPEN_READ(MFileName(path.c_str())))
        return 0;
    const int64_t size = file.SIZE();
    file.CLOSE();
    return size < 0 ? 0 : size;
}

// ---- document routines -------------------------------------------------------------------------

namespace {

bool HasExtension(const std::wstring& path, const wchar_t* extension)
{
    return SameNoCase(Extension(path), extension);
}

std::vector<CorvanCore::Part*> ActiveParts()
{
    std::vector<CorvanCore::Part*> parts;
    if (CorvanCore::Application* application = CorvanCore::Application::Instance())
        if (CorvanCore::Database* database = application->GetDatabase())
            for (CorvanCore::Part* part : CorvanCore::DataSetQuery<CorvanCore::Part>(database->GetActiveDataSet()))
                parts.push_back(part);
    return parts;
}

int DefaultStorageKind()
{
    return CorvanCore::GetPreference<int32_t>(L"Import/STL", L"memory_state_stl", 0);
}

} // namespace

bool LoadPartFileIntoScene(CCorvanDoc& document, const std::wstring& path)
{
    const bool stl = HasExtension(path, L".stl");
    // Taken before loading, for two uses: its size shows whether parts came in, and its entries
    // are the parts to deselect then.
    const std::vector<CorvanCore::Part*> before = ActiveParts();
    bool ok = false;
    bool recorded = false;
    {
        std::unique_ptr<CorvanCore::UndoableActionScope> scope;
        if (!stl) {
            // One scope spans the whole container, and LoadPartContainer is told not to record, so
            // a file with several meshes makes one undo step. The STL branch opens no scope here.
            scope = std::make_unique<CorvanCore::UndoableActionScope>(7);
            recorded = true;
            LogTrace(L"Loading CVX: " + path);
        }
        if (stl)
            ok = ImportStlFile(&document, path, true, -1);
        else
            ok = LoadPartContainer(nullptr, CString(), &document, MFileName(path.c_str()), DefaultStorageKind(), false,
                                   true, false, false);
        const std::vector<CorvanCore::Part*> after = ActiveParts();
        const bool added = after.size() > before.size();
        // The old selection is dropped only when something new arrived; a failed or declined load
        // leaves it as it was.
        if (added)
            for (CorvanCore::Part* part : before)
                part->SetSelected(false);
        if (scope)
            scope->End(ok);
        // A container that brought no part would leave an empty undo step, so the step is taken
        // back once its scope has ended. The STL branch recorded nothing here, and undoing then
        // would hit an earlier action of the user.
        if (!added && recorded)
            if (OperationManager* manager = GetGlobalOperationManager())
                manager->UndoAndDiscard();
        if (added)
            PostDocumentNotification(DocCodePartsLoaded, &document, nullptr);
    }
    return ok;
}

// Expects the extension with its dot; an empty string or a lone dot is refused.
bool OpensAsDocumentFile(const std::wstring& extension)
{
    if (extension.size() < 2 || extension[0] != L'.')
        return false;
    CString project;
    project.LoadString(kProjectExtensionText);
    if (!project.IsEmpty() && SameNoCase(extension, static_cast<LPCWSTR>(project)))
        return true;
    // IsPartFile is given a file name, so a stem is put in front: ".cvx" is tested as "x.cvx".
    return IsPartFile(L"x" + extension) || SameNoCase(extension, L".stl") || SameNoCase(extension, L".cvx") ||
           SameNoCase(extension, L".mgr");
}

std::wstring ProjectLoadFilter()
{
    std::wstring filter;
    for (UINT id : kLoadTypes) {
        CString text;
        text.LoadString(id);
        const std::wstring entry = static_cast<LPCWSTR>(text);
        const std::vector<std::wstring> patterns = filenameparts::FilterPatterns(entry);
        // One unsuitable pattern drops the whole entry. A pattern has to be "*" plus a plain
        // extension: "*.stl" is tested as ".stl", while "*.*" fails on its second wildcard.
        const bool opens = !patterns.empty() && std::all_of(patterns.begin(), patterns.end(), [](const std::wstring& p) {
            return p.size() > 2 && p[0] == L'*' && p.find_first_of(L"*?", 1) == std::wstring::npos &&
                   OpensAsDocumentFile(p.substr(1));
        });
        const std::wstring description = filenameparts::FilterDescription(entry);
        if (!opens || description.empty())
            continue;
        // Each entry has the form "description|*.a;*.b|".
        filter += description + L"|";
        for (size_t i = 0; i < patterns.size(); ++i)
            filter += (i ? L";" : L"") + patterns[i];
        filter += L"|";
    }
    if (filter.empty())
        filter = L"Projects and parts (*.corvan;*.stl;*.cvx)|*.corvan;*.stl;*.cvx|";
    // The added bar makes the double bar that closes an MFC filter string; the fallback text above
    // ends in a single bar for the same reason.
    return filter + L"|";
}

bool OpenDocumentFile(CCorvanDoc& document, const std::wstring& path, int storageKind)
{
    // Spaces and quotes are stripped at both ends, since a quote left at the end would spoil the
    // extension test. Spaces inside the path stay.
    std::wstring trimmed = path;
    while (!trimmed.empty() && (trimmed.back() == L' ' || trimmed.back() == L'"'))
        trimmed.pop_back();
    while (!trimmed.empty() && (trimmed.front() == L' ' || trimmed.front() == L'"'))
        trimmed.erase(trimmed.begin());
    const bool stl = HasExtension(trimmed, L".stl");
    const bool cvx = HasExtension(trimmed, L".cvx");
    // Projects and other files open through the document, after its modifications are saved.
    if (!stl && !cvx)
        return document.SaveModified() && document.OnOpenDocument(trimmed.c_str()) != FALSE;
    // Must come before OnNewDocument, which clears the scene: a Cancel here leaves the document
    // untouched.
    if (!document.SaveModified())
        return false;
    document.OnNewDocument();
    bool ok = false;
    if (stl)
        ok = ImportStlFile(&document, trimmed, false, storageKind);
    else
        ok = LoadPartContainer(nullptr, CString(), &document, MFileName(trimmed.c_str()), storageKind, false, true,
                               false, true);
    // The document was emptied above, so the parts selected here are those the file brought in.
    for (CorvanCore::Part* part : ActiveParts())
        part->SetSelected(true);
    return ok;
}

bool CCorvanDoc::OpenFile(const CString& path, int storageKind)
{
    return OpenDocumentFile(*this, static_cast<LPCWSTR>(path), storageKind);
}

bool CCorvanDoc::LoadPartFile(const CString& path)
{
    return LoadPartFileIntoScene(*this, static_cast<LPCWSTR>(path));
}

// Only the first file that is neither STL nor .cvx is opened as the project; further ones are
// passed over. Dropping a.stl, p.corvan and b.cvx opens p.corvan, then adds a.stl and b.cvx to it.
// If the project does not open, no part is loaded.
void CCorvanDoc::OpenDroppedFiles(const std::vector<std::wstring>& files)
{
    auto isPart = [](const std::wstring& file) { return HasExtension(file, L".stl") || HasExtension(file, L".cvx"); };
    // The project first: opening it replaces the scene the parts are to join.
    auto project = std::find_if_not(files.begin(), files.end(), isPart);
    if (project != files.end() && !OpenDocumentFile(*this, *project, DefaultStorageKind()))
        return;
    for (const std::wstring& file : files)
        if (isPart(file))
            LoadPartFileIntoScene(*this, file);
}

void CCorvanDoc::OnFileProjectNew()
{
    if (DocumentHooks::IsDragInProgress())
        return;
    if (CWinApp* app = AfxGetApp())
        app->OnFileNew();
}

void CCorvanDoc::OnFileProjectLoad()
{
    // The shortcut comes without the update handler's say: a held drag refuses here too.
    if (DocumentHooks::IsDragInProgress())
        return;
    const std::wstring filter = ProjectLoadFilter();
    std::unique_ptr<CFileDialogCorvanForm> dialog(
        CreateFileDialogCorvan(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_ENABLESIZING, filter.c_str(), nullptr));
    CString title;
    title.LoadString(kLoadTitle);
    if (!title.IsEmpty())
        dialog->SetTitle(static_cast<LPCWSTR>(title));
    if (dialog->DoModal() != IDOK)
        return;
    // -1 leaves the mesh storage to the preference, read when the parts are built.
    OpenFile(dialog->GetPathName(), -1);
}
