#pragma once
// Everything a running instance leaves on disk lies in one private folder of the user, the
// program's state folder "recovery" (under $CORVAN_CONFIG_DIR when set, else
// $XDG_STATE_HOME/Corvan or ~/.local/state/Corvan; mode 0700, owned by the user, never a
// link), which outlives a reboot as the temporary folder does not: its auto-recovery file
// "CorvanRecoveryFile_<n>.tmp" and its undo files "rps_<n>_<k>.tmp", where n is the
// instance number the instance holds through the lock file "RPUndoMutex<n>.lock" for its
// life. A number whose lock nobody holds but whose recovery file exists belongs to a
// crashed instance, whose files a later instance can offer to recover.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "common/files/MFileName.h"
#include "model/operations/undo/Operation.h"

namespace CorvanCore {

class UndoRecoveryManagerFile : public IUndoRecoveryManager {
public:
    // Takes the client over; chooses the instance number, then is enabled.
    explicit UndoRecoveryManagerFile(std::unique_ptr<IRecoveryClient> client);
    // Deletes this instance's recovery and undo files and gives the number back.
    ~UndoRecoveryManagerFile() override;

    bool IsEnabled() override { return m_enabled; }
    // Switching off deletes this instance's recovery file.
    void SetEnabled(bool enabled) override;
    // Offers the recovery file of a crashed instance: declined, its files go (only its);
    // left unanswered, they stay for a later start; accepted, this instance gives up its
    // own files, takes over the crashed instance's number and reads the file back through
    // the client. A file that cannot be read is set aside as "DamagedRecoveryFile_<n>_<k>
    // .corvan" (never offered again, never deleted) and the client reports it.
    bool CheckForRecovery() override;
    // The client writes the model under this instance's recovery file name (through a new
    // file renamed over it, so a crash keeps the previous point).
    bool SaveRecoveryPoint() override;
    // "rps_<n>_<counter>.tmp" in the folder, counting up; also while not enabled. False
    // only when the user has no private folder.
    bool GetNextUndoFileName(MFileName& name) override;

    uint32_t GetInstanceNumber() const { return m_instance; }
    const MFileName& GetRecoveryFileName() const { return m_recoveryFile; }
    // The folder's file-system path ending in '/'; empty when none could be had.
    const std::string& GetFolder() const { return m_folder; }

    static constexpr const char* FolderName = "recovery";

private:
    void ChooseInstance();
    // Holds the number's lock and names the recovery file after it.
    bool TakeNumber(uint32_t number);
    void ReleaseNumber();
    uint32_t FindOrphanedInstance() const;
    void DeleteInstanceFiles(uint32_t number) const;
    // The unreadable recovery file of this instance moved aside; its new name.
    std::string SetAsideUnreadable() const;
    MFileName RecoveryFileOf(uint32_t number) const;

    bool m_enabled = false;
    std::string m_folder;
    MFileName m_recoveryFile;
    int m_instanceLock = -1;
    uint32_t m_instance = 0;
    uint32_t m_undoFileCounter = 0;
    std::unique_ptr<IRecoveryClient> m_client;
};

} // namespace CorvanCore

namespace CorvanCore {

// The application's recovery client, made by the application's factory (installed before
// the operation manager is made). Without a factory the client writes and reads nothing
// and answers false.
using RecoveryClientFactory = std::function<std::unique_ptr<IRecoveryClient>()>;
void SetRecoveryClientFactory(RecoveryClientFactory factory);
std::unique_ptr<IRecoveryClient> CreateRecoveryClient();

} // namespace CorvanCore
