/*
 * Writes zip archives with MZipArchive, then checks them by raw bytes, by reading them back and,
 * where installed, with the unzip tool. WriteEntry and ReadEntry carry one entry through open,
 * transfer and close, and U16 and U32 pick header fields out of the file's bytes. An archive
 * object is opened either for writing or for reading, and a written one must be closed before its
 * file is complete. Later tests damage good archives on purpose, share a cache between archives,
 * and compare the compression of a large entry across processes.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <iterator>
#include <memory>
#include <utility>
#include <vector>

#include "TestSupport.h"
#include "xmlpersist/zip/MZipArchive.h"

using testsupport::ReadAll;
using testsupport::ScratchFolder;
using testsupport::WriteAll;

namespace {
// Zip fields are stored low byte first. The casts matter where char is signed: a byte such as FF
// would otherwise widen to -1 and set every upper bit. The caller must make sure that both bytes
// lie inside the string.
uint16_t U16(const std::string& s, size_t at)
{
    return static_cast<uint16_t>(static_cast<unsigned char>(s[at]) | (static_cast<unsigned char>(s[at + 1]) << 8));
}
// The bytes 78 56 34 12 give 0x5678 | 0x1234 << 16 = 0x12345678. Widening before the shift keeps
// the high half out of a sign bit.
uint32_t U32(const std::string& s, size_t at)
{
    return U16(s, at) | (static_cast<uint32_t>(U16(s, at + 2)) << 16);
}

// Empty data makes no write call at all, so an entry that is opened and closed at once is covered
// too. Closing must also clear the handle.
void WriteEntry(MZipArchive& zip, const std::string& name, const std::string& data, int level)
{
    MZipFile f = zip.FileOpenWrite(name, level);
    if (!data.empty())
        zip.FileWriteBuffer(f, reinterpret_cast<const unsigned char*>(data.data()), static_cast<unsigned>(data.size()));
    EXPECT_TRUE(zip.FileCloseWrite(f));
    EXPECT_EQ(f.handle, nullptr);
}

// The buffer is smaller than most entries and of an odd size, so reads do not line up with blocks.
// The loop stops on zero and on a negative result alike; the end-of-file check afterwards tells a
// complete entry from one that broke off. Exceptions from opening or reading pass to the caller.
std::string ReadEntry(MZipArchive& zip, const std::string& name)
{
    MZipFile f = zip.FileOpenRead(name);
    std::string out;
    unsigned char buffer[777];
    int got;
    while ((got = zip.FileExtractBuffer(f, buffer, sizeof buffer)) > 0)
        out.append(reinterpret_cast<char*>(buffer), static_cast<size_t>(got));
    EXPECT_TRUE(zip.FileIsEndOfFile(f));
    zip.FileCloseRead(f);
    return out;
}

// The same length gives the same text on every call, so tests build the expected content again
// instead of keeping it. The last line is cut to reach exactly n bytes.
std::string Text(size_t n)
{
    std::string s;
    for (size_t i = 0; s.size() < n; ++i)
        s += "line " + std::to_string(i % 97) + " of a text that repeats\n";
    s.resize(n);
    return s;
}
} // namespace

TEST(ZipArchive, AlternativeSignaturesInEveryRecord)
{
    ScratchFolder dir;
    {
        // With true, the records begin with KX in place of PK.
        MZipArchive zip(true);
        ASSERT_TRUE(zip.OpenArchiveWrite(dir.WPath("kx.zip")));
        WriteEntry(zip, "a.txt", Text(5000), 6);
        WriteEntry(zip, "b.bin", "raw", 0);
        ASSERT_TRUE(zip.CloseArchive());
    }
    const std::string bytes = ReadAll(dir.Path("kx.zip"));
    EXPECT_EQ(bytes.find("PK"), std::string::npos);
    size_t locals = 0, centrals = 0, ends = 0;
    // The step past each hit is needed, or find would return the same place forever. Only a KX
    // followed by a known record tag counts, so chance hits in packed data do no harm.
    for (size_t p = 0; (p = bytes.find("KX", p)) != std::string::npos; ++p) {
        const std::string tag = bytes.substr(p + 2, 2);
        locals += tag == "\x03\x04";
        centrals += tag == "\x01\x02";
        ends += tag == "\x05\x06";
    }
    EXPECT_EQ(locals, 2u);
    EXPECT_EQ(centrals, 2u);
    EXPECT_EQ(ends, 1u);

    // The reader is not told about the other signature and has to recognise it. The second lookup
    // also differs in case from the stored name.
    MZipArchive reader;
    ASSERT_TRUE(reader.OpenArchiveRead(dir.WPath("kx.zip")));
    EXPECT_EQ(reader.GetNumFiles(), 2u);
    EXPECT_EQ(ReadEntry(reader, "a.txt"), Text(5000));
    EXPECT_EQ(ReadEntry(reader, "B.BIN"), "raw");
}

TEST(ZipArchive, RecordFields)
{
    ScratchFolder dir;
    // Method 0 is stored and 8 is deflate. Bits 1 and 2 of the flags record the effort: 6 for the
    // fastest level, 4 for fast, 2 for the highest levels and 0 for normal, which includes the
    // default -1.
    const struct {
        int level;
        uint16_t flags;
        uint16_t method;
    } cases[] = {{0, 0, 0}, {1, 6, 8}, {2, 4, 8}, {5, 0, 8}, {-1, 0, 8}, {8, 2, 8}, {9, 2, 8}};
    for (const auto& c : cases) {
        {
            MZipArchive zip;
            ASSERT_TRUE(zip.OpenArchiveWrite(dir.WPath("f.zip")));
            WriteEntry(zip, "entry.txt", Text(3000), c.level);
            ASSERT_TRUE(zip.CloseArchive());
        }
        const std::string z = ReadAll(dir.Path("f.zip"));
        ASSERT_EQ(z.substr(0, 4), "PK\x03\x04");
        EXPECT_EQ(U16(z, 4), 20) << c.level;
        EXPECT_EQ(U16(z, 6), c.flags) << c.level;
        EXPECT_EQ(U16(z, 8), c.method) << c.level;
        EXPECT_EQ(U16(z, 10), 0) << "time";
        // A DOS date keeps the day in the low five bits and the month above them, so 0x0020 is
        // month 1, day 0 of the first year: the value for an entry without a time.
        EXPECT_EQ(U16(z, 12), 0x0020) << "date";
        EXPECT_EQ(U32(z, 22), 3000u);
        EXPECT_EQ(U16(z, 28), 0) << "no extra field";
        if (c.level == 0) {
            EXPECT_EQ(U32(z, 18), 3000u);
        }
        // The directory repeats the checksum and sizes of the local header, at offsets two higher:
        // 16 against 14, 20 against 18.
        const size_t central = z.find(std::string("PK\x01\x02", 4));
        ASSERT_NE(central, std::string::npos);
        EXPECT_EQ(U16(z, central + 4), 0) << "made by";
        EXPECT_EQ(U16(z, central + 6), 20);
        EXPECT_EQ(U32(z, central + 16), U32(z, 14)) << "crc";
        EXPECT_EQ(U32(z, central + 20), U32(z, 18));
        // The content is the same in every case, so the attribute follows the level and not the
        // data.
        EXPECT_EQ(U16(z, central + 36), c.level == 0 ? 0 : 1) << "text attribute";
        // The first entry's local header starts the file.
        EXPECT_EQ(U32(z, central + 42), 0u);
    }
}

TEST(ZipArchive, EmptyArchive)
{
    ScratchFolder dir;
    MZipArchive zip;
    // Closing reports failure when no archive is open.
    EXPECT_FALSE(zip.CloseArchive());
    ASSERT_TRUE(zip.OpenArchiveWrite(dir.WPath("e.zip")));
    ASSERT_TRUE(zip.CloseArchive());
    const std::string z = ReadAll(dir.Path("e.zip"));
    // The end record alone is a valid archive: 4 bytes of signature and 18 bytes whose counts,
    // sizes, offset and comment length are all zero.
    EXPECT_EQ(z, std::string("PK\x05\x06", 4) + std::string(18, '\0'));
    ASSERT_TRUE(zip.OpenArchiveRead(dir.WPath("e.zip")));
    EXPECT_EQ(zip.GetNumFiles(), 0u);
    std::vector<std::wstring> out;
    EXPECT_TRUE(zip.ExtractFiles(out, dir.WPath("x")));
    EXPECT_TRUE(out.empty());
    EXPECT_THROW(zip.FileOpenRead("x"), MZipArchiveError::MFileNotFound);
}

TEST(ZipArchive, LookupAndMissingEntries)
{
    ScratchFolder dir;
    MZipArchive zip;
    ASSERT_TRUE(zip.OpenArchiveWrite(dir.WPath("l.zip")));
    WriteEntry(zip, "header.xml", "h", 6);
    WriteEntry(zip, "Mixed_Case-9.txt", "m", 6);
    ASSERT_TRUE(zip.CloseArchive());
    ASSERT_TRUE(zip.OpenArchiveRead(dir.WPath("l.zip")));
    MZipArchive::MZipFileInfo info;
    // Letters match in either case, but other characters must be equal, so a hyphen does not find
    // an underscore. The explicit std::string and the unsigned literals select the lookup by name
    // or by index.
    EXPECT_TRUE(zip.GetFileInfo(std::string("HEADER.XML"), info));
    EXPECT_EQ(info.name, "header.xml");
    EXPECT_EQ(info.uncompressedSize, 1u);
    EXPECT_TRUE(zip.GetFileInfo(std::string("mixed_case-9.TXT"), info));
    EXPECT_FALSE(zip.GetFileInfo(std::string("mixed_case_9.txt"), info));
    // Indexes start at 0: with two entries 1 is the last, and 2 returns false instead of throwing.
    EXPECT_TRUE(zip.GetFileInfo(1u, info));
    EXPECT_FALSE(zip.GetFileInfo(2u, info));
    // A plain EXPECT_THROW could not look at the name the exception carries.
    try {
        zip.FileOpenRead("nothing.here");
        FAIL();
    } catch (const MZipArchiveError::MFileNotFound& e) {
        EXPECT_EQ(e.name, L"nothing.here");
    }
}

TEST(ZipArchive, AddFileNamesAndDates)
{
    ScratchFolder dir;
    WriteAll(dir.Path("src.txt"), Text(2000));
    // 100000 seconds after the Unix epoch is earlier than 1980, the first year a DOS date can
    // hold, so the entry must get the default date checked below.
    struct timespec old[2] = {{100000, 0}, {100000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, dir.Path("src.txt").c_str(), old, 0), 0);
    MZipArchive zip;
    EXPECT_FALSE(zip.AddFile(dir.WPath("src.txt"), L"x", 6));
    ASSERT_TRUE(zip.OpenArchiveWrite(dir.WPath("a.zip")));
    EXPECT_FALSE(zip.AddFile(dir.WPath("missing.txt"), L"x", 6));
    // The limit counts encoded bytes, not characters: 126 letters of two bytes make 252 and are
    // refused, while 125 make 250 and pass.
    EXPECT_FALSE(zip.AddFile(dir.WPath("src.txt"), std::wstring(126, L'\u00e9'), 6)); // 252 UTF-8 bytes
    EXPECT_TRUE(zip.AddFile(dir.WPath("src.txt"), std::wstring(125, L'\u00e9'), 6));
    EXPECT_TRUE(zip.AddFile(dir.WPath("src.txt"), L"old.txt", 0));
    ASSERT_TRUE(zip.CloseArchive());
    ASSERT_TRUE(zip.OpenArchiveRead(dir.WPath("a.zip")));
    // The refused calls must leave no entry behind.
    ASSERT_EQ(zip.GetNumFiles(), 2u);
    // In the directory each letter is the single byte E9, so the stored name is shorter than the
    // UTF-8 form the limit measures.
    EXPECT_EQ(zip.GetDirectory()[0].name, std::string(125, '\xE9'));
    const std::string z = ReadAll(dir.Path("a.zip"));
    // The name follows the 30 fixed bytes of its local header. The first hit is the local one
    // because the central directory comes after the entries.
    const size_t local = z.find("old.txt") - 30;
    EXPECT_EQ(U16(z, local + 10), 0);
    EXPECT_EQ(U16(z, local + 12), 0x0020);
    EXPECT_EQ(ReadEntry(zip, "old.txt"), Text(2000));
}

TEST(ZipArchive, ExtractFiles)
{
    ScratchFolder dir;
    MZipArchive zip;
    ASSERT_TRUE(zip.OpenArchiveWrite(dir.WPath("x.zip")));
    WriteEntry(zip, "one.txt", "1", 6);
    WriteEntry(zip, "two.txt", Text(100), 6);
    ASSERT_TRUE(zip.CloseArchive());
    ASSERT_TRUE(zip.OpenArchiveRead(dir.WPath("x.zip")));
    std::vector<std::wstring> out;
    // With true the target is a prefix glued to each name, giving pre_one.txt; without it the
    // target is a folder.
    ASSERT_TRUE(zip.ExtractFiles(out, dir.WPath("pre_"), true));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0], dir.WPath("pre_one.txt"));
    EXPECT_EQ(ReadAll(dir.Path("pre_two.txt")), Text(100));
    out.clear();
    ASSERT_TRUE(zip.ExtractFiles(out, dir.WPath("")));
    EXPECT_EQ(ReadAll(dir.Path("one.txt")), "1");
}

TEST(ZipArchive, ExtractFilesRefusesNamesLeavingTheFolder)
{
    ScratchFolder dir;
    std::filesystem::create_directory(dir.Path("out"));
    // The names cover a climb to the parent, absolute and rooted paths, a drive letter, and climbs
    // after a descent with either slash. The last one would resolve to x inside the folder but is
    // refused as well.
    for (const char* name : {"../evil.txt", "/abs.txt", "\\rooted.txt", "C:evil.txt", "a/../../evil.txt", "a\\..\\x"}) {
        MZipArchive zip;
        ASSERT_TRUE(zip.OpenArchiveWrite(dir.WPath("bad.zip")));
        WriteEntry(zip, "fine.txt", "ok", 6);
        WriteEntry(zip, name, "bad", 6);
        ASSERT_TRUE(zip.CloseArchive());
        ASSERT_TRUE(zip.OpenArchiveRead(dir.WPath("bad.zip")));
        std::vector<std::wstring> out;
        // The harmless entry comes first, yet it must not be extracted either: one bad name
        // refuses the whole archive, and the folder is still empty at the end.
        EXPECT_FALSE(zip.ExtractFiles(out, dir.WPath("out"))) << name;
        EXPECT_TRUE(out.empty());
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path("out")));
    EXPECT_FALSE(std::filesystem::exists(dir.Path("evil.txt")));
    // Two dots inside a longer name are no climb.
    EXPECT_TRUE(MZipArchive::IsSafeEntryPath(L"a/b..c/d.txt"));
}

TEST(ZipArchive, ReadsArchiveOfDebianZip)
{
    MZipArchive zip;
    ASSERT_TRUE(zip.OpenArchiveRead(hvn::win::Utf8ToWide(CORVAN_TEST_DATA "/debian.zip")));
    const auto& d = zip.GetDirectory();
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(d[0].name, "hello.txt");
    EXPECT_EQ(d[1].name, "big.txt");
    EXPECT_EQ(d[1].uncompressedSize, 66890u);
    // The packed size shows that the entry really is deflated, so the reads below inflate data
    // that another program compressed.
    EXPECT_LT(d[1].compressedSize, 10000u);
    EXPECT_EQ(ReadEntry(zip, "hello.txt"), "hello zip\n");
    EXPECT_EQ(ReadEntry(zip, "sub/inner.txt"), "nested");
    const std::string big = ReadEntry(zip, "big.txt");
    ASSERT_EQ(big.size(), 66890u);
    EXPECT_EQ(big.substr(0, 40), "line 0 of some repetitive text\nline 1 of");

    ScratchFolder dir;
    ASSERT_TRUE(zip.ExtractFile("big.txt", dir.WPath("big.txt")));
    EXPECT_EQ(ReadAll(dir.Path("big.txt")), big);
}

TEST(ZipArchive, UnicodePathExtraField)
{
    MZipArchive zip;
    ASSERT_TRUE(zip.OpenArchiveRead(hvn::win::Utf8ToWide(CORVAN_TEST_DATA "/unicode-path.zip")));
    const auto& d = zip.GetDirectory();
    ASSERT_EQ(d.size(), 2u);
    // The plain name stays as stored, and wideName comes from the entry's extra field. It is empty
    // for an entry without one; where it is present, extraction names the file by it.
    EXPECT_EQ(d[0].name, "cafe.txt");
    EXPECT_EQ(d[0].wideName, L"caf\u00e9.txt");
    EXPECT_EQ(d[1].wideName, L"");
    ScratchFolder dir;
    std::vector<std::wstring> out;
    ASSERT_TRUE(zip.ExtractFiles(out, dir.WPath("")));
    EXPECT_EQ(ReadAll(dir.Path("caf\xC3\xA9.txt")), "accent\n");
}

TEST(ZipArchive, OurArchivesPassUnzipTest)
{
    if (std::system("command -v unzip >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "unzip is not installed (tools/install-deps)";
    ScratchFolder dir;
    WriteAll(dir.Path("src.txt"), Text(70000));
    {
        MZipArchive zip;
        ASSERT_TRUE(zip.OpenArchiveWrite(dir.WPath("ok.zip")));
        WriteEntry(zip, "stored.bin", Text(1000), 0);
        WriteEntry(zip, "fast.txt", Text(50000), 1);
        WriteEntry(zip, "empty.txt", "", 6);
        ASSERT_TRUE(zip.AddFile(dir.WPath("src.txt"), L"added.txt", 9));
        ASSERT_TRUE(zip.AddFile(dir.WPath("src.txt"), L"secret.txt", 6, "pw"));
        ASSERT_TRUE(zip.CloseArchive());
    }
    // The option -t unpacks every entry in memory and compares its checksum, so exit status 0
    // covers the stored, deflated, empty and enciphered entries together.
    const std::string cmd = "unzip -tq -P pw '" + dir.Path("ok.zip") + "' >/dev/null 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    MZipArchive zip;
    ASSERT_TRUE(zip.OpenArchiveRead(dir.WPath("ok.zip")));
    ASSERT_TRUE(zip.ExtractFile("secret.txt", dir.WPath("secret.out"), "pw"));
    EXPECT_EQ(ReadAll(dir.Path("secret.out")), Text(70000));
    // The encryption header checks one byte of the key: one wrong password in 256 passes it and
    // only fails on the data, so either error is right, and nothing may be left behind.
    bool refused = false;
    try {
        zip.ExtractFile("secret.txt", dir.WPath("secret.bad"), "wrong");
    } catch (const MZipArchiveError::MFileNotFound&) {
        refused = true;
    } catch (const MZipArchiveError::MDeflate&) {
        refused = true;
    }
    EXPECT_TRUE(refused);
    EXPECT_FALSE(std::filesystem::exists(dir.Path("secret.bad")));
    // Without a password an enciphered entry is reported as not found, although it is in the
    // directory.
    EXPECT_THROW(zip.FileOpenRead("secret.txt"), MZipArchiveError::MFileNotFound);
}

TEST(ZipArchive, DamagedArchivesFailCleanly)
{
    ScratchFolder dir;
    {
        MZipArchive zip;
        ASSERT_TRUE(zip.OpenArchiveWrite(dir.WPath("d.zip")));
        WriteEntry(zip, "t.txt", Text(60000), 6);
        ASSERT_TRUE(zip.CloseArchive());
    }
    const std::string good = ReadAll(dir.Path("d.zip"));

    // Bytes in front of the archive (a stub) are allowed.
    WriteAll(dir.Path("stub.zip"), "#!stub\n" + good);
    MZipArchive stub;
    // The stored offsets do not count the 7 bytes in front, so the reader has to shift them to
    // find the records.
    ASSERT_TRUE(stub.OpenArchiveRead(dir.WPath("stub.zip")));
    EXPECT_EQ(ReadEntry(stub, "t.txt"), Text(60000));

    // Truncated: no end record left.
    WriteAll(dir.Path("cut.zip"), good.substr(0, good.size() / 2));
    MZipArchive cut;
    EXPECT_FALSE(cut.OpenArchiveRead(dir.WPath("cut.zip")));
    // Two bytes are fewer than the 22 of the smallest end record.
    WriteAll(dir.Path("tiny.zip"), "PK");
    EXPECT_FALSE(cut.OpenArchiveRead(dir.WPath("tiny.zip")));

    // Compressed data damaged: reading fails, it does not loop or crash.
    std::string bad = good;
    // The local header and the name take 30 + 5 = 35 bytes, so this range lies in the packed data.
    // The headers and the directory stay intact, which is why the archive still opens.
    for (size_t i = 60; i < 200; ++i)
        bad[i] = static_cast<char>(bad[i] ^ 0x5A);
    WriteAll(dir.Path("bad.zip"), bad);
    MZipArchive damaged;
    ASSERT_TRUE(damaged.OpenArchiveRead(dir.WPath("bad.zip")));
    EXPECT_THROW(ReadEntry(damaged, "t.txt"), MZipArchiveError::MDeflate);

    // A central directory that claims more than the file holds.
    std::string lying = good;
    const size_t end = lying.rfind(std::string("PK\x05\x06", 4));
    // Offset 12 of the end record holds the directory's size. Its low bytes become 0xFFFF, or
    // 65535, more than this small file has.
    lying[end + 12] = '\xFF';
    lying[end + 13] = '\xFF';
    WriteAll(dir.Path("lying.zip"), lying);
    EXPECT_FALSE(damaged.OpenArchiveRead(dir.WPath("lying.zip")));

    // Sizes in the central directory larger than the data.
    std::string sizes = good;
    const size_t central = sizes.find(std::string("PK\x01\x02", 4));
    // Offset 20 holds the packed size, now 0x0FFFFF = 1048575. The directory itself is still
    // readable, so the failure comes only when the entry is opened.
    sizes[central + 20] = '\xFF';
    sizes[central + 21] = '\xFF';
    sizes[central + 22] = '\x0F';
    WriteAll(dir.Path("sizes.zip"), sizes);
    ASSERT_TRUE(damaged.OpenArchiveRead(dir.WPath("sizes.zip")));
    EXPECT_THROW(damaged.FileOpenRead("t.txt"), MZipArchiveError::MFileNotFound);
}

TEST(ZipArchive, EntryCacheTakesUnchangedEntriesAgain)
{
    ScratchFolder dir;
    // The cache is shared by the archives of all rounds and outlives each of them.
    const auto cache = std::make_shared<MZipEntryCache>();
    const std::string changed = Text(300);
    struct Round {
        std::vector<std::pair<std::string, std::string>> entries;
        int bigLevel;
        // Expected counts for this round's archive alone, not running totals.
        size_t reused, deflated;
    };
    const std::string big = Text(400000);
    std::string smallAfter = changed;
    // Flipping one bit shows that equal name and length are not enough for reuse.
    smallAfter[150] ^= 1; // same length, other bytes
    // Round 1 reuses big and deflates the changed small and new. Round 2 deflates big again for
    // level 6. Round 3 reuses that one, but small was not written in round 2, so it is deflated
    // although its bytes are those of round 0.
    const Round rounds[] = {
        {{{"big", big}, {"small", changed}}, 1, 0, 2},
        {{{"big", big}, {"small", smallAfter}, {"new", Text(5000)}}, 1, 1, 2},
        // Another level is not what was kept; an entry no longer written is forgotten.
        {{{"big", big}}, 6, 0, 1},
        {{{"big", big}, {"small", changed}}, 6, 1, 1},
    };
    for (size_t r = 0; r < std::size(rounds); ++r) {
        SCOPED_TRACE(r);
        const Round& round = rounds[r];
        const std::string file = "round" + std::to_string(r) + ".zip";
        const std::wstring path = dir.WPath(file);
        {
            MZipArchive zip;
            zip.SetEntryCache(cache);
            ASSERT_TRUE(zip.OpenArchiveWrite(path));
            for (const auto& [name, data] : round.entries)
                WriteEntry(zip, name, data, name == "big" ? round.bigLevel : 1);
            // Stored and enciphered entries never go through the cache.
            WriteEntry(zip, "stored", Text(100), 0);
            WriteAll(dir.Path("secret.txt"), Text(700));
            ASSERT_TRUE(zip.AddFile(dir.WPath("secret.txt"), L"secret", 6, "pw"));
            ASSERT_TRUE(zip.CloseArchive());
        }
        EXPECT_EQ(cache->ReusedEntries(), round.reused);
        EXPECT_EQ(cache->DeflatedEntries(), round.deflated);
        MZipArchive zip;
        ASSERT_TRUE(zip.OpenArchiveRead(path));
        for (const auto& [name, data] : round.entries)
            EXPECT_EQ(ReadEntry(zip, name), data) << name;
        EXPECT_EQ(ReadEntry(zip, "stored"), Text(100));
        ASSERT_TRUE(zip.ExtractFile("secret", dir.WPath("secret.out"), "pw"));
        EXPECT_EQ(ReadAll(dir.Path("secret.out")), Text(700));
        // Checked inside the loop and without a skip, so the other checks still run where unzip is
        // absent.
        if (std::system("command -v unzip >/dev/null 2>&1") == 0) {
            const std::string cmd = "unzip -tq -P pw '" + dir.Path(file) + "' >/dev/null 2>&1";
            EXPECT_EQ(std::system(cmd.c_str()), 0);
        }
    }
}

// A large entry, as a big mesh in a project makes, is deflated in pieces on all cores: one
// ordinary deflate stream that zlib restores and the archive reads back in small buffers, the
// very bytes a child forked onto one thread writes, and about as small as one run makes it.
TEST(ZipArchive, LargeEntriesAreOneDeflateStreamOnAnyThreadCount)
{
    ScratchFolder dir;
    std::string noise(size_t(2) << 20, '\0');
    // A fixed seed and unsigned arithmetic that wraps give the same noise on every run.
    uint32_t x = 12345;
    for (char& c : noise) {
        x = x * 1664525u + 1013904223u;
        c = static_cast<char>((x >> 24) & 0x3F); // six bits a byte: compressible, never repeating
    }
    // About 4.9 million bytes, with repetitive text on both sides of the noise, so the packed
    // density changes along the entry.
    const std::string data = Text(size_t(3) << 19) + noise + Text(1234567);
    // The part sizes vary how the data arrives: in 75 calls, in 5 calls of an odd size, or in one
    // call, the last with a cache attached.
    const struct {
        int level;
        bool cached;
        size_t part;
    } cases[] = {{1, false, 65536}, {6, false, 1000003}, {-1, true, data.size()}};
    // Returns a verdict instead of asserting, because it also runs in the child, where a failed
    // assertion would not reach the parent's results.
    const auto write = [&](const std::wstring& path, int level, bool cached, size_t part) {
        MZipArchive zip;
        if (cached)
            zip.SetEntryCache(std::make_shared<MZipEntryCache>());
        if (!zip.OpenArchiveWrite(path))
            return false;
        MZipFile f = zip.FileOpenWrite("big", level);
        for (size_t at = 0; at < data.size(); at += part)
            zip.FileWriteBuffer(f, reinterpret_cast<const unsigned char*>(data.data()) + at,
                                static_cast<unsigned>(std::min(part, data.size() - at)));
        bool ok = zip.FileCloseWrite(f);
        MZipFile small = zip.FileOpenWrite("small", level);
        zip.FileWriteBuffer(small, reinterpret_cast<const unsigned char*>("tail"), 4);
        // The close stands before ok in the expression so that it runs even after an earlier
        // failure; CloseArchive below does the same.
        ok = zip.FileCloseWrite(small) && ok;
        return zip.CloseArchive() && ok;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        ASSERT_TRUE(write(dir.WPath("parent.zip"), c.level, c.cached, c.part));
        // Only the calling thread survives a fork. The parent has compressed once by now, so any
        // worker threads it started are missing in the child, which must still finish.
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        // _exit leaves without running the parent's exit handlers or flushing its copied output
        // buffers a second time.
        if (pid == 0) {
            ::alarm(60); // a compression that waits for threads that never come ends by the alarm
            ::_exit(write(dir.WPath("child.zip"), c.level, c.cached, c.part) ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        const std::string file = ReadAll(dir.Path("parent.zip"));
        // Compared as a bool so that a mismatch does not print megabytes.
        EXPECT_TRUE(file == ReadAll(dir.Path("child.zip")));

        MZipArchive zip;
        ASSERT_TRUE(zip.OpenArchiveRead(dir.WPath("parent.zip")));
        EXPECT_TRUE(ReadEntry(zip, "big") == data);
        EXPECT_EQ(ReadEntry(zip, "small"), "tail");

        // The first entry's deflated bytes, between a zlib header and the checksum of the
        // whole, are what zlib's own one-call inflate takes.
        ASSERT_GT(file.size(), 30u);
        const size_t packedSize = U32(file, 18);
        // The data starts after the fixed 30 bytes, the name and any extra field; for the name big
        // alone that is 33.
        const size_t start = 30 + U16(file, 26) + U16(file, 28);
        ASSERT_LE(start + packedSize, file.size());
        // These two bytes announce deflate with a 32 KB window; read as one number, 0x7801 is a
        // multiple of 31, as zlib requires.
        std::vector<unsigned char> wrapped{0x78, 0x01};
        wrapped.insert(wrapped.end(), file.begin() + static_cast<std::ptrdiff_t>(start),
                       file.begin() + static_cast<std::ptrdiff_t>(start + packedSize));
        const uLong adler = adler32(adler32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(data.data()),
                                    static_cast<uInt>(data.size()));
        // The zlib trailer wants the checksum high byte first, unlike the zip fields.
        for (int shift = 24; shift >= 0; shift -= 8)
            wrapped.push_back(static_cast<unsigned char>(adler >> shift));
        // The spare byte lets a result that is one byte too long show up in the comparison.
        std::string plain(data.size() + 1, '\0');
        uLongf length = static_cast<uLongf>(plain.size());
        ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(plain.data()), &length, wrapped.data(),
                             static_cast<uLong>(wrapped.size())),
                  Z_OK);
        plain.resize(length);
        EXPECT_TRUE(plain == data);

        // compressBound gives the worst case, so compress2 cannot run out of room.
        std::vector<unsigned char> once(compressBound(static_cast<uLong>(data.size())));
        uLongf onceLength = static_cast<uLongf>(once.size());
        ASSERT_EQ(compress2(once.data(), &onceLength, reinterpret_cast<const Bytef*>(data.data()),
                            static_cast<uLong>(data.size()), c.level),
                  Z_OK);
        // Splitting the work may cost a tenth plus 1024 bytes: if one run needs 2000000, up to
        // 2201023 pass.
        EXPECT_LT(packedSize, onceLength + onceLength / 10 + 1024);
    }
}
