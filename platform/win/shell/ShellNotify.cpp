/*
 * Keeps one process-wide list of shell notices behind a single mutex: SHChangeNotify appends the
 * event and flags and ignores both item pointers, while the other functions copy or empty the list
 * under the same lock.
 */
#include "platform/win/shell/ShellNotify.h"

#include <mutex>

namespace {

std::mutex& Guard()
{
    static std::mutex guard;
    return guard;
}

std::vector<hvn::win::ShellNotice>& Notices()
{
    static std::vector<hvn::win::ShellNotice> notices;
    return notices;
}

} // namespace

extern "C" void SHChangeNotify(LONG eventId, UINT flags, const void*, const void*)
{
    std::lock_guard<std::mutex> lock(Guard());
    Notices().push_back({eventId, flags});
}

namespace hvn::win {

std::vector<ShellNotice> ShellNotices()
{
    std::lock_guard<std::mutex> lock(Guard());
    return Notices();
}

void ClearShellNotices()
{
    std::lock_guard<std::mutex> lock(Guard());
    Notices().clear();
}

} // namespace hvn::win
