#pragma once
// The exception a COM error raises where a caller gets no HRESULT back (null pointers handed
// to the read-back copies); it carries the error number.
#include <cstdio>
#include <stdexcept>

#include "platform/com/ComBase.h"

namespace hvn::com {

class ComError : public std::runtime_error {
public:
    explicit ComError(HRESULT hr) : std::runtime_error(Text(hr)), m_hr(hr) {}
    HRESULT Error() const { return m_hr; }

private:
    static std::string Text(HRESULT hr)
    {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "COM error 0x%08x", static_cast<unsigned>(hr));
        return buffer;
    }
    HRESULT m_hr;
};

} // namespace hvn::com
