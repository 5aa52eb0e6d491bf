#pragma once
// The program's one client of the outside CAD converter, made at start-up from the newest
// installed converter, and the interactive conversion of the import, during which the user
// interface keeps handling its messages.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "exchange/converter/HvnConvertInterface.h"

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
};

} // namespace ImportExport

class ConverterHolder {
public:
    // An empty path makes a holder without client.
    explicit ConverterHolder(const std::wstring& executablePath);
    ~ConverterHolder();
    ConverterHolder(const ConverterHolder&) = delete;
    ConverterHolder& operator=(const ConverterHolder&) = delete;

    // The holder while one lives, else null.
    static ConverterHolder* Get();
    // Start-up: a holder of the newest installed converter (none installed: no client).
    static void Start();
    static void Stop();

    // The client, or null when no converter is installed or it could not be started.
    MHvnConvertInterface3* GetConverter();
    // The converter's version, empty without one.
    std::wstring Version();
    // The filter entries of the formats the converter reads whose patterns `filter` does
    // not hold yet; empty without converter.
    std::wstring FilterEntries(const std::wstring& filter);

    // Converts the file for the import while the user interface pumps its messages; the
    // result code (0 success, 1 without converter, which is told to the user).
    int RunConversion(const std::wstring& inputPath);
    // Tells the user that the file cannot come in without a converter.
    static void WarnNoConverter(const std::wstring& path);
    ImportExport::Callback& LastConversion() { return m_callback; }

private:
    std::unique_ptr<MHvnConvertInterface3> m_client;
    ImportExport::Callback m_callback;
    std::wstring m_version;
    bool m_versionAsked = false;
};
