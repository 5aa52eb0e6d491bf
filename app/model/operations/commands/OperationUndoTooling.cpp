/*
 * Saves and restores the tooling state of one part through undo files, with the operation kind
 * choosing the caption, the record and the cavity halves. The first SaveState finds the part
 * through a hook and keeps its undo reference in m_toolingField; later saves and restores resolve
 * that reference instead of asking again. The installed hooks do the reading and writing between
 * the provider's open and close calls.
 */
#include "model/operations/commands/OperationUndoTooling.h"

#include "common/files/MFile.h"
#include "common/strings/LoadResourceText.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"

ToolingUndoHooks& GetToolingUndoHooks()
{
    static ToolingUndoHooks hooks;
    return hooks;
}

OperationUndoTooling::OperationUndoTooling(int32_t kind) : CorvanCore::OperationUndoFile<CorvanCore::ParametersDummy>(kind)
{
}

uint32_t OperationUndoTooling::CaptionId(int32_t kind)
{
    // Each range maps consecutive kinds to consecutive texts: 1003 gives 35177 and 1013 gives
    // 36188. Kinds outside the listed ones share the last caption.
    if (kind >= 1001 && kind <= 1006)
        return 35175u + uint32_t(kind - 1001);
    if (kind >= 1007 && kind <= 1021)
        return 36182u + uint32_t(kind - 1007);
    if (kind == 1022)
        return 36366;
    if (kind == 10121)
        return 36369;
    return 36121;
}

void OperationUndoTooling::GetName(std::wstring& name) { name = LoadResourceText(CaptionId(m_kind)); }

ToolingUndoRecord OperationUndoTooling::RecordOf(int32_t kind)
{
    if (kind >= 1001 && kind <= 1006)
        return ToolingUndoRecord::CavityFields;
    if (kind == 1013)
        return ToolingUndoRecord::CurrentSurface;
    if (kind == 1014 || kind == 1017 || kind == 1019)
        return ToolingUndoRecord::BorderPoints;
    return ToolingUndoRecord::Tree;
}

void OperationUndoTooling::CavityHalvesOf(int32_t kind, bool& lower, bool& upper)
{
    // Kinds 1004 to 1006 fold onto 1001 to 1003, so 1005 becomes 1002 and selects the upper half
    // only, while 1006 selects both. Kinds from 1007 up fold to 1004 or more and select neither.
    const int32_t k = kind >= 1004 ? kind - 3 : kind;
    lower = k == 1001 || k == 1003;
    upper = k == 1002 || k == 1003;
}

CorvanCore::Part* OperationUndoTooling::GetToolingPart() const
{
    CorvanCore::Application* app = CorvanCore::Application::Instance();
    CorvanCore::Database* db = app ? app->GetDatabase() : nullptr;
    CorvanCore::UndoPersistItems* items = db ? db->GetUndoPersistItems() : nullptr;
    // Zero means that no part has been recorded yet.
    if (!items || m_toolingField == 0)
        return nullptr;
    CorvanCore::IUndoPersist* held = items->Find(CorvanCore::UndoReference(m_toolingField));
    return held && items->IsLive(held) ? dynamic_cast<CorvanCore::Part*>(held) : nullptr;
}

CorvanCore::Part* OperationUndoTooling::FindPart() const
{
    // The after-state and every restore belong to the part whose state was saved first,
    // whatever is selected by then; a part that has gone since takes nothing back.
    if (m_toolingField != 0)
        return GetToolingPart();
    const ToolingUndoHooks& hooks = GetToolingUndoHooks();
    // Cavity kinds take the document's tooling part, the others the selected one; an unset hook
    // gives no part, and the save or restore then fails.
    const auto& find = RecordOf(m_kind) == ToolingUndoRecord::CavityFields ? hooks.documentTooling : hooks.selectedTooling;
    return find ? find() : nullptr;
}

bool OperationUndoTooling::SaveState(bool before)
{
    const ToolingUndoHooks& hooks = GetToolingUndoHooks();
    CorvanCore::Part* part = FindPart();
    if (!part || !hooks.write)
        return false;
    m_toolingField = int32_t(part->GetUndoReference());
    CorvanCore::UndoProviderFile& provider = GetProvider();
    if (!provider.OpenForWriting(before))
        return false;
    MFile* file = CorvanCore::UndoProviderFile::GetCurrentUndoFile();
    bool lower = false, upper = false;
    CavityHalvesOf(m_kind, lower, upper);
    bool ok = file && hooks.write(*file, *part, RecordOf(m_kind), lower, upper);
    if (file) {
        // Flushing comes before the result check so that errors in buffered data are seen too; the
        // file is closed whatever the outcome.
        file->FLUSH();
        ok = ok && file->GET_RESULT() == 0;
    }
    provider.CloseAfterWriting();
    return ok;
}

bool OperationUndoTooling::RestoreState(bool before)
{
    const ToolingUndoHooks& hooks = GetToolingUndoHooks();
    CorvanCore::Part* part = FindPart();
    if (!part || !hooks.read)
        return false;
    CorvanCore::UndoProviderFile& provider = GetProvider();
    if (!provider.OpenForReading(before))
        return false;
    MFile* file = CorvanCore::UndoProviderFile::GetCurrentUndoFile();
    const ToolingUndoRecord record = RecordOf(m_kind);
    const bool ok = file && hooks.read(*file, *part, record);
    provider.CloseAfterReading();
    // The restored hook runs after the file is closed and only when reading succeeded, whereas the
    // call after it receives the outcome either way.
    if (ok && hooks.restored)
        hooks.restored(*part, record);
    CorvanCore::AfterKindUndoFileRestored(m_kind, ok);
    return ok;
}
