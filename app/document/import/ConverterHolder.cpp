/*
 * Keeps one client of an outside CAD converter for the program and runs import conversions through
 * it while the windows stay alive. A thread makes the client and asks its version; the interface
 * thread takes both over in FinishStarting, which the methods needing the client go through first.
 * GetConverter then checks the installed versions, makes the client again if needed and sets unit
 * and language before handing it out. RunConversion resets the shared Callback, starts the
 * conversion and pumps messages until the final report. Worker threads only post messages to the
 * waiting thread, so the wait needs no polling except for the Cancel flag.
 */
#include "document/import/ConverterHolder.h"

#include <log4cxx/level.h>

#include <algorithm>
#include <chrono>

#include "common/MUserUnit.h"
#include "common/progress/MProgress.h"
#include "document/DocumentHooks.h"
#include "exchange/converter/InstalledConverters.h"
#include "model/operations/undo/LogUtilities.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/CString.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/system/Threads.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"
#include "document/dialogs/ConversionParametersPage.h"
#include "document/export/ConverterExports.h"
#include "ui/preferences/CPreferencesRP.h"
#include "ui/preferences/PreferencesDialog.h"

namespace ImportExport {

// The flag is set and the waiter read under the lock that Reset takes, so the wake-up goes to the
// thread that readied this conversion. Whoever sees the flag through IsDone or WaitDone also sees
// everything stored before this call.
void Callback::Finish()
{
    DWORD waiter = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_done = true;
        waiter = m_waiter;
    }
    // This wakes WaitDone. PumpMessagesUntil sleeps in WaitMessage, which a condition variable
    // cannot end, so it needs the posted message below.
    m_changed.notify_all();
    // The waiter sleeps until a message comes.
    if (waiter)
        ::PostThreadMessageW(waiter, WM_NULL, 0, 0);
}

void Callback::ConversionSucceeded(const std::wstring& outputPath)
{
    // Path and code must be stored before Finish: the waiting thread may read them as soon as the
    // flag is set.
    resultPath = outputPath;
    resultCode = MHvnConvertInterface3::eSuccess;
    Finish();
}

void Callback::ConversionFailed(MHvnConvertInterface3::EResultCode code)
{
    // The path stays empty from Reset, so a failure leaves no output path behind.
    resultCode = code;
    Finish();
}

// The collecting methods take no lock. Their fields are meant to be read once the final report is
// in, when the lock in Finish has made them visible to the waiter.
void Callback::LogMessageInfo(const std::wstring& text) { messages.emplace_back(text, log4cxx::Level::INFO_INT); }
void Callback::LogMessageWarning(const std::wstring& text) { messages.emplace_back(text, log4cxx::Level::WARN_INT); }
void Callback::LogMessageError(const std::wstring& text) { messages.emplace_back(text, log4cxx::Level::ERROR_INT); }
// Values add up, one line each, while the two reports below keep just the last text given.
void Callback::ParameterValue(const std::wstring& text) { parameterValues += text + L"\n"; }
void Callback::ParseReport(const std::wstring& text) { parseReport = text; }
void Callback::TriangulationReport(const std::wstring& text) { triangulationReport = text; }

// Has to run before the conversion starts and on the thread that will wait. A flag left true from
// the last conversion would end the next wait at once, and the wake-up message would go to the
// wrong thread.
void Callback::Reset()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    resultPath.clear();
    // Starts as a failure, so nothing reads as success before the converter has reported it.
    resultCode = MHvnConvertInterface3::eCommunicationFailure;
    parameterValues.clear();
    parseReport.clear();
    triangulationReport.clear();
    messages.clear();
    m_done = false;
    m_waiter = ::GetCurrentThreadId();
}

bool Callback::IsDone() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_done;
}

bool Callback::WaitDone(unsigned ms)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // The predicate covers both a report that came before the wait and a wake-up without cause. No
    // messages are handled here, so the calling thread's windows stand still for up to `ms`.
    return m_changed.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_done; });
}

void Callback::ReplayMessages() const
{
    for (const auto& [text, level] : messages)
        CorvanCore::LogUtilities::LogMultilineMessage(text, level);
}

// Empties the queue, asks `done`, then sleeps. A message posted between the question and
// WaitMessage is new to the queue and ends the sleep at once, so no wake-up is lost. Handlers run
// inside this loop and may call back into the holder, so callers must check their state again
// afterwards.
void PumpMessagesUntil(const std::function<bool()>& done)
{
    bool quit = false;
    int quitCode = 0;
    for (;;) {
        MSG message;
        // The null window also fetches messages posted to the thread itself: the WM_NULL wake-ups
        // and the WM_TIMER that carries AnnounceTick, which DispatchMessageW then calls.
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            // The program's end waits for the main loop; it is asked for again there.
            if (message.message == WM_QUIT) {
                quit = true;
                quitCode = int(message.wParam);
                continue;
            }
            // Modeless windows keep their dialog keys while the converter works.
            if (hvn::win::PreTranslate(message))
                continue;
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
        if (done())
            break;
        ::WaitMessage();
    }
    // Posted only after the loop; posted inside it, the message would be fetched again and again
    // and the loop would never sleep.
    if (quit)
        ::PostQuitMessage(quitCode);
}

} // namespace ImportExport

namespace {

// Points to the holder made last and owns nothing.
ConverterHolder*& Current()
{
    static ConverterHolder* holder = nullptr;
    return holder;
}

std::wstring ResourceText(unsigned id)
{
    CString text;
    text.LoadString(id);
    return static_cast<LPCWSTR>(text);
}

constexpr unsigned kNoConverter = 41447;
constexpr unsigned kConvertingText = 49401;

} // namespace

// What the start-up thread and the holder share. The mutex guards all but `waiter`, which is fixed
// when the holder's constructor makes this object, and so names the interface thread and not the
// starter.
struct ConverterHolder::Starting {
    const DWORD waiter = ::GetCurrentThreadId();
    std::mutex mutex;
    bool done = false;
    std::unique_ptr<MHvnConvertInterface3> client;
    std::wstring version;
    bool versionAsked = false;
    UINT_PTR announceTimer = 0;
};

// Without an installed converter no thread starts and m_starting stays null; StartingDone and
// FinishStarting then count the start as finished.
ConverterHolder::ConverterHolder() : m_fixed(false)
{
    Current() = this;
    const std::unique_ptr<MInstalledConverter> chosen = SelectInstalledConverter();
    m_executablePath = chosen ? chosen->executablePath : std::wstring();
    if (m_executablePath.empty())
        return;
    m_starting = std::make_shared<Starting>();
    // Captures the shared state and a copy of the path, not the holder, so that a detached thread
    // can go on after the holder is gone.
    m_starter = std::thread([starting = m_starting, path = m_executablePath] {
        std::unique_ptr<MHvnConvertInterface3> client;
        std::wstring version;
        bool asked = false;
        try {
            client = std::make_unique<MHvnConvertInterface3>(path);
            if (client->HasConverter()) {
                MHvnConvertInterface3::EResultCode result = MHvnConvertInterface3::eSuccess;
                version = client->GetVersion(&result);
                // A busy converter leaves this false, and Version asks it again later. Any other
                // failure counts as asked, with an empty version.
                asked = result != MHvnConvertInterface3::eBusy;
                if (result != MHvnConvertInterface3::eSuccess)
                    version.clear();
            }
        } catch (...) {
            // Out of memory: the holder goes on without client.
        }
        UINT_PTR timer = 0;
        {
            std::lock_guard<std::mutex> lock(starting->mutex);
            starting->client = std::move(client);
            starting->version = version;
            starting->versionAsked = asked;
            starting->done = true;
            // Read under the same lock that sets `done`. Announce stores its timer and reads
            // `done` under it too, so one side always sees the other: either this thread posts the
            // tick or Announce does.
            timer = starting->announceTimer;
        }
        // The interface thread hears of it at once: through the announcement's timer when
        // one waits, else by a message that wakes whoever waits for the client.
        if (timer)
            ::PostThreadMessageW(starting->waiter, WM_TIMER, timer, reinterpret_cast<LPARAM>(&AnnounceTick));
        else
            ::PostThreadMessageW(starting->waiter, WM_NULL, 0, 0);
    });
}

// Makes the client on the calling thread, so there is no start to finish. Its version is asked at
// the first call of Version.
ConverterHolder::ConverterHolder(const std::wstring& executablePath) : m_fixed(true), m_executablePath(executablePath)
{
    if (!executablePath.empty())
        m_client = std::make_unique<MHvnConvertInterface3>(executablePath);
    Current() = this;
}

ConverterHolder::~ConverterHolder()
{
    if (m_announceTimer)
        ::KillTimer(nullptr, m_announceTimer);
    // The program's end does not wait for a converter that has not answered: the thread
    // closes what it started once the converter answers or dies.
    if (m_starter.joinable()) {
        // Once done, the thread has at most its message left to post, so the join is short. A
        // client nobody took over is then released with m_starting.
        if (StartingDone())
            m_starter.join();
        else
            m_starter.detach();
    }
    // The client closes the converter's copies before the holder is gone.
    m_client.reset();
    // A newer holder may be registered already, and its entry must stay.
    if (Current() == this)
        Current() = nullptr;
}

ConverterHolder* ConverterHolder::Get() { return Current(); }

namespace {
// Owns the holder of the program's run; Current merely points to it.
std::unique_ptr<ConverterHolder>& StartedHolder()
{
    static std::unique_ptr<ConverterHolder> holder;
    return holder;
}

std::wstring ChosenVersion()
{
    CPreferencesRP* preferences = CPreferencesRP::GetInstance();
    return preferences ? ImportExport::GetStoredConversionVersion(*preferences) : std::wstring();
}

void StoreChosenVersion(const std::wstring& text)
{
    if (CPreferencesRP* preferences = CPreferencesRP::GetInstance())
        preferences->SetValue(L"Import/Import_HvnConvert", L"version", text);
}

std::vector<MInstalledConverter> Installed()
{
    return ListInstalledVersions(MCADImportFunctions::GetInstalledConverters());
}

} // namespace

void ConverterHolder::Start(std::function<void(const std::wstring&)> announce)
{
    // The new holder is built, and registers itself, before the assignment destroys the old one.
    // The old destructor then finds another holder in Current and leaves it there.
    StartedHolder() = std::make_unique<ConverterHolder>();
    if (announce)
        StartedHolder()->Announce(std::move(announce));
}

bool ConverterHolder::StartingDone() const
{
    if (!m_starting)
        return true;
    std::lock_guard<std::mutex> lock(m_starting->mutex);
    return m_starting->done;
}

// A joinable thread means its client has not been taken over yet; after the join every call
// returns true at once. Belongs on the interface thread, since the starter's wake-up is posted
// there.
bool ConverterHolder::FinishStarting(bool wait)
{
    if (!m_starter.joinable())
        return true;
    if (wait)
        ImportExport::PumpMessagesUntil([this] { return StartingDone(); });
    else if (!StartingDone())
        return false;
    // A message handled meanwhile may have taken the client over already.
    if (m_starter.joinable()) {
        // After the join the thread can no longer touch the shared state, so it is read without
        // the lock.
        m_starter.join();
        m_client = std::move(m_starting->client);
        m_version = m_starting->version;
        m_versionAsked = m_starting->versionAsked;
    }
    return true;
}

void ConverterHolder::Announce(std::function<void(const std::wstring&)> announce)
{
    if (!m_starter.joinable()) {
        // No converter was installed: nothing to tell.
        return;
    }
    m_announce = std::move(announce);
    // A timer without window: its ticks come through this thread's message loop, and it repeats
    // until AnnounceTick ends it.
    m_announceTimer = ::SetTimer(nullptr, 0, kAnswerBoundMs, &AnnounceTick);
    {
        std::lock_guard<std::mutex> lock(m_starting->mutex);
        m_starting->announceTimer = m_announceTimer;
        if (!m_starting->done || !m_announceTimer)
            return;
    }
    // It answered already.
    ::PostThreadMessageW(m_starting->waiter, WM_TIMER, m_announceTimer, reinterpret_cast<LPARAM>(&AnnounceTick));
}

// Runs for the timer's own ticks and for the one posted when the start is done. With an answer
// after 4 seconds, the tick at 1.5 s tells that there is none yet, the one at 3 s says nothing,
// and the posted one announces the version.
void ConverterHolder::AnnounceTick(HWND, UINT, UINT_PTR id, DWORD)
{
    ConverterHolder* holder = Get();
    // Drops ticks still queued for a timer that has ended or belonged to an earlier holder.
    if (!holder || !holder->m_announceTimer || id != holder->m_announceTimer)
        return;
    if (!holder->FinishStarting(false)) {
        // The bound passed: said once, and the version follows when it comes.
        if (!holder->m_toldNoAnswer && holder->m_announce)
            holder->m_announce(NoAnswerText());
        holder->m_toldNoAnswer = true;
        return;
    }
    ::KillTimer(nullptr, holder->m_announceTimer);
    // Cleared before Version is asked, which may handle messages: a tick still queued would
    // otherwise announce a second time.
    holder->m_announceTimer = 0;
    if (holder->m_announce)
        holder->m_announce(holder->Version());
}

void ConverterHolder::Stop() { StartedHolder().reset(); }

std::unique_ptr<MInstalledConverter> ConverterHolder::SelectInstalledConverter()
{
    const std::vector<MInstalledConverter> installed = Installed();
    m_installedVersions.clear();
    for (const MInstalledConverter& entry : installed)
        m_installedVersions.push_back(entry.VersionText());
    // `chosen` points into the local list, hence the copy returned below.
    const MInstalledConverter* chosen = ChooseInstalledConverter(installed, ChosenVersion());
    if (!chosen)
        return nullptr;
    m_selectedVersion = chosen->VersionText();
    // When the wanted version is gone, the preference changes to the one that replaces it.
    StoreChosenVersion(m_selectedVersion);
    return std::make_unique<MInstalledConverter>(*chosen);
}

void ConverterHolder::RecreateConverter()
{
    // The starter must be finished first, or its client would be taken over later and replace the
    // one made here.
    FinishStarting(true);
    const std::unique_ptr<MInstalledConverter> chosen = SelectInstalledConverter();
    // The old copies close before the new program starts.
    m_client.reset();
    m_version.clear();
    // The next call of Version asks the new program.
    m_versionAsked = false;
    m_executablePath = chosen ? chosen->executablePath : std::wstring();
    if (!m_executablePath.empty())
        m_client = std::make_unique<MHvnConvertInterface3>(m_executablePath);
}

void ConverterHolder::RefreshParameterSets()
{
    // A holder with a fixed program lists no versions.
    if (m_fixed)
        return;
    m_installedVersions.clear();
    for (const MInstalledConverter& entry : Installed())
        m_installedVersions.push_back(entry.VersionText());
}

void ConverterHolder::SetChosenVersion(const std::wstring& text)
{
    // Stored before anything else because RecreateConverter reads the choice back from the
    // preference.
    StoreChosenVersion(text);
    if (m_fixed)
        return;
    FinishStarting(true);
    // Leaving the page stores the choice each time: the converter restarts only for
    // another program.
    const std::vector<MInstalledConverter> installed = Installed();
    const MInstalledConverter* chosen = ChooseInstalledConverter(installed, text);
    // With the same program the client keeps running, and the preference gets the full version
    // text of the installation that `text` selected.
    if (!m_client || !chosen || chosen->executablePath != m_executablePath)
        RecreateConverter();
    else
        StoreChosenVersion(m_selectedVersion = chosen->VersionText());
}

namespace {
// Kept outside the holder, so the source can be set before one exists.
std::function<int32_t()>& LanguageSource()
{
    static std::function<int32_t()> source;
    return source;
}
} // namespace

void ConverterHolder::SetLanguageSource(std::function<int32_t()> source) { LanguageSource() = std::move(source); }

std::wstring ConverterHolder::LanguageTag(int32_t language)
{
    static const wchar_t* const tags[] = {L"en-us", L"fr-fr", L"de-de", L"es-es", L"it-it", L"ja", L"nl-nl"};
    // Numbers count from 1: 3 gives tags[2], "de-de"; 0 and 8 give the empty text.
    return language >= 1 && language <= 7 ? tags[language - 1] : L"";
}

// The pointer stays the holder's and ends when the client is made again, which a later call here
// or SetChosenVersion can do; ask anew instead of keeping it.
MHvnConvertInterface3* ConverterHolder::GetConverter()
{
    FinishStarting(true);
    if (!m_fixed) {
        RefreshParameterSets();
        // Without the preference element the last selection stands for it.
        std::wstring chosen = ChosenVersion();
        if (chosen.empty())
            chosen = m_selectedVersion;
        // Without a client each call looks again, so a converter installed while the program runs
        // is found.
        if (!m_client ||
            std::find(m_installedVersions.begin(), m_installedVersions.end(), chosen) == m_installedVersions.end())
            RecreateConverter();
    }
    if (!m_client || !m_client->HasConverter())
        return nullptr;
    // The converter measures in the user's unit; the program has no switch for CAD
    // information, so the converter sends none.
    MHvnConvertInterface3::MCapabilities& capabilities = m_client->Capabilities();
    // A language the converter has no code for leaves the one it speaks.
    if (const std::wstring tag = LanguageTag(LanguageSource() ? LanguageSource()() : 0); !tag.empty())
        capabilities.language = tag;
    // Set at each call, so a changed unit or language holds from the next use of the client on.
    capabilities.measurement_units = MUserUnit::GetInstance().GetUnit() == MUserUnit::UNIT_INCH ? 2 : 1;
    capabilities.cad_info = false;
    return m_client.get();
}

std::wstring ConverterHolder::Version()
{
    // The About box and the support request do not wait for a converter still starting.
    if (!FinishStarting(false))
        return std::wstring();
    if (!m_versionAsked && GetConverter()) {
        MHvnConvertInterface3::EResultCode result = MHvnConvertInterface3::eSuccess;
        m_version = m_client->GetVersion(&result);
        // A busy converter is asked again next time.
        m_versionAsked = result != MHvnConvertInterface3::eBusy;
        if (result != MHvnConvertInterface3::eSuccess)
            m_version.clear();
    }
    return m_version;
}

std::wstring ConverterHolder::FilterEntries(const std::wstring& filter)
{
    MHvnConvertInterface3* client = GetConverter();
    if (!client)
        return std::wstring();
    MHvnConvertInterface3::EResultCode result = MHvnConvertInterface3::eSuccess;
    const std::vector<MHvnConvertInterface3::MFormatInfo> formats = client->GetImportedFormats(&result);
    return result == MHvnConvertInterface3::eSuccess ? ConverterFilterEntries(formats, filter, nullptr) : std::wstring();
}

void ConverterHolder::WarnNoConverter(const std::wstring& path)
{
    std::wstring text = ResourceText(kNoConverter);
    if (text.empty())
        text = L"No CAD converter is installed.";
    AfxMessageBox((text + L"\n\n" + path).c_str(), MB_OK | MB_ICONWARNING);
}

int ConverterHolder::RunConversion(const std::wstring& inputPath)
{
    MHvnConvertInterface3* client = GetConverter();
    if (!client) {
        WarnNoConverter(inputPath);
        return MHvnConvertInterface3::eNoConverter;
    }
    // Must come before StartConversion, since the report may arrive at once on another thread.
    m_callback.Reset();
    client->StartConversion(inputPath, m_callback);
    // The user cannot start a second import meanwhile; the windows still repaint, and the
    // converter's own dialog can talk to them.
    CWnd* main = AfxGetMainWnd();
    HWND window = main ? main->GetSafeHwnd() : nullptr;
    if (window)
        ::EnableWindow(window, FALSE);
    {
        // A converter that stops answering must not hold the program: the waiting window's
        // Cancel ends it (its reply limit does so too, later).
        const std::unique_ptr<DocumentHooks::IOpenDialog> waiting =
            DocumentHooks::GetApplicationHost().OpenElapsedTimeDialog(ResourceText(kConvertingText));
        // The Cancel is raised on the waiting window's own thread; the tick lets this loop see it.
        const UINT_PTR tick = ::SetTimer(nullptr, 0, 200, nullptr);
        // A Cancel does not end the loop itself; the loop goes on until the final report has come,
        // so the converter no longer reports into m_callback when this returns.
        ImportExport::PumpMessagesUntil([this, client] {
            if (MProgress::GetAbortFlag())
                client->Cancel();
            return m_callback.IsDone();
        });
        if (tick)
            ::KillTimer(nullptr, tick);
    }
    if (window)
        ::EnableWindow(window, TRUE);
    return m_callback.resultCode;
}

void InstallConverterPreferencePage()
{
    PreferencesApplyHooks& hooks = PreferencesHooks();
    // The former hook is captured before the assignment replaces it, and still serves all other
    // captions. The holder is looked up when the page is made, so the page gets the one living
    // then.
    hooks.makePage = [others = hooks.makePage](UINT caption) -> IPreferencesPage* {
        if (caption == 41432) {
            CPreferencesRP* preferences = CPreferencesRP::GetInstance();
            return preferences ? new ImportExport::HvnConvertParametersUI(*preferences, ConverterHolder::Get()) : nullptr;
        }
        return others ? others(caption) : nullptr;
    };
}
