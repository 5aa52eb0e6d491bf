#pragma once
// The job tool's tag names of a part: an ordered list of free texts kept in the part's
// "Quenly.PartTags" property, which the project file carries, and the tool page that
// shows and edits them. The list itself allows repeats; only the page refuses to add a
// tag a part already carries.
#include <string>
#include <vector>

#include "xmlpersist/SAXPersist.h"

namespace CorvanCore {
class PropertyCollection;
}

namespace PartTags {

constexpr const wchar_t* kPropertyName = L"Quenly.PartTags";

class QuenlyPartTags : public ISAXPersist {
public:
    QuenlyPartTags() = default;
    QuenlyPartTags(const QuenlyPartTags&) = default;
    QuenlyPartTags& operator=(const QuenlyPartTags&) = default;

    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;
    // Exact comparison: letter case counts.
    bool Contains(const std::wstring& text) const;

    std::vector<std::wstring> tags;
};

// The part's list, made empty under the property's name when the part has none.
QuenlyPartTags* GetOrCreateQuenlyPartTags(CorvanCore::PropertyCollection& properties);

// Moves the tags that differ from the text to the front, in their order; answers their end.
std::vector<std::wstring>::iterator RemoveTag(std::vector<std::wstring>::iterator first,
                                              std::vector<std::wstring>::iterator last, const std::wstring& text);

// Appends the text to each list that lacks it; removes every equal tag from each list.
void AddTag(const std::vector<QuenlyPartTags*>& lists, const std::wstring& text);
void DeleteTag(const std::vector<QuenlyPartTags*>& lists, const std::wstring& text);

// Lets project files read and write the property (true), or stops it (false).
void InstallPartTagsProperty(bool install);

} // namespace PartTags
