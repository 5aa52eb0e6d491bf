#pragma once
// Encryption levels of the containers, their descriptors, encryptors and decryptors,
// and the library's 32-bit block cipher.
//
// The cipher is obfuscation, not cryptography: one fixed 32-bit permutation per key,
// no chaining, keys of 32 bits (level 1 stores its key in the container, levels 2-5
// use keys built into the programs). It keeps casual readers out of project files and
// nothing more.
#include <cstdint>
#include <string>

#include "xmlpersist/FileIOExport.h"
#include "xmlpersist/SAXTypes.h"

class MZipArchive;

class HVN_FILEIO_API ISAXEncryptor {
public:
    virtual ~ISAXEncryptor();
    virtual bool EncryptBuffer(unsigned char* data, int length) = 0;
    virtual bool WriteDescriptor(const wchar_t* path) = 0;
    virtual ESAXEncryptionLevel GetLevel() = 0;
};

class HVN_FILEIO_API ISAXDecryptor {
public:
    virtual ~ISAXDecryptor();
    virtual bool DecryptBuffer(unsigned char* data, int length) = 0;
    virtual bool ReadDescriptor(const void* data, int length) = 0;
    virtual ESAXEncryptionLevel GetLevel() = 0;
};

class HVN_FILEIO_API MSAXEncryptorDummy : public ISAXEncryptor {
public:
    bool EncryptBuffer(unsigned char* data, int length) override;
    bool WriteDescriptor(const wchar_t* path) override;
    ESAXEncryptionLevel GetLevel() override;
};

class HVN_FILEIO_API MSAXEncryptorHvn32 : public ISAXEncryptor {
public:
    // A new key from the library's private generator.
    MSAXEncryptorHvn32();
    explicit MSAXEncryptorHvn32(uint32_t key);
    bool EncryptBuffer(unsigned char* data, int length) override;
    bool WriteDescriptor(const wchar_t* path) override;
    ESAXEncryptionLevel GetLevel() override;
    uint32_t GetKey() const { return m_key; }

protected:
    uint32_t m_key;
};

class HVN_FILEIO_API MSAXEncryptorHvn32Fixed : public MSAXEncryptorHvn32 {
public:
    MSAXEncryptorHvn32Fixed(ESAXEncryptionLevel level, uint32_t key);
    bool WriteDescriptor(const wchar_t* path) override;
    ESAXEncryptionLevel GetLevel() override;

private:
    ESAXEncryptionLevel m_level;
};

class HVN_FILEIO_API MSAXDecryptorDummy : public ISAXDecryptor {
public:
    bool DecryptBuffer(unsigned char* data, int length) override;
    bool ReadDescriptor(const void* data, int length) override;
    ESAXEncryptionLevel GetLevel() override;
};

class HVN_FILEIO_API MSAXDecryptorHvn32 : public ISAXDecryptor {
public:
    MSAXDecryptorHvn32();
    explicit MSAXDecryptorHvn32(uint32_t key);
    bool DecryptBuffer(unsigned char* data, int length) override;
    bool ReadDescriptor(const void* data, int length) override;
    ESAXEncryptionLevel GetLevel() override;
    uint32_t GetKey() const { return m_key; }

protected:
    uint32_t m_key;
};

class HVN_FILEIO_API MSAXDecryptorHvn32Fixed : public MSAXDecryptorHvn32 {
public:
    MSAXDecryptorHvn32Fixed(ESAXEncryptionLevel level, uint32_t key);
    bool ReadDescriptor(const void* data, int length) override;
    ESAXEncryptionLevel GetLevel() override;

private:
    ESAXEncryptionLevel m_level;
};

using SAXEncryptorCreator = ISAXEncryptor* (*)(ESAXEncryptionLevel);
using SAXDecryptorCreator = ISAXDecryptor* (*)(ESAXEncryptionLevel);

HVN_FILEIO_API ISAXEncryptor* CreateSAXEncryptor(ESAXEncryptionLevel level);
// MSAXError::MDecryptUnknownLevel for a level no class or creator serves.
HVN_FILEIO_API ISAXDecryptor* CreateSAXDecryptor(ESAXEncryptionLevel level);
// From the container's "blob_0000" descriptor; level 0 when it has none.
HVN_FILEIO_API ISAXDecryptor* CreateSAXDecryptorFromContainer(MZipArchive& container);
HVN_FILEIO_API SAXEncryptorCreator SetSAXEncryptorCreator(SAXEncryptorCreator creator);
HVN_FILEIO_API SAXDecryptorCreator SetSAXDecryptorCreator(SAXDecryptorCreator creator);

// The display name of a level; false ("Invalid") for levels outside the table.
HVN_FILEIO_API bool GetSAXEncryptionLevelName(ESAXEncryptionLevel level, std::wstring& name);

// The key of levels 3 (external) and of 2, 4, 5 (built in); both are process-wide
// settings with defaults of the library.
HVN_FILEIO_API void SetExternalKey(uint32_t key);
HVN_FILEIO_API uint32_t GetExternalKey();
HVN_FILEIO_API void SetBuiltInKey(uint32_t key);
HVN_FILEIO_API uint32_t GetBuiltInKey();
HVN_FILEIO_API void ResetEncryptionKeys();

namespace HvnCryptography {
HVN_FILEIO_API uint32_t PDESEncrypt(uint32_t value, uint32_t key);
HVN_FILEIO_API uint32_t PDESDecrypt(uint32_t value, uint32_t key);
HVN_FILEIO_API void PDESEncryptData(unsigned char* data, uint32_t length, uint32_t key);
HVN_FILEIO_API void PDESDecryptData(unsigned char* data, uint32_t length, uint32_t key);
HVN_FILEIO_API uint32_t PDESKeyGen(const char* text);
HVN_FILEIO_API uint32_t PDESKeyGen(const wchar_t* text);
// A level-1 key: three draws of 0..32767 from the library's private generator,
// combined as (r1 << 20) + (r2 << 10) + r3.
HVN_FILEIO_API uint32_t MakeContainerKey();
} // namespace HvnCryptography
