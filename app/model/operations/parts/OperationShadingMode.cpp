#include "model/operations/parts/OperationShadingMode.h"

#include "model/scene/core/Notifications.h"
#include "model/scene/items/ItemInterfaces.h"
#include "model/scene/items/Material.h"
#include "model/scene/parts/Part.h"

namespace {

// What the document's listeners hear after parts changed how they are drawn.
constexpr int32_t kPartsDisplayChanged = 31;
// ... and after the supports' display flags changed.
constexpr int32_t kSupportDisplayChanged = 35;

} // namespace

ShadingModeServices& GetShadingModeServices()
{
    static ShadingModeServices services;
    return services;
}

bool OperationShadingMode::_DoOperation()
{
    if (m_parameters.target == 4) {
        const auto& replace = GetShadingModeServices().replaceSupportDisplayFlags;
        if (!replace)
            return false;
        if (replace(uint32_t(m_parameters.mode), uint32_t(m_parameters.extra)))
            CorvanCore::PostDocumentNotification(kSupportDisplayChanged, nullptr);
        CorvanCore::RedrawAllViews();
        return true;
    }
    if (m_parameters.target != 0)
        return false;
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    CorvanCore::Database* database = application ? application->GetDatabase() : nullptr;
    CorvanCore::DataSet* set = database ? database->GetActiveDataSet() : nullptr;
    if (!set)
        return false;
    for (CorvanCore::IDataItem* item : set->GetItems()) {
        auto* part = dynamic_cast<CorvanCore::Part*>(item);
        auto* visible = dynamic_cast<CorvanCore::IVisible*>(item);
        if (!part || (visible && !visible->IsVisible()))
            continue;
        if (CorvanCore::PartMaterial* material = CorvanCore::GetOrCreatePartMaterial(*part))
            material->SetViewMode(m_parameters.mode);
    }
    CorvanCore::PostDocumentNotification(kPartsDisplayChanged, nullptr);
    CorvanCore::RedrawAllViews();
    return true;
}
