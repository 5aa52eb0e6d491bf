/*
 * Reads, writes and stores the display settings of supports as a property of a data set. HandleTag
 * and Write share one table of flag tags, while the view mode travels as text. GetViewParameters
 * creates the property on first use, and changes go through SetViewParameters, which stores a
 * fresh copy. ViewParametersEdit wraps that as read, alter and store back, and
 * ReplaceSupportDisplayFlags uses it when the flags really change.
 */
#include "support/items/ViewParameters.h"

#include "model/scene/core/PropertyCollection.h"
#include "model/scene/database/DataSet.h"
#include "support/SupportServices.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"

namespace SupportGeneration {

namespace {

using ViewParametersProperty = CorvanCore::PropertyNoClone<ViewParameters>;

CorvanCore::DataSet* ViewParametersSetOrActive(CorvanCore::DataSet* set)
{
    return set ? set : ActiveSupportDataSet();
}

// The persisted flags other than the view mode, in writing order.
struct ViewFlagTag {
    const wchar_t* tag;
    uint32_t bit;
};
// Reading and writing both walk this table, so a row added here is persisted in both directions.
// Hidden, Shaded and ShadedTriangles are absent because ViewMode carries them.
constexpr ViewFlagTag kViewFlagTags[] = {
    {L"AutoSelection", ViewParameters::SectionCut},
    {L"ShowProjectedSupport", ViewParameters::ShowProjectedSupport},
    {L"ShowSurface", ViewParameters::ShowSurface},
    {L"ShowSurfaceHiddenLine", ViewParameters::SurfaceAsOutline},
    {L"Transparent", ViewParameters::Transparent},
};

} // namespace

void ViewParameters::SetDefaults()
{
    // 0x1D is Shaded, ShowSurface, SurfaceAsOutline and ShowProjectedSupport (0x01 + 0x04 + 0x08 +
    // 0x10).
    displayFlags = kDefaultFlags;
    showPerforations = true;
    highlightSurface = false;
}

const wchar_t* ViewParameters::ViewModeText() const
{
    if (displayFlags & Hidden)
        return L"None";
    return (displayFlags & ShadedTriangles) ? L"Shade&Triangles" : L"Shade";
}

bool ViewParameters::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    for (const ViewFlagTag& flag : kViewFlagTags)
        if (tag == flag.tag) {
            bool value = false;
            // A value that cannot be read leaves the bit as it was. From 0x1D, ShowSurface read as
            // false gives 0x19, and AutoSelection read as true gives 0x3D.
            if (reader.ReadValue(value))
                displayFlags = value ? (displayFlags | flag.bit) : (displayFlags & ~flag.bit);
            return true;
        }
    if (tag == L"ViewMode") {
        // Only ever sets bits: the reset before reading gave the defaults, and an unknown
        // text keeps them.
        std::wstring text;
        reader.ReadValue(text);
        if (text == L"None")
            displayFlags |= Hidden;
        else if (text == L"Shade")
            displayFlags |= Shaded;
        else if (text == L"Shade&Triangles")
            displayFlags |= Shaded | ShadedTriangles;
        return true;
    }
    if (tag == L"ShowPerforations") {
        reader.ReadValue(showPerforations);
        return true;
    }
    if (tag == L"HighlightSurface") {
        reader.ReadValue(highlightSurface);
        return true;
    }
    // The enclosing element and anything unknown.
    return true;
}

bool ViewParameters::Write(MSAXWriter& writer) const
{
    MSAXTagWriter element(writer, kViewParametersProperty);
    for (const ViewFlagTag& flag : kViewFlagTags)
        writer.WriteValue(flag.tag, (displayFlags & flag.bit) != 0);
    writer.WriteValue(L"ViewMode", std::wstring(ViewModeText()));
    writer.WriteValue(L"ShowPerforations", showPerforations);
    writer.WriteValue(L"HighlightSurface", highlightSurface);
    return true;
}

ViewParameters* GetViewParameters(CorvanCore::DataSet* set)
{
    set = ViewParametersSetOrActive(set);
    if (!set)
        return nullptr;
    CorvanCore::IPropertyValue* stored = set->GetProperty(kViewParametersProperty);
    if (!stored) {
        stored = new ViewParametersProperty(new ViewParameters());
        set->SetProperty(kViewParametersProperty, stored);
    }
    if (auto* direct = dynamic_cast<ViewParameters*>(stored))
        return direct;
    if (auto* wrapped = dynamic_cast<CorvanCore::ComplexProperty<ViewParameters>*>(stored))
        if (ViewParameters* value = wrapped->GetValue())
            return value;
    // Something else under the name: replaced by a default set rather than answered null.
    SetViewParameters(nullptr, set);
    // The cast relies on the call above having just stored this very property type.
    return static_cast<ViewParametersProperty*>(set->GetProperty(kViewParametersProperty))->GetValue();
}

void SetViewParameters(const ViewParameters* source, CorvanCore::DataSet* set)
{
    set = ViewParametersSetOrActive(set);
    if (!set)
        return;
    // The copy is made before the property is replaced, so the source may be the stored set that
    // the replacement frees.
    auto* copy = source ? new ViewParameters(*source) : new ViewParameters();
    set->SetProperty(kViewParametersProperty, new ViewParametersProperty(copy));
}

// The data set is fixed here, so the values return to the set they came from even if another
// becomes active meanwhile.
ViewParametersEdit::ViewParametersEdit() : m_set(ViewParametersSetOrActive(nullptr))
{
    if (const ViewParameters* current = GetViewParameters(m_set))
        values = *current;
}

ViewParametersEdit::~ViewParametersEdit()
{
    // Stores the whole copy, changed or not; with two editors on one data set, the one destroyed
    // last decides all values.
    if (m_set)
        SetViewParameters(&values, m_set);
}

bool ReplaceSupportDisplayFlags(uint32_t setBits, uint32_t clearMask)
{
    const ViewParameters* current = GetViewParameters(nullptr);
    if (!current)
        return false;
    const uint32_t before = current->displayFlags;
    // Clearing comes first, so a bit in both arguments ends up set: 0x1D with clearMask 0x0C and
    // setBits 0x04 becomes 0x11, then 0x15.
    const uint32_t after = (before & ~clearMask) | setBits;
    if (after == before)
        return false;
    ViewParametersEdit edit;
    edit.values.displayFlags = after;
    return true;
}

} // namespace SupportGeneration
