#include "mfcext/ComStream.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <stdexcept>

namespace MFCA::Private {

class ComStream final : public IStream {
public:
    ComStream(const void* data, unsigned int size, const boost::function<void(const void*)>& release)
        : begin_(static_cast<const BYTE*>(data)), current_(begin_), end_(begin_ + size), release_(release)
    {
        if (!data)
            throw std::logic_error("data buffer is null");
    }

    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        if (Same(iid, IID_IStream) || Same(iid, IID_ISequentialStream) || Same(iid, IID_IUnknown)) {
            *object = static_cast<IStream*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++count_; }
    ULONG Release() override
    {
        const ULONG now = --count_;
        if (now == 0) {
            if (release_)
                release_(begin_);
            delete this;
        }
        return now;
    }

    HRESULT Read(void* buffer, ULONG count, ULONG* read) override
    {
        const ULONG remaining = static_cast<ULONG>(end_ - current_);
        if (remaining == 0) {
            if (read)
                *read = 0;
            return S_FALSE;
        }
        const ULONG n = std::min(count, remaining);
        if (n)
            std::memcpy(buffer, current_, n);
        current_ += n;
        if (read)
            *read = n;
        return S_OK;
    }
    HRESULT Write(const void*, ULONG, ULONG*) override { return STG_E_ACCESSDENIED; }

    HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) override
    {
        const uint64_t raw = static_cast<uint64_t>(move.QuadPart);
        const uint32_t low = static_cast<uint32_t>(raw);
        const uint32_t high = static_cast<uint32_t>(raw >> 32);
        const uint64_t size = static_cast<uint64_t>(end_ - begin_);
        const uint64_t at = static_cast<uint64_t>(current_ - begin_);
        const bool forward = high == 0;
        const bool backward = high == 0xFFFFFFFFu && low != 0;
        const uint64_t magnitude = backward ? (uint64_t(1) << 32) - low : 0;
        uint64_t target;
        switch (origin) {
        case STREAM_SEEK_SET:
            if (!forward || low > size)
                return E_FAIL;
            target = low;
            break;
        case STREAM_SEEK_CUR:
            if (forward && low <= size - at)
                target = at + low;
            else if (backward && magnitude <= at)
                target = at - magnitude;
            else
                return E_FAIL;
            break;
        case STREAM_SEEK_END:
            if (forward && low == 0)
                target = size;
            else if (backward && magnitude <= size)
                target = size - magnitude;
            else
                return E_FAIL;
            break;
        default:
            return E_FAIL;
        }
        current_ = begin_ + target;
        if (position)
            position->QuadPart = target;
        return S_OK;
    }
    HRESULT SetSize(ULARGE_INTEGER) override { return STG_E_INVALIDFUNCTION; }
    HRESULT CopyTo(IStream* target, ULARGE_INTEGER count, ULARGE_INTEGER* read, ULARGE_INTEGER* written) override
    {
        if (!target)
            return E_POINTER;
        const uint64_t wanted = (count.QuadPart >> 32) ? 0xFFFFFFFFu : count.QuadPart;
        const ULONG n = static_cast<ULONG>(std::min<uint64_t>(wanted, static_cast<uint64_t>(end_ - current_)));
        ULONG done = 0;
        const HRESULT hr = target->Write(current_, n, &done);
        current_ += n;
        if (read)
            read->QuadPart = n;
        if (written)
            written->QuadPart = done;
        return hr;
    }
    HRESULT Commit(DWORD) override { return S_OK; }
    HRESULT Revert() override { return S_OK; }
    HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
    HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
    HRESULT Stat(STATSTG* statistics, DWORD) override
    {
        if (!statistics)
            return E_POINTER;
        std::memset(statistics, 0, sizeof *statistics);
        statistics->type = STGTY_STREAM;
        statistics->cbSize.QuadPart = static_cast<uint64_t>(end_ - begin_);
        return S_OK;
    }
    HRESULT Clone(IStream**) override { return STG_E_INVALIDFUNCTION; }

private:
    ~ComStream() = default;
    static bool Same(REFIID a, REFIID b) { return std::memcmp(&a, &b, sizeof a) == 0; }

    std::atomic<ULONG> count_{1};
    const BYTE* begin_;
    const BYTE* current_;
    const BYTE* end_;
    boost::function<void(const void*)> release_;
};

} // namespace MFCA::Private

namespace MFCA {

IStream* CreateMemoryComStream(const void* data, unsigned int size, const boost::function<void(const void*)>& release)
{
    if (!data)
        return nullptr;
    return new Private::ComStream(data, size, release);
}

IStream* CreateMemoryComStream(const void* data, unsigned int size)
{
    return CreateMemoryComStream(data, size, boost::function<void(const void*)>());
}

IStream* CreateResourceComStream(LPCWSTR type, LPCWSTR name, HINSTANCE module, WORD language)
{
    HRSRC found = ::FindResourceExW(module, type, name, language);
    if (!found)
        return nullptr;
    HGLOBAL loaded = ::LoadResource(module, found);
    if (!loaded)
        return nullptr;
    const DWORD size = ::SizeofResource(module, found);
    const void* data = ::LockResource(loaded);
    if (!data)
        return nullptr;
    return CreateMemoryComStream(data, size);
}

} // namespace MFCA
