/*
 * Forwards each of the part list's requests to the imported slice set behind the row. The row's
 * item is cast on every call, and an item of another kind gets false, 0 or an empty value. Most
 * setters return true only when the value really changed, so the result tells the caller whether
 * anything needs refreshing. The end of the code connects the list's preview question to the
 * active slice manager.
 */
#include "ui/sliceviewer/PartListSlices.h"

#include "model/scene/database/DataSet.h"
#include "ui/sliceviewer/ImportedSlices.h"
#include "ui/sliceviewer/SliceManager.h"
#include "ui/toolpages/view/SlicePreview.h"

namespace SliceViewer {

namespace {

ImportedSlices* AsSet(PartListSource::Item* item)
{
    return dynamic_cast<ImportedSlices*>(item);
}

class ActiveManagerPreviewState : public ISlicePreviewState {
public:
    bool IsSlicePreviewOpen() const override
    {
        // Looked up on every call, since another data set may have become active; with no manager
        // the preview counts as closed.
        const SliceManagerImpl* manager = FindActiveSliceManager();
        return manager && manager->IsPreviewActive();
    }
};

} // namespace

void PartListSlices::CollectRows(std::vector<Item*>& rows, const CorvanCore::DataSet* set)
{
    for (ImportedSlices* slices : CorvanCore::DataSetQuery<ImportedSlices>(set))
        rows.push_back(slices);
}

bool PartListSlices::SetVisible(Item* item, bool visible)
{
    ImportedSlices* set = AsSet(item);
    if (!set)
        return false;
    // Only showing is refused; hiding passes while the preview is open. The test comes before the
    // comparison below, so asking to show a set that is already visible also brings the message.
    if (visible && IsSlicePreviewOpen()) {
        ShowSlicePreviewOpenMessage();
        return false;
    }
    if (set->IsVisible() == visible)
        return false;
    set->SetVisible(visible);
    return true;
}

bool PartListSlices::IsVisible(Item* item)
{
    ImportedSlices* set = AsSet(item);
    return set && set->IsVisible();
}

bool PartListSlices::SetShadingMode(Item* item, int mode)
{
    ImportedSlices* set = AsSet(item);
    // Any mode other than the two display modes is refused and leaves the set as it was. An
    // accepted mode returns true even when it was already set, because the override may still have
    // been reset.
    if (!set || (mode != ImportedSlices::FrameDisplay && mode != ImportedSlices::SliceDisplay))
        return false;
    set->SetDisplayMode(mode);
    set->SetFrameOverride(0);
    return true;
}

int PartListSlices::GetShadingMode(Item* item)
{
    ImportedSlices* set = AsSet(item);
    return set ? set->GetDisplayMode() : 0;
}

bool PartListSlices::SetSelected(Item* item, bool selected)
{
    ImportedSlices* set = AsSet(item);
    if (!set || set->IsSelected() == selected)
        return false;
    set->SetSelected(selected);
    return true;
}

bool PartListSlices::IsSelected(Item* item)
{
    ImportedSlices* set = AsSet(item);
    return set && set->IsSelected();
}

bool PartListSlices::SetMaterial(Item* item, const MMaterial& material)
{
    ImportedSlices* set = AsSet(item);
    if (!set || set->GetMaterial() == material)
        return false;
    set->SetMaterial(material);
    set->SetModified(true);
    return true;
}

MMaterial PartListSlices::GetMaterial(Item* item)
{
    ImportedSlices* set = AsSet(item);
    return set ? set->GetMaterial() : MMaterial();
}

bool PartListSlices::SetName(Item* item, const std::wstring& name)
{
    ImportedSlices* set = AsSet(item);
    if (!set || set->GetName() == name)
        return false;
    set->SetName(name);
    set->SetModified(true);
    return true;
}

std::wstring PartListSlices::GetName(Item* item)
{
    ImportedSlices* set = AsSet(item);
    return set ? set->GetName() : std::wstring();
}

std::wstring PartListSlices::GetFullPath(Item* item)
{
    ImportedSlices* set = AsSet(item);
    return set ? set->GetPath() : std::wstring();
}

bool PartListSlices::IsSavedToOriginalFile(Item* item)
{
    ImportedSlices* set = AsSet(item);
    return set && !set->IsModified();
}

void InstallSlicePreviewAnswer()
{
    // Static because its address is handed over and has to stay valid after this function returns.
    static const ActiveManagerPreviewState state;
    InstallSlicePreviewState(&state);
}

} // namespace SliceViewer
