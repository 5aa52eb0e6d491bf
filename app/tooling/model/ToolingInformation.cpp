/*
 * Stores the field as a named property of an item, which then owns it, so a returned pointer is
 * good only until that property is removed.
 */
#include "tooling/model/ToolingInformation.h"

#include "model/scene/core/PropertyCollection.h"

M2dField* GetToolingInformation(const CorvanCore::PropertyCollection* item)
{
    if (!item)
        return nullptr;
    // The cast gives null both for an absent property and for one of another type.
    auto* held = dynamic_cast<CorvanCore::ComplexProperty<M2dField>*>(item->GetProperty(TOOLING_INFORMATION_PROPERTY));
    return held ? held->GetValue() : nullptr;
}

M2dField* GetOrCreateToolingInformation(CorvanCore::PropertyCollection* item)
{
    if (!item)
        return nullptr;
    if (item->GetProperty(TOOLING_INFORMATION_PROPERTY))
        return GetToolingInformation(item);
    auto* made = new M2dField();
    item->SetProperty(TOOLING_INFORMATION_PROPERTY, new CorvanCore::PropertyDefault<M2dField>(made));
    return made;
}

void RemoveToolingInformation(CorvanCore::PropertyCollection* item)
{
    if (item)
        item->RemoveProperty(TOOLING_INFORMATION_PROPERTY);
}
