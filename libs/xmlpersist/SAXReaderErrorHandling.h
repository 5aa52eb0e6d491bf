#pragma once
// What a reader may offer besides reading: the list of links to meshes that found no mesh.
// Readers that offer it derive from it; handlers find it by a runtime-type cast.
#include <string>
#include <vector>

class ISaxReaderErrorHandling {
public:
    virtual ~ISaxReaderErrorHandling() = default;
    virtual void AddUnresolvedLink(const std::wstring& link) { m_unresolvedLinks.push_back(link); }
    const std::vector<std::wstring>& GetUnresolvedLinks() const { return m_unresolvedLinks; }

private:
    std::vector<std::wstring> m_unresolvedLinks;
};
