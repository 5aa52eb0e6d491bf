#pragma once
// The session log of one run: a UTF-16 file "Corvan_<date and time>.log" in the log
// folder of the preferences, the line layout with the module, type and operation columns,
// the header, start and end lines, the folder kept under its size limit, and the path of
// the file remembered for the next run (registry "LastLogFileUsed").
#include <cstdint>
#include <string>

#include "base/logging/MLogManager.h"
#include "platform/mfc/CString.h"

class MLogManagerRP : public MLogManager {
public:
    MLogManagerRP();

    // Opens the session's file and writes the start line.
    void StartSession();
    // The header: user, title and version, system, processor and memory. False, writing
    // nothing, without an open log file.
    bool WriteLogHeader();
    // The outside CAD converter's version below the header, once the converter has started
    // (after the header). False, writing nothing, without a log file or a version.
    bool WriteConverterVersion(const std::wstring& version);
    // The end line.
    void StopSession();
    // The error that ends the program, then the file closed, so that nothing of the
    // session's log waits in a buffer when the process goes.
    void StopSessionAfterFatalError(const std::wstring& text);
    // The "module" column from a module code (1 "SG" ... 8 "Kyvern", else "Corvan").
    void SetLogModule(int32_t module);
    // "%d{HH:mm:ss.SSS}|" with time, "%c|" with the logger name, "%p|" with the level,
    // then "%X{module}|%X{type}|%X{operation}|%m%n".
    virtual std::wstring BuildLayoutPattern(bool time, bool loggerName, bool level);
    void PutTestLog() override;
    // The log options dialog over the manager's plug-ins: the layouts of the file and the
    // log window, and the levels each plug-in sends to each output; OK applies them.
    void PickOptions() override;
    // The log options' "Log to file" and path: off closes the file; another path moves the
    // log there (appending). A path that cannot be written is said in a message and the log
    // goes on where it went. False then.
    bool ApplyLogFileChoice(bool logToFile, const std::wstring& path);

    // The path the previous session logged to, read at session start.
    const CString& GetPreviousLogFile() const { return m_previousLogFile; }

    // Deletes the oldest "Corvan_*.log" files of the folder while their total exceeds the
    // limit; never the file `keep`, and it stops at the first file it cannot delete.
    static void TrimLogFolder(const std::wstring& folder, uint64_t limitBytes, const std::wstring& keep);
    // The log folder the preferences name (default: the common application-data folder and
    // "\Harrowgrove\Corvan\Logs"); "-undefined-" in it means no log file.
    static std::wstring GetLogFolderPreference();

protected:
    std::wstring _GetLayoutString(bool timeStamp, bool pluginId, bool level) override;

private:
    bool OpenSessionFile();

    CString m_previousLogFile;
};
