#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "common/WordCipher.h"

using namespace hvn::cipher;

// Pinned values: enciphered files of every library depend on them.
TEST(WordCipher, KnownAnswers)
{
    EXPECT_EQ(WordEncrypt(0, 0), 0x16197A19u);
    EXPECT_EQ(WordEncrypt(0x12345678u, 1), 0xF0418E97u);
    EXPECT_EQ(WordEncrypt(0xFFFFFFFFu, 0xDEADBEEFu), 0x692C919Fu);
    EXPECT_EQ(WordEncrypt(1, 2), 0xB2283AB1u);
    unsigned char bytes[7] = {1, 2, 3, 4, 5, 6, 7};
    EncryptData(bytes, 7, 0x1234567u);
    const unsigned char expected[7] = {0xEC, 0xF2, 0x4A, 0xCF, 0xD7, 0x84, 0x04};
    EXPECT_EQ(std::memcmp(bytes, expected, 7), 0);
    EXPECT_EQ(KeyGen("Corvan"), 0x0CFBCBDFu);
    EXPECT_EQ(KeyGen(""), 0x3C6EF372u);
    EXPECT_EQ(KeyGen(static_cast<const char*>(nullptr)), 0x3C6EF372u);
}

TEST(WordCipher, EveryFormRoundTripsForOddEvenAndZeroKeys)
{
    std::mt19937 random(3);
    for (uint32_t key : {0u, 1u, 2u, 0xFFFFFFFEu, 0x9E3779B0u}) {
        for (int i = 0; i < 500; ++i) {
            const uint32_t v = random();
            ASSERT_EQ(WordDecrypt(WordEncrypt(v, key), key), v);
            ASSERT_EQ(WordDecrypt16(WordEncrypt16(static_cast<uint16_t>(v), key), key), static_cast<uint16_t>(v));
        }
        for (unsigned v = 0; v < 256; ++v)
            ASSERT_EQ(WordDecrypt8(WordEncrypt8(static_cast<uint8_t>(v), key), key), v);
    }
}

TEST(WordCipher, TailsUseTheShortForms)
{
    const uint32_t key = 0x2468ACE0u;
    unsigned char three[3] = {0x34, 0x12, 0x56};
    EncryptData(three, 3, key);
    const uint16_t pair = WordEncrypt16(0x1234, key);
    EXPECT_EQ(three[0], pair & 0xFF);
    EXPECT_EQ(three[1], pair >> 8);
    EXPECT_EQ(three[2], WordEncrypt8(0x56, key));
}

TEST(WordCipher, NarrowAndWideKeysAgreeOnAscii)
{
    EXPECT_EQ(KeyGen("0123456789"), KeyGen(L"0123456789"));
    EXPECT_EQ(KeyGen("Harrowgrove 42"), KeyGen(L"Harrowgrove 42"));
    EXPECT_NE(KeyGen("a"), KeyGen("b"));
}
