#pragma once
// The Rijndael block cipher with 16-, 24- and 32-byte keys and blocks (AES with 16-byte
// blocks) in ECB, CBC and CFB modes. Errors are thrown as std::runtime_error with the
// messages "Empty key", "Incorrect key length", "Incorrect block length", "Object not
// Initialized", "Data not multiple of Block Size" and "Incorrect mode".
#include <cstdint>

#include "base/BaseExport.h"

class HVN_BASE_API CRijndael {
public:
    enum { ECB = 0, CBC = 1, CFB = 2 };
    enum { MAX_ROUNDS = 14, MAX_BC = 8, MAX_KC = 8 };

    CRijndael();
    CRijndael(const CRijndael&) = default;
    CRijndael& operator=(const CRijndael&) = default;
    virtual ~CRijndael();

    // A failure leaves the object as it was (a key made before stays ready).
    void MakeKey(const char* key, const char* chain, int32_t keyLength = 16, int32_t blockSize = 16);
    void EncryptBlock(const char* in, char* result);
    void DecryptBlock(const char* in, char* result);
    // n bytes in whole blocks; the chain of CBC and CFB carries over to the next call.
    // In and out may be the same buffer.
    void Encrypt(const char* in, char* result, uint32_t n, int32_t mode = ECB);
    void Decrypt(const char* in, char* result, uint32_t n, int32_t mode = ECB);

    int32_t GetKeyLength() const;
    int32_t GetBlockSize() const;
    int32_t GetRounds() const;
    void ResetChain();

private:
    void _Check(uint32_t n, int32_t mode) const;
    void _EncryptWords(const unsigned char* in, unsigned char* out) const;
    void _DecryptWords(const unsigned char* in, unsigned char* out) const;

    bool m_bKeyInit;
    uint32_t m_Ke[MAX_ROUNDS + 1][MAX_BC];
    uint32_t m_Kd[MAX_ROUNDS + 1][MAX_BC];
    int32_t m_keylength;
    int32_t m_blockSize;
    int32_t m_iROUNDS;
    unsigned char m_chain0[32];
    unsigned char m_chain[32];
    uint32_t tk[MAX_KC];
    uint32_t a[MAX_BC];
};
