/*
 * Turns presses into the selected flags of the data set's measurements and opens a text or an
 * attachment on a double click. Those flags are the only record of the selection here. Press and
 * DeselectAll call the selection callback even if no flag changed, while Click alone does not, so
 * its direct callers must report the change themselves.
 */
#include "ui/toolpages/annotation/AnnotationSelection.h"

#include "measure/Measurements.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "ui/toolpages/sections/SectionPageState.h"

namespace {

template <class Visit> void ForEachAnnotation(CorvanCore::DataSet* set, Visit visit)
{
    if (!set)
        return;
    for (CorvanCore::IDataItem* item : set->GetItems())
        if (auto* m = dynamic_cast<Measure::RPMeasurement*>(item))
            visit(*m);
}

} // namespace

AnnotationSelection::AnnotationSelection(CWnd* owner, std::function<void()> selectionChanged)
    : m_owner(owner), m_selectionChanged(std::move(selectionChanged))
{
}

bool AnnotationSelection::Click(CorvanCore::DataSet* set, bool toggle, POINT point)
{
    bool hit = false;
    // The walk does not stop at the first hit: a plain click must also clear the annotations it
    // missed, and overlapping ones under the point are selected together.
    ForEachAnnotation(set, [&](Measure::RPMeasurement& m) {
        const bool on = Measure::HitTestAnnotation(m, int32_t(point.x), int32_t(point.y));
        hit = hit || on;
        if (toggle)
            m.selected = on ? !m.selected : m.selected;
        else
            m.selected = on;
    });
    return hit;
}

bool AnnotationSelection::Press(bool shift, POINT point, const MMTransformMatrix&)
{
    const bool hit = Click(SectionPage::ActiveDataSet(), shift, point);
    if (m_selectionChanged)
        m_selectionChanged();
    return hit;
}

void AnnotationSelection::DoubleClick(CorvanCore::DataSet* set, POINT point, const MMTransformMatrix&)
{
    if (set)
        if (Measure::RPMeasurement* text = Measure::TextAnnotationAt(*set, int32_t(point.x), int32_t(point.y))) {
            if (const auto& edit = Measure::AnnotationPropertiesEditor())
                edit(*text, m_owner ? m_owner->GetSafeHwnd() : nullptr);
            // A text under the point ends the double click even when no editor is set, so an
            // attachment beneath it is not opened.
            return;
        }
    Measure::RPMeasurement* attachment = nullptr;
    ForEachAnnotation(set, [&](Measure::RPMeasurement& m) {
        // Among several attachments under the point, the first in item order wins.
        if (!attachment && m.IsAttachment() && Measure::HitTestAnnotation(m, int32_t(point.x), int32_t(point.y)))
            attachment = &m;
    });
    if (attachment)
        Measure::OpenAttachment(*attachment, m_owner ? m_owner->GetSafeHwnd() : nullptr);
}

void AnnotationSelection::DeselectAll(CorvanCore::DataSet* set)
{
    ForEachAnnotation(set, [](Measure::RPMeasurement& m) { m.selected = false; });
    if (m_selectionChanged)
        m_selectionChanged();
}
