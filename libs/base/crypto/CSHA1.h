#pragma once
// Incremental SHA-1 (FIPS 180-1) with file hashing and a text report of the digest.
// Use: Reset (or construct), Update / HashFile any number of times, Final, then GetHash
// or ReportHash. After Final the object needs Reset before the next message.
#include <cstddef>
#include <cstdint>

#include "base/BaseExport.h"
#include "common/Sha1.h"

class HVN_BASE_API CSHA1 {
public:
    enum { REPORT_HEX = 0, REPORT_DIGIT = 1 };

    CSHA1();
    CSHA1(const CSHA1&) = default;
    CSHA1& operator=(const CSHA1&) = default;
    virtual ~CSHA1();

    void Reset();
    void Update(const unsigned char* data, uint32_t length);
    // Stores the digest and wipes every trace of the message from the object.
    void Final();
    void GetHash(unsigned char* digest20) const;
    // Appends the digest to the zero-terminated text in report (of `size` bytes): type 0
    // as 20 upper-case hexadecimal pairs separated by blanks, type 1 as decimal numbers;
    // any other type replaces the text by "Error: Unknown report type!". False, with the
    // text unchanged, when the result would not fit.
    bool ReportHash(char* report, size_t size, unsigned char type = REPORT_HEX) const;
    // Adds a whole file (any length; a UTF-8 path, "\\" or "/" separators) to the message;
    // false when it cannot be opened or read completely (what was read is then part of
    // the message).
    bool HashFile(const char* path);

private:
    hvn::Sha1 m_sha;
};
