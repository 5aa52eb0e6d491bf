#include "ui/mouse/handles/HandleSupport.h"

#include <algorithm>

#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/ViewPoint.h"
#include "model/scene/parts/Part.h"

namespace HandleSupport {

CorvanCore::IntegerBox PartBox(CorvanCore::Part* part)
{
    CorvanCore::IntegerBox box;
    part->GetBoundingBox(box, false, MMTransformMatrix());
    return box;
}

CorvanCore::IntegerBox UnionBox(const std::vector<CorvanCore::Part*>& parts)
{
    CorvanCore::IntegerBox all;
    for (CorvanCore::Part* part : parts)
        all.Unite(PartBox(part));
    return all;
}

MMPoint3d<int32_t> Centre(const CorvanCore::IntegerBox& box)
{
    // Summed in 64 bits: boxes near the ends of the integer range must not wrap.
    auto mid = [](int32_t a, int32_t b) { return int32_t((int64_t(a) + b) / 2); };
    return {mid(box.v[0], box.v[1]), mid(box.v[2], box.v[3]), mid(box.v[4], box.v[5])};
}

double ViewExtent(const CorvanCore::ViewPoint& view)
{
    double window[6];
    view.GetViewWindow(window);
    return std::min(window[1] - window[0], window[3] - window[2]);
}

double ViewportMinSize(const CorvanCore::ViewPoint& view)
{
    int32_t viewport[4];
    view.GetViewportRect(viewport);
    return std::min(viewport[2], viewport[3]);
}

void Listen(MListener& handles)
{
    CorvanCore::Application* app = CorvanCore::Application::Instance();
    if (app && app->GetDatabase() && app->GetDatabase()->GetNotificationProxy())
        app->GetDatabase()->GetNotificationProxy()->AddListener(&handles);
    if (MNotifier* document = CorvanCore::GetDocumentNotifier())
        document->AddListener(&handles);
}

void PostPlacementsChanged(MListener& handles)
{
    const bool enabled = handles.IsEnabled();
    handles.SetEnabled(false);
    CorvanCore::PostDocumentNotification(9, nullptr);
    handles.SetEnabled(enabled);
}

} // namespace HandleSupport
