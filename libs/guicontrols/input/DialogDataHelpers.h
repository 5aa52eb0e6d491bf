#pragma once
// Dialog data helpers with the library's own messages: a minimum character count for an
// edit, range checks of double and float values, the range of an up-down control, and a
// button's check state.
#include "guicontrols/GuiControlsExport.h"
#include "platform/mfc/CDialog.h"

// When saving: fewer characters than the minimum show text 540 (minimum 1) or 544 and fail.
HVN_GUI_API void DDV_MinEditCharCount(CDataExchange* dx, int controlId, UINT minimum);
// When saving and out of range: text 541 (zero or positive), 542 (at least) or 543
// (between) with the bounds written briefly, and the exchange fails; otherwise the
// framework's check.
HVN_GUI_API void DDV_MinMaxDouble2(CDataExchange* dx, const double& value, double minimum, double maximum);
HVN_GUI_API void DDV_MinMaxFloat2(CDataExchange* dx, const float& value, float minimum, float maximum);
// When loading: the up-down control's range.
HVN_GUI_API void DDX_SetSpinRange(const CDataExchange* dx, UINT controlId, long lower, long upper);
HVN_GUI_API void SetDlgItemCheck(const CWnd* dialog, UINT id, bool check);
HVN_GUI_API UINT GetDlgItemCheck(HWND dialog, UINT id);
// A bound as the range messages show it: "%g" below 0.01 in magnitude, else "%.02f", with
// trailing zeros and a trailing separator taken off.
HVN_GUI_API CString FormatRangeBound(double bound);
