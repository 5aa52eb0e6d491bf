/*
 * Drives the Kyvern job manager over COM on behalf of the machine dialogs and job export. Requests
 * to the server start with Connect, which creates the server when needed, asks whether it is
 * ready, waits for its window to close and ends any earlier exchange. Expected refusals come back
 * as false or 0 with a text number in m_status, while failing COM calls leave as exceptions
 * through Check. One shared instance owns the server reference and the list of tray files, and its
 * destructor gives up both.
 */
#include "machines/editions/jobmanager/KyvernManager.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <utility>

#include "common/strings/LoadResourceText.h"
#include "kernel/mesh/storage/MProcessSlots.h"
#include "machines/MSAXMachine.h"
#include "machines/editions/jobmanager/KyvernJobServer.h"
#include "machines/editions/pages/kyvern/KyvernModule.h"
#include "machines/editions/pages/subpages/PageServices.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/MachineLayer.h"
#include "platform/com/ComServer.h"
#include "platform/mfc/AfxOle.h"
#include "platform/win/dialogs/Dialog.h"
#include "platform/win/system/Clock.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"
#include "ui/machines/MachineSelectionDialog.h"
#include "ui/preferences/chapters/EditionChapters.h"

namespace Kyvern {

// Identifiers the job manager registers itself under.
const CLSID CLSID_KyvernJobManager = {0x6F1C2A40, 0x93B7, 0x4E21, {0xA8, 0x5D, 0x1E, 0x7C, 0x40, 0x2B, 0x9F, 0x63}};
const IID IID_IKyvernJobManager = {0x6F1C2A41, 0x93B7, 0x4E21, {0xA8, 0x5D, 0x1E, 0x7C, 0x40, 0x2B, 0x9F, 0x63}};

namespace {

constexpr DWORD kWindowLookMs = 100;

// Handing out the owning pointer itself lets DestroyInstance empty it and a later GetInstance fill
// it again.
std::unique_ptr<CKyvernManager>& Instance()
{
    static std::unique_ptr<CKyvernManager> instance;
    return instance;
}

// Only failure codes throw; success codes other than S_OK pass. The Bstr objects of the caller are
// freed as the exception unwinds.
void Check(HRESULT hr)
{
    if (FAILED(hr))
        throw _com_error(hr);
}

// A BSTR owned for the length of one call.
class Bstr {
public:
    explicit Bstr(const std::wstring& text) : m_text(hvn::com::AllocBstr(text)) {}
    Bstr() = default;
    ~Bstr() { SysFreeString(m_text); }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    BSTR Get() const { return m_text; }
    // Meant for an empty Bstr: the callee overwrites the pointer, so text already held would no
    // longer be freed.
    BSTR* Out() { return &m_text; }
    std::wstring Text() const { return m_text ? hvn::com::BstrToWide(m_text) : std::wstring(); }

private:
    BSTR m_text = nullptr;
};

// Drops the folder and the last extension only: "jobs/gear.v2.job" gives "gear.v2".
std::wstring FileStem(const std::wstring& path)
{
    return std::filesystem::path(path).stem().wstring();
}

// Stands in the machine dialogs' slot for a client that comes and goes with the module.
class ProcessClient final : public machines_ui::IKyvernManager {
public:
    // The instance is looked up on every call rather than stored, so this object stays usable
    // after DestroyInstance; the next call creates a new client.
    bool IsConnected() override { return CKyvernManager::GetInstance().IsConnected(); }
    bool Connect(const MSAXMachine& definition) override { return CKyvernManager::GetInstance().Connect(definition); }
    std::wstring ErrorText() override { return CKyvernManager::GetInstance().ErrorText(); }
    void ApplySettings(const MSAXMachine& definition) override
    {
        CKyvernManager::GetInstance().ApplySettings(definition);
    }
};

} // namespace

int TrayCheckStatus(int32_t flags)
{
    if (flags == 0)
        return 0;
    // The order from high to low makes the highest flag win: flags 6, that is 4 and 2, give 37398.
    // Flags with none of these bits, such as 32, fall through to the general server error.
    static constexpr std::pair<int32_t, int> kFlagTexts[] = {
        {16, 37400}, {8, 37399}, {4, 37398}, {2, 37356}, {1, 37397}};
    for (const auto& [flag, text] : kFlagTexts)
        if (flags & flag)
            return text;
    return kJobServerErrorText;
}

CKyvernManager& CKyvernManager::GetInstance()
{
    std::unique_ptr<CKyvernManager>& instance = Instance();
    if (!instance)
        instance = std::make_unique<CKyvernManager>();
    return *instance;
}

// References obtained from GetInstance are invalid after this.
void CKyvernManager::DestroyInstance() { Instance().reset(); }

bool CKyvernManager::Exists() { return Instance() != nullptr; }

CKyvernManager::CKyvernManager() = default;

CKyvernManager::~CKyvernManager()
{
    for (const std::wstring& path : m_temporaryFiles) {
        // The error code overload keeps a file that is locked from throwing out of the destructor.
        std::error_code ignored;
        std::filesystem::remove(std::filesystem::path(path), ignored);
    }
    m_temporaryFiles.clear();
    if (m_server)
        m_server->Release();
}

std::wstring CKyvernManager::StatusText() const { return LoadResourceText(unsigned(m_status)); }

std::wstring CKyvernManager::TrayFolder()
{
    // One folder per running program: tray files are named after their jobs, and a second
    // program exporting a job of the same name would otherwise overwrite this one's tray or
    // delete it when its client goes.
    static const std::string folder = [] {
        // Runs once, on the first call, and the result holds for the life of the process. Slot 3
        // gives "corvan-kyvern-3"; slot 0, or no shared folder, falls back to the shared name.
        const std::string shared = StlProcessSlots::PrivateTempFolder("corvan-kyvern");
        const uint32_t slot = shared.empty() ? 0 : StlProcessSlots::ClaimSlot(shared, "trays");
        return slot == 0 ? shared : StlProcessSlots::PrivateTempFolder("corvan-kyvern-" + std::to_string(slot));
    }();
    return std::filesystem::path(folder).wstring();
}

// The object is put into the running state before its own interface is requested. The IUnknown
// reference is released either way, and m_server keeps the one from QueryInterface. Call it only
// while m_server is null, as Connect does, because the assignment releases no earlier pointer.
bool CKyvernManager::CreateServer()
{
    IUnknown* unknown = nullptr;
    if (FAILED(CoCreateInstance(CLSID_KyvernJobManager, nullptr, CLSCTX_ALL, IID_IUnknown,
            reinterpret_cast<void**>(&unknown))) || !unknown)
        return false;
    IKyvernJobManager* server = nullptr;
    if (SUCCEEDED(OleRun(unknown)))
        unknown->QueryInterface(IID_IKyvernJobManager, reinterpret_cast<void**>(&server));
    unknown->Release();
    m_server = server;
    return m_server != nullptr;
}

// The job manager's own window holds its requests back until the user closes it. The wait
// follows the program's clock and can be given up, so a window left open cannot hang us.
bool CKyvernManager::WaitForJobManagerWindow()
{
    for (;;) {
        HWND window = ::FindWindowW(WC_DIALOG, kJobManagerWindowTitle);
        if (!window || !::IsWindowVisible(window))
            return true;
        // A wait check set by the caller replaces the Escape key altogether. The high bit tells
        // that the key is down at this moment.
        const bool giveUp = m_waitCheck ? m_waitCheck() : (::GetAsyncKeyState(VK_ESCAPE) & 0x8000) != 0;
        if (giveUp)
            return false;
        ::Sleep(kWindowLookMs);
    }
}

// An existing server is reused, but readiness and the window are checked on each call. m_server
// survives a false result, so IsConnected can be true although the last Connect failed.
bool CKyvernManager::Connect()
{
    if (!m_server && !CreateServer())
        return false;
    LONG ready = 0;
    Check(m_server->IsReady(&ready));
    if (!ready || !WaitForJobManagerWindow())
        return false;
    Check(m_server->EndExchange());
    return true;
}

// A passing check leaves the exchange open for the caller's next step; only a failing one ends it
// here. The status is set first, so it stands even if ending the exchange throws.
bool CKyvernManager::TrayCheckPasses(const std::wstring& material, int32_t buildStyle)
{
    Bstr name(material);
    LONG flags = 0;
    Check(m_server->CheckTray(0, 0, 0.0f, buildStyle, name.Get(), &flags));
    if (flags == 0)
        return true;
    m_status = TrayCheckStatus(flags);
    Check(m_server->EndExchange());
    return false;
}

// The order is check, save the job, check again, write the tray, read the write error, end the
// exchange. A second check that fails leaves the job file already saved and no tray written.
bool CKyvernManager::ExportJob(const std::wstring& material, const std::wstring& jobPath, int32_t buildStyle)
{
    if (!Connect()) {
        m_status = kJobServerMissingText;
        return false;
    }
    {
        // The first check only primes the job manager; its answer is taken from the second.
        Bstr name(material);
        LONG flags = 0;
        Check(m_server->CheckTray(0, 0, 0.0f, buildStyle, name.Get(), &flags));
    }
    if (!TrayCheckPasses(material, buildStyle))
        return false;
    LONG saved = 0;
    {
        Bstr path(jobPath);
        Check(m_server->SaveJobFile(path.Get(), &saved));
    }
    if (!TrayCheckPasses(material, buildStyle))
        return false;
    // Our own folder, not the shared temporary one: nobody else can put a file in its place.
    const std::wstring trayPath = TrayFolder() + FileStem(jobPath) + L".ktf";
    // Recorded before the write, so a partly written tray is also deleted with the client, even
    // when the call below throws.
    m_temporaryFiles.push_back(trayPath);
    LONG written = 0;
    {
        Bstr path(trayPath);
        Check(m_server->WriteTrayFile(path.Get(), &written));
    }
    // The two results have opposite senses: 0 means saved for the job file, non-zero means written
    // for the tray.
    if (saved != 0 || written == 0)
        m_status = kJobWriteFailedText;
    LONG error = 0;
    Check(m_server->GetWriteError(&error));
    // Tested last, so a reported server error replaces the write-failed status.
    if (error != 0)
        m_status = kJobServerErrorText;
    Check(m_server->EndExchange());
    return saved == 0 && written != 0 && error == 0;
}

// False means either no connection or no type set; only the first case changes the status.
bool CKyvernManager::HasPrinterType()
{
    if (!Connect()) {
        m_status = kJobServerMissingText;
        return false;
    }
    Bstr type;
    Check(m_server->GetPrinterType(type.Out()));
    return !Corvan::Editions::SameNoCase(type.Text(), L"UNKNOWN");
}

bool CKyvernManager::SetPrinterType(std::wstring printerType)
{
    if (HasPrinterType()) {
        m_status = kJobPrinterTypeText;
        return false;
    }
    // HasPrinterType also returns false without a connection, so the connection has to be tested
    // again before the server is used.
    if (!Connect()) {
        m_status = kJobServerMissingText;
        return false;
    }
    // A type containing "330" is sent with a suffix, "X330" becoming "X330/3". The parameter is a
    // copy, so the caller's string is unchanged.
    if (printerType.find(L"330") != std::wstring::npos)
        printerType += L"/3";
    Bstr empty(L""), type(printerType);
    LONG result = 0;
    Check(m_server->SetPrinterType(empty.Get(), type.Get(), &result));
    Check(m_server->EndExchange());
    if (result == 1)
        return true;
    m_status = kJobPrinterTypeText;
    return false;
}

// True with an empty text means the server was reached but had nothing to say.
bool CKyvernManager::GetServerText(std::wstring& text)
{
    text.clear();
    if (!Connect()) {
        m_status = kJobServerMissingText;
        return false;
    }
    Bstr answer;
    LONG has = 0;
    Check(m_server->GetServerText(answer.Out(), &has));
    if (has)
        text = answer.Text();
    return true;
}

int32_t CKyvernManager::GetLength()
{
    if (!Connect()) {
        m_status = kJobServerMissingText;
        return 0;
    }
    float millimetres = 0.0f;
    Check(m_server->GetLength(&millimetres));
    // One millimetre is 10000 units, so 2.5 becomes 25000; fractions of a unit are cut off, not
    // rounded.
    return int32_t(millimetres * 10000.0f);
}

void CKyvernManager::UpdateKyvernMachines()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    CorvanCore::Database* database = application ? application->GetDatabase() : nullptr;
    if (!database)
        return;
    for (CorvanCore::DataSet* set : database->GetDataSets()) {
        MachineLayer::IMachine* machine = MachineLayer::GetMachine(set);
        if (!machine || !Corvan::Editions::IsKyvernMachine(&machine->GetMachineDefinition()))
            continue;
        // Items built on MachineBase are updated with the force argument; other implementations
        // have their platform rebuilt instead.
        if (auto* base = dynamic_cast<MachineLayer::MachineBase*>(machine))
            base->UpdateIfNeeded(true);
        else
            machine->RebuildPlatform();
    }
}

// Works without a connection to the server. The preferences are written before the machines are
// redrawn, and the redraw happens even when the preference chapter is absent.
void CKyvernManager::ApplySettings(const MSAXMachine& definition)
{
    const auto& params = definition.GetPlatform().kyvern.buildParams;
    if (CPreferencesRPKyvern* preferences = Corvan::Editions::KyvernPreferenceChapter()) {
        if (preferences->modelMaterial)
            preferences->modelMaterial->SetValue(params.CurrentMaterial);
        if (preferences->buildStyle)
            preferences->buildStyle->SetValue(params.BuildStyle);
        if (preferences->surfaceQuality)
            preferences->surfaceQuality->SetValue(params.SurfaceQuality);
        if (preferences->supportStyle)
            preferences->supportStyle->SetValue(params.SupportStyle);
    }
    UpdateKyvernMachines();
}

void InstallKyvernJobManager(bool install)
{
    static ProcessClient client;
    // The slot is emptied before the client is destroyed, so the dialogs can't reach it through
    // the slot and bring a new one to life. The static object outlives its stay in the slot.
    machines_ui::KyvernManagerSlot() = install ? &client : nullptr;
    if (!install)
        CKyvernManager::DestroyInstance();
}

} // namespace Kyvern
