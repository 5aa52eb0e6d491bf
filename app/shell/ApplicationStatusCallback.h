#pragma once
// The application's status callback: status texts that any library reports through the
// process's status callback go to the status record (and so to the main window's status
// line, WM_USER+1500); the record remembers that the callback set the text, so that idle
// time puts the idle text back. Errors and warnings go to the same line; progress counts
// and abort questions answer neutrally until a progress window exists.
#include "common/progress/IStatusCallback.h"

class ApplicationStatusCallback : public IStatusCallback {
public:
    ApplicationStatusCallback() = default;
    ~ApplicationStatusCallback() override;

    void StartListen() override;
    void StopListen() override;
    void Status(unsigned id, va_list args) override;
    void Status(const wchar_t* format, va_list args) override;
    void StatusTemp(unsigned id, va_list args) override { Status(id, args); }
    bool StatusCount(double) override { return false; }
    bool StatusInc(double) override { return false; }
    void StatusInit(unsigned id, va_list args) override { Status(id, args); }
    void StatusInit(const wchar_t* format, va_list args) override { Status(format, args); }
    void StatusInitText(const wchar_t* text) override;
    void StatusInitHvnResString(unsigned id, va_list args) override { Status(id, args); }
    void StatusInitHvnResString(const wchar_t* format, va_list args) override { Status(format, args); }
    void StatusMode(uint32_t, unsigned short, bool) override {}
    HWND StatusParent(HWND parent) override { return parent; }
    void StatusStop() override {}
    bool StatusGetAbort() override { return false; }
    void StatusBegin(double, double, unsigned id, va_list args) override { Status(id, args); }
    void StatusBegin(double, double, const wchar_t* format, va_list args) override { Status(format, args); }
    void StatusEnd() override {}
    bool StatusText(short kind, const wchar_t* format, va_list args) override;
    void StatusBeginHvnResString(double, double, unsigned id, va_list args) override { Status(id, args); }
    bool StatusTextInfo(const wchar_t* format, va_list args) override { return StatusText(1, format, args); }
    bool StatusTextWarning(const wchar_t* format, va_list args) override { return StatusText(2, format, args); }
    bool StatusTextError(const wchar_t* format, va_list args) override { return StatusText(3, format, args); }
    void StatusTextMode(unsigned short, unsigned short) override {}
    void TooltipText(const wchar_t*) override {}
    void TooltipShow(bool) override {}
    void StatusError(unsigned id, va_list args) override { Status(id, args); }
    void StatusError(const wchar_t* format, va_list args) override { Status(format, args); }
    void StatusMessage(unsigned id, va_list args) override { Status(id, args); }
    void StatusMessage(const wchar_t* format, va_list args) override { Status(format, args); }
    void StatusWarning(unsigned id, va_list args) override { Status(id, args); }
    void StatusWarning(const wchar_t* format, va_list args) override { Status(format, args); }

private:
    void Show(short kind, const std::wstring& text);
};
