#pragma once
// Self-describing compressed blocks: a marker byte 0 and the data unchanged, or a marker
// 1, the data's length (32-bit, little-endian) and a zlib stream (level 9). The
// compressed form is used only when it saves at least a tenth.
#include <iosfwd>

#include "xmlpersist/FileIOExport.h"

// True for the compressed form. The output is allocated here and released by the caller
// as an array. Compresses only above the threshold, from 5 bytes on, below 4 GiB.
HVN_FILEIO_API bool Compress(unsigned char*& out, unsigned long& outLength, const unsigned char* data,
                             unsigned long length, unsigned long threshold);
// False for a block that is cut short or corrupt, or whose stated length is beyond what
// its zlib stream could hold (then nothing is allocated).
HVN_FILEIO_API bool Decompress(unsigned char*& out, unsigned long& outLength, const unsigned char* block,
                               unsigned long blockLength);
// Reads `in` to its end and writes one block; compresses from the threshold on.
HVN_FILEIO_API bool Compress(std::ostream& out, std::istream& in, unsigned long threshold);
HVN_FILEIO_API bool Decompress(std::ostream& out, std::istream& in);
