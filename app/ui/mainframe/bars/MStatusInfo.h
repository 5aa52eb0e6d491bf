#pragma once
// The one process-wide record through which status-bar texts and the two-level progress
// window of long operations travel. Writers fill it and send (or post) WM_USER+1500 with
// the record's address as the pointer-sized second parameter to the main window, whose
// handler reads the record. With a progress window attached, texts go to that window and
// the calls answer whether the user asked to cancel.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/mfc/CString.h"
#include "platform/win/Types.h"

// WM_USER + 1500: "the status record changed"; LPARAM is the MStatusInfo. A posted text
// (WPARAM kPostedStatusText) travels as a copy of its own instead, LPARAM a PostedStatusText
// the queue keeps until the message is handled: other threads may rewrite the record first.
constexpr UINT WM_STATUS_INFO = 0x0400 + 1500;
constexpr WPARAM kPostedStatusText = 1;

struct PostedStatusText {
    int16_t kind = 0;
    CString text;
};

// The two-level progress window as the record drives it.
class IStatusProgressWindow {
public:
    virtual ~IStatusProgressWindow() = default;
    // level 0: overall, 1: detail.
    virtual void SetLevel(int level, int position, const CString& text) = 0;
    // Handles waiting messages; true when the user asked to cancel.
    virtual bool PumpAndCancelled() = 0;
    // A step of the detail level; true when the user asked to cancel.
    virtual bool Step(int step, const CString& text) = 0;
};

class MStatusInfo {
public:
    enum Flags : uint32_t { FormatOnly = 0x100, KeepText = 0x40, ProgressMode = 0x02 };

    // Registers the record in the process-wide slot.
    explicit MStatusInfo(HWND target);
    virtual ~MStatusInfo();
    MStatusInfo(const MStatusInfo&) = delete;
    MStatusInfo& operator=(const MStatusInfo&) = delete;

    // The record of the process, or null.
    static MStatusInfo* GetInstance();

    // To the progress window when one shows the active level (its cancel answer), else
    // WM_USER+1500 to the target window (false).
    bool SendStatus(int16_t kind);
    // Formats the text (unless KeepText); then, in progress mode, hands it to the detail
    // line; otherwise sends it with kind 1 unless FormatOnly.
    void FormatStatus(const wchar_t* format, ...);
    void SetStatusText(const CString& text);
    // A text formatted elsewhere: stored (FormatOnly around the update, the other flags
    // kept), then WM_USER+1500 to the main window of the calling thread, sent or posted.
    // A posted text leaves FormatOnly set until the next sent one, so that the record only
    // stores texts until the frame has shown the pending one.
    void DeliverText(const CString& text, bool posted);
    // The main window when the calling thread owns it (the application's, else the
    // record's target), else null.
    HWND GetThreadMainWindow() const;
    // Only in progress mode with the detail level active: the progress window's answer.
    bool StepProgress(int step, const wchar_t* format, ...);

    // Owned; null detaches.
    void SetProgressWindow(std::unique_ptr<IStatusProgressWindow> window) { m_progress = std::move(window); }
    IStatusProgressWindow* GetProgressWindow() const { return m_progress.get(); }

    HWND m_target;
    uint32_t m_flags = 0;
    uint32_t m_flags2 = 2;
    int16_t m_kind = 0;
    int m_positions[2] = {0, 0};
    int16_t m_level = -1;
    int16_t m_level2 = -1;
    uint8_t m_options[2] = {1, 1};
    // Set by the application's status callback; the idle step clears it.
    bool m_textSetByCallback = false;
    int m_stepThreshold = 0;
    CString m_text;
    CString m_levelTexts[2];

private:
    void ApplyText(const std::wstring& text);
    std::unique_ptr<IStatusProgressWindow> m_progress;
};
