#include "shell/status/MLogManagerRP.h"

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <clocale>
#include <cmath>
#include <cwchar>
#include <vector>

#include <log4cxx/appender.h>
#include <log4cxx/fileappender.h>
#include <log4cxx/helpers/pool.h>
#include <log4cxx/logger.h>
#include <log4cxx/mdc.h>

#include "base/files/Directory.h"
#include "base/system/SystemInfo.h"
#include "model/scene/core/IPreferences.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/CodePage.h"
#include "platform/win/Format.h"
#include "platform/win/files/Paths.h"
#include "platform/win/files/Registry.h"
#include "platform/win/shell/ShellFolders.h"
#include "platform/win/system/WallClock.h"
#include "resstrings/HvnResString.h"
#include "shell/startup/LanguageLibrary.h"
#include "shell/startup/MProductDefinition.h"
#include "shell/status/LogOptionsDialogs.h"
#include "ui/preferences/chapters/GeneralChapters.h"

namespace {

constexpr const wchar_t* kUndoKey = L"SOFTWARE\\Harrowgrove\\CorvanV\\Undo";
constexpr const wchar_t* kLastLogValue = L"LastLogFileUsed";
constexpr const wchar_t* kRule = L"#############################################";

log4cxx::LoggerPtr Log()
{
    return MLogManager::GetLogger();
}

void LogInfo(const std::wstring& text)
{
    log4cxx::LoggerPtr logger = Log();
    if (logger->isInfoEnabled())
        logger->forcedLog(log4cxx::Level::getInfo(), text,
                          log4cxx::spi::LocationInfo("MLogManagerRP", "MLogManagerRP", "Info", 0));
}

void Write(const log4cxx::LevelPtr& level, const wchar_t* text)
{
    log4cxx::LoggerPtr logger = Log();
    if (logger->isEnabledFor(level))
        logger->forcedLog(level, std::wstring(text),
                          log4cxx::spi::LocationInfo("MLogManagerRP", "MLogManagerRP", "PutTestLog", 0));
}

// A time in the C locale's English names, whatever the process locale says.
std::wstring FormatTime(const wchar_t* format, const std::tm& time)
{
    locale_t c = ::newlocale(LC_ALL_MASK, "C", nullptr);
    locale_t previous = c ? ::uselocale(c) : nullptr;
    wchar_t buffer[256] = {};
    const size_t n = std::wcsftime(buffer, 256, format, &time);
    if (c) {
        ::uselocale(previous);
        ::freelocale(c);
    }
    return std::wstring(buffer, n);
}

std::wstring ResString(unsigned int id)
{
    std::wstring text;
    if (IResStringWrapper* wrapper = GetHvnResStringWrapper())
        wrapper->LoadStringEx(text, id);
    return text;
}

bool ReadRegistryText(const wchar_t* value, std::wstring& text)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kUndoKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    std::vector<wchar_t> buffer(4097, 0);
    // The registry counts two bytes per character, whatever wchar_t holds here.
    DWORD type = 0, bytes = 4096 * 2;
    const LONG r = RegQueryValueExW(key, value, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &bytes);
    RegCloseKey(key);
    if (r != ERROR_SUCCESS || type != REG_SZ)
        return false;
    text = buffer.data();
    return true;
}

void WriteRegistryText(const wchar_t* value, const std::wstring& text)
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kUndoKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return;
    RegSetValueExW(key, value, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()), DWORD((text.size() + 1) * 2));
    RegCloseKey(key);
}

bool Exists(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

uint64_t MegaBytes(uint64_t bytes)
{
    return uint64_t(std::llround(double(bytes) / 1048576.0));
}

} // namespace

MLogManagerRP::MLogManagerRP() = default;

std::wstring MLogManagerRP::BuildLayoutPattern(bool time, bool loggerName, bool level)
{
    std::wstring pattern;
    if (time)
        pattern += L"%d{HH:mm:ss.SSS}|";
    if (loggerName)
        pattern += L"%c|";
    if (level)
        pattern += L"%p|";
    return pattern + L"%X{module}|%X{type}|%X{operation}|%m%n";
}

std::wstring MLogManagerRP::_GetLayoutString(bool timeStamp, bool pluginId, bool level)
{
    return BuildLayoutPattern(timeStamp, pluginId, level);
}

std::wstring MLogManagerRP::GetLogFolderPreference()
{
    // The session makes the log folder; never a folder at the file-system root.
    return CorvanCore::GetPreference<std::wstring>(L"General/Logging", L"folder", CPreferencesRPLogging::DefaultFolder());
}

void MLogManagerRP::TrimLogFolder(const std::wstring& folder, uint64_t limitBytes, const std::wstring& keep)
{
    const std::string fsFolder = hvn::win::ToFsPath(std::wstring_view(folder));
    const std::string fsKeep = hvn::win::ToFsPath(std::wstring_view(keep));
    for (;;) {
        uint64_t total = 0;
        std::string oldest;
        struct stat oldestStat {};
        DIR* dir = ::opendir(fsFolder.c_str());
        if (!dir)
            return;
        while (dirent* e = ::readdir(dir)) {
            const std::wstring name = hvn::win::Utf8ToWide(e->d_name);
            if (!hvn::win::WildcardMatch(L"Corvan_*.log", name.c_str()))
                continue;
            const std::string path = fsFolder + "/" + e->d_name;
            struct stat st {};
            if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
                continue;
            total += uint64_t(st.st_size);
            if (oldest.empty() || st.st_mtim.tv_sec < oldestStat.st_mtim.tv_sec ||
                (st.st_mtim.tv_sec == oldestStat.st_mtim.tv_sec &&
                 (st.st_mtim.tv_nsec < oldestStat.st_mtim.tv_nsec ||
                  (st.st_mtim.tv_nsec == oldestStat.st_mtim.tv_nsec && path < oldest)))) {
                oldest = path;
                oldestStat = st;
            }
        }
        ::closedir(dir);
        if (oldest.empty() || total <= limitBytes)
            return;
        // The running session's file is never deleted; trimming ends there.
        if (oldest == fsKeep || ::unlink(oldest.c_str()) != 0)
            return;
    }
}

bool MLogManagerRP::OpenSessionFile()
{
    const std::wstring folder = GetLogFolderPreference();
    if (folder.find(L"-undefined-") != std::wstring::npos)
        return false;
    const std::string fsFolder = hvn::win::ToFsPath(std::wstring_view(folder));
    hvn::win::MakeFolders(fsFolder);
    const std::wstring stamp = FormatTime(L"%Y_%m_%d_%H%M%S", hvn::win::LocalTimeNow());
    // The name is stored and shown: the folder's native form, whatever form the preference has.
    std::wstring base = hvn::win::Utf8ToWide(fsFolder);
    if (!base.empty() && base.back() != L'/')
        base += L'/';
    // A second run within the same second gets a name of its own.
    std::wstring path = base + L"Corvan_" + stamp + L".log";
    for (int n = 1; Exists(hvn::win::ToFsPath(std::wstring_view(path))) && n < 1000; ++n)
        path = base + L"Corvan_" + stamp + L"_" + std::to_wstring(n) + L".log";
    if (!OpenLogFile(MFileName(path.c_str()), false))
        return false;
    if (std::shared_ptr<log4cxx::Appender> appender = _GetFileAppender()) {
        appender->setOption(LOG4CXX_STR("ENCODING"), LOG4CXX_STR("UTF-16"));
        log4cxx::helpers::Pool pool;
        if (auto file = std::dynamic_pointer_cast<log4cxx::FileAppender>(appender))
            file->activateOptions(pool);
    }
    log4cxx::MDC::put(L"operation", L"");
    log4cxx::MDC::put(L"module", L"");
    log4cxx::MDC::put(L"type", L".");

    std::wstring previous;
    if (!ReadRegistryText(kLastLogValue, previous))
        previous = CorvanCore::GetPreference<std::wstring>(L"General/Undo_Recovery", L"last_log_file_name", L"");
    if (!previous.empty())
        previous = hvn::win::MovedEarlierPath(hvn::win::Utf8ToWide(hvn::win::ToFsPath(std::wstring_view(previous))));
    m_previousLogFile = previous.c_str();
    if (CorvanCore::IPreferences* preferences = CorvanCore::IPreferences::GetInstance())
        preferences->SetValue(L"General/Undo_Recovery", L"last_log_file_name", path);
    WriteRegistryText(kLastLogValue, path);

    if (CorvanCore::GetPreference<bool>(L"General/Logging", L"enable_log_folder_size_limit", true)) {
        const double megabytes = double(CorvanCore::GetPreference<float>(L"General/Logging", L"max_log_files_size", 1.0f));
        const double bytes = megabytes > 0 ? megabytes * 1048576.0 : 0.0;
        TrimLogFolder(folder, bytes >= 1.8e19 ? UINT64_MAX : uint64_t(bytes), path);
    }
    return true;
}

void MLogManagerRP::StartSession()
{
    OpenSessionFile();
    SetPutTimeStampLogFile(true);
    SetPutLevelLogFile(false);
    SetPutPluginIDLogFile(false);
    MLogPlugIn& plugIn = GetPlugIn();
    plugIn.SetLevel(0, 15);
    plugIn.SetLevel(1, 15);
    LogInfo(FormatTime(L"# ---------- Session started on: %A, %B %d, %Y, %X ----------", hvn::win::LocalTimeNow()));
}

bool MLogManagerRP::WriteLogHeader()
{
    if (!IsLogFile())
        return false;
    LogInfo(kRule);
    std::wstring user;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_name)
        user = hvn::win::Utf8ToWide(pw->pw_name).substr(0, 256);
    LogInfo(L"# Current user: " + user);
    CString title;
    LoadResourceString(title, 57344);
    const int32_t* v = MProductDefinition::GetInstance().GetBuildVersion();
    utsname machine {};
    const std::wstring architecture = ::uname(&machine) == 0 ? hvn::win::Utf8ToWide(machine.machine) : L"unknown";
    LogInfo(L"# " + std::wstring(title.GetString()) + ResString(130) + hvn::win::FormatW(L"V%d.%d.%d.%d", v[0], v[1], v[2], v[3]) +
         ResString(127) + architecture);
    MSystemInfo system;
    utsname os {};
    const std::wstring detail = ::uname(&os) == 0 ? hvn::win::Utf8ToWide(os.release) : L"";
    LogInfo(L"# " + system.GET_OS_STRING() + ResString(128) + detail);
    LogInfo(L"# " + system.GET_PROCESSOR_STRING());
    struct sysinfo memory {};
    ::sysinfo(&memory);
    const uint64_t unit = memory.mem_unit ? memory.mem_unit : 1;
    const std::wstring mb = ResString(129);
    LogInfo(L"# Physical Memory: " + std::to_wstring(MegaBytes(uint64_t(memory.totalram) * unit)) + mb);
    LogInfo(L"# Free Physical Memory: " + std::to_wstring(MegaBytes(uint64_t(memory.freeram) * unit)) + mb);
    LogInfo(L"# Free Virtual Memory: " +
         std::to_wstring(MegaBytes((uint64_t(memory.freeram) + uint64_t(memory.freeswap)) * unit)) + mb);
    LogInfo(kRule);
    return true;
}

bool MLogManagerRP::WriteConverterVersion(const std::wstring& version)
{
    if (!IsLogFile() || version.empty())
        return false;
    CString label;
    LoadResourceString(label, 41432);
    LogInfo(L"# " + std::wstring(label.IsEmpty() ? L"CAD converter" : label.GetString()) + L": " + version);
    return true;
}

void MLogManagerRP::StopSession()
{
    LogInfo(L"---------------------- Normal Session Termination --------------------------------");
}

void MLogManagerRP::StopSessionAfterFatalError(const std::wstring& text)
{
    Write(log4cxx::Level::getError(), (L"Fatal error: " + text).c_str());
    LogInfo(L"---------------------- Session Terminated by a Fatal Error -----------------------");
    if (const std::shared_ptr<log4cxx::Appender> file = _GetFileAppender())
        file->close();
}

void MLogManagerRP::SetLogModule(int32_t module)
{
    static const wchar_t* const names[] = {L"Corvan", L"SG", L"TL", L"Align", L"Holdrex",
                                           L"CLMV",   L"PQ", L"CP", L"Kyvern"};
    log4cxx::MDC::put(L"module", module >= 1 && module <= 8 ? names[module] : names[0]);
}

void MLogManagerRP::PutTestLog()
{
    Write(log4cxx::Level::getTrace(), kRule);
    Write(log4cxx::Level::getTrace(), L"# Debug: trace");
    Write(log4cxx::Level::getInfo(), L"# Debug: info");
    Write(log4cxx::Level::getWarn(), L"# Debug: warning");
    Write(log4cxx::Level::getError(), L"# Debug: error");
    Write(log4cxx::Level::getTrace(), kRule);
}

bool MLogManagerRP::ApplyLogFileChoice(bool logToFile, const std::wstring& path)
{
    if (!logToFile) {
        if (IsLogFile())
            CloseLogFile();
        return true;
    }
    const std::wstring current = GetLogFileName().GET();
    if (IsLogFile() && path == current)
        return true;
    const bool wasOpen = IsLogFile();
    if (!path.empty() && OpenLogFile(MFileName(path.c_str()), true))
        return true;
    // The lines keep going where they went before rather than nowhere.
    if (wasOpen)
        OpenLogFile(MFileName(current.c_str()), true);
    const std::wstring shown = path.empty() ? std::wstring(L"(no file chosen)") : path;
    AfxMessageBox((L"The log cannot be written to \"" + shown + L"\"." +
                   (wasOpen ? L"\nIt goes on into \"" + current + L"\"." : std::wstring(L"\nThe log file stays off.")))
                      .c_str(),
                  MB_OK | MB_ICONERROR);
    return false;
}

void MLogManagerRP::PickOptions()
{
    CDlgPickLogOptions dialog(AfxGetMainWnd());
    for (DWORD i = 0; i < _GetPlugInCount(); ++i)
        dialog.m_plugIns.push_back(_GetPlugIn(i));
    dialog.m_logToFile = IsLogFile() ? 1 : 0;
    dialog.m_filePath = GetLogFileName().GET();
    dialog.m_fileOption1 = GetPutTimeStampLogFile();
    dialog.m_fileOption2 = GetPutPluginIDLogFile();
    dialog.m_fileOption3 = GetPutLevelLogFile();
    // The window's layout is offered while there is a log window to lay out.
    const bool window = IsLogWnd();
    dialog.m_windowOptions = window ? 1 : 0;
    dialog.m_windowOption1 = GetPutTimeStampLogWindow();
    dialog.m_windowOption2 = GetPutPluginIDLogWindow();
    dialog.m_windowOption3 = GetPutLevelLogWindow();
    if (dialog.DoModal() != IDOK)
        return;
    ApplyLogFileChoice(dialog.m_logToFile != 0, std::wstring(dialog.m_filePath.GetString()));
    SetPutTimeStampLogFile(dialog.m_fileOption1 != 0);
    SetPutPluginIDLogFile(dialog.m_fileOption2 != 0);
    SetPutLevelLogFile(dialog.m_fileOption3 != 0);
    // The window keeps its own layout: the choice goes to it through the manager.
    if (window && dialog.m_windowOptions)
        SetShow((GetShow() & ~LONG(7)) | (dialog.m_windowOption1 ? 1 : 0) | (dialog.m_windowOption2 ? 2 : 0) |
                (dialog.m_windowOption3 ? 4 : 0));
}
