/*
 * Transforms archive data through chained filters: identity, zlib and block encryption, each with
 * its decoding side. FilteringOutputStream pushes bytes through a filter into a sink, and
 * FilteringInputStream pulls them from a source. Process replaces the output vector and may hold
 * bytes back; Finish delivers the rest, and Reset prepares the filter for the next run. A
 * descriptor starts with 16 identifying bytes, by which FilterRepository::Load turns what an
 * encoding filter saved into the matching decoder. With HVN_SAX_PROGRAM_BUILD defined, the zlib
 * and encryption encoders are left out while the decoders remain.
 */
#include "xmlpersist/archive/ArchiveFilters.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "platform/win/files/Paths.h"
#include "xmlpersist/zip/PieceDeflate.h"

namespace HvnSax64Bit {

IFilter::~IFilter() = default;
IFilterRepository::~IFilterRepository() = default;

// Serves both directions: the decoder works on stream, the encoder on deflater. For the decoder,
// open means that inflateEnd is still owed; for the encoder it is just a ready flag. Filters hold
// this through a pointer because zlib's internal state refers back to its z_stream, which
// therefore must not change address when a filter is moved.
struct ZlibState {
    z_stream stream{};
    bool open = false;
    bool ended = false; // zlib reported the end of the stream
    // The encoder's stream: large input goes out in pieces compressed side by side.
    HvnDeflate::Deflater deflater{Z_DEFAULT_COMPRESSION};
};

namespace {
constexpr size_t kZlibPass = 4096;

// The size must match too, so a descriptor with parameters after the 16 bytes is refused.
bool IsExactly(const ByteVector& descriptor, const unsigned char (&guid)[16])
{
    return descriptor.size() == 16 && std::memcmp(descriptor.data(), guid, 16) == 0;
}

[[maybe_unused]] void PutLE32(ByteVector& out, int32_t value)
{
    // Shifting the unsigned value gives the same bytes for negative input: -1 becomes FF FF FF FF,
    // and 65536 becomes 00 00 01 00.
    const uint32_t v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

int32_t GetLE32(const unsigned char* p)
{
    // Each byte is widened to unsigned first, since a byte of 0x80 or more shifted by 24 would not
    // fit a signed int. The caller guarantees four readable bytes.
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

// Lets zlib write straight into the output vector's tail, one pass at a time.
unsigned char* GrowForPass(ByteVector& output, size_t& before)
{
    // With 100 bytes present the vector grows to 4196 and zlib writes from offset 100. The caller
    // must shrink it to what was produced, and the pointer is good until the next resize.
    before = output.size();
    output.resize(before + kZlibPass);
    return output.data() + before;
}
} // namespace

// ------------------------------------------------------------------- IdentityFilter

const unsigned char IdentityFilter::g_guid[16] = {0xE0, 0x97, 0xE8, 0x5A, 0xE0, 0x11, 0x29, 0x0C,
                                                  0x02, 0x00, 0x9D, 0xB3, 0x1B, 0xC5, 0xD5, 0xA5};

IdentityFilter::IdentityFilter() = default;
IdentityFilter::~IdentityFilter() = default;

void IdentityFilter::Process(ByteVector& output, ConstByteBuffer input)
{
    output.assign(input.begin(), input.end());
}

void IdentityFilter::Finish(ByteVector& output)
{
    // Nothing is ever held back, and an empty result is what tells FilteringInputStream::Read that
    // the data is over.
    output.clear();
}

void IdentityFilter::Reset() {}

ByteVector IdentityFilter::Save() const
{
    return ByteVector(g_guid, g_guid + 16);
}

void IdentityFilter::Load(const ByteVector& descriptor)
{
    if (!CanLoad(descriptor))
        throw FilterSerializationError();
}

bool IdentityFilter::CanLoad(const ByteVector& descriptor)
{
    return IsExactly(descriptor, g_guid);
}

// --------------------------------------------------------------- GZipEncodingFilter

#ifndef HVN_SAX_PROGRAM_BUILD
const unsigned char GZipEncodingFilter::g_guid[16] = {0xA0, 0x6D, 0xA0, 0x52, 0xE0, 0x11, 0x0A, 0x18,
                                                      0x02, 0x00, 0x69, 0x85, 0x1B, 0xC5, 0xD5, 0xA5};

namespace {
int ZlibLevel(ESAXCompressionLevel level)
{
    // Values outside 0 to 9 fall back to zlib's default, so SAX_COMPRESSION_DEFAULT (-1) and a
    // stray 12 both give Z_DEFAULT_COMPRESSION.
    const int n = static_cast<int>(level);
    return n >= 0 && n <= 9 ? n : Z_DEFAULT_COMPRESSION;
}
} // namespace

GZipEncodingFilter::GZipEncodingFilter() : GZipEncodingFilter(SAX_COMPRESSION_DEFAULT) {}

GZipEncodingFilter::GZipEncodingFilter(ESAXCompressionLevel level)
    : m_level(ZlibLevel(level)), m_zlib(std::make_unique<ZlibState>())
{
    _Start();
}

// The source is left without a state: its Process throws and its Finish yields nothing until Reset
// makes a new one.
GZipEncodingFilter::GZipEncodingFilter(GZipEncodingFilter&& other) noexcept
    : m_level(other.m_level), m_zlib(std::move(other.m_zlib))
{
}

GZipEncodingFilter& GZipEncodingFilter::operator=(GZipEncodingFilter&& other) noexcept
{
    if (this != &other) {
        _End();
        m_level = other.m_level;
        m_zlib = std::move(other.m_zlib);
    }
    return *this;
}

GZipEncodingFilter::~GZipEncodingFilter()
{
    _End();
}

void GZipEncodingFilter::_End()
{
    // Every run opens and ends its own zlib state; nothing stays open between calls.
    if (m_zlib)
        m_zlib->open = false;
}

void GZipEncodingFilter::_Start()
{
    if (!m_zlib)
        m_zlib = std::make_unique<ZlibState>();
    _End();
    m_zlib->stream = z_stream{};
    m_zlib->ended = false;
    // A new Deflater is built from m_level each time, because the one in ZlibState starts at the
    // default level and move assignment can change m_level.
    m_zlib->deflater = HvnDeflate::Deflater(m_level);
    m_zlib->deflater.Reset();
    m_zlib->open = true;
}

void GZipEncodingFilter::Reset()
{
    _Start();
}

namespace {

void PutZlibHeader(ByteVector& out, int level)
{
    const unsigned cmf = 0x78;
    // zlib's two-bit level hint: 0 and 1 give 0, 2 to 5 give 1, 6 and the default give 2, 7 to 9
    // give 3. Decoders do not need it to unpack the data.
    const unsigned flevel = level == Z_DEFAULT_COMPRESSION ? 2 : level < 2 ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3;
    unsigned flg = flevel << 6;
    // The header read as a big-endian number must be a multiple of 31. At level 6 flg starts as
    // 128; 30720 + 128 leaves remainder 3, so 28 is added and the bytes are 78 9C.
    flg += 31 - (cmf * 256 + flg) % 31;
    out.push_back(static_cast<unsigned char>(cmf));
    out.push_back(static_cast<unsigned char>(flg));
}

} // namespace

// Pieces joined between the usual header and the checksum of the whole are one ordinary
// zlib stream.
void GZipEncodingFilter::Process(ByteVector& output, ConstByteBuffer input)
{
    // FilteringOutputStream::Write drops empty buffers before they get here; direct callers must
    // do the same.
    if (input.size() == 0)
        throw std::range_error("input buffer is empty");
    output.clear();
    if (!m_zlib || !m_zlib->open || m_zlib->ended)
        throw std::runtime_error("zlib encoder is not ready");
    HvnDeflate::Deflater& d = m_zlib->deflater;
    // Sampled before Add, which may start the stream. The header goes in front of the output on
    // the one call where the state changes, so it appears once however many calls follow.
    const bool started = d.Started();
    d.Add(input.begin(), input.size(), output);
    if (!started && d.Started()) {
        ByteVector header;
        PutZlibHeader(header, m_level);
        output.insert(output.begin(), header.begin(), header.end());
    }
}

void GZipEncodingFilter::Finish(ByteVector& output)
{
    output.clear();
    if (!m_zlib || !m_zlib->open || m_zlib->ended)
        return;
    HvnDeflate::Deflater& d = m_zlib->deflater;
    if (d.Started() || d.Held().size() > HvnDeflate::kPiece) {
        // More than one piece can be held without the stream having started; the header has then
        // not been written by Process and goes out here.
        if (!d.Started())
            PutZlibHeader(output, m_level);
        d.Finish(output);
        // The zlib trailer is most significant byte first, unlike the descriptors: 0x01020304 is
        // stored as 01 02 03 04.
        for (int shift = 24; shift >= 0; shift -= 8)
            output.push_back(static_cast<unsigned char>(d.Adler() >> shift));
    } else {
        // A small entry is one plain zlib run, as it always was.
        const ByteVector& held = d.Held();
        z_stream z{};
        if (deflateInit2(&z, m_level, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            throw std::runtime_error("Failed to initialize zlib encoder");
        // deflateBound gives the worst case, so one call with Z_FINISH can complete the stream;
        // any result but Z_STREAM_END is therefore a failure. An empty entry still produces a
        // complete zlib stream rather than no bytes.
        output.resize(deflateBound(&z, static_cast<uLong>(held.size())) + 64);
        z.next_in = const_cast<Bytef*>(held.data());
        z.avail_in = static_cast<uInt>(held.size());
        z.next_out = output.data();
        z.avail_out = static_cast<uInt>(output.size());
        const int rc = deflate(&z, Z_FINISH);
        output.resize(output.size() - z.avail_out);
        // Released before the result is examined, so the throw below does not leak zlib's memory.
        deflateEnd(&z);
        if (rc != Z_STREAM_END)
            throw std::runtime_error("zlib encoder failed");
        // Drops the held bytes; the reference to them must not be used after this.
        d.Reset();
    }
    // From here Process throws and a second Finish returns nothing, until Reset starts a new run.
    m_zlib->ended = true;
}

ByteVector GZipEncodingFilter::Save() const
{
    return ByteVector(g_guid, g_guid + 16);
}
#endif

// --------------------------------------------------------------- GZipDecodingFilter

namespace {
// The same bytes as GZipEncodingFilter::g_guid and, below, SaxEncryptionFilter::g_guid, repeated
// because those classes are not compiled in every build. Each pair must stay equal, or the decoder
// no longer recognizes what the encoder saved.
const unsigned char kZlibGuid[16] = {0xA0, 0x6D, 0xA0, 0x52, 0xE0, 0x11, 0x0A, 0x18,
                                     0x02, 0x00, 0x69, 0x85, 0x1B, 0xC5, 0xD5, 0xA5};
const unsigned char kEncryptionGuid[16] = {0x40, 0x39, 0xD0, 0x2C, 0xE0, 0x11, 0x0D, 0x18,
                                           0x02, 0x00, 0x38, 0xAB, 0x1B, 0xC5, 0xD5, 0xA5};
} // namespace

GZipDecodingFilter::GZipDecodingFilter() : m_zlib(std::make_unique<ZlibState>())
{
    _Start();
}

GZipDecodingFilter::GZipDecodingFilter(GZipDecodingFilter&& other) noexcept : m_zlib(std::move(other.m_zlib)) {}

GZipDecodingFilter& GZipDecodingFilter::operator=(GZipDecodingFilter&& other) noexcept
{
    if (this != &other) {
        // ZlibState has no destructor that frees zlib's memory, so the old stream must be ended
        // before its pointer is replaced.
        _End();
        m_zlib = std::move(other.m_zlib);
    }
    return *this;
}

GZipDecodingFilter::~GZipDecodingFilter()
{
    _End();
}

void GZipDecodingFilter::_End()
{
    // The flag keeps inflateEnd to one call per successful init; the null test covers a filter
    // whose state was moved away.
    if (m_zlib && m_zlib->open) {
        inflateEnd(&m_zlib->stream);
        m_zlib->open = false;
    }
}

void GZipDecodingFilter::_Start()
{
    if (!m_zlib)
        m_zlib = std::make_unique<ZlibState>();
    _End();
    m_zlib->stream = z_stream{};
    m_zlib->ended = false;
    // Window bits of 15 select the zlib format with its own header and Adler-32 trailer; despite
    // the class name, gzip framing is rejected. open is set after success, so a throw here leaves
    // nothing to end.
    if (inflateInit2(&m_zlib->stream, 15) != Z_OK)
        throw std::runtime_error("Failed to initialize zlib decoder");
    m_zlib->open = true;
}

void GZipDecodingFilter::Reset()
{
    _Start();
}

// Appends decoded bytes to output in passes of kZlibPass until the stream ends or the input is
// used up. With finish set no more input will come, so a stream that has not reached its end is an
// error.
void GZipDecodingFilter::_Run(ByteVector& output, bool finish)
{
    if (!m_zlib || !m_zlib->open)
        throw std::runtime_error("zlib decoder is not ready");
    z_stream& z = m_zlib->stream;
    while (!m_zlib->ended) {
        size_t before;
        z.next_out = GrowForPass(output, before);
        z.avail_out = kZlibPass;
        const uInt inBefore = z.avail_in;
        const int rc = inflate(&z, finish ? Z_FINISH : Z_NO_FLUSH);
        const size_t produced = kZlibPass - z.avail_out;
        // Cuts the vector back to the bytes really written before any branch below can return or
        // throw.
        output.resize(before + produced);
        switch (rc) {
        case Z_STREAM_END: m_zlib->ended = true; break;
        case Z_OK: break;
        case Z_BUF_ERROR:
            // Nothing more can be done with what was given: at the end of the data the
            // stream was cut short.
            if (finish)
                throw std::runtime_error("unexpected end of data for gzip inflate");
            // Normal between pieces: when the input runs out just as a pass fills all 4096 bytes,
            // one more pass is made and finds nothing to do.
            return;
        case Z_MEM_ERROR: throw std::runtime_error("memory allocation failed for gzip inflate");
        default: throw std::runtime_error("bad data for gzip inflate"); // data, dictionary, stream errors
        }
        // Room left in the output with no input left means zlib has nothing more to give yet. A
        // full output may hide further bytes, so the loop goes round again.
        if (!m_zlib->ended && z.avail_out != 0 && z.avail_in == 0) {
            if (!finish)
                return;
            if (produced == 0 && inBefore == 0)
                throw std::runtime_error("unexpected end of data for gzip inflate");
        }
    }
}

void GZipDecodingFilter::Process(ByteVector& output, ConstByteBuffer input)
{
    if (input.size() == 0)
        throw std::range_error("input buffer is empty");
    output.clear();
    if (m_zlib && m_zlib->ended)
        return; // input after the end of the stream is ignored
    z_stream& z = m_zlib->stream;
    z.next_in = const_cast<Bytef*>(input.begin());
    z.avail_in = input.size();
    _Run(output, false);
    // The input belongs to the caller and may vanish after this call, so the stream must not keep
    // pointing at it. Bytes left over behind the end of the stream are dropped.
    z.next_in = nullptr;
    z.avail_in = 0;
}

void GZipDecodingFilter::Finish(ByteVector& output)
{
    output.clear();
    if (m_zlib && m_zlib->ended)
        return;
    m_zlib->stream.next_in = nullptr;
    m_zlib->stream.avail_in = 0;
    // Reached when the end of the stream has not been seen, so truncated data throws here, as does
    // a decoder that was given no input at all.
    _Run(output, true);
}

void GZipDecodingFilter::Load(const ByteVector& descriptor)
{
    if (!CanLoad(descriptor))
        throw FilterSerializationError();
}

bool GZipDecodingFilter::CanLoad(const ByteVector& descriptor)
{
    return IsExactly(descriptor, kZlibGuid);
}

// -------------------------------------------------------------- SaxEncryptionFilter

#ifndef HVN_SAX_PROGRAM_BUILD
const unsigned char SaxEncryptionFilter::g_guid[16] = {0x40, 0x39, 0xD0, 0x2C, 0xE0, 0x11, 0x0D, 0x18,
                                                       0x02, 0x00, 0x38, 0xAB, 0x1B, 0xC5, 0xD5, 0xA5};

SaxEncryptionFilter::SaxEncryptionFilter(ESAXEncryptionLevel level, int32_t blockLength,
                                         const std::wstring& stagingDirectory)
    : m_level(level), m_blockLength(blockLength), m_staging(stagingDirectory), m_encryptor(CreateSAXEncryptor(level))
{
    // A level for which no encryptor can be made and a block length below 1 are refused; a length
    // of 0 would keep the loop in Process from ever advancing.
    if (!m_encryptor || blockLength < 1)
        throw FilterSerializationError();
    // The reservation is capped at 1 MiB, so a huge block length does not claim its memory up
    // front; the vector still grows as needed.
    m_pending.reserve(static_cast<size_t>(std::min<int32_t>(blockLength, 1 << 20)));
}

SaxEncryptionFilter::~SaxEncryptionFilter() = default;

bool SaxEncryptionFilter::_NeedsFlushing() const
{
    return m_pending.size() >= static_cast<size_t>(m_blockLength);
}

// Moves the first length pending bytes to the end of output and encrypts them there in place, so
// output already gathered in this call stays as it is.
void SaxEncryptionFilter::_FlushBuffer(ByteVector& output, size_t length)
{
    const size_t at = output.size();
    output.insert(output.end(), m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(length));
    m_encryptor->EncryptBuffer(output.data() + at, static_cast<int>(length));
    m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(length));
}

// Cuts the data into blocks of m_blockLength regardless of how callers split it. With blocks of 8,
// an input of 20 emits two blocks and keeps 4 bytes; 10 more complete a third block and leave 6
// pending.
void SaxEncryptionFilter::Process(ByteVector& output, ConstByteBuffer input)
{
    output.clear();
    const size_t block = static_cast<size_t>(m_blockLength);
    const unsigned char* p = input.begin();
    const unsigned char* end = input.end();
    while (p < end) {
        if (m_pending.empty() && static_cast<size_t>(end - p) >= block) {
            // A whole block straight from the input.
            const size_t at = output.size();
            output.insert(output.end(), p, p + block);
            m_encryptor->EncryptBuffer(output.data() + at, m_blockLength);
            p += block;
            continue;
        }
        // Takes no more than the open block lacks, so m_pending never exceeds one block and a
        // flush empties it.
        const size_t take = std::min(block - m_pending.size(), static_cast<size_t>(end - p));
        m_pending.insert(m_pending.end(), p, p + take);
        p += take;
        if (_NeedsFlushing())
            _FlushBuffer(output, block);
    }
}

void SaxEncryptionFilter::Finish(ByteVector& output)
{
    output.clear();
    // The last block goes out at its real length without padding, so the encrypted data is as long
    // as the input.
    if (!m_pending.empty())
        _FlushBuffer(output, m_pending.size());
}

void SaxEncryptionFilter::Reset() {}

ByteVector SaxEncryptionFilter::Save() const
{
    // Layout: 16 identifying bytes, the level at offset 16, the block length at 20, and from 24 on
    // whatever the encryptor describes. SaxDecryptionFilter::Load reads the same offsets.
    ByteVector out(g_guid, g_guid + 16);
    PutLE32(out, static_cast<int32_t>(m_level));
    PutLE32(out, m_blockLength);
    // Plain concatenation, so the staging directory must end with a separator. The name is fixed:
    // filters that share a directory also share this file and must not save at the same time.
    const std::wstring path = m_staging + L"SaxEncryptionFilterData.dat";
    if (!m_encryptor->WriteDescriptor(path.c_str()))
        throw FilterSerializationError();
    FILE* f = hvn::win::OpenRegularFile(hvn::win::ToFsPath(path));
    if (!f)
        throw FilterSerializationError();
    unsigned char chunk[1024];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        out.insert(out.end(), chunk, chunk + got);
    // fread returns 0 both at the end and on an error; the flag tells them apart and must be read
    // before fclose.
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed)
        throw FilterSerializationError();
    return out;
}
#endif

// -------------------------------------------------------------- SaxDecryptionFilter

SaxDecryptionFilter::SaxDecryptionFilter() : m_blockLength(-1) {}
SaxDecryptionFilter::~SaxDecryptionFilter() = default;

bool SaxDecryptionFilter::CanLoad(const ByteVector& descriptor)
{
    // 24 bytes are the fixed part; longer descriptors are accepted because the encryptor's own
    // data follows.
    return descriptor.size() >= 24 && std::memcmp(descriptor.data(), kEncryptionGuid, 16) == 0;
}

void SaxDecryptionFilter::Load(const ByteVector& descriptor)
{
    if (!CanLoad(descriptor))
        throw FilterSerializationError();
    const int32_t level = GetLE32(descriptor.data() + 16);
    const int32_t block = GetLE32(descriptor.data() + 20);
    if (block < 1)
        throw FilterSerializationError();
    // Built in a local and moved into the member at the end, so a descriptor that fails halfway
    // leaves the filter as it was.
    std::unique_ptr<ISAXDecryptor> decryptor(CreateSAXDecryptor(static_cast<ESAXEncryptionLevel>(level)));
    if (!decryptor)
        throw FilterSerializationError();
    // A descriptor of exactly 24 bytes carries no further data, and ReadDescriptor is then not
    // called.
    if (descriptor.size() > 24) {
        const size_t rest = descriptor.size() - 24;
        if (rest > static_cast<size_t>(INT32_MAX) ||
            !decryptor->ReadDescriptor(descriptor.data() + 24, static_cast<int>(rest)))
            throw FilterSerializationError();
    }
    m_decryptor = std::move(decryptor);
    m_blockLength = block;
    m_pending.clear();
}

ESAXEncryptionLevel SaxDecryptionFilter::GetLevel() const
{
    // -1 matches no enumerator and stands for a filter whose descriptor has not been loaded.
    return m_decryptor ? m_decryptor->GetLevel() : static_cast<ESAXEncryptionLevel>(-1);
}

bool SaxDecryptionFilter::_NeedsFlushing() const
{
    return m_pending.size() >= static_cast<size_t>(m_blockLength);
}

void SaxDecryptionFilter::_FlushBuffer(ByteVector& output, size_t length)
{
    const size_t at = output.size();
    output.insert(output.end(), m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(length));
    m_decryptor->DecryptBuffer(output.data() + at, static_cast<int>(length));
    m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(length));
}

// Mirrors the encrypting side: blocks are cut at the same multiples of the saved length, so each
// DecryptBuffer call covers the bytes of one EncryptBuffer call, whatever sizes the source
// delivers.
void SaxDecryptionFilter::Process(ByteVector& output, ConstByteBuffer input)
{
    output.clear();
    if (!m_decryptor)
        throw std::logic_error("decryption filter used before its descriptor was loaded");
    const size_t block = static_cast<size_t>(m_blockLength);
    const unsigned char* p = input.begin();
    const unsigned char* end = input.end();
    while (p < end) {
        if (m_pending.empty() && static_cast<size_t>(end - p) >= block) {
            const size_t at = output.size();
            output.insert(output.end(), p, p + block);
            m_decryptor->DecryptBuffer(output.data() + at, m_blockLength);
            p += block;
            continue;
        }
        const size_t take = std::min(block - m_pending.size(), static_cast<size_t>(end - p));
        m_pending.insert(m_pending.end(), p, p + take);
        p += take;
        if (_NeedsFlushing())
            _FlushBuffer(output, block);
    }
}

void SaxDecryptionFilter::Finish(ByteVector& output)
{
    output.clear();
    // A remainder shorter than a block is the writer's short last block and is decrypted at that
    // length. A second call returns nothing, which FilteringInputStream relies on.
    if (!m_pending.empty() && m_decryptor)
        _FlushBuffer(output, m_pending.size());
    m_pending.clear();
}

void SaxDecryptionFilter::Reset()
{
    // Blocks never span two pieces of an archive.
    m_pending.clear();
}

// ----------------------------------------------------------------- FilterRepository

FilterRepository::FilterRepository() = default;
FilterRepository::FilterRepository(const FilterRepository&) = default;
FilterRepository::~FilterRepository() = default;

// Picks by the filter's real type. Decoding filters have no descriptor to save, so they and
// unknown types give an empty vector.
ByteVector FilterRepository::Save(const IFilter& filter) const
{
    if (auto* identity = dynamic_cast<const IdentityFilter*>(&filter))
        return identity->Save();
#ifndef HVN_SAX_PROGRAM_BUILD
    if (auto* zip = dynamic_cast<const GZipEncodingFilter*>(&filter))
        return zip->Save();
    if (auto* encryption = dynamic_cast<const SaxEncryptionFilter*>(&filter))
        return encryption->Save();
#endif
    return ByteVector();
}

// Returns null for a descriptor that no filter recognizes, so callers must check. An encryption
// descriptor that is recognized but has bad contents throws FilterSerializationError instead.
std::unique_ptr<IFilter> FilterRepository::Load(const ByteVector& descriptor) const
{
    if (IdentityFilter::CanLoad(descriptor))
        return std::make_unique<IdentityFilter>();
    if (GZipDecodingFilter::CanLoad(descriptor))
        return std::make_unique<GZipDecodingFilter>();
    if (SaxDecryptionFilter::CanLoad(descriptor)) {
        auto filter = std::make_unique<SaxDecryptionFilter>();
        filter->Load(descriptor);
        return filter;
    }
    return nullptr;
}

// ------------------------------------------------------------ FilteringOutputStream

FilteringOutputStream::FilteringOutputStream(IFilter& filter, IOutputStream& sink) : m_filter(filter), m_sink(sink)
{
    // The filter is borrowed, must outlive the stream, and holds the running state, so it can
    // serve one stream at a time.
    m_filter.Reset();
}

FilteringOutputStream::~FilteringOutputStream()
{
    try {
        Close();
    } catch (...) {
        // Owners close explicitly to learn about failures.
    }
}

void FilteringOutputStream::Write(ConstByteBuffer buffer)
{
    // The zlib filters throw on empty input, so an empty write has to stop here.
    if (buffer.size() == 0)
        return;
    m_filter.Process(m_output, buffer);
    if (!m_output.empty())
        m_sink.Write(ConstByteBuffer(m_output));
}

void FilteringOutputStream::_FlushBuffer()
{
    if (!m_output.empty())
        m_sink.Write(ConstByteBuffer(m_output));
}

void FilteringOutputStream::Close()
{
    // The destructor calls this again after an explicit Close; the second Finish then has nothing
    // left to give, and nothing is written twice.
    m_filter.Finish(m_output);
    _FlushBuffer();
    m_output.clear();
}

// ------------------------------------------------------------- FilteringInputStream

FilteringInputStream::FilteringInputStream(IFilter& filter, IInputStream& source, size_t bufferSize)
    : m_filter(filter), m_source(source), m_input(std::max<size_t>(bufferSize, 1), 0), m_outputPos(0)
{
    m_filter.Reset();
}

FilteringInputStream::~FilteringInputStream() = default;

// Fills the whole buffer if it can, drawing on several source reads; a result smaller than
// requested means that the data is over.
uint32_t FilteringInputStream::Read(ByteBuffer buffer)
{
    uint32_t delivered = 0;
    const uint32_t wanted = buffer.size();
    while (delivered < wanted) {
        if (m_outputPos < m_output.size()) {
            const size_t n = std::min<size_t>(m_output.size() - m_outputPos, wanted - delivered);
            std::memcpy(buffer.begin() + delivered, m_output.data() + m_outputPos, n);
            m_outputPos += n;
            delivered += static_cast<uint32_t>(n);
            continue;
        }
        m_outputPos = 0;
        const uint32_t got = m_source.Read(ByteBuffer(m_input));
        if (got > 0) {
            // The output may be empty here, for instance while a block is still incomplete; the
            // loop then just reads on.
            m_filter.Process(m_output, ConstByteBuffer(m_input.data(), got));
        } else {
            // Called again on later rounds once the source is dry: the first call may release held
            // bytes, which are delivered, and the next must come back empty to end the loop.
            m_filter.Finish(m_output);
            if (m_output.empty())
                break;
        }
    }
    return delivered;
}

bool FilteringInputStream::IsAtEnd() const
{
    return m_outputPos >= m_output.size() && m_source.IsAtEnd();
}

} // namespace HvnSax64Bit
