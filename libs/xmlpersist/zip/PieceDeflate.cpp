/*
 * Produces one raw deflate stream by compressing fixed-size pieces of the input on several threads
 * and joining their outputs in input order. Cut points each piece at the input just before it as
 * its dictionary, DeflatePieces runs the compressor over them, and the callers append the packed
 * bytes. DeflateWhole does this for a buffer held complete in memory. Deflater does it for input
 * arriving in parts, carrying unpacked bytes, the last window, the checksum and the text flag
 * between calls: Add any number of times, then Finish once, with Reset before another stream.
 */
#include "xmlpersist/zip/PieceDeflate.h"

#include <pthread.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <system_error>
#include <thread>

namespace HvnDeflate {

namespace {

constexpr size_t kWindow = size_t(32) << 10;

// A fork copies only the calling thread into the child. The handler below runs there and sets this
// flag, after which Workers() answers 1 and no helper threads are started.
std::atomic<bool> g_forkedChild{false};
[[maybe_unused]] const bool g_watchesForks =
    pthread_atfork(nullptr, nullptr, [] { g_forkedChild.store(true, std::memory_order_relaxed); }) == 0;

struct Piece {
    const unsigned char* data = nullptr;
    size_t size = 0;
    const unsigned char* dictionary = nullptr;
    size_t dictionarySize = 0;
    Bytes packed;
    uLong adler = 1;
    bool text = false;
};

// False when zlib refuses; the caller reports it on its own thread.
bool DeflatePiece(Piece& piece, int level, bool last)
{
    // Negative window bits give raw deflate without header or trailer, which is what lets the
    // pieces be joined. The sync flush ends a piece on a byte boundary without marking the
    // stream's end; only the last piece may use Z_FINISH, or a decoder would stop early.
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
    piece.text = z.data_type == Z_TEXT;
    piece.packed.resize(piece.packed.size() - z.avail_out);
    deflateEnd(&z);
    piece.adler = adler32(adler32(0L, Z_NULL, 0), piece.data, static_cast<uInt>(piece.size));
    return ok;
}

bool DeflatePieces(std::vector<Piece>& pieces, int level, bool lastIsFinal)
{
    std::atomic<bool> failed{false};
    std::atomic<size_t> next{0};
    // The shared counter hands each index to one thread, so pieces need no lock. Their order in
    // the vector, not the order of completion, decides the output.
    auto work = [&] {
        for (size_t i = next++; i < pieces.size(); i = next++)
            if (!DeflatePiece(pieces[i], level, lastIsFinal && i + 1 == pieces.size()))
                failed = true;
    };
    // The calling thread works too, hence the minus one. The vector must not be empty, or this
    // would wrap around; callers add an empty piece for that case.
    const size_t helpers = std::min(Workers(), pieces.size()) - 1;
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
    return !failed;
}

// Cuts [data, data + size) into pieces, the first primed with the given window.
std::vector<Piece> Cut(const unsigned char* data, size_t size, const Bytes& window)
{
    std::vector<Piece> pieces;
    for (size_t at = 0; at < size; at += kPiece) {
        Piece p;
        p.data = data + at;
        p.size = std::min(kPiece, size - at);
        if (at > 0) {
            // Reaches back into the same buffer, so kPiece must not be smaller than kWindow.
            p.dictionary = p.data - kWindow;
            p.dictionarySize = kWindow;
        } else if (!window.empty()) {
            p.dictionary = window.data();
            p.dictionarySize = window.size();
        }
        pieces.push_back(std::move(p));
    }
    return pieces;
}

} // namespace

size_t Workers()
{
    if (g_forkedChild.load(std::memory_order_relaxed))
        return 1;
    const unsigned n = std::thread::hardware_concurrency();
    return std::clamp<size_t>(n, 1, 16);
}

Deflater::Deflater(int level) : m_level(level) {}

void Deflater::Reset()
{
    m_pending.clear();
    m_window.clear();
    m_started = false;
    m_text = false;
    m_adler = static_cast<uint32_t>(adler32(0L, Z_NULL, 0));
}

void Deflater::Add(const unsigned char* data, size_t size, Bytes& output)
{
    // With 4 workers, exactly 4 * kPiece pending bytes still wait; one more byte packs four pieces
    // and leaves that byte pending.
    m_pending.insert(m_pending.end(), data, data + size);
    // One more byte than the pieces shows the stream goes on past them.
    if (m_pending.size() > Workers() * kPiece)
        Compress(output, false);
}

void Deflater::Finish(Bytes& output)
{
    Compress(output, true);
    // The swap releases the buffer's memory, which clear() would keep. Checksum and text flag stay
    // until Reset.
    Bytes().swap(m_pending);
    m_window.clear();
}

void Deflater::Compress(Bytes& output, bool final)
{
    const size_t whole = final ? m_pending.size() : m_pending.size() / kPiece * kPiece;
    // The pieces point into m_pending and m_window, so neither may change until DeflatePieces has
    // returned.
    std::vector<Piece> pieces = Cut(m_pending.data(), whole, m_window);
    // The stream's last block: the end marker alone when no input is left.
    if (final && pieces.empty())
        pieces.emplace_back();
    if (!DeflatePieces(pieces, m_level, final))
        throw std::runtime_error("zlib encoder failed");
    if (!m_started)
        m_text = pieces.front().text;
    m_started = true;
    for (const Piece& p : pieces) {
        output.insert(output.end(), p.packed.begin(), p.packed.end());
        m_adler = static_cast<uint32_t>(adler32_combine(m_adler, p.adler, static_cast<z_off_t>(p.size)));
    }
    // The tail must be copied before the erase below; it primes the first piece of the next call.
    if (whole > 0) {
        const size_t keep = std::min(kWindow, whole);
        m_window.assign(m_pending.begin() + static_cast<std::ptrdiff_t>(whole - keep),
                        m_pending.begin() + static_cast<std::ptrdiff_t>(whole));
    }
    m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(whole));
}

bool DeflateWhole(const unsigned char* data, size_t size, int level, Bytes& output, bool& text)
{
    std::vector<Piece> pieces = Cut(data, size, Bytes());
    if (pieces.empty())
        pieces.emplace_back();
    // On failure, output and text are left untouched.
    if (!DeflatePieces(pieces, level, true))
        return false;
    size_t total = 0;
    for (const Piece& p : pieces)
        total += p.packed.size();
    output.clear();
    output.reserve(total);
    for (const Piece& p : pieces)
        output.insert(output.end(), p.packed.begin(), p.packed.end());
    text = pieces.front().text;
    return true;
}

} // namespace HvnDeflate
