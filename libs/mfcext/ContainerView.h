#pragma once
// A plain child window that holds controls: their commands and notifications reach the
// handlers bound by identifier on its command dispatcher; it paints nothing itself.
#include "mfcext/Extras.h"

namespace MFCA {

class HVN_MFCA_API ContainerView : public CmdTargetAdapter<WndAdapter<CWnd>> {
    DECLARE_DYNCREATE(ContainerView)
public:
    static const wchar_t* GetClassNameW();
    bool Create(const RECT& rect, CWnd* parent, DWORD exStyle = 0, DWORD style = WS_VISIBLE, UINT id = 0xFFFF);
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
};

} // namespace MFCA
