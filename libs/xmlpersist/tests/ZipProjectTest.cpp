/*
 * Checks the project container from both ends: MSAXWriter packs a document and its blobs into an
 * archive, MSAXReader parses it back, and MZipArchive opens or builds such files directly, so
 * entry order, reference text and failures can be tested separately. The ZipProject fixture
 * supplies one scratch folder for the containers and another for TEMP. ISAXPersist handlers
 * collect what the reader delivers, and the tests compare it with what was written. A writer has
 * to be closed before its file is read, since header.xml comes last in the archive.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ProjectModel.h"
#include "TestSupport.h"
#include "platform/win/files/Paths.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"
#include "xmlpersist/zip/MZipArchive.h"
#include "xmlpersist/SAXError.h"
#include "xmlpersist/SAXUtilities.h"

using testsupport::ReadAll;
using testsupport::ScratchFolder;
using testsupport::WriteAll;

namespace {

// TEMP belongs to the whole process, so it points at a scratch folder while a test runs and is
// removed afterwards. The temporary folders that MSAXWriter needs are then made there and not in
// the real temp folder.
class ZipProject : public ::testing::Test {
protected:
    void SetUp() override { setenv("TEMP", temp.Root().c_str(), 1); }
    void TearDown() override { unsetenv("TEMP"); }

    // Names come back in directory order, so tests can check the order of entries as well as their
    // presence.
    std::vector<std::string> EntryNames(const std::string& name)
    {
        MZipArchive zip;
        EXPECT_TRUE(zip.OpenArchiveRead(dir.WPath(name)));
        std::vector<std::string> names;
        for (const auto& info : zip.GetDirectory())
            names.push_back(info.name);
        return names;
    }

    // The document of a level-0 container.
    std::string Header(const std::string& name)
    {
        MZipArchive zip;
        EXPECT_TRUE(zip.OpenArchiveRead(dir.WPath(name)));
        EXPECT_TRUE(zip.ExtractFile("header.xml", dir.WPath("header.out")));
        return ReadAll(dir.Path("header.out"));
    }

    // A container whose header.xml is the given UTF-8 text, plus the given entries.
    void MakeContainer(const std::string& name, const std::string& header,
                       const std::vector<std::pair<std::string, std::string>>& entries, bool withHeader = true)
    {
        // ASSERT macros need a function returning void, and a failure leaves only this helper: the
        // calling test goes on. The entries are written in the given order with header.xml last,
        // as MSAXWriter does it.
        MZipArchive zip;
        ASSERT_TRUE(zip.OpenArchiveWrite(dir.WPath(name)));
        for (const auto& [entry, data] : entries) {
            MZipFile f = zip.FileOpenWrite(entry, 6);
            zip.FileWriteBuffer(f, reinterpret_cast<const unsigned char*>(data.data()), static_cast<unsigned>(data.size()));
            zip.FileCloseWrite(f);
        }
        if (withHeader) {
            MZipFile f = zip.FileOpenWrite("header.xml", 6);
            zip.FileWriteBuffer(f, reinterpret_cast<const unsigned char*>(header.data()), static_cast<unsigned>(header.size()));
            zip.FileCloseWrite(f);
        }
        ASSERT_TRUE(zip.CloseArchive());
    }

    ScratchFolder temp;
    ScratchFolder dir;
};

// Keeps one string per b element, so a test can compare a whole document's blobs with one list.
// Refused and untouched references get marker texts, which keeps the list in step with the
// elements.
struct BlobReader : ISAXPersist {
    std::vector<std::string> blobs;
    std::vector<bool> results;
    bool HandleTag(const std::wstring& tag, MSAXReader& r) override
    {
        if (tag != L"b")
            return true;
        // The pointer starts as a marker that is neither null nor a real blob, and it is not
        // dereferenced unless ReadValue succeeds. After a failure it tells two cases apart:
        // ReadValue set it to null, or left it alone.
        ISAXBlobRead* blob = reinterpret_cast<ISAXBlobRead*>(this);
        const bool ok = r.ReadValue(blob);
        results.push_back(ok);
        if (!ok) {
            blobs.push_back(blob == nullptr ? "<null>" : "<unchanged>");
            return true;
        }
        std::string bytes(static_cast<size_t>(blob->GetStream()->GetSize()), '\0');
        // Cutting the string to the count that ReadBuffer returns makes a short read visible as a
        // shorter blob, not as trailing zeros.
        bytes.resize(static_cast<size_t>(blob->GetStream()->ReadBuffer(bytes.data(), static_cast<int>(bytes.size()))));
        blobs.push_back(bytes);
        return true;
    }
};

} // namespace

// The tuple holds the container kind (true for KX), the encryption level and the XML encoding, in
// the order GetParam unpacks them.
class ZipProjectRoundTrip : public ZipProject, public ::testing::WithParamInterface<std::tuple<bool, int, int>> {};

TEST_P(ZipProjectRoundTrip, ObjectsAndBlobs)
{
    const auto [kx, level, encoding] = GetParam();
    auto parts = model::MakeParts(5);
    // Part 4 refers back to part 0, which is written before it, while part 0 is expected to refer
    // to part 1, which is written after it. Both directions of reference are covered this way.
    parts[4]->ref = parts[0].get();
    MSAXWriter w;
    w.SetXMLEncoding(static_cast<EXMLEncoding>(encoding));
    ASSERT_TRUE(w.Open(dir.WPath("p.corvan").c_str(), static_cast<ESAXEncryptionLevel>(level), SAX_COMPRESSION_DEFAULT, kx));
    for (const auto& p : parts)
        p->Write(w);
    ASSERT_TRUE(w.Close());
    // The first two bytes of the file tell the two container kinds apart.
    EXPECT_EQ(ReadAll(dir.Path("p.corvan")).substr(0, 2), kx ? "KX" : "PK");

    model::Root root;
    MSAXReader reader;
    reader.Parse(dir.WPath("p.corvan").c_str(), &root);
    ASSERT_EQ(root.parts.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(root.parts[i]->name, parts[i]->name);
        EXPECT_EQ(root.parts[i]->value, parts[i]->value);
        EXPECT_EQ(root.parts[i]->blobRead, parts[i]->hasBlob);
        if (parts[i]->hasBlob) {
            EXPECT_EQ(root.parts[i]->data, parts[i]->data) << i;
        }
    }
    EXPECT_EQ(root.parts[0]->ref, root.parts[1].get());
    EXPECT_EQ(root.parts[4]->ref, root.parts[0].get());
    EXPECT_EQ(reader.GetFileInfoEncryption(), level);
    std::wstring name;
    reader.GetFileInfoEncryption(name);
    // A name for the level is expected at every level, 0 included.
    EXPECT_FALSE(name.empty());
    EXPECT_EQ(reader.GetArchiveFileName(), L"");
}

// Two container kinds, four levels and two encodings give 2 * 4 * 2 = 16 runs.
INSTANTIATE_TEST_SUITE_P(Levels, ZipProjectRoundTrip,
                         ::testing::Combine(::testing::Bool(), ::testing::Values(0, 1, 2, 3),
                                            ::testing::Values(0, 1)));

TEST_F(ZipProject, EntriesAndReferences)
{
    MSAXWriter w;
    w.SetXMLEncoding(XML_ENCODING_UTF8);
    // A short root tag and an empty namespace name keep the document small enough to compare as
    // one exact string below.
    w.SetProjectTag(L"P");
    w.SetProjectNamespaceName(L"");
    ASSERT_TRUE(w.Open(dir.WPath("e.corvan").c_str(), SAX_ENCRYPTION_NONE, SAX_COMPRESSION_DEFAULT, false));
    const std::string first(1536, 'a');
    ISAXBlobWrite* blob = w.GetBlob();
    blob->GetStream()->WriteBuffer(first.data(), 1536);
    EXPECT_TRUE(w.WriteValue(L"b", blob));
    for (int i = 0; i < 2; ++i) {
        // Asking for the entry that is still being written continues it. The first pass writes 10
        // bytes at offset 0 and the second 3 bytes at offset 10, giving the references "0 10
        // shared" and "10 3 shared".
        blob = w.GetBlob("shared");
        ASSERT_NE(blob, nullptr);
        blob->GetStream()->WriteBuffer(i ? "xyz" : "0123456789", i ? 3 : 10);
        EXPECT_TRUE(w.WriteValue(L"b", blob));
    }
    // The automatic number follows the count of entries, not of calls or of unnamed blobs:
    // blob_0001 and shared came first, so this one becomes blob_0003 although it is the fourth
    // GetBlob call. An empty blob still gets its entry and its reference.
    blob = w.GetBlob();
    blob->GetStream()->WriteBuffer("", 0);
    w.WriteValue(L"b", blob);
    EXPECT_EQ(w.GetBlob("blob_0001"), nullptr) << "an entry once left is not reopened";
    // Names are compared without regard to case, so this is the same entry as blob_0001.
    EXPECT_EQ(w.GetBlob("BLOB_0001"), nullptr);
    // The writer adds header.xml and blob_0000 itself, so callers cannot have those names. A name
    // with a blank is refused as well: the parts of a reference are separated by blanks, and only
    // "two" would be read back as the name.
    EXPECT_EQ(w.GetBlob("header.xml"), nullptr);
    EXPECT_EQ(w.GetBlob("blob_0000"), nullptr);
    EXPECT_EQ(w.GetBlob("two words"), nullptr);
    ASSERT_TRUE(w.Close());

    // The entries the writer adds itself follow the blobs, and the refused names have left no
    // entry behind.
    EXPECT_EQ(EntryNames("e.corvan"),
              (std::vector<std::string>{"blob_0001", "shared", "blob_0003", "blob_0000", "header.xml"}));
    EXPECT_EQ(Header("e.corvan"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\" ?><P><b>0 1536 blob_0001</b><b>0 10 shared</b>"
              "<b>10 3 shared</b><b>0 0 blob_0003</b></P>");

    BlobReader r;
    MSAXReader reader;
    reader.Parse(dir.WPath("e.corvan").c_str(), &r);
    EXPECT_EQ(r.blobs, (std::vector<std::string>{first, "0123456789", "xyz", ""}));
}

// Even with no value written, Close produces both of the writer's own entries. EntryNames also
// shows that MZipArchive opens a KX container directly.
TEST_F(ZipProject, DocumentWithoutBlobs)
{
    MSAXWriter w;
    ASSERT_TRUE(w.Open(dir.WPath("n.corvan").c_str(), SAX_ENCRYPTION_HVN32, SAX_COMPRESSION_9, true));
    ASSERT_TRUE(w.Close());
    EXPECT_EQ(EntryNames("n.corvan"), (std::vector<std::string>{"blob_0000", "header.xml"}));
}

// The entry holds 16 bytes. "12 4" ends exactly at 16 and is accepted, while "10 7" would end at
// 17 and is refused. "8 0" is a valid empty blob, and DATA finds the entry data. A missing name or
// a negative offset gives null, but an empty element leaves the caller's pointer as it was.
TEST_F(ZipProject, BlobReferencesOfHandWrittenContainers)
{
    const std::string data = "AAAABBBBCCCCDDDD";
    MakeContainer("h.corvan",
                  "<P><b>12 4 data</b><b>4 4 data</b><b>0 4 DATA</b><b>8 0 data</b><b>1 2</b><b></b>"
                  "<b>-1 2 data</b><b>10 7 data</b><b>0 99999 data</b></P>",
                  {{"data", data}});
    BlobReader r;
    MSAXReader reader;
    reader.Parse(dir.WPath("h.corvan").c_str(), &r);
    EXPECT_EQ(r.blobs, (std::vector<std::string>{"DDDD", "BBBB", "AAAA", "", "<null>", "<unchanged>", "<null>",
                                                 "<null>", "<null>"}));
    // This container has no blob_0000 entry, and that reads as not encrypted.
    EXPECT_EQ(reader.GetFileInfoEncryption(), SAX_ENCRYPTION_NONE);
}

TEST_F(ZipProject, BlobReferenceTextIsReadLikeNumbersAndAWord)
{
    // Blanks of any kind between the parts, a sign, trailing words; a number that does not
    // fit or is not one refuses the reference.
    const std::string data = "AAAABBBBCCCCDDDD";
    // 4294967300 is 2^32 + 4, so an offset cut to 32 bits would become 4 and wrongly deliver BBBB.
    // 2147483648 is one more than a signed 32-bit number can hold. In "- 4" the sign stands apart
    // from its digits, which makes it no number at all.
    MakeContainer("t.corvan",
                  "<P><b>\n 4\t4 data\r\n</b><b>+8 +4 data</b><b>12 4 data and more</b><b>4294967300 4 data</b>"
                  "<b>4x 4 data</b><b>- 4 4 data</b><b>0 2147483648 data</b></P>",
                  {{"data", data}});
    BlobReader r;
    MSAXReader reader;
    reader.Parse(dir.WPath("t.corvan").c_str(), &r);
    EXPECT_EQ(r.blobs,
              (std::vector<std::string>{"BBBB", "CCCC", "DDDD", "<null>", "<null>", "<null>", "<null>"}));
}

// One reader is used for all the containers, so a parse that throws must leave it fit for the next
// one.
TEST_F(ZipProject, ContainerFailures)
{
    MakeContainer("noheader.corvan", "", {{"blob_0001", "x"}}, false);
    MSAXReader reader;
    BlobReader r;
    // A try block instead of EXPECT_THROW, because the error's code is checked too.
    try {
        reader.Parse(dir.WPath("noheader.corvan").c_str(), &r);
        FAIL();
    } catch (const MSAXError::MNotAHvnProjectFile& e) {
        EXPECT_EQ(e.code, 527u);
    }
    // The length is passed because the bytes include zeros: a string made from the bare literal
    // would end at the first one.
    MakeContainer("unknown.corvan", "<P/>", {{"blob_0000", std::string("\x09\x00\x00\x00", 4)}});
    EXPECT_THROW(reader.Parse(dir.WPath("unknown.corvan").c_str(), &r), MSAXError::MDecryptUnknownLevel);
    MakeContainer("broken.corvan", "<P><b>", {});
    EXPECT_THROW(reader.Parse(dir.WPath("broken.corvan").c_str(), &r), MSAXError::MParse);

    // A reference to a missing entry surfaces as the zip error, outside the family.
    MakeContainer("missing.corvan", "<P><b>0 1 nowhere</b></P>", {});
    bool zipError = false;
    try {
        reader.Parse(dir.WPath("missing.corvan").c_str(), &r);
    } catch (const MSAXError::MGeneric&) {
        FAIL() << "caught as a persistence error";
    } catch (const MZipArchiveError::MFileNotFound& e) {
        zipError = true;
        EXPECT_EQ(e.name, L"nowhere");
    }
    EXPECT_TRUE(zipError);
}

TEST_F(ZipProject, DamagedHeaderIsDeflatingError)
{
    MSAXWriter w;
    ASSERT_TRUE(w.Open(dir.WPath("d.corvan").c_str(), SAX_ENCRYPTION_NONE, SAX_COMPRESSION_DEFAULT, false));
    // Many different numbers keep the compressed document long enough for the damage below to fall
    // inside it.
    for (int i = 0; i < 300; ++i)
        w.WriteValue(L"v", std::to_wstring(i * 7919));
    ASSERT_TRUE(w.Close());
    std::string bytes = ReadAll(dir.Path("d.corvan"));
    // The name header.xml occurs twice: before the entry's data and again in the central directory
    // at the end. Searching backwards from the first directory record finds the copy in front of
    // the data.
    const size_t header = bytes.rfind("header.xml", bytes.find(std::string("PK\x01\x02", 4)));
    // The name takes 10 bytes, so starting at 20 leaves it and the first bytes after it intact.
    // XOR with a nonzero value changes each of the 60 bytes.
    for (size_t i = header + 20; i < header + 80; ++i)
        bytes[i] = static_cast<char>(bytes[i] ^ 0xA5);
    WriteAll(dir.Path("d.corvan"), bytes);
    MSAXReader reader;
    BlobReader r;
    try {
        reader.Parse(dir.WPath("d.corvan").c_str(), &r);
        FAIL();
    } catch (const MSAXError::MDeflate& e) {
        EXPECT_EQ(e.detail, L"Error while decompressing");
    } catch (const MSAXError::MParse&) {
        // Damage that still inflates shows up as a document that does not parse.
    }
}

// The name is available to handlers while Parse runs and is empty again once it returns. The probe
// therefore has to copy it inside HandleTag.
TEST_F(ZipProject, ArchiveNameOnlyDuringParse)
{
    MakeContainer("a.corvan", "<P><x/></P>", {});
    struct NameProbe : ISAXPersist {
        std::wstring seen;
        bool HandleTag(const std::wstring&, MSAXReader& r) override
        {
            seen = r.GetArchiveFileName();
            return true;
        }
    } probe;
    MSAXReader reader;
    EXPECT_EQ(reader.GetArchiveFileName(), L"");
    // Before the first parse the level is -1, which differs from 0, the value for a file read
    // without encryption.
    EXPECT_EQ(reader.GetFileInfoEncryption(), -1);
    reader.Parse(dir.WPath("a.corvan").c_str(), &probe);
    EXPECT_EQ(probe.seen, dir.WPath("a.corvan"));
    EXPECT_EQ(reader.GetArchiveFileName(), L"");
}

// Open accepts a level it has no encryptor for, and the failure appears only in the result of
// Close. A caller that ignores that result is left with a file that does not read as a project.
TEST_F(ZipProject, CloseFailsWithoutEncryptor)
{
    MSAXWriter w;
    ASSERT_TRUE(w.Open(dir.WPath("x.corvan").c_str(), static_cast<ESAXEncryptionLevel>(42), SAX_COMPRESSION_DEFAULT,
                       false));
    EXPECT_FALSE(w.Close());
    MSAXReader reader;
    BlobReader r;
    EXPECT_THROW(reader.Parse(dir.WPath("x.corvan").c_str(), &r), MSAXError::MNotAHvnProjectFile);
}

// A target whose folder does not exist is reported by the return value, not by an exception.
TEST_F(ZipProject, OpenFailsOnBadPath)
{
    MSAXWriter w;
    EXPECT_FALSE(w.Open(dir.WPath("no/such/dir/x.corvan").c_str(), SAX_ENCRYPTION_NONE, SAX_COMPRESSION_DEFAULT, false));
}

// The order of preference is TEMP, TMP, TMPDIR and then /tmp. The variables are set from the
// weakest to the strongest, so each step must override those already set. A trailing slash is
// added where it is missing and not doubled where it is present.
TEST(TempFolders, WindowsTempDirectory)
{
    const char* saved[3] = {std::getenv("TEMP"), std::getenv("TMP"), std::getenv("TMPDIR")};
    // The values are copied because pointers from getenv may become invalid once the environment
    // changes. After this, saved is only tested for null.
    const std::string keep[3] = {saved[0] ? saved[0] : "", saved[1] ? saved[1] : "", saved[2] ? saved[2] : ""};
    unsetenv("TEMP");
    unsetenv("TMP");
    unsetenv("TMPDIR");
    EXPECT_EQ(HvnSAXUtilities::GetWindowsTempDirectory(), L"/tmp/");
    setenv("TMPDIR", "/var/tmp", 1);
    EXPECT_EQ(HvnSAXUtilities::GetWindowsTempDirectory(), L"/var/tmp/");
    setenv("TMP", "/tmp/b/", 1);
    EXPECT_EQ(HvnSAXUtilities::GetWindowsTempDirectory(), L"/tmp/b/");
    setenv("TEMP", "/tmp/a", 1);
    EXPECT_EQ(HvnSAXUtilities::GetWindowsTempDirectory(), L"/tmp/a/");
    const char* names[3] = {"TEMP", "TMP", "TMPDIR"};
    for (int i = 0; i < 3; ++i) {
        // A null pointer means the variable was not set, so one that was set but empty comes back
        // as empty and is not removed.
        if (saved[i])
            setenv(names[i], keep[i].c_str(), 1);
        else
            unsetenv(names[i]);
    }
}

TEST(TempFolders, PrivateAndExclusive)
{
    ScratchFolder temp;
    setenv("TEMP", temp.Root().c_str(), 1);
    {
        // Both objects are alive at the same time, so they cannot share a folder.
        HvnSAX::TempSAXDirectory a, b;
        ASSERT_TRUE(a.IsValid());
        ASSERT_TRUE(b.IsValid());
        EXPECT_NE(a.GetDirectory(), b.GetDirectory());
        struct stat st;
        ASSERT_EQ(stat(hvn::win::ToFsPath(a.GetDirectory()).c_str(), &st), 0);
        // Only the owner may read, write or enter the folder.
        EXPECT_EQ(st.st_mode & 0777, 0700u);

        // Another process takes yet another folder while these are held.
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        if (child == 0) {
            HvnSAX::TempSAXDirectory c;
            const std::string path = hvn::win::WideToUtf8(c.GetDirectory());
            (void)!write(fds[1], path.data(), path.size());
            // _exit skips destructors, so the child neither releases its copies of a and b nor
            // runs the test framework's exit code.
            _exit(0);
        }
        // The parent's copy of the write end must be closed before reading. Otherwise read would
        // wait forever if the child ended without writing.
        close(fds[1]);
        char buffer[512];
        const ssize_t got = read(fds[0], buffer, sizeof buffer);
        close(fds[0]);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_GT(got, 0);
        const std::wstring other = hvn::win::Utf8ToWide(std::string(buffer, static_cast<size_t>(got)));
        EXPECT_NE(other, a.GetDirectory());
        EXPECT_NE(other, b.GetDirectory());

        // A folder left behind by a crashed writer is emptied and reused.
        WriteAll(hvn::win::ToFsPath(a.GetDirectory()) + "stale", "x");
    }
    {
        // The earlier objects are gone by now. Whether this one gets a new folder or takes over
        // the one with the stale file, it must find it empty.
        HvnSAX::TempSAXDirectory again;
        ASSERT_TRUE(again.IsValid());
        EXPECT_TRUE(std::filesystem::is_empty(hvn::win::ToFsPath(again.GetDirectory())));
    }
    unsetenv("TEMP");
}

TEST(TempFolders, RefusesForeignOrLinkedBase)
{
    ScratchFolder temp, elsewhere;
    setenv("TEMP", temp.Root().c_str(), 1);
    // This has to be the very name TempSAXDirectory uses below TEMP, user id included, or the link
    // would not be met at all.
    const std::string base = temp.Path("hvn-sax-" + std::to_string(getuid()));
    ASSERT_EQ(symlink(elsewhere.Root().c_str(), base.c_str()), 0);
    HvnSAX::TempSAXDirectory linked;
    EXPECT_FALSE(linked.IsValid());
    MSAXWriter w;
    // The writer needs a temporary folder, so Open fails too, although the target path itself is
    // usable. The linked folder must stay empty, which shows that nothing was written through the
    // link.
    EXPECT_FALSE(w.Open(temp.WPath("x.corvan").c_str(), SAX_ENCRYPTION_NONE, SAX_COMPRESSION_DEFAULT, false));
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere.Root()));
    unsetenv("TEMP");
}

// Files written by this library earlier keep reading the same way.
TEST(PinnedFiles, ReadBack)
{
    // Besides the two container kinds there is a plain XML file, which goes through the same Parse
    // call and reports level 0.
    const struct {
        const char* file;
        int level;
    } cases[] = {{"project-kx-level1.corvan", 1}, {"project-pk-level0.corvan", 0}, {"project-plain.xml", 0}};
    for (const auto& c : cases) {
        model::Root root;
        MSAXReader reader;
        // CORVAN_TEST_DATA must be a string literal, because it is joined to "/" by the compiler.
        reader.Parse(hvn::win::Utf8ToWide(std::string(CORVAN_TEST_DATA "/") + c.file).c_str(), &root);
        ASSERT_EQ(root.parts.size(), 1u) << c.file;
        EXPECT_EQ(root.parts[0]->name, L"caf\u00e9");
        EXPECT_EQ(root.parts[0]->data, "blob bytes 0123456789");
        // The only part refers to itself.
        EXPECT_EQ(root.parts[0]->ref, root.parts[0].get());
        EXPECT_EQ(root.parts[0]->value, 1.5);
        EXPECT_EQ(reader.GetFileInfoEncryption(), c.level) << c.file;
    }
}


TEST_F(ZipProject, LargeBlobsInUnevenPieces)
{
    std::string data(200000, '\0');
    // The low byte of i * 131 repeats every 256 bytes. Mixing in i >> 7, which changes every 128
    // bytes, breaks that cycle, so a block delivered from the wrong place is noticed.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>((i * 131) ^ (i >> 7));
    // The sizes include tiny pieces, one just below and one just above 16384, and pieces several
    // times that size.
    const int pieces[] = {1, 7, 16383, 16385, 40000, 3, 65536};
    MSAXWriter w;
    ASSERT_TRUE(w.Open(dir.WPath("big.corvan").c_str(), SAX_ENCRYPTION_HVN32_FIXED, SAX_COMPRESSION_1, false));
    // Both blobs go into one entry, so the second begins at an offset beyond 200000 and the reader
    // has to reach it there.
    for (int blobIndex = 0; blobIndex < 2; ++blobIndex) {
        ISAXBlobWrite* blob = w.GetBlob("shared");
        MSAXStreamBinaryOut* out = blob->GetStream();
        size_t at = 0;
        for (int k = 0; at < data.size(); ++k) {
            // The last piece is cut to what is left. One round of seven pieces writes 138315
            // bytes, four more bring it to 171091, and the next writes 28909 instead of 40000.
            const size_t n = std::min(data.size() - at, static_cast<size_t>(pieces[k % 7]));
            out->WriteBuffer(data.data() + at, static_cast<int>(n));
            at += n;
        }
        out->StartWritingBits();
        // 45 bits fill five bytes and five bits of a sixth. The numbers that follow read back
        // correctly only if writer and reader end the bit run at the same place.
        for (int i = 0; i < 45; ++i)
            out->WriteBit(i % 5 == 1);
        out->StopWritingBits();
        *out << 3.25 << static_cast<int16_t>(-7);
        w.WriteValue(L"b", blob);
    }
    ASSERT_TRUE(w.Close());

    struct Check : ISAXPersist {
        // A local struct cannot use the local variables of the function around it, so the expected
        // data comes in through a pointer.
        const std::string* expected = nullptr;
        int good = 0;
        bool HandleTag(const std::wstring& tag, MSAXReader& r) override
        {
            if (tag != L"b")
                return true;
            ISAXBlobRead* blob = nullptr;
            if (!r.ReadValue(blob))
                return false;
            MSAXStreamBinaryIn* in = blob->GetStream();
            std::string got(expected->size(), '\0');
            // These sizes differ from the written ones, so reads and writes do not share their
            // boundaries.
            const int pieces[] = {65536, 5, 16384, 1, 30001};
            size_t at = 0;
            for (int k = 0; at < got.size(); ++k) {
                const size_t n = std::min(got.size() - at, static_cast<size_t>(pieces[k % 5]));
                if (in->ReadBuffer(got.data() + at, static_cast<int>(n)) != static_cast<int>(n))
                    return false;
                at += n;
            }
            bool bits = true;
            in->StartReadingBits();
            for (int i = 0; i < 45; ++i)
                bits = bits && in->ReadBit() == (i % 5 == 1);
            in->StopReadingBits();
            double d = 0;
            int16_t s = 0;
            *in >> d >> s;
            if (got == *expected && bits && d == 3.25 && s == -7)
                ++good;
            return true;
        }
    } check;
    check.expected = &data;
    MSAXReader reader;
    reader.Parse(dir.WPath("big.corvan").c_str(), &check);
    // Failures inside the handler only leave the count lower, so this line is where they show.
    EXPECT_EQ(check.good, 2);
}
