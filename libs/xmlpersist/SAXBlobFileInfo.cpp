/*
 * Packs several blobs one after another into a single zip entry and reads them back by offset and
 * size. One MSAXBlobFileInfo holds the open entry and its buffer, works in the one direction its
 * constructor chose, and is shared through plain pointers by the blob and stream objects, so it
 * must outlive their use. A writer calls Initialise before each blob, writes through the stream,
 * calls Finish to record offset and size, and calls Close at the end. A reader calls Initialise
 * with a recorded offset and size, then reads at most that many bytes.
 */
#include "xmlpersist/zip/SAXBlobFileInfo.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "xmlpersist/SAXUtilities.h"

namespace {
// Offsets and sizes are handed out as int, so the written position may not pass 2147483647.
constexpr int64_t kMaxBlobPosition = std::numeric_limits<int>::max();
}

MSAXBlobFileInfo::MSAXBlobFileInfo(MZipArchive* archive, const std::string& entryName)
    : m_name(entryName),
      m_archive(archive),
      m_readPosition(0),
      m_blobStart(0),
      m_buffer(new unsigned char[kReadAheadSize]),
      m_cursor(nullptr),
      m_available(0),
      m_freeSpace(0),
      m_flushed(0),
      m_mode(0),
      m_entrySize(0)
{
    m_cursor = m_buffer.get();
    MZipArchive::MZipFileInfo info;
    // A null archive is reported like a missing entry. No entry is open yet, so there is nothing
    // to close.
    if (!m_archive || !m_archive->GetFileInfo(entryName, info))
        throw MZipArchiveError::MFileNotFound(HvnSAX::EntryNameToWide(entryName));
    // Blob offsets count uncompressed bytes, so this is the size that Initialise and _Fill use as
    // their bound.
    m_entrySize = info.uncompressedSize;
    m_entry = m_archive->FileOpenRead(entryName);
}

MSAXBlobFileInfo::MSAXBlobFileInfo(MZipArchive* archive, const std::string& entryName, ESAXCompressionLevel level)
    : m_name(entryName),
      m_archive(archive),
      m_readPosition(0),
      m_blobStart(0),
      m_buffer(new unsigned char[kBufferSize]),
      m_cursor(nullptr),
      m_available(0),
      m_freeSpace(kBufferSize),
      m_flushed(0),
      m_mode(1),
      m_entrySize(0)
{
    m_cursor = m_buffer.get();
    if (!m_archive)
        throw MZipArchiveError::MFileNotCreated(HvnSAX::EntryNameToWide(entryName));
    m_entry = m_archive->FileOpenWrite(entryName, static_cast<int>(level));
}

MSAXBlobFileInfo::~MSAXBlobFileInfo()
{
    try {
        Close();
    } catch (...) {
        // Destruction cannot report: Close is called first wherever the result matters.
    }
}

bool MSAXBlobFileInfo::Close()
{
    if (!m_entry.handle)
        return true;
    if (m_mode == 1) {
        try {
            _DumpBuffer();
        } catch (...) {
            // The entry is closed even when the last flush fails; the caller then gets the write
            // error instead of the result of the close.
            m_archive->FileCloseWrite(m_entry);
            throw;
        }
        return m_archive->FileCloseWrite(m_entry);
    }
    m_archive->FileCloseRead(m_entry);
    return true;
}

// ------------------------------------------------------------------ write mode

void MSAXBlobFileInfo::_DumpBuffer()
{
    // Used and free bytes add up to kBufferSize: with 16000 free, 384 are written.
    const int filled = kBufferSize - m_freeSpace;
    if (filled > 0 && m_entry.handle)
        m_archive->FileWriteBuffer(m_entry, m_buffer.get(), static_cast<unsigned int>(filled));
    // _Position adds m_flushed to the buffered bytes, so the counter and the free space must
    // change together or the position would jump at a flush.
    m_flushed += filled;
    m_cursor = m_buffer.get();
    m_freeSpace = kBufferSize;
}

int MSAXBlobFileInfo::WriteBuffer(const void* source, int count)
{
    if (m_mode != 1 || count <= 0 || !source)
        return 0;
    // Tested before a byte is copied, so a refused write leaves buffer and position as they were.
    if (_Position() + count > kMaxBlobPosition)
        throw MZipArchiveError::MInflate(HvnSAX::EntryNameToWide(m_name)); // offsets are ints
    if (count <= m_freeSpace) {
        std::memcpy(m_cursor, source, static_cast<size_t>(count));
        m_cursor += count;
        m_freeSpace -= count;
        return count;
    }
    return _WriteBuffer(static_cast<const unsigned char*>(source), count);
}

// Reached only when count exceeds the free space. With 100 bytes free and 40000 to write, 100
// complete the buffer and it is flushed, 32768 go directly to the archive, and the last 7132 wait
// in the buffer.
int MSAXBlobFileInfo::_WriteBuffer(const unsigned char* source, int count)
{
    int rest = count;
    if (m_freeSpace == 0)
        _DumpBuffer();
    // Fill what is left of the buffer, then hand whole buffers on.
    if (m_freeSpace < kBufferSize && rest > m_freeSpace) {
        const int part = m_freeSpace;
        std::memcpy(m_cursor, source, static_cast<size_t>(part));
        m_cursor += part;
        m_freeSpace = 0;
        source += part;
        rest -= part;
        _DumpBuffer();
    }
    // The buffer is empty by now, so writing straight from the source cannot overtake earlier
    // bytes.
    if (rest >= kBufferSize) {
        const int whole = rest - rest % kBufferSize;
        m_archive->FileWriteBuffer(m_entry, source, static_cast<unsigned int>(whole));
        m_flushed += whole;
        source += whole;
        rest -= whole;
    }
    std::memcpy(m_cursor, source, static_cast<size_t>(rest));
    m_cursor += rest;
    m_freeSpace -= rest;
    return count;
}

bool MSAXBlobFileInfo::Initialise()
{
    // The cast loses nothing because WriteBuffer keeps the position within int.
    m_blobStart = static_cast<int>(_Position());
    return true;
}

int MSAXBlobFileInfo::GetBlobSize() const
{
    // While writing, the size is the distance from the blob's start and grows with each write;
    // while reading, it is the fixed size given to Initialise.
    if (m_mode == 1)
        return static_cast<int>(_Position() - m_blobStart);
    return m_blobSize;
}

// ------------------------------------------------------------------- read mode

int MSAXBlobFileInfo::_Fill()
{
    // A whole buffer of the entry, read ahead: a run of small blobs costs one read, not
    // one each. What lies beyond the current blob is handed out only to later blobs.
    const int amount = static_cast<int>(std::max<int64_t>(0, std::min<int64_t>(m_entrySize - m_readPosition, kReadAheadSize)));
    // A short read is continued, and the first empty or failed one ends the loop; m_readPosition
    // advances by what really arrived.
    int got = 0;
    while (got < amount && m_entry.handle) {
        const int n = m_archive->FileExtractBuffer(m_entry, m_buffer.get() + got, static_cast<unsigned int>(amount - got));
        if (n <= 0)
            break;
        got += n;
    }
    m_cursor = m_buffer.get();
    m_available = got;
    m_readPosition += got;
    return got;
}

int MSAXBlobFileInfo::ReadBuffer(void* destination, int count)
{
    if (m_mode != 0 || count <= 0 || !destination)
        return 0;
    // Never beyond the blob, and nothing when its start was never reached.
    const int64_t position = static_cast<int64_t>(m_readPosition) - m_available;
    // For a blob at offset 100 with size 50 and a position of 130, 20 bytes are left, so a request
    // for 64 is cut to 20.
    const int64_t left = static_cast<int64_t>(m_blobStart) + m_blobSize - position;
    if (position < m_blobStart || left <= 0)
        return 0;
    if (count > left)
        count = static_cast<int>(left);
    if (count <= m_available) {
        std::memcpy(destination, m_cursor, static_cast<size_t>(count));
        m_cursor += count;
        m_available -= count;
        return count;
    }
    return _ReadBuffer(static_cast<unsigned char*>(destination), count);
}

// Drains the buffer first, then refills it or reads directly. The result is smaller than count
// when the entry yields no more data.
int MSAXBlobFileInfo::_ReadBuffer(unsigned char* destination, int count)
{
    int done = 0;
    while (done < count) {
        if (m_available == 0) {
            const int rest = count - done;
            if (rest >= kReadAheadSize) {
                // Large requests bypass the buffer.
                while (done < count) {
                    const int n = m_archive->FileExtractBuffer(m_entry, destination + done,
                                                               static_cast<unsigned int>(count - done));
                    if (n <= 0)
                        break;
                    done += n;
                    // Direct reads must advance this too, since ReadBuffer derives the current
                    // position from it.
                    m_readPosition += n;
                }
                m_cursor = m_buffer.get();
                return done;
            }
            if (_Fill() == 0)
                return done;
        }
        const int n = std::min(m_available, count - done);
        std::memcpy(destination + done, m_cursor, static_cast<size_t>(n));
        m_cursor += n;
        m_available -= n;
        done += n;
    }
    return done;
}

bool MSAXBlobFileInfo::Initialise(int offset, int size)
{
    // The sum is formed in 64 bits so that a large offset plus size cannot wrap and pass the test.
    if (m_mode != 0 || offset < 0 || size < 0 || static_cast<int64_t>(offset) + size > m_entrySize)
        return false;
    m_blobStart = offset;
    m_blobSize = size;
    // An empty blob needs no positioning, because ReadBuffer returns 0 for it wherever the entry
    // stands.
    if (size == 0)
        return true;
    // The entry is only read forwards. Blobs requested in ascending order avoid this reopening and
    // the reading up to the offset that follows it.
    if (offset < m_readPosition - m_available) {
        // Behind the first unread byte: start the entry again.
        m_archive->FileCloseRead(m_entry);
        m_entry = m_archive->FileOpenRead(m_name);
        m_readPosition = 0;
        m_available = 0;
        m_cursor = m_buffer.get();
    }
    _SkipTo(offset);
    return true;
}

// Moves forward by reading and discarding. From position 65536 to offset 100000, one full _Fill
// leads to 131072, which is 31072 too far, so the cursor skips 34464 bytes and 31072 stay
// available.
void MSAXBlobFileInfo::_SkipTo(int offset)
{
    if (offset < m_readPosition) {
        // Within the buffer (the first unread byte is not behind the offset).
        const int skip = offset - (m_readPosition - m_available);
        m_cursor += skip;
        m_available -= skip;
        return;
    }
    m_available = 0;
    m_cursor = m_buffer.get();
    while (m_readPosition < offset) {
        if (_Fill() == 0) {
            m_available = 0; // the entry ends early: the blob reads nothing
            return;
        }
        const int ahead = m_readPosition - offset;
        if (ahead > 0) {
            m_cursor += m_available - ahead;
            m_available = ahead;
            return;
        }
        m_available = 0;
    }
}

// Buffered bytes count as unread, so the archive is asked only once the buffer is used up.
bool MSAXBlobFileInfo::IsEndOfFile()
{
    return m_mode == 0 && m_entry.handle && m_available == 0 && m_archive->FileIsEndOfFile(m_entry);
}

// --------------------------------------------------------------------- streams

MSAXStreamBinaryOutImp::MSAXStreamBinaryOutImp(MSAXBlobFileInfo* buffer) : m_buffer(buffer) {}
MSAXStreamBinaryOutImp::~MSAXStreamBinaryOutImp() = default;

int MSAXStreamBinaryOutImp::WriteBuffer(const char* data, int length)
{
    if (!m_buffer || length <= 0)
        return 0;
    m_buffer->WriteBuffer(data, length);
    return length;
}

namespace HvnSAX {
MSAXStreamBinaryInImp::MSAXStreamBinaryInImp(MSAXBlobFileInfo* buffer) : m_buffer(buffer) {}
MSAXStreamBinaryInImp::~MSAXStreamBinaryInImp() = default;

int MSAXStreamBinaryInImp::ReadBuffer(void* data, int length)
{
    return m_buffer ? m_buffer->ReadBuffer(data, length) : 0;
}

int MSAXStreamBinaryInImp::GetSize()
{
    // Taken from the shared buffer, so it is the size of the blob last selected with Initialise.
    return m_buffer ? m_buffer->GetBlobSize() : 0;
}
} // namespace HvnSAX

MSAXBlobWrite::MSAXBlobWrite(MSAXBlobFileInfo* buffer, const void* owner)
    : m_buffer(buffer), m_owner(owner), m_offset(0), m_size(0), m_stream(std::make_unique<MSAXStreamBinaryOutImp>(buffer))
{
}

MSAXBlobWrite::~MSAXBlobWrite() = default;

// Copies name, offset and size out of the shared buffer before the next Initialise changes them;
// until then the getters return an empty name and zeros. The entry stays open for further blobs,
// and a second call keeps the recorded values.
bool MSAXBlobWrite::Finish()
{
    if (m_stream && m_buffer) {
        m_name = m_buffer->GetFileName();
        m_offset = m_buffer->GetBlobOffset();
        m_size = m_buffer->GetBlobSize();
    }
    m_stream.reset();
    m_buffer = nullptr;
    return true;
}

MSAXStreamBinaryOut* MSAXBlobWrite::GetStream()
{
    // Null after Finish, which ends writing through this blob.
    return m_stream.get();
}

MSAXBlobRead::MSAXBlobRead(MSAXBlobFileInfo* buffer) : m_stream(std::make_unique<HvnSAX::MSAXStreamBinaryInImp>(buffer)) {}
MSAXBlobRead::~MSAXBlobRead() = default;

MSAXStreamBinaryIn* MSAXBlobRead::GetStream()
{
    return m_stream.get();
}
