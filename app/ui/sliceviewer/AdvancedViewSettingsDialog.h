#pragma once
// The advanced view settings: which vector categories the imported slice sets show and, for
// attributes 0, 2 and 6, whether every value or only the values of a list pass. Modeless,
// owned by the slice view tool page, which hears through the dialog's notifier when the
// settings were applied.
#include <array>
#include <string>

#include "model/scene/core/Notifications.h"
#include "platform/mfc/AfxControls.h"
#include "ui/sliceviewer/ViewSettings.h"
#include "ui/controlkit/dialogs/CDialogCorvan.h"
#include "ui/toolpages/PageNotifications.h"

namespace CorvanCore {
class DataSet;
}

namespace SliceViewer {

// Sent when the advanced settings were applied (also when nothing changed).
class SliceSettingsAppliedNotification : public INotification {};

// An edit that takes only the given characters, typed or pasted; a paste with any other
// character pastes nothing.
class CEditWithAllowedChars : public CEdit {
public:
    explicit CEditWithAllowedChars(std::wstring allowed) : m_allowed(std::move(allowed)) {}
    const std::wstring& GetAllowedChars() const { return m_allowed; }

protected:
    void OnChar(UINT ch, UINT repeat, UINT flags);
    LRESULT OnPaste(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    std::wstring m_allowed;
};

class AdvancedViewSettingsDialog : public CDialogCorvan, public MNotifier, private MListener {
public:
    enum {
        IDD = 1440,
        IDC_BORDERS = 6718,
        IDC_ADDITIONAL_BORDERS = 6719,
        IDC_HATCHING = 6720,
        IDC_SUPPORT = 6721,
        IDC_NORMAL = 6722,
        IDC_UPFACING = 6723,
        IDC_DOWNFACING = 6724,
        IDC_ATTRIBUTE0_ALL = 6725,
        IDC_ATTRIBUTE0_LIST = 6726,
        IDC_ATTRIBUTE0_EDIT = 6730,
        IDC_ATTRIBUTE0_LABEL = 6987,
        IDC_ATTRIBUTE2_ALL = 6728,
        IDC_ATTRIBUTE2_LIST = 6729,
        IDC_ATTRIBUTE2_EDIT = 6732,
        IDC_ATTRIBUTE2_LABEL = 6988,
        IDC_ATTRIBUTE6_ALL = 6731,
        IDC_ATTRIBUTE6_LIST = 6734,
        IDC_ATTRIBUTE6_EDIT = 6733,
        IDC_ATTRIBUTE6_LABEL = 6989,
        IDC_APPLY = 3,
        IDC_RESET = 4,
    };
    static constexpr wchar_t kAllowedChars[] = L"0123456789,- ";

    explicit AdvancedViewSettingsDialog(CorvanCore::DataSet* dataSet, CWnd* parent = nullptr);
    ~AdvancedViewSettingsDialog() override;

    CorvanCore::DataSet* GetDataSet() const { return m_dataSet; }
    bool IsDirty() const { return m_dirty; }
    CEditWithAllowedChars& GetEdit(int group) { return m_edits[size_t(group)]; }

    // Reads the controls into the settings of the data set's slice manager.
    void ApplyDialogToSettings();
    void LoadSettingsToDialog();
    // The lists of the attributes the imported sets use, where a list and the values
    // disagree on being empty.
    void RefreshAvailableValues();

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnCancel() override;
    void OnShowWindow(BOOL show, UINT status);
    void OnRadio(UINT id);
    void OnEditChange(UINT id);
    void OnEditKillFocus(UINT id);
    void OnCheck(UINT id);
    void OnApply();
    void OnReset();
    DECLARE_MESSAGE_MAP()

private:
    void OnNotify(INotification* notification) override;
    SliceViewSettings* Settings() const;
    void UpdateAttributeGroup(int group, bool blocked);
    void UpdateAllGroups();
    void Refresh();
    void Close();
    void SendApplied();

    bool m_dirty = false;
    std::array<int, 7> m_checks{};
    std::array<int, 3> m_radios{};
    std::array<CString, 3> m_texts;
    std::array<CEditWithAllowedChars, 3> m_edits;
    CorvanCore::DataSet* m_dataSet;
    PageNotifications m_notifications;
};

} // namespace SliceViewer
