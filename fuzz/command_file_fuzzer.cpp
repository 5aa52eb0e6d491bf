// External command files from another program: any bytes read with the program's own command
// factory (nothing is executed). A read fails with a problem to tell or succeeds; a file
// that was read is written, and what was written reads back with the same commands.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "platform/win/window/Prompter.h"
#include "shell/external/MExternalCommandsCorvan.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!fuzz::WriteInput(data, size))
        return 0;
    const std::wstring path = hvn::win::Utf8ToWide(fuzz::InputPath());
    const std::wstring written = path + L".xml";
    MExternalCommandFactoryCorvan factory(nullptr);
    MExternalCommandFile file;
    const bool read = file.Read(path, &factory);
    // (The words of a failed read's problem come from the language library, which the
    // target does not load.)
    if (read && !file.GetProblem().empty())
        std::abort();
    if (read && file.Write(written)) {
        MExternalCommandFile again;
        if (!again.Read(written, &factory) || again.GetCaller() != file.GetCaller() ||
            again.GetCommands().size() != file.GetCommands().size())
            std::abort();
        auto a = file.GetCommands().begin();
        for (const auto& command : again.GetCommands())
            if (std::wstring(command->GetName()) != (*a++)->GetName())
                std::abort();
    }
    std::remove(hvn::win::WideToUtf8(written).c_str());
    hvn::win::Prompter::ClearLog();
    return 0;
}
