#include "ui/toolpages/partlist/AngledSupportHelpers.h"

#include <algorithm>

#include "document/DocumentHooks.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "ui/mouse/MouseManager.h"
#include "ui/mouse/handles/InteractiveTranslate.h"
#include "ui/tooldialogs/transform/InteractiveTranslateDialog.h"

namespace {

constexpr int kAngledSupportMode = CDlgInteractiveTranslate::kAngledSupportMode;

void PopAngledSupportMode()
{
    MMouseManager* mouse = MMouseManager::GetInstance();
    if (mouse && mouse->HasModes() && mouse->GetActiveModeIndex() == kAngledSupportMode)
        mouse->PopMode(true);
}

CorvanCore::Part* FirstActivePart()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    CorvanCore::Database* database = application ? application->GetDatabase() : nullptr;
    CorvanCore::DataSet* set = database ? database->GetActiveDataSet() : nullptr;
    if (!set)
        return nullptr;
    for (CorvanCore::IDataItem* item : set->GetItems())
        if (auto* part = dynamic_cast<CorvanCore::Part*>(item))
            return part;
    return nullptr;
}

} // namespace

namespace AngledSupport {

ReferenceLookup& ReferenceOfPart()
{
    static ReferenceLookup lookup;
    return lookup;
}

std::function<int32_t()>& SupportParametersAngledState()
{
    static std::function<int32_t()> state;
    return state;
}

} // namespace AngledSupport

void EndAngledSupportMode(AngledSupport::TranslateContext* context)
{
    PopAngledSupportMode();
    CDlgInteractiveTranslate* dialog = CDlgInteractiveTranslate::GetInstance();
    if (context) {
        if (dialog && dialog->m_hWnd)
            dialog->ShowWindow(SW_HIDE);
        if (context->manager)
            context->manager->Hide();
        context->active = false;
        DocumentHooks::GetCommandHost().RefreshAllViewOverlays();
    }
    // Hiding may have brought the mode back on top.
    if (dialog && dialog->m_hWnd)
        dialog->DestroyWindow();
    PopAngledSupportMode();
}

AngledSupport::Reference* FindAngledSupportTarget(AngledSupport::TranslateContext& context)
{
    const AngledSupport::ReferenceLookup& lookup = AngledSupport::ReferenceOfPart();
    CorvanCore::Part* part = FirstActivePart();
    AngledSupport::Reference* reference = part && lookup ? lookup(part) : nullptr;
    if (!reference || reference->inUse)
        return nullptr;
    context.target = reference;
    const CorvanCore::IntegerBox& box = reference->box;
    const int32_t dx = reference->hasOffsets ? reference->offsets[0] : 0;
    const int32_t dy = reference->hasOffsets ? reference->offsets[1] : 0;
    const int32_t dz = reference->hasOffsets ? reference->offsets[2] : 0;
    // Summed in 64 bits: boxes near the ends of the integer range must not wrap.
    const auto middle = [](int32_t a, int32_t b, int32_t offset) {
        return int32_t(std::clamp<int64_t>((int64_t(a) + b) / 2 + offset, INT32_MIN, INT32_MAX));
    };
    context.referencePoint = {middle(box.v[0], box.v[1], dx), middle(box.v[2], box.v[3], dy), dz};
    context.topZ = box.v[5];
    return reference;
}

bool CheckAngledSupportMode(AngledSupport::TranslateContext* context)
{
    if (!context || !context->active)
        return false;
    const auto& state = AngledSupport::SupportParametersAngledState();
    if (!FindAngledSupportTarget(*context) || !state || state() == 0)
        EndAngledSupportMode(context);
    return true;
}
