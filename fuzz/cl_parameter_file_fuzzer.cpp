// Stand-alone powder-bed parameter files: any input loads without a crash, leaves the
// thread's length mode as it found it, and whatever was read can be saved again.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "kernel/formats/units/LengthValues.h"
#include "slicing/formats/CLParameters.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!fuzz::WriteInput(data, size))
        return 0;
    const std::wstring path = hvn::win::Utf8ToWide(fuzz::InputPath());
    MCLParameters set;
    set.LoadParameterFile(path);
    if (GetLengthUnitMode() != LENGTH_UNIT_INTERNAL)
        std::abort();
    const std::string out = fuzz::InputPath() + ".saved.xml";
    set.SaveParameterFile(hvn::win::Utf8ToWide(out));
    if (GetLengthUnitMode() != LENGTH_UNIT_INTERNAL)
        std::abort();
    std::remove(out.c_str());
    return 0;
}
