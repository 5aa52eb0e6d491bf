#pragma once
// The part list's control (1340) among the frame's tool boxes, for the screen tests that
// look at its rows, and the parts of the active data set those tests select.
#include <string>
#include <vector>

#include "model/operations/parts/PartCollection.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"

#include "platform/mfc/CWnd.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/window/Window.h"
#include "ui/toolpages/partlist/ToolPagePartList.h"

namespace app_screen {

inline constexpr int kPartListId = 1340;

// The shown part list; a hidden one when none is shown; null until there is one.
inline HWND PartListControl(HWND frame)
{
    struct Find {
        HWND found = nullptr;
    } find;
    EnumChildWindows(
        frame,
        [](HWND w, LPARAM l) -> BOOL {
            wchar_t cls[32]{};
            GetClassNameW(w, cls, 32);
            // A page shown once and hidden again keeps its window: the shown one counts. Other
            // pages' lists (assemblies, sections, textures) carry the same id.
            if (GetDlgCtrlID(w) == kPartListId && std::wstring(cls) == WC_LISTVIEWW &&
                dynamic_cast<CToolPagePartList*>(CWnd::FromHandlePermanent(GetParent(w)))) {
                reinterpret_cast<Find*>(l)->found = w;
                return !IsWindowVisible(w);
            }
            return TRUE;
        },
        LPARAM(&find));
    return find.found;
}

inline std::vector<CorvanCore::Part*> ActiveParts()
{
    std::vector<CorvanCore::Part*> parts;
    CorvanCore::CollectPartsOfDataSet(parts, CorvanCore::Application::Instance()->GetDatabase()->GetActiveDataSet());
    return parts;
}

// Whether Edit > Select All has reached every part of the active data set.
inline bool EveryActivePartSelected()
{
    for (CorvanCore::Part* part : ActiveParts())
        if (!part->IsSelected())
            return false;
    return true;
}

} // namespace app_screen
