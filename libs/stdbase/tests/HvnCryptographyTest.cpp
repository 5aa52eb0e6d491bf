/*
 * Checks the CRC and SHA-1 routines against known values, zlib and split input, and MTimeCount for
 * readings that do not run backwards. The CRC functions keep no running state for the caller: the
 * returned value is handed back as the next call's initial value. SHA1Calculator holds its state
 * itself and is driven in the order Update, Final, GetHash, with Reset before another message.
 * Digests are compared as lower-case hex text, which makes a failed check readable.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "stdbase/HvnCryptography.h"
#include "stdbase/MTimeCount.h"

using namespace HvnCryptography;

namespace {
// The CRC calls pass the length 12 as a literal, so it has to change together with these arrays.
const unsigned char kFirst[12] = {0x56, 0x41, 0xA8, 0x68, 0xF2, 0x2F, 0x32, 0x07, 0x7D, 0xCA, 0x4F, 0x00};
const unsigned char kSecond[12] = {0xFD, 0xC7, 0x00, 0x8F, 0x35, 0x27, 0x11, 0xD0, 0x73, 0x19, 0xDD, 0x13};

// Writes the high half of each byte first, so 0x1b becomes "1b" and 20 digest bytes become 40
// characters.
std::string Hex(const unsigned char* d, size_t n)
{
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += digits[d[i] >> 4];
        s += digits[d[i] & 15];
    }
    return s;
}

std::string Sha1Hex(const std::string& text)
{
    unsigned char digest[20];
    CalculateSHA1(digest, reinterpret_cast<const unsigned char*>(text.data()), unsigned(text.size()));
    return Hex(digest, 20);
}
} // namespace

TEST(Crc, ZeroLengthReturnsInit)
{
    // With no bytes to process the initial value comes back untouched, which also shows that no
    // final inversion is built in.
    EXPECT_EQ(CalculateCRC32(kFirst, 0, 0x1234u, 0xEDB88320u), 0x1234u);
    EXPECT_EQ(CalculateCRC16(kFirst, 0, 0x4321, 0x1021), 0x4321);
}

TEST(Crc, CheckValuesOfTheStandardVariants)
{
    const char* check = "123456789";
    // The function returns the raw register, so the caller applies the closing XOR of the usual
    // CRC-32. Without it the same input gives 0x340BC6D9, the complement of 0xCBF43926.
    EXPECT_EQ(CalculateCRC32(check, 9, 0xFFFFFFFFu, 0xEDB88320u) ^ 0xFFFFFFFFu, 0xCBF43926u);
    EXPECT_EQ(CalculateCRC32(check, 9, 0xFFFFFFFFu, 0xEDB88320u), 0x340BC6D9u);
    // The two 16-bit variants differ only in the initial value, 0 or 0xFFFF.
    EXPECT_EQ(CalculateCRC16(check, 9, 0, 0x1021), 0x31C3);
    EXPECT_EQ(CalculateCRC16(check, 9, 0xFFFF, 0x1021), 0x29B1);
}

TEST(Crc, ChainedVectorsWithTwoPolynomials)
{
    // The second polynomial is used first here: results must not depend on the order
    // in which tables were built.
    unsigned int warm = CalculateCRC32(kSecond, 12, 0, 0x45F3792Au);
    (void)warm;
    unsigned int a = CalculateCRC32(kFirst, 12, 0, 0xEDB88320u);
    EXPECT_EQ(a, 0x941148B3u);
    // The first result seeds the second call, although the polynomial changes between them.
    EXPECT_EQ(CalculateCRC32(kSecond, 12, a, 0x45F3792Au), 0x39A1F3CFu);

    unsigned short b = CalculateCRC16(kFirst, 12, 0, 0x1021);
    EXPECT_EQ(b, 0x5901);
    EXPECT_EQ(CalculateCRC16(kSecond, 12, b, 0x45F3), 0xE676);
}

TEST(Crc, EqualsZlibAndContinuesPieceByPiece)
{
    std::vector<unsigned char> data(1000);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<unsigned char>(i * 7 + 3);
    // zlib's crc32 does the inversion before and after by itself, so it starts from 0 where the
    // call below passes 0xFFFFFFFF and inverts the result.
    uLong expected = crc32(0L, data.data(), uInt(data.size()));
    unsigned int whole = CalculateCRC32(data.data(), 1000, 0xFFFFFFFFu, 0xEDB88320u) ^ 0xFFFFFFFFu;
    EXPECT_EQ(whole, expected);
    // The raw value goes from the first 333 bytes to the other 667. Inverting it between the
    // pieces would break the chain; the XOR belongs after the last one.
    unsigned int part = CalculateCRC32(data.data(), 333, 0xFFFFFFFFu, 0xEDB88320u);
    part = CalculateCRC32(data.data() + 333, 667, part, 0xEDB88320u);
    EXPECT_EQ(part ^ 0xFFFFFFFFu, expected);
}

TEST(Sha1, VectorInOneOrSixteenUpdates)
{
    const unsigned char msg[32] = {0xD9, 0x79, 0x68, 0x72, 0xAF, 0x2C, 0x47, 0x48, 0x9C, 0xEF, 0xC6,
                                   0x7A, 0x55, 0xDC, 0xDD, 0x27, 0xE5, 0x5E, 0xE3, 0x98, 0x23, 0x74,
                                   0x47, 0x20, 0xA4, 0x48, 0x8C, 0x46, 0x79, 0x4C, 0x35, 0xFC};
    const std::string expected = "1b084aa918f1e1eea6cb1d1995d53249a3e2b6d2";
    SHA1Calculator one;
    one.Update(msg, 32);
    one.Final();
    unsigned char d[20];
    one.GetHash(d);
    EXPECT_EQ(Hex(d, 20), expected);

    SHA1Calculator many;
    // Sixteen updates of 2 bytes cover the same 32 bytes, so the digest must not depend on how the
    // input is cut.
    for (int i = 0; i < 16; ++i)
        many.Update(msg + 2 * i, 2);
    many.Final();
    many.GetHash(d);
    EXPECT_EQ(Hex(d, 20), expected);
}

TEST(Sha1, PublishedDigestsAroundBlockEnds)
{
    struct Case {
        std::string text;
        const char* digest;
    };
    // SHA-1 adds one marker byte and an 8-byte length and fills up to a 64-byte block. 55 + 1 + 8
    // = 64 just fits; 56 characters need a second block, and 63 to 65 cross the end of the data
    // block itself.
    const Case cases[] = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {std::string(55, 'a'), "c1c8bbdc22796e28c0e15163d20899b65621d65a"},
        {std::string(56, 'a'), "c2db330f6083854c99d4b5bfb6e8f29f201be699"},
        {std::string(63, 'a'), "03f09f5b158a7a8cdad920bddc29b81c18a551f5"},
        {std::string(64, 'a'), "0098ba824b5c16427bd7a1122a5a442a25ec644d"},
        {std::string(65, 'a'), "11655326c708d70319be2610e8a57d9a5b959d3b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Sha1Hex(c.text), c.digest) << c.text.size();
}

TEST(Sha1, UpdateAfterFinalDoesNotContinueTheOldMessage)
{
    const unsigned char abc[] = {'a', 'b', 'c'};
    SHA1Calculator calc;
    calc.Update(abc, 3);
    calc.Final();
    unsigned char first[20];
    calc.GetHash(first);
    EXPECT_EQ(Hex(first, 20), Sha1Hex("abc"));

    calc.Update(abc, 3);
    calc.Final();
    unsigned char second[20];
    calc.GetHash(second);
    // Only the difference is pinned here, not which digest comes out. A caller that wants a
    // defined result for a new message calls Reset first.
    EXPECT_NE(Hex(second, 20), Sha1Hex("abcabc"));

    calc.Reset();
    calc.Update(abc, 3);
    calc.Final();
    calc.GetHash(second);
    EXPECT_EQ(Hex(second, 20), Sha1Hex("abc"));
}

TEST(MTimeCount, PollsAreNonDecreasing)
{
    MTimeCount t;
    float a = t.Poll();
    float b = t.Poll();
    EXPECT_GE(a, 0.0f);
    EXPECT_GE(b, a);
    // The copy takes over the running time rather than starting at zero, so it cannot read less
    // than b.
    MTimeCount copy(t);
    EXPECT_GE(copy.Poll(), b);
    t.PollAndReset();
    // The original has restarted while the copy runs on from the earlier start. The added second
    // is slack for two nearly equal readings.
    EXPECT_LT(t.Poll(), copy.Poll() + 1.0f);
}
