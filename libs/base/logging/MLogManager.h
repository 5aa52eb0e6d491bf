#pragma once
// The log manager: puts the plug-ins' loggers on three log4cxx outputs (file, log window,
// debugger output), each with its own layout and level-range filter, and keeps its own and
// its plug-ins' settings in the registry. Managers form a process-wide stack; the newest
// living one is current. Configure from one thread; messages may come from any.
#include <cstdarg>
#include <memory>
#include <string>
#include <vector>

#include "base/BaseExport.h"
#include "base/logging/ILogWnd.h"
#include "base/logging/MLogPlugIn.h"
#include "common/files/MFileName.h"
#include "platform/win/Types.h"

namespace log4cxx {
class Logger;
class Appender;
class PatternLayout;
namespace filter {
class LevelRangeFilter;
}
} // namespace log4cxx

class HVN_BASE_API MLogManagerBase {
protected:
    MLogManagerBase() = default;
    virtual ~MLogManagerBase() = default;

    static void PushManager(MLogManagerBase* manager);
    // Removes this manager's entry (the newest one when it is there more than once).
    static void PopManager(MLogManagerBase* manager);
    static MLogManagerBase* GetCurrentManager();

private:
    static std::vector<MLogManagerBase*>& _Stack();
};

class HVN_BASE_API MLogManager : public MLogManagerBase {
public:
    MLogManager();
    ~MLogManager() override;

    MLogManager(const MLogManager&) = delete;
    MLogManager& operator=(const MLogManager&) = delete;

    static MLogManager* GetManager();
    // The application's logger "Log", which every operation and session line goes to.
    static std::shared_ptr<log4cxx::Logger> GetLogger();
    // The current manager's current plug-in, else a dummy ("Log", "Dummy plugin") that writes nothing.
    static MLogPlugIn& GetPlugIn();

    virtual void PickOptions() {}
    virtual void PutTestLog();

    // False when the file cannot be opened for writing; the file output then stays closed.
    virtual bool OpenLogFile(const MFileName& name, bool append);
    virtual bool OpenLogWnd(ILogWnd* window);
    virtual bool OpenLogStd();
    virtual void CloseLogFile();
    virtual void CloseLogWnd();
    virtual void CloseLogStd();
    bool IsLogFile() const { return m_fileOpen; }
    bool IsLogWnd() const { return m_window != nullptr; }
    bool IsLogStd() const { return m_stdOpen; }
    void ClearLogWnd();
    const MFileName& GetLogFileName() const { return m_fileName; }

    LONG GetShow();
    void SetShow(LONG show);
    bool GetPutTimeStampLogWindow() { return _Bit(0x001); }
    bool GetPutPluginIDLogWindow() { return _Bit(0x002); }
    bool GetPutLevelLogWindow() { return _Bit(0x004); }
    bool GetPutTimeStampLogFile() { return _Bit(0x010); }
    bool GetPutPluginIDLogFile() { return _Bit(0x020); }
    bool GetPutLevelLogFile() { return _Bit(0x040); }
    bool GetPutTimeStampSTD() { return _Bit(0x100); }
    bool GetPutPluginIDSTD() { return _Bit(0x200); }
    bool GetPutLevelSTD() { return _Bit(0x400); }
    void SetPutTimeStampLogWindow(bool on) { _SetBit(0x001, on); }
    void SetPutPluginIDLogWindow(bool on) { _SetBit(0x002, on); }
    void SetPutLevelLogWindow(bool on) { _SetBit(0x004, on); }
    void SetPutTimeStampLogFile(bool on);
    void SetPutPluginIDLogFile(bool on);
    void SetPutLevelLogFile(bool on);
    void SetPutTimeStampSTD(bool on);
    void SetPutPluginIDSTD(bool on);
    void SetPutLevelSTD(bool on);

    virtual void Plug(MLogPlugIn* plugIn);
    virtual void Unplug(MLogPlugIn* plugIn);

    virtual bool Trace(MLogPlugIn* plugIn, const wchar_t* text);
    virtual bool Info(MLogPlugIn* plugIn, const wchar_t* text);
    virtual bool Warning(MLogPlugIn* plugIn, const wchar_t* text);
    virtual bool Error(MLogPlugIn* plugIn, const wchar_t* text);
    bool ErrorF(MLogPlugIn* plugIn, const wchar_t* format, ...);
    bool WarningF(MLogPlugIn* plugIn, const wchar_t* format, ...);
    bool InfoF(MLogPlugIn* plugIn, const wchar_t* format, ...);
    bool TraceF(MLogPlugIn* plugIn, const wchar_t* format, ...);
    bool ErrorV(MLogPlugIn* plugIn, const wchar_t* format, va_list args);
    bool WarningV(MLogPlugIn* plugIn, const wchar_t* format, va_list args);
    bool InfoV(MLogPlugIn* plugIn, const wchar_t* format, va_list args);
    bool TraceV(MLogPlugIn* plugIn, const wchar_t* format, va_list args);

    bool RegSave(HKEY key);
    bool RegLoad(HKEY key);

protected:
    virtual std::wstring _GetLayoutString(bool timeStamp, bool pluginId, bool level);
    void _UpdateFileLayout();
    void _UpdateStdLayout();
    void _UpdateWndLayout() {}

    MLogPlugIn* _GetPlugIn(DWORD index);
    DWORD _GetPlugInCount();
    void _UpdateLog4CXXPlugins();

    // The conversion pattern an output's layout holds now (MLogPlugIn::Output codes).
    std::wstring _GetConversionPattern(int output) const;
    // The file output's appender, for options of the application's layer (its encoding).
    std::shared_ptr<log4cxx::Appender> _GetFileAppender() const { return m_fileAppender; }

private:
    friend class MLogPlugIn;

    bool _Bit(LONG bit);
    void _SetBit(LONG bit, bool on) { m_show = on ? (m_show | bit) : (m_show & ~bit); }
    void _SyncShowFromWindow();
    void _SetLevelMin(int output, const std::wstring& level);
    void _SetLevelMax(int output, const char* level);
    bool _SharesLogger(const MLogPlugIn* plugIn) const;

    std::vector<MLogPlugIn*> m_plugIns;
    MLogPlugIn* m_current;
    MLogPlugIn* m_application;
    std::shared_ptr<log4cxx::Appender> m_fileAppender;
    std::shared_ptr<log4cxx::Appender> m_wndAppender;
    std::shared_ptr<log4cxx::Appender> m_stdAppender;
    std::shared_ptr<log4cxx::PatternLayout> m_fileLayout;
    std::shared_ptr<log4cxx::PatternLayout> m_wndLayout;
    std::shared_ptr<log4cxx::PatternLayout> m_stdLayout;
    std::shared_ptr<log4cxx::filter::LevelRangeFilter> m_fileFilter;
    std::shared_ptr<log4cxx::filter::LevelRangeFilter> m_wndFilter;
    std::shared_ptr<log4cxx::filter::LevelRangeFilter> m_stdFilter;
    std::vector<std::unique_ptr<MLogPlugIn>> m_auxiliary;
    MFileName m_fileName;
    ILogWnd* m_window;
    bool m_fileOpen;
    bool m_stdOpen;
    LONG m_show;
    // The log file held open by its own name while log4cxx writes to it through this
    // descriptor (names beyond ASCII); -1 when none is held.
    int m_fileDescriptor = -1;
};
