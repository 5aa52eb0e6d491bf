#pragma once
// A named source of log messages. Its identifier names its log4cxx logger (plug-ins with
// one identifier share it); per output of the log manager it keeps a level mask
// (1 error, 2 warning, 4 info, 8 trace). It writes only while plugged into a manager.
#include <cstdarg>
#include <memory>
#include <string>

#include "base/BaseExport.h"
#include "platform/win/Types.h"

namespace log4cxx {
class Logger;
}

class MLogManager;

using MLogPlugInID = std::wstring;

class HVN_BASE_API MLogPlugIn {
public:
    enum Output : int { OUTPUT_WND = 0, OUTPUT_FILE = 1, OUTPUT_STD = 2 };

    // Plugs itself into the current manager, when there is one.
    MLogPlugIn(MLogPlugInID id, const wchar_t* description);
    virtual ~MLogPlugIn();

    MLogPlugIn(const MLogPlugIn&) = delete;
    MLogPlugIn& operator=(const MLogPlugIn&) = delete;

    const MLogPlugInID& GetID() const { return m_id; }
    const wchar_t* GetDescription() const { return m_description.c_str(); }

    LONG GetLevel(int output) const;
    // Does nothing while unplugged; sets the output's mask and its filter's minimum level.
    void SetLevel(int output, LONG mask);

    bool CanPutFor(LONG mask) const { return ((m_fileMask | m_wndMask | m_stdMask) & mask) != 0; }
    bool CanPutFileFor(LONG mask) const { return (m_fileMask & mask) != 0; }
    bool CanPutWndFor(LONG mask) const { return (m_wndMask & mask) != 0; }
    bool CanPutStdFor(LONG mask) const { return (m_stdMask & mask) != 0; }
    bool CanError() const { return CanPutFor(1); }
    bool CanWarning() const { return CanPutFor(2); }
    bool CanInfo() const { return CanPutFor(4); }
    bool CanTrace() const { return CanPutFor(8); }
    bool CanErrorFile() const { return CanPutFileFor(1); }
    bool CanErrorWnd() const { return CanPutWndFor(1); }
    bool CanErrorStd() const { return CanPutStdFor(1); }
    bool CanWarningFile() const { return CanPutFileFor(2); }
    bool CanWarningWnd() const { return CanPutWndFor(2); }
    bool CanWarningStd() const { return CanPutStdFor(2); }
    bool CanInfoFile() const { return CanPutFileFor(4); }
    bool CanInfoWnd() const { return CanPutWndFor(4); }
    bool CanInfoStd() const { return CanPutStdFor(4); }
    bool CanTraceFile() const { return CanPutFileFor(8); }
    bool CanTraceWnd() const { return CanPutWndFor(8); }
    bool CanTraceStd() const { return CanPutStdFor(8); }

    // The text forms answer false when the masks hold nothing; the V and F forms then
    // answer true without formatting.
    bool Error(const wchar_t* text);
    bool Warning(const wchar_t* text);
    bool Info(const wchar_t* text);
    bool Trace(const wchar_t* text);
    bool ErrorV(const wchar_t* format, va_list args);
    bool WarningV(const wchar_t* format, va_list args);
    bool InfoV(const wchar_t* format, va_list args);
    bool TraceV(const wchar_t* format, va_list args);
    bool ErrorF(const wchar_t* format, ...);
    bool WarningF(const wchar_t* format, ...);
    bool InfoF(const wchar_t* format, ...);
    bool TraceF(const wchar_t* format, ...);

    // One sub-key named by the identifier: default value = description, DWORDs File/Wnd/Std.
    bool RegSave(HKEY key);
    bool RegLoad(HKEY key);

protected:
    // Made with a manager: plugged into it and its current plug-in. Null: never plugged.
    MLogPlugIn(MLogPlugInID id, const wchar_t* description, MLogManager* manager);

    bool _CheckManager() const { return m_manager != nullptr; }
    bool _Error(const wchar_t* text);
    bool _Warning(const wchar_t* text);
    bool _Info(const wchar_t* text);
    bool _Trace(const wchar_t* text);
    bool _Error(const wchar_t* format, va_list args);
    bool _Warning(const wchar_t* format, va_list args);
    bool _Info(const wchar_t* format, va_list args);
    bool _Trace(const wchar_t* format, va_list args);

private:
    friend class MLogManager;
    friend class LogWindowAppender;

    void _Init();
    bool _Write(int levelBit, const wchar_t* text);

    std::shared_ptr<log4cxx::Logger> m_logger;
    MLogPlugInID m_id;
    std::wstring m_description;
    bool m_madeWithManager;
    MLogManager* m_manager;
    LONG m_fileMask;
    LONG m_wndMask;
    LONG m_stdMask;
};
