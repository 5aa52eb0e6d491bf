#pragma once
// Deflate of large streams on all cores: the input is cut into pieces of a fixed size, each
// a raw deflate run primed with the 32 KB before it and ended on a byte boundary, so that
// the pieces joined are one ordinary deflate stream any inflater reads. The piece size
// alone sets the cuts, so the bytes are the same on any number of threads.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace HvnDeflate {

using Bytes = std::vector<unsigned char>;

// Below this size a stream is one plain zlib run: pieces would only cost ratio.
constexpr size_t kPiece = size_t(256) << 10;

// Threads that compress at once: one in a child forked from a threaded process, whose
// other threads are gone with the locks they held.
size_t Workers();

// Raw deflate of a stream given in any number of parts. Throws std::runtime_error when
// zlib refuses.
class Deflater {
public:
    explicit Deflater(int level);
    void Reset();
    // Holds the input; once every core would get a piece, compresses the whole pieces and
    // appends them to the output.
    void Add(const unsigned char* data, size_t size, Bytes& output);
    // Compresses what is held, ends the stream and appends it.
    void Finish(Bytes& output);
    // Nothing compressed yet: the caller may compress the held bytes its own way.
    bool Started() const { return m_started; }
    const Bytes& Held() const { return m_pending; }
    // Of everything compressed so far.
    uint32_t Adler() const { return m_adler; }
    // zlib's guess on the first piece.
    bool Text() const { return m_text; }

private:
    void Compress(Bytes& output, bool final);
    int m_level;
    Bytes m_pending;
    Bytes m_window; // the last input compressed, the next piece's dictionary
    bool m_started = false;
    bool m_text = false;
    uint32_t m_adler = 1;
};

// A whole buffer as one raw deflate stream, in pieces when it is large. False when zlib
// refuses.
bool DeflateWhole(const unsigned char* data, size_t size, int level, Bytes& output, bool& text);

} // namespace HvnDeflate
