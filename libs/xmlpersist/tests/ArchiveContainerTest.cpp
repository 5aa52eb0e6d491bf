/*
 * Tests the archive container by writing small archives to a scratch folder, reading them back and
 * comparing bytes, entries and exceptions. One test pins the whole byte layout of a one-entry
 * archive, and the damage tests reuse its offsets to change single fields. Each archive is written
 * through a CrcOutputStream and opened with verification on, so a deliberately changed file must
 * first get a matching trailer from Reseal; otherwise the checksum error would hide the one under
 * test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "xmlpersist/archive/ArchiveContainer.h"

using namespace HvnSax64Bit;
using testsupport::ReadAll;
using testsupport::ScratchFolder;
using testsupport::WriteAll;

namespace {

ByteVector Bytes(const std::string& s)
{
    return ByteVector(s.begin(), s.end());
}

// Drains an entry through a 1000-byte buffer, so longer entries take several reads. It stops at
// the first 0 and then expects the stream to report its end.
std::string ReadEntry(ArchiveReader& reader, const std::wstring& name)
{
    IInputStream& in = reader.GetBlob(name);
    std::string out;
    unsigned char b[1000];
    uint32_t n;
    while ((n = in.Read(ByteBuffer(b, sizeof b))) > 0)
        out.append(reinterpret_cast<char*>(b), n);
    EXPECT_TRUE(in.IsAtEnd());
    return out;
}

// Overwrites eight bytes in place, lowest first, so the string must already reach at + 8. The
// value 75 becomes 4B followed by seven zero bytes.
void PutLE64(std::string& s, size_t at, uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        s[at + static_cast<size_t>(i)] = static_cast<char>(v >> (8 * i));
}

// Rewrites the CRC trailer after a test changed a file on purpose.
void Reseal(const std::string& path, std::string bytes)
{
    // The last four bytes are dropped unseen, so callers must pass a string that still ends in a
    // trailer or in four filler bytes.
    bytes.resize(bytes.size() - 4);
    const uint32_t crc = ~CrcUpdate(kCrcInitial, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<char>(crc >> (8 * i)));
    WriteAll(path, bytes);
}

// The explicit length is needed because the bytes include a zero, which would end a plain C string
// early.
const std::string kIdentity("\xE0\x97\xE8\x5A\xE0\x11\x29\x0C\x02\x00\x9D\xB3\x1B\xC5\xD5\xA5", 16);

TEST(ArchiveContainer, IdentityExampleIsByteExact)
{
    ScratchFolder dir;
    {
        CrcOutputStream<OutputFileStream> sink(dir.WPath("a.arc").c_str());
        IdentityFilter c, e;
        FilterRepository repo;
        ArchiveWriter writer(sink, c, e, repo);
        writer.AddNextBlob(L"a").Write(ConstByteBuffer(Bytes("xyz")));
        writer.Close();
        // A second Close must add nothing; the exact file size checked below would show it.
        writer.Close();
        EXPECT_THROW(writer.AddNextBlob(L"b"), ArchiveClosedError);
        sink.Close();
    }
    const std::string f = ReadAll(dir.Path("a.arc"));
    // 11 name bytes, 16 identifier bytes and two descriptors of 8 + 16 make 75. Then come 3 data
    // bytes (78), the 34-byte table (112), two 8-byte offsets (128) and the 4-byte CRC (132).
    ASSERT_EQ(f.size(), 132u);
    std::string expected = "HARROWGROVE";
    expected += std::string("\x60\xDB\x90\x33\xE0\x11\x06\x09\x02\x00\x03\xB6\x1B\xC5\xD5\xA5", 16);
    const std::string len16("\x10\0\0\0\0\0\0\0", 8);
    expected += len16 + kIdentity + len16 + kIdentity;
    expected += "xyz";
    // 8 bytes for the entry count, 8 for the name length, 2 for the single UTF-16 unit and 8 each
    // for start and end: 34 in all.
    std::string toc(34, '\0');
    PutLE64(toc, 0, 1);
    PutLE64(toc, 8, 1);
    toc[16] = 'a';
    PutLE64(toc, 18, 75);
    // The entry's range is half open: "xyz" fills 75 to 77, and 78 is both its end and the start
    // of the table.
    PutLE64(toc, 26, 78);
    expected += toc;
    std::string tail(16, '\0');
    // The tail holds the start and the end of the table of contents.
    PutLE64(tail, 0, 78);
    PutLE64(tail, 8, 112);
    expected += tail;
    EXPECT_EQ(f.substr(0, 128), expected);
    const uint32_t crc = ~CrcUpdate(kCrcInitial, reinterpret_cast<const unsigned char*>(f.data()), 128);
    EXPECT_EQ(f.substr(128), std::string({static_cast<char>(crc), static_cast<char>(crc >> 8),
                                          static_cast<char>(crc >> 16), static_cast<char>(crc >> 24)}));

    CrcInputStream<InputFileStream> source(dir.WPath("a.arc"), true);
    FilterRepository repo;
    ArchiveReader reader(source, repo);
    ASSERT_EQ(reader.GetEntries().size(), 1u);
    EXPECT_EQ(ReadEntry(reader, L"a"), "xyz");
    // Entry names are matched case-sensitively.
    EXPECT_THROW(reader.GetBlob(L"A"), ArchiveReadError);
}

TEST(ArchiveContainer, ZlibEntriesAreStreamsOfTheirOwn)
{
    ScratchFolder dir;
    std::string big(100000, '\0');
    // The pattern repeats every 13 bytes, so it compresses well, while a lost or misplaced piece
    // would still show in the comparison.
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>((i * i) % 13);
    {
        CrcOutputStream<OutputFileStream> sink(dir.WPath("z.arc").c_str());
        GZipEncodingFilter c;
        IdentityFilter e;
        FilterRepository repo;
        ArchiveWriter writer(sink, c, e, repo);
        writer.AddNextBlob(L"first").Write(ConstByteBuffer(Bytes("hello")));
        IOutputStream& second = writer.AddNextBlob(L"second");
        // Two writes to one entry must come back as one continuous content, whatever the split.
        second.Write(ConstByteBuffer(Bytes(big.substr(0, 5000))));
        second.Write(ConstByteBuffer(Bytes(big.substr(5000))));
        // An empty name with no data is a legal entry.
        writer.AddNextBlob(L"");
        // Duplicate names are accepted when writing; the lookup further down must return the
        // earlier "hello", not this one.
        writer.AddNextBlob(L"first").Write(ConstByteBuffer(Bytes("shadowed")));
        writer.AddNextBlob(L"\U0001F600x").Write(ConstByteBuffer(Bytes("wide")));
        writer.Close();
        sink.Close();
    }
    const std::string f = ReadAll(dir.Path("z.arc"));
    CrcInputStream<InputFileStream> source(dir.WPath("z.arc"), true);
    FilterRepository repo;
    ArchiveReader reader(source, repo);
    const auto& entries = reader.GetEntries();
    ASSERT_EQ(entries.size(), 5u);
    // Behind the descriptors: the 8-byte lead-in, then the first entry.
    EXPECT_EQ(entries[0].start, 75u + 8u);
    // 0x78 is the usual first byte of a zlib stream with a 32 KiB window; a gzip file would start
    // with 0x1F.
    EXPECT_EQ(static_cast<unsigned char>(f[entries[0].start]), 0x78);
    // Entries lie back to back, the empty one included. Writing i + 1 < size avoids the unsigned
    // wrap that size() - 1 would have on an empty list.
    for (size_t i = 0; i + 1 < entries.size(); ++i)
        EXPECT_EQ(entries[i].end, entries[i + 1].start);
    EXPECT_EQ(entries[2].name, L"");
    EXPECT_EQ(entries[4].name, L"\U0001F600x");

    // Entries are read out of file order, and "second" is opened twice, so every GetBlob has to
    // start from fresh filter state.
    EXPECT_EQ(ReadEntry(reader, L"second"), big);
    EXPECT_EQ(ReadEntry(reader, L"first"), "hello");
    EXPECT_EQ(ReadEntry(reader, L""), "");
    EXPECT_EQ(ReadEntry(reader, L"\U0001F600x"), "wide");
    EXPECT_EQ(ReadEntry(reader, L"second").substr(0, 10), big.substr(0, 10));
}

TEST(ArchiveContainer, NamesAreUtf16Units)
{
    ScratchFolder dir;
    {
        CrcOutputStream<OutputFileStream> sink(dir.WPath("n.arc").c_str());
        IdentityFilter c, e;
        FilterRepository repo;
        ArchiveWriter writer(sink, c, e, repo);
        // There is no explicit Close here: locals are destroyed in reverse order, so the writer
        // goes before the sink and can still finish the archive ahead of the CRC.
        writer.AddNextBlob(L"\U0001F600x");
    }
    // A surrogate pair counts two units.
    EXPECT_NE(ReadAll(dir.Path("n.arc")).find(std::string("\x03\0\0\0\0\0\0\0\x3D\xD8\x00\xDE" "x", 13)),
              std::string::npos);
}

TEST(ArchiveContainer, EmptyArchive)
{
    ScratchFolder dir;
    {
        CrcOutputStream<OutputFileStream> sink(dir.WPath("e.arc").c_str());
        GZipEncodingFilter c;
        IdentityFilter e;
        FilterRepository repo;
        // Neither an entry nor a Close: destroying the writer alone must leave a readable archive.
        ArchiveWriter writer(sink, c, e, repo);
    }
    CrcInputStream<InputFileStream> source(dir.WPath("e.arc"), true);
    FilterRepository repo;
    ArchiveReader reader(source, repo);
    EXPECT_TRUE(reader.GetEntries().empty());
    EXPECT_THROW(reader.GetBlob(L"header.xml"), ArchiveReadError);
}

TEST(ArchiveContainer, IsArchive)
{
    // In-memory source whose pos reveals how many bytes the check consumed.
    struct Source : IInputStream {
        std::string data;
        size_t pos = 0;
        uint32_t Read(ByteBuffer b) override
        {
            const size_t n = std::min<size_t>(b.size(), data.size() - pos);
            if (n)
                std::memcpy(b.begin(), data.data() + pos, n);
            pos += n;
            return static_cast<uint32_t>(n);
        }
        bool IsAtEnd() const override { return pos == data.size(); }
    };
    // One byte too short, wrong case, wrong last letter, wrong first letter, and empty.
    for (const std::string& s : {std::string("HARROWGROV"), std::string("harrowgrove"), std::string("HARROWGROVX"),
                                 std::string("XARROWGROVE"), std::string()}) {
        Source src;
        src.data = s;
        EXPECT_FALSE(ArchiveReader::IsArchive(src)) << s;
    }
    Source ok;
    ok.data = "HARROWGROVE!";
    EXPECT_TRUE(ArchiveReader::IsArchive(ok));
    // Exactly the 11 signature bytes are taken; the "!" stays unread.
    EXPECT_EQ(ok.pos, 11u);
}

// Builds the 132-byte archive of the byte-exact test once per test. Its fields start at 11
// (identifier), 27 and 51 (descriptor lengths), 35 and 59 (descriptors), 75 (data), 78 (table) and
// 112 (tail).
class ArchiveDamage : public ::testing::Test {
protected:
    void SetUp() override
    {
        CrcOutputStream<OutputFileStream> sink(dir.WPath("good.arc").c_str());
        IdentityFilter c, e;
        FilterRepository repo;
        ArchiveWriter writer(sink, c, e, repo);
        writer.AddNextBlob(L"a").Write(ConstByteBuffer(Bytes("xyz")));
        writer.Close();
        sink.Close();
        good = ReadAll(dir.Path("good.arc"));
    }
    // Opens a changed copy (resealed, so only the change matters).
    void Open(std::string bytes)
    {
        Reseal(dir.Path("bad.arc"), std::move(bytes));
        CrcInputStream<InputFileStream> source(dir.WPath("bad.arc"), true);
        FilterRepository repo;
        ArchiveReader reader(source, repo);
        // Entries are read as well, so damage that only shows when a blob is opened also throws
        // from here.
        for (const auto& entry : reader.GetEntries())
            ReadEntry(reader, entry.name);
    }
    ScratchFolder dir;
    std::string good;
};

TEST_F(ArchiveDamage, HeaderAndDescriptors)
{
    std::string s = good;
    s[12] ^= 1; // kind
    EXPECT_THROW(Open(s), UnknownFormatError);
    s = good;
    s[0] = 'h';
    EXPECT_THROW(Open(s), UnknownFormatError);
    s = good;
    // Byte 4 of the little-endian length, so 16 becomes 2^32 + 16. A reader that kept only the low
    // 32 bits would see a valid 16.
    s[27 + 4] = 1; // compression descriptor length with a high half
    EXPECT_THROW(Open(s), ArchiveReadError);
    s = good;
    PutLE64(s, 27, 0xFFFFFFF); // longer than the file
    EXPECT_THROW(Open(s), ArchiveReadError);
    s = good;
    s[35] ^= 1;
    EXPECT_THROW(Open(s), UnknownArchiveCompressionMethod);
    s = good;
    s[59] ^= 1;
    EXPECT_THROW(Open(s), UnknownArchiveEncryptionMethod);
    // Cuts the file inside the 16-byte identifier, 9 bytes into it. The four zeros are filler that
    // Reseal removes again, so all 20 kept bytes survive.
    EXPECT_THROW(Open(good.substr(0, 20) + std::string(4, '\0')), UnknownFormatError);
}

TEST_F(ArchiveDamage, TableOfContents)
{
    // Pairs of file offset and new 64-bit value. The table has the count at 78, the name length at
    // 86, the name at 94, start at 96 and end at 104; the tail holds T0 at 112 and T1 at 120.
    const std::vector<std::pair<size_t, uint64_t>> changes = {
        {78, uint64_t(1) << 32},   // N with a high half
        {78, 2},                   // more entries than the table holds
        {78, 0x7FFFFFFF},          // N far beyond the table's size
        {86, 0xFFFFFFFF},          // a name length beyond the table's size
        {96, 79},                  // start after end
        {104, 79},                 // end past the table of contents
        {112, 10},                 // T0 inside the header
        {112, 113},                // T0 after T1
        {120, 200},                // T1 past the end
    };
    for (const auto& [at, value] : changes) {
        // Each change starts from a fresh copy, so exactly one field is wrong at a time.
        std::string s = good;
        PutLE64(s, at, value);
        EXPECT_THROW(Open(s), ArchiveReadError) << at << " " << value;
    }
    std::string s = good;
    // The 26 bytes of the old entry stay in the table behind the count, and the reader must
    // tolerate them.
    PutLE64(s, 78, 0); // N = 0 is valid
    EXPECT_NO_THROW(Open(s));
}

} // namespace
