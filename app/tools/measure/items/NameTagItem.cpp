#include "measure/items/NameTagItem.h"

#include <cmath>

#include "measure/features/CoordinateSystem.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/items/ItemInterfaces.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/UniquePart.h"
#include "model/scene/render/RenderingContext.h"
#include "platform/mfc/AfxGdi.h"
#include "platform/win/gdi/GdiText.h"

namespace Measure {

PartTagDisplay& GetPartTagDisplay()
{
    static PartTagDisplay display;
    return display;
}

RPAnnotationStlTagName::RPAnnotationStlTagName(IMeasurementFeature& anchor)
{
    CreateTextObject(&anchor);
    RefreshText();
}

CorvanCore::Part* RPAnnotationStlTagName::GetPart() const
{
    return features[0] ? dynamic_cast<CorvanCore::Part*>(features[0]->pickedItem.get()) : nullptr;
}

std::wstring RPAnnotationStlTagName::TagText(CorvanCore::Part& part, const PartTagDisplay& display)
{
    std::wstring text;
    if (display.index || display.names) {
        uint32_t position = 1;
        uint32_t seen = 0;
        if (const CorvanCore::DataSet* set = part.GetDataSet())
            for (CorvanCore::Part* p : CorvanCore::DataSetQuery<CorvanCore::Part>(set)) {
                ++seen;
                if (p == &part) {
                    position = seen;
                    break;
                }
            }
        text = std::to_wstring(position);
        if (display.names)
            text += L"." + part.GetName();
    }
    if (display.paths)
        if (CorvanCore::OriginalFileInfo* file = part.GetOriginalFileInfo(); file && !file->folder.empty()) {
            if (!text.empty())
                text += L'\n';
            text += file->folder + part.GetName() + file->extension;
            if (file->DiffersFromFile())
                text += L'*';
        }
    return text;
}

void RPAnnotationStlTagName::RefreshText()
{
    CorvanCore::Part* part = GetPart();
    SetText(part ? TagText(*part, GetPartTagDisplay()) : std::wstring());
}

bool RPAnnotationStlTagName::PartCentre(MPoint& centre) const
{
    auto* box = dynamic_cast<CorvanCore::IBoundingBox*>(GetPart());
    if (!box)
        return false;
    CorvanCore::IntegerBox b;
    box->GetBoundingBox(b, true, MMTransformMatrix());
    if (b.v[0] > b.v[1])
        return false;
    const auto mid = [](int32_t lo, int32_t hi) { return double((int64_t(lo) + int64_t(hi)) / 2); };
    centre = MPoint(mid(b.v[0], b.v[1]), mid(b.v[2], b.v[3]), mid(b.v[4], b.v[5]));
    return true;
}

void RPAnnotationStlTagName::Layout(const RPCoordinateSystem& view, HDC dc)
{
    MAnnotationText* text = GetText();
    MPoint centre;
    if (!text || !PartCentre(centre))
        return;
    if (auto* anchor = dynamic_cast<RPMeasurementPoint*>(features[0]))
        anchor->SetPoint(centre);
    RefreshText();
    text->SetHandleState(m_hover ? 2 : MAnnotation::kNoHandle);
    MPoint corner;
    view.TransformPoint(corner, centre + m_offset);
    // Measured in the font the label is drawn in, so that the margin holds on the screen.
    RECT extent{0, 0, 0, 0};
    LOGFONTW lf{};
    if (dc && text->TextLogFont(lf, &view)) {
        ScopedGdiSelection font(dc, CreateFontIndirectW(&lf));
        const std::wstring shown = text->BuildLabelText();
        if (!DrawTextW(dc, shown.c_str(), int(shown.size()), &extent, DT_CALCRECT | DT_NOPREFIX))
            extent = RECT{0, 0, 0, 0};
    }
    m_halfWidth = (extent.right - extent.left) / 2 + 3;
    m_halfHeight = (extent.bottom - extent.top) / 2 + 3;
    text->SetCoordinateSystem(&RPCoordinateSystem::World());
    text->DragLabel(corner.x + m_halfWidth, corner.y + m_halfHeight, view, nullptr);
    text->showConnection = true;
    text->showArrow = true;
    text->hideNearConnection = true;
}

void RPAnnotationStlTagName::MoveTag(int32_t x, int32_t y)
{
    const CorvanCore::DataSet* set = GetDataSet();
    MPoint centre;
    if (!set || !PartCentre(centre))
        return;
    const RPCoordinateSystem view(set->GetViewPoint());
    MPoint screen;
    view.TransformPoint(screen, centre + m_offset);
    screen.x = double(x - m_halfWidth);
    screen.y = double(y - m_halfHeight);
    MPoint model;
    RPCoordinateSystem::World().TransformPoint(model, screen, &view);
    const MPoint offset = model - centre;
    if (!std::isfinite(offset.x) || !std::isfinite(offset.y) || !std::isfinite(offset.z))
        return;
    m_offset = offset;
    m_moved = true;
    m_hover = true;
}

void RPAnnotationStlTagName::Render(CorvanCore::IRenderingContext* context)
{
    if (!context || context->Is3D() || !context->GetViewPoint())
        return;
    CDC* cdc = context->GetDC();
    Layout(RPCoordinateSystem(*context->GetViewPoint()), cdc ? cdc->m_hDC : nullptr);
    if (!GetText() || GetText()->GetLabelTemplate().empty())
        return;
    RPMeasurement::Render(context);
}

void RPAnnotationStlTagName::SaveUndoState(CorvanCore::UndoStreamOut& stream, const CorvanCore::UndoStateInfo&)
{
    const double offset[3] = {m_offset.x, m_offset.y, m_offset.z};
    stream.WriteDoubles(offset, 3);
    stream.WriteWord(m_moved ? 1 : 0);
}

void RPAnnotationStlTagName::LoadUndoState(CorvanCore::UndoStreamIn& stream, const CorvanCore::UndoStateInfo&)
{
    double offset[3] = {0, 0, 0};
    uint16_t moved = 0;
    if (!stream.ReadDoubles(offset, 3) || !stream.ReadWord(moved))
        return;
    if (!std::isfinite(offset[0]) || !std::isfinite(offset[1]) || !std::isfinite(offset[2]))
        return;
    m_offset = MPoint(offset[0], offset[1], offset[2]);
    m_moved = moved == 1;
}

bool IsNameTagAnchor(const IMeasurementFeature& feature)
{
    const CorvanCore::DataSet* set = feature.GetDataSet();
    if (!set)
        return false;
    for (CorvanCore::IDataItem* item : set->GetItems())
        if (auto* tag = dynamic_cast<RPAnnotationStlTagName*>(item); tag && tag->features[0] == &feature)
            return true;
    return false;
}

} // namespace Measure
