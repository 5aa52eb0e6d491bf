#include "shell/status/ApplicationStatusCallback.h"

#include <string>

#include "platform/win/Format.h"
#include "shell/startup/LanguageLibrary.h"
#include "ui/mainframe/MStatusInfo.h"

ApplicationStatusCallback::~ApplicationStatusCallback()
{
    StopListen();
}

void ApplicationStatusCallback::StartListen()
{
    mp_instance = this;
}

void ApplicationStatusCallback::StopListen()
{
    IStatusCallback* self = this;
    mp_instance.compare_exchange_strong(self, nullptr);
}

void ApplicationStatusCallback::Show(short kind, const std::wstring& text)
{
    MStatusInfo* record = MStatusInfo::GetInstance();
    if (!record)
        return;
    const uint32_t flags = record->m_flags;
    // The text is formatted here: the record only stores and sends it.
    record->m_flags = (flags & MStatusInfo::ProgressMode) | MStatusInfo::FormatOnly;
    record->SetStatusText(CString(text.c_str()));
    record->m_flags = flags;
    record->m_textSetByCallback = true;
    if (!(flags & MStatusInfo::ProgressMode))
        record->SendStatus(kind);
}

void ApplicationStatusCallback::Status(unsigned id, va_list args)
{
    CString format;
    LoadResourceString(format, id);
    Show(1, format.IsEmpty() ? std::wstring() : hvn::win::VFormatW(format.GetString(), args));
}

void ApplicationStatusCallback::Status(const wchar_t* format, va_list args)
{
    Show(1, format ? hvn::win::VFormatW(format, args) : std::wstring());
}

void ApplicationStatusCallback::StatusInitText(const wchar_t* text)
{
    Show(1, text ? text : L"");
}

bool ApplicationStatusCallback::StatusText(short kind, const wchar_t* format, va_list args)
{
    Show(kind, format ? hvn::win::VFormatW(format, args) : std::wstring());
    return false;
}
