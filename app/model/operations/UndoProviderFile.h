#pragma once
// The undo provider of operations that snapshot model items: two undo files per operation,
// the state before the operation and the state saved for redo just before an undo. An undo
// file holds, in this order: the database's structure record; with a unique-part record in
// the info list, the states of the distinct unique parts of the scope's parts; the number
// of scope items that take part in undo and each one's reference and state; then each
// plug-in provider's section in the operation manager's order.
#include <cstdint>
#include <memory>

#include "common/files/MFileName.h"
#include "model/operations/undo/Operation.h"

class MFile;

namespace CorvanCore {

class UndoProviderFile : public IUndoProvider {
public:
    static constexpr unsigned BUFFER_SIZE = 262144;

    UndoProviderFile() = default;
    UndoProviderFile(const UndoProviderFile&) = delete;
    UndoProviderFile& operator=(const UndoProviderFile&) = delete;
    // Deletes the files it named (and only those).
    ~UndoProviderFile() override;

    bool IsEnabled() override { return true; }
    // The length of the undo file written last.
    uint64_t GetUndoDataSize() override { return m_undoDataSize; }
    void SetRecoveryManager(IUndoRecoveryManager* manager) override { m_recoveryManager = manager; }

    // Writes the before-file (true) or the after-file; false when it cannot be opened or a
    // write fails.
    bool SaveState(bool before, const UndoStateInfo& infos, const UndoScope& scope);
    // Reads it back into the model; false when it cannot be opened or is damaged.
    bool RestoreState(bool before, const UndoStateInfo& infos);

    // One undo file is open at a time in the whole program. A new name comes from the
    // recovery manager on first write and is created exclusively; later writes reuse it.
    bool OpenForWriting(bool before);
    bool OpenForReading(bool before);
    // Records the length as the undo data size.
    void CloseAfterWriting();
    void CloseAfterReading();
    // The open undo file, or null.
    static MFile* GetCurrentUndoFile();

    const MFileName& GetFileName(bool before) const { return before ? m_before : m_after; }

private:
    MFileName& Name(bool before) { return before ? m_before : m_after; }

    MFileName m_before;
    MFileName m_after;
    uint64_t m_undoDataSize = 0;
    IUndoRecoveryManager* m_recoveryManager = nullptr;
};

} // namespace CorvanCore
