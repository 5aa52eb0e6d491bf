// The technology list and its XML form.
#include "tooling/quotation/TechnologyList.h"

// Keeps the technologies in the order they are read and carries them to and from XML. On reading,
// HandleTag passes each "Technology" element to the single scratch object, and HandleEndTag
// appends a copy of it, which frees the scratch for the next element.
void MPQTechnologyList::SetDefaults()
{
    technologies.clear();
    DefaultTechnology.clear();
}

bool MPQTechnologyList::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (tag == L"Technology") {
        reader.PushTagHandler(&m_scratch);
        return true;
    }
    if (tag == L"DefaultTechnology")
        return reader.ReadValue(DefaultTechnology);
    return false;
}

void MPQTechnologyList::HandleEndTag(const std::wstring& tag)
{
    if (tag == L"Technology")
        technologies.push_back(m_scratch);
}

bool MPQTechnologyList::Write(MSAXWriter& writer) const
{
    for (const CPricoraTuningParameters& technology : technologies) {
        writer.WriteStartTag(L"Technology");
        const bool written = technology.Write(writer);
        writer.WriteEndTag(L"Technology");
        // Tested only after the end tag, so the element is closed even when its content failed.
        if (!written)
            return false;
    }
    return writer.WriteValue(L"DefaultTechnology", DefaultTechnology);
}

size_t MPQTechnologyList::FindTechnology(const std::wstring& name) const
{
    for (size_t i = 0; i < technologies.size(); ++i)
        if (technologies[i].Name == name)
            return i;
    return technologies.size();
}
