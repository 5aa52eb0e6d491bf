/*
 * Saves and loads whole project files. Save has CorvanSAXProjectFile write into a sibling file,
 * puts that in the target's place only when writing succeeded, then validates the header and
 * merely reports the outcome. Load takes a snapshot of the database, parses, runs the follow-up
 * steps and, on failure, uses the snapshot to take out what was added. The root object keeps two
 * descriptions apart: m_program for this program and m_file for the file being read, whose product
 * version decides which fix-ups run. Preview drawing, self-learning data and fix-ups come in
 * through the shared ProjectFileSlots.
 */
#include "document/project/ProjectFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <set>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/progress/MProgress.h"
#include "document/project/ModuleItemsSax.h"
#include "document/project/ProjectContexts.h"
#include "document/project/ProjectDatabaseSax.h"
#include "model/exchange/HvnSaxProjectWriter.h"
#include "model/exchange/MSAXPreview.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/MachineLayer.h"
#include "model/scene/database/ViewPoint.h"
#include "platform/mfc/CString.h"
#include "platform/win/Errors.h"
#include "platform/win/Format.h"
#include "platform/win/files/Paths.h"
#include "platform/win/window/Prompter.h"
#include "platform/win/gdi/RasterDC.h"
#include "xmlpersist/MSAXWriter.h"
#include "xmlpersist/xml/MXMLValidate.h"
#include "xmlpersist/SAXError.h"

using namespace CorvanCore;

// One identity for the whole process, built on first use; GetProgramApplicationInfo reads it anew
// on each call, so changes made through the reference show up in root objects constructed later.
ProgramIdentity& GetProgramIdentity()
{
    static ProgramIdentity identity;
    return identity;
}

// Shared by writing and loading. The code here tests each slot before calling it, so an empty one
// leaves its step out or falls back to a default.
ProjectFileSlots& GetProjectFileSlots()
{
    static ProjectFileSlots slots;
    return slots;
}

MSAXProductInfo GetProgramProductInfo()
{
    return MSAXProductInfo(L"Corvan", kProductVersion.major, kProductVersion.minor, kProductVersion.fixed,
                           kProductVersion.build);
}

// The array references fix the lengths at compile time: three external numbers, and four internal
// ones with the build last.
MSAXApplicationInfo MakeApplicationInfo(const std::wstring& product, const int32_t (&external)[3],
                                        const int32_t (&internal)[4], const std::wstring& language)
{
    MSAXApplicationInfo application;
    application.m_product = product;
    application.m_externalMajor = external[0];
    application.m_externalMinor = external[1];
    application.m_externalFixed = external[2];
    application.m_internalMajor = internal[0];
    application.m_internalMinor = internal[1];
    application.m_internalFixed = internal[2];
    application.m_internalBuild = internal[3];
    application.m_language = language;
    application.m_debug = false;
    return application;
}

MSAXApplicationInfo GetProgramApplicationInfo()
{
    const ProgramIdentity& identity = GetProgramIdentity();
    return MakeApplicationInfo(identity.product, identity.externalVersion, identity.internalVersion, identity.language);
}

// Decides by the version that wrote the file. For 14.4.0 the limit is build 9: build 8 needs the
// fix-up, build 9 does not, and neither does 14.4.1. For 15.0.0 the limit is build 16.
bool NeedsMachineFixUp(const MSAXProductInfo& v)
{
    return v.m_major < 14 || (v.m_major == 14 && v.m_minor != 4) ||
           (v.m_major == 14 && v.m_minor == 4 && v.m_fixed == 0 && v.m_build < 9) ||
           (v.m_major >= 15 && v.m_minor == 0 && v.m_fixed == 0 && v.m_build < 16);
}

// Every version before 15 needs it, and 15.0.0 up to build 15; 15.0.0 build 16 and 15.0.1 do not.
bool NeedsAngleMeasurementFixUp(const MSAXProductInfo& v)
{
    return v.m_major < 15 || (v.m_major == 15 && v.m_minor == 0 && v.m_fixed == 0 && v.m_build < 16);
}

void MSAXReaderForProgress::OnBlockParsed()
{
    // The innermost open scope moves (nothing moves without one); the manager's plain
    // pointer stack says nothing about open scopes.
    MProgressManager::IncrementLast(1.0);
    // The bar runs in circles, since the number of blocks is not known here: calls 1 to 99 move it
    // to 99, and the 100th adds its step and then takes the whole 100 back.
    if (++m_calls % 100 == 0)
        MProgressManager::IncrementLast(-100.0);
}

namespace {

constexpr UINT kPartOutsideDataSet = 47201;

// The text of a string resource, or the fallback when the language library has none.
std::wstring ResourceText(UINT id, const std::wstring& fallback)
{
    CString text;
    // A resource that loads but is empty counts as missing, so the user does not get a blank
    // message.
    if (text.LoadString(id) && !text.IsEmpty())
        return std::wstring(text.GetString());
    return fallback;
}

void ShowError(UINT id, const std::wstring& fallback)
{
    MessageBoxW(nullptr, ResourceText(id, fallback).c_str(), nullptr, MB_OK | MB_ICONERROR);
}

// Everything of a database before a load, to take back what a failed load added.
struct DatabaseSnapshot {
    // Records plain pointers to the data sets, their items and the active set. It must be built
    // before parsing starts, as whatever is present at this moment counts as old. A null database
    // turns both this and Restore into no-ops.
    explicit DatabaseSnapshot(Database* database) : database(database)
    {
        if (!database)
            return;
        sets.insert(database->GetDataSets().begin(), database->GetDataSets().end());
        sets.insert(database->GetMainDataSet());
        for (DataSet* set : sets)
            for (IDataItem* item : set->GetItems())
                items.insert(item);
        active = database->GetActiveDataSet();
    }

    // Undoes additions only. New items are first detached from the old data sets, then the new
    // data sets are removed, and last the formerly active set is activated again if the database
    // still holds it.
    void Restore()
    {
        if (!database)
            return;
        // A copy, because removing data sets below changes the database's own list.
        std::vector<DataSet*> now = database->GetDataSets();
        now.push_back(database->GetMainDataSet());
        for (DataSet* set : now) {
            if (!sets.count(set))
                continue;
            // Copied for the same reason: detaching an item changes the list being walked.
            const std::vector<IDataItem*> held = set->GetItems();
            for (IDataItem* item : held)
                if (!items.count(item))
                    database->DetachItem(item, false);
        }
        for (DataSet* set : now)
            if (!sets.count(set))
                database->RemoveItem(set, false);
        if (active && database->ContainsDataSet(active))
            database->ActivateDataSet(active);
    }

    Database* database;
    std::set<DataSet*> sets;
    std::set<IDataItem*> items;
    DataSet* active = nullptr;
};

// A private folder for the preview picture, removed with the object.
class PreviewFolder {
public:
    PreviewFolder()
    {
        // An unset and an empty TMPDIR both lead to /tmp.
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/corvan-preview-XXXXXX";
        // mkdtemp overwrites the six X characters in place, so it needs a writable buffer with a
        // terminating null. If it fails, m_path stays empty, IsValid returns false and the
        // destructor has nothing to remove.
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (::mkdtemp(name.data()))
            m_path = name.data();
    }
    ~PreviewFolder()
    {
        if (m_path.empty())
            return;
        // The overload with an error code is used so that a file system error does not throw out
        // of the destructor; a folder that cannot be removed is left behind silently.
        std::error_code error;
        std::filesystem::remove_all(m_path, error);
    }
    bool IsValid() const { return !m_path.empty(); }
    std::wstring Path() const { return hvn::win::Utf8ToWide(m_path); }

private:
    std::string m_path;
};

} // namespace

// Only a list of exactly one part makes a PartFile; an empty list and one of two or more both give
// PartListFile. A context that is neither a part list nor a platform file counts as a whole
// project.
std::wstring GetProjectFileType(ISAXWriteContext& context)
{
    if (auto* list = dynamic_cast<PartListWriteContext*>(&context))
        return list->GetList().size() == 1 ? L"PartFile" : L"PartListFile";
    if (dynamic_cast<PlatformFileWriteContext*>(&context))
        return L"PlatformFile";
    return L"ProjectFile";
}

// ---- the root -----------------------------------------------------------------------------

CorvanSAXProjectFile::CorvanSAXProjectFile()
{
    // What this program says of itself. WriteProject puts it at the head of each file, and on
    // reading it is compared with the file's own description in m_file.
    m_program = MSAXCompatibilityInfo(MSAXSystemInfo(), GetProgramProductInfo(), GetProgramApplicationInfo(),
                                      MSAXFileVersionInfo(L"Corvan", 1, 1));
    m_program.AddForwardCompatibleApplication(L"Corvan", 13, 1);
    m_program.AddForwardCompatibleApplication(L"Trivex", 1, 0);
    m_program.AddForwardCompatibleApplication(L"HvnBrisarKernel", 1, 0);
    m_program.AddBackwardCompatibleApplication(L"Corvan", 10);
    m_program.AddBackwardCompatibleApplication(L"Trivex", 1);
    m_program.AddBackwardCompatibleApplication(L"HvnBrisarKernel", 1);
    m_program.AddBackwardCompatibleApplication(L"HvnStl", 1);
    RegisterCorvanTemporarySaxHandler();
}

CorvanSAXProjectFile::~CorvanSAXProjectFile() = default;

// Draws the items into an off-screen bitmap, saves that as an image in a private folder and writes
// the preview from there. The folder object lives to the end of the method, so the image still
// exists when preview.Write runs.
bool CorvanSAXProjectFile::WritePreview(MSAXWriter& writer, const std::vector<IDataItem*>& items)
{
    constexpr int32_t size = 128;
    MSAXPreview preview;
    preview.SetName(L"preview_128x128");
    preview.SetWidth(size);
    preview.SetHeight(size);
    PreviewFolder folder;
    HDC dc = CreateCompatibleDC(nullptr);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = size;
    // A positive height makes the bitmap bottom-up, as GDI defines it.
    info.bmiHeader.biHeight = size;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = dc ? CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
    bool saved = false;
    if (bitmap && folder.IsValid()) {
        HGDIOBJ old = SelectObject(dc, bitmap);
        const ProjectFileSlots& slots = GetProjectFileSlots();
        // White unless the slot supplies a colour. With no renderer or no bounded items, this
        // plain background is the whole picture.
        HBRUSH brush = CreateSolidBrush(slots.previewBackground ? slots.previewBackground() : RGB(255, 255, 255));
        RECT whole{0, 0, size, size};
        FillRect(dc, &whole, brush);
        DeleteObject(brush);
        IntegerBox box;
        for (IDataItem* item : items)
            if (auto* bounded = dynamic_cast<IBoundingBox*>(item)) {
                IntegerBox one;
                bounded->GetBoundingBox(one, false, MMTransformMatrix());
                // Empty boxes are left out so that they cannot distort the union.
                if (!one.IsNonEmpty())
                    continue;
                // The box stores minimum and maximum in pairs, so axis 0 uses entries 0 and 1 and
                // axis 2 uses entries 4 and 5.
                for (int axis = 0; axis < 3; ++axis) {
                    box[2 * axis] = std::min(box[2 * axis], one[2 * axis]);
                    box[2 * axis + 1] = std::max(box[2 * axis + 1], one[2 * axis + 1]);
                }
            }
        if (box.IsNonEmpty() && slots.previewRenderer) {
            double extent = 0;
            double centre[3];
            for (int axis = 0; axis < 3; ++axis) {
                // Both ends are turned into double before subtracting, as the difference of two
                // large integers of opposite sign could overflow.
                extent = std::max(extent, double(box[2 * axis + 1]) - double(box[2 * axis]));
                centre[axis] = (double(box[2 * axis + 1]) + double(box[2 * axis])) / 2.0;
            }
            // Half the space diagonal of a cube with the largest extent as its side, so the box
            // fits the window from whatever direction it is seen. A box of 100 by 40 by 20 gives
            // an extent of 100 and a half width of about 86.6; with its centre at x 50 the window
            // runs from -36.6 to 136.6.
            const double half = std::sqrt(3.0) * extent / 2.0;
            ViewPoint view;
            view.SetViewWindow(centre[0] - half, centre[1] - half, centre[0] + half, centre[1] + half);
            view.SetViewportRect(0, 0, size, size);
            view.SetCenter(MMPoint3d<double>(centre[0], centre[1], centre[2]));
            view.SetStandardView(7);
            slots.previewRenderer(dc, items, view);
        }
        saved = preview.SaveImage(folder.Path(), dc);
        // The bitmap has to leave the device context before it is deleted, because GDI does not
        // delete a bitmap that is still selected.
        SelectObject(dc, old);
    }
    if (bitmap)
        DeleteObject(bitmap);
    if (dc)
        DeleteDC(dc);
    // An image that was not saved fails the preview, and WriteProject then fails as a whole.
    return saved && preview.Write(writer);
}

// Writes the compatibility information, ProjectInfo and Database in that order, which HandleTag
// relies on for the file type. Each failure closes the elements opened so far before returning
// false.
bool CorvanSAXProjectFile::WriteProject(MSAXWriter& writer, ISAXWriteContext& context)
{
    if (!m_program.Write(writer))
        return false;
    // Refused before the file is touched: a part file without its part would read back
    // empty while the save reported success.
    if (auto* list = dynamic_cast<PartListWriteContext*>(&context); list && !list->HoldsEveryListedItem()) {
        ShowError(kPartOutsideDataSet, L"The part file cannot be written: a part to be saved is not in a data set "
                                       L"of the scene.");
        return false;
    }
    auto* options = dynamic_cast<CorvanWriteContext*>(&context);
    // A plain file keeps an empty ProjectInfo without previews or type, so reading it back leaves
    // the file type empty.
    const bool plain = options && options->plainFile;
    writer.WriteStartTag(L"ProjectInfo");
    if (!plain) {
        std::vector<IDataItem*> items;
        context.GetItems(items);
        writer.WriteStartTag(L"Previews");
        if (!WritePreview(writer, items)) {
            writer.WriteEndTag(L"Previews");
            writer.WriteEndTag(L"ProjectInfo");
            return false;
        }
        writer.WriteEndTag(L"Previews");
        MSAXPreviewInfo previewInfo;
        if (!previewInfo.Write(writer)) {
            writer.WriteEndTag(L"ProjectInfo");
            return false;
        }
        writer.WriteStartTag(L"Corvan");
        items.clear();
        context.GetItems(items);
        if (!items.empty()) {
            writer.WriteStartTag(L"SelfLearningInfo");
            const ProjectFileSlots& slots = GetProjectFileSlots();
            if (slots.selfLearningWriter)
                slots.selfLearningWriter(writer, items);
            writer.WriteEndTag(L"SelfLearningInfo");
        }
        writer.WriteStartTag(L"ProjectFileType");
        writer.WriteValue(L"Type", GetProjectFileType(context));
        writer.WriteEndTag(L"ProjectFileType");
        writer.WriteEndTag(L"Corvan");
    }
    writer.WriteEndTag(L"ProjectInfo");
    writer.WriteStartTag(L"Database");
    // The result is kept so that Database is closed whether or not its content was written.
    const bool ok = CorvanSAXDatabase(&context).Write(writer);
    writer.WriteEndTag(L"Database");
    return ok;
}

// Chooses by depth, the number of open parent elements, and then by parent name. The type lies at
// depth 4: project element, ProjectInfo, Corvan, ProjectFileType, Type. Previews and
// SelfLearningInfo are not matched and so are declined.
bool CorvanSAXProjectFile::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    const unsigned int depth = reader.GetNumParentTags();
    if (depth == 0) {
        // Cleared for each new document, so a root object used again does not keep the type of the
        // file before.
        m_fileType.clear();
        return true; // the project element
    }
    if (depth == 1) {
        if (tag == L"CompatibilityInfo") {
            // The compatibility information goes into m_file and leaves m_program untouched.
            reader.PushTagHandler(&m_file);
            return true;
        }
        if (tag == L"ProjectInfo")
            return true;
        if (tag == L"Database" && m_readContext) {
            // The project information comes first, so the file's type is known here.
            if (auto* options = dynamic_cast<CorvanReadContext*>(m_readContext))
                options->fileType = m_fileType;
            reader.PushTagHandlerHelper(new CorvanSAXDatabase(m_readContext));
            return true;
        }
        return false;
    }
    if (depth == 2 && reader.GetParentTag(1) == L"ProjectInfo")
        return tag == L"CorvanProjectInfo" || tag == L"Corvan";
    if (depth == 3 && reader.GetParentTag(1) == L"Corvan")
        return tag == L"ProjectFileType";
    if (depth == 4 && reader.GetParentTag(1) == L"ProjectFileType" && tag == L"Type")
        reader.ReadValue(m_fileType);
    return false;
}

void CorvanSAXProjectFile::HandleEndTag(const std::wstring& tag)
{
    if (tag == L"CompatibilityInfo")
        m_file.IsFileCompatibilityWithApplication(m_program);
}

// Load calls this after parsing and after the helpers' own follow-up, when m_file holds the
// writer's version and the data sets are filled. It needs the read context still set and does
// nothing without a database.
void CorvanSAXProjectFile::InitAfterLoading()
{
    Database* database = m_readContext ? m_readContext->GetDatabase() : nullptr;
    if (!database)
        return;
    const MSAXProductInfo& writtenBy = m_file.GetProductInfo();
    const ProjectFileSlots& slots = GetProjectFileSlots();
    // The main data set is put in front explicitly, so that its machine is fixed as well as those
    // of the other sets.
    std::vector<DataSet*> sets{database->GetMainDataSet()};
    sets.insert(sets.end(), database->GetDataSets().begin(), database->GetDataSets().end());
    if (NeedsMachineFixUp(writtenBy) && slots.machineFixUp)
        for (DataSet* set : sets)
            if (MachineLayer::IMachine* machine = MachineLayer::GetMachine(set))
                slots.machineFixUp(machine);
    if (NeedsAngleMeasurementFixUp(writtenBy) && slots.angleMeasurementFixUp)
        slots.angleMeasurementFixUp(database);
}

// ---- the entries --------------------------------------------------------------------------

bool Save(ISAXWriteContext& context, CorvanSAXProjectFile& file, const std::wstring& path)
{
    // Refused before the file is touched: a part file without its part would read back
    // empty while the save reported success.
    if (auto* list = dynamic_cast<PartListWriteContext*>(&context); list && !list->HoldsEveryListedItem()) {
        ShowError(kPartOutsideDataSet, L"The part file cannot be written: a part to be saved is not in a data set "
                                       L"of the scene.");
        return false;
    }
    auto* options = dynamic_cast<CorvanWriteContext*>(&context);
    const bool plain = options && options->plainFile;
    // A read-only target is refused as Windows refuses to open it for writing.
    const std::string target = hvn::win::ToFsPath(path);
    // Write permission is tested only for a file that exists, since a new target has none to test.
    // The test is needed here because the writer opens the sibling and never the target itself.
    const bool exists = ::access(target.c_str(), F_OK) == 0;
    if (exists && ::access(target.c_str(), W_OK) != 0) {
        ShowError(37548, L"The file cannot be written: access denied.");
        return false;
    }
    // All writing goes to this file, so the target keeps its old content until ReplaceTarget.
    hvn::win::SiblingFile sibling(path);
    MSAXWriter writer;
    if (options)
        writer.SetEntryCache(options->entryCache);
    // The recovery copy is written after every step and read back only after a crash: it
    // takes zlib's fastest level, which any reader inflates as it does the others.
    const ESAXCompressionLevel level = plain ? SAX_COMPRESSION_1 : SAX_COMPRESSION_DEFAULT;
    // Written through the handle held since the file was made, not by its name.
    if (!sibling.IsOpen() ||
        !writer.Open(sibling.OpenPath().c_str(), plain ? SAX_ENCRYPTION_NONE : SAX_ENCRYPTION_HVN32, level, true)) {
        // Fetched before anything else, as later calls may overwrite the last error. Only a denied
        // access gets a message; other causes just return false.
        const DWORD error = GetLastError();
        if (error == ERROR_ACCESS_DENIED)
            ShowError(37548, L"The file cannot be written: access denied.");
        return false;
    }
    bool ok = false;
    try {
        ok = file.WriteProject(writer, context);
        // Close stands first in the expression so that it also runs after a failed WriteProject;
        // the other way round, the short circuit would skip it.
        ok = writer.Close() && ok;
    } catch (const MSAXError::MMissingReference& missing) {
        // A reference to something never written makes the file unusable, so the sibling is
        // dropped and the target stays as it was.
        sibling.Discard();
        ShowError(missing.code, missing.message);
        return false;
    }
    if (!ok)
        return false;
    if (!sibling.ReplaceTarget()) {
        if (GetLastError() == ERROR_ACCESS_DENIED)
            ShowError(37548, L"The file cannot be written: access denied.");
        return false;
    }
    // Runs on the finished file under its final name. The validator is passed in as a function
    // that gets the document, schema and namespace and writes its messages to the stream.
    const ProjectSchemaResult validation = ValidateProjectHeader(
        path, [](const std::wstring& document, const std::wstring& schema, const std::wstring& ns, std::wostream& out) {
            MXMLValidate validator(document, schema, ns);
            return validator.Validate(out);
        });
    // A header that fails validation is only reported: the target has already been replaced, and
    // Save still returns true. A check that did not run shows nothing.
    if (validation.ran && !validation.valid)
        MessageBoxW(nullptr, validation.messages.c_str(), L"Validation Result", MB_OK | MB_ICONERROR | MB_SYSTEMMODAL);
    return true;
}

std::wstring DescribeReadError(const MSAXError::MGeneric& error, const std::wstring&)
{
    return ResourceText(error.code, error.message);
}

std::wstring DescribeReadError(const MSAXError::MParse& error, const std::wstring& path)
{
    if (error.line == 0)
        return DescribeReadError(static_cast<const MSAXError::MGeneric&>(error), path);
    return ResourceText(error.code, error.message) + L" (" + path +
           hvn::win::FormatW(L", line %I64u, column %I64u", error.line, error.column) +
           (error.detail.empty() ? L"" : L": " + error.detail) + L")";
}

bool Load(ISAXReadContext& context, CorvanSAXProjectFile& file, const std::wstring& path, std::wstring* error)
{
    // Kept so that the file object gets its former context back at the end. The new context
    // belongs to the caller and may be gone soon after this call, as in LoadProjectFile, where it
    // is a local.
    ISAXReadContext* previous = file.GetReadContext();
    file.SetReadContext(&context);
    DatabaseSnapshot snapshot(context.GetDatabase());
    std::wstring refused;
    bool loaded = false;
    // loaded becomes true only after the last step, so a failure in the follow-up work is rolled
    // back just like a parse error.
    try {
        MSAXReaderForProgress reader;
        reader.Parse(path.c_str(), &file);
        reader.InitHelpersAfterLoading();
        file.InitAfterLoading();
        loaded = true;
    } catch (const MSAXError::MParse& failure) {
        // MParse derives from MGeneric and has to be caught first, or its line and column would be
        // lost.
        refused = DescribeReadError(failure, path);
    } catch (const MSAXError::MGeneric& failure) {
        refused = DescribeReadError(failure, path);
    } catch (...) {
    }
    if (!loaded) {
        // Taken back before the message is shown, so the database is already restored while the
        // box is open.
        snapshot.Restore();
        // A caller that passes error gets the text and no message box; it is empty for exceptions
        // of unknown type. After a successful load the string is left untouched.
        if (error)
            *error = refused;
        else if (!refused.empty())
            MessageBoxW(nullptr, refused.c_str(), nullptr, MB_OK | MB_ICONERROR);
    }
    file.SetReadContext(previous);
    return loaded;
}

bool Load(ISAXReadContext& context, CorvanSAXProjectFile& file, const std::wstring& path)
{
    return Load(context, file, path, nullptr);
}

bool SaveProjectFile(CorvanSAXProjectFile& file, const std::wstring& path)
{
    // Without an application there is no database to save, and the call returns false without a
    // message.
    Application* application = Application::Instance();
    if (!application)
        return false;
    ProjectFileWriteContext context(application->GetDatabase());
    return Save(context, file, path);
}

bool LoadProjectFile(const std::wstring& path, CorvanSAXProjectFile& file)
{
    Application* application = Application::Instance();
    if (!application)
        return false;
    // Lives only for this call; Load puts the file's former context back before returning, so no
    // pointer to it remains in the root object.
    CorvanReadContext context(application->GetDatabase());
    return Load(context, file, path);
}
