// IStream over a global memory block.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

#include "platform/com/ComBase.h"
#include "platform/win/system/GlobalMemory.h"

namespace {

class GlobalStream final : public IStream {
public:
    GlobalStream(HGLOBAL block, bool owns) : m_block(block), m_size(GlobalSize(block)), m_owns(owns) {}

    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        if (IsEqualGUID(iid, IID_IStream) || IsEqualGUID(iid, IID_ISequentialStream) || IsEqualGUID(iid, IID_IUnknown)) {
            *object = static_cast<IStream*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++m_count; }
    ULONG Release() override
    {
        const ULONG now = --m_count;
        if (now == 0) {
            if (m_owns)
                GlobalFree(m_block);
            delete this;
        }
        return now;
    }

    HRESULT Read(void* buffer, ULONG count, ULONG* read) override
    {
        if (!buffer && count)
            return STG_E_INVALIDPOINTER;
        const uint64_t n = m_position < m_size ? std::min<uint64_t>(count, m_size - m_position) : 0;
        if (n) {
            const auto* bytes = static_cast<const unsigned char*>(GlobalLock(m_block));
            if (!bytes)
                return E_FAIL;
            std::memcpy(buffer, bytes + m_position, size_t(n));
            GlobalUnlock(m_block);
        }
        m_position += n;
        if (read)
            *read = ULONG(n);
        return n < count ? S_FALSE : S_OK;
    }
    HRESULT Write(const void* buffer, ULONG count, ULONG* written) override
    {
        if (written)
            *written = 0;
        if (!buffer && count)
            return STG_E_INVALIDPOINTER;
        if (m_position > m_size || count > m_size - m_position)
            return STG_E_MEDIUMFULL;
        if (count) {
            auto* bytes = static_cast<unsigned char*>(GlobalLock(m_block));
            if (!bytes)
                return E_FAIL;
            std::memcpy(bytes + m_position, buffer, count);
            GlobalUnlock(m_block);
        }
        m_position += count;
        if (written)
            *written = count;
        return S_OK;
    }
    HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) override
    {
        int64_t base = 0;
        switch (origin) {
        case STREAM_SEEK_SET: base = 0; break;
        case STREAM_SEEK_CUR: base = int64_t(m_position); break;
        case STREAM_SEEK_END: base = int64_t(m_size); break;
        default: return STG_E_INVALIDFUNCTION;
        }
        // Before the start is an error; past the end is allowed, as for any stream.
        if ((move.QuadPart < 0 && -move.QuadPart > base) || (move.QuadPart > 0 && base > INT64_MAX - move.QuadPart))
            return STG_E_INVALIDFUNCTION;
        m_position = uint64_t(base + move.QuadPart);
        if (position)
            position->QuadPart = m_position;
        return S_OK;
    }
    HRESULT SetSize(ULARGE_INTEGER size) override
    {
        if (size.QuadPart > GlobalSize(m_block))
            return STG_E_MEDIUMFULL;
        m_size = size.QuadPart;
        return S_OK;
    }
    HRESULT CopyTo(IStream* target, ULARGE_INTEGER count, ULARGE_INTEGER* read, ULARGE_INTEGER* written) override
    {
        if (!target)
            return STG_E_INVALIDPOINTER;
        uint64_t done = 0, out = 0;
        unsigned char chunk[16384];
        HRESULT hr = S_OK;
        while (done < count.QuadPart) {
            ULONG got = 0;
            hr = Read(chunk, ULONG(std::min<uint64_t>(sizeof chunk, count.QuadPart - done)), &got);
            if (FAILED(hr) || got == 0)
                break;
            done += got;
            ULONG put = 0;
            hr = target->Write(chunk, got, &put);
            out += put;
            if (FAILED(hr))
                break;
        }
        if (read)
            read->QuadPart = done;
        if (written)
            written->QuadPart = out;
        return FAILED(hr) ? hr : S_OK;
    }
    HRESULT Commit(DWORD) override { return S_OK; }
    HRESULT Revert() override { return S_OK; }
    HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
    HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
    HRESULT Stat(STATSTG* statistics, DWORD) override
    {
        if (!statistics)
            return STG_E_INVALIDPOINTER;
        *statistics = STATSTG{};
        statistics->type = STGTY_STREAM;
        statistics->cbSize.QuadPart = m_size;
        return S_OK;
    }
    HRESULT Clone(IStream**) override { return E_NOTIMPL; }

private:
    HGLOBAL m_block;
    uint64_t m_size;
    uint64_t m_position = 0;
    bool m_owns;
    std::atomic<ULONG> m_count{1};
};

} // namespace

extern "C" HRESULT CreateStreamOnHGlobal(HANDLE block, BOOL deleteOnRelease, IStream** stream)
{
    if (!stream)
        return E_INVALIDARG;
    *stream = nullptr;
    const bool fresh = block == nullptr;
    if (fresh && !(block = GlobalAlloc(GMEM_MOVEABLE, 0)))
        return E_OUTOFMEMORY;
    if (!fresh && GlobalLock(block) == nullptr)
        return E_INVALIDARG;
    if (!fresh)
        GlobalUnlock(block);
    auto* created = new (std::nothrow) GlobalStream(block, fresh || deleteOnRelease);
    if (!created) {
        if (fresh)
            GlobalFree(block);
        return E_OUTOFMEMORY;
    }
    *stream = created;
    return S_OK;
}
