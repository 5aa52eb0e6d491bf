#pragma once
// Temporary files that slice stacks park slice components in. They live in the user's
// private slice-file folder under the temporary folder and are named
// "~SliceFile_<instance>_<strategy>_<index>.tmp" (2, 5 and 4 digits at least): the instance
// is this process's slot "SliceStackMutex<n>", held for its life, so that the clean-up of
// another process can tell files of running processes from leftovers.
//
// A file is created (exclusively) at its first access and deleted when its last shared
// reference goes. At most 20 files keep an open stream; the least recently accessed one
// is closed when a 21st is opened. Reads and writes name their position, so no seek state
// is shared between the components using one file. Small writes at the end are gathered
// and go out together (at the latest on Flush, a read of their bytes or the stream's
// close); small reads fetch a window ahead. Records are written and read in many small
// pieces, and one system call each would cost more than the bytes. A gathered write that
// fails marks the file failed: from then on every read and write of it fails, so that
// nothing reads back a hole as data.
//
// All registry state and all reading and writing of the files happens under one
// process-wide lock (Lock below): loads run on many threads.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class M2DSliceTempFile {
public:
    using Ptr = std::shared_ptr<M2DSliceTempFile>;
    // Held around every access and every use of a stream; recursive, so that dropping the
    // last reference of a file while holding it is fine.
    using Lock = std::unique_lock<std::recursive_mutex>;
    static Lock LockRegistry();

    static constexpr uint32_t SHARED_FILE_STRATEGY = 9999;
    static constexpr uint64_t FILE_SIZE_LIMIT = 200000000;
    static constexpr size_t MAX_OPEN_FILES = 20;
    // Bytes per transfer that the users of the files aim at.
    static constexpr unsigned BUFFER_SIZE = 262144;

    // A new file of the strategy (nothing on disk yet); clears stale files first, once
    // per process.
    static Ptr Create(uint32_t strategyNumber, uint32_t fileIndex);
    // The process's shared file; a new one (next index) once the current one is larger
    // than the size limit.
    static Ptr GetCurrentSharedFile();

    ~M2DSliceTempFile();
    M2DSliceTempFile(const M2DSliceTempFile&) = delete;
    M2DSliceTempFile& operator=(const M2DSliceTempFile&) = delete;

    // Makes the file the most recently used and opens it when needed; false when the file
    // cannot be created or opened. Call under LockRegistry (as every call below).
    bool Access();
    // Writes all bytes at the position (small ones at the end only gathered); false when
    // any of them could not be written.
    bool WriteAt(int64_t position, const void* data, size_t bytes);
    // Writes all bytes at the end of what was written so far and answers where they start;
    // -1 when they could not all be written.
    int64_t Append(const void* data, size_t bytes);
    // Reads exactly `bytes` bytes at the position; false on a short or failed read.
    bool ReadAt(int64_t position, void* data, size_t bytes);
    // As WriteAt and ReadAt, but never gathered or windowed: for callers that move whole
    // buffers of their own, to whom another copy would only cost time.
    bool WriteDirect(int64_t position, const void* data, size_t bytes);
    bool ReadDirect(int64_t position, void* data, size_t bytes);
    // The bytes [position, position + bytes) in place, through the window that small reads
    // fetch ahead (at most BUFFER_SIZE of them): valid until the next call on this file.
    // Null when they cannot all be read. Readers that go through a file's records in order
    // then take many records per system call and copy nothing.
    const unsigned char* View(int64_t position, size_t bytes);
    // Writes the gathered bytes out; false when they (or earlier ones) could not be written.
    bool Flush();
    // The end of what was written through this object (where Append writes).
    int64_t GetEnd() const { return m_end; }
    // The file's length on disk, gathered bytes included, through an access; -1 when it
    // cannot be opened.
    int64_t GetSize();

    const std::wstring& GetPath() const { return m_path; }
    // The file part: name without folder and extension.
    const std::wstring& GetName() const { return m_name; }
    // 0 while the file has no open stream.
    uint64_t GetAccessNumber() const { return m_accessNumber; }
    bool HasStream() const { return m_fd >= 0; }

    // This process's instance number (its slot), 0 when none could be had; then no
    // temporary slice file can be made.
    static uint32_t GetInstanceNumber();
    // The private folder, ending in '/'; empty when it cannot be had.
    static std::string GetFolder();
    // Deletes the files of instances that no longer run and earlier files of this instance
    // that this process did not make. Runs once per process; later calls do nothing.
    static void RemoveStaleSliceFiles();
    // Files with an open stream.
    static size_t GetOpenFileCount();

private:
    M2DSliceTempFile() = default;
    void CloseStream();
    bool FlushGathered();
    void DropWindowOver(int64_t position, size_t bytes);
    bool WriteThrough(int64_t position, const void* data, size_t bytes);
    bool ReadThrough(int64_t position, void* data, size_t bytes);
    // Reads up to `bytes` bytes (fewer at the end of the file); how many, -1 on an error.
    int64_t ReadSome(int64_t position, void* data, size_t bytes);

    int m_fd = -1;
    int64_t m_end = 0;
    std::wstring m_path;
    std::wstring m_name;
    uint64_t m_accessNumber = 0;
    bool m_created = false;
    bool m_failed = false;
    // Bytes written at the end but not yet to the file: [m_gatheredAt, m_end).
    std::vector<unsigned char> m_gathered;
    int64_t m_gatheredAt = 0;
    // A copy of the file's bytes [m_windowAt, m_windowAt + m_window.size()).
    std::vector<unsigned char> m_window;
    int64_t m_windowAt = 0;
};
