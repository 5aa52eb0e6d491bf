#include "document/dialogs/PartPropertiesSelectDialog.h"

CDlgPartPropertiesSelect::~CDlgPartPropertiesSelect()
{
    // A window still open goes before its controls' objects do.
    if (m_hWnd)
        DestroyWindow();
}

void CDlgPartPropertiesSelect::OnNotify(INotification*) {}
