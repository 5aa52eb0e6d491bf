/*
 * Writes and reads undo snapshots through one file object shared by the whole program: an open
 * call sets it, the save and restore code and GetCurrentUndoFile use it, and a close call destroys
 * it. SaveState and RestoreState go through the same sections in the same order, so a change to
 * one needs the matching change in the other. A provider keeps up to two file names, obtained on
 * first write, and removes those files when it is destroyed.
 */
#include "model/operations/undo/UndoProviderFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "common/files/MFile.h"
#include "kernel/mesh/storage/MProcessSlots.h"
#include "model/operations/manager/OperationManager.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/Group.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/UniquePart.h"
#include "platform/win/files/Paths.h"

namespace CorvanCore {

namespace {

std::unique_ptr<MFile>& CurrentFile()
{
    // Allocated once and never freed, so no destructor runs at program exit and the pointer stays
    // usable during static destruction.
    static auto* file = new std::unique_ptr<MFile>();
    return *file;
}

std::string FsPath(const MFileName& name)
{
    return hvn::win::ToFsPath(std::wstring_view(name.GET()));
}

// Names that another file already has are skipped; a few tries are plenty in a private
// folder whose names only this instance makes.
constexpr int kNameAttempts = 16;

// Creates the file new, for this user only; false when the name is taken or refused.
bool CreateExclusively(const MFileName& name, bool& taken)
{
    taken = false;
    // O_EXCL makes the check and the creation one step: an existing name, even a symbolic link,
    // fails with EEXIST and nothing is overwritten. The descriptor is closed again because MFile
    // opens the file by name.
    const int fd = ::open(FsPath(name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        taken = errno == EEXIST;
        return false;
    }
    ::close(fd);
    return true;
}

Database* ApplicationDatabase()
{
    Application* app = Application::Instance();
    return app ? app->GetDatabase() : nullptr;
}

std::vector<std::shared_ptr<IPluginUndoProvider>> PluginProviders()
{
    std::vector<std::shared_ptr<IPluginUndoProvider>> providers;
    if (OperationManager* manager = GetGlobalOperationManager())
        manager->GetPluginUndoProviders(providers);
    return providers;
}

} // namespace

UndoProviderFile::~UndoProviderFile()
{
    for (const MFileName* name : {&m_before, &m_after})
        if (!name->IS_EMPTY())
            StlProcessSlots::RemoveOwnFile(FsPath(*name));
}

MFile* UndoProviderFile::GetCurrentUndoFile()
{
    return CurrentFile().get();
}

bool UndoProviderFile::OpenForWriting(bool before)
{
    std::unique_ptr<MFile>& current = CurrentFile();
    current.reset();
    MFileName& name = Name(before);
    bool created = false;
    // Skipped when the name exists from an earlier write. Only a taken name leads to another try;
    // a different failure, such as a folder without write access, would just repeat and ends the
    // loop.
    for (int attempt = 0; name.IS_EMPTY() && attempt < kNameAttempts; ++attempt) {
        MFileName candidate;
        if (!m_recoveryManager || !m_recoveryManager->GetNextUndoFileName(candidate) || candidate.IS_EMPTY())
            break;
        bool taken = false;
        if (CreateExclusively(candidate, taken)) {
            name = candidate;
            created = true;
        } else if (!taken) {
            break;
        }
    }
    if (name.IS_EMPTY())
        return false;
    auto file = std::make_unique<MFile>(BUFFER_SIZE);
    if (!file->OPEN_WRITE(name)) {
        if (created)
            StlProcessSlots::RemoveOwnFile(FsPath(name));
        // Forgetting the name lets the next write ask for a new one.
        name = MFileName();
        return false;
    }
    current = std::move(file);
    return true;
}

bool UndoProviderFile::OpenForReading(bool before)
{
    std::unique_ptr<MFile>& current = CurrentFile();
    current.reset();
    const MFileName& name = Name(before);
    if (name.IS_EMPTY())
        return false;
    auto file = std::make_unique<MFile>(BUFFER_SIZE);
    if (!file->OPEN_READ(name))
        return false;
    current = std::move(file);
    return true;
}

void UndoProviderFile::CloseAfterWriting()
{
    std::unique_ptr<MFile>& current = CurrentFile();
    if (!current)
        return;
    current->FLUSH();
    // The length is taken after the flush and while the file is still open; a negative one counts
    // as 0.
    const int64_t size = current->SIZE();
    m_undoDataSize = size > 0 ? uint64_t(size) : 0;
    current->CLOSE();
    current.reset();
}

void UndoProviderFile::CloseAfterReading()
{
    std::unique_ptr<MFile>& current = CurrentFile();
    if (current)
        current->CLOSE();
    current.reset();
}

bool UndoProviderFile::SaveState(bool before, const UndoStateInfo& infos, const UndoScope& scope)
{
    Database* db = ApplicationDatabase();
    if (!db || !OpenForWriting(before))
        return false;
    MFile* file = CurrentFile().get();
    bool ok = db->WriteUndoState(file);
    UndoStreamOut stream(file);
    if (infos.Find<UndoStateInfoUniquePart>()) {
        std::vector<Part*> parts;
        for (IUndoPersist* item : scope)
            if (auto* p = dynamic_cast<Part*>(item))
                parts.push_back(p);
        WriteUniquePartStates(stream, parts, infos);
    }
    // Filtered before writing because the count precedes the items: a scope of five with one null
    // and one excluded item writes 3.
    std::vector<IUndoPersist*> items;
    for (IUndoPersist* item : scope)
        if (item && !item->IsExcludedFromUndo())
            items.push_back(item);
    stream.WriteDword(uint32_t(items.size()));
    for (IUndoPersist* item : items) {
        stream.WriteReference(item);
        item->SaveUndoState(stream, infos);
    }
    for (const std::shared_ptr<IPluginUndoProvider>& provider : PluginProviders())
        provider->SaveUndo(stream, infos, scope);
    file->FLUSH();
    // The file's result is read before CloseAfterWriting, which destroys the object. Earlier
    // failures do not cut the writing short; they only make the return value false.
    ok = ok && stream.IsOk() && file->GET_RESULT() == 0;
    CloseAfterWriting();
    return ok;
}

bool UndoProviderFile::RestoreState(bool before, const UndoStateInfo& infos)
{
    Database* db = ApplicationDatabase();
    if (!db || !OpenForReading(before))
        return false;
    MFile* file = CurrentFile().get();
    UndoStreamIn stream(file);
    bool ok = db->ReadUndoState(file);
    // The info list must have the unique-part record exactly when it had it at the save; otherwise
    // the item count would be read from the wrong place.
    if (ok && infos.Find<UndoStateInfoUniquePart>())
        ok = ReadItemStates(stream, infos, *db->GetUndoPersistItems());
    if (ok)
        ok = ReadItemStates(stream, infos, *db->GetUndoPersistItems());
    // A failed section stops the ones after it, because the stream is then no longer known to be
    // at the start of a section.
    if (ok)
        for (const std::shared_ptr<IPluginUndoProvider>& provider : PluginProviders())
            provider->RestoreUndo(stream, infos);
    ok = ok && stream.IsOk();
    // Group records whose members did not all come back stay behind no longer.
    Group::ClearPendingRecords();
    CloseAfterReading();
    return ok;
}

} // namespace CorvanCore
