/*
 * Answers the Windows calls for the computer name and user name from gethostname and the password
 * database. Both names are converted from UTF-8 to wide text and handed over by Deliver, which
 * checks the buffer and reports sizes. The two calls differ in the error for a short buffer and in
 * whether the returned size counts the null.
 */
#include "platform/win/system/SystemNames.h"

#include <mutex>
#include <pwd.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/win/CodePage.h"
#include "platform/win/Errors.h"

namespace {

std::mutex g_lock;
// Guarded by g_lock; while it is empty, GetComputerNameW asks the system instead.
std::string g_testHost;

// Copies text and its null into a buffer of `size` characters.
BOOL Deliver(const std::wstring& text, LPWSTR buffer, LPDWORD size, DWORD shortage, bool countNull)
{
    if (!size || (!buffer && *size)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The needed size includes the null: "host" with *size 4 fails and sets *size to 5. A null
    // buffer with *size 0 takes this path too, as a size query.
    if (!buffer || *size < text.size() + 1) {
        *size = DWORD(text.size() + 1);
        SetLastError(shortage);
        return FALSE;
    }
    text.copy(buffer, text.size());
    buffer[text.size()] = 0;
    *size = DWORD(text.size() + (countNull ? 1 : 0));
    return TRUE;
}

} // namespace

namespace hvn::win {
void SetHostNameForTesting(const char* name)
{
    std::lock_guard<std::mutex> lock(g_lock);
    g_testHost = name ? name : "";
}
} // namespace hvn::win

BOOL GetComputerNameW(LPWSTR buffer, LPDWORD size)
{
    std::string host;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        host = g_testHost;
    }
    if (host.empty()) {
        // Zeroed and offered one byte short, so the name stays terminated even if it is cut.
        char name[256] = {};
        if (::gethostname(name, sizeof name - 1) != 0) {
            SetLastError(ERROR_INVALID_FUNCTION);
            return FALSE;
        }
        host = name;
    }
    const std::wstring text = hvn::win::Utf8ToWide(host);
    if (text.size() > MAX_COMPUTERNAME_LENGTH) {
        if (size)
            *size = DWORD(text.size() + 1);
        SetLastError(ERROR_BUFFER_OVERFLOW);
        return FALSE;
    }
    return Deliver(text, buffer, size, ERROR_BUFFER_OVERFLOW, false);
}

BOOL GetUserNameW(LPWSTR buffer, LPDWORD size)
{
    // Backs the strings that pw points to, so it must live until Deliver has copied the name.
    std::vector<char> scratch(16384);
    passwd pw {};
    passwd* found = nullptr;
    if (getpwuid_r(::getuid(), &pw, scratch.data(), scratch.size(), &found) != 0 || !found || !found->pw_name) {
        SetLastError(ERROR_INVALID_FUNCTION);
        return FALSE;
    }
    return Deliver(hvn::win::Utf8ToWide(found->pw_name), buffer, size, ERROR_INSUFFICIENT_BUFFER, true);
}
