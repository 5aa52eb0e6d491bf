#pragma once
// What the technology dialogs read from their controls, and the picture file they ask for.
#include <string>

#include "platform/mfc/AfxControls.h"
#include "platform/mfc/CString.h"

namespace quotation::technology {

inline std::wstring DialogText(CWnd& dialog, UINT id)
{
    CString text;
    dialog.GetDlgItemText(int(id), text);
    return static_cast<LPCWSTR>(text);
}

// The entry's text; empty for none.
inline std::wstring ComboText(CComboBox& box, int index)
{
    const int length = index >= 0 ? box.GetLBTextLen(index) : -1;
    if (length < 0)
        return std::wstring();
    std::wstring text(size_t(length) + 1, L'\0');
    box.GetLBText(index, text.data());
    return text.c_str();
}

// The save dialog for a snapshot's picture, started at `start`; false when cancelled.
bool ChoosePictureFile(CWnd* parent, const std::wstring& start, bool overwritePrompt, std::wstring& chosen);

} // namespace quotation::technology
