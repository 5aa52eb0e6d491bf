/*
 * Writes the scene's undo state into a byte vector through an in-memory file, reads such a vector
 * back, and translates between parts and their registry references. The two directions share one
 * format, so a vector from SceneStructure is what RestoreSceneStructure expects.
 */
#include "tooling/design/SceneRecord.h"

#include "common/files/MFileMemory.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"

namespace ToolingDesign {

namespace {

CorvanCore::Database* SceneDatabase()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    return application ? application->GetDatabase() : nullptr;
}

} // namespace

std::vector<unsigned char> SceneStructure()
{
    CorvanCore::Database* db = SceneDatabase();
    MFileMemory file;
    if (!db || !file.OPEN_WRITE(1 << 12, nullptr) || !db->WriteUndoState(&file))
        return {};
    // The bytes are copied out while the file is still open, because the vector has to outlive it.
    std::vector<unsigned char> record(file.GET_BUFFER(), file.GET_BUFFER() + file.SIZE());
    file.CLOSE();
    return record;
}

bool RestoreSceneStructure(const std::vector<unsigned char>& record)
{
    CorvanCore::Database* db = SceneDatabase();
    MFileMemory file;
    // The reader takes the buffer as its own for the read only.
    std::vector<unsigned char> copy = record;
    if (!db || copy.empty() || !file.OPEN_READ(int32_t(copy.size()), copy.data()))
        return false;
    const bool ok = db->ReadUndoState(&file);
    file.CLOSE();
    return ok;
}

CorvanCore::Part* LivePart(CorvanCore::UndoReference reference)
{
    CorvanCore::Database* db = SceneDatabase();
    if (!db || reference == 0)
        return nullptr;
    CorvanCore::UndoPersistItems& registry = *db->GetUndoPersistItems();
    auto* part = dynamic_cast<CorvanCore::Part*>(registry.Find(reference));
    // Being found is not enough: the registry can also know a part the scene no longer holds.
    return part && registry.IsLive(part) ? part : nullptr;
}

CorvanCore::UndoReference ReferenceOf(const CorvanCore::Part* part)
{
    // 0 stands for no reference, and LivePart answers it with null.
    return part && part->GetRegistry() ? part->GetUndoReference() : 0;
}

} // namespace ToolingDesign
