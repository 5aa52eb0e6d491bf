/*
 * Checks that testing a container's password gives the same verdict as actually unpacking the
 * container. Each case is an image in memory, either packed or built by hand; it is written to a
 * file for CheckContainerPassword and then handed as bytes to UnpackPartContainer. The check must
 * also leave the file untouched and show a message only when it refuses.
 */
#include <fstream>
#include <iterator>

#include "DocumentFixture.h"
#include "common/WordCipher.h"
#include "document/parts/ContainerPasswordCheck.h"
#include "document/parts/PartContainer.h"
#include "visual/PartContainerImage.h"
#include "xmlpersist/zip/SAXEncryption.h"

using namespace doctest_support;
using hvn::win::Prompter;

namespace {

class ContainerPassword : public DocumentTest {
protected:
    std::wstring Put(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        return W(Stl(name, std::string(bytes.begin(), bytes.end())));
    }
    // Narrows the path character by character, which only works for ASCII paths.
    static std::string Read(const std::wstring& path)
    {
        std::ifstream in(std::string(path.begin(), path.end()), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
};

// Builds an eight-byte header, six signature characters and the bytes 2 and 1, followed by the
// given number of filler bytes. Six characters are read whatever the length, so the signature must
// have at least that many.
std::vector<uint8_t> Plain(const char* signature, size_t rest)
{
    std::vector<uint8_t> plain(signature, signature + 6);
    plain.push_back(2);
    plain.push_back(1);
    plain.insert(plain.end(), rest, 'x');
    return plain;
}

} // namespace

TEST_F(ContainerPassword, AgreesWithTheContainerReader)
{
    // Eight bytes, 4-7 enciphered (the packer leaves a file plain without a password).
    const auto enciphered = [](const char* signature, const char* password8) {
        std::vector<uint8_t> image = Plain(signature, 0);
        // Enciphering starts at offset 4, so "HVNC" stays readable while the last two letters and
        // the two bytes after them do not.
        hvn::cipher::EncryptData(image.data() + 4, 4, HvnCryptography::PDESKeyGen(password8));
        return image;
    };
    struct Case {
        std::vector<uint8_t> image;
        std::wstring password;
        bool accepted;
    } cases[] = {
        {vis::PackPartContainer(Plain("HVNCOM", 4), "pw"), L"pw", true},
        {vis::PackPartContainer(Plain("HVNCOM", 40), "pw"), L"PW", false},
        {vis::PackPartContainer(Plain("HVNCOM", 40), "Gr\xfc\xdf"
                                                     "e\x80"),
         L"Grüße€", true}, // Windows-1252
        {enciphered("HVNCOM", ""), L"", true},
        {enciphered("HVNCOM", ""), L"x", false},
        {enciphered("HVNCom", "pw"), L"pw", false}, // the letters' case counts
        {Plain("HVNCOM", 4), L"pw", true}, // not enciphered at all: any password opens it
        {Plain("HVNZIP", 0), L"", true},
        {{'H', 'V', 'N', 'C', 'O', 'M'}, L"pw", true}, // plain, shorter than the test reads
        {{'H', 'V', 'N', 'C', 'O'}, L"pw", false}, // enciphered, shorter than the test reads
        {Plain("MFILEP", 4), L"pw", false}, // not a container
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        const std::wstring path = Put("c" + std::to_string(n++) + ".cvx", c.image);
        const std::string before = Read(path);
        Prompter::ClearLog();
        EXPECT_EQ(CheckContainerPassword(c.password, path), c.accepted);
        EXPECT_EQ(Messages(), c.accepted ? std::vector<std::wstring>{} : std::vector<std::wstring>{Text(40019)});
        EXPECT_EQ(Read(path), before);
        // Unpacking gets a copy that it may change, so the case keeps its packed bytes.
        std::vector<uint8_t> image = c.image;
        // The reader may still find the contents damaged; the password is what must agree.
        const vis::ContainerUnpack read =
            vis::UnpackPartContainer(image, ContainerPasswordBytes(CString(c.password.c_str())), true);
        // Only these two results count as a refusal. Any other failure still means that the
        // password was accepted.
        EXPECT_EQ(read != vis::ContainerUnpack::WrongPassword && read != vis::ContainerUnpack::NotAContainer,
                  c.accepted);
    }
}

// Both files throw, but only the empty one also shows a message; a file that can't be opened is
// reported by the exception alone.
TEST_F(ContainerPassword, EmptyAndUnopenableFilesThrow)
{
    const std::wstring empty = Put("empty.cvx", {});
    EXPECT_THROW(CheckContainerPassword(L"pw", empty), FileIsBadException);
    EXPECT_EQ(Messages(), std::vector<std::wstring>{Text(34969)});

    Prompter::ClearLog();
    EXPECT_THROW(CheckContainerPassword(L"pw", W(folder.File("missing.cvx"))), FileNotOpenedException);
    EXPECT_TRUE(Messages().empty());
    // A copied exception must keep its text, since a throw may copy the object.
    const FileIsBadException bad;
    const FileIsBadException copy = bad;
    EXPECT_STREQ(copy.what(), bad.what());
}
