#include "slicing/properties/PersistentProperties.h"

#include <set>
#include <string_view>
#include <vector>

#include "common/MFile.h"
#include "common/StringRecord.h"

namespace persistentproperties {

namespace {

template <class T>
bool SaveValue(MFile& f, const T& v)
{
    return f.WRITE(&v, 1) == 1;
}

template <class T>
bool LoadValue(MFile& f, T& v)
{
    T read{};
    if (f.READ(&read, 1) != 1)
        return false;
    v = read;
    return true;
}

} // namespace

bool WriteText(MFile& file, const std::wstring& text)
{
    std::string utf8 = hvn::win::WideToUtf8(text);
    if (utf8.size() > 0xFFFF) {
        size_t cut = 0xFFFF;
        while (cut > 0 && (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80)
            --cut;
        utf8.resize(cut);
    }
    return hvn::detail::WriteUtf8Record(file, utf8);
}

bool ReadText(MFile& file, std::wstring& text)
{
    std::string utf8;
    if (!hvn::detail::ReadUtf8Record(file, utf8))
        return false;
    text = hvn::win::Utf8ToWide(utf8);
    return true;
}

uint64_t BytesLeft(MFile& file)
{
    const int64_t size = file.SIZE(), at = file.TELL();
    return size >= 0 && at >= 0 && at < size ? uint64_t(size - at) : 0;
}

bool Traits<int32_t>::Save(MFile& f, const int32_t& v) { return SaveValue(f, v); }
bool Traits<int32_t>::Load(MFile& f, int32_t& v, int) { return LoadValue(f, v); }
bool Traits<uint32_t>::Save(MFile& f, const uint32_t& v) { return SaveValue(f, v); }
bool Traits<uint32_t>::Load(MFile& f, uint32_t& v, int) { return LoadValue(f, v); }
bool Traits<float>::Save(MFile& f, const float& v) { return SaveValue(f, v); }
bool Traits<float>::Load(MFile& f, float& v, int) { return LoadValue(f, v); }
bool Traits<double>::Save(MFile& f, const double& v) { return SaveValue(f, v); }
bool Traits<double>::Load(MFile& f, double& v, int) { return LoadValue(f, v); }
bool Traits<bool>::Save(MFile& f, const bool& v)
{
    const uint8_t b = v ? 1 : 0;
    return SaveValue(f, b);
}
bool Traits<bool>::Load(MFile& f, bool& v, int)
{
    uint8_t b = 0;
    if (!LoadValue(f, b))
        return false;
    v = b != 0;
    return true;
}

} // namespace persistentproperties

// ---- the creator registry ----

namespace {

struct CreatorRegistry {
    std::set<const IPersistentPropertyCreator*> creators;
};

// Never destroyed: creators of static storage leave it during exit in any order.
CreatorRegistry& Creators()
{
    static CreatorRegistry* registry = new CreatorRegistry;
    return *registry;
}

} // namespace

IPersistentPropertyCreator::IPersistentPropertyCreator()
{
    Creators().creators.insert(this);
}

IPersistentPropertyCreator::~IPersistentPropertyCreator()
{
    Creators().creators.erase(this);
}

std::unique_ptr<IPersistentProperty> CreateProperty(const std::wstring& typeName)
{
    for (const IPersistentPropertyCreator* c : Creators().creators)
        if (IPersistentProperty* p = c->Create(typeName))
            return std::unique_ptr<IPersistentProperty>(p);
    return nullptr;
}

namespace {

// The built-in types; "long" is the older name of "integer".
const PersistentPropertyCreator<bool> g_bool(L"bool");
const PersistentPropertyCreator<int32_t> g_long(L"long");
const PersistentPropertyCreator<int32_t> g_integer(L"integer");
const PersistentPropertyCreator<uint32_t> g_unsigned(L"unsigned");
const PersistentPropertyCreator<double> g_double(L"double");
const PersistentPropertyCreator<float> g_float(L"float");
const PersistentPropertyCreator<std::wstring> g_string(L"string");
const PersistentPropertyCreator<PersistentProperties> g_set(L"Properties");

} // namespace

// ---- sets ----

PersistentProperties::PersistentProperties(const PersistentProperties& other)
{
    for (const auto& [name, p] : other.m_entries)
        m_entries.emplace(name, std::unique_ptr<IPersistentProperty>(p->Clone()));
}

PersistentProperties& PersistentProperties::operator=(const PersistentProperties& other)
{
    if (&other != this) {
        PersistentProperties copy(other);
        m_entries.swap(copy.m_entries);
    }
    return *this;
}

PersistentProperties::~PersistentProperties() = default;

void PersistentProperties::Clear()
{
    m_entries.clear();
}

bool PersistentProperties::IsEqual(const PersistentProperties& other) const
{
    if (m_entries.size() != other.m_entries.size())
        return false;
    for (auto a = m_entries.begin(), b = other.m_entries.begin(); a != m_entries.end(); ++a, ++b)
        if (!a->second->IsEqual(*b->second))
            return false;
    return true;
}

void PersistentProperties::Merge(const IMergeablePropertyValue& other, bool overwrite)
{
    if (const auto* set = dynamic_cast<const PersistentProperties*>(&other))
        MergeSet(*set, overwrite);
}

void PersistentProperties::MergeSet(const PersistentProperties& other, bool overwrite)
{
    if (&other == this)
        return;
    for (const auto& [name, p] : other.m_entries) {
        const std::wstring type = p->GetTypeName();
        auto range = m_entries.equal_range(name);
        bool matched = false;
        for (auto it = range.first; it != range.second;) {
            if (it->second->GetTypeName() != type) {
                ++it;
                continue;
            }
            if (!matched) {
                matched = true;
                if (overwrite)
                    it->second->Assign(*p);
                ++it;
            } else {
                it = m_entries.erase(it);
            }
        }
        if (!matched)
            m_entries.emplace(name, std::unique_ptr<IPersistentProperty>(p->Clone()));
    }
}

bool PersistentProperties::HasProperty(const std::wstring& name) const
{
    const IPersistentProperty* p = Find(name);
    return p && !p->IsDeleted();
}

uint32_t PersistentProperties::GetUnsigned(const std::wstring& name, uint32_t fallback) const
{
    const auto* p = dynamic_cast<const PersistentProperty<uint32_t>*>(Find(name));
    return p && !p->IsDeleted() ? p->GetValue() : fallback;
}

IPersistentProperty* PersistentProperties::Insert(const std::wstring& name, std::unique_ptr<IPersistentProperty> property)
{
    if (!property)
        return nullptr;
    return m_entries.emplace(name, std::move(property))->second.get();
}

IPersistentProperty* PersistentProperties::Find(const std::wstring& name) const
{
    auto it = m_entries.find(name);
    return it == m_entries.end() ? nullptr : it->second.get();
}

bool PersistentProperties::SaveUndo(MFile& file) const
{
    const uint32_t count = uint32_t(m_entries.size());
    bool ok = file.WRITE(&count, 1) == 1;
    for (const auto& [name, p] : m_entries) {
        const auto* undo = dynamic_cast<const IPersistentPropertyUndo*>(p.get());
        const uint8_t deleted = p->IsDeleted() ? 1 : 0;
        ok = ok && undo && persistentproperties::WriteText(file, name) &&
             persistentproperties::WriteText(file, p->GetTypeName()) && file.WRITE(&deleted, 1) == 1 &&
             undo->SaveUndo(file);
        if (!ok)
            break;
    }
    return ok;
}

bool PersistentProperties::LoadUndo(MFile& file, int depth)
{
    Clear();
    if (depth > MAX_NESTING)
        return false;
    uint32_t count = 0;
    if (file.READ(&count, 1) != 1)
        return false;
    // Each entry needs at least its two counts and the deleted byte.
    if (count > persistentproperties::BytesLeft(file) / 5)
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        std::wstring name, type;
        uint8_t deleted = 0;
        if (!persistentproperties::ReadText(file, name) || !persistentproperties::ReadText(file, type) ||
            file.READ(&deleted, 1) != 1)
            return false;
        std::unique_ptr<IPersistentProperty> p = CreateProperty(type);
        if (!p)
            return false;
        p->SetDeleted(deleted != 0);
        bool read;
        if (auto* nested = dynamic_cast<PersistentProperty<PersistentProperties>*>(p.get()))
            read = nested->LoadUndo(file, depth);
        else if (auto* undo = dynamic_cast<IPersistentPropertyUndo*>(p.get()))
            read = undo->LoadUndo(file);
        else
            read = false;
        m_entries.emplace(std::move(name), std::move(p));
        if (!read)
            return false;
    }
    return true;
}
