#pragma once
// The program's one client of the outside CAD converter, made at start-up from the newest
// installed converter, and the interactive conversion of the import, during which the user
// interface keeps handling its messages.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "document/dialogs/ConversionParameters.h"
#include "platform/win/window/Window.h"
#include "exchange/converter/HvnConvertInterface.h"
#include "exchange/converter/InstalledConverters.h"

namespace ImportExport {

// Collects what one conversion reports; the final report comes last and wakes the waiter.
class Callback : public MHvnConvertInterface3::MConversionReporterInterface {
public:
    void ConversionSucceeded(const std::wstring& outputPath) override;
    void ConversionFailed(MHvnConvertInterface3::EResultCode code) override;
    void LogMessageInfo(const std::wstring& text) override;
    void LogMessageWarning(const std::wstring& text) override;
    void LogMessageError(const std::wstring& text) override;
    void ParameterValue(const std::wstring& text) override;
    void ParseReport(const std::wstring& text) override;
    void TriangulationReport(const std::wstring& text) override;

    // Readies for the next conversion; the calling thread is the one that waits for it.
    void Reset();
    bool IsDone() const;
    // True once the final report came, waiting at most `ms` for it.
    bool WaitDone(unsigned ms);
    // Writes the collected messages, in order, to the program's log with their levels.
    void ReplayMessages() const;

    std::wstring resultPath;
    int resultCode = MHvnConvertInterface3::eCommunicationFailure;
    std::wstring parameterValues;
    std::wstring parseReport;
    std::wstring triangulationReport;
    std::vector<std::pair<std::wstring, int>> messages; // text and log level

private:
    void Finish();
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_done = false;
    DWORD m_waiter = 0;
};

// Handles the calling thread's messages until `done` answers true, sleeping while none come;
// whoever makes `done` true posts a message to this thread to wake it.
void PumpMessagesUntil(const std::function<bool()>& done);

} // namespace ImportExport

// The program's one converter client. It follows the chosen converter version (the
// preference "Import/Import_HvnConvert" "version"), which the CAD conversion page of the
// preferences lists the installed versions for: the newest installation of the chosen major
// and minor version is used, else the newest of all.
class ConverterHolder : public ImportExport::IConversionParameterSets {
public:
    // The installed converter the chosen version selects (none installed: no client). It
    // starts, and is asked its version, on a thread of the holder's own, so that a converter
    // that is slow to answer holds nobody up; what needs the client waits for it with the
    // messages handled.
    ConverterHolder();
    // A fixed converter program, whatever is installed; an empty path makes a holder
    // without client.
    explicit ConverterHolder(const std::wstring& executablePath);
    ~ConverterHolder() override;
    ConverterHolder(const ConverterHolder&) = delete;
    ConverterHolder& operator=(const ConverterHolder&) = delete;

    // The holder while one lives, else null.
    static ConverterHolder* Get();
    // Where the user interface's language number comes from (the shell's product
    // definition); the converter speaks it from the next GetConverter on.
    static void SetLanguageSource(std::function<int32_t()> source);
    // The converter's code of a language number (1 English "en-us" to 7 Dutch "nl-nl"),
    // empty for one it has none for.
    static std::wstring LanguageTag(int32_t language);
    // Start-up: the holder of the program's run, its converter starting at once. `announce`
    // hears, on this thread, the converter's version once it has answered (empty when it
    // answered none), and NoAnswerText() when it has not answered within kAnswerBoundMs.
    static void Start(std::function<void(const std::wstring&)> announce = {});
    static constexpr unsigned kAnswerBoundMs = 1500;
    static const wchar_t* NoAnswerText() { return L"no answer yet"; }
    static void Stop();

    // The client, or null when no converter is installed or it could not be started. A
    // holder without client, or whose chosen version is no longer installed, makes its
    // client again first.
    MHvnConvertInterface3* GetConverter();
    // The converter's version, empty without one or while it has not answered yet.
    std::wstring Version();
    // The filter entries of the formats the converter reads whose patterns `filter` does
    // not hold yet; empty without converter.
    std::wstring FilterEntries(const std::wstring& filter);

    // The installed versions ("major.minor.build"), oldest first, as last listed.
    const std::vector<std::wstring>& InstalledVersions() const { return m_installedVersions; }
    // Stores the chosen version; the client is made again when that selects another program.
    void SetChosenVersion(const std::wstring& text);

    // The CAD conversion page's list: the installed versions.
    void RefreshParameterSets() override;
    std::vector<std::wstring> GetParameterSetNames() const override { return m_installedVersions; }
    void SelectParameterSet(const std::wstring& name) override { SetChosenVersion(name); }

    // Converts the file for the import while the user interface pumps its messages and the
    // elapsed-time window offers a Cancel; the result code (0 success, 1 without converter,
    // which is told to the user, 9 when the converter stopped answering, 10 on Cancel).
    int RunConversion(const std::wstring& inputPath);
    // Tells the user that the file cannot come in without a converter.
    static void WarnNoConverter(const std::wstring& path);
    ImportExport::Callback& LastConversion() { return m_callback; }

private:
    // The installation the chosen version selects (the preference then names it); null when
    // none is installed. Fills the installed versions.
    std::unique_ptr<MInstalledConverter> SelectInstalledConverter();
    void RecreateConverter();
    // Takes over the client the start-up thread made once it is done, waiting for it when
    // asked to; false while it still works and `wait` is false.
    bool FinishStarting(bool wait);
    bool StartingDone() const;
    void Announce(std::function<void(const std::wstring&)> announce);
    static void AnnounceTick(HWND, UINT, UINT_PTR id, DWORD);

    const bool m_fixed;
    std::unique_ptr<MHvnConvertInterface3> m_client;
    std::wstring m_executablePath;
    std::vector<std::wstring> m_installedVersions;
    std::wstring m_selectedVersion;
    ImportExport::Callback m_callback;
    std::wstring m_version;
    bool m_versionAsked = false;

    // The start-up thread and what it hands over; shared with the thread, which outlives a
    // holder that did not wait for a converter that never answered.
    struct Starting;
    std::thread m_starter;
    std::shared_ptr<Starting> m_starting;
    // The version's announcement.
    std::function<void(const std::wstring&)> m_announce;
    UINT_PTR m_announceTimer = 0;
    bool m_toldNoAnswer = false;
};

// The preferences dialog's CAD conversion page (caption 41432) over the running holder.
void InstallConverterPreferencePage();
