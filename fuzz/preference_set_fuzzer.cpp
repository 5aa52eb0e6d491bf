// Any bytes read as a preference-set file into a fresh preference tree: no crash, hang or
// leak, whatever the file holds or where it breaks off.
#include <cstdint>

#include "FuzzSupport.h"
#include "ui/preferences/CPreferencesRP.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!fuzz::WriteInput(data, size))
        return 0;
    CPreferencesRP root;
    root.Load(hvn::win::Utf8ToWide(fuzz::InputPath()));
    return 0;
}
