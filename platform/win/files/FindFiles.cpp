/*
 * Lists a folder through the Win32 find calls. FindFirstFileW splits the pattern into folder and
 * mask, reads the whole folder at once and keeps the matching records in an object registered in
 * the handle table. FindNextFileW then only steps an index through those records, so later changes
 * in the folder do not show. FindClose checks the handle's kind and leaves the release to
 * CloseHandle.
 */
#include "platform/win/files/FindFiles.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/win/CodePage.h"
#include "platform/win/files/FileHandle.h"
#include "platform/win/files/Paths.h"

namespace {

// The matches, read in one pass of the folder when the search began.
class FindObject : public hvn::win::KernelObject {
public:
    std::vector<WIN32_FIND_DATAW> entries;
    // Index of the record to hand out next; equal to entries.size() once all are given.
    size_t next = 0;
};

constexpr uint64_t kFileTimeUnixOffset = 116444736000000000ull; // 1601 to 1970 in 100 ns

FILETIME ToFileTime(std::filesystem::file_time_type when)
{
    const auto since = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::file_clock::to_sys(when).time_since_epoch());
    // One second after the start of 1970 is 10000000 ticks, giving 116444736010000000.
    const int64_t ticks = since.count() / 100 + int64_t(kFileTimeUnixOffset);
    const uint64_t value = ticks < 0 ? 0 : uint64_t(ticks);
    return FILETIME{DWORD(value & 0xFFFFFFFFu), DWORD(value >> 32)};
}

bool FillEntry(const std::filesystem::directory_entry& entry, const std::wstring& name, WIN32_FIND_DATAW& data)
{
    // The terminator needs a place too: MAX_PATH - 1 characters is the longest name that fits the
    // copy below.
    if (name.size() >= MAX_PATH)
        return false;
    std::memset(&data, 0, sizeof data);
    std::error_code error;
    const bool folder = entry.is_directory(error) && !error;
    data.dwFileAttributes = folder ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
    if (!folder) {
        // A size that cannot be read stays 0 and the entry is still listed. 5 GiB (5368709120) is
        // stored as high 1 and low 1073741824.
        const uintmax_t size = entry.file_size(error);
        if (!error) {
            data.nFileSizeLow = DWORD(size & 0xFFFFFFFFu);
            data.nFileSizeHigh = DWORD(uint64_t(size) >> 32);
        }
    }
    const auto written = entry.last_write_time(error);
    if (!error)
        data.ftLastWriteTime = data.ftCreationTime = data.ftLastAccessTime = ToFileTime(written);
    std::wmemcpy(data.cFileName, name.c_str(), name.size() + 1);
    return true;
}

} // namespace

extern "C" {

HANDLE FindFirstFileW(LPCWSTR pattern, WIN32_FIND_DATAW* data)
{
    if (!pattern || !data || !*pattern) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    const std::wstring whole(pattern);
    // "C:\logs\*.txt" gives the folder "C:\logs\" and the mask "*.txt". The separator stays with
    // the folder so that "/x*" searches "/" and not an empty name. A pattern ending in a separator
    // has an empty mask and matches nothing.
    const size_t cut = whole.find_last_of(L"\\/");
    const std::wstring folder = cut == std::wstring::npos ? L"." : whole.substr(0, cut + 1);
    const std::wstring mask = cut == std::wstring::npos ? whole : whole.substr(cut + 1);
    std::error_code error;
    std::filesystem::directory_iterator it(std::filesystem::path(hvn::win::ToFsPath(folder)), error);
    if (error) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    auto* search = new FindObject();
    for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        const std::wstring name = hvn::win::Utf8ToWide(it->path().filename().string());
        if (name.empty() || !hvn::win::WildcardMatch(mask.c_str(), name.c_str()))
            continue;
        WIN32_FIND_DATAW entry;
        if (FillEntry(*it, name, entry))
            search->entries.push_back(entry);
    }
    // Not registered yet, so the object is deleted here; after RegisterKernelObject the table owns
    // it.
    if (search->entries.empty()) {
        delete search;
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    *data = search->entries[search->next++];
    return hvn::win::RegisterKernelObject(search);
}

BOOL FindNextFileW(HANDLE handle, WIN32_FIND_DATAW* data)
{
    auto* search = dynamic_cast<FindObject*>(hvn::win::LookupKernelObject(handle));
    if (!search || !data) {
        SetLastError(search ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // The index stays put at the end, so further calls give the same answer.
    if (search->next >= search->entries.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    *data = search->entries[search->next++];
    return TRUE;
}

BOOL FindClose(HANDLE handle)
{
    // The kind is checked first so that a file's handle passed here by mistake is refused and
    // stays open.
    if (!dynamic_cast<FindObject*>(hvn::win::LookupKernelObject(handle))) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return CloseHandle(handle);
}

} // extern "C"
