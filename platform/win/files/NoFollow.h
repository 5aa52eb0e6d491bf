#pragma once
// Opening files where a link in the file's place must not lead elsewhere: files copied in
// or out of archives that name their own entries, into folders other people may write to.
#include <cstdio>
#include <string>

#include "platform/win/Export.h"

namespace hvn::win {

// Opens an existing plain file to read ("rb"); a symbolic link in its place, a folder, a
// pipe or a device is refused (null, errno ELOOP or EACCES) without waiting on it.
HVN_PLATFORM_API std::FILE* OpenRegularFileNoFollow(const std::string& fsPath);
// Creates the file or empties an existing plain one to write ("wb"); a symbolic link or
// anything but a plain file in its place is refused (null) and left as it is.
HVN_PLATFORM_API std::FILE* CreateRegularFileNoFollow(const std::string& fsPath);
// As above, and only its owner may read or write it (mode 0600, an existing file's too):
// files written into folders other people share.
HVN_PLATFORM_API std::FILE* CreatePrivateFileNoFollow(const std::string& fsPath);

} // namespace hvn::win
