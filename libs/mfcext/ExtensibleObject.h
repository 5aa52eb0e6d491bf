#pragma once
// Objects that carry named properties and at most one extension object per type, without
// changing their class. Properties and extensions share one map: an extension of type T is
// the entry under the key made from T's run-time type name.
#include <typeinfo>

#include <boost/any.hpp>

#include "mfcext/MfcExtExport.h"

namespace MFCA {

class HVN_MFCA_API ExtensibleObject {
public:
    // A shared immutable byte string. Order: the null key, then by length, then by unsigned
    // bytes (not alphabetical).
    class HVN_MFCA_API PropKey {
    public:
        PropKey() = default;
        PropKey(const PropKey& other);
        explicit PropKey(const std::type_info& type);
        PropKey(const char* text);
        PropKey(const char* bytes, unsigned length);
        ~PropKey();
        PropKey& operator=(const PropKey& other);

        bool IsEqual(const PropKey& other) const;
        int Compare(const PropKey& other) const;
        bool operator==(const PropKey& o) const { return IsEqual(o); }
        bool operator!=(const PropKey& o) const { return !IsEqual(o); }
        bool operator<(const PropKey& o) const { return Compare(o) < 0; }
        bool operator<=(const PropKey& o) const { return Compare(o) <= 0; }
        bool operator>(const PropKey& o) const { return Compare(o) > 0; }
        bool operator>=(const PropKey& o) const { return Compare(o) >= 0; }

    private:
        struct Buffer;
        void Make(const char* bytes, unsigned length);
        Buffer* buffer_ = nullptr;
    };

    // A shared handle to an extension object; the last handle runs the deleter.
    class HVN_MFCA_API AnyExtensionPtr {
    public:
        using Deleter = void (*)(void*);
        AnyExtensionPtr() = default;
        AnyExtensionPtr(void* object, Deleter deleter);
        explicit AnyExtensionPtr(const boost::any& value);
        AnyExtensionPtr(const AnyExtensionPtr& other);
        AnyExtensionPtr& operator=(const AnyExtensionPtr& other);
        ~AnyExtensionPtr();
        void* Get() const;

    private:
        struct Block;
        void Release();
        Block* block_ = nullptr;
    };

    ExtensibleObject();
    virtual ~ExtensibleObject();
    ExtensibleObject(const ExtensibleObject&) = delete;
    ExtensibleObject& operator=(const ExtensibleObject&) = delete;

    const boost::any& GetProperty(const PropKey& key) const;
    void SetProperty(const PropKey& key, const boost::any& value);
    // Replaces the value of a present key only; false when the key is absent.
    bool AddProperty(const PropKey& key, const boost::any& value);
    bool RemoveProperty(const PropKey& key);

    template <class T>
    void InsertExtension(T* object)
    {
        _InsertExtension(AnyExtensionPtr(object, [](void* p) { delete static_cast<T*>(p); }), typeid(T));
    }
    template <class T>
    T* FindExtension() const
    {
        return static_cast<T*>(_FindExtension(typeid(T)).Get());
    }
    template <class T>
    void RemoveExtension()
    {
        _RemoveExtension(typeid(T));
    }

private:
    void _InsertExtension(const AnyExtensionPtr& handle, const std::type_info& type);
    const AnyExtensionPtr& _FindExtension(const std::type_info& type) const;
    void _RemoveExtension(const std::type_info& type);

    struct Impl;
    Impl* impl_;
};

} // namespace MFCA
