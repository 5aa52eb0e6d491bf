/*
 * Gives the construction modes their common drawing, cursor, message and listening helpers. They
 * hold no state of their own: preferences are read at each call, and the view, owner window and
 * notifiers are looked up afresh, with missing ones passed over.
 */
#include "ui/mouse/construct/ConstructOverlay.h"

#include "common/strings/LoadResourceText.h"
#include "common/MColor.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/operations/manager/OperationManager.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/DataSetView.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/window/Input.h"
#include "ui/mouse/MouseMode.h"
#include "ui/preferences/elements/PreferenceLookup.h"

namespace ConstructOverlay {

COLORREF PreviewColour()
{
    // Falls back to orange (red 1, green 0.5, blue 0) when the preference is not set.
    return ButtonColour(CorvanCore::GetPreference<MColor>(L"Snapping", L"color_preview", MColor(1.0f, 0.5f, 0.0f, 1.0f)));
}

int PreviewMarkerRadius()
{
    return CorvanCore::GetPreference<int32_t>(L"Snapping", L"preview_marker_radius", 5);
}

MMPoint3d<double> World(const CorvanCore::Part& part, const MStlPoint& point)
{
    MMPoint3d<double> out;
    part.GetTransformation().Transform(out, MMPoint3d<double>{double(point.x), double(point.y), double(point.z)}, false);
    return out;
}

POINT ToPixel(const MMTransformMatrix& view, const MMPoint3d<double>& world)
{
    MMPoint3d<double> window;
    view.Transform(window, world, false);
    // The cast cuts towards zero, so 12.9 becomes 12 and -0.5 becomes 0.
    return POINT{LONG(window.x), LONG(window.y)};
}

bool ShowCursor(int resourceId)
{
    // Numbers of zero or below are never looked up. When nothing loads, the current cursor stays
    // and the caller gets false.
    HCURSOR cursor = resourceId > 0 ? ::LoadCursorW(AfxGetResourceHandle(), MAKEINTRESOURCEW(resourceId)) : nullptr;
    if (cursor)
        ::SetCursor(cursor);
    return cursor != nullptr;
}

void RedrawOverlayNow(MMOUSE& mode)
{
    // The order matters: the request marks the overlay for drawing, then UpdateWindow paints what
    // is pending without waiting for the message queue.
    if (CorvanCore::DataSetView* view = mode.GetOwnerView())
        view->RequestOverlayRedraw();
    if (CWnd* owner = mode.GetOwner(); owner && owner->GetSafeHwnd())
        owner->UpdateWindow();
}

void Inform(MMOUSE& mode, int textId)
{
    HWND owner = mode.GetOwner() ? mode.GetOwner()->GetSafeHwnd() : nullptr;
    ::MessageBoxW(owner, LoadResourceText(uint32_t(textId)).c_str(), L"", MB_OK | MB_ICONINFORMATION);
}

void Listen(MListener& listener, bool on)
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    CorvanCore::Database* database = application ? application->GetDatabase() : nullptr;
    MNotifier* proxy = database ? database->GetNotificationProxy() : nullptr;
    // Enabling and joining go together, so callers must pair each on with one off; the modes do so
    // by tracking their active flag.
    listener.SetEnabled(on);
    // The two sources are independent: without a database the proxy is null and skipped, while the
    // operation manager is still joined or left.
    for (MNotifier* notifier : {proxy, static_cast<MNotifier*>(GetGlobalOperationManager())}) {
        if (!notifier)
            continue;
        if (on)
            notifier->AddListener(&listener);
        else
            notifier->RemoveListener(&listener);
    }
}

} // namespace ConstructOverlay
