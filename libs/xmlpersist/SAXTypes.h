#pragma once
// The settings of a persistence writer; their values are stored in files. And the key under
// which a writer has an entry kept from one file to the next (see MZipEntryCache).
#include <cstdint>

enum ESAXEncryptionLevel : int {
    SAX_ENCRYPTION_NONE = 0,
    SAX_ENCRYPTION_HVN32 = 1,
    SAX_ENCRYPTION_HVN32_FIXED = 2,
    SAX_ENCRYPTION_HVN32_FIXED_OEM = 3,
};

enum ESAXCompressionLevel : int {
    SAX_COMPRESSION_DEFAULT = -1,
    SAX_COMPRESSION_NONE = 0,
    SAX_COMPRESSION_1 = 1,
    SAX_COMPRESSION_2 = 2,
    SAX_COMPRESSION_3 = 3,
    SAX_COMPRESSION_4 = 4,
    SAX_COMPRESSION_5 = 5,
    SAX_COMPRESSION_6 = 6,
    SAX_COMPRESSION_7 = 7,
    SAX_COMPRESSION_8 = 8,
    SAX_COMPRESSION_9 = 9,
};

enum EXMLEncoding : int {
    XML_ENCODING_UTF8 = 0,
    XML_ENCODING_UTF16 = 1,
};

// Given by an entry's writer: a fingerprint of everything the entry's bytes are made from.
struct MSAXEntryKey {
    uint64_t a = 0, b = 0;
    friend bool operator==(const MSAXEntryKey& x, const MSAXEntryKey& y) { return x.a == y.a && x.b == y.b; }
};
