/*
 * Applies a view mode to one class of items, or replaces support display flags, and then redraws
 * all views. Parts are handled here through their materials, while fixture items and support flags
 * go through service slots that other modules fill. A target that cannot be served returns false
 * before a status text is shown or a view redrawn.
 */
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
constexpr uint32_t kIdleStatusText = 57345;
constexpr uint32_t kRedrawStatusText = 36051;

} // namespace

// One shared instance, returned by mutable reference so that modules can fill their slots. An
// empty slot is tested for before use.
ShadingModeServices& GetShadingModeServices()
{
    static ShadingModeServices services;
    return services;
}

uint32_t ShadingModeStatusText(int32_t mode)
{
    static constexpr uint32_t kTexts[6] = {36052, 36053, 36054, 36051, 36003, 1412};
    // Modes count from 1 and the table from 0: mode 5 reads kTexts[4], 36003, while 0 and 7 fall
    // outside and give the idle text.
    return mode >= 1 && mode <= 6 ? kTexts[mode - 1] : kIdleStatusText;
}

bool OperationShadingMode::_DoOperation()
{
    const ShadingModeServices& services = GetShadingModeServices();
    const auto status = [&](uint32_t id) {
        if (services.showStatus)
            services.showStatus(id);
    };
    const int32_t target = m_parameters.target;
    if (target == 4) {
        const auto& replace = services.replaceSupportDisplayFlags;
        if (!replace)
            return false;
        if (replace(uint32_t(m_parameters.mode), uint32_t(m_parameters.extra)))
            CorvanCore::PostDocumentNotification(kSupportDisplayChanged, nullptr);
    } else if (target >= 1 && target <= 3) {
        // Checked before the status text is set, so a refusal leaves no text standing.
        if (!services.shadeFixtureItems)
            return false;
        status(ShadingModeStatusText(m_parameters.mode));
        services.shadeFixtureItems(target, m_parameters.mode, m_parameters.extra);
        status(kIdleStatusText);
    } else if (target == 0) {
        CorvanCore::Application* application = CorvanCore::Application::Instance();
        CorvanCore::Database* database = application ? application->GetDatabase() : nullptr;
        CorvanCore::DataSet* set = database ? database->GetActiveDataSet() : nullptr;
        if (!set)
            return false;
        status(ShadingModeStatusText(m_parameters.mode));
        for (CorvanCore::IDataItem* item : set->GetItems()) {
            auto* part = dynamic_cast<CorvanCore::Part*>(item);
            auto* visible = dynamic_cast<CorvanCore::IVisible*>(item);
            // An item that does not implement IVisible counts as visible; items that are not parts
            // are passed over.
            if (!part || (visible && !visible->IsVisible()))
                continue;
            if (CorvanCore::PartMaterial* material = CorvanCore::GetOrCreatePartMaterial(*part))
                material->SetViewMode(m_parameters.mode);
        }
        CorvanCore::PostDocumentNotification(kPartsDisplayChanged, nullptr);
        status(kIdleStatusText);
    } else {
        return false;
    }
    // The redraw of every view can take a while on large scenes.
    status(kRedrawStatusText);
    CorvanCore::RedrawAllViews();
    status(kIdleStatusText);
    return true;
}
