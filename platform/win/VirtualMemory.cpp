/*
 * Provides the Windows reserve, commit and release model on top of mmap. A reservation is an
 * inaccessible mapping recorded by base address in a table; committing opens its pages with
 * mprotect and sets their bits, and decommitting drops the contents and closes them again. g_lock
 * guards the table and the bits, while the counters are atomics that can be read without it.
 * VirtualQuery does not use the table: it looks through the kernel's own list of mappings, as
 * WalkAddressSpace turns it into runs.
 */
#include "platform/win/system/VirtualMemory.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

#include "platform/win/Errors.h"

namespace {

using hvn::win::kAllocationGranularity;
using hvn::win::kSystemPageSize;

constexpr uintptr_t kMaximumApplicationAddress = 0x00007FFFFFFEFFFFull;

// One mapping made by VirtualAlloc, keyed in the table by its base address. The size is a whole
// number of system pages.
struct Reservation {
    size_t size;
    std::vector<uint64_t> committed; // one bit per system page
};

std::mutex g_lock;
// Never destroyed: other libraries' static objects release memory during exit.
std::map<uintptr_t, Reservation>& Reservations()
{
    static auto* reservations = new std::map<uintptr_t, Reservation>;
    return *reservations;
}

std::atomic<uint64_t> g_commits{0};
std::atomic<uint64_t> g_decommits{0};
// Bytes committed now, changed only by what Mark reports, so committing the same page twice counts
// once.
std::atomic<uint64_t> g_committedBytes{0};

uintptr_t RoundDown(uintptr_t v, uintptr_t to) { return v - v % to; }

// Returns false when the rounded value would not fit: 5 rounded to 4 gives 8, but an address in
// the last partial unit has no multiple above it.
bool RoundUp(uintptr_t v, uintptr_t to, uintptr_t& out)
{
    const uintptr_t rest = v % to;
    if (rest == 0) {
        out = v;
        return true;
    }
    if (v > UINTPTR_MAX - (to - rest))
        return false;
    out = v + (to - rest);
    return true;
}

// Returns -1 for a protection that is not handled, which VirtualAlloc turns into an invalid
// parameter error.
int ProtectionOf(DWORD protect)
{
    switch (protect) {
    case PAGE_NOACCESS: return PROT_NONE;
    case PAGE_READONLY: return PROT_READ;
    case PAGE_READWRITE: return PROT_READ | PROT_WRITE;
    case PAGE_EXECUTE_READWRITE: return PROT_READ | PROT_WRITE | PROT_EXEC;
    default: return -1;
    }
}

// The reservation holding [start, end), or null. Called under g_lock.
std::pair<const uintptr_t, Reservation>* Holding(uintptr_t start, uintptr_t end)
{
    auto& all = Reservations();
    // upper_bound gives the first reservation that begins after start, so the one before it is the
    // only candidate. A range that runs past that candidate's end is refused, even if another
    // reservation follows directly.
    auto it = all.upper_bound(start);
    if (it == all.begin())
        return nullptr;
    --it;
    if (end > it->first + it->second.size || end <= start)
        return nullptr;
    return &*it;
}

// Marks pages committed or not; returns the bytes whose state changed.
uint64_t Mark(Reservation& r, size_t firstPage, size_t pages, bool commit)
{
    uint64_t changed = 0;
    for (size_t p = firstPage; p < firstPage + pages; ++p) {
        uint64_t& word = r.committed[p / 64];
        const uint64_t bit = uint64_t{1} << (p % 64);
        // Only a page in the other state is flipped and counted, which keeps the byte total right
        // when ranges overlap.
        if (((word & bit) != 0) != commit) {
            word ^= bit;
            changed += kSystemPageSize;
        }
    }
    return changed;
}

// mmap promises only page alignment, so this maps one granule more than needed and gives back the
// ends. With a granule of 0x10000 and a mapping at 0x7000, the base becomes 0x10000; the 0x9000
// bytes before it and the 0x7000 bytes after the range are unmapped.
void* ReserveAnywhere(size_t size)
{
    const size_t span = size + kAllocationGranularity;
    void* raw = mmap(nullptr, span, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    const uintptr_t start = reinterpret_cast<uintptr_t>(raw);
    uintptr_t base = 0;
    RoundUp(start, kAllocationGranularity, base);
    if (base > start)
        munmap(raw, base - start);
    const uintptr_t tail = base + size;
    if (start + span > tail)
        munmap(reinterpret_cast<void*>(tail), start + span - tail);
    return reinterpret_cast<void*>(base);
}

void* ReserveAt(uintptr_t base, size_t size)
{
    // MAP_FIXED_NOREPLACE makes the call fail when something is already mapped there; plain
    // MAP_FIXED would silently replace it.
    void* p = mmap(reinterpret_cast<void*>(base), size, PROT_NONE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED_NOREPLACE, -1, 0);
    if (p == MAP_FAILED)
        return nullptr;
    if (reinterpret_cast<uintptr_t>(p) != base) { // kernels that ignore the flag
        munmap(p, size);
        return nullptr;
    }
    return p;
}

// Opens every page the range touches, so one byte on either side of a page border commits two
// pages. The whole range must lie in one reservation. Takes g_lock itself, so the caller must not
// hold it.
LPVOID Commit(uintptr_t address, size_t size, int prot)
{
    uintptr_t end = 0;
    if (size > UINTPTR_MAX - address || !RoundUp(address + size, kSystemPageSize, end)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const uintptr_t start = RoundDown(address, kSystemPageSize);
    std::lock_guard lock(g_lock);
    auto* r = Holding(start, end);
    if (r == nullptr) {
        SetLastError(ERROR_INVALID_ADDRESS);
        return nullptr;
    }
    // Done before the bits are marked, so a failure leaves the records as they were. Pages already
    // committed keep their contents and just take the new protection.
    if (mprotect(reinterpret_cast<void*>(start), end - start, prot) != 0) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    const uint64_t changed =
        Mark(r->second, (start - r->first) / kSystemPageSize, (end - start) / kSystemPageSize, true);
    g_committedBytes += changed;
    ++g_commits;
    return reinterpret_cast<LPVOID>(start);
}

} // namespace

extern "C" {

// Without MEM_RESERVE it commits inside an existing reservation. With it, a new reservation is
// made, at the given address or anywhere when that is null, and MEM_COMMIT also opens the whole of
// it.
LPVOID VirtualAlloc(LPVOID address, SIZE_T size, DWORD allocationType, DWORD protect)
{
    const int prot = ProtectionOf(protect);
    if (size == 0 || prot < 0 || (allocationType & (MEM_RESERVE | MEM_COMMIT)) == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const uintptr_t addr = reinterpret_cast<uintptr_t>(address);
    if (!(allocationType & MEM_RESERVE)) {
        if (address == nullptr) {
            SetLastError(ERROR_INVALID_ADDRESS);
            return nullptr;
        }
        return Commit(addr, size, prot);
    }

    // The base goes down to a granule and the end up to a page, so the reservation covers all the
    // bytes asked for. With 0x10000 granules and 0x1000 pages, 0x100 bytes at 0x12345 reserve
    // 0x10000 to 0x13000.
    uintptr_t base = RoundDown(addr, kAllocationGranularity);
    uintptr_t end = 0;
    if (size > UINTPTR_MAX - addr || !RoundUp(addr + size, kSystemPageSize, end) ||
        end - base > kMaximumApplicationAddress) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    const size_t bytes = end - base;
    void* p = address != nullptr ? ReserveAt(base, bytes) : ReserveAnywhere(bytes);
    if (p == nullptr) {
        SetLastError(address != nullptr ? ERROR_INVALID_ADDRESS : ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    base = reinterpret_cast<uintptr_t>(p);
    {
        // Held only for this block, because Commit and VirtualFree below lock the same
        // non-recursive mutex.
        std::lock_guard lock(g_lock);
        Reservation r;
        r.size = bytes;
        // Rounds up to whole 64-bit words: 65 pages need two.
        r.committed.assign((bytes / kSystemPageSize + 63) / 64, 0);
        Reservations()[base] = std::move(r);
    }
    if ((allocationType & MEM_COMMIT) && Commit(base, bytes, prot) == nullptr) {
        VirtualFree(p, 0, MEM_RELEASE);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return p;
}

// MEM_RELEASE gives back a whole reservation and needs its exact base with size 0. MEM_DECOMMIT
// closes the touched pages but keeps the address range reserved; the two flags cannot be combined.
BOOL VirtualFree(LPVOID address, SIZE_T size, DWORD freeType)
{
    const uintptr_t addr = reinterpret_cast<uintptr_t>(address);
    if (address == nullptr || (freeType != MEM_DECOMMIT && freeType != MEM_RELEASE)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard lock(g_lock);
    if (freeType == MEM_RELEASE) {
        auto it = Reservations().find(addr);
        if (size != 0 || it == Reservations().end()) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        // Clearing all the bits yields how many bytes were still committed, which the counters
        // need before the entry goes.
        const uint64_t wasCommitted = Mark(it->second, 0, it->second.size / kSystemPageSize, false);
        munmap(address, it->second.size);
        if (wasCommitted != 0) {
            g_committedBytes -= wasCommitted;
            ++g_decommits;
        }
        Reservations().erase(it);
        return TRUE;
    }
    const uintptr_t start = RoundDown(addr, kSystemPageSize);
    uintptr_t end = 0;
    // Size 0 decommits from this page to the end of its reservation. With no reservation the end
    // stays 0, and the check below then fails with an invalid address.
    if (size == 0) {
        auto* r = Holding(start, start + 1);
        end = r != nullptr ? r->first + r->second.size : 0;
    } else if (size > UINTPTR_MAX - addr || !RoundUp(addr + size, kSystemPageSize, end)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto* r = Holding(start, end);
    if (r == nullptr) {
        SetLastError(ERROR_INVALID_ADDRESS);
        return FALSE;
    }
    void* p = reinterpret_cast<void*>(start);
    // Drops the contents and returns the memory to the system; pages committed again later read as
    // zero.
    madvise(p, end - start, MADV_DONTNEED);
    mprotect(p, end - start, PROT_NONE);
    g_committedBytes -= Mark(r->second, (start - r->first) / kSystemPageSize, (end - start) / kSystemPageSize, false);
    ++g_decommits;
    return TRUE;
}

SIZE_T VirtualQuery(LPCVOID address, MEMORY_BASIC_INFORMATION* info, SIZE_T length)
{
    const uintptr_t addr = reinterpret_cast<uintptr_t>(address);
    if (info == nullptr || length < sizeof(MEMORY_BASIC_INFORMATION) || addr > kMaximumApplicationAddress) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Each query reads the whole map afresh, so its cost grows with the number of mappings.
    for (const auto& run : hvn::win::WalkAddressSpace()) {
        const uintptr_t b = reinterpret_cast<uintptr_t>(run.BaseAddress);
        if (addr >= b && addr - b < run.RegionSize) {
            *info = run;
            const uintptr_t page = RoundDown(addr, kSystemPageSize);
            info->BaseAddress = reinterpret_cast<void*>(page);
            // Describes the run from the queried page on. With 0x1000-byte pages, address 0x12345
            // in a run of 0x4000 bytes at 0x10000 gives base 0x12000 and size 0x2000.
            info->RegionSize = run.RegionSize - (page - b);
            return sizeof(MEMORY_BASIC_INFORMATION);
        }
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
}

} // extern "C"

namespace hvn::win {

VirtualCommitCounters GetVirtualCommitCounters()
{
    return {g_commits.load(), g_decommits.load(), g_committedBytes.load()};
}

// Turns /proc/self/maps into an ordered list of free, reserved and committed runs between the
// lowest and highest application address. If the file cannot be opened, the whole range comes back
// as one free run.
std::vector<MEMORY_BASIC_INFORMATION> WalkAddressSpace()
{
    std::string text;
    const int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        char buf[65536];
        for (;;) {
            const ssize_t n = read(fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            text.append(buf, static_cast<size_t>(n));
        }
        close(fd);
    }

    std::vector<MEMORY_BASIC_INFORMATION> runs;
    // Joins a range to the previous run when they touch and agree in state and protection, so
    // several neighbouring mappings may appear as one.
    auto add = [&runs](uintptr_t from, uintptr_t to, DWORD state, DWORD protect) {
        if (to <= from)
            return;
        if (!runs.empty()) {
            auto& last = runs.back();
            if (last.State == state && last.Protect == protect &&
                reinterpret_cast<uintptr_t>(last.BaseAddress) + last.RegionSize == from) {
                last.RegionSize += to - from;
                return;
            }
        }
        MEMORY_BASIC_INFORMATION m{};
        m.BaseAddress = reinterpret_cast<void*>(from);
        m.AllocationBase = state == MEM_FREE ? nullptr : reinterpret_cast<void*>(from);
        m.AllocationProtect = protect;
        m.RegionSize = to - from;
        m.State = state;
        m.Protect = protect;
        m.Type = state == MEM_FREE ? 0 : MEM_PRIVATE;
        runs.push_back(m);
    };

    const uintptr_t top = kMaximumApplicationAddress + 1;
    // End of the space described so far; a mapping that starts beyond it leaves a free gap to
    // report.
    uintptr_t cursor = kMinimumApplicationAddress;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t eol = text.find('\n', pos);
        if (eol == std::string::npos)
            eol = text.size();
        const char* line = text.c_str() + pos;
        char* rest = nullptr;
        // A line begins "from-to perms", with both addresses in hexadecimal. Lines that do not
        // parse this way, or are empty ranges, are skipped.
        const uintptr_t from = std::strtoull(line, &rest, 16);
        const uintptr_t to = (rest != nullptr && *rest == '-') ? std::strtoull(rest + 1, &rest, 16) : 0;
        pos = eol + 1;
        if (to <= from || rest == nullptr || *rest != ' ')
            continue;
        const char* perms = rest + 1;
        // A mapping with no access at all is reported as reserved, which is how ReserveAnywhere
        // and ReserveAt leave their pages.
        const bool none = perms[0] != 'r' && perms[1] != 'w' && perms[2] != 'x';
        const uintptr_t lo = std::max(from, kMinimumApplicationAddress);
        const uintptr_t hi = std::min(to, top);
        if (hi <= lo)
            continue;
        if (lo > cursor)
            add(cursor, lo, MEM_FREE, PAGE_NOACCESS);
        // Anything without write access becomes read-only, executable code included: "r-xp" gives
        // PAGE_READONLY and "rwxp" PAGE_EXECUTE_READWRITE.
        DWORD protect = PAGE_NOACCESS;
        if (!none)
            protect = perms[1] == 'w' ? (perms[2] == 'x' ? PAGE_EXECUTE_READWRITE : PAGE_READWRITE) : PAGE_READONLY;
        add(lo, hi, none ? MEM_RESERVE : MEM_COMMIT, protect);
        cursor = std::max(cursor, hi);
    }
    if (cursor < top)
        add(cursor, top, MEM_FREE, PAGE_NOACCESS);
    return runs;
}

} // namespace hvn::win
