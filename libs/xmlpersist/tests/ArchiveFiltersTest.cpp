/*
 * Checks the archive filters byte for byte: identity, zlib and block encryption, the repository
 * that turns a filter into a descriptor and back, and the streams that run a filter over another
 * stream. Test data comes from small deterministic generators and is pushed through a filter by
 * one helper that calls Process per piece and Finish once at the end. The encoded bytes are then
 * decoded by the matching filter, and for zlib also by zlib's own functions, so an encoder and a
 * decoder that share a mistake do not pass together. Descriptors link the two directions: saving
 * an encryption filter and loading the result gives the decryption filter. The in-memory sink and
 * source stand at the ends of the stream tests.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "xmlpersist/archive/ArchiveFilters.h"
#include "xmlpersist/SAXUtilities.h"

using namespace HvnSax64Bit;

namespace {

// Fills n bytes with a sequence that repeats after 251 steps, starting 1, 8, 15 for the default
// seed. The same arguments give the same bytes, so tests rebuild the expected data instead of
// keeping it.
ByteVector Pattern(size_t n, unsigned seed = 1)
{
    ByteVector v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = static_cast<unsigned char>((i * 7 + seed) % 251);
    return v;
}

// The first argument is taken by value, so callers can write all = Concat(all, out) without the
// insert touching the vector they passed.
ByteVector Concat(ByteVector a, const ByteVector& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Runs data through a filter in pieces and collects everything, Finish included.
ByteVector RunFilter(IFilter& f, const ByteVector& data, size_t piece)
{
    // Process and Finish replace the contents of out, so it must be collected after each call. The
    // piece size must be above 0 or the loop would not advance. Empty data goes straight to
    // Finish, which matters because the zlib filters throw on an empty Process call.
    ByteVector all, out;
    for (size_t at = 0; at < data.size(); at += piece) {
        f.Process(out, ConstByteBuffer(data.data() + at, std::min(piece, data.size() - at)));
        all = Concat(all, out);
    }
    f.Finish(out);
    return Concat(all, out);
}

class MemorySink : public IOutputStream {
public:
    void Write(ConstByteBuffer b) override { bytes.insert(bytes.end(), b.begin(), b.end()); }
    ByteVector bytes;
};

class MemorySource : public IInputStream {
public:
    explicit MemorySource(ByteVector d) : data(std::move(d)) {}
    uint32_t Read(ByteBuffer b) override
    {
        // Hands out what is left when the request is larger, and 0 once everything has been read.
        // The copy is skipped for n = 0 because the data pointer of an empty vector may be null.
        const size_t n = std::min<size_t>(b.size(), data.size() - pos);
        if (n > 0)
            std::memcpy(b.begin(), data.data() + pos, n);
        pos += n;
        return static_cast<uint32_t>(n);
    }
    // True as soon as the last byte has been handed out, without a further read that returns 0.
    bool IsAtEnd() const override { return pos == data.size(); }
    ByteVector data;
    size_t pos = 0;
};

// Stops at the first read that returns 0. A short read does not end the loop, so a stream may
// return less than piece at a time.
ByteVector ReadAllFrom(IInputStream& in, size_t piece = 1000)
{
    ByteVector all(piece);
    ByteVector out;
    for (;;) {
        const uint32_t n = in.Read(ByteBuffer(all.data(), piece));
        if (n == 0)
            break;
        out.insert(out.end(), all.begin(), all.begin() + n);
    }
    return out;
}

// The identity and zlib descriptors are exactly these 16 bytes, while the encryption one goes on
// with a level, a block length and optional key data. They are the stored form, so a change here
// means that saved descriptors no longer match.
const ByteVector kIdentity = {0xE0, 0x97, 0xE8, 0x5A, 0xE0, 0x11, 0x29, 0x0C,
                              0x02, 0x00, 0x9D, 0xB3, 0x1B, 0xC5, 0xD5, 0xA5};
const ByteVector kZlib = {0xA0, 0x6D, 0xA0, 0x52, 0xE0, 0x11, 0x0A, 0x18, 0x02, 0x00, 0x69, 0x85, 0x1B, 0xC5, 0xD5, 0xA5};
const ByteVector kEncryption = {0x40, 0x39, 0xD0, 0x2C, 0xE0, 0x11, 0x0D, 0x18,
                                0x02, 0x00, 0x38, 0xAB, 0x1B, 0xC5, 0xD5, 0xA5};

TEST(ArchiveFilters, IdentityPassesBytesAndDescribesItself)
{
    IdentityFilter f;
    const ByteVector data = Pattern(100);
    ByteVector out;
    f.Process(out, ConstByteBuffer(data));
    EXPECT_EQ(out, data);
    // Identity holds nothing back, so Finish has nothing to add, yet it must still clear the bytes
    // Process left in out.
    f.Finish(out);
    EXPECT_TRUE(out.empty());
    FilterRepository repo;
    EXPECT_EQ(repo.Save(f), kIdentity);
    auto loaded = repo.Load(kIdentity);
    ASSERT_TRUE(loaded);
    EXPECT_NE(dynamic_cast<IdentityFilter*>(loaded.get()), nullptr);
    // Loading through the filter itself throws on a foreign identifier, whereas the repository
    // answers null when no filter matches.
    EXPECT_THROW(f.Load(kZlib), FilterSerializationError);
}

TEST(ArchiveFilters, ZlibRoundTripAtEveryLevel)
{
    // Both kinds of input: 20000 varied bytes and then a run of 30000 equal ones, 50000 in all.
    const ByteVector data = Concat(Pattern(20000), ByteVector(30000, 'a'));
    for (int level : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, -1, 10, 42}) {
        GZipEncodingFilter enc(static_cast<ESAXCompressionLevel>(level));
        // Levels 0 to 9 pass through unchanged. Everything else, here -1, 10 and 42, becomes
        // zlib's default instead of an error.
        EXPECT_EQ(enc.GetZlibLevel(), level >= 0 && level <= 9 ? level : Z_DEFAULT_COMPRESSION) << level;
        const ByteVector packed = RunFilter(enc, data, 3000);
        // A complete zlib stream that zlib itself restores.
        std::vector<unsigned char> plain(data.size());
        // On entry length is the room in plain and on return the number of bytes restored.
        uLongf length = static_cast<uLongf>(plain.size());
        ASSERT_EQ(uncompress(plain.data(), &length, packed.data(), static_cast<uLong>(packed.size())), Z_OK) << level;
        EXPECT_EQ(plain, data);
        GZipDecodingFilter dec;
        EXPECT_EQ(RunFilter(dec, packed, 777), data) << level;
        // The descriptor is the same at all these levels: a decoder does not need the level, so it
        // is not stored.
        EXPECT_EQ(FilterRepository().Save(enc), kZlib);
    }
}

// An entry of many megabytes, as a large mesh makes, is compressed in pieces side by side:
// still one zlib stream that zlib restores, however it was handed over, and about as small
// as one run makes it.
TEST(ArchiveFilters, LargeEntriesStayOneZlibStream)
{
    // The loop stops at or above 4718592 bytes. Runs of 70001 equal bytes alternate with two
    // patterns of 90007, so 57 parts give 4750285 bytes, and the odd lengths keep the parts off
    // round boundaries.
    ByteVector data;
    for (unsigned seed = 0; data.size() < (size_t(9) << 19); ++seed)
        data = Concat(data, seed % 3 == 0 ? ByteVector(70001, static_cast<unsigned char>(seed)) : Pattern(90007, seed));
    // The piece sizes cover a single call with everything, pieces just over 1 MiB, and many
    // smaller calls that have to be gathered.
    const struct {
        int level;
        size_t piece;
    } cases[] = {{0, data.size()}, {1, (size_t(1) << 20) + 7}, {6, 65536}, {-1, 333333}};
    for (const auto& c : cases) {
        GZipEncodingFilter enc(static_cast<ESAXCompressionLevel>(c.level));
        const ByteVector packed = RunFilter(enc, data, c.piece);
        // One spare byte makes a stream that restores too much visible: length would then be
        // data.size() + 1 and the comparison below would fail.
        std::vector<unsigned char> plain(data.size() + 1);
        uLongf length = static_cast<uLongf>(plain.size());
        ASSERT_EQ(uncompress(plain.data(), &length, packed.data(), static_cast<uLong>(packed.size())), Z_OK) << c.level;
        plain.resize(length);
        EXPECT_EQ(plain, data) << c.level;
        GZipDecodingFilter dec;
        EXPECT_EQ(RunFilter(dec, packed, 100000), data) << c.level;
        // Level 0 stores without compressing, so the size comparison is made for the other levels.
        if (c.level != 0) {
            std::vector<unsigned char> once(compressBound(static_cast<uLong>(data.size())));
            uLongf onceLength = static_cast<uLongf>(once.size());
            ASSERT_EQ(compress2(once.data(), &onceLength, data.data(), static_cast<uLong>(data.size()), c.level), Z_OK);
            // Allows a tenth more than a single run plus 1024 bytes: if one run made 100000 bytes,
            // the pieces would have to stay below 111024.
            EXPECT_LT(packed.size(), onceLength + onceLength / 10 + 1024) << c.level;
        }
        // Reset starts a new stream that owes nothing to the last.
        enc.Reset();
        const ByteVector again = RunFilter(enc, Pattern(1000), 1000);
        GZipDecodingFilter small;
        EXPECT_EQ(RunFilter(small, again, 10), Pattern(1000)) << c.level;
    }
}

// A child forked while the parent has threads (crash recovery forks) compresses a large
// entry on its own thread, into the very bytes the parent's pieces on all cores make.
TEST(ArchiveFilters, AForkedChildCompressesLargeEntriesAlone)
{
    // 59 patterns of 90007 bytes make 5310413, the first total that reaches 5 MiB.
    ByteVector data;
    for (unsigned seed = 0; data.size() < (size_t(5) << 20); ++seed)
        data = Concat(data, Pattern(90007, seed));
    GZipEncodingFilter parent(static_cast<ESAXCompressionLevel>(1));
    // Made before the fork, so the child finds the expected bytes in its copy of the memory and
    // the parent has already compressed a large entry by then.
    const ByteVector expected = RunFilter(parent, data, 100000);
    // Only the calling thread exists in the child after a fork. Any worker threads of the parent
    // are absent there, so waiting for them would hang.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::alarm(60); // a compression that waits for threads that never come ends by the alarm
        // The child reports by exit code, 0 for equal bytes and 1 otherwise, and leaves through
        // _exit so that it runs neither the remaining tests nor the parent's exit handlers.
        GZipEncodingFilter child(static_cast<ESAXCompressionLevel>(1));
        ::_exit(RunFilter(child, data, 100000) == expected ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // A child ended by the alarm died from a signal, so WIFEXITED is false and the test fails with
    // the raw status.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

TEST(ArchiveFilters, ZlibEdgeCases)
{
    GZipEncodingFilter enc;
    ByteVector out;
    // Empty input is an error for Process, not a way to say that the data has ended; that is what
    // Finish is for.
    EXPECT_THROW(enc.Process(out, ConstByteBuffer(nullptr, 0)), std::range_error);
    try {
        enc.Process(out, ConstByteBuffer(nullptr, 0));
    } catch (const std::range_error& e) {
        EXPECT_STREQ(e.what(), "input buffer is empty");
    }
    // The stream of no input decodes to nothing; a second Finish adds nothing.
    enc.Reset();
    ByteVector empty;
    enc.Finish(empty);
    // Even without input a zlib stream has a header and a checksum, so the encoded form of nothing
    // is not empty.
    EXPECT_FALSE(empty.empty());
    enc.Finish(out);
    EXPECT_TRUE(out.empty());
    GZipDecodingFilter dec;
    EXPECT_TRUE(RunFilter(dec, empty, 1).empty());

    // Cut short: Finish throws instead of waiting for more.
    enc.Reset();
    const ByteVector packed = RunFilter(enc, Pattern(5000), 5000);
    // The cuts leave no input, half of the two-byte header, the header alone, half the stream, and
    // all but the last checksum byte.
    for (size_t cut : {size_t(0), size_t(1), size_t(2), packed.size() / 2, packed.size() - 1}) {
        GZipDecodingFilter d;
        if (cut == 0) {
            EXPECT_THROW(d.Finish(out), std::runtime_error);
            continue;
        }
        EXPECT_THROW(RunFilter(d, ByteVector(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(cut)), 100),
                     std::runtime_error)
            << cut;
    }
    // Corrupt data.
    ByteVector bad = packed;
    // The low four bits of the first byte name the compression method. Deflate is 8, and 0x12
    // gives 2, so inflate refuses the header.
    bad[0] = 0x12;
    GZipDecodingFilter d;
    try {
        RunFilter(d, bad, 100);
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "bad data for gzip inflate");
    }
    // Bytes after the end of the stream are ignored.
    GZipDecodingFilter tail;
    EXPECT_EQ(RunFilter(tail, Concat(packed, Pattern(50)), 64), Pattern(5000));
    // The check for empty input still applies after the stream has ended, although other bytes are
    // ignored there.
    EXPECT_THROW(tail.Process(out, ConstByteBuffer(nullptr, 0)), std::range_error);
}

TEST(ArchiveFilters, EncryptionBlocks)
{
    HvnSAX::TempSAXDirectory staging;
    ASSERT_TRUE(staging.IsValid());
    const ByteVector data = Pattern(2500);
    SaxEncryptionFilter f(SAX_ENCRYPTION_HVN32, 1024, staging.GetDirectory());
    ByteVector out;
    f.Process(out, ConstByteBuffer(data));
    // Process gives out whole blocks only: 2500 bytes hold two blocks of 1024, and the remaining
    // 452 wait for Finish.
    EXPECT_EQ(out.size(), 2048u);
    ByteVector all = out;
    f.Finish(out);
    EXPECT_EQ(out.size(), 452u);
    all = Concat(all, out);
    EXPECT_NE(all, data);

    std::vector<size_t> sizes;
    ByteVector pieces;
    // The same data in three calls, without a Reset after Finish. 1000 bytes fill no block and
    // give 0; 2000 give 1024 and keep 976; 500 more make 1476, giving 1024 and keeping 452 for
    // Finish.
    for (auto [at, n] : {std::pair<size_t, size_t>{0, 1000}, {1000, 1000}, {2000, 500}}) {
        f.Process(out, ConstByteBuffer(data.data() + at, n));
        sizes.push_back(out.size());
        pieces = Concat(pieces, out);
    }
    f.Finish(out);
    sizes.push_back(out.size());
    pieces = Concat(pieces, out);
    EXPECT_EQ(sizes, (std::vector<size_t>{0, 1024, 1024, 452}));
    // How the input is divided must not change the encrypted bytes, and Finish must leave the
    // filter ready to start over.
    EXPECT_EQ(pieces, all);

    const ByteVector descriptor = FilterRepository().Save(f);
    ASSERT_EQ(descriptor.size(), 32u); // identifier, level, block, level-1 key descriptor
    EXPECT_EQ(ByteVector(descriptor.begin(), descriptor.begin() + 16), kEncryption);
    // Both numbers are stored with the low byte first: level 1, then 00 04 00 00, which is 0x400
    // or 1024.
    EXPECT_EQ(ByteVector(descriptor.begin() + 16, descriptor.begin() + 24),
              (ByteVector{1, 0, 0, 0, 0x00, 0x04, 0, 0}));
    auto loaded = FilterRepository().Load(descriptor);
    ASSERT_TRUE(loaded);
    auto* dec = dynamic_cast<SaxDecryptionFilter*>(loaded.get());
    ASSERT_NE(dec, nullptr);
    EXPECT_EQ(dec->GetBlockLength(), 1024);
    // Pieces of 333 bytes do not line up with the 1024-byte blocks, so the decryption filter has
    // to gather blocks itself.
    EXPECT_EQ(RunFilter(*dec, all, 333), data);
}

TEST(ArchiveFilters, EncryptionAtEveryLevelRoundTrips)
{
    HvnSAX::TempSAXDirectory staging;
    const ByteVector data = Pattern(3000, 9);
    for (int level : {0, 1, 2, 3}) {
        SaxEncryptionFilter f(static_cast<ESAXEncryptionLevel>(level), 1024, staging.GetDirectory());
        const ByteVector packed = RunFilter(f, data, 700);
        // Encryption keeps the length, also for the last part of 952 bytes that fills no block.
        EXPECT_EQ(packed.size(), data.size());
        if (level == 0) {
            EXPECT_EQ(packed, data);
        }
        // The decryption filter gets its level, block length and key data from the descriptor
        // alone.
        auto dec = FilterRepository().Load(FilterRepository().Save(f));
        ASSERT_TRUE(dec) << level;
        EXPECT_EQ(RunFilter(*dec, packed, 4096), data) << level;
    }
    EXPECT_THROW(SaxEncryptionFilter(static_cast<ESAXEncryptionLevel>(77), 1024, staging.GetDirectory()),
                 FilterSerializationError);
}

TEST(ArchiveFilters, DescriptorRecognition)
{
    FilterRepository repo;
    ByteVector e23(kEncryption);
    // One byte short of the 24 needed for identifier, level and block length. The repository
    // returns null for it, while a direct Load throws.
    e23.resize(23, 0);
    EXPECT_FALSE(SaxDecryptionFilter::CanLoad(e23));
    EXPECT_EQ(repo.Load(e23), nullptr);
    SaxDecryptionFilter d;
    EXPECT_THROW(d.Load(e23), FilterSerializationError);

    // Exactly 24 bytes: level 0, no key data asked for.
    ByteVector e24 = Concat(kEncryption, {0, 0, 0, 0, 0, 4, 0, 0});
    EXPECT_NO_THROW(d.Load(e24));
    EXPECT_EQ(d.GetBlockLength(), 1024);
    // Level 1 with no key data loads; with a wrong key descriptor it does not.
    EXPECT_NO_THROW(d.Load(Concat(kEncryption, {1, 0, 0, 0, 0, 4, 0, 0})));
    EXPECT_THROW(d.Load(Concat(kEncryption, {1, 0, 0, 0, 0, 4, 0, 0, 2, 0, 0, 0, 9, 9, 9, 9})),
                 FilterSerializationError);
    // A block length below 1 could never be deciphered.
    EXPECT_THROW(d.Load(Concat(kEncryption, {0, 0, 0, 0, 0, 0, 0, 0})), FilterSerializationError);
    EXPECT_THROW(d.Load(Concat(kEncryption, {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF})), FilterSerializationError);
    // An unknown level in a descriptor raises a different exception type than the same level given
    // to the encryption filter's constructor.
    EXPECT_THROW(d.Load(Concat(kEncryption, {77, 0, 0, 0, 0, 4, 0, 0})), MSAXError::MDecryptUnknownLevel);

    ByteVector unknown(16, 0x11);
    EXPECT_EQ(repo.Load(unknown), nullptr);
    // A single byte after the identity or zlib identifier is enough for the repository to find no
    // match.
    EXPECT_EQ(repo.Load(Concat(kIdentity, {0})), nullptr);
    EXPECT_EQ(repo.Load(Concat(kZlib, {0})), nullptr);
    EXPECT_EQ(repo.Load(ByteVector()), nullptr);

    // A filter the repository does not know saves as an empty descriptor instead of throwing. The
    // zlib decoder does the same, since the encoding side is the one that gets saved.
    struct Foreign : IFilter {
        void Process(ByteVector& o, ConstByteBuffer) override { o.clear(); }
        void Finish(ByteVector& o) override { o.clear(); }
        void Reset() override {}
    } foreign;
    EXPECT_TRUE(repo.Save(foreign).empty());
    GZipDecodingFilter reading;
    EXPECT_TRUE(repo.Save(reading).empty());
}

TEST(ArchiveFilters, FilteringStreams)
{
    // Output: a stream dropped without Close still ends its filter's stream.
    const ByteVector data = Pattern(10000);
    MemorySink sink;
    GZipEncodingFilter enc;
    {
        // The inner scope ends the output stream before the sink is read. Its destructor has to
        // finish the filter, or the zlib stream would be cut short.
        FilteringOutputStream out(enc, sink);
        out.Write(ConstByteBuffer(data.data(), 4000));
        // An empty write must not reach the filter, whose Process throws on an empty buffer.
        out.Write(ConstByteBuffer(data.data(), 0));
        out.Write(ConstByteBuffer(data.data() + 4000, 6000));
    }
    GZipDecodingFilter dec;
    MemorySource source(sink.bytes);
    FilteringInputStream in(dec, source, 4096);
    // Requests of 999 bytes do not match the 4096-byte buffer, so decoded bytes must carry over
    // from one read to the next.
    EXPECT_EQ(ReadAllFrom(in, 999), data);
    EXPECT_TRUE(in.IsAtEnd());
    unsigned char b[4];
    EXPECT_EQ(in.Read(ByteBuffer(b, 4)), 0u);

    // Empty sources give nothing at once and keep giving nothing.
    IdentityFilter id;
    MemorySource nothing{ByteVector()};
    FilteringInputStream e(id, nothing, 4096);
    // The end is known before any read here, so a caller that tests IsAtEnd first does not start
    // on an empty entry.
    EXPECT_TRUE(e.IsAtEnd());
    EXPECT_EQ(e.Read(ByteBuffer(b, 4)), 0u);
    EXPECT_EQ(e.Read(ByteBuffer(b, 4)), 0u);
    SaxDecryptionFilter d;
    d.Load(Concat(kEncryption, {0, 0, 0, 0, 0, 4, 0, 0}));
    MemorySource nothing2{ByteVector()};
    FilteringInputStream e2(d, nothing2, 4096);
    EXPECT_EQ(e2.Read(ByteBuffer(b, 4)), 0u);
}

} // namespace
