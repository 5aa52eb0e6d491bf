#pragma once
// The property set a sliced item's label placeholders are filled from; may be empty.
#include <memory>

class PersistentProperties;

namespace HvnAM {

class ISourcePropertyHolder {
public:
    virtual ~ISourcePropertyHolder() = default;
    void SetSourceProperties(std::shared_ptr<const PersistentProperties> properties)
    {
        m_sourceProperties = std::move(properties);
    }
    const std::shared_ptr<const PersistentProperties>& GetSourceProperties() const { return m_sourceProperties; }

private:
    std::shared_ptr<const PersistentProperties> m_sourceProperties;
};

} // namespace HvnAM
