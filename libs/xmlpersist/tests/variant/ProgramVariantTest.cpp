/*
 * Checks that names outside ASCII survive as archive entries and as blob names, and which temp
 * folder is chosen when TEMP names a missing one. The two archive tests write, close and then read
 * through a new object, so that nothing is taken from the writer's memory.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "../TestSupport.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"
#include "xmlpersist/zip/MZipArchive.h"
#include "xmlpersist/SAXStreamBinary.h"
#include "xmlpersist/SAXUtilities.h"

using testsupport::ReadAll;
using testsupport::ScratchFolder;
using testsupport::WriteAll;

TEST(ProgramVariant, Utf8EntryNames)
{
    ScratchFolder dir;
    WriteAll(dir.Path("src.txt"), "data");
    {
        MZipArchive zip;
        ASSERT_TRUE(zip.OpenArchiveWrite(dir.WPath("u.zip")));
        ASSERT_TRUE(zip.AddFile(dir.WPath("src.txt"), L"caf\u00e9\u4e2d.txt", 6));
        ASSERT_TRUE(zip.CloseArchive());
    }
    // The name is searched for in the raw file, where it must stand as UTF-8: C3 A9 for U+00E9 and
    // E4 B8 AD for U+4E2D.
    EXPECT_NE(ReadAll(dir.Path("u.zip")).find("caf\xC3\xA9\xE4\xB8\xAD.txt"), std::string::npos);
    MZipArchive zip;
    ASSERT_TRUE(zip.OpenArchiveRead(dir.WPath("u.zip")));
    std::filesystem::create_directory(dir.Path("x"));
    std::vector<std::wstring> out;
    ASSERT_TRUE(zip.ExtractFiles(out, dir.WPath("x"), true));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], dir.WPath("x/caf\xC3\xA9\xE4\xB8\xAD.txt")) << "a separator is always put in";
}

TEST(ProgramVariant, BlobEntryNamesRoundTrip)
{
    ScratchFolder dir;
    struct Root : ISAXPersist {
        std::string read;
        bool HandleTag(const std::wstring& tag, MSAXReader& r) override
        {
            if (tag != L"b")
                return true;
            ISAXBlobRead* blob = nullptr;
            if (!r.ReadValue(blob))
                return false;
            // The buffer needs its size before the read, since ReadBuffer writes straight into it.
            read.resize(3);
            blob->GetStream()->ReadBuffer(read.data(), 3);
            return true;
        }
    } root;
    MSAXWriter w;
    ASSERT_TRUE(w.Open(dir.WPath("p.corvan").c_str(), SAX_ENCRYPTION_HVN32, SAX_COMPRESSION_DEFAULT, true));
    // The blob name is passed as UTF-8 bytes. It travels through the document as part of the
    // reference and must lead back to the same entry.
    ISAXBlobWrite* blob = w.GetBlob("\xE4\xB8\xAD");
    ASSERT_NE(blob, nullptr);
    blob->GetStream()->WriteBuffer("abc", 3);
    w.WriteValue(L"b", blob);
    ASSERT_TRUE(w.Close());
    MSAXReader reader;
    reader.Parse(dir.WPath("p.corvan").c_str(), &root);
    EXPECT_EQ(root.read, "abc");
}

TEST(ProgramVariant, SystemTemporaryFolder)
{
    // TEMP is set but its folder does not exist, so it has to be passed over. TMPDIR is cleared so
    // that it cannot supply the answer.
    setenv("TEMP", "/nonexistent-temp", 1);
    unsetenv("TMPDIR");
    EXPECT_EQ(HvnSAXUtilities::GetWindowsTempDirectory(), L"/tmp/");
    unsetenv("TEMP");
}
