#pragma once
// The technologies known to a quotation, in order, with the name of the default one.
#include <string>
#include <vector>

#include "tooling/quotation/Technology.h"

class MPQTechnologyList : public ISAXPersist {
public:
    // No technologies, no default name.
    void SetDefaults() override;
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    void HandleEndTag(const std::wstring& tag) override;
    // One "Technology" element each, then "DefaultTechnology".
    bool Write(MSAXWriter& writer) const override;

    // The first technology of exactly that name (letter case counts); the list's length
    // when there is none.
    size_t FindTechnology(const std::wstring& name) const;

    std::vector<CPricoraTuningParameters> technologies;
    std::wstring DefaultTechnology;

private:
    // The technology being read; each "Technology" element starts from its defaults, so
    // factors the element lacks carry over from the one read before.
    CPricoraTuningParameters m_scratch;
};
