// Legacy machine configuration files: any input reads without a crash or a hang, and the
// machine it fills can be saved as a machine definition again.
#include <cstdint>
#include <cstdio>
#include <string>

#include "FuzzSupport.h"
#include "common/files/MFileName.h"
#include "machines/MSAXMachine.h"
#include "machines/import/MachineConfigFile.h"
#include "platform/win/window/Prompter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!fuzz::WriteInput(data, size))
        return 0;
    MSAXMachine machine;
    const bool read = ReadMachineConfigFile(hvn::win::Utf8ToWide(fuzz::InputPath()), machine);
    hvn::win::Prompter::ClearLog();
    if (!read)
        return 0;
    const std::string out = fuzz::InputPath() + ".saved.mmcf";
    machine.Save(MFileName(hvn::win::Utf8ToWide(out).c_str()));
    std::remove(out.c_str());
    return 0;
}
