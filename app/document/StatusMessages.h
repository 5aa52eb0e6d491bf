#pragma once
// The status-bar text of a command: shown for the duration of the work and replaced by the
// idle text (string 57345) when it ends. Every text is formatted here and handed to the
// status hook (DocumentHooks::IStatusMessages), which delivers it to the main frame: sent
// texts are shown before the call returns, posted ones when the message loop next runs.
// Code below the document reports through IStatusCallback instead.
#include <cstdarg>
#include <cstdint>
#include <string>

// The idle text of the status bar.
constexpr uint32_t kIdleStatusText = 57345;

// One command's text. The caller owns it (normally on the stack) and ends it on every way
// out, exceptions included; ScopedStatusMessage does that for it.
struct StatusMessageScope {
    // A text of this scope is shown.
    bool active = false;
    // The end posts the idle text instead of sending it, so that it shows only once the
    // work that ends the scope has returned to the message loop. The begin functions clear
    // it; the caller sets it.
    bool postIdleAtEnd = false;
};

// Each argument list is used once.
void SetStatusTextV(const wchar_t* format, va_list args);
void SetStatusMessageV(uint32_t textId, va_list args);
void SetStatusMessage(uint32_t textId, ...);
void PostIdleStatusMessage();

// A note that stays in the status bar after the work that has it to tell: posted, so that the
// texts of that work's end show first; from then on the idle text gives way to it (the
// passes of drawing come and go over it) until the next command's ScopedStatusMessage
// begins or another note replaces it.
void PostStandingStatusNote(const std::wstring& text);
void ClearStandingStatusNote();

// Clears both flags, shows the text (sent), then marks the scope active.
void BeginStatusText(StatusMessageScope& scope, const wchar_t* format, ...);
void BeginStatusMessage(StatusMessageScope& scope, uint32_t textId, ...);
// Only while the scope is active.
void UpdateStatusText(StatusMessageScope& scope, const wchar_t* format, ...);
// Only while the scope is not active; it becomes active.
void ResumeStatusMessage(StatusMessageScope& scope, uint32_t textId, ...);
// Only while the scope is active: the idle text (posted or sent), then inactive.
void EndStatusMessage(StatusMessageScope& scope);
