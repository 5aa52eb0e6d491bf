#include "xmlpersist/archive/ArchiveFilters.h"

#include <pthread.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "platform/win/files/Paths.h"

namespace HvnSax64Bit {

IFilter::~IFilter() = default;
IFilterRepository::~IFilterRepository() = default;

struct ZlibState {
    z_stream stream{};
    bool open = false;
    bool ended = false; // zlib reported the end of the stream
    // The encoder's input not compressed yet, and what the stream has so far: once the
    // input outgrows one piece, pieces are compressed side by side into one zlib stream.
    ByteVector pending;
    ByteVector window; // the last input compressed, the next piece's dictionary
    bool started = false;
    uLong adler = 1;
};

namespace {
constexpr size_t kZlibPass = 4096;

bool IsExactly(const ByteVector& descriptor, const unsigned char (&guid)[16])
{
    return descriptor.size() == 16 && std::memcmp(descriptor.data(), guid, 16) == 0;
}

[[maybe_unused]] void PutLE32(ByteVector& out, int32_t value)
{
    const uint32_t v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

int32_t GetLE32(const unsigned char* p)
{
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

// Lets zlib write straight into the output vector's tail, one pass at a time.
unsigned char* GrowForPass(ByteVector& output, size_t& before)
{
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
    m_zlib->pending.clear();
    m_zlib->window.clear();
    m_zlib->started = false;
    m_zlib->adler = adler32(0L, Z_NULL, 0);
    m_zlib->open = true;
}

void GZipEncodingFilter::Reset()
{
    _Start();
}

namespace {

// A large entry (a mesh of millions of triangles is tens of megabytes) is cut into pieces
// that all cores compress at once. Each piece is a raw deflate run primed with the 32 KB
// before it and ended on a byte boundary, so that the pieces joined, between the usual
// header and the checksum of the whole, are one ordinary zlib stream any reader inflates.
constexpr size_t kPiece = size_t(256) << 10;
constexpr size_t kWindow = size_t(32) << 10;

// A child forked from a process with threads of its own (crash recovery forks) has only
// the thread that forked: locks those others held stay taken, so the child compresses on
// its own thread.
std::atomic<bool> g_forkedChild{false};
[[maybe_unused]] const bool g_watchesForks =
    pthread_atfork(nullptr, nullptr, [] { g_forkedChild.store(true, std::memory_order_relaxed); }) == 0;

size_t PieceWorkers()
{
    if (g_forkedChild.load(std::memory_order_relaxed))
        return 1;
    const unsigned n = std::thread::hardware_concurrency();
    return std::clamp<size_t>(n, 1, 16);
}

struct Piece {
    const unsigned char* data = nullptr;
    size_t size = 0;
    const unsigned char* dictionary = nullptr;
    size_t dictionarySize = 0;
    ByteVector packed;
    uLong adler = 1;
};

// False when zlib refuses; the caller throws on the filter's thread.
bool DeflatePiece(Piece& piece, int level, bool last)
{
    z_stream z{};
    if (deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    bool ok = true;
    if (piece.dictionarySize > 0)
        ok = deflateSetDictionary(&z, piece.dictionary, static_cast<uInt>(piece.dictionarySize)) == Z_OK;
    // Room for the worst case and the flush marker, so that one call does it.
    piece.packed.resize(deflateBound(&z, static_cast<uLong>(piece.size)) + 64);
    z.next_in = const_cast<Bytef*>(piece.data);
    z.avail_in = static_cast<uInt>(piece.size);
    z.next_out = piece.packed.data();
    z.avail_out = static_cast<uInt>(piece.packed.size());
    if (ok) {
        const int rc = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
        ok = last ? rc == Z_STREAM_END : (rc == Z_OK && z.avail_in == 0);
    }
    piece.packed.resize(piece.packed.size() - z.avail_out);
    deflateEnd(&z);
    piece.adler = adler32(adler32(0L, Z_NULL, 0), piece.data, static_cast<uInt>(piece.size));
    return ok;
}

void DeflatePieces(std::vector<Piece>& pieces, int level, bool lastIsFinal)
{
    std::atomic<bool> failed{false};
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i = next++; i < pieces.size(); i = next++)
            if (!DeflatePiece(pieces[i], level, lastIsFinal && i + 1 == pieces.size()))
                failed = true;
    };
    const size_t helpers = std::min(PieceWorkers(), pieces.size()) - 1;
    std::vector<std::thread> threads;
    threads.reserve(helpers);
    // Helpers live for this call only; where the system starts no more of them, the pieces
    // left go to this thread.
    try {
        for (size_t t = 0; t < helpers; ++t)
            threads.emplace_back(work);
    } catch (const std::system_error&) {
    }
    work();
    for (std::thread& t : threads)
        t.join();
    if (failed)
        throw std::runtime_error("zlib encoder failed");
}

void PutZlibHeader(ByteVector& out, int level)
{
    const unsigned cmf = 0x78;
    const unsigned flevel = level == Z_DEFAULT_COMPRESSION ? 2 : level < 2 ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3;
    unsigned flg = flevel << 6;
    flg += 31 - (cmf * 256 + flg) % 31;
    out.push_back(static_cast<unsigned char>(cmf));
    out.push_back(static_cast<unsigned char>(flg));
}

} // namespace

void GZipEncodingFilter::_Compress(ByteVector& output, bool final)
{
    ZlibState& s = *m_zlib;
    const size_t whole = final ? s.pending.size() : s.pending.size() / kPiece * kPiece;
    std::vector<Piece> pieces;
    for (size_t at = 0; at < whole; at += kPiece) {
        Piece p;
        p.data = s.pending.data() + at;
        p.size = std::min(kPiece, whole - at);
        if (at > 0) {
            p.dictionary = p.data - kWindow;
            p.dictionarySize = kWindow;
        } else if (!s.window.empty()) {
            p.dictionary = s.window.data();
            p.dictionarySize = s.window.size();
        }
        pieces.push_back(p);
    }
    // The stream's last block: the end marker alone when no input is left.
    if (final && pieces.empty())
        pieces.emplace_back();
    DeflatePieces(pieces, m_level, final);
    if (!s.started) {
        PutZlibHeader(output, m_level);
        s.started = true;
    }
    for (const Piece& p : pieces) {
        output.insert(output.end(), p.packed.begin(), p.packed.end());
        s.adler = adler32_combine(s.adler, p.adler, static_cast<z_off_t>(p.size));
    }
    if (whole > 0) {
        const size_t keep = std::min(kWindow, whole);
        s.window.assign(s.pending.begin() + static_cast<std::ptrdiff_t>(whole - keep),
                        s.pending.begin() + static_cast<std::ptrdiff_t>(whole));
    }
    s.pending.erase(s.pending.begin(), s.pending.begin() + static_cast<std::ptrdiff_t>(whole));
    if (final)
        for (int shift = 24; shift >= 0; shift -= 8)
            output.push_back(static_cast<unsigned char>(s.adler >> shift));
}

void GZipEncodingFilter::Process(ByteVector& output, ConstByteBuffer input)
{
    if (input.size() == 0)
        throw std::range_error("input buffer is empty");
    output.clear();
    if (!m_zlib || !m_zlib->open || m_zlib->ended)
        throw std::runtime_error("zlib encoder is not ready");
    ZlibState& s = *m_zlib;
    s.pending.insert(s.pending.end(), input.begin(), input.begin() + input.size());
    // Compressed when every core gets a piece, and one more byte shows the stream goes on.
    if (s.pending.size() > PieceWorkers() * kPiece)
        _Compress(output, false);
}

void GZipEncodingFilter::Finish(ByteVector& output)
{
    output.clear();
    if (!m_zlib || !m_zlib->open || m_zlib->ended)
        return;
    ZlibState& s = *m_zlib;
    if (s.started || s.pending.size() > kPiece) {
        _Compress(output, true);
    } else {
        // A small entry is one plain zlib run, as it always was.
        z_stream z{};
        if (deflateInit2(&z, m_level, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            throw std::runtime_error("Failed to initialize zlib encoder");
        output.resize(deflateBound(&z, static_cast<uLong>(s.pending.size())) + 64);
        z.next_in = s.pending.data();
        z.avail_in = static_cast<uInt>(s.pending.size());
        z.next_out = output.data();
        z.avail_out = static_cast<uInt>(output.size());
        const int rc = deflate(&z, Z_FINISH);
        output.resize(output.size() - z.avail_out);
        deflateEnd(&z);
        if (rc != Z_STREAM_END)
            throw std::runtime_error("zlib encoder failed");
    }
    s.pending.clear();
    s.pending.shrink_to_fit();
    s.window.clear();
    m_zlib->ended = true;
}

ByteVector GZipEncodingFilter::Save() const
{
    return ByteVector(g_guid, g_guid + 16);
}
#endif

// --------------------------------------------------------------- GZipDecodingFilter

namespace {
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
    if (inflateInit2(&m_zlib->stream, 15) != Z_OK)
        throw std::runtime_error("Failed to initialize zlib decoder");
    m_zlib->open = true;
}

void GZipDecodingFilter::Reset()
{
    _Start();
}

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
        output.resize(before + produced);
        switch (rc) {
        case Z_STREAM_END: m_zlib->ended = true; break;
        case Z_OK: break;
        case Z_BUF_ERROR:
            // Nothing more can be done with what was given: at the end of the data the
            // stream was cut short.
            if (finish)
                throw std::runtime_error("unexpected end of data for gzip inflate");
            return;
        case Z_MEM_ERROR: throw std::runtime_error("memory allocation failed for gzip inflate");
        default: throw std::runtime_error("bad data for gzip inflate"); // data, dictionary, stream errors
        }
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
    if (!m_encryptor || blockLength < 1)
        throw FilterSerializationError();
    m_pending.reserve(static_cast<size_t>(std::min<int32_t>(blockLength, 1 << 20)));
}

SaxEncryptionFilter::~SaxEncryptionFilter() = default;

bool SaxEncryptionFilter::_NeedsFlushing() const
{
    return m_pending.size() >= static_cast<size_t>(m_blockLength);
}

void SaxEncryptionFilter::_FlushBuffer(ByteVector& output, size_t length)
{
    const size_t at = output.size();
    output.insert(output.end(), m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(length));
    m_encryptor->EncryptBuffer(output.data() + at, static_cast<int>(length));
    m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(length));
}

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
    if (!m_pending.empty())
        _FlushBuffer(output, m_pending.size());
}

void SaxEncryptionFilter::Reset() {}

ByteVector SaxEncryptionFilter::Save() const
{
    ByteVector out(g_guid, g_guid + 16);
    PutLE32(out, static_cast<int32_t>(m_level));
    PutLE32(out, m_blockLength);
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
    std::unique_ptr<ISAXDecryptor> decryptor(CreateSAXDecryptor(static_cast<ESAXEncryptionLevel>(level)));
    if (!decryptor)
        throw FilterSerializationError();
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
            m_filter.Process(m_output, ConstByteBuffer(m_input.data(), got));
        } else {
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
