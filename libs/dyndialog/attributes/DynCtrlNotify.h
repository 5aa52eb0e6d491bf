#pragma once
// What the attribute windows tell their host: one call per user change, tagged with the
// handle of the control concerned.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/MMaterial.h"
#include "common/MColor.h"
#include "platform/mfc/CString.h"
#include "platform/win/controls/Menu.h"

// A window tells its own control with handle 0; the control passes the call on with its own
// handle. Every operation does nothing by default.
class IDynCtrlNotify {
public:
    using MenuItems = std::vector<std::pair<int, std::wstring>>;

    virtual void OnDynCheck(uint32_t, bool) {}
    virtual void OnDyn3State(uint32_t, int) {}
    virtual void OnDynNumber(uint32_t, float, int) {}
    virtual void OnDynButton(uint32_t, int) {}
    virtual void OnDynStringChange(uint32_t, const CString&) {}
    virtual void OnDynStringCommit(uint32_t, const CString&) {}
    virtual void OnDynFileName(uint32_t, const CString&) {}
    virtual void OnDynPathName(uint32_t, const CString&) {}
    virtual void OnDynColor(uint32_t, const MColor&) {}
    virtual void OnDynMaterial(uint32_t, const MMaterial&) {}
    virtual void OnDynComboEditChange(uint32_t) {}
    virtual void OnDynComboCloseUp(uint32_t) {}
    virtual void OnDynComboDblClk(uint32_t) {}
    virtual void OnDynComboDropDown(uint32_t) {}
    virtual void OnDynComboEditUpdate(uint32_t) {}
    virtual void OnDynComboKillFocus(uint32_t) {}
    virtual void OnDynComboSelChange(uint32_t) {}
    virtual void OnDynComboSelEndCancel(uint32_t) {}
    virtual void OnDynComboSelEndOk(uint32_t) {}
    virtual void OnDynComboSetFocus(uint32_t) {}
    virtual void OnDynListSelChange(uint32_t) {}
    virtual void OnDynListDblClk(uint32_t) {}
    virtual void OnDynListKillFocus(uint32_t) {}
    virtual void OnDynListSelCancel(uint32_t) {}
    virtual void OnDynListSetFocus(uint32_t) {}
    virtual int OnDynListCompareItem(COMPAREITEMSTRUCT*, uint32_t) { return 0; }
    virtual void OnDynListDeleteItem(DELETEITEMSTRUCT*, uint32_t) {}
    // colours: text and background, in and out.
    virtual void OnDynListItemColors(COLORREF*, uint32_t, int, ULONG_PTR) {}
    virtual bool OnDynListDeleteKey(uint32_t) { return false; }
    // True with items to show a popup menu of them (command -1 a separator, 0 left out).
    virtual bool OnDynListContextMenu(uint32_t, UINT, MenuItems&) { return false; }
    virtual bool OnDynListContextCommand(uint32_t, UINT, int, const std::wstring&) { return false; }

protected:
    ~IDynCtrlNotify() = default;
};
