#include "exchange/tags/QuenlyPartTags.h"

#include <algorithm>

#include "document/project/ModuleItemsSax.h"
#include "model/scene/core/PropertyCollection.h"
#include "model/scene/parts/Part.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"

namespace PartTags {

bool QuenlyPartTags::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (tag == L"Tags" || tag == kPropertyName)
        return true;
    if (tag == L"Tag") {
        tags.emplace_back();
        return true;
    }
    if (tag == L"Name" && reader.GetParentTag(1) == L"Tag") {
        if (!tags.empty())
            reader.ReadValue(tags.back());
        return true;
    }
    return false;
}

bool QuenlyPartTags::Write(MSAXWriter& writer) const
{
    // The tag writers end what they started, also when the writer throws.
    MSAXTagWriter property(writer, kPropertyName);
    MSAXTagWriter list(writer, L"Tags");
    for (const std::wstring& text : tags) {
        MSAXTagWriter tag(writer, L"Tag");
        MSAXTagWriter name(writer, L"Name");
        writer.WriteValue(text);
    }
    return true;
}

bool QuenlyPartTags::Contains(const std::wstring& text) const
{
    return std::find(tags.begin(), tags.end(), text) != tags.end();
}

QuenlyPartTags* GetOrCreateQuenlyPartTags(CorvanCore::PropertyCollection& properties)
{
    CorvanCore::IPropertyValue* value = properties.GetProperty(kPropertyName);
    if (auto* complex = dynamic_cast<CorvanCore::ComplexProperty<QuenlyPartTags>*>(value))
        if (QuenlyPartTags* held = complex->GetValue())
            return held;
    auto* made = new QuenlyPartTags();
    properties.SetProperty(kPropertyName, new CorvanCore::PropertyDeepCopy<QuenlyPartTags>(made));
    return made;
}

std::vector<std::wstring>::iterator RemoveTag(std::vector<std::wstring>::iterator first,
                                              std::vector<std::wstring>::iterator last, const std::wstring& text)
{
    return std::remove(first, last, text);
}

void AddTag(const std::vector<QuenlyPartTags*>& lists, const std::wstring& text)
{
    for (QuenlyPartTags* list : lists)
        if (list && !list->Contains(text))
            list->tags.push_back(text);
}

void DeleteTag(const std::vector<QuenlyPartTags*>& lists, const std::wstring& text)
{
    for (QuenlyPartTags* list : lists)
        if (list)
            list->tags.erase(RemoveTag(list->tags.begin(), list->tags.end(), text), list->tags.end());
}

void InstallPartTagsProperty(bool install)
{
    GetModuleItemSlots().partTags =
        install ? std::function<ISAXPersist*(CorvanCore::Part*)>(
                      [](CorvanCore::Part* part) -> ISAXPersist* { return part ? GetOrCreateQuenlyPartTags(*part) : nullptr; })
                : nullptr;
}

} // namespace PartTags
