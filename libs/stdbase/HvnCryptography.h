#pragma once
// Table-driven CRC-32 and CRC-16 with any polynomial, and SHA-1.
// The CRC functions neither pre-set nor invert the register: the caller passes the
// start value and applies any final XOR, so a previous result continues a sum.
#include <cstdint>

#include "common/Sha1.h"
#include "stdbase/StdBaseExport.h"

namespace HvnCryptography {

// polynomial in reflected (least significant bit first) form, e.g. 0xEDB88320.
HVN_STDBASE_API unsigned int CalculateCRC32(const void* data, unsigned int length, unsigned int init,
                                            unsigned int polynomial);
// Most significant bit first, polynomial in normal form, e.g. 0x1021.
HVN_STDBASE_API unsigned short CalculateCRC16(const void* data, unsigned int length, unsigned short init,
                                              unsigned short polynomial);

// Writes the 20-byte digest of data.
HVN_STDBASE_API void CalculateSHA1(unsigned char* digest, const unsigned char* data, unsigned int length);

class HVN_STDBASE_API SHA1Calculator {
public:
    SHA1Calculator();
    SHA1Calculator(const SHA1Calculator& other);
    SHA1Calculator& operator=(const SHA1Calculator& other);
    virtual ~SHA1Calculator();

    void Reset();
    void Update(const unsigned char* data, unsigned int length);
    // Stores the digest and wipes the working data; the next message needs Reset.
    void Final();
    void GetHash(unsigned char* out) const;

private:
    hvn::Sha1 m_sha;
};

} // namespace HvnCryptography
