/*
 * Keeps named property values, owned by the collection, and copies them between collections by
 * cloning, so that two collections do not share a value.
 */
#include "model/scene/core/PropertyCollection.h"

namespace CorvanCore {

PropertyCollection::PropertyCollection(const PropertyCollection& source) : ISAXReference()
{
    source.CopyPropertiesTo(*this);
}

PropertyCollection& PropertyCollection::operator=(const PropertyCollection& source)
{
    if (&source != this) {
        // Copying adds or replaces by name and removes nothing, so old names missing from the
        // source would survive without this.
        ClearProperties();
        source.CopyPropertiesTo(*this);
    }
    return *this;
}

PropertyCollection::~PropertyCollection() = default;

IPropertyValue* PropertyCollection::GetProperty(const std::wstring& name) const
{
    auto it = m_properties.find(name);
    return it == m_properties.end() ? nullptr : it->second.get();
}

void PropertyCollection::RemoveProperty(const std::wstring& name)
{
    m_properties.erase(name);
}

void PropertyCollection::ClearProperties()
{
    m_properties.clear();
}

void PropertyCollection::CopyPropertiesTo(PropertyCollection& target) const
{
    if (&target == this)
        return;
    for (const auto& [name, value] : m_properties)
        if (IPropertyValue* copy = value->Clone())
            target.SetProperty(name, copy);
}

// Takes ownership of value, which must come from new; a different value stored under the same name
// is deleted. A null value is ignored and does not remove the property.
void PropertyCollection::SetProperty(const std::wstring& name, IPropertyValue* value)
{
    if (!value)
        return;
    auto it = m_properties.find(name);
    if (it == m_properties.end()) {
        m_properties.emplace(name, std::unique_ptr<IPropertyValue>(value));
        return;
    }
    // The stored object itself: nothing to replace.
    if (it->second.get() != value)
        it->second.reset(value);
}

} // namespace CorvanCore
