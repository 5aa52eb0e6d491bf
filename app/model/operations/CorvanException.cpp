#include "model/operations/CorvanException.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/win/CodePage.h"
#include "platform/win/Errors.h"
#include "platform/win/Format.h"
#include "platform/win/MessageText.h"

CorvanException::CorvanException(const char* text) : CException("CorvanException"), m_narrowMessage(text ? text : "")
{
}

CorvanException::CorvanException(const wchar_t* text) : CException("CorvanException"), m_message(text ? text : L"")
{
}

const std::wstring& CorvanException::GetMessage() const
{
    if (m_message.empty() && !m_narrowMessage.empty())
        m_message = hvn::win::AnsiToWide(m_narrowMessage);
    return m_message;
}

BOOL CorvanException::GetErrorMessage(LPWSTR buffer, UINT size, UINT* /*helpContext*/) const
{
    const std::wstring& message = GetMessage();
    if (message.empty() || !buffer)
        return FALSE;
    if (message.size() < size) {
        std::wmemcpy(buffer, message.c_str(), message.size() + 1);
        return TRUE;
    }
    if (size < 4)
        return FALSE;
    std::wmemcpy(buffer, message.c_str(), size - 4);
    std::wmemcpy(buffer + size - 4, L"...", 4);
    return TRUE;
}

void ThrowCorvanException(const char* text)
{
    throw CorvanException(text);
}

void ThrowCorvanException(const wchar_t* text)
{
    throw CorvanException(text);
}

void ThrowCorvanException(const std::wstring& text)
{
    throw CorvanException(text);
}

void ThrowCorvanExceptionFromErrorCode(DWORD code)
{
    throw CorvanException(FormatSystemErrorMessage(code));
}

void ThrowCorvanExceptionFromLastError()
{
    ThrowCorvanExceptionFromErrorCode(GetLastError());
}

void ThrowCorvanExceptionFromErrno()
{
    throw CorvanException(std::strerror(errno));
}

std::wstring FormatSystemErrorMessage(DWORD code)
{
    std::vector<wchar_t> buffer(1024);
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                                   MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), buffer.data(), DWORD(buffer.size()),
                                   nullptr);
    if (n == 0)
        return hvn::win::FormatW(L"Error code 0x%08X", code);
    std::wstring text(buffer.data(), n);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r'))
        text.pop_back();
    return text;
}

std::wstring GetExceptionText(const CException& exception)
{
    wchar_t buffer[512] = {};
    if (exception.GetErrorMessage(buffer, 512))
        return buffer;
    return L"No error message is available.";
}

bool IsCancellationError(HRESULT error)
{
    const uint32_t code = uint32_t(error);
    return code == 0x80004004u || code == 0x8013153Bu || code == 0x80131936u;
}
