#pragma once
// The exception the program raises for failures meant for the user: a message given as
// narrow (ANSI) or wide text, read back through GetErrorMessage like any framework
// exception. It is thrown by value and caught by reference (`const CorvanException&` or
// `const CException&`), so no handler has to delete it.
#include <cstdint>
#include <string>

#include "platform/mfc/AfxException.h"
#include "platform/win/Types.h"

class CorvanException : public CException {
public:
    explicit CorvanException(const char* text);
    explicit CorvanException(const wchar_t* text);
    explicit CorvanException(const std::wstring& text) : CorvanException(text.c_str()) {}

    // Fills `size` characters at most: the whole message when it is shorter than `size`,
    // else its first size - 4 characters and "..." (nothing and false below 4). False
    // without a message. The help context is never written.
    BOOL GetErrorMessage(LPWSTR buffer, UINT size, UINT* helpContext = nullptr) const override;
    // The message as wide text (the narrow one converted from the ANSI code page).
    const std::wstring& GetMessage() const;

private:
    std::string m_narrowMessage;
    mutable std::wstring m_message;
};

[[noreturn]] void ThrowCorvanException(const char* text);
[[noreturn]] void ThrowCorvanException(const wchar_t* text);
[[noreturn]] void ThrowCorvanException(const std::wstring& text);
// The system text of a Windows error number.
[[noreturn]] void ThrowCorvanExceptionFromErrorCode(DWORD code);
// The system text of the calling thread's last Windows error.
[[noreturn]] void ThrowCorvanExceptionFromLastError();
// The C run-time's text of the current errno.
[[noreturn]] void ThrowCorvanExceptionFromErrno();

// The system's text for a Windows error number without its line end, or
// "Error code 0x%08X" when the system has none.
std::wstring FormatSystemErrorMessage(DWORD code);
// What the exception's GetErrorMessage gives in 512 characters, else
// "No error message is available.".
std::wstring GetExceptionText(const CException& exception);
// E_ABORT (0x80004004) and the two cancellation codes of managed code (0x8013153B,
// 0x80131936): the user cancelled, nothing to report.
bool IsCancellationError(HRESULT error);
