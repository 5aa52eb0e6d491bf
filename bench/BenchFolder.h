#pragma once
// The benchmark program's private temporary folder: made on first use under $TMPDIR or /tmp
// and removed with everything in it when the program ends, so no run leaves files behind.
#include <cstdlib>
#include <string>

#include "platform/tests/TempFolder.h"

namespace benchfolder {

// `stem` names the folder on the first call; later calls return the same folder.
inline const testsupport::TempFolder& Folder(const char* stem)
{
    static const testsupport::TempFolder folder(stem);
    // Files written "relative to nothing" would land in the root folder: stop instead.
    if (!folder.IsValid())
        std::abort();
    return folder;
}

} // namespace benchfolder
