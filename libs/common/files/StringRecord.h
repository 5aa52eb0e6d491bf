#pragma once
// The string record of binary files: a 16-bit byte count in the file's byte
// order (converted as a 2-byte element), then that many UTF-8 bytes, no
// terminator. Shared by MString and the wide-string free functions of MFile.
#include <string>
#include <string_view>

#include "common/CommonExport.h"

class MFile;

namespace hvn::detail {
// False, with nothing written, for more than 65535 bytes; false when the file
// takes fewer bytes than given.
HVN_COMMON_API bool WriteUtf8Record(MFile& file, std::string_view utf8);
// False, with `utf8` unchanged, when the count or the bytes cannot be read.
HVN_COMMON_API bool ReadUtf8Record(MFile& file, std::string& utf8);
} // namespace hvn::detail
