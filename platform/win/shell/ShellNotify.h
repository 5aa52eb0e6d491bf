#pragma once
// Notices to the shell that something it shows has changed. There is no desktop shell to
// refresh here: every notice is recorded, and tests read the record back.
#include <vector>

#include "platform/win/Export.h"
#include "platform/win/Types.h"

#define SHCNE_ASSOCCHANGED 0x08000000L
#define SHCNF_IDLIST 0x0000u

extern "C" {
HVN_PLATFORM_API void SHChangeNotify(LONG eventId, UINT flags, const void* item1, const void* item2);
}

namespace hvn::win {

struct ShellNotice {
    LONG eventId;
    UINT flags;
};

// The notices sent so far in this process, oldest first.
HVN_PLATFORM_API std::vector<ShellNotice> ShellNotices();
HVN_PLATFORM_API void ClearShellNotices();

} // namespace hvn::win
