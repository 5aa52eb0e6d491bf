// Machine definition files (".mmcf") in any container the persistence library knows: any
// input loads without a crash and without an error escaping, and whatever was read can be
// saved again and taken into an undo record.
#include <cstdint>
#include <cstdio>
#include <string>

#include "FuzzSupport.h"
#include "common/files/MFileMemory.h"
#include "common/files/MFileName.h"
#include "machines/MSAXMachine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!fuzz::WriteInput(data, size))
        return 0;
    const std::wstring path = hvn::win::Utf8ToWide(fuzz::InputPath());
    MSAXMachine machine;
    if (!machine.Load(MFileName(path.c_str()), false))
        return 0;
    const std::string out = fuzz::InputPath() + ".saved.mmcf";
    machine.Save(MFileName(hvn::win::Utf8ToWide(out).c_str()));
    std::remove(out.c_str());
    MFileMemory record;
    if (record.OPEN_WRITE(4096, nullptr) && machine.Serialize(record)) {
        record.FLUSH();
        MSAXMachine back;
        MFileMemory in;
        if (in.OPEN_READ(int32_t(record.SIZE()), record.GET_BUFFER()))
            back.Load(in);
    }
    return 0;
}
