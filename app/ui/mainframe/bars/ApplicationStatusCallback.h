#pragma once
// The process's status callback, made by the main frame right after its status record:
// status texts that any library reports go to the record (and so to the main window's
// status line, WM_USER+1500), progress scopes to the progress manager's stack, a progress
// display to a dialog (or to the main window alone) while the main window is disabled, and
// messages, warnings and errors to message boxes. An error is fatal: after its box the
// application saves what it can and the process ends.
#include <functional>
#include <memory>
#include <string>

#include "common/progress/IStatusCallback.h"

class MProgressController;

class ApplicationStatusCallback : public IStatusCallback {
public:
    // What the application above the frame lends the callback; each may be empty.
    struct Services {
        // The busy scope's paced message pump, run before the abort flag is read.
        std::function<void()> pumpBusyScope;
        // Runs with the error's text after its box, before the process ends: a recovery
        // point of the work and a flushed log.
        std::function<void(const std::wstring&)> beforeFatalEnd;
    };
    static void SetServices(Services services);

    // Registers itself.
    ApplicationStatusCallback();
    // Withdraws (when it is the registered one) and closes an open progress display.
    ~ApplicationStatusCallback() override;
    ApplicationStatusCallback(const ApplicationStatusCallback&) = delete;
    ApplicationStatusCallback& operator=(const ApplicationStatusCallback&) = delete;

    void StartListen() override;
    void StopListen() override;
    void Status(unsigned id, va_list args) override;
    void Status(const wchar_t* format, va_list args) override;
    void StatusTemp(unsigned id, va_list args) override { Status(id, args); }
    bool StatusCount(double position) override;
    bool StatusInc(double step) override;
    void StatusInit(unsigned id, va_list args) override;
    void StatusInit(const wchar_t* format, va_list args) override;
    void StatusInitText(const wchar_t* title) override;
    void StatusInitHvnResString(unsigned id, va_list args) override;
    void StatusInitHvnResString(const wchar_t*, va_list) override {}
    // Bit 2 of the mode: a dialog; bit 8: no abort button; kind 2: a second bar.
    void StatusMode(uint32_t mode, unsigned short kind, bool foreground) override;
    HWND StatusParent(HWND) override { return nullptr; }
    void StatusStop() override;
    bool StatusGetAbort() override;
    void StatusBegin(double from, double to, unsigned id, va_list args) override;
    void StatusBegin(double from, double to, const wchar_t* format, va_list args) override;
    void StatusEnd() override;
    bool StatusText(short level, const wchar_t* format, va_list args) override;
    void StatusBeginHvnResString(double from, double to, unsigned id, va_list args) override;
    bool StatusTextInfo(const wchar_t* format, va_list args) override { return StatusText(2, format, args); }
    bool StatusTextWarning(const wchar_t* format, va_list args) override { return StatusText(4, format, args); }
    bool StatusTextError(const wchar_t* format, va_list args) override { return StatusText(6, format, args); }
    void StatusTextMode(unsigned short, unsigned short) override {}
    void TooltipText(const wchar_t*) override {}
    void TooltipShow(bool) override {}
    void StatusError(unsigned id, va_list args) override;
    void StatusError(const wchar_t* format, va_list args) override;
    void StatusMessage(unsigned id, va_list args) override;
    void StatusMessage(const wchar_t* format, va_list args) override;
    void StatusWarning(unsigned id, va_list args) override;
    void StatusWarning(const wchar_t* format, va_list args) override;

    // The open progress display, else null.
    MProgressController* GetProgressController() const { return m_controller.get(); }

private:
    void Show(short kind, const std::wstring& text);
    void OpenProgressDisplay(const wchar_t* title);
    [[noreturn]] void EndFatally(const std::wstring& text);

    std::unique_ptr<MProgressController> m_controller;
    bool m_dialogMode = false;
    bool m_twoLevels = false;
    bool m_abortButton = false;
    bool m_foreground = false;
};
