/*
 * Routes log text from named plug-ins through log4cxx to three outputs: a file, a log window and
 * the debug output. A plug-in wraps the log4cxx logger of its id, and plugging it into a manager
 * hangs the manager's three appenders on that logger. Text passes the plug-in's mask test, then
 * the logger, then a level range filter on each appender, whose minimum comes from plug-in masks
 * and whose maximum opens or shuts the output. Managers form a stack, and the top one serves
 * callers that name none. Settings are kept in the registry, one subkey per plug-in.
 */
#include "base/logging/MLogManager.h"

#include <algorithm>
#include <boost/ptr_container/exception.hpp>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <log4cxx/fileappender.h>
#include <log4cxx/filter/levelrangefilter.h>
#include <log4cxx/helpers/pool.h>
#include <log4cxx/level.h>
#include <log4cxx/logger.h>
#include <log4cxx/logmanager.h>
#include <log4cxx/patternlayout.h>

#include "base/logging/LogWindowAppender.h"
#include "platform/win/CodePage.h"
#include "platform/win/system/DebugOutput.h"
#include "platform/win/Format.h"
#include "platform/win/files/Paths.h"
#include "platform/win/files/Registry.h"

using log4cxx::LogString;

namespace {

// Plug looks appenders up on a logger by these names, so the names must stay distinct.
const char* const kStdAppenderName = "MLogManager_STD_APPENDER";
const char* const kWndAppenderName = "MLogManager_WND_APPENDER";
const char* const kFileAppenderName = "MLogManager_FILE_APPENDER";
// The same pattern _GetLayoutString builds when all three parts are on, which matches the initial
// show value 0xFFF.
const char* const kInitialPattern = "%d{HH:mm:ss}|%c|%p|%m%n";

LogString ToLog(const std::wstring& text)
{
    return hvn::win::WideToUtf8(text);
}

std::wstring FromLog(const LogString& text)
{
    return hvn::win::Utf8ToWide(text);
}

// The size is counted in bytes, two per character plus two for the terminator: "abc" is stored
// with 8 bytes and an empty text with 2. MLogManager::RegLoad relies on this to tell an empty file
// name from a real one.
bool WriteString(HKEY key, const wchar_t* name, const std::wstring& text)
{
    return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          DWORD(text.size() * 2 + 2)) == ERROR_SUCCESS;
}

bool WriteDword(HKEY key, const wchar_t* name, DWORD value)
{
    return RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4) == ERROR_SUCCESS;
}

// Reads a text value of at most `bytes` bytes (two per character); false when missing or larger.
bool ReadString(HKEY key, const wchar_t* name, DWORD bytes, std::wstring& text, DWORD& read)
{
    // One element more than the limit, zero-filled, so there is a terminator even when the stored
    // data has none.
    std::vector<wchar_t> buf(bytes / 2 + 1, L'\0');
    DWORD type = REG_NONE;
    read = bytes;
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buf.data()), &read) != ERROR_SUCCESS)
        return false;
    if (type != REG_SZ && type != REG_EXPAND_SZ)
        buf[std::min<size_t>(read / 2, buf.size() - 1)] = L'\0';
    // Ends at the first null or at the number of characters read, whichever comes first, so a
    // stored terminator does not become part of the text.
    text.assign(buf.data(), wcsnlen(buf.data(), std::min<size_t>(read / 2, buf.size() - 1)));
    return true;
}

// Asks for type and size first and reads the data only if it is a four-byte REG_DWORD. On failure
// the caller's value is left as it was.
bool ReadDword(HKEY key, const wchar_t* name, DWORD& value)
{
    DWORD type = REG_NONE, size = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_DWORD ||
        size != 4)
        return false;
    DWORD v = 0;
    size = 4;
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&v), &size) != ERROR_SUCCESS)
        return false;
    value = v;
    return true;
}

// The least restrictive level that admits everything the mask lets out.
log4cxx::LevelPtr LevelForMask(LONG mask)
{
    // Bits are tested from the most detailed down, and the first one set decides. Mask 7 gives
    // INFO and mask 2 gives WARN. Mask 5 also gives INFO, so this level alone does not hold back
    // the warnings missing from that mask. Mask 0 gives OFF.
    if (mask & 8)
        return log4cxx::Level::getTrace();
    if (mask & 4)
        return log4cxx::Level::getInfo();
    if (mask & 2)
        return log4cxx::Level::getWarn();
    if (mask & 1)
        return log4cxx::Level::getError();
    return log4cxx::Level::getOff();
}

} // namespace

// ---------------------------------------------------------------------------------------
// Manager stack

std::vector<MLogManagerBase*>& MLogManagerBase::_Stack()
{
    // A function-local static is built on first use, so a manager created during static
    // initialisation already finds the stack.
    static std::vector<MLogManagerBase*> stack;
    return stack;
}

void MLogManagerBase::PushManager(MLogManagerBase* manager)
{
    _Stack().push_back(manager);
}

// Removes the topmost entry for this manager, wherever it stands, so managers need not go in
// reverse order of creation. An unknown manager is ignored.
void MLogManagerBase::PopManager(MLogManagerBase* manager)
{
    auto& stack = _Stack();
    auto it = std::find(stack.rbegin(), stack.rend(), manager);
    // A reverse iterator's base() points one element past it, so the iterator is advanced first.
    // In a stack A, B, A, popping A removes the entry at index 2.
    if (it != stack.rend())
        stack.erase(std::next(it).base());
}

MLogManagerBase* MLogManagerBase::GetCurrentManager()
{
    auto& stack = _Stack();
    return stack.empty() ? nullptr : stack.back();
}

// ---------------------------------------------------------------------------------------
// Plug-ins

MLogPlugIn::MLogPlugIn(MLogPlugInID id, const wchar_t* description)
    : m_id(std::move(id)), m_description(description ? description : L""), m_madeWithManager(false),
      m_manager(nullptr), m_fileMask(7), m_wndMask(7), m_stdMask(7)
{
    // The logger must exist before Plug, which attaches the appenders to it.
    _Init();
    // Joins the manager on top of the stack, if there is one, without becoming its current
    // plug-in, because m_madeWithManager is false.
    if (MLogManager* manager = MLogManager::GetManager())
        manager->Plug(this);
    // These calls pass the initial masks on to the manager's filters; without a manager they do
    // nothing.
    SetLevel(OUTPUT_FILE, m_fileMask);
    SetLevel(OUTPUT_WND, m_wndMask);
    SetLevel(OUTPUT_STD, m_stdMask);
}

// Unlike the other constructor, this one does not look for a current manager: null leaves the
// plug-in unattached, and _Write then returns false.
MLogPlugIn::MLogPlugIn(MLogPlugInID id, const wchar_t* description, MLogManager* manager)
    : m_id(std::move(id)), m_description(description ? description : L""), m_madeWithManager(false),
      m_manager(nullptr), m_fileMask(7), m_wndMask(7), m_stdMask(7)
{
    _Init();
    if (manager) {
        // Set before Plug, which reads the flag to decide whether this plug-in becomes the current
        // one.
        m_madeWithManager = true;
        manager->Plug(this);
    }
    SetLevel(OUTPUT_FILE, m_fileMask);
    SetLevel(OUTPUT_WND, m_wndMask);
    SetLevel(OUTPUT_STD, m_stdMask);
}

void MLogPlugIn::_Init()
{
    // log4cxx returns the same logger for the same name, so plug-ins with equal ids share one. It
    // is opened to all levels, leaving the selection to the masks and the appender filters.
    m_logger = log4cxx::Logger::getLogger(ToLog(m_id));
    m_logger->setLevel(log4cxx::Level::getAll());
}

MLogPlugIn::~MLogPlugIn()
{
    // The manager holds a plain pointer to the plug-in, which must be taken out of its lists
    // before the object goes. A manager that dies first clears m_manager.
    if (m_manager)
        m_manager->Unplug(this);
}

LONG MLogPlugIn::GetLevel(int output) const
{
    switch (output) {
    case OUTPUT_WND:
        return m_wndMask;
    case OUTPUT_FILE:
        return m_fileMask;
    case OUTPUT_STD:
        return m_stdMask;
    default:
        return 0;
    }
}

// Stores the mask and moves the lower limit of the output's filter. That filter belongs to the
// manager and is shared by its plug-ins, so the latest call sets the limit for all of them.
// Without a manager, or with an unknown output, the mask is not changed either.
void MLogPlugIn::SetLevel(int output, LONG mask)
{
    if (!m_manager)
        return;
    LONG* target = output == OUTPUT_WND ? &m_wndMask : output == OUTPUT_FILE ? &m_fileMask
                                                   : output == OUTPUT_STD  ? &m_stdMask
                                                                           : nullptr;
    if (!target)
        return;
    *target = mask;
    m_manager->_SetLevelMin(output, FromLog(LevelForMask(mask)->toString()));
}

// Common end of all the write methods. It does not test the plug-in's masks; the callers do that.
// The result is false only without a manager: a message log4cxx has disabled still counts as
// written.
bool MLogPlugIn::_Write(int levelBit, const wchar_t* text)
{
    if (!m_manager)
        return false;
    log4cxx::LevelPtr level = levelBit == 1   ? log4cxx::Level::getError()
                              : levelBit == 2 ? log4cxx::Level::getWarn()
                              : levelBit == 4 ? log4cxx::Level::getInfo()
                                              : log4cxx::Level::getTrace();
    // forcedLog skips the logger's own level test, so it is made here.
    if (m_logger->isEnabledFor(level)) {
        // Indexed directly by the level bit, so levelBit must lie between 0 and 8; bit 4, for
        // example, picks "_Info".
        static const char* const methods[9] = {"", "_Error", "_Warning", "", "_Info", "", "", "", "_Trace"};
        m_logger->forcedLog(level, std::wstring(text ? text : L""),
                            log4cxx::spi::LocationInfo("LogPlugIn", "LogPlugIn", methods[levelBit], 0));
    }
    return true;
}

bool MLogPlugIn::_Error(const wchar_t* text) { return _Write(1, text); }
bool MLogPlugIn::_Warning(const wchar_t* text) { return _Write(2, text); }
bool MLogPlugIn::_Info(const wchar_t* text) { return _Write(4, text); }
bool MLogPlugIn::_Trace(const wchar_t* text) { return _Write(8, text); }
// The formatted text is a temporary that lives until _Write returns.
bool MLogPlugIn::_Error(const wchar_t* format, va_list args) { return _Write(1, hvn::win::VFormatW(format, args).c_str()); }
bool MLogPlugIn::_Warning(const wchar_t* format, va_list args) { return _Write(2, hvn::win::VFormatW(format, args).c_str()); }
bool MLogPlugIn::_Info(const wchar_t* format, va_list args) { return _Write(4, hvn::win::VFormatW(format, args).c_str()); }
bool MLogPlugIn::_Trace(const wchar_t* format, va_list args) { return _Write(8, hvn::win::VFormatW(format, args).c_str()); }

// The plain text forms return false when the level is switched off, just as they do when there is
// no manager.
bool MLogPlugIn::Error(const wchar_t* text) { return CanError() && _Error(text); }
bool MLogPlugIn::Warning(const wchar_t* text) { return CanWarning() && _Warning(text); }
bool MLogPlugIn::Info(const wchar_t* text) { return CanInfo() && _Info(text); }
bool MLogPlugIn::Trace(const wchar_t* text) { return CanTrace() && _Trace(text); }
// The format forms return true when the level is switched off, and then skip the formatting
// altogether. False therefore means that an enabled message could not be written.
bool MLogPlugIn::ErrorV(const wchar_t* format, va_list args) { return !CanError() || _Error(format, args); }
bool MLogPlugIn::WarningV(const wchar_t* format, va_list args) { return !CanWarning() || _Warning(format, args); }
bool MLogPlugIn::InfoV(const wchar_t* format, va_list args) { return !CanInfo() || _Info(format, args); }
bool MLogPlugIn::TraceV(const wchar_t* format, va_list args) { return !CanTrace() || _Trace(format, args); }

#define HVN_LOG_F(Name)                                                                                          \
    bool MLogPlugIn::Name##F(const wchar_t* format, ...)                                                         \
    {                                                                                                            \
        va_list args;                                                                                            \
        va_start(args, format);                                                                                  \
        bool result = Name##V(format, args);                                                                     \
        va_end(args);                                                                                            \
        return result;                                                                                           \
    }
// Each expansion defines a variadic method that hands its arguments to the matching V method and
// shares its result.
HVN_LOG_F(Error)
HVN_LOG_F(Warning)
HVN_LOG_F(Info)
HVN_LOG_F(Trace)
#undef HVN_LOG_F

bool MLogPlugIn::RegSave(HKEY key)
{
    HKEY sub = nullptr;
    // The class parameter of RegCreateKeyExW is a non-const string, so a writable empty buffer is
    // passed instead of a literal.
    wchar_t emptyClass[1] = {0};
    if (RegCreateKeyExW(key, m_id.c_str(), 0, emptyClass, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &sub,
                        nullptr) != ERROR_SUCCESS)
        return false;
    // The description goes into the subkey's default value. Writing stops at the first failure,
    // but the key is still closed below.
    bool ok = WriteString(sub, nullptr, m_description) && WriteDword(sub, L"File", DWORD(m_fileMask)) &&
              WriteDword(sub, L"Wnd", DWORD(m_wndMask)) && WriteDword(sub, L"Std", DWORD(m_stdMask));
    RegCloseKey(sub);
    return ok;
}

// Each value is loaded on its own: a missing or unfit one keeps its present setting and turns the
// result to false, while the others still apply. Masks go through SetLevel so that the filters
// follow, which needs a manager.
bool MLogPlugIn::RegLoad(HKEY key)
{
    HKEY sub = nullptr;
    if (RegOpenKeyExW(key, m_id.c_str(), 0, KEY_ALL_ACCESS, &sub) != ERROR_SUCCESS)
        return false;
    bool ok = true;
    std::wstring description;
    DWORD read = 0;
    if (ReadString(sub, nullptr, 4096, description, read))
        m_description = description;
    else
        ok = false;
    DWORD mask = 0;
    if (ReadDword(sub, L"File", mask))
        SetLevel(OUTPUT_FILE, LONG(mask));
    else
        ok = false;
    if (ReadDword(sub, L"Wnd", mask))
        SetLevel(OUTPUT_WND, LONG(mask));
    else
        ok = false;
    if (ReadDword(sub, L"Std", mask))
        SetLevel(OUTPUT_STD, LONG(mask));
    else
        ok = false;
    RegCloseKey(sub);
    return ok;
}

// ---------------------------------------------------------------------------------------
// Manager

MLogManager::MLogManager()
    : m_current(nullptr), m_application(nullptr), m_window(nullptr), m_fileOpen(false), m_stdOpen(true),
      m_show(0xFFF)
{
    m_stdLayout = std::make_shared<log4cxx::PatternLayout>(kInitialPattern);
    m_wndLayout = std::make_shared<log4cxx::PatternLayout>("%m");
    // File and debug output get separate layout objects because their parts are switched
    // independently. The window layout is the bare message, since the window draws the rest
    // itself.
    m_fileLayout = std::make_shared<log4cxx::PatternLayout>(kInitialPattern);

    m_stdAppender = std::make_shared<DebugOutputAppender>();
    m_wndAppender = std::make_shared<LogWindowAppender>();
    m_fileAppender = std::make_shared<log4cxx::FileAppender>();
    // One filter per appender. LEVELMIN carries the level selection and LEVELMAX serves as the
    // switch: OFF as the maximum lets every ordinary level through, ALL shuts them out.
    m_stdFilter = std::make_shared<log4cxx::filter::LevelRangeFilter>();
    m_wndFilter = std::make_shared<log4cxx::filter::LevelRangeFilter>();
    m_fileFilter = std::make_shared<log4cxx::filter::LevelRangeFilter>();

    m_stdAppender->setName(kStdAppenderName);
    m_wndAppender->setName(kWndAppenderName);
    m_fileAppender->setName(kFileAppenderName);
    m_stdAppender->setLayout(m_stdLayout);
    m_wndAppender->setLayout(m_wndLayout);
    m_fileAppender->setLayout(m_fileLayout);
    m_stdAppender->addFilter(m_stdFilter);
    m_wndAppender->addFilter(m_wndFilter);
    m_fileAppender->addFilter(m_fileFilter);
    // The closed outputs admit nothing until they are opened (the file appender has no file yet).
    _SetLevelMax(MLogPlugIn::OUTPUT_FILE, "ALL");
    _SetLevelMax(MLogPlugIn::OUTPUT_WND, "ALL");
    _SetLevelMax(MLogPlugIn::OUTPUT_STD, "OFF");

    PushManager(this);
    // Built with this manager, so Plug makes it the current plug-in. Its id is also the logger
    // name that GetLogger asks for.
    m_application = new MLogPlugIn(L"Log", L"Application plugin", this);
    m_current = m_application;
}

MLogManager::~MLogManager()
{
    // The plug-in's destructor calls Unplug on this manager, so the lists and appenders must still
    // be intact here.
    delete m_application;
    m_application = nullptr;
    // The remaining plug-ins belong to others and may outlive the manager. Clearing their pointer
    // keeps their destructors and writes from reaching it.
    for (MLogPlugIn* p : m_plugIns)
        p->m_manager = nullptr;
    m_plugIns.clear();
    m_current = nullptr;
    while (!m_auxiliary.empty()) {
        // Taken off the list before it is destroyed: its destructor calls Unplug, and
        // _SharesLogger dereferences every entry of m_auxiliary, so an emptied pointer must not
        // remain there.
        std::unique_ptr<MLogPlugIn> p = std::move(m_auxiliary.back());
        m_auxiliary.pop_back();
        p.reset();
    }
    // Loggers of the detached plug-ins may still hold the appenders, so the file output is shut
    // and the window pointer withdrawn from its appender.
    if (m_fileOpen)
        CloseLogFile();
    if (m_window)
        CloseLogWnd();
    PopManager(this);
    if (m_fileDescriptor >= 0)
        ::close(m_fileDescriptor);
}

// Null when the stack is empty or when the top entry is another kind of manager.
MLogManager* MLogManager::GetManager()
{
    return dynamic_cast<MLogManager*>(GetCurrentManager());
}

std::shared_ptr<log4cxx::Logger> MLogManager::GetLogger()
{
    return log4cxx::Logger::getLogger("Log");
}

// Gives the current plug-in of the top manager. When there is none, for example after it was
// unplugged, callers get a dummy without a manager, so a reference can always be returned and what
// is written to it is dropped.
MLogPlugIn& MLogManager::GetPlugIn()
{
    MLogManager* manager = GetManager();
    if (manager && manager->m_current)
        return *manager->m_current;
    static MLogPlugIn dummy(L"Log", L"Dummy plugin", nullptr);
    return dummy;
}

// Any output other than window or file falls to the debug output's filter; MLogPlugIn::SetLevel
// rejects unknown outputs beforehand.
void MLogManager::_SetLevelMin(int output, const std::wstring& level)
{
    auto& f = output == MLogPlugIn::OUTPUT_WND ? m_wndFilter : output == MLogPlugIn::OUTPUT_FILE ? m_fileFilter : m_stdFilter;
    f->setOption("LEVELMIN", ToLog(level));
}

void MLogManager::_SetLevelMax(int output, const char* level)
{
    auto& f = output == MLogPlugIn::OUTPUT_WND ? m_wndFilter : output == MLogPlugIn::OUTPUT_FILE ? m_fileFilter : m_stdFilter;
    f->setOption("LEVELMAX", level);
}

// Opens the file once itself to learn whether that works, creating it if needed but not truncating
// it; append is left to log4cxx. On failure the file output is shut, though m_fileName already
// holds the new name.
bool MLogManager::OpenLogFile(const MFileName& name, bool append)
{
    m_fileName = name;
    const std::string fsPath = hvn::win::ToFsPath(std::wstring_view(name.GET()));
    // log4cxx would only report a file it cannot open through its own diagnostics.
    const int fd = fsPath.empty() ? -1 : ::open(fsPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
        m_fileOpen = false;
        _SetLevelMax(MLogPlugIn::OUTPUT_FILE, "ALL");
        return false;
    }
    // log4cxx turns a file name into bytes through the C library's locale, which makes '?'
    // of every character beyond ASCII unless the locale is UTF-8: such a file is held open
    // here by its own name and given to log4cxx as this process's descriptor of it.
    const bool plain = std::all_of(fsPath.begin(), fsPath.end(), [](char c) { return (unsigned char)c < 0x80; });
    // An ASCII path is passed on as it is. For any other path with, say, descriptor 7, log4cxx is
    // told to open "/proc/self/fd/7".
    m_fileAppender->setOption("FILENAME", plain ? fsPath : "/proc/self/fd/" + std::to_string(fd));
    m_fileAppender->setOption("APPEND", append ? "TRUE" : "FALSE");
    _SetLevelMax(MLogPlugIn::OUTPUT_FILE, "OFF");
    log4cxx::helpers::Pool pool;
    // The name and append options set above take effect only here, when log4cxx opens the file.
    std::dynamic_pointer_cast<log4cxx::FileAppender>(m_fileAppender)->activateOptions(pool);
    // The previous file is no longer written once log4cxx has opened the new one.
    if (m_fileDescriptor >= 0)
        ::close(m_fileDescriptor);
    // Only the descriptor behind a /proc path is kept; for a plain path the trial descriptor has
    // done its work and is closed.
    m_fileDescriptor = plain ? -1 : fd;
    if (plain)
        ::close(fd);
    m_fileOpen = true;
    return true;
}

// Only shuts the filter. The appender keeps its file, and m_fileDescriptor stays open until
// another file is opened or the manager is destroyed.
void MLogManager::CloseLogFile()
{
    m_fileOpen = false;
    _SetLevelMax(MLogPlugIn::OUTPUT_FILE, "ALL");
}

// The window is not owned: it must stay alive until CloseLogWnd, which still calls it. A window
// already open is closed first, so its show bits reach m_show and are handed to the new one.
bool MLogManager::OpenLogWnd(ILogWnd* window)
{
    if (m_window)
        CloseLogWnd();
    m_window = window;
    if (m_window)
        m_window->SetShow(m_show);
    _SetLevelMax(MLogPlugIn::OUTPUT_WND, "OFF");
    auto* appender = dynamic_cast<LogWindowAppender*>(m_wndAppender.get());
    if (!appender)
        return false;
    appender->SetLogWnd(window);
    return true;
}

void MLogManager::CloseLogWnd()
{
    // The show bits must be fetched before the pointer is cleared, or changes made in the window
    // would be lost.
    if (m_window)
        _SyncShowFromWindow();
    m_window = nullptr;
    _SetLevelMax(MLogPlugIn::OUTPUT_WND, "ALL");
    if (auto* appender = dynamic_cast<LogWindowAppender*>(m_wndAppender.get()))
        appender->SetLogWnd(nullptr);
}

bool MLogManager::OpenLogStd()
{
    m_stdOpen = true;
    _SetLevelMax(MLogPlugIn::OUTPUT_STD, "OFF");
    return true;
}

void MLogManager::CloseLogStd()
{
    m_stdOpen = false;
    _SetLevelMax(MLogPlugIn::OUTPUT_STD, "ALL");
}

void MLogManager::ClearLogWnd()
{
    if (m_window)
        m_window->ClearAll();
}

void MLogManager::_SyncShowFromWindow()
{
    // The window is the authority for the lowest four bits, the manager for the file and debug
    // bits above them. With m_show 0xFFF and a window returning 5, the result is 0xFF5.
    if (m_window)
        m_show = (m_show & 0xFF0) | (m_window->GetShow() & 0xF);
}

bool MLogManager::_Bit(LONG bit)
{
    return (GetShow() & bit) != 0;
}

LONG MLogManager::GetShow()
{
    _SyncShowFromWindow();
    return m_show;
}

// Replaces the bits of all three outputs at once: the lowest hex digit belongs to the window, the
// next to the file and the third to the debug output.
void MLogManager::SetShow(LONG show)
{
    m_show = show;
    if (m_window)
        m_window->SetShow(show);
    _UpdateStdLayout();
    _UpdateFileLayout();
}

// The pattern is derived from m_show, so every change of a bit is followed by rebuilding the
// layout of the output concerned.
void MLogManager::SetPutTimeStampLogFile(bool on) { _SetBit(0x010, on); _UpdateFileLayout(); }
void MLogManager::SetPutPluginIDLogFile(bool on) { _SetBit(0x020, on); _UpdateFileLayout(); }
void MLogManager::SetPutLevelLogFile(bool on) { _SetBit(0x040, on); _UpdateFileLayout(); }
void MLogManager::SetPutTimeStampSTD(bool on) { _SetBit(0x100, on); _UpdateStdLayout(); }
void MLogManager::SetPutPluginIDSTD(bool on) { _SetBit(0x200, on); _UpdateStdLayout(); }
void MLogManager::SetPutLevelSTD(bool on) { _SetBit(0x400, on); _UpdateStdLayout(); }

std::wstring MLogManager::_GetLayoutString(bool timeStamp, bool pluginId, bool level)
{
    std::wstring pattern;
    if (timeStamp)
        pattern += L"%d{HH:mm:ss}|";
    if (pluginId)
        pattern += L"%c|";
    if (level)
        pattern += L"%p|";
    return pattern + L"%m%n";
}

void MLogManager::_UpdateFileLayout()
{
    // With m_show 0xFDF the plug-in part is off and the pattern becomes "%d{HH:mm:ss}|%p|%m%n".
    // The window's bits play no part here, so no sync is needed.
    std::wstring pattern = _GetLayoutString((m_show & 0x010) != 0, (m_show & 0x020) != 0, (m_show & 0x040) != 0);
    m_fileLayout->setOption("CONVERSIONPATTERN", ToLog(pattern));
    log4cxx::helpers::Pool pool;
    // The layout parses its pattern on activation; without this call the old format would stay in
    // use.
    m_fileLayout->activateOptions(pool);
}

void MLogManager::_UpdateStdLayout()
{
    std::wstring pattern = _GetLayoutString((m_show & 0x100) != 0, (m_show & 0x200) != 0, (m_show & 0x400) != 0);
    m_stdLayout->setOption("CONVERSIONPATTERN", ToLog(pattern));
    log4cxx::helpers::Pool pool;
    m_stdLayout->activateOptions(pool);
}

std::wstring MLogManager::_GetConversionPattern(int output) const
{
    auto& layout = output == MLogPlugIn::OUTPUT_WND ? m_wndLayout : output == MLogPlugIn::OUTPUT_FILE ? m_fileLayout : m_stdLayout;
    return FromLog(layout->getConversionPattern());
}

// Registers the plug-in without taking ownership and attaches the three appenders to its logger.
void MLogManager::Plug(MLogPlugIn* plugIn)
{
    plugIn->m_manager = this;
    m_plugIns.push_back(plugIn);
    if (plugIn->m_madeWithManager)
        m_current = plugIn;
    if (!plugIn->m_logger)
        return;
    const std::pair<const char*, std::shared_ptr<log4cxx::Appender>*> outputs[3] = {
        {kStdAppenderName, &m_stdAppender}, {kWndAppenderName, &m_wndAppender}, {kFileAppenderName, &m_fileAppender}};
    for (const auto& [name, appender] : outputs)
        if (!plugIn->m_logger->getAppender(name))
            plugIn->m_logger->addAppender(*appender);
}

// Comparing pointers is enough, because log4cxx keeps one logger object per name. Both lists are
// searched, leaving out the plug-in itself.
bool MLogManager::_SharesLogger(const MLogPlugIn* plugIn) const
{
    for (const MLogPlugIn* p : m_plugIns)
        if (p != plugIn && p->m_logger == plugIn->m_logger)
            return true;
    for (const auto& p : m_auxiliary)
        if (p.get() != plugIn && p->m_logger == plugIn->m_logger)
            return true;
    return false;
}

// Also called from the plug-in's destructor, so it only detaches and never deletes. An auxiliary
// plug-in is not found in m_plugIns and passes the first step unchanged.
void MLogManager::Unplug(MLogPlugIn* plugIn)
{
    auto it = std::find(m_plugIns.rbegin(), m_plugIns.rend(), plugIn);
    if (it != m_plugIns.rend())
        m_plugIns.erase(std::next(it).base());
    // Only this manager's own appenders go, and only once no other plug-in uses the logger.
    if (plugIn->m_logger && !_SharesLogger(plugIn)) {
        for (auto* appender : {&m_stdAppender, &m_wndAppender, &m_fileAppender})
            plugIn->m_logger->removeAppender(*appender);
    }
    // GetPlugIn falls back to its dummy once the current plug-in is cleared.
    if (m_current == plugIn)
        m_current = nullptr;
    if (m_application == plugIn)
        m_application = nullptr;
    plugIn->m_manager = nullptr;
}

// Gives every log4cxx logger that has no plug-in yet an auxiliary one, so loggers made directly
// through log4cxx also appear in the list and in the registry. Names already known are skipped,
// which makes repeated calls harmless.
void MLogManager::_UpdateLog4CXXPlugins()
{
    log4cxx::LoggerList loggers = log4cxx::LogManager::getCurrentLoggers();
    for (const log4cxx::LoggerPtr& logger : loggers) {
        std::wstring name = FromLog(logger->getName());
        bool known = std::any_of(m_auxiliary.begin(), m_auxiliary.end(), [&](const auto& p) { return p->m_id == name; }) ||
                     std::any_of(m_plugIns.begin(), m_plugIns.end(), [&](const MLogPlugIn* p) { return p->m_id == name; });
        if (known)
            continue;
        // Plugged into this manager (whichever is current), then moved to the auxiliary list.
        auto plugIn = std::unique_ptr<MLogPlugIn>(new MLogPlugIn(name, L"", nullptr));
        Plug(plugIn.get());
        // The constructor's own SetLevel calls had no effect without a manager, so they are
        // repeated after Plug.
        plugIn->SetLevel(MLogPlugIn::OUTPUT_FILE, plugIn->m_fileMask);
        plugIn->SetLevel(MLogPlugIn::OUTPUT_WND, plugIn->m_wndMask);
        plugIn->SetLevel(MLogPlugIn::OUTPUT_STD, plugIn->m_stdMask);
        // Plug has put it into m_plugIns, but it is owned by m_auxiliary. Left in both lists, it
        // would be counted twice.
        auto it = std::find(m_plugIns.rbegin(), m_plugIns.rend(), plugIn.get());
        if (it != m_plugIns.rend())
            m_plugIns.erase(std::next(it).base());
        m_auxiliary.push_back(std::move(plugIn));
    }
}

// Indexes run through m_plugIns first and then m_auxiliary: with two and three entries, index 3 is
// the second auxiliary plug-in and index 5 throws. The manager keeps ownership of auxiliary ones.
MLogPlugIn* MLogManager::_GetPlugIn(DWORD index)
{
    if (index < m_plugIns.size())
        return m_plugIns[index];
    _UpdateLog4CXXPlugins();
    size_t aux = index - m_plugIns.size();
    // An index below the list size would make the unsigned subtraction above wrap, so it is tested
    // again after the refresh.
    if (index < m_plugIns.size() || aux >= m_auxiliary.size())
        throw boost::bad_index("'at()' out of bounds");
    return m_auxiliary[aux].get();
}

DWORD MLogManager::_GetPlugInCount()
{
    _UpdateLog4CXXPlugins();
    return DWORD(m_plugIns.size() + m_auxiliary.size());
}

// A null plug-in stands for the current one of the manager on top of the stack, which need not be
// this manager. The result is false if the level is off or the plug-in has no manager.
bool MLogManager::Error(MLogPlugIn* plugIn, const wchar_t* text)
{
    MLogPlugIn& p = plugIn ? *plugIn : GetPlugIn();
    return p.CanError() && p._Error(text);
}

bool MLogManager::Warning(MLogPlugIn* plugIn, const wchar_t* text)
{
    MLogPlugIn& p = plugIn ? *plugIn : GetPlugIn();
    return p.CanWarning() && p._Warning(text);
}

bool MLogManager::Info(MLogPlugIn* plugIn, const wchar_t* text)
{
    MLogPlugIn& p = plugIn ? *plugIn : GetPlugIn();
    return p.CanInfo() && p._Info(text);
}

bool MLogManager::Trace(MLogPlugIn* plugIn, const wchar_t* text)
{
    MLogPlugIn& p = plugIn ? *plugIn : GetPlugIn();
    return p.CanTrace() && p._Trace(text);
}

// Here the text is formatted before the level is tested, and a switched-off level returns false,
// unlike the V methods of MLogPlugIn.
bool MLogManager::ErrorV(MLogPlugIn* p, const wchar_t* format, va_list args) { return Error(p, hvn::win::VFormatW(format, args).c_str()); }
bool MLogManager::WarningV(MLogPlugIn* p, const wchar_t* format, va_list args) { return Warning(p, hvn::win::VFormatW(format, args).c_str()); }
bool MLogManager::InfoV(MLogPlugIn* p, const wchar_t* format, va_list args) { return Info(p, hvn::win::VFormatW(format, args).c_str()); }
bool MLogManager::TraceV(MLogPlugIn* p, const wchar_t* format, va_list args) { return Trace(p, hvn::win::VFormatW(format, args).c_str()); }

#define HVN_MANAGER_F(Name)                                                                                      \
    bool MLogManager::Name##F(MLogPlugIn* plugIn, const wchar_t* format, ...)                                    \
    {                                                                                                            \
        va_list args;                                                                                            \
        va_start(args, format);                                                                                  \
        bool result = Name##V(plugIn, format, args);                                                             \
        va_end(args);                                                                                            \
        return result;                                                                                           \
    }
HVN_MANAGER_F(Error)
HVN_MANAGER_F(Warning)
HVN_MANAGER_F(Info)
HVN_MANAGER_F(Trace)
#undef HVN_MANAGER_F

void MLogManager::PutTestLog()
{
    Trace(nullptr, L"Test trace log");
    Info(nullptr, L"Test info log");
    Warning(nullptr, L"Test warning log");
    Error(nullptr, L"Test error log");
}

// A null key is accepted and saves nothing. The result does not report whether single values could
// be written.
bool MLogManager::RegSave(HKEY key)
{
    if (!key)
        return true;
    // An empty name records that no file was open, so RegLoad will not open one.
    WriteString(key, L"Log File Name", m_fileOpen ? std::wstring(m_fileName.GET()) : std::wstring());
    WriteString(key, L"Log Debug Wnd", m_stdOpen ? L"1" : L"0");
    // GetShow first fetches the window's bits, so choices made in the window are saved too.
    WriteDword(key, L"Log Show", DWORD(GetShow()));
    for (DWORD i = 0; i < _GetPlugInCount(); ++i)
        _GetPlugIn(i)->RegSave(key);
    return true;
}

bool MLogManager::RegLoad(HKEY key)
{
    if (!key)
        return true;
    std::wstring text;
    DWORD read = 0;
    if (ReadString(key, L"Log File Name", 2048, text, read)) {
        // The size is in bytes with the terminator: an empty name takes 2 and closes the file, a
        // single character takes 4 and opens it. The file is opened without append, so its former
        // content is discarded.
        if (read > 3)
            OpenLogFile(MFileName(text.c_str()), false);
        else if (m_fileOpen)
            CloseLogFile();
    }
    if (ReadString(key, L"Log Debug Wnd", 2048, text, read)) {
        if (!text.empty() && text[0] == L'1')
            OpenLogStd();
        else if (m_stdOpen)
            CloseLogStd();
    }
    DWORD show = 0;
    if (ReadDword(key, L"Log Show", show)) {
        // Assigned directly, then passed to the window and both layouts, as the later sync would
        // otherwise bring back the window's old bits.
        m_show = LONG(show);
        if (m_window)
            m_window->SetShow(m_show);
        _UpdateStdLayout();
        _UpdateFileLayout();
    }
    // The count takes in loggers found meanwhile, so their plug-ins are loaded as well.
    for (DWORD i = 0; i < _GetPlugInCount(); ++i)
        _GetPlugIn(i)->RegLoad(key);
    return true;
}

// ---------------------------------------------------------------------------------------
// Appenders

LogWindowAppender::LogWindowAppender() : m_window(nullptr) {}
LogWindowAppender::~LogWindowAppender() = default;

const log4cxx::helpers::Class& LogWindowAppender::getClass() const
{
    return getStaticClass();
}

const log4cxx::helpers::Class& LogWindowAppender::getStaticClass()
{
    // Classes are compared by address in cast, so there must be exactly one object per appender
    // type.
    static ClazzLogWindowAppender theClass;
    return theClass;
}

const log4cxx::helpers::ClassRegistration& LogWindowAppender::registerClass()
{
    static log4cxx::helpers::ClassRegistration registration(LogWindowAppender::getStaticClass);
    return registration;
}

const void* LogWindowAppender::cast(const log4cxx::helpers::Class& clazz) const
{
    // The result is an untyped pointer, so it must already point at the requested base; the
    // static_cast makes that adjustment.
    if (&clazz == &log4cxx::helpers::Object::getStaticClass())
        return static_cast<const log4cxx::helpers::Object*>(this);
    if (&clazz == &getStaticClass())
        return this;
    return log4cxx::AppenderSkeleton::cast(clazz);
}

bool LogWindowAppender::instanceof(const log4cxx::helpers::Class& clazz) const
{
    return cast(clazz) != nullptr;
}

// Turns a log4cxx level into one mask bit by ranges, so levels without a bit of their own fall to
// a neighbour: DEBUG (10000) lies between TRACE and INFO and gives 4, FATAL (50000) gives 1. OFF
// gives 0.
LONG LogWindowAppender::LevelFlag(int level)
{
    if (level <= log4cxx::Level::TRACE_INT)
        return 8;
    if (level <= log4cxx::Level::INFO_INT)
        return 4;
    if (level <= log4cxx::Level::WARN_INT)
        return 2;
    if (level < log4cxx::Level::OFF_INT)
        return 1;
    return 0;
}

void LogWindowAppender::append(const log4cxx::spi::LoggingEventPtr& event, log4cxx::helpers::Pool& pool)
{
    // No window is set before OpenLogWnd or after CloseLogWnd; the event is then dropped.
    ILogWnd* window = m_window;
    if (!window)
        return;
    LogString text;
    if (log4cxx::LayoutPtr layout = getLayout())
        layout->format(text, event, pool);
    else
        text = event->getRenderedMessage();
    // The null manager keeps this short-lived plug-in out of every list, so neither its creation
    // nor its destruction touches a manager.
    MLogPlugIn source(FromLog(event->getLoggerName()), L"Window plugin", nullptr);
    window->AddLog(source, LevelFlag(event->getLevel()->toInt()), FromLog(text).c_str());
}

const log4cxx::helpers::Class& DebugOutputAppender::getClass() const
{
    return getStaticClass();
}

const log4cxx::helpers::Class& DebugOutputAppender::getStaticClass()
{
    static ClazzDebugOutputAppender theClass;
    return theClass;
}

const void* DebugOutputAppender::cast(const log4cxx::helpers::Class& clazz) const
{
    if (&clazz == &log4cxx::helpers::Object::getStaticClass())
        return static_cast<const log4cxx::helpers::Object*>(this);
    if (&clazz == &getStaticClass())
        return this;
    return log4cxx::AppenderSkeleton::cast(clazz);
}

void DebugOutputAppender::append(const log4cxx::spi::LoggingEventPtr& event, log4cxx::helpers::Pool& pool)
{
    // The line break comes from the %n of the layout; a message written without a layout gets
    // none.
    LogString text;
    if (log4cxx::LayoutPtr layout = getLayout())
        layout->format(text, event, pool);
    else
        text = event->getRenderedMessage();
    OutputDebugStringW(FromLog(text).c_str());
}
