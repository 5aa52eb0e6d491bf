#pragma once
// Named, typed values that objects carry beside their own data and that survive in undo
// data: sets of properties keyed by name (a name may hold several properties of different
// types after a merge), each property created from its type name through a registry of
// creators, so that a reader can make the property a record names.
//
// Undo records go through MFile in the file's byte order: a set is a 32-bit count, then
// per entry (names in UTF-16 code-unit order) the name and the type name as 16-bit
// counted UTF-8, a deleted byte and the value.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "platform/win/CodePage.h"

class MFile;

class IPersistentProperty {
public:
    virtual ~IPersistentProperty() = default;
    // Same class, value and deleted mark; the caller owns the copy.
    virtual IPersistentProperty* Clone() const = 0;
    // Same class and equal value; deleted marks are not compared.
    virtual bool IsEqual(const IPersistentProperty& other) const = 0;
    // A property of the same class gives its value (sets merge, overwriting) and its
    // deleted mark; one of another class is ignored.
    virtual void Assign(const IPersistentProperty& other) = 0;
    virtual bool IsDeleted() const = 0;
    virtual void SetDeleted(bool deleted) = 0;
    virtual std::wstring GetTypeName() const = 0;
};

class IPersistentPropertyUndo {
public:
    virtual ~IPersistentPropertyUndo() = default;
    virtual bool SaveUndo(MFile& file) const = 0;
    virtual bool LoadUndo(MFile& file) = 0;
};

class IMergeablePropertyValue {
public:
    virtual ~IMergeablePropertyValue() = default;
    virtual void Merge(const IMergeablePropertyValue& other, bool overwrite) = 0;
};

class PersistentProperties : public IMergeablePropertyValue {
public:
    using Map = std::multimap<std::wstring, std::unique_ptr<IPersistentProperty>, hvn::win::Utf16Less>;
    // Nested sets deeper than this are refused when read.
    static constexpr int MAX_NESTING = 64;

    PersistentProperties() = default;
    PersistentProperties(const PersistentProperties& other);
    PersistentProperties& operator=(const PersistentProperties& other);
    ~PersistentProperties() override;

    void Clear();
    // The same number of entries, equal pair by pair in name order (names not compared).
    bool IsEqual(const PersistentProperties& other) const;
    bool operator==(const PersistentProperties& other) const { return IsEqual(other); }
    // Only another set is merged; see MergeSet.
    void Merge(const IMergeablePropertyValue& other, bool overwrite) override;
    // Per entry of `other`: the first entry of this set with its name and type takes its
    // value when overwriting, further such entries go; without one a clone is inserted.
    void MergeSet(const PersistentProperties& other, bool overwrite);

    // The first entry of the name exists and is not marked deleted.
    bool HasProperty(const std::wstring& name) const;
    // The first entry's value when it is an unsigned property not marked deleted.
    uint32_t GetUnsigned(const std::wstring& name, uint32_t fallback) const;
    // Takes the property; an entry of the same name stays beside it.
    IPersistentProperty* Insert(const std::wstring& name, std::unique_ptr<IPersistentProperty> property);
    // The first entry of the name, or null.
    IPersistentProperty* Find(const std::wstring& name) const;
    const Map& GetEntries() const { return m_entries; }
    size_t GetCount() const { return m_entries.size(); }

    bool SaveUndo(MFile& file) const;
    // Replaces the content. False on a short record, a type without creator or a count
    // larger than the bytes left; what was read before stays.
    bool LoadUndo(MFile& file) { return LoadUndo(file, 0); }
    bool LoadUndo(MFile& file, int depth);

private:
    Map m_entries;
};

namespace persistentproperties {
// 16-bit byte count and UTF-8, cut back to whole characters within 65535 bytes.
bool WriteText(MFile& file, const std::wstring& text);
bool ReadText(MFile& file, std::wstring& text);
// Bytes from the position to the end of the file.
uint64_t BytesLeft(MFile& file);

// The type name and the undo form of each value type.
template <class T>
struct Traits;
template <>
struct Traits<int32_t> {
    static const wchar_t* Name() { return L"integer"; }
    static bool Save(MFile& f, const int32_t& v);
    static bool Load(MFile& f, int32_t& v, int depth);
};
template <>
struct Traits<uint32_t> {
    static const wchar_t* Name() { return L"unsigned"; }
    static bool Save(MFile& f, const uint32_t& v);
    static bool Load(MFile& f, uint32_t& v, int depth);
};
template <>
struct Traits<float> {
    static const wchar_t* Name() { return L"float"; }
    static bool Save(MFile& f, const float& v);
    static bool Load(MFile& f, float& v, int depth);
};
template <>
struct Traits<double> {
    static const wchar_t* Name() { return L"double"; }
    static bool Save(MFile& f, const double& v);
    static bool Load(MFile& f, double& v, int depth);
};
template <>
struct Traits<bool> {
    static const wchar_t* Name() { return L"bool"; }
    static bool Save(MFile& f, const bool& v);
    static bool Load(MFile& f, bool& v, int depth);
};
template <>
struct Traits<std::wstring> {
    static const wchar_t* Name() { return L"string"; }
    static bool Save(MFile& f, const std::wstring& v) { return WriteText(f, v); }
    static bool Load(MFile& f, std::wstring& v, int) { return ReadText(f, v); }
};
template <>
struct Traits<PersistentProperties> {
    static const wchar_t* Name() { return L"Properties"; }
    static bool Save(MFile& f, const PersistentProperties& v) { return v.SaveUndo(f); }
    static bool Load(MFile& f, PersistentProperties& v, int depth) { return v.LoadUndo(f, depth + 1); }
};
} // namespace persistentproperties

// One value of type T (int32_t for the format's "long", uint32_t for "unsigned long")
// with its deleted mark.
template <class T>
class PersistentProperty : public IPersistentProperty, public IPersistentPropertyUndo {
public:
    PersistentProperty() : m_value() {}
    explicit PersistentProperty(T value, bool deleted = false) : m_value(std::move(value)), m_deleted(deleted) {}

    IPersistentProperty* Clone() const override { return new PersistentProperty(*this); }
    bool IsEqual(const IPersistentProperty& other) const override
    {
        const auto* o = SameClass(other);
        return o && o->m_value == m_value;
    }
    void Assign(const IPersistentProperty& other) override
    {
        if (const auto* o = SameClass(other)) {
            AssignValue(o->m_value);
            m_deleted = o->m_deleted;
        }
    }
    bool IsDeleted() const override { return m_deleted; }
    void SetDeleted(bool deleted) override { m_deleted = deleted; }
    std::wstring GetTypeName() const override { return persistentproperties::Traits<T>::Name(); }
    bool SaveUndo(MFile& file) const override { return persistentproperties::Traits<T>::Save(file, m_value); }
    bool LoadUndo(MFile& file) override { return LoadUndo(file, 0); }
    bool LoadUndo(MFile& file, int depth) { return persistentproperties::Traits<T>::Load(file, m_value, depth); }

    const T& GetValue() const { return m_value; }
    T& GetValue() { return m_value; }
    void SetValue(T value) { m_value = std::move(value); }

private:
    const PersistentProperty* SameClass(const IPersistentProperty& other) const
    {
        return typeid(other) == typeid(*this) ? static_cast<const PersistentProperty*>(&other) : nullptr;
    }
    void AssignValue(const T& value)
    {
        if constexpr (std::is_same_v<T, PersistentProperties>)
            m_value.MergeSet(value, true);
        else
            m_value = value;
    }

    T m_value;
    bool m_deleted = false;
};

// Makes the property of its type name; registered for the life of the object.
class IPersistentPropertyCreator {
public:
    IPersistentPropertyCreator();
    IPersistentPropertyCreator(const IPersistentPropertyCreator&) = delete;
    IPersistentPropertyCreator& operator=(const IPersistentPropertyCreator&) = delete;
    virtual ~IPersistentPropertyCreator();
    // A new property (owned by the caller) when the type name is this creator's.
    virtual IPersistentProperty* Create(const std::wstring& typeName) const = 0;
};

template <class T>
class PersistentPropertyCreator : public IPersistentPropertyCreator {
public:
    explicit PersistentPropertyCreator(std::wstring typeName) : m_typeName(std::move(typeName)) {}
    IPersistentProperty* Create(const std::wstring& typeName) const override
    {
        return typeName == m_typeName ? new PersistentProperty<T>() : nullptr;
    }

private:
    std::wstring m_typeName;
};

// A zero, empty or false property of the type name; null when no creator knows it.
std::unique_ptr<IPersistentProperty> CreateProperty(const std::wstring& typeName);
