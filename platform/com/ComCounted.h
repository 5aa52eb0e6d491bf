#pragma once
// The reference count of a platform object that hands out one interface (and IUnknown):
// the last Release deletes it. Further interface ids it answers for are listed after the
// interface; `Released` lets an object see every release (the recording devices log them).
#include <atomic>

#include "platform/com/ComBase.h"

namespace hvn::com {

template <class Interface, const IID&... Also>
class Counted : public Interface {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        if (IsEqualGUID(iid, IID_IUnknown) || (IsEqualGUID(iid, Also) || ...)) {
            *object = static_cast<Interface*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override
    {
        const ULONG left = --m_refs;
        Released(left);
        if (left == 0)
            delete this;
        return left;
    }

protected:
    Counted() = default;
    virtual ~Counted() = default;
    virtual void Released(ULONG /*left*/) {}

private:
    std::atomic<ULONG> m_refs{1};
};

} // namespace hvn::com
