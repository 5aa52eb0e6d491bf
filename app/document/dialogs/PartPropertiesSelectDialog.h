#pragma once
// The part-properties selection dialog of the main window's command set: its parts and
// their teardown. It listens to the model while it lives; its destruction leaves every
// notifier it was registered with, also when its window was never created.
#include <string>
#include <vector>

#include "guicontrols/lists/MCtrlReport.h"
#include "model/scene/core/Notifications.h"
#include "platform/mfc/AfxControls.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/CString.h"

class CDlgPartPropertiesSelect : public CDialog, public MListener {
public:
    CDlgPartPropertiesSelect() = default;
    // Members go in reverse order (texts, list, combo box, report list, image list), then
    // the listener part, then the dialog.
    ~CDlgPartPropertiesSelect() override;

    void OnNotify(INotification* notification) override;

private:
    CImageList m_images;
    MCtrlReport m_report;
    CComboBox m_combo;
    std::vector<std::wstring> m_names;
    CString m_firstText;
    CString m_secondText;
};
