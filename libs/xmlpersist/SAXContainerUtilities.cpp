#include "xmlpersist/SAXContainerUtilities.h"

#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <vector>

#include "common/files/MFileName.h"
#include "platform/win/files/NoFollow.h"
#include "platform/win/files/Paths.h"
#include "xmlpersist/zip/MZipArchive.h"
#include "xmlpersist/zip/SAXEncryption.h"
#include "xmlpersist/SAXError.h"
#include "xmlpersist/SAXStreamBinary.h"
#include "xmlpersist/SAXUtilities.h"

namespace HvnSAXUtilities {

namespace {

std::string Fs(const std::wstring& path)
{
    return hvn::win::ToFsPath(path);
}

bool SameEntryName(const std::string& a, const char* b)
{
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return i == a.size() && b[i] == '\0';
}

// Fills the buffer as far as the entry goes.
int ReadEntryBlock(MZipArchive& zip, MZipFile& file, unsigned char* buffer, int length)
{
    int got = 0;
    while (got < length) {
        const int n = zip.FileExtractBuffer(file, buffer + got, static_cast<unsigned int>(length - got));
        if (n <= 0)
            break;
        got += n;
    }
    return got;
}

struct FileCloser {
    void operator()(FILE* f) const
    {
        if (f)
            std::fclose(f);
    }
};
using File = std::unique_ptr<FILE, FileCloser>;

// A byte count past an int's range saturates: the copy itself is not limited.
int Count(int64_t total)
{
    return total > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(total);
}

// The new header, enciphered into the staging folder.
void EncipherInto(ISAXEncryptor& encryptor, const std::wstring& source, const std::wstring& target)
{
    File in(std::fopen(Fs(source).c_str(), "rb"));
    if (!in)
        throw MSAXError::MEncryptOpen(source);
    File out(std::fopen(Fs(target).c_str(), "wb"));
    if (!out)
        throw MSAXError::MEncryptOpen(target);
    unsigned char piece[1024];
    for (;;) {
        const size_t got = std::fread(piece, 1, sizeof piece, in.get());
        if (got > 0) {
            encryptor.EncryptBuffer(piece, static_cast<int>(got));
            if (std::fwrite(piece, 1, got, out.get()) != got)
                throw MSAXError::MEncryptOpen(target);
        }
        if (got < sizeof piece) {
            if (std::ferror(in.get()))
                throw MSAXError::MEncryptOpen(source);
            break;
        }
    }
    FILE* raw = out.release();
    if (std::fclose(raw) != 0)
        throw MSAXError::MEncryptOpen(target);
}

void CopyEntries(MZipArchive& from, MZipArchive& to)
{
    const MZipArchive::MDirectory directory = from.GetDirectory();
    std::vector<unsigned char> block(1024);
    for (const auto& info : directory) {
        if (SameEntryName(info.name, "header.xml") || SameEntryName(info.name, "blob_0000"))
            continue;
        MZipFile in = from.FileOpenRead(info.name);
        MZipFile out = to.FileOpenWrite(info.name, -1);
        for (;;) {
            const int got = ReadEntryBlock(from, in, block.data(), static_cast<int>(block.size()));
            if (got > 0)
                to.FileWriteBuffer(out, block.data(), static_cast<unsigned int>(got));
            if (got < static_cast<int>(block.size()))
                break;
        }
        from.FileCloseRead(in);
        if (!to.FileCloseWrite(out))
            throw MZipArchiveError::MInflate(HvnSAX::EntryNameToWide(info.name));
    }
}

} // namespace

bool IsValidTag(const std::wstring& tag)
{
    if (tag.empty())
        return false;
    const wchar_t first = tag[0];
    const bool letter = (first >= L'a' && first <= L'z') || (first >= L'A' && first <= L'Z');
    if (!letter && first != L'_' && first != L':')
        return false;
    return tag.find_first_of(L"<> ") == std::wstring::npos;
}

bool ExtractXMLHeader(const wchar_t* containerPath, const wchar_t* outputPath)
{
    const std::wstring container = containerPath ? containerPath : L"";
    const std::wstring output = outputPath ? outputPath : L"";
    MZipArchive zip;
    if (!zip.OpenArchiveRead(container))
        throw MSAXError::MFileOpenRead(container);
    std::unique_ptr<ISAXDecryptor> decryptor(CreateSAXDecryptorFromContainer(zip));
    MZipArchive::MZipFileInfo info;
    if (!zip.GetFileInfo(std::string("header.xml"), info))
        throw MSAXError::MNotAHvnProjectFile();
    MZipFile entry = zip.FileOpenRead("header.xml");
    File out(std::fopen(Fs(output).c_str(), "wb"));
    if (!out) {
        zip.FileCloseRead(entry);
        throw MSAXError::MFileOpenWrite(output);
    }
    try {
        unsigned char block[4096];
        for (;;) {
            const int got = ReadEntryBlock(zip, entry, block, static_cast<int>(sizeof block));
            decryptor->DecryptBuffer(block, got);
            if (got > 0 && std::fwrite(block, 1, static_cast<size_t>(got), out.get()) != static_cast<size_t>(got))
                throw MSAXError::MFileOpenWrite(output);
            if (got < static_cast<int>(sizeof block))
                break;
        }
        FILE* raw = out.release();
        if (std::fclose(raw) != 0)
            throw MSAXError::MFileOpenWrite(output);
    } catch (...) {
        out.reset();
        std::remove(Fs(output).c_str());
        zip.FileCloseRead(entry);
        throw;
    }
    zip.FileCloseRead(entry);
    zip.CloseArchive();
    return true;
}

bool ReplaceHeaderFile(const wchar_t* containerPath, const wchar_t* newHeaderPath)
{
    if (!containerPath || !newHeaderPath)
        return false;
    const std::wstring container = containerPath;
    const std::wstring temp = container + L".temp";
    MZipArchive old;
    if (!old.OpenArchiveRead(container))
        return false;
    std::unique_ptr<ISAXDecryptor> decryptor(CreateSAXDecryptorFromContainer(old));
    const ESAXEncryptionLevel level = decryptor->GetLevel();

    HvnSAX::TempSAXDirectory staging;
    if (!staging.IsValid())
        return false;
    const std::wstring stagedHeader = staging.GetDirectory() + L"header.xml";
    const std::wstring stagedDescriptor = staging.GetDirectory() + L"blob_0000";

    MZipArchive fresh(false);
    if (!fresh.OpenArchiveWrite(temp, false))
        return false;
    auto discard = [&]() {
        fresh.CloseArchive();
        std::remove(Fs(temp).c_str());
    };
    try {
        CopyEntries(old, fresh);
        std::unique_ptr<ISAXEncryptor> encryptor(CreateSAXEncryptor(level));
        if (!encryptor) {
            discard();
            return false;
        }
        EncipherInto(*encryptor, newHeaderPath, stagedHeader);
        if (!encryptor->WriteDescriptor(stagedDescriptor.c_str()))
            throw MSAXError::MInflate(container, stagedDescriptor);
        if (!fresh.AddFile(stagedDescriptor, L"blob_0000", -1))
            throw MSAXError::MInflate(container, stagedDescriptor);
        if (!fresh.AddFile(stagedHeader, L"header.xml", -1))
            throw MSAXError::MInflate(container, stagedHeader);
    } catch (...) {
        discard();
        throw;
    }
    old.CloseArchive();
    if (!fresh.CloseArchive()) {
        std::remove(Fs(temp).c_str());
        return false;
    }
    // One step: the original is either the old or the new container.
    if (std::rename(Fs(temp).c_str(), Fs(container).c_str()) != 0) {
        std::remove(Fs(temp).c_str());
        return false;
    }
    return true;
}

int CopyFileToStream(const std::wstring& path, MSAXStreamBinaryOut& stream)
{
    File f(hvn::win::OpenRegularFileNoFollow(Fs(path)));
    if (!f)
        return -1;
    char buffer[1024];
    int64_t total = 0;
    while (!std::ferror(f.get()) && !std::feof(f.get())) {
        const size_t got = std::fread(buffer, 1, sizeof buffer, f.get());
        if (got == 0)
            continue;
        if (stream.WriteBuffer(buffer, static_cast<int>(got)) != static_cast<int>(got))
            return -2;
        total += static_cast<int64_t>(got);
    }
    return Count(total);
}

int CopyFileToStream(const MFileName& path, MSAXStreamBinaryOut& stream)
{
    return CopyFileToStream(std::wstring(static_cast<const wchar_t*>(path)), stream);
}

int CopyStreamToFile(MSAXStreamBinaryIn& stream, const std::wstring& path)
{
    File f(hvn::win::CreateRegularFileNoFollow(Fs(path)));
    if (!f)
        return -1;
    char buffer[1024];
    int64_t total = 0;
    for (;;) {
        const int got = stream.ReadBuffer(buffer, static_cast<int>(sizeof buffer));
        if (got > 0) {
            if (std::fwrite(buffer, 1, static_cast<size_t>(got), f.get()) != static_cast<size_t>(got))
                break;
            total += got;
        }
        if (got < static_cast<int>(sizeof buffer))
            break;
    }
    // A file the disk did not take whole would pass for the stream's copy: it goes.
    const bool whole = !std::ferror(f.get());
    if (std::fclose(f.release()) != 0 || !whole) {
        std::remove(Fs(path).c_str());
        return -1;
    }
    return Count(total);
}

int CopyStreamToFile(MSAXStreamBinaryIn& stream, const MFileName& path)
{
    return CopyStreamToFile(stream, std::wstring(static_cast<const wchar_t*>(path)));
}

} // namespace HvnSAXUtilities
