#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "ProjectModel.h"
#include "TestSupport.h"
#include "common/files/MFileName.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"
#include "xmlpersist/zip/MZipArchive.h"
#include "xmlpersist/SAXContainerUtilities.h"
#include "xmlpersist/SAXError.h"
#include "xmlpersist/SAXStreamBinary.h"
#include "xmlpersist/SAXUtilities.h"

using namespace HvnSAXUtilities;
using testsupport::ReadAll;
using testsupport::ScratchFolder;
using testsupport::WriteAll;

namespace {

void WriteZipProject(const std::wstring& path, ESAXEncryptionLevel level, const std::wstring& firstName = L"part0")
{
    auto parts = model::MakeParts(4);
    parts[0]->name = firstName;
    MSAXWriter writer;
    ASSERT_TRUE(writer.Open(path.c_str(), level, SAX_COMPRESSION_DEFAULT, false));
    for (const auto& p : parts)
        p->Write(writer);
    ASSERT_TRUE(writer.Close());
}

TEST(ContainerUtilities, IsValidTag)
{
    const std::pair<const wchar_t*, bool> cases[] = {
        {L"", false},    {L"1abc", false}, {L"-abc", false},  {L"a b", false}, {L"a<b", false},
        {L"a>", false},  {L"_x", true},    {L":x", true},     {L"abc12", true}, {L"a-1-b", true},
        {L"Z.\u00e9", true}, {L" a", false}, {L"\u00e9t\u00e9", false},
    };
    for (const auto& [tag, valid] : cases)
        EXPECT_EQ(IsValidTag(tag), valid) << hvn::win::WideToUtf8(tag);
}

TEST(ContainerUtilities, ExtractedHeaderReadsAsPlainXml)
{
    ScratchFolder dir;
    for (int level : {0, 1, 2}) {
        const std::wstring zip = dir.WPath("p" + std::to_string(level) + ".corvan");
        WriteZipProject(zip, static_cast<ESAXEncryptionLevel>(level));
        const std::wstring out = dir.WPath("h" + std::to_string(level) + ".xml");
        ASSERT_TRUE(ExtractXMLHeader(zip.c_str(), out.c_str()));
        MSAXReader reader;
        model::Root root;
        reader.Parse(out.c_str(), &root);
        ASSERT_EQ(root.parts.size(), 4u) << level;
        EXPECT_EQ(root.parts[3]->name, L"part3");
        EXPECT_EQ(root.parts[0]->ref, root.parts[1].get());
    }
}

// The reader's static of the same name, once the front end offers it.
template <class R = MSAXReader>
void ExtractThroughReader(const ScratchFolder& dir)
{
    if constexpr (requires { R::ExtractXMLHeader(L"", L""); }) {
        WriteZipProject(dir.WPath("r.corvan"), SAX_ENCRYPTION_HVN32);
        ASSERT_TRUE(R::ExtractXMLHeader(dir.WPath("r.corvan").c_str(), dir.WPath("r.xml").c_str()));
        ASSERT_TRUE(ExtractXMLHeader(dir.WPath("r.corvan").c_str(), dir.WPath("u.xml").c_str()));
        EXPECT_EQ(ReadAll(dir.Path("r.xml")), ReadAll(dir.Path("u.xml")));
    } else {
        GTEST_SKIP() << "MSAXReader::ExtractXMLHeader is not in the front end yet";
    }
}

TEST(ContainerUtilities, ReaderFrontEndExtracts)
{
    ScratchFolder dir;
    ExtractThroughReader(dir);
}

TEST(ContainerUtilities, ExtractWithoutHeaderCreatesNothing)
{
    ScratchFolder dir;
    {
        MZipArchive zip;
        ASSERT_TRUE(zip.OpenArchiveWrite(dir.WPath("nohead.zip")));
        MZipFile f = zip.FileOpenWrite("other", -1);
        zip.FileWriteBuffer(f, reinterpret_cast<const unsigned char*>("abc"), 3);
        zip.FileCloseWrite(f);
        zip.CloseArchive();
    }
    EXPECT_THROW(ExtractXMLHeader(dir.WPath("nohead.zip").c_str(), dir.WPath("out.xml").c_str()),
                 MSAXError::MNotAHvnProjectFile);
    EXPECT_FALSE(std::filesystem::exists(dir.Path("out.xml")));
    EXPECT_THROW(ExtractXMLHeader(dir.WPath("missing.zip").c_str(), dir.WPath("out.xml").c_str()),
                 MSAXError::MFileOpenRead);
    WriteZipProject(dir.WPath("p.corvan"), SAX_ENCRYPTION_HVN32);
    EXPECT_THROW(ExtractXMLHeader(dir.WPath("p.corvan").c_str(), dir.WPath("no/folder/out.xml").c_str()),
                 MSAXError::MFileOpenWrite);
}

TEST(ContainerUtilities, ReplaceHeaderKeepsLevelAndEntries)
{
    ScratchFolder dir;
    const std::wstring zip = dir.WPath("p.corvan");
    WriteZipProject(zip, SAX_ENCRYPTION_HVN32);
    ASSERT_GT(ReadAll(dir.Path("p.corvan")).size(), 1024u);
    // A new header: the same project written with another first name, taken out of a
    // second container.
    WriteZipProject(dir.WPath("q.corvan"), SAX_ENCRYPTION_NONE, L"renamed");
    ASSERT_TRUE(ExtractXMLHeader(dir.WPath("q.corvan").c_str(), dir.WPath("new.xml").c_str()));
    const std::string newHeader = ReadAll(dir.Path("new.xml"));

    ASSERT_TRUE(ReplaceHeaderFile(zip.c_str(), dir.WPath("new.xml").c_str()));
    EXPECT_FALSE(std::filesystem::exists(dir.Path("p.corvan.temp")));
    EXPECT_EQ(ReadAll(dir.Path("new.xml")), newHeader); // the source stays as it was

    MSAXReader reader;
    model::Root root;
    reader.Parse(zip.c_str(), &root);
    EXPECT_EQ(reader.GetFileInfoEncryption(), SAX_ENCRYPTION_HVN32);
    ASSERT_EQ(root.parts.size(), 4u);
    EXPECT_EQ(root.parts[0]->name, L"renamed");
    const auto expected = model::MakeParts(4);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(root.parts[i]->blobRead, expected[i]->hasBlob) << i;
        if (expected[i]->hasBlob) {
            EXPECT_EQ(root.parts[i]->data, expected[i]->data) << i;
        }
    }
}

TEST(ContainerUtilities, ReplaceHeaderFailureLeavesTheOriginal)
{
    ScratchFolder dir;
    const std::wstring zip = dir.WPath("p.corvan");
    WriteZipProject(zip, SAX_ENCRYPTION_HVN32);
    const std::string before = ReadAll(dir.Path("p.corvan"));
    EXPECT_THROW(ReplaceHeaderFile(zip.c_str(), dir.WPath("missing.xml").c_str()), MSAXError::MEncryptOpen);
    EXPECT_EQ(ReadAll(dir.Path("p.corvan")), before);
    EXPECT_FALSE(std::filesystem::exists(dir.Path("p.corvan.temp")));
    WriteAll(dir.Path("plain.txt"), "not a zip");
    EXPECT_FALSE(ReplaceHeaderFile(dir.WPath("plain.txt").c_str(), dir.WPath("missing.xml").c_str()));
    EXPECT_EQ(ReadAll(dir.Path("plain.txt")), "not a zip");
}

TEST(ContainerUtilities, CopiesBetweenFilesAndStreams)
{
    ScratchFolder dir;
    std::string data(2048, '\0');
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 5);
    WriteAll(dir.Path("in.bin"), data);
    {
        HvnSAX::MFileStreamBinaryIn in(dir.WPath("in.bin"));
        EXPECT_EQ(CopyStreamToFile(in, MFileName(dir.WPath("out.bin").c_str())), 2048);
    }
    EXPECT_EQ(ReadAll(dir.Path("out.bin")), data);
    {
        FILE* f = std::fopen(dir.Path("copy.bin").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        HvnSAX::MFileStreamBinaryOut out(f);
        EXPECT_EQ(CopyFileToStream(dir.WPath("in.bin"), out), 2048);
        EXPECT_EQ(CopyFileToStream(MFileName(dir.WPath("missing").c_str()), out), -1);
    }
    EXPECT_EQ(ReadAll(dir.Path("copy.bin")), data);
    HvnSAX::MFileStreamBinaryIn in(dir.WPath("in.bin"));
    EXPECT_EQ(CopyStreamToFile(in, dir.WPath("no/folder/x")), -1);
}

// A stream that stops taking bytes (a full disk, a failed blob) is a failure, not a
// shorter copy.
TEST(ContainerUtilities, CopyIntoAStreamThatDropsBytesFails)
{
    struct Stingy : MSAXStreamBinaryOut {
        int room;
        explicit Stingy(int r) : room(r) {}
        int WriteBuffer(const char*, int length) override
        {
            const int taken = std::min(room, length);
            room -= taken;
            return taken;
        }
        using MSAXStreamBinaryOut::WriteBuffer;
    };
    ScratchFolder dir;
    WriteAll(dir.Path("in.bin"), std::string(3000, 'a'));
    const struct {
        int room;
        int result;
    } cases[] = {{0, -2}, {1500, -2}, {3000, 3000}};
    for (const auto& c : cases) {
        Stingy out(c.room);
        EXPECT_EQ(CopyFileToStream(dir.WPath("in.bin"), out), c.result) << c.room;
    }
}

// A link in a copy's place leads nowhere: neither its target is read nor written.
TEST(ContainerUtilities, CopiesNeverFollowALinkInTheFilesPlace)
{
    ScratchFolder dir;
    WriteAll(dir.Path("in.bin"), std::string(100, 'a'));
    WriteAll(dir.Path("secret"), "kept");
    std::filesystem::create_symlink(dir.Path("secret"), dir.Path("link"));
    std::filesystem::create_directory(dir.Path("folder"));
    WriteAll(dir.Path("old.bin"), std::string(5000, 'x'));
    {
        FILE* f = std::fopen(dir.Path("copy.bin").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        HvnSAX::MFileStreamBinaryOut out(f);
        EXPECT_EQ(CopyFileToStream(dir.WPath("link"), out), -1);
        EXPECT_EQ(CopyFileToStream(dir.WPath("folder"), out), -1);
    }
    EXPECT_EQ(ReadAll(dir.Path("copy.bin")), "");
    const struct {
        const char* target;
        int result;
    } cases[] = {{"link", -1}, {"folder", -1}, {"old.bin", 100}};
    for (const auto& c : cases) {
        HvnSAX::MFileStreamBinaryIn in(dir.WPath("in.bin"));
        EXPECT_EQ(CopyStreamToFile(in, dir.WPath(c.target)), c.result) << c.target;
    }
    EXPECT_EQ(ReadAll(dir.Path("secret")), "kept");
    EXPECT_TRUE(std::filesystem::is_symlink(dir.Path("link")));
    // An older, longer file is replaced, not overwritten at its start.
    EXPECT_EQ(ReadAll(dir.Path("old.bin")), std::string(100, 'a'));
}

} // namespace

TEST(ContainerUtilities, DecimalTextIsThatOfTheStandardLibrary)
{
    for (const int64_t v : {int64_t(0), int64_t(7), int64_t(-7), int64_t(10), int64_t(-4294967296LL), INT64_MAX, INT64_MIN}) {
        std::wstring text = L"x";
        HvnSAX::AppendDecimal(text, v);
        EXPECT_EQ(text, L"x" + std::to_wstring(v));
    }
}
