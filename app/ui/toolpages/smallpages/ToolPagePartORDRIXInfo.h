#pragma once
// The docked order information page: a combo box of the active data set's parts that came
// from the order system (named after their parts in the parts scene) and the order data of
// the chosen one in read-only fields, with two notices above them when the order asks for
// attention. A hidden page only remembers that it is out of date and catches up when shown.
#include <memory>

#include "model/scene/core/Notifications.h"
#include "ordrixproxy/OrdrixProxy.h"
#include "platform/mfc/AfxControls.h"
#include "platform/mfc/AfxGdi.h"
#include "ui/controlkit/docking/CDockToolBox.h"
#include "ui/toolpages/PageNotifications.h"

class CToolPagePartORDRIXInfo : public CDockToolPage, public MListener {
public:
    static constexpr const wchar_t* kToolSheetId = L"View.Toolsheet.Part.ORDRIXInfo";
    static constexpr UINT kTemplate = 1564;
    static constexpr int kPageHeight = 385;
    static constexpr UINT kCombo = 6457, kFrame = 5610, kNoticeTop = 6481, kNoticeBottom = 6482;
    static constexpr int kFields = 11;
    // The last pair is the update time; the others move with the notices.
    static constexpr UINT kValues[kFields] = {6459, 6461, 6463, 6465, 6467, 6469, 6471, 6473, 6475, 6478, 6477};
    static constexpr UINT kLabels[kFields] = {6458, 6460, 6462, 6464, 6466, 6468, 6470, 6472, 6474, 6480, 6476};
    static constexpr UINT kSplitText = 35, kDueDateUnknownText = 35760;
    static constexpr COLORREF kNoticeColour = RGB(126, 15, 15);

    CToolPagePartORDRIXInfo();
    ~CToolPagePartORDRIXInfo() override;

    BOOL OnInitDialog() override;
    void OnNotify(INotification* notification) override;
    BOOL PreTranslateMessage(MSG* msg) override;

    // userChoice: the combo's entry was picked by the user and stays chosen.
    void Refresh(bool userChoice);
    void OnOrderedPartSelected();
    const ORDRIX::OrdrixOrderedPartInfo* GetCurrentRecord() const { return m_current.get(); }
    bool IsUpdatePending() const { return m_updatePending; }
    CToolTipCtrl& GetToolTip() { return m_toolTip; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void FillOrderedPartsCombo(bool userChoice);
    void ShowOrderNotices(bool show);
    void TransferToControls();
    void EnableOrderControls(bool enable);

    CFont m_noticeFont;
    CToolTipCtrl m_toolTip;
    CComboBox m_combo;
    std::shared_ptr<ORDRIX::OrdrixOrderedPartInfo> m_current;
    bool m_active = false, m_updatePending = false;
    PageNotifications m_notifications{*this};
};
