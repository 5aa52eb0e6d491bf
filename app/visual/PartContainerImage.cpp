#include "visual/PartContainerImage.h"

#include <cstring>
#include <memory>

#include "common/files/MFile.h"
#include "common/WordCipher.h"
#include "xmlpersist/zip/SAXCompression.h"
#include "xmlpersist/zip/SAXEncryption.h"

namespace vis {

namespace {

bool StartsWith(const uint8_t* data, size_t size, const char* text)
{
    const size_t n = std::strlen(text);
    return size >= n && std::memcmp(data, text, n) == 0;
}

bool StartsWith(const std::vector<uint8_t>& image, const char* text)
{
    return StartsWith(image.data(), image.size(), text);
}

bool IsPlain(const uint8_t* data, size_t size)
{
    return StartsWith(data, size, "HVNCOM") || StartsWith(data, size, "HVNZIP");
}

bool IsPlain(const std::vector<uint8_t>& image)
{
    return IsPlain(image.data(), image.size());
}

} // namespace

bool HasContainerSignature(const std::vector<uint8_t>& image)
{
    return StartsWith(image, "HVNC") || StartsWith(image, "HVNZ");
}

bool IsPlainContainer(const std::vector<uint8_t>& image)
{
    return IsPlain(image);
}

bool OpenContainerHead(uint8_t* head, size_t size, const std::string& password8)
{
    if (IsPlain(head, size))
        return true;
    if (size < 8)
        return false;
    hvn::cipher::DecryptData(head + 4, 4, HvnCryptography::PDESKeyGen(password8.c_str()));
    return IsPlain(head, size);
}

ContainerUnpack UnpackPartContainer(std::vector<uint8_t>& image, const std::string& password8, bool tryEmpty)
{
    if (!HasContainerSignature(image))
        return ContainerUnpack::NotAContainer;
    if (!IsPlain(image)) {
        if (password8.empty() && !tryEmpty)
            return ContainerUnpack::NeedsPassword;
        if (!OpenContainerHead(image.data(), image.size(), password8))
            return ContainerUnpack::WrongPassword;
        // Bytes 4-7 and 8 onwards are two runs; the word cipher makes them one.
        if (image.size() > 8)
            hvn::cipher::DecryptData(image.data() + 8, uint32_t(image.size() - 8),
                                     HvnCryptography::PDESKeyGen(password8.c_str()));
    }
    if (StartsWith(image, "HVNZIP")) {
        if (image.size() < 9 || (image[8] != 0 && image[8] != 1))
            return ContainerUnpack::Corrupt;
        unsigned char* out = nullptr;
        unsigned long outLength = 0;
        const bool inflated =
            Decompress(out, outLength, image.data() + 8, static_cast<unsigned long>(image.size() - 8));
        std::unique_ptr<unsigned char[]> owned(out);
        if (!inflated)
            return ContainerUnpack::Corrupt;
        image.resize(8);
        image.insert(image.end(), out, out + outLength);
    }
    return ContainerUnpack::Ok;
}

std::vector<uint8_t> PackPartContainer(const std::vector<uint8_t>& plain, const std::string& password8)
{
    std::vector<uint8_t> image(plain.begin(), plain.begin() + std::min<ptrdiff_t>(8, ptrdiff_t(plain.size())));
    if (plain.size() > 8) {
        unsigned char* block = nullptr;
        unsigned long blockLength = 0;
        Compress(block, blockLength, plain.data() + 8, static_cast<unsigned long>(plain.size() - 8), 19);
        std::unique_ptr<unsigned char[]> owned(block);
        image.insert(image.end(), block, block + blockLength);
    }
    if (!password8.empty() && image.size() > 4)
        hvn::cipher::EncryptData(image.data() + 4, uint32_t(image.size() - 4),
                                 HvnCryptography::PDESKeyGen(password8.c_str()));
    return image;
}

bool SeekToContainerObjects(MFile& stream)
{
    char name[6];
    unsigned char version[2];
    int32_t skip = 0;
    if (!stream.SEEK(0, 0) || stream.READ(name, 6) != 6 || stream.READ(version, 2) != 2 || stream.READ(&skip, 1) != 1)
        return false;
    if (std::memcmp(name, "HVNCOM", 6) != 0 && std::memcmp(name, "HVNZIP", 6) != 0)
        return false;
    char next[6];
    unsigned char nextVersion[2];
    int32_t length = 0;
    if (stream.READ(next, 6) == 6 && stream.READ(nextVersion, 2) == 2 && stream.READ(&length, 1) == 1 &&
        std::memcmp(next, "MFILEP", 6) == 0 && length >= 0 && 24 + int64_t(length) <= stream.SIZE())
        return stream.SEEK(24 + int64_t(length), 0);
    return stream.SEEK(12, 0);
}

} // namespace vis
