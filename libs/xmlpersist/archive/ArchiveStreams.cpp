/*
 * Wraps C stdio files as byte streams with 64-bit positions and layers a CRC-32 trailer on top.
 * CrcOutputStream passes bytes to an OutputFileStream while folding them into a running register,
 * and its Close appends the complement as four little-endian bytes. VerifyCrcFile recomputes that
 * value over everything before the trailer, and CrcInputStream can run it before it opens the
 * file, then hides the trailer from its reader. Failures surface as exceptions of specific types,
 * and using a file stream after its Close throws StreamClosedError.
 */
#include "xmlpersist/archive/ArchiveStreams.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

#include "platform/win/files/Paths.h"

namespace HvnSax64Bit {

IInputStream::~IInputStream() = default;
IOutputStream::~IOutputStream() = default;

namespace {
// Largest position off_t can hold. Seek compares against it before casting, because a larger
// unsigned value would not survive the conversion to the signed type.
constexpr uint64_t kMaxOffset = static_cast<uint64_t>(std::numeric_limits<off_t>::max());

// ftello reports failure as -1, which the unsigned cast would otherwise turn into a huge but
// plausible position.
uint64_t Tell(FILE* f)
{
    const off_t p = ftello(f);
    if (p < 0)
        throw NavigationError();
    return static_cast<uint64_t>(p);
}

void Seek(FILE* f, uint64_t position)
{
    if (position > kMaxOffset || fseeko(f, static_cast<off_t>(position), SEEK_SET) != 0)
        throw NavigationError();
}
} // namespace

// ------------------------------------------------------------------ InputFileStream

InputFileStream::InputFileStream(const std::wstring& path)
    : m_file(hvn::win::OpenRegularFile(hvn::win::ToFsPath(path)))
{
    // The destructor does not run when a constructor throws, but here there is no open file to
    // release.
    if (!m_file)
        throw OpenReadError();
}

InputFileStream::~InputFileStream()
{
    Close();
}

FILE* InputFileStream::_File() const
{
    if (!m_file)
        throw StreamClosedError();
    return m_file;
}

uint32_t InputFileStream::Read(ByteBuffer buffer)
{
    FILE* f = _File();
    if (buffer.size() == 0)
        return 0;
    // A short count is normal at the end of the file, so only ferror separates a failure from the
    // end.
    const size_t got = std::fread(buffer.begin(), 1, buffer.size(), f);
    if (std::ferror(f))
        throw ReadError();
    return static_cast<uint32_t>(got);
}

bool InputFileStream::IsAtEnd() const
{
    return std::feof(_File()) != 0;
}

uint64_t InputFileStream::GetPosition() const
{
    return Tell(_File());
}

void InputFileStream::SetPosition(uint64_t position)
{
    Seek(_File(), position);
}

// Measures by seeking to the end and back, so the caller's position is kept. The seeks clear the
// end-of-file indicator: IsAtEnd is false afterwards, even if it was true before.
uint64_t InputFileStream::GetEndPosition()
{
    FILE* f = _File();
    const uint64_t here = Tell(f);
    if (fseeko(f, 0, SEEK_END) != 0)
        throw NavigationError();
    const uint64_t end = Tell(f);
    Seek(f, here);
    return end;
}

void InputFileStream::Close()
{
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
}

// ----------------------------------------------------------------- OutputFileStream

OutputFileStream::OutputFileStream(const std::wstring& path)
    : m_file(std::fopen(hvn::win::ToFsPath(path).c_str(), "wb"))
{
    // Mode "wb" creates the file or empties an existing one, so the old content is gone once this
    // check passes.
    if (!m_file)
        throw OpenWriteError();
}

OutputFileStream::~OutputFileStream()
{
    Close();
}

FILE* OutputFileStream::_File() const
{
    if (!m_file)
        throw StreamClosedError();
    return m_file;
}

void OutputFileStream::Write(ConstByteBuffer buffer)
{
    FILE* f = _File();
    if (buffer.size() == 0)
        return;
    // fwrite returns fewer items than asked only on an error, so a short count is never retried.
    if (std::fwrite(buffer.begin(), 1, buffer.size(), f) != buffer.size() || std::ferror(f))
        throw WriteError();
}

uint64_t OutputFileStream::GetPosition() const
{
    return Tell(_File());
}

void OutputFileStream::SetPosition(uint64_t position)
{
    Seek(_File(), position);
}

void OutputFileStream::SetPositionToEnd()
{
    if (fseeko(_File(), 0, SEEK_END) != 0)
        throw NavigationError();
}

void OutputFileStream::Close()
{
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
}

// ------------------------------------------------------------------- SubInputStream

SubInputStream::SubInputStream(IInputStream& source, uint64_t length)
    : m_source(source), m_length(length), m_remaining(length)
{
}

SubInputStream::~SubInputStream() = default;

// Reads straight from the shared source, so the source's own position moves along and stands right
// behind the window once it is used up.
uint32_t SubInputStream::Read(ByteBuffer buffer)
{
    // The cast cannot lose bits: m_remaining is below a 32-bit size here.
    if (m_remaining < buffer.size())
        buffer = ByteBuffer(buffer.begin(), static_cast<size_t>(m_remaining));
    if (buffer.size() == 0)
        return 0;
    const uint32_t got = m_source.Read(buffer);
    // The min keeps the unsigned counter from wrapping if a source reports more bytes than it was
    // asked for.
    m_remaining -= std::min<uint64_t>(got, m_remaining);
    return got;
}

// Tells only that the window is used up. If the source runs dry earlier, Read returns 0 while this
// stays false, so a loop on IsAtEnd must also stop on 0.
bool SubInputStream::IsAtEnd() const
{
    return m_remaining == 0;
}

// ---------------------------------------------------------------------------- CRC

uint32_t CrcUpdate(uint32_t crcRegister, const unsigned char* data, size_t length)
{
    // zlib's crc32 works on the complemented register.
    return ~static_cast<uint32_t>(crc32_z(~crcRegister & 0xFFFFFFFFu, data, length));
}

// Reads the body in 64 KiB chunks, then the trailer from the same file. A file of exactly four
// bytes has an empty body: the register stays 0xFFFFFFFF, its complement is 0, and only four zero
// bytes pass.
void VerifyCrcFile(const std::wstring& path)
{
    InputFileStream file(path);
    const uint64_t length = file.GetEndPosition();
    if (length < 4)
        throw CheckSumError();
    uint32_t crc = kCrcInitial;
    {
        SubInputStream body(file, length - 4);
        std::vector<unsigned char> chunk(64 * 1024);
        while (!body.IsAtEnd()) {
            const uint32_t got = body.Read(ByteBuffer(chunk));
            if (got == 0)
                throw CheckSumError();
            crc = CrcUpdate(crc, chunk.data(), got);
        }
    }
    // The body window has consumed length - 4 bytes, so the file now stands at the trailer and no
    // seek is needed.
    unsigned char trailer[4];
    uint32_t got = 0;
    while (got < 4) {
        const uint32_t n = file.Read(ByteBuffer(trailer + got, 4 - got));
        if (n == 0)
            throw CheckSumError();
        got += n;
    }
    // Assembled byte by byte, so the host's byte order does not matter: 78 56 34 12 gives
    // 0x12345678.
    const uint32_t stored = static_cast<uint32_t>(trailer[0]) | (static_cast<uint32_t>(trailer[1]) << 8) |
                            (static_cast<uint32_t>(trailer[2]) << 16) | (static_cast<uint32_t>(trailer[3]) << 24);
    if (stored != ~crc)
        throw CheckSumError();
}

CrcOutputStream<OutputFileStream>::CrcOutputStream(const wchar_t* path)
    : m_stream(path ? std::wstring(path) : std::wstring()), m_crc(kCrcInitial), m_closed(false)
{
}

CrcOutputStream<OutputFileStream>::~CrcOutputStream()
{
    try {
        Close();
    } catch (...) {
        // A destructor cannot report; Close() is the way to learn about a failed trailer.
    }
}

void CrcOutputStream<OutputFileStream>::Write(ConstByteBuffer buffer)
{
    m_stream.Write(buffer);
    // Updated after the write, so a buffer whose write threw does not enter the checksum.
    m_crc = CrcUpdate(m_crc, buffer.begin(), buffer.size());
}

uint64_t CrcOutputStream<OutputFileStream>::GetPosition() const
{
    return m_stream.GetPosition();
}

void CrcOutputStream<OutputFileStream>::Close()
{
    if (m_closed)
        return;
    // Set before the trailer is written, so that after a failure neither a second Close nor the
    // destructor tries to append it again.
    m_closed = true;
    const uint32_t value = ~m_crc;
    const unsigned char trailer[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                                      static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
    try {
        m_stream.Write(ConstByteBuffer(trailer, 4));
    } catch (...) {
        // Releases the file before the error goes on to the caller.
        m_stream.Close();
        throw;
    }
    m_stream.Close();
}

namespace {
// Returns the path unchanged, which lets the check run inside the member initializer, before
// m_stream opens the file.
const std::wstring& Verified(const std::wstring& path, bool verify)
{
    if (verify)
        VerifyCrcFile(path);
    return path;
}
} // namespace

CrcInputStream<InputFileStream>::CrcInputStream(const std::wstring& path, bool verify)
    : m_stream(Verified(path, verify)), m_fileLength(0), m_logicalEnd(0), m_position(0)
{
    // GetEndPosition restores the position, so the stream still stands at 0 and agrees with
    // m_position.
    m_fileLength = m_stream.GetEndPosition();
    if (m_fileLength < 4)
        throw CheckSumError();
    m_logicalEnd = m_fileLength - 4;
}

CrcInputStream<InputFileStream>::~CrcInputStream() = default;

uint32_t CrcInputStream<InputFileStream>::Read(ByteBuffer buffer)
{
    // Returning here also keeps the unsigned subtraction below from wrapping.
    if (m_position >= m_logicalEnd)
        return 0;
    const uint64_t left = m_logicalEnd - m_position;
    if (left < buffer.size())
        buffer = ByteBuffer(buffer.begin(), static_cast<size_t>(left));
    const uint32_t got = m_stream.Read(buffer);
    m_position += got;
    return got;
}

bool CrcInputStream<InputFileStream>::IsAtEnd() const
{
    return m_position >= m_logicalEnd;
}

uint64_t CrcInputStream<InputFileStream>::GetPosition() const
{
    return m_position;
}

void CrcInputStream<InputFileStream>::SetPosition(uint64_t position)
{
    // The logical end itself is a valid target. In a 132-byte file it is 128, so 128 is accepted
    // and 129 throws.
    if (position > m_logicalEnd)
        throw NavigationError();
    m_stream.SetPosition(position);
    // Stored only after the seek succeeded, so a throw leaves the old value in place.
    m_position = position;
}

uint64_t CrcInputStream<InputFileStream>::GetEndPosition()
{
    return m_logicalEnd;
}

} // namespace HvnSax64Bit
