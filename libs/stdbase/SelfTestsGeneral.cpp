// Built-in tests: signals, small templates, checksums and the word cipher, text
// conversion and formatting, and the string provider.
#include <cstring>
#include <string>

#include "common/strings/CharacterSetConversions.h"
#include "common/WordCipher.h"
#include "platform/win/CodePage.h"
#include "platform/win/modules/Module.h"
#include "stdbase/BasicTemplates.h"
#include "stdbase/HvnCryptography.h"
#include "stdbase/ResourceStringProvider.h"
#include "stdbase/SelfTest.h"
#include "stdbase/fastsig.h"

SUITE(FastSignals)
{
    struct IncrementingSlot {
        int* counter;
        void operator()() const { ++*counter; }
    };

    struct IncrementingSlotWithReturn {
        int* counter;
        int operator()() const { return ++*counter; }
    };

    // Disconnects its own connection when called.
    struct Autodisconnecter {
        fastsig::connection* own;
        void operator()() const { own->disconnect(); }
    };

    struct AutodisconnecterWithReturn {
        fastsig::connection* own;
        int operator()() const
        {
            own->disconnect();
            return 0;
        }
    };

    HVN_TEST(General)
    {
        int incremented = 0;
        fastsig::signal<void()> sig;
        fastsig::connection c = sig.connect(IncrementingSlot{&incremented});
        CHECK_EQUAL(0, incremented);
        sig();
        CHECK_EQUAL(1, incremented);
        c.disconnect();
        sig();
        CHECK_EQUAL(1, incremented);
    }

    HVN_TEST(DisconnectItself_void)
    {
        int n = 0;
        fastsig::signal<void()> sig;
        fastsig::connection self;
        self = sig.connect(Autodisconnecter{&self});
        sig.connect(IncrementingSlot{&n});
        sig();
        CHECK_EQUAL(1, n);
    }

    HVN_TEST(DisconnectItself_typed)
    {
        int n = 0;
        fastsig::signal<int()> sig;
        fastsig::connection self;
        self = sig.connect(AutodisconnecterWithReturn{&self});
        sig.connect(IncrementingSlotWithReturn{&n});
        sig();
        CHECK_EQUAL(1, n);
    }
}

SUITE(BasicTemplates)
{
    HVN_TEST(CountOfTemplate) {}

    HVN_TEST(TraceOutput) {}

    HVN_TEST(BasicStrings)
    {
        const char text[] = "Harrowgrove";
        const std::wstring wide(text, text + CountOf(text));
        CHECK_EQUAL(CountOf(text), wide.length());
        CHECK(wide.c_str()[12] == L'\0');
    }

    HVN_TEST(ColorConversion)
    {
        CHECK_EQUAL(0, FloatColor::FloatToByte(0.0f));
        CHECK_EQUAL(255, FloatColor::FloatToByte(1.0f));
    }
}

SUITE(Cryptography)
{
    HVN_TEST(CRCCalculation)
    {
        const unsigned char first[12] = {0x56, 0x41, 0xA8, 0x68, 0xF2, 0x2F, 0x32, 0x07, 0x7D, 0xCA, 0x4F, 0x00};
        const unsigned char second[12] = {0xFD, 0xC7, 0x00, 0x8F, 0x35, 0x27, 0x11, 0xD0, 0x73, 0x19, 0xDD, 0x13};
        unsigned int crc32 = HvnCryptography::CalculateCRC32(first, 12, 0, 0xEDB88320u);
        unsigned short crc16 = HvnCryptography::CalculateCRC16(first, 12, 0, 0x1021);
        CHECK(crc32 == 0x941148B3u);
        CHECK(crc16 == 0x5901);
        crc32 = HvnCryptography::CalculateCRC32(second, 12, crc32, 0x45F3792Au);
        crc16 = HvnCryptography::CalculateCRC16(second, 12, crc16, 0x45F3);
        CHECK(crc32 == 0x39A1F3CFu);
        CHECK(crc16 == 0xE676);
    }

    // The expected values were computed once from the word cipher and are kept here, so
    // that a change of the cipher shows.
    HVN_TEST(PDESEncryptDataBuffer1)
    {
        const unsigned char init[16] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                                        0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
        const unsigned char expected[16] = {0x03, 0x37, 0xF3, 0x50, 0x7A, 0xB0, 0xB2, 0x4D,
                                            0x60, 0xC4, 0x34, 0x33, 0x35, 0x00, 0xC1, 0x09};
        unsigned char data[16];
        std::memcpy(data, init, 16);
        hvn::cipher::EncryptData(data, 16, 0x1F2E3D4Cu);
        CHECK(!std::memcmp(data, expected, 16));
        hvn::cipher::DecryptData(data, 16, 0x1F2E3D4Cu);
        CHECK(!std::memcmp(data, init, 16));
    }

    HVN_TEST(PDESEncryptDataBufer2)
    {
        const unsigned char init[8] = {0x48, 0x61, 0x72, 0x72, 0x6F, 0x77, 0x21, 0x00};
        const unsigned char expected[8] = {0xA2, 0xD4, 0xF0, 0xAA, 0xA3, 0xFF, 0x31, 0xEA};
        unsigned char data[8];
        std::memcpy(data, init, 8);
        hvn::cipher::EncryptData(data, 8, 0x00C0FFEEu);
        CHECK(!std::memcmp(data, expected, 8));
        hvn::cipher::DecryptData(data, 8, 0x00C0FFEEu);
        CHECK(!std::memcmp(data, init, 8));
    }

    HVN_TEST(PDESEncryptULong1)
    {
        const unsigned int init_value = 0x12345678u;
        const unsigned int enc_value = hvn::cipher::WordEncrypt(init_value, 0x0BADF00Du);
        CHECK_EQUAL(0xFC5C1B28u, enc_value);
        const unsigned int dec_value = hvn::cipher::WordDecrypt(enc_value, 0x0BADF00Du);
        CHECK(init_value == dec_value);
    }

    HVN_TEST(PDESEncryptULong2)
    {
        const unsigned int init_value = 0xFFFFFFFEu;
        const unsigned int enc_value = hvn::cipher::WordEncrypt(init_value, 0x80000001u);
        CHECK_EQUAL(0xCE16765Cu, enc_value);
        const unsigned int dec_value = hvn::cipher::WordDecrypt(enc_value, 0x80000001u);
        CHECK(init_value == dec_value);
    }

    HVN_TEST(PDESKeyGen1)
    {
        const unsigned int key1 = hvn::cipher::KeyGen("123456789");
        CHECK_EQUAL(0x5B5F0940u, key1);
        const unsigned int key2 = hvn::cipher::KeyGen(L"123456789");
        CHECK(key1 == key2);
    }

    HVN_TEST(PDESKeyGen2)
    {
        const unsigned int key1 = hvn::cipher::KeyGen("90210");
        CHECK_EQUAL(0x0689B193u, key1);
        const unsigned int key2 = hvn::cipher::KeyGen(L"90210");
        CHECK(key1 == key2);
    }

    const unsigned char kSha1Message[32] = {0xD9, 0x79, 0x68, 0x72, 0xAF, 0x2C, 0x47, 0x48, 0x9C, 0xEF, 0xC6,
                                            0x7A, 0x55, 0xDC, 0xDD, 0x27, 0xE5, 0x5E, 0xE3, 0x98, 0x23, 0x74,
                                            0x47, 0x20, 0xA4, 0x48, 0x8C, 0x46, 0x79, 0x4C, 0x35, 0xFC};
    const unsigned char kSha1Digest[20] = {0x1B, 0x08, 0x4A, 0xA9, 0x18, 0xF1, 0xE1, 0xEE, 0xA6, 0xCB,
                                           0x1D, 0x19, 0x95, 0xD5, 0x32, 0x49, 0xA3, 0xE2, 0xB6, 0xD2};

    HVN_TEST(SHA1Calc1)
    {
        const unsigned char* buf_check = kSha1Digest;
        unsigned char hash[20] = {};
        HvnCryptography::SHA1Calculator sha1;
        sha1.Update(kSha1Message, 32);
        sha1.Final();
        sha1.GetHash(hash);
        CHECK(!memcmp(hash, buf_check, 20));
    }

    HVN_TEST(SHA1Calc2)
    {
        const unsigned char* buf_check = kSha1Digest;
        unsigned char hash[20] = {};
        HvnCryptography::SHA1Calculator sha1;
        for (int i = 0; i < 16; ++i)
            sha1.Update(kSha1Message + 2 * i, 2);
        sha1.Final();
        sha1.GetHash(hash);
        CHECK(!memcmp(hash, buf_check, 20));
    }
}

HVN_TEST(ConvertAnsiToUnicode)
{
    CHECK(ConvertAnsiToUnicode("qqq") == L"qqq");
}

HVN_TEST(ConvertUnicodeToAnsi)
{
    CHECK_EQUAL(std::string("qqq"), ConvertUnicodeToAnsi(L"qqq"));
}

HVN_TEST(FormatString_PureString)
{
    CHECK(FormatString(L"qqq") == L"qqq");
}

HVN_TEST(FormatString_WithArguments)
{
    CHECK(FormatString(L"qqq %d %f %s", 12, 10.5, L"aaa") == L"qqq 12 10.500000 aaa");
}

SUITE(StringResources)
{
    const unsigned int IDS_2SR_X = 25;

    class DummyProvider : public ResoureStringProviderBase {
    public:
        bool Load(std::wstring& text, unsigned int) override
        {
            text = L"XXX";
            return true;
        }
    };

    HVN_TEST(DummyProviderInstallation)
    {
        std::wstring buffer;
        CHECK(!HvnLoadString(buffer, 1));
        DummyProvider dummy_provider;
        ResoureStringProviderBase* p_old_provider = SetResourceStringProvider(&dummy_provider);
        CHECK(HvnLoadString(buffer, 1));
        CHECK(buffer == L"XXX");
        CHECK_EQUAL(static_cast<ResoureStringProviderBase*>(&dummy_provider),
                    SetResourceStringProvider(p_old_provider));
        buffer.clear();
        CHECK(!HvnLoadString(buffer, 1));
    }

    // Passes when the host has installed the resource library's provider. The library is
    // named by its full path in the program folder, never searched for.
    HVN_TEST(HvnResStringProviderInstallation)
    {
        const std::wstring path = hvn::win::Utf8ToWide(hvn::win::ProgramFolder()) + L"/HvnResString.dll";
        HMODULE hvn_res_string = LoadLibraryW(path.c_str());
        CHECK_VERIFY(hvn_res_string);
        std::wstring buffer;
        CHECK(HvnLoadString(buffer, IDS_2SR_X));
        CHECK(buffer == L"X");
        if (hvn_res_string)
            CHECK_VERIFY(FreeLibrary(hvn_res_string));
    }
}
