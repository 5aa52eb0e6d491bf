/*
 * Sends each probe to the installed function, or answers with a name resolution error when none is
 * installed.
 */
#include "platform/win/shell/HttpProbe.h"

#include <memory>
#include <mutex>

namespace hvn::win {
namespace {

std::mutex g_probeLock;
std::shared_ptr<const HttpProbeFunction> g_probe;

HttpProbeResult Offline(const std::wstring&, uint16_t, const std::wstring&, uint32_t)
{
    HttpProbeResult result;
    result.errorCode = kHttpErrorNameNotResolved;
    result.error = L"The server name or address could not be resolved";
    return result;
}

} // namespace

void SetHttpProbe(HttpProbeFunction probe)
{
    std::lock_guard<std::mutex> lock(g_probeLock);
    // An empty std::function is stored as null, which HttpProbeHead reads as offline.
    g_probe = probe ? std::make_shared<const HttpProbeFunction>(std::move(probe)) : nullptr;
}

HttpProbeResult HttpProbeHead(const std::wstring& host, uint16_t port, const std::wstring& object, uint32_t timeoutMs)
{
    // This copy shares ownership, so a function replaced during its own call lives until that call
    // returns.
    std::shared_ptr<const HttpProbeFunction> probe;
    {
        std::lock_guard<std::mutex> lock(g_probeLock);
        probe = g_probe;
    }
    // The probe runs outside the lock, so a slow one never holds up another thread's change.
    return probe ? (*probe)(host, port, object, timeoutMs) : Offline(host, port, object, timeoutMs);
}

} // namespace hvn::win
