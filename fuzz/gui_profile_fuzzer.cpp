// Any bytes read as a GUI profile, whole and header only: reading fails with a message or
// succeeds, never crashes, hangs or leaks; a profile that was read is written, and what was
// written reads back.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "FuzzSupport.h"
#include "platform/win/window/Prompter.h"
#include "ui/guiframework/MGuiProfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!fuzz::WriteInput(data, size))
        return 0;
    const std::wstring path = hvn::win::Utf8ToWide(fuzz::InputPath());
    const std::wstring written = path + L".uip";
    {
        MGuiProfile profile{MSAXProductInfo(), MSAXApplicationInfo()};
        const bool read = profile.LoadFile(path);
        if (!read && !profile.GetModes().empty())
            std::abort(); // a failed read leaves the profile as it was
        if (read && SaveGuiProfileFile(written, profile)) {
            MGuiProfile again{MSAXProductInfo(), MSAXApplicationInfo()};
            if (!again.LoadFile(written) || again.GetModes().size() != profile.GetModes().size())
                std::abort();
        }
        std::remove(hvn::win::WideToUtf8(written).c_str());
    }
    {
        MGuiProfile header{MSAXProductInfo(), MSAXApplicationInfo()};
        header.m_headerOnly = true;
        header.LoadFile(path);
    }
    hvn::win::Prompter::ClearLog();
    return 0;
}
