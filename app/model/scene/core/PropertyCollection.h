#pragma once
// Named extra data of model objects: a map from name to an owned value whose own Clone
// decides what happens when the collection is copied (copied, shared, replaced by a
// default, or never copied). Names are ordered by their UTF-16 code units.
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "platform/win/CodePage.h"
#include "xmlpersist/SAXPersist.h"

namespace CorvanCore {

class IPropertyValue {
public:
    virtual ~IPropertyValue() = default;
    // A new value owned by the caller, or null when the value is not copied.
    virtual IPropertyValue* Clone() const = 0;
};

template <class T>
class SimplePropertyValue : public IPropertyValue {
public:
    SimplePropertyValue() : m_value() {}
    explicit SimplePropertyValue(T value) : m_value(std::move(value)) {}
    IPropertyValue* Clone() const override { return new SimplePropertyValue(m_value); }
    const T& GetValue() const { return m_value; }
    T& GetValue() { return m_value; }
    void SetValue(T value) { m_value = std::move(value); }

private:
    T m_value;
};

template <class T>
class ComplexProperty : public IPropertyValue {
public:
    virtual T* GetValue() const = 0;
};

// Owns its value; never copied (caches and per-object state).
template <class T>
class PropertyNoClone : public ComplexProperty<T> {
public:
    explicit PropertyNoClone(T* value) : m_value(value) {}
    IPropertyValue* Clone() const override { return nullptr; }
    T* GetValue() const override { return m_value.get(); }

private:
    std::unique_ptr<T> m_value;
};

// Owns its value; a copy holds a copy of it.
template <class T>
class PropertyDeepCopy : public ComplexProperty<T> {
public:
    explicit PropertyDeepCopy(T* value) : m_value(value) {}
    IPropertyValue* Clone() const override { return new PropertyDeepCopy(m_value ? new T(*m_value) : nullptr); }
    T* GetValue() const override { return m_value.get(); }

private:
    std::unique_ptr<T> m_value;
};

// Owns its value; a copy holds a new default value.
template <class T>
class PropertyDefault : public ComplexProperty<T> {
public:
    explicit PropertyDefault(T* value) : m_value(value) {}
    IPropertyValue* Clone() const override { return new PropertyDefault(new T()); }
    T* GetValue() const override { return m_value.get(); }

private:
    std::unique_ptr<T> m_value;
};

// Shares its value with its copies.
template <class T>
class PropertyShared : public ComplexProperty<T> {
public:
    explicit PropertyShared(std::shared_ptr<T> value) : m_value(std::move(value)) {}
    IPropertyValue* Clone() const override { return new PropertyShared(m_value); }
    T* GetValue() const override { return m_value.get(); }
    const std::shared_ptr<T>& GetShared() const { return m_value; }

private:
    std::shared_ptr<T> m_value;
};

class PropertyCollection : public virtual ISAXReference {
public:
    using Map = std::map<std::wstring, std::unique_ptr<IPropertyValue>, hvn::win::Utf16Less>;

    PropertyCollection() = default;
    // Empty, then every value the source lets be copied.
    PropertyCollection(const PropertyCollection& source);
    PropertyCollection& operator=(const PropertyCollection& source);
    ~PropertyCollection() override;

    // The stored value, owned by the collection; null when none.
    virtual IPropertyValue* GetProperty(const std::wstring& name) const;
    virtual void RemoveProperty(const std::wstring& name);
    virtual void ClearProperties();
    // Each value's clone replaces the target's value of that name; values that give no
    // clone leave the target's own value alone.
    virtual void CopyPropertiesTo(PropertyCollection& target) const;
    // Takes the value; one stored under the name before is deleted.
    virtual void SetProperty(const std::wstring& name, IPropertyValue* value);

    const Map& GetProperties() const { return m_properties; }

    // The value of the name when it is a T, else a default T stored under the name.
    template <class T, class... Args>
    T* GetOrCreateProperty(const std::wstring& name, Args&&... args)
    {
        if (T* found = dynamic_cast<T*>(GetProperty(name)))
            return found;
        T* made = new T(std::forward<Args>(args)...);
        SetProperty(name, made);
        return made;
    }

private:
    Map m_properties;
};

// The integer stored under the name becomes `value`. A stored integer keeps its value object
// (holders of it see the change); a value of another kind, or none, is replaced by a new
// integer value.
inline void SetIntProperty(PropertyCollection& properties, const std::wstring& name, int32_t value)
{
    if (auto* stored = dynamic_cast<SimplePropertyValue<int32_t>*>(properties.GetProperty(name)))
        stored->SetValue(value);
    else
        properties.SetProperty(name, new SimplePropertyValue<int32_t>(value));
}

} // namespace CorvanCore
