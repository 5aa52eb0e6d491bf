#pragma once
// The one SHA-1 engine (FIPS 180-1) of the libraries: the standard base's calculator and
// the base library's CSHA1 both stand on it. Reset (or construct), Update any number of
// times, Final, then GetHash; Final wipes the working data, so the next message needs Reset.
#include <cstdint>

#include "common/CommonExport.h"

namespace hvn {

class HVN_COMMON_API Sha1 {
public:
    Sha1() { Reset(); }
    ~Sha1();
    Sha1(const Sha1&) = default;
    Sha1& operator=(const Sha1&) = default;

    void Reset();
    void Update(const unsigned char* data, uint32_t length);
    void Final();
    // The 20-byte digest of the last Final (zeros before the first).
    const unsigned char* Digest() const { return m_digest; }

private:
    void Transform(const unsigned char* block);

    uint32_t m_state[5];
    uint32_t m_count[2];
    unsigned char m_buffer[64] = {};
    unsigned char m_digest[20] = {};
};

} // namespace hvn
