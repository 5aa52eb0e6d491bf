#include "xmlpersist/zip/SAXCompression.h"

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace {
constexpr unsigned long kHeader = 5;
constexpr unsigned long kMaxStoredLength = 0xFFFFFFFFul;
// zlib cannot expand data by more than about 1032 times.
constexpr unsigned long kMaxRatio = 1032;
constexpr size_t kPiece = 4096;

unsigned long Limit(unsigned long length)
{
    return static_cast<unsigned long>(0.9 * static_cast<double>(length));
}

void PutLength(unsigned char* p, unsigned long length)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(length >> (8 * i));
}

unsigned long GetLength(const unsigned char* p)
{
    return static_cast<unsigned long>(p[0]) | (static_cast<unsigned long>(p[1]) << 8) |
           (static_cast<unsigned long>(p[2]) << 16) | (static_cast<unsigned long>(p[3]) << 24);
}

bool DeflateInit(z_stream& z)
{
    z = z_stream{};
    return deflateInit2(&z, 9, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) == Z_OK;
}
} // namespace

bool Compress(unsigned char*& out, unsigned long& outLength, const unsigned char* data, unsigned long length,
              unsigned long threshold)
{
    out = new unsigned char[length + 1];
    outLength = length + 1;
    if (length > threshold && length >= kHeader && length <= kMaxStoredLength) {
        z_stream z;
        if (DeflateInit(z)) {
            z.next_in = const_cast<Bytef*>(data);
            z.avail_in = static_cast<uInt>(length);
            z.next_out = out + kHeader;
            z.avail_out = static_cast<uInt>(length - 4);
            const int rc = deflate(&z, Z_FINISH);
            const unsigned long size = z.total_out;
            deflateEnd(&z);
            if (rc == Z_STREAM_END && size < Limit(length)) {
                out[0] = 1;
                PutLength(out + 1, length);
                outLength = kHeader + size;
                return true;
            }
        }
    }
    out[0] = 0;
    if (length)
        std::memcpy(out + 1, data, length);
    return false;
}

bool Decompress(unsigned char*& out, unsigned long& outLength, const unsigned char* block, unsigned long blockLength)
{
    out = nullptr;
    outLength = 0;
    if (!block || blockLength < 1)
        return false;
    if (block[0] == 0) {
        outLength = blockLength - 1;
        out = new unsigned char[outLength];
        if (outLength)
            std::memcpy(out, block + 1, outLength);
        return true;
    }
    if (blockLength < kHeader || blockLength - kHeader > kMaxStoredLength)
        return false;
    const unsigned long expected = GetLength(block + 1);
    const unsigned long input = blockLength - kHeader;
    if (expected > input * kMaxRatio + 64)
        return false;
    z_stream z{};
    if (inflateInit2(&z, 15) != Z_OK)
        return false;
    out = new unsigned char[expected > 0 ? expected : 1];
    outLength = expected;
    z.next_in = const_cast<Bytef*>(block + kHeader);
    z.avail_in = static_cast<uInt>(input);
    z.next_out = out;
    z.avail_out = static_cast<uInt>(expected);
    const int rc = inflate(&z, Z_FINISH);
    const unsigned long produced = z.total_out;
    inflateEnd(&z);
    if (rc != Z_STREAM_END) {
        // Nothing is handed out for a corrupt block.
        delete[] out;
        out = nullptr;
        outLength = 0;
        return false;
    }
    // A stream shorter than stated: only what it held is reported.
    outLength = produced;
    return true;
}

bool Compress(std::ostream& out, std::istream& in, unsigned long threshold)
{
    std::string plain;
    std::vector<unsigned char> packed;
    z_stream z;
    bool zipped = DeflateInit(z);
    std::vector<char> piece(kPiece);
    unsigned char pass[kPiece];
    auto run = [&](int flush) {
        do {
            z.next_out = pass;
            z.avail_out = sizeof pass;
            const int rc = deflate(&z, flush);
            if (rc == Z_STREAM_ERROR) {
                zipped = false;
                return;
            }
            packed.insert(packed.end(), pass, pass + (sizeof pass - z.avail_out));
        } while (z.avail_out == 0);
    };
    while (in) {
        in.read(piece.data(), static_cast<std::streamsize>(piece.size()));
        const size_t got = static_cast<size_t>(in.gcount());
        if (got == 0)
            break;
        plain.append(piece.data(), got);
        if (zipped) {
            z.next_in = reinterpret_cast<Bytef*>(piece.data());
            z.avail_in = static_cast<uInt>(got);
            run(Z_NO_FLUSH);
        }
    }
    if (zipped)
        run(Z_FINISH);
    deflateEnd(&z);
    const unsigned long count = plain.size();
    if (zipped && count >= threshold && count <= kMaxStoredLength && !packed.empty() &&
        packed.size() <= kMaxStoredLength && packed.size() < Limit(count)) {
        unsigned char header[kHeader] = {1, 0, 0, 0, 0};
        PutLength(header + 1, count);
        out.write(reinterpret_cast<const char*>(header), kHeader);
        out.write(reinterpret_cast<const char*>(packed.data()), static_cast<std::streamsize>(packed.size()));
        return true;
    }
    out.put('\0');
    out.write(plain.data(), static_cast<std::streamsize>(plain.size()));
    return false;
}

bool Decompress(std::ostream& out, std::istream& in)
{
    char marker;
    if (!in.get(marker))
        return false;
    std::vector<char> piece(kPiece);
    if (marker == 0) {
        while (in) {
            in.read(piece.data(), static_cast<std::streamsize>(piece.size()));
            const std::streamsize got = in.gcount();
            if (got <= 0)
                break;
            if (!out.write(piece.data(), got))
                return false;
        }
        return true;
    }
    if (marker != 1)
        return false;
    char length[4];
    if (!in.read(length, 4))
        return false;
    z_stream z{};
    if (inflateInit2(&z, 15) != Z_OK)
        return false;
    unsigned char pass[kPiece];
    bool ended = false, failed = false;
    while (!ended && !failed && in) {
        in.read(piece.data(), static_cast<std::streamsize>(piece.size()));
        const std::streamsize got = in.gcount();
        if (got <= 0)
            break;
        z.next_in = reinterpret_cast<Bytef*>(piece.data());
        z.avail_in = static_cast<uInt>(got);
        do {
            z.next_out = pass;
            z.avail_out = sizeof pass;
            const int rc = inflate(&z, Z_NO_FLUSH);
            if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
                failed = true;
                break;
            }
            const size_t produced = sizeof pass - z.avail_out;
            if (produced && !out.write(reinterpret_cast<const char*>(pass), static_cast<std::streamsize>(produced)))
                failed = true;
            if (rc == Z_STREAM_END) {
                ended = true;
                break;
            }
            if (rc == Z_BUF_ERROR)
                break;
        } while (!failed && (z.avail_out == 0 || z.avail_in > 0));
    }
    inflateEnd(&z);
    return ended && !failed;
}
