#pragma once
// What a log window offers the log manager. The window draws time, source and level
// itself from its show value (bit 0 time stamp, bit 1 plug-in identifier, bit 2 level).
#include "base/BaseExport.h"
#include "platform/win/Types.h"

class MLogPlugIn;

class ILogWnd {
public:
    virtual LONG GetShow() const { return 7; }
    virtual void SetShow(LONG) {}
    // One line; level is one of the mask bits 8 trace, 4 info, 2 warning, 1 error. The
    // source lives only for the call: copy what is kept of it.
    virtual DWORD AddLog(const MLogPlugIn& source, LONG level, const wchar_t* text) = 0;
    virtual LONG Reserved() { return -1; }
    virtual LONG Reserved(WPARAM, LPARAM) { return -1; }
    virtual void ClearAll() {}

protected:
    ~ILogWnd() = default;
};
