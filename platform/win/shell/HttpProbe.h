#pragma once
// The HEAD request that asks a web server whether a page exists. There is no HTTP client
// here: the probe is offline unless a test or a later client installs one, and then it
// answers as the system's client would: a status code, or the error of a failed request.
// The probe may block; callers that must not wait run it on a thread of their own.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/win/Export.h"

namespace hvn::win {

struct HttpProbeResult {
    bool connected = false;  // false: the request failed and `error` says why
    uint32_t status = 0;     // the server's status code when connected
    uint32_t errorCode = 0;  // the client's error number when not connected
    std::wstring error;      // its text
};

// The error number of a host that cannot be resolved, the offline probe's answer.
constexpr uint32_t kHttpErrorNameNotResolved = 12007;

// (host, port, object, time-out in milliseconds) -> result.
using HttpProbeFunction = std::function<HttpProbeResult(const std::wstring&, uint16_t, const std::wstring&, uint32_t)>;

// Replaces the probe; an empty function brings back the offline one.
HVN_PLATFORM_API void SetHttpProbe(HttpProbeFunction probe);
// A HEAD request for `object` ("/start-...") on `host`, given at most `timeoutMs`. Safe to
// call from any thread.
HVN_PLATFORM_API HttpProbeResult HttpProbeHead(const std::wstring& host, uint16_t port, const std::wstring& object,
                                               uint32_t timeoutMs);

} // namespace hvn::win
