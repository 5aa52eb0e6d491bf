#include "mfcext/ExtensibleObject.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <stdexcept>

#include <boost/throw_exception.hpp>

namespace MFCA {

struct ExtensibleObject::PropKey::Buffer {
    std::atomic<int32_t> count;
    uint32_t length;
    char* Bytes() { return reinterpret_cast<char*>(this + 1); }
};

namespace {
const char* CheckedText(const char* text)
{
    if (!text)
        throw std::invalid_argument("LOGIC ERROR: pointer to string is null");
    return text;
}
} // namespace

void ExtensibleObject::PropKey::Make(const char* bytes, unsigned length)
{
    void* raw = std::malloc(sizeof(Buffer) + size_t(length) + 1);
    if (!raw)
        throw std::bad_alloc();
    buffer_ = new (raw) Buffer{{1}, length};
    if (length)
        std::memcpy(buffer_->Bytes(), bytes, length);
    buffer_->Bytes()[length] = '\0';
}

ExtensibleObject::PropKey::PropKey(const PropKey& other) : buffer_(other.buffer_)
{
    if (buffer_)
        buffer_->count.fetch_add(1);
}

ExtensibleObject::PropKey::PropKey(const std::type_info& type) : PropKey(type.name()) {}

ExtensibleObject::PropKey::PropKey(const char* text)
{
    CheckedText(text);
    Make(text, static_cast<unsigned>(std::strlen(text)));
}

ExtensibleObject::PropKey::PropKey(const char* bytes, unsigned length)
{
    Make(CheckedText(bytes), length);
}

ExtensibleObject::PropKey::~PropKey()
{
    if (buffer_ && buffer_->count.fetch_sub(1) == 1) {
        buffer_->~Buffer();
        std::free(buffer_);
    }
}

ExtensibleObject::PropKey& ExtensibleObject::PropKey::operator=(const PropKey& other)
{
    if (buffer_ != other.buffer_) {
        PropKey copy(other);
        std::swap(buffer_, copy.buffer_);
    }
    return *this;
}

bool ExtensibleObject::PropKey::IsEqual(const PropKey& other) const
{
    if (buffer_ == other.buffer_)
        return true;
    if (!buffer_ || !other.buffer_ || buffer_->length != other.buffer_->length)
        return false;
    return std::memcmp(buffer_->Bytes(), other.buffer_->Bytes(), buffer_->length) == 0;
}

int ExtensibleObject::PropKey::Compare(const PropKey& other) const
{
    if (buffer_ == other.buffer_)
        return 0;
    if (!buffer_)
        return -1;
    if (!other.buffer_)
        return 1;
    if (buffer_->length != other.buffer_->length)
        return buffer_->length < other.buffer_->length ? -1 : 1;
    int c = std::memcmp(buffer_->Bytes(), other.buffer_->Bytes(), buffer_->length); // unsigned bytes
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

struct ExtensibleObject::AnyExtensionPtr::Block {
    std::atomic<int32_t> count;
    void* object;
    Deleter deleter;
};

ExtensibleObject::AnyExtensionPtr::AnyExtensionPtr(void* object, Deleter deleter)
{
    if (object)
        block_ = new Block{{1}, object, deleter};
}

ExtensibleObject::AnyExtensionPtr::AnyExtensionPtr(const boost::any& value)
{
    if (value.empty())
        return;
    const auto& held = boost::any_cast<const AnyExtensionPtr&>(value);
    block_ = held.block_;
    if (block_)
        block_->count.fetch_add(1);
}

ExtensibleObject::AnyExtensionPtr::AnyExtensionPtr(const AnyExtensionPtr& other) : block_(other.block_)
{
    if (block_)
        block_->count.fetch_add(1);
}

ExtensibleObject::AnyExtensionPtr& ExtensibleObject::AnyExtensionPtr::operator=(const AnyExtensionPtr& other)
{
    if (block_ != other.block_) {
        AnyExtensionPtr copy(other);
        std::swap(block_, copy.block_);
    }
    return *this;
}

ExtensibleObject::AnyExtensionPtr::~AnyExtensionPtr() { Release(); }

void ExtensibleObject::AnyExtensionPtr::Release()
{
    if (block_ && block_->count.fetch_sub(1) == 1) {
        Block* b = block_;
        block_ = nullptr;
        if (b->deleter)
            b->deleter(b->object);
        delete b;
    }
    block_ = nullptr;
}

void* ExtensibleObject::AnyExtensionPtr::Get() const { return block_ ? block_->object : nullptr; }

namespace {
struct KeyLess {
    bool operator()(const ExtensibleObject::PropKey& a, const ExtensibleObject::PropKey& b) const
    {
        return a.Compare(b) < 0;
    }
};
const boost::any& EmptyValue()
{
    static const boost::any empty;
    return empty;
}
} // namespace

struct ExtensibleObject::Impl {
    std::map<PropKey, boost::any, KeyLess> map;
};

ExtensibleObject::ExtensibleObject() : impl_(new Impl) {}

ExtensibleObject::~ExtensibleObject()
{
    // Values are released one by one, so an extension's destructor never sees a map that
    // is half torn down by the container itself.
    while (!impl_->map.empty()) {
        auto it = impl_->map.begin();
        boost::any value;
        value.swap(it->second);
        impl_->map.erase(it);
    }
    delete impl_;
}

const boost::any& ExtensibleObject::GetProperty(const PropKey& key) const
{
    auto it = impl_->map.find(key);
    return it == impl_->map.end() ? EmptyValue() : it->second;
}

void ExtensibleObject::SetProperty(const PropKey& key, const boost::any& value)
{
    boost::any copy(value);
    auto it = impl_->map.find(key);
    if (it == impl_->map.end()) {
        impl_->map.emplace(key, std::move(copy));
    } else {
        copy.swap(it->second); // the old value dies at the end of the scope, after the swap
    }
}

bool ExtensibleObject::AddProperty(const PropKey& key, const boost::any& value)
{
    auto it = impl_->map.find(key);
    if (it == impl_->map.end())
        return false;
    boost::any copy(value);
    copy.swap(it->second);
    return true;
}

bool ExtensibleObject::RemoveProperty(const PropKey& key)
{
    auto it = impl_->map.find(key);
    if (it == impl_->map.end())
        return false;
    boost::any old;
    old.swap(it->second);
    impl_->map.erase(it);
    return true;
}

void ExtensibleObject::_InsertExtension(const AnyExtensionPtr& handle, const std::type_info& type)
{
    SetProperty(PropKey(type), boost::any(handle));
}

const ExtensibleObject::AnyExtensionPtr& ExtensibleObject::_FindExtension(const std::type_info& type) const
{
    static const AnyExtensionPtr empty;
    const boost::any& value = GetProperty(PropKey(type));
    if (value.empty())
        return empty;
    const AnyExtensionPtr* held = boost::any_cast<AnyExtensionPtr>(&value);
    if (!held)
        boost::throw_exception(boost::bad_any_cast());
    return *held;
}

void ExtensibleObject::_RemoveExtension(const std::type_info& type) { RemoveProperty(PropKey(type)); }

} // namespace MFCA
