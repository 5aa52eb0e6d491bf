#include "tooling/design/pages/PartingPlanesState.h"

#include <iterator>

#include "kernel/field2d/M2dField.h"
#include "kernel/field2d/surfaces/MtlPartingBorder.h"
#include "kernel/field2d/surfaces/MtlPartingSurface.h"
#include "tooling/kernel/calculation/MtlPlaneLinking.h"
#include "tooling/kernel/fill/MtlFillDispatch.h"

namespace ToolingDesign {

namespace {
// User direction (a pick in the view), horizontal (the height window) and freeform (its
// parameter dialog) need windows the page does not have yet.
bool NeedsMissingWindow(int32_t type) { return type == 3 || type == 4 || type == 7; }
} // namespace

void PartingPlanesState::Snapshot(int32_t kind) const
{
    if (snapshot)
        snapshot(kind);
}

void PartingPlanesState::Attach(M2dField* field)
{
    if (!field)
        return;
    m_field = field;
    MtlPartingSurfaceList& list = field->RootPartingSurfaces();
    list.SelectByNumber(m_currentNumber);
    m_surfaceDisplay = 1;
    m_borderDisplay = 1;
    SetAutoFill(*field, true);
    Refresh();
}

void PartingPlanesState::Detach() { m_field = nullptr; }

MtlPartingSurface* PartingPlanesState::Current() const
{
    return m_field ? m_field->RootPartingSurfaces().Current() : nullptr;
}

int32_t PartingPlanesState::Count() const
{
    return m_field ? int32_t(m_field->RootPartingSurfaces().size()) : 0;
}

std::wstring PartingPlanesState::CountText() const { return L"# " + std::to_wstring(Count()); }

void PartingPlanesState::Refresh()
{
    MtlPartingSurface* current = Current();
    m_currentNumber = current ? current->number : 0;
    if (current)
        m_fillTypeIndex = current->fillType;
}

bool PartingPlanesState::Go(Step step)
{
    if (!m_field)
        return false;
    MtlPartingSurfaceList& list = m_field->RootPartingSurfaces();
    const int32_t count = Count();
    const int32_t number = list.CurrentNumber();
    const bool unchanged = count == 0 || (step == Step::First && number == 1) ||
                           ((step == Step::Previous || step == Step::Next) && count == 1) ||
                           (step == Step::Last && number == count);
    if (unchanged)
        return false;
    Snapshot(kSelectKind);
    int32_t target = 1;
    switch (step) {
    case Step::First:
        target = 1;
        break;
    case Step::Previous:
        target = number <= 1 ? count : number - 1;
        break;
    case Step::Next:
        target = number >= count ? 1 : number + 1;
        break;
    case Step::Last:
        target = count;
        break;
    }
    list.SelectByNumber(target);
    const bool changed = list.CurrentNumber() != number;
    Refresh();
    return changed;
}

void PartingPlanesState::SelectNumber(int32_t number)
{
    if (!m_field)
        return;
    Snapshot(kSelectKind);
    m_field->RootPartingSurfaces().SelectByNumber(number);
    Refresh();
}

PartingPlanesState::FillResult PartingPlanesState::ChooseFillType(int32_t type)
{
    MtlPartingSurface* current = Current();
    if (!current || type < 0 || type > 10)
        return FillResult::Failed;
    if (NeedsMissingWindow(type)) {
        m_fillTypeIndex = current->fillType;
        return FillResult::NotHere;
    }
    if (type == 8 && current->width == 0) {
        m_fillTypeIndex = current->fillType;
        return FillResult::NoWidth;
    }
    Snapshot(kFillKind);
    const bool filled = SetSurfaceFillType(*current, type, true);
    m_fillTypeIndex = current->fillType;
    return filled ? FillResult::Filled : FillResult::Failed;
}

PartingPlanesState::RangeHeights PartingPlanesState::Heights() const
{
    RangeHeights heights;
    MtlPartingSurface* current = Current();
    if (!current)
        return heights;
    heights.joined = current->joined;
    const MtlSelectionRange& range = current->selection;
    if (!current->joined || !range.start.point || !range.end.point)
        return heights;
    heights.shown = true;
    heights.start = range.start.point->data.height;
    heights.end = range.end.point->data.height;
    heights.flat = current->SelectionIsLevel();
    return heights;
}

void PartingPlanesState::SetSurfaceDisplay(int32_t display)
{
    if (display == m_surfaceDisplay)
        return;
    m_surfaceDisplay = display;
    if (m_field)
        SetAutoFill(*m_field, display != 0);
}

} // namespace ToolingDesign
