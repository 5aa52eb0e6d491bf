#include "document/StatusMessages.h"

#include <string>

#include "common/strings/LoadResourceText.h"
#include "document/DocumentHooks.h"
#include "platform/win/Format.h"

namespace {

std::wstring FormatText(const wchar_t* format, va_list args)
{
    return format ? hvn::win::VFormatW(format, args) : std::wstring();
}

std::wstring FormatResource(uint32_t textId, va_list args)
{
    const std::wstring format = LoadResourceText(textId);
    return format.empty() ? format : hvn::win::VFormatW(format.c_str(), args);
}

void Send(const std::wstring& text)
{
    DocumentHooks::GetStatusMessages().SetStatusMessage(text);
}

std::wstring& StandingNote()
{
    static std::wstring note;
    return note;
}

void Begin(StatusMessageScope& scope, const std::wstring& text)
{
    scope = StatusMessageScope();
    DocumentHooks::GetStatusMessages().BeginStatusMessage(text);
    scope.active = true;
}

} // namespace

void SetStatusTextV(const wchar_t* format, va_list args)
{
    Send(FormatText(format, args));
}

void SetStatusMessageV(uint32_t textId, va_list args)
{
    Send(FormatResource(textId, args));
}

void SetStatusMessage(uint32_t textId, ...)
{
    va_list args;
    va_start(args, textId);
    SetStatusMessageV(textId, args);
    va_end(args);
}

void PostIdleStatusMessage()
{
    if (StandingNote().empty())
        DocumentHooks::GetStatusMessages().PostIdleStatusMessage();
    else
        DocumentHooks::GetStatusMessages().PostStatusMessage(StandingNote());
}

void PostStandingStatusNote(const std::wstring& text)
{
    StandingNote() = text;
    if (!text.empty())
        DocumentHooks::GetStatusMessages().PostStatusMessage(text);
}

void ClearStandingStatusNote()
{
    StandingNote().clear();
}

void BeginStatusText(StatusMessageScope& scope, const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::wstring text = FormatText(format, args);
    va_end(args);
    Begin(scope, text);
}

void BeginStatusMessage(StatusMessageScope& scope, uint32_t textId, ...)
{
    va_list args;
    va_start(args, textId);
    const std::wstring text = FormatResource(textId, args);
    va_end(args);
    Begin(scope, text);
}

void UpdateStatusText(StatusMessageScope& scope, const wchar_t* format, ...)
{
    if (!scope.active)
        return;
    va_list args;
    va_start(args, format);
    SetStatusTextV(format, args);
    va_end(args);
}

void ResumeStatusMessage(StatusMessageScope& scope, uint32_t textId, ...)
{
    if (scope.active)
        return;
    va_list args;
    va_start(args, textId);
    SetStatusMessageV(textId, args);
    va_end(args);
    scope.active = true;
}

void EndStatusMessage(StatusMessageScope& scope)
{
    if (!scope.active)
        return;
    if (scope.postIdleAtEnd)
        PostIdleStatusMessage();
    else
        Send(StandingNote().empty() ? LoadResourceText(kIdleStatusText) : StandingNote());
    scope.active = false;
}
