#pragma once
// Named, typed values that objects carry beside their own data and that survive in project
// XML and undo data: sets of properties keyed by name (a name may hold several properties
// of different types after a merge), each property created from its type name through a
// registry of creators, so that a reader can make the property a record names.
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
#include <vector>

#include "platform/win/CodePage.h"
#include "xmlpersist/SAXPersist.h"

class MFile;
class MSAXReader;
class MSAXWriter;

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
    // The value as the content of the open element.
    virtual bool WriteValue(MSAXWriter& writer) const = 0;
    // The value from the current element; false when nothing could be read.
    virtual bool ReadValue(MSAXReader& reader) = 0;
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

template <class T>
class PersistentProperty;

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
    // The first entry's value when it is a property of type T not marked deleted.
    template <class T>
    T GetTyped(const std::wstring& name, T fallback) const
    {
        const auto* p = dynamic_cast<const PersistentProperty<T>*>(Find(name));
        return p && !p->IsDeleted() ? p->GetValue() : fallback;
    }
    uint32_t GetUnsigned(const std::wstring& name, uint32_t fallback) const { return GetTyped<uint32_t>(name, fallback); }
    // The first entry of the name holding a T takes the value and loses its deleted mark;
    // without one a new property is inserted (beside entries of other types).
    template <class T>
    void SetTyped(const std::wstring& name, T value);
    void SetBool(const std::wstring& name, bool value) { SetTyped<bool>(name, value); }
    void SetString(const std::wstring& name, const std::wstring& text) { SetTyped<std::wstring>(name, text); }
    // For the transform types of the geometry layer, whose property type lives above.
    template <class Matrix>
    void SetTransform(const std::wstring& name, const Matrix& matrix)
    {
        SetTyped<Matrix>(name, matrix);
    }
    // Deletes every entry of the name.
    void Remove(const std::wstring& name);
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

// Sets "long" (int32_t) properties the same way as PersistentProperties::SetTyped.
void SetLongProperty(PersistentProperties& set, const std::wstring& name, int32_t value);

// A default set and an ordered list of further sets. As an XML handler it reads
// "Default" into the default set and each "Property" into a new further set.
template <class Set>
class IndexedProperties : public ISAXPersist {
public:
    IndexedProperties() = default;
    IndexedProperties(const IndexedProperties& other) { CopyFrom(other); }
    IndexedProperties& operator=(const IndexedProperties& other)
    {
        if (&other != this)
            CopyFrom(other);
        return *this;
    }

    void Clear()
    {
        m_default.Clear();
        m_sets.clear();
    }
    std::shared_ptr<Set> AddSet()
    {
        m_sets.push_back(std::make_shared<Set>());
        return m_sets.back();
    }
    bool operator==(const IndexedProperties& other) const
    {
        if (!(m_default == other.m_default) || m_sets.size() != other.m_sets.size())
            return false;
        for (size_t i = 0; i < m_sets.size(); ++i)
            if (!(*m_sets[i] == *other.m_sets[i]))
                return false;
        return true;
    }
    Set& GetDefault() { return m_default; }
    const Set& GetDefault() const { return m_default; }
    const std::vector<std::shared_ptr<Set>>& GetSets() const { return m_sets; }

    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

private:
    void CopyFrom(const IndexedProperties& other)
    {
        m_default = other.m_default;
        m_sets.clear();
        for (const auto& s : other.m_sets)
            m_sets.push_back(std::make_shared<Set>(*s));
    }

    Set m_default;
    std::vector<std::shared_ptr<Set>> m_sets;
};

extern template class IndexedProperties<PersistentProperties>;

// Writes and reads the entries of one set as "Property" elements: in the attribute form
// the name, type and deleted mark are attributes and the value the content; in the element
// form they are the child elements "Type", "Name", "Deleted" and "Value". Values that are
// sets always use the attribute form.
class PersistentPropertiesSax : public ISAXPersistHelper {
public:
    explicit PersistentPropertiesSax(PersistentProperties* target, bool elementForm = false)
        : m_target(target), m_elementForm(elementForm)
    {
    }
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

private:
    PersistentProperties* m_target;
    bool m_elementForm;
    std::wstring m_type;
    std::wstring m_name;
    bool m_deleted = false;
};

namespace persistentproperties {
// 16-bit byte count and UTF-8, cut back to whole characters within 65535 bytes.
bool WriteText(MFile& file, const std::wstring& text);
bool ReadText(MFile& file, std::wstring& text);
// Bytes from the position to the end of the file.
uint64_t BytesLeft(MFile& file);

// The type name, the XML text and the undo form of each value type.
template <class T>
struct Traits;
template <>
struct Traits<int32_t> {
    static const wchar_t* Name() { return L"integer"; }
    static bool Write(MSAXWriter& w, const int32_t& v);
    static bool Read(MSAXReader& r, int32_t& v);
    static bool Save(MFile& f, const int32_t& v);
    static bool Load(MFile& f, int32_t& v, int depth);
};
template <>
struct Traits<uint32_t> {
    static const wchar_t* Name() { return L"unsigned"; }
    static bool Write(MSAXWriter& w, const uint32_t& v);
    static bool Read(MSAXReader& r, uint32_t& v);
    static bool Save(MFile& f, const uint32_t& v);
    static bool Load(MFile& f, uint32_t& v, int depth);
};
template <>
struct Traits<float> {
    static const wchar_t* Name() { return L"float"; }
    static bool Write(MSAXWriter& w, const float& v);
    static bool Read(MSAXReader& r, float& v);
    static bool Save(MFile& f, const float& v);
    static bool Load(MFile& f, float& v, int depth);
};
template <>
struct Traits<double> {
    static const wchar_t* Name() { return L"double"; }
    static bool Write(MSAXWriter& w, const double& v);
    static bool Read(MSAXReader& r, double& v);
    static bool Save(MFile& f, const double& v);
    static bool Load(MFile& f, double& v, int depth);
};
template <>
struct Traits<bool> {
    static const wchar_t* Name() { return L"bool"; }
    static bool Write(MSAXWriter& w, const bool& v);
    static bool Read(MSAXReader& r, bool& v);
    static bool Save(MFile& f, const bool& v);
    static bool Load(MFile& f, bool& v, int depth);
};
template <>
struct Traits<std::wstring> {
    static const wchar_t* Name() { return L"string"; }
    static bool Write(MSAXWriter& w, const std::wstring& v);
    static bool Read(MSAXReader& r, std::wstring& v);
    static bool Save(MFile& f, const std::wstring& v) { return WriteText(f, v); }
    static bool Load(MFile& f, std::wstring& v, int) { return ReadText(f, v); }
};
template <>
struct Traits<PersistentProperties> {
    static const wchar_t* Name() { return L"Properties"; }
    // Nested "Property" elements in the attribute form; reading adds to the set.
    static bool Write(MSAXWriter& w, const PersistentProperties& v);
    static bool Read(MSAXReader& r, PersistentProperties& v);
    static bool Save(MFile& f, const PersistentProperties& v) { return v.SaveUndo(f); }
    static bool Load(MFile& f, PersistentProperties& v, int depth) { return v.LoadUndo(f, depth + 1); }
};
template <>
struct Traits<IndexedProperties<PersistentProperties>> {
    using Value = IndexedProperties<PersistentProperties>;
    static const wchar_t* Name() { return L"IndexedPropertySets"; }
    static bool Write(MSAXWriter& w, const Value& v) { return v.Write(w); }
    // Empties the value, then reads the following child elements into it.
    static bool Read(MSAXReader& r, Value& v);
    // The default set, a 32-bit count, the further sets.
    static bool Save(MFile& f, const Value& v);
    static bool Load(MFile& f, Value& v, int depth);
};
} // namespace persistentproperties

// One value of type T (int32_t for the format's "long", uint32_t for "unsigned long")
// with its deleted mark.
template <class T>
class PersistentProperty : public IPersistentProperty, public IPersistentPropertyUndo {
    using Traits = persistentproperties::Traits<T>;

public:
    PersistentProperty() : m_value() {}
    explicit PersistentProperty(T value, bool deleted = false) : m_value(std::move(value)), m_deleted(deleted) {}

    IPersistentProperty* Clone() const override { return new PersistentProperty(*this); }
    bool IsEqual(const IPersistentProperty& other) const override
    {
        const auto* o = SameClass(other);
        if (!o)
            return false;
        if constexpr (requires { Traits::Equal(m_value, o->m_value); })
            return Traits::Equal(m_value, o->m_value);
        else
            return o->m_value == m_value;
    }
    void Assign(const IPersistentProperty& other) override
    {
        if (const auto* o = SameClass(other)) {
            AssignValue(o->m_value);
            SetDeleted(o->m_deleted);
        }
    }
    bool IsDeleted() const override { return m_deleted; }
    void SetDeleted(bool deleted) override { m_deleted = deleted; }
    bool WriteValue(MSAXWriter& writer) const override { return Traits::Write(writer, m_value); }
    bool ReadValue(MSAXReader& reader) override { return Traits::Read(reader, m_value); }
    std::wstring GetTypeName() const override { return Traits::Name(); }
    bool SaveUndo(MFile& file) const override { return Traits::Save(file, m_value); }
    bool LoadUndo(MFile& file) override { return LoadUndo(file, 0); }
    bool LoadUndo(MFile& file, int depth) { return Traits::Load(file, m_value, depth); }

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
        else if constexpr (std::is_base_of_v<IMergeablePropertyValue, T>)
            m_value.Merge(value, true);
        else
            m_value = value;
    }

    T m_value;
    bool m_deleted = false;
};

template <class T>
void PersistentProperties::SetTyped(const std::wstring& name, T value)
{
    auto range = m_entries.equal_range(name);
    for (auto it = range.first; it != range.second; ++it)
        if (auto* p = dynamic_cast<PersistentProperty<T>*>(it->second.get())) {
            p->SetDeleted(false);
            p->SetValue(std::move(value));
            return;
        }
    Insert(name, std::make_unique<PersistentProperty<T>>(std::move(value)));
}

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
