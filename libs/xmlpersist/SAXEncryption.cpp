#include "xmlpersist/zip/SAXEncryption.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <random>

#include "common/WordCipher.h"
#include "platform/win/CodePage.h"
#include "platform/win/files/Paths.h"
#include "xmlpersist/zip/MZipArchive.h"
#include "xmlpersist/SAXError.h"

namespace {

constexpr uint32_t kDefaultBuiltInKey = 0x6C8E9CF5u;
constexpr uint32_t kDefaultExternalKey = 0x2F1B7A63u;

std::atomic<uint32_t> g_builtInKey{kDefaultBuiltInKey};
std::atomic<uint32_t> g_externalKey{kDefaultExternalKey};
std::atomic<SAXEncryptorCreator> g_encryptorCreator{nullptr};
std::atomic<SAXDecryptorCreator> g_decryptorCreator{nullptr};

bool WriteWords(const wchar_t* path, const uint32_t* words, int count)
{
    if (!path)
        return false;
    FILE* f = std::fopen(hvn::win::ToFsPath(std::wstring_view(path)).c_str(), "wb");
    if (!f)
        return false;
    unsigned char bytes[8];
    for (int i = 0; i < count; ++i)
        for (int b = 0; b < 4; ++b)
            bytes[4 * i + b] = static_cast<unsigned char>(words[i] >> (8 * b));
    const bool ok = std::fwrite(bytes, 1, static_cast<size_t>(4 * count), f) == static_cast<size_t>(4 * count);
    return std::fclose(f) == 0 && ok;
}

uint32_t Word(const void* data, int index)
{
    const unsigned char* p = static_cast<const unsigned char*>(data) + 4 * index;
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

} // namespace

namespace HvnCryptography {

uint32_t PDESEncrypt(uint32_t value, uint32_t key)
{
    return hvn::cipher::WordEncrypt(value, key);
}

uint32_t PDESDecrypt(uint32_t value, uint32_t key)
{
    return hvn::cipher::WordDecrypt(value, key);
}

void PDESEncryptData(unsigned char* data, uint32_t length, uint32_t key)
{
    hvn::cipher::EncryptData(data, length, key);
}

void PDESDecryptData(unsigned char* data, uint32_t length, uint32_t key)
{
    hvn::cipher::DecryptData(data, length, key);
}

uint32_t PDESKeyGen(const char* text)
{
    return hvn::cipher::KeyGen(text);
}

uint32_t PDESKeyGen(const wchar_t* text)
{
    return hvn::cipher::KeyGen(text);
}

uint32_t MakeContainerKey()
{
    static std::mutex lock;
    static std::mt19937 generator{std::random_device{}()};
    std::lock_guard<std::mutex> guard(lock);
    std::uniform_int_distribution<uint32_t> draw(0, 32767);
    const uint32_t r1 = draw(generator), r2 = draw(generator), r3 = draw(generator);
    return (r1 << 20) + (r2 << 10) + r3;
}

} // namespace HvnCryptography

ISAXEncryptor::~ISAXEncryptor() = default;
ISAXDecryptor::~ISAXDecryptor() = default;

bool MSAXEncryptorDummy::EncryptBuffer(unsigned char*, int) { return true; }
bool MSAXEncryptorDummy::WriteDescriptor(const wchar_t* path)
{
    const uint32_t words[1] = {0};
    return WriteWords(path, words, 1);
}
ESAXEncryptionLevel MSAXEncryptorDummy::GetLevel() { return SAX_ENCRYPTION_NONE; }

MSAXEncryptorHvn32::MSAXEncryptorHvn32() : m_key(HvnCryptography::MakeContainerKey()) {}
MSAXEncryptorHvn32::MSAXEncryptorHvn32(uint32_t key) : m_key(key) {}
bool MSAXEncryptorHvn32::EncryptBuffer(unsigned char* data, int length)
{
    if (length < 0)
        return false;
    HvnCryptography::PDESEncryptData(data, static_cast<uint32_t>(length), m_key);
    return true;
}
bool MSAXEncryptorHvn32::WriteDescriptor(const wchar_t* path)
{
    const uint32_t words[2] = {1, m_key};
    return WriteWords(path, words, 2);
}
ESAXEncryptionLevel MSAXEncryptorHvn32::GetLevel() { return SAX_ENCRYPTION_HVN32; }

MSAXEncryptorHvn32Fixed::MSAXEncryptorHvn32Fixed(ESAXEncryptionLevel level, uint32_t key)
    : MSAXEncryptorHvn32(key), m_level(level)
{
}
bool MSAXEncryptorHvn32Fixed::WriteDescriptor(const wchar_t* path)
{
    const uint32_t words[1] = {static_cast<uint32_t>(m_level)};
    return WriteWords(path, words, 1);
}
ESAXEncryptionLevel MSAXEncryptorHvn32Fixed::GetLevel() { return m_level; }

bool MSAXDecryptorDummy::DecryptBuffer(unsigned char*, int) { return true; }
bool MSAXDecryptorDummy::ReadDescriptor(const void*, int) { return true; }
ESAXEncryptionLevel MSAXDecryptorDummy::GetLevel() { return SAX_ENCRYPTION_NONE; }

MSAXDecryptorHvn32::MSAXDecryptorHvn32() : m_key(0) {}
MSAXDecryptorHvn32::MSAXDecryptorHvn32(uint32_t key) : m_key(key) {}
bool MSAXDecryptorHvn32::DecryptBuffer(unsigned char* data, int length)
{
    if (length < 0)
        return false;
    HvnCryptography::PDESDecryptData(data, static_cast<uint32_t>(length), m_key);
    return true;
}
bool MSAXDecryptorHvn32::ReadDescriptor(const void* data, int length)
{
    if (!data || length < 8 || Word(data, 0) != 1)
        return false;
    m_key = Word(data, 1);
    return true;
}
ESAXEncryptionLevel MSAXDecryptorHvn32::GetLevel() { return SAX_ENCRYPTION_HVN32; }

MSAXDecryptorHvn32Fixed::MSAXDecryptorHvn32Fixed(ESAXEncryptionLevel level, uint32_t key)
    : MSAXDecryptorHvn32(key), m_level(level)
{
}
bool MSAXDecryptorHvn32Fixed::ReadDescriptor(const void* data, int length)
{
    return data && length >= 4 && Word(data, 0) == static_cast<uint32_t>(m_level);
}
ESAXEncryptionLevel MSAXDecryptorHvn32Fixed::GetLevel() { return m_level; }

ISAXEncryptor* CreateSAXEncryptor(ESAXEncryptionLevel level)
{
    switch (static_cast<int>(level)) {
    case 0: return new MSAXEncryptorDummy();
    case 1: return new MSAXEncryptorHvn32();
    case 3: return new MSAXEncryptorHvn32Fixed(level, GetExternalKey());
    case 2:
    case 4:
    case 5: return new MSAXEncryptorHvn32Fixed(level, GetBuiltInKey());
    default: break;
    }
    SAXEncryptorCreator creator = g_encryptorCreator.load();
    return creator ? creator(level) : nullptr;
}

ISAXDecryptor* CreateSAXDecryptor(ESAXEncryptionLevel level)
{
    switch (static_cast<int>(level)) {
    case 0: return new MSAXDecryptorDummy();
    case 1: return new MSAXDecryptorHvn32();
    case 3: return new MSAXDecryptorHvn32Fixed(level, GetExternalKey());
    case 2:
    case 4:
    case 5: return new MSAXDecryptorHvn32Fixed(level, GetBuiltInKey());
    default: break;
    }
    SAXDecryptorCreator creator = g_decryptorCreator.load();
    ISAXDecryptor* decryptor = creator ? creator(level) : nullptr;
    if (!decryptor)
        throw MSAXError::MDecryptUnknownLevel();
    return decryptor;
}

ISAXDecryptor* CreateSAXDecryptorFromContainer(MZipArchive& container)
{
    MZipArchive::MZipFileInfo info;
    if (!container.GetFileInfo(std::string("blob_0000"), info))
        return new MSAXDecryptorDummy();
    MZipFile file = container.FileOpenRead("blob_0000");
    unsigned char bytes[1024];
    int have = 0;
    try {
        while (have < static_cast<int>(sizeof bytes)) {
            const int got = container.FileExtractBuffer(file, bytes + have, static_cast<unsigned int>(sizeof bytes - have));
            if (got <= 0)
                break;
            have += got;
        }
    } catch (...) {
        container.FileCloseRead(file);
        throw;
    }
    container.FileCloseRead(file);
    if (have < 4)
        throw MSAXError::MDecryptUnknownLevel();
    ISAXDecryptor* decryptor = CreateSAXDecryptor(static_cast<ESAXEncryptionLevel>(Word(bytes, 0)));
    decryptor->ReadDescriptor(bytes, have);
    return decryptor;
}

SAXEncryptorCreator SetSAXEncryptorCreator(SAXEncryptorCreator creator)
{
    return g_encryptorCreator.exchange(creator);
}

SAXDecryptorCreator SetSAXDecryptorCreator(SAXDecryptorCreator creator)
{
    return g_decryptorCreator.exchange(creator);
}

bool GetSAXEncryptionLevelName(ESAXEncryptionLevel level, std::wstring& name)
{
    switch (static_cast<int>(level)) {
    case 0: name = L"No Encryption"; return true;
    case 1: name = L"Harrowgrove 32 Bit"; return true;
    case 2: name = L"Harrowgrove 32 Bit Fixed"; return true;
    case 3: name = L"Harrowgrove 32 Bit Fixed OEM"; return true;
    default: name = L"Invalid"; return false;
    }
}

void SetExternalKey(uint32_t key) { g_externalKey.store(key); }
uint32_t GetExternalKey() { return g_externalKey.load(); }
void SetBuiltInKey(uint32_t key) { g_builtInKey.store(key); }
uint32_t GetBuiltInKey() { return g_builtInKey.load(); }
void ResetEncryptionKeys()
{
    g_builtInKey.store(kDefaultBuiltInKey);
    g_externalKey.store(kDefaultExternalKey);
}
