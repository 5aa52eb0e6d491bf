#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "ScratchFolder.h"
#include "base/crypto/CRijndael.h"
#include "base/crypto/CSHA1.h"
#include "base/crypto/HvnEncrypt.h"
#include "base/crypto/RC4.h"
#include "common/WordCipher.h"

namespace {

std::vector<unsigned char> Hex(const std::string& hex)
{
    std::vector<unsigned char> out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<unsigned char>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return out;
}

std::string Report(CSHA1& sha, unsigned char type = CSHA1::REPORT_HEX)
{
    char text[128] = "";
    EXPECT_TRUE(sha.ReportHash(text, sizeof(text), type));
    return text;
}

std::string DigestOf(const std::vector<unsigned char>& data)
{
    CSHA1 sha;
    sha.Update(data.data(), static_cast<uint32_t>(data.size()));
    sha.Final();
    return Report(sha);
}

TEST(CSHA1Test, StandardMessages)
{
    const struct {
        std::string message;
        const char* digest;
    } cases[] = {
        {"abc", "A9 99 3E 36 47 06 81 6A BA 3E 25 71 78 50 C2 6C 9C D0 D8 9D"},
        {"", "DA 39 A3 EE 5E 6B 4B 0D 32 55 BF EF 95 60 18 90 AF D8 07 09"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "84 98 3E 44 1C 3B D2 6E BA AE 4A A1 F9 51 29 E5 E5 46 70 F1"},
    };
    for (const auto& c : cases) {
        const std::string digest = DigestOf(std::vector<unsigned char>(c.message.begin(), c.message.end()));
        EXPECT_EQ(digest, c.digest);
        EXPECT_EQ(digest.size(), 59u);
        // Byte by byte gives the same.
        CSHA1 sha;
        for (char ch : c.message) {
            const unsigned char b = static_cast<unsigned char>(ch);
            sha.Update(&b, 1);
        }
        sha.Final();
        EXPECT_EQ(Report(sha), c.digest);
    }
}

TEST(CSHA1Test, ReportTypesAndSizes)
{
    CSHA1 sha;
    const unsigned char abc[] = {'a', 'b', 'c'};
    sha.Update(abc, 3);
    sha.Final();
    EXPECT_EQ(Report(sha, 1).substr(0, 12), "169 153 62 5");
    char text[64] = "previous text";
    EXPECT_TRUE(sha.ReportHash(text, sizeof(text), 2));
    EXPECT_STREQ(text, "Error: Unknown report type!");
    // The hexadecimal form needs 60 bytes with the terminator.
    char small[59] = "";
    EXPECT_FALSE(sha.ReportHash(small, sizeof(small), 0));
    EXPECT_STREQ(small, "");
    char exact[60] = "";
    EXPECT_TRUE(sha.ReportHash(exact, sizeof(exact), 0));
    char appended[80] = "x:";
    EXPECT_TRUE(sha.ReportHash(appended, sizeof(appended), 0));
    EXPECT_EQ(std::string(appended).substr(0, 4), "x:A9");
}

TEST(CSHA1Test, SecondMessageNeedsReset)
{
    CSHA1 sha;
    const unsigned char abc[] = {'a', 'b', 'c'};
    sha.Update(abc, 3);
    sha.Final();
    sha.Update(abc, 3);
    sha.Final();
    EXPECT_NE(Report(sha), "A9 99 3E 36 47 06 81 6A BA 3E 25 71 78 50 C2 6C 9C D0 D8 9D");
    sha.Reset();
    sha.Update(abc, 3);
    sha.Final();
    EXPECT_EQ(Report(sha), "A9 99 3E 36 47 06 81 6A BA 3E 25 71 78 50 C2 6C 9C D0 D8 9D");
}

TEST(CSHA1Test, HashFileAroundTheChunkSize)
{
    ScratchFolder dir;
    for (size_t size : {0u, 7999u, 8000u, 8001u, 16000u, 20000u}) {
        std::vector<unsigned char> data(size);
        for (size_t i = 0; i < size; ++i)
            data[i] = static_cast<unsigned char>(i * 31 + 7);
        ScratchFolder::WriteAll(dir.File("h.bin"), data);
        CSHA1 sha;
        ASSERT_TRUE(sha.HashFile(dir.File("h.bin").c_str()));
        sha.Final();
        EXPECT_EQ(Report(sha), DigestOf(data)) << size;
    }
    CSHA1 sha;
    EXPECT_FALSE(sha.HashFile(dir.File("missing.bin").c_str()));
    // A folder opens but cannot be read: that is a failure, not a digest.
    EXPECT_FALSE(sha.HashFile(dir.Path().c_str()));
}

TEST(CRijndaelTest, Fips197Vectors)
{
    const struct {
        const char* key;
        const char* plain;
        const char* cipher;
        int rounds;
    } cases[] = {
        {"000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff", "69c4e0d86a7b0430d8cdb78070b4c55a", 10},
        {"000102030405060708090a0b0c0d0e0f1011121314151617", "00112233445566778899aabbccddeeff",
         "dda97ca4864cdfe06eaf70a0ec0d7191", 12},
        {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", "00112233445566778899aabbccddeeff",
         "8ea2b7ca516745bfeafc49904b496089", 14},
        {"2b7e151628aed2a6abf7158809cf4f3c", "3243f6a8885a308d313198a2e0370734", "3925841d02dc09fbdc118597196a0b32", 10},
    };
    for (const auto& c : cases) {
        const auto key = Hex(c.key), plain = Hex(c.plain), cipher = Hex(c.cipher);
        CRijndael aes;
        const char chain[16] = {};
        aes.MakeKey(reinterpret_cast<const char*>(key.data()), chain, static_cast<int32_t>(key.size()), 16);
        EXPECT_EQ(aes.GetRounds(), c.rounds);
        std::vector<unsigned char> out(16), back(16);
        aes.Encrypt(reinterpret_cast<const char*>(plain.data()), reinterpret_cast<char*>(out.data()), 16, CRijndael::ECB);
        EXPECT_EQ(out, cipher) << c.key;
        aes.DecryptBlock(reinterpret_cast<const char*>(out.data()), reinterpret_cast<char*>(back.data()));
        EXPECT_EQ(back, plain);
    }
}

TEST(CRijndaelTest, WideBlocksRoundTripInEveryMode)
{
    std::mt19937 random(5);
    for (int keyLength : {16, 24, 32})
        for (int blockSize : {16, 24, 32})
            for (int mode : {CRijndael::ECB, CRijndael::CBC, CRijndael::CFB}) {
                std::vector<char> key(static_cast<size_t>(keyLength)), chain(32), data(static_cast<size_t>(blockSize) * 3);
                for (auto& b : key)
                    b = static_cast<char>(random());
                for (auto& b : chain)
                    b = static_cast<char>(random());
                for (auto& b : data)
                    b = static_cast<char>(random());
                CRijndael r;
                r.MakeKey(key.data(), chain.data(), keyLength, blockSize);
                if (keyLength == 16 && blockSize == 32) {
                    EXPECT_EQ(r.GetRounds(), 14);
                }
                std::vector<char> sealed(data.size()), opened(data.size());
                r.Encrypt(data.data(), sealed.data(), static_cast<uint32_t>(data.size()), mode);
                EXPECT_NE(sealed, data);
                r.ResetChain();
                // Decrypting in place: input and output are one buffer.
                opened = sealed;
                r.Decrypt(opened.data(), opened.data(), static_cast<uint32_t>(opened.size()), mode);
                EXPECT_EQ(opened, data) << keyLength << " " << blockSize << " " << mode;
            }
}

TEST(CRijndaelTest, ChainCarriesOverCalls)
{
    std::vector<char> key(16, 7), chain(16, 3), data(48);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i);
    for (int mode : {CRijndael::CBC, CRijndael::CFB}) {
        CRijndael whole, pieces;
        whole.MakeKey(key.data(), chain.data());
        pieces.MakeKey(key.data(), chain.data());
        std::vector<char> one(48), three(48);
        whole.Encrypt(data.data(), one.data(), 48, mode);
        for (int i = 0; i < 3; ++i)
            pieces.Encrypt(data.data() + 16 * i, three.data() + 16 * i, 16, mode);
        EXPECT_EQ(one, three);
        // A new MakeKey restarts the chain.
        pieces.MakeKey(key.data(), chain.data());
        std::vector<char> again(48);
        pieces.Encrypt(data.data(), again.data(), 48, mode);
        EXPECT_EQ(again, one);
    }
}

TEST(CRijndaelTest, Failures)
{
    auto message = [](auto&& call) {
        try {
            call();
        } catch (const std::exception& e) {
            return std::string(e.what());
        }
        return std::string("no exception");
    };
    CRijndael r;
    char buffer[32] = {};
    const char key[32] = {1};
    EXPECT_EQ(message([&] { r.Encrypt(buffer, buffer, 16); }), "Object not Initialized");
    EXPECT_EQ(message([&] { r.EncryptBlock(buffer, buffer); }), "Object not Initialized");
    EXPECT_EQ(message([&] { r.MakeKey(nullptr, buffer, 20, 17); }), "Empty key");
    EXPECT_EQ(message([&] { r.MakeKey(key, buffer, 20, 16); }), "Incorrect key length");
    EXPECT_EQ(message([&] { r.MakeKey(key, buffer, 16, 20); }), "Incorrect block length");
    r.MakeKey(key, buffer, 16, 16);
    EXPECT_EQ(message([&] { r.MakeKey(key, buffer, 20, 16); }), "Incorrect key length");
    EXPECT_EQ(r.GetRounds(), 10); // the earlier key stays ready
    EXPECT_EQ(message([&] { r.Encrypt(buffer, buffer, 15); }), "Data not multiple of Block Size");
    EXPECT_EQ(message([&] { r.Encrypt(buffer, buffer, 0); }), "Data not multiple of Block Size");
    EXPECT_EQ(message([&] { r.Encrypt(buffer, buffer, 16, 3); }), "Incorrect mode");
}

TEST(RC4Test, StreamContinuesAndRestores)
{
    const unsigned char key[] = {'K', 'e', 'y'};
    std::vector<unsigned char> data(100);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<unsigned char>(i);
    rc4_key a, b;
    prepare_key(key, 3, &a);
    prepare_key(key, 3, &b);
    std::vector<unsigned char> whole = data, split = data;
    rc4(whole.data(), 100, &a);
    rc4(split.data(), 40, &b);
    rc4(split.data() + 40, 60, &b);
    EXPECT_EQ(whole, split);
    // The published test vector: key "Key", plaintext "Plaintext".
    unsigned char text[] = {'P', 'l', 'a', 'i', 'n', 't', 'e', 'x', 't'};
    prepare_key(key, 3, &a);
    rc4(text, 9, &a);
    EXPECT_EQ(std::vector<unsigned char>(text, text + 9), Hex("bbf316e8d940af0ad3"));
    prepare_key(key, 3, &a);
    rc4(whole.data(), 100, &a);
    EXPECT_EQ(whole, data);
    prepare_key(key, 0, &a); // no key: identity, no crash
    EXPECT_EQ(a.state[5], 5);
}

TEST(MakerCipherTest, WordFormsAreTheSharedCipher)
{
    for (uint32_t key : {0u, 6u, 0xDEADBEEFu}) {
        EXPECT_EQ(Encrypt(0x12345678u, key), hvn::cipher::WordEncrypt(0x12345678u, key));
        EXPECT_EQ(Decrypt(Encrypt(0x12345678u, key), key), 0x12345678u);
        EXPECT_EQ(DecryptByte(Encrypt(static_cast<unsigned char>(0xA5), key), key), 0xA5);
    }
    EXPECT_EQ(Encrypt(0u, 0u), 0x16197A19u);
    EXPECT_EQ(StringToULong("Corvan"), 0x0CFBCBDFu);
    EXPECT_EQ(StringToULong("12345"), hvn::cipher::KeyGen(L"12345"));
    // Buffers of 0 to 9 bytes at odd addresses.
    for (uint32_t length = 0; length <= 9; ++length) {
        std::vector<unsigned char> storage(length + 1);
        unsigned char* odd = storage.data() + 1;
        for (uint32_t i = 0; i < length; ++i)
            odd[i] = static_cast<unsigned char>(i * 29 + 1);
        const std::vector<unsigned char> original(odd, odd + length);
        Encrypt(odd, length, 0x1234567u);
        if (length == 1) {
            EXPECT_EQ(odd[0], Encrypt(original[0], 0x1234567u));
        }
        Decrypt(odd, length, 0x1234567u);
        EXPECT_EQ(std::vector<unsigned char>(odd, odd + length), original);
    }
}

TEST(MakerCipherTest, EveryWidthRoundTripsWithoutHighBits)
{
    std::mt19937_64 random(11);
    for (uint32_t width = 1; width <= 64; ++width) {
        const uint64_t mask = width == 64 ? ~0ull : (1ull << width) - 1;
        for (int i = 0; i < 200; ++i) {
            const uint64_t value = random(), key = i == 0 ? 0 : random();
            const uint64_t sealed = Encrypt(value, width, key);
            ASSERT_EQ(sealed & ~mask, 0u) << width;
            ASSERT_EQ(Decrypt(sealed, width, key), value & mask) << width;
        }
    }
    EXPECT_EQ(Encrypt(uint64_t{5}, 0u, uint64_t{1}), 5u);
}

TEST(MakerCipherTest, Block128)
{
    ulong128 plain{};
    for (int i = 0; i < 16; ++i)
        plain.bytes[i] = static_cast<unsigned char>(i * 17);
    const ulong128 sealed = Encrypt(plain);
    EXPECT_EQ(Decrypt(sealed), plain);
    ulong128 changed = plain;
    changed.SetWord(3, plain.Word(3) ^ 1u);
    const ulong128 other = Encrypt(changed);
    for (int w = 0; w < 4; ++w)
        EXPECT_NE(other.Word(w), sealed.Word(w)) << w;
}

} // namespace
