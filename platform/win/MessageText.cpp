/*
 * Turns a Windows error number into a line of text by searching a fixed table from top to bottom.
 * FormatMessageW checks its arguments, finds the number, makes sure that the whole text fits and
 * only then writes to the buffer. Failures return 0 and leave the reason in the last error;
 * success returns the length and does not touch the last error.
 */
#include "platform/win/MessageText.h"

#include <cwchar>

#include "platform/win/Errors.h"

namespace {

// The search compares each id in turn, so the order of the rows carries no meaning.
struct Message {
    DWORD id;
    const wchar_t* text;
};

// Our own wording for the numbers the libraries report.
const Message kMessages[] = {
    {0, L"The operation completed successfully."},
    {1, L"Incorrect function."},
    {2, L"The file cannot be found."},
    {3, L"The path cannot be found."},
    {4, L"Too many files are open."},
    {5, L"Access is denied."},
    {6, L"The handle is invalid."},
    {8, L"Not enough memory is available for this command."},
    {13, L"The data is invalid."},
    {14, L"Not enough memory is available to complete this operation."},
    {18, L"There are no more files."},
    {29, L"The device cannot be written to."},
    {30, L"The device cannot be read from."},
    {31, L"A device attached to the system is not functioning."},
    {32, L"The file is in use by another process."},
    {33, L"A portion of the file is locked by another process."},
    {38, L"The end of the file has been reached."},
    {50, L"The request is not supported."},
    {80, L"The file exists."},
    {87, L"The parameter is incorrect."},
    {122, L"The data area passed to a system call is too small."},
    {123, L"The file name, folder name or volume label syntax is incorrect."},
    {126, L"The module cannot be found."},
    {127, L"The procedure cannot be found."},
    {145, L"The folder is not empty."},
    {183, L"The file already exists."},
    {203, L"The environment variable cannot be found."},
    {234, L"More data is available."},
    {259, L"No more data is available."},
    {1009, L"The configuration registry database is corrupt."},
    {1010, L"The configuration registry key is invalid."},
    {1011, L"The configuration registry key cannot be opened."},
    {1012, L"The configuration registry key cannot be read."},
    {1013, L"The configuration registry key cannot be written."},
    {1017, L"The data is not in the expected registry format."},
    {1018, L"The registry key has been marked for deletion."},
    {1113, L"No mapping for the Unicode character exists in the target code page."},
    {1223, L"The operation was cancelled by the user."},
    {1812, L"The image file contains no resource section."},
    {1813, L"The resource type cannot be found in the image file."},
    {1814, L"The resource name cannot be found in the image file."},
};

} // namespace

extern "C" DWORD FormatMessageW(DWORD flags, LPCVOID, DWORD messageId, DWORD, LPWSTR buffer, DWORD size, va_list*)
{
    // Other message sources are refused, and a null buffer is refused before the table is read.
    if (!(flags & FORMAT_MESSAGE_FROM_SYSTEM) || !buffer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    for (const Message& m : kMessages) {
        if (m.id != messageId)
            continue;
        // The 2 stands for the "\r\n" added below. Number 5 has a text of 17 characters, so n is
        // 19 and the buffer needs at least 20 with the closing zero: a size of 19 fails, a size of
        // 20 succeeds.
        size_t n = std::wcslen(m.text) + 2;
        if (size <= n) {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return 0;
        }
        std::swprintf(buffer, size, L"%ls\r\n", m.text);
        // The count includes the line break but not the closing zero.
        return DWORD(n);
    }
    SetLastError(ERROR_MR_MID_NOT_FOUND);
    return 0;
}
