#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "TestSupport.h"
#include "xmlpersist/zip/MZipArchive.h"
#include "xmlpersist/zip/SAXEncryption.h"
#include "xmlpersist/SAXError.h"

using namespace HvnCryptography;
using testsupport::ReadAll;
using testsupport::ScratchFolder;

TEST(Cipher, BlockRoundTripForAnyKey)
{
    std::mt19937 random(7);
    const uint32_t keys[] = {0, 1, 2, 0xFFFFFFFFu, 0x80000000u, 0x9E3779B0u, static_cast<uint32_t>(random()), static_cast<uint32_t>(random() & ~1u)};
    for (uint32_t key : keys)
        for (int i = 0; i < 2000; ++i) {
            const uint32_t v = i < 4 ? static_cast<uint32_t>(i) * 0x55555555u : random();
            ASSERT_EQ(PDESDecrypt(PDESEncrypt(v, key), key), v) << key;
        }
    EXPECT_NE(PDESEncrypt(5, 0), 5u);
}

TEST(Cipher, KnownAnswers)
{
    EXPECT_EQ(PDESEncrypt(0, 0), 0x16197A19u);
    EXPECT_EQ(PDESEncrypt(0x12345678u, 1), 0xF0418E97u);
    EXPECT_EQ(PDESEncrypt(0xFFFFFFFFu, 0xDEADBEEFu), 0x692C919Fu);
    EXPECT_EQ(PDESEncrypt(1, 2), 0xB2283AB1u);
    unsigned char bytes[7] = {1, 2, 3, 4, 5, 6, 7};
    PDESEncryptData(bytes, 7, 0x1234567u);
    const unsigned char expected[7] = {0xEC, 0xF2, 0x4A, 0xCF, 0xD7, 0x84, 0x04};
    EXPECT_EQ(std::memcmp(bytes, expected, 7), 0);
    EXPECT_EQ(PDESKeyGen("Corvan"), 0x0CFBCBDFu);
    EXPECT_EQ(PDESKeyGen(""), 0x3C6EF372u);
}

TEST(Cipher, BuffersOfEveryShortLengthAtOddAddresses)
{
    for (uint32_t key : {0u, 6u, 0x2468ACE1u}) {
        for (uint32_t length = 0; length <= 9; ++length) {
            std::vector<unsigned char> storage(length + 2);
            unsigned char* odd = storage.data() + 1;
            for (uint32_t i = 0; i < length; ++i)
                odd[i] = static_cast<unsigned char>(i * 37 + 11);
            const std::vector<unsigned char> original(odd, odd + length);
            PDESEncryptData(odd, length, key);
            if (length >= 1) {
                EXPECT_NE(std::vector<unsigned char>(odd, odd + length), original) << length;
            }
            // The same bytes at an aligned address give the same cipher text.
            std::vector<unsigned char> aligned(original);
            PDESEncryptData(aligned.data(), length, key);
            EXPECT_EQ(aligned, std::vector<unsigned char>(odd, odd + length));
            PDESDecryptData(odd, length, key);
            EXPECT_EQ(std::vector<unsigned char>(odd, odd + length), original) << length;
        }
    }
}

TEST(Cipher, WordsAreIndependentSoPiecesMayDiffer)
{
    std::vector<unsigned char> whole(4096), pieces;
    for (size_t i = 0; i < whole.size(); ++i)
        whole[i] = static_cast<unsigned char>(i * 13);
    pieces = whole;
    PDESEncryptData(whole.data(), 4096, 99);
    for (size_t at = 0; at < 4096; at += 1024)
        PDESEncryptData(pieces.data() + at, 1024, 99);
    EXPECT_EQ(whole, pieces);
}

TEST(Cipher, KeyFromNarrowAndWideText)
{
    EXPECT_EQ(PDESKeyGen("Harrowgrove 42"), PDESKeyGen(L"Harrowgrove 42"));
    EXPECT_NE(PDESKeyGen("a"), PDESKeyGen("b"));
}

TEST(EncryptionLevels, Descriptors)
{
    ScratchFolder dir;
    const struct {
        ESAXEncryptionLevel level;
        std::string prefix;
        size_t size;
    } cases[] = {
        {SAX_ENCRYPTION_NONE, std::string(4, '\0'), 4},
        {SAX_ENCRYPTION_HVN32, std::string("\x01\x00\x00\x00", 4), 8},
        {SAX_ENCRYPTION_HVN32_FIXED, std::string("\x02\x00\x00\x00", 4), 4},
        {SAX_ENCRYPTION_HVN32_FIXED_OEM, std::string("\x03\x00\x00\x00", 4), 4},
        {static_cast<ESAXEncryptionLevel>(4), std::string("\x04\x00\x00\x00", 4), 4},
        {static_cast<ESAXEncryptionLevel>(5), std::string("\x05\x00\x00\x00", 4), 4},
    };
    for (const auto& c : cases) {
        std::unique_ptr<ISAXEncryptor> enc(CreateSAXEncryptor(c.level));
        ASSERT_NE(enc, nullptr);
        EXPECT_EQ(enc->GetLevel(), c.level);
        ASSERT_TRUE(enc->WriteDescriptor(dir.WPath("d.bin").c_str()));
        const std::string d = ReadAll(dir.Path("d.bin"));
        ASSERT_EQ(d.size(), c.size);
        EXPECT_EQ(d.substr(0, 4), c.prefix);

        std::unique_ptr<ISAXDecryptor> dec(CreateSAXDecryptor(c.level));
        EXPECT_TRUE(dec->ReadDescriptor(d.data(), static_cast<int>(d.size())));
        EXPECT_EQ(dec->GetLevel(), c.level);
        unsigned char data[11] = "0123456789";
        enc->EncryptBuffer(data, 10);
        if (c.level != SAX_ENCRYPTION_NONE) {
            EXPECT_NE(std::memcmp(data, "0123456789", 10), 0);
        }
        dec->DecryptBuffer(data, 10);
        EXPECT_EQ(std::memcmp(data, "0123456789", 10), 0);
    }
    std::unique_ptr<ISAXDecryptor> hvn32(CreateSAXDecryptor(SAX_ENCRYPTION_HVN32));
    EXPECT_FALSE(hvn32->ReadDescriptor("\x01\x00\x00\x00", 4));
    EXPECT_FALSE(hvn32->ReadDescriptor(std::string("\x02\x00\x00\x00\x01\x00\x00\x00", 8).data(), 8));
    std::unique_ptr<ISAXDecryptor> fixed(CreateSAXDecryptor(SAX_ENCRYPTION_HVN32_FIXED));
    EXPECT_FALSE(fixed->ReadDescriptor("\x03\x00\x00\x00", 4));
    EXPECT_FALSE(fixed->ReadDescriptor("\x02\x00", 2));
}

TEST(EncryptionLevels, Level1KeysComeFromThePrivateGenerator)
{
    MSAXEncryptorHvn32 a, b;
    EXPECT_LT(a.GetKey() >> 20, 32768u);
    // Not tied to the clock: keys made in the same second differ (with overwhelming odds).
    bool differ = a.GetKey() != b.GetKey();
    for (int i = 0; i < 4 && !differ; ++i)
        differ = MSAXEncryptorHvn32().GetKey() != a.GetKey();
    EXPECT_TRUE(differ);
}

TEST(EncryptionLevels, NamesAndKeys)
{
    const struct {
        int level;
        bool valid;
        const wchar_t* name;
    } cases[] = {{0, true, L"No Encryption"},
                 {1, true, L"Harrowgrove 32 Bit"},
                 {2, true, L"Harrowgrove 32 Bit Fixed"},
                 {3, true, L"Harrowgrove 32 Bit Fixed OEM"},
                 {4, false, L"Invalid"},
                 {5, false, L"Invalid"},
                 {77, false, L"Invalid"}};
    for (const auto& c : cases) {
        std::wstring name;
        EXPECT_EQ(GetSAXEncryptionLevelName(static_cast<ESAXEncryptionLevel>(c.level), name), c.valid);
        EXPECT_EQ(name, c.name);
    }
    const uint32_t builtIn = GetBuiltInKey(), external = GetExternalKey();
    SetExternalKey(0x1234u);
    std::unique_ptr<ISAXEncryptor> oem(CreateSAXEncryptor(SAX_ENCRYPTION_HVN32_FIXED_OEM));
    EXPECT_EQ(static_cast<MSAXEncryptorHvn32*>(oem.get())->GetKey(), 0x1234u);
    SetBuiltInKey(0x777u);
    std::unique_ptr<ISAXEncryptor> fixed(CreateSAXEncryptor(SAX_ENCRYPTION_HVN32_FIXED));
    EXPECT_EQ(static_cast<MSAXEncryptorHvn32*>(fixed.get())->GetKey(), 0x777u);
    ResetEncryptionKeys();
    EXPECT_EQ(GetBuiltInKey(), builtIn);
    EXPECT_EQ(GetExternalKey(), external);
}

namespace {
class Level9Encryptor : public MSAXEncryptorHvn32Fixed {
public:
    Level9Encryptor() : MSAXEncryptorHvn32Fixed(static_cast<ESAXEncryptionLevel>(9), 99) {}
};
ISAXEncryptor* MakeLevel9(ESAXEncryptionLevel level)
{
    return level == 9 ? new Level9Encryptor : nullptr;
}
ISAXDecryptor* MakeLevel9Decryptor(ESAXEncryptionLevel level)
{
    return level == 9 ? new MSAXDecryptorHvn32Fixed(level, 99) : nullptr;
}
} // namespace

TEST(EncryptionLevels, UnknownLevelsAndCreatorHooks)
{
    EXPECT_EQ(CreateSAXEncryptor(static_cast<ESAXEncryptionLevel>(9)), nullptr);
    try {
        delete CreateSAXDecryptor(static_cast<ESAXEncryptionLevel>(9));
        FAIL();
    } catch (const MSAXError::MDecryptUnknownLevel& e) {
        EXPECT_EQ(e.code, 531u);
    }
    EXPECT_EQ(SetSAXEncryptorCreator(&MakeLevel9), nullptr);
    EXPECT_EQ(SetSAXDecryptorCreator(&MakeLevel9Decryptor), nullptr);
    std::unique_ptr<ISAXEncryptor> enc(CreateSAXEncryptor(static_cast<ESAXEncryptionLevel>(9)));
    ASSERT_NE(enc, nullptr);
    std::unique_ptr<ISAXDecryptor> dec(CreateSAXDecryptor(static_cast<ESAXEncryptionLevel>(9)));
    EXPECT_EQ(dec->GetLevel(), 9);
    EXPECT_THROW(delete CreateSAXDecryptor(static_cast<ESAXEncryptionLevel>(10)), MSAXError::MDecryptUnknownLevel);
    EXPECT_EQ(SetSAXEncryptorCreator(nullptr), &MakeLevel9);
    EXPECT_EQ(SetSAXDecryptorCreator(nullptr), &MakeLevel9Decryptor);
}

TEST(EncryptionLevels, DecryptorFromContainer)
{
    ScratchFolder dir;
    MSAXEncryptorHvn32 encryptor(0xABCDEF01u);
    ASSERT_TRUE(encryptor.WriteDescriptor(dir.WPath("desc").c_str()));
    {
        MZipArchive zip;
        ASSERT_TRUE(zip.OpenArchiveWrite(dir.WPath("with.zip")));
        ASSERT_TRUE(zip.AddFile(dir.WPath("desc"), L"blob_0000", 6));
        ASSERT_TRUE(zip.CloseArchive());
        ASSERT_TRUE(zip.OpenArchiveWrite(dir.WPath("without.zip")));
        ASSERT_TRUE(zip.AddFile(dir.WPath("desc"), L"other", 6));
        ASSERT_TRUE(zip.CloseArchive());
    }
    MZipArchive with, without;
    ASSERT_TRUE(with.OpenArchiveRead(dir.WPath("with.zip")));
    ASSERT_TRUE(without.OpenArchiveRead(dir.WPath("without.zip")));
    std::unique_ptr<ISAXDecryptor> a(CreateSAXDecryptorFromContainer(with));
    ASSERT_EQ(a->GetLevel(), SAX_ENCRYPTION_HVN32);
    EXPECT_EQ(static_cast<MSAXDecryptorHvn32*>(a.get())->GetKey(), 0xABCDEF01u);
    std::unique_ptr<ISAXDecryptor> b(CreateSAXDecryptorFromContainer(without));
    EXPECT_EQ(b->GetLevel(), SAX_ENCRYPTION_NONE);
}

TEST(Cipher, ShortBlocksRoundTripForEveryValue)
{
    for (uint32_t key : {0u, 0xFFFFFFFFu, 0xBEEFu}) {
        for (uint32_t v = 0; v <= 0xFFFF; ++v) {
            unsigned char unit[3] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                     static_cast<unsigned char>(v >> 3)};
            PDESEncryptData(unit, 3, key);
            PDESDecryptData(unit, 3, key);
            ASSERT_EQ(unit[0] | (unit[1] << 8), static_cast<int>(v));
            ASSERT_EQ(unit[2], static_cast<unsigned char>(v >> 3));
        }
    }
}
