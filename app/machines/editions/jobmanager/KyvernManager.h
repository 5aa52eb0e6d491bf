#pragma once
// The program's one client of the Kyvern job manager: it connects, waits while the job
// manager's own window is open, has the tray checked, the job saved and the tray file
// written, sets the printer type and reads values back. After each request `Status` names
// the text that describes its outcome. A failing call of the server raises _com_error.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ui/machines/MachineCatalogue.h"

namespace Kyvern {

struct IKyvernJobManager;

inline constexpr int kJobNoRequestText = 37363, kJobServerMissingText = 37366, kJobWriteFailedText = 37367,
                     kJobServerErrorText = 37369, kJobPrinterTypeText = 37370, kJobEstimateReadyText = 37356;

// The status text for the tray check's flags: the highest flag named wins; 0 for none.
int TrayCheckStatus(int32_t flags);

class CKyvernManager : public machines_ui::IKyvernManager {
public:
    // The process-wide client, created on first use.
    static CKyvernManager& GetInstance();
    // Ends the client and its connection and deletes its tray files (the module closes).
    static void DestroyInstance();
    static bool Exists();

    CKyvernManager();
    ~CKyvernManager() override;
    CKyvernManager(const CKyvernManager&) = delete;
    CKyvernManager& operator=(const CKyvernManager&) = delete;

    bool Connect();
    bool IsConnected() override { return m_server != nullptr; }
    // The machine dialogs' view: the connection does not depend on the definition.
    bool Connect(const MSAXMachine&) override { return Connect(); }
    std::wstring ErrorText() override { return StatusText(); }
    // The definition's material and styles become the Kyvern preferences and every Kyvern
    // machine item is drawn anew.
    void ApplySettings(const MSAXMachine& definition) override;
    bool ExportJob(const std::wstring& material, const std::wstring& jobPath, int32_t buildStyle);
    bool HasPrinterType();
    bool SetPrinterType(std::wstring printerType);
    bool GetServerText(std::wstring& text);
    // Internal units; 0 without a connection.
    int32_t GetLength();
    // Every data set's Kyvern machine item is drawn anew.
    void UpdateKyvernMachines();

    int Status() const { return m_status; }
    std::wstring StatusText() const;
    const std::vector<std::wstring>& TemporaryFiles() const { return m_temporaryFiles; }
    // The user's own folder of this running program's tray files, ending in '/'.
    static std::wstring TrayFolder();

    // Asked at each look while the job manager's window is open; true gives up waiting
    // (the connection then fails). Unset, Escape gives up.
    using WaitCheck = std::function<bool()>;
    void SetWaitCheck(WaitCheck check) { m_waitCheck = std::move(check); }

private:
    bool CreateServer();
    bool WaitForJobManagerWindow();
    // Ends the exchange, and on flags sets the status from them; true when there were none.
    bool TrayCheckPasses(const std::wstring& material, int32_t buildStyle);

    IKyvernJobManager* m_server = nullptr;
    int m_status = kJobNoRequestText;
    std::vector<std::wstring> m_temporaryFiles;
    WaitCheck m_waitCheck;
};

// Puts a stand-in for the process-wide client into the machine dialogs' slot (or takes it out).
void InstallKyvernJobManager(bool install);

} // namespace Kyvern
