/*
 * Converts text between the ANSI code page and wide strings and formats wide text, with each
 * conversion asking for the size first and the characters second.
 */
#include "model/exchange/TextConversion.h"
#include <cstdarg>
#include <optional>
#include <vector>
#include "platform/win/CodePage.h"
#include "platform/win/Format.h"

std::wstring ConvertAnsiToWide(const std::string& text)
{
    const int n = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
    if (n <= 0)
        return std::wstring();
    std::vector<wchar_t> buffer(static_cast<size_t>(n));
    if (MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, buffer.data(), n) != n)
        return std::wstring();
    // The length -1 makes n count the terminating zero: for abc n is 4, and the string takes 3
    // characters.
    return std::wstring(buffer.data(), size_t(n - 1));
}

std::string ConvertWideToAnsi(const std::wstring& text)
{
    const int n = WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    if (n <= 0)
        return std::string();
    std::vector<char> buffer(static_cast<size_t>(n));
    if (WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, buffer.data(), n, nullptr, nullptr) != n)
        return std::string();
    return std::string(buffer.data(), size_t(n - 1));
}

std::wstring FormatWString(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    // The optional tells a failed format from a valid empty result; the return below turns both
    // into an empty string.
    std::optional<std::wstring> text = hvn::win::TryVFormatW(format, args);
    va_end(args);
    return text ? std::move(*text) : std::wstring();
}
