#include "ui/mouse/handles/HandleSupport.h"

#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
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
    return {(box.v[0] + box.v[1]) / 2, (box.v[2] + box.v[3]) / 2, (box.v[4] + box.v[5]) / 2};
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
