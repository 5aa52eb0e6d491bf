#pragma once
// The take-snapshot dialog: the new snapshot's group (the groups of the quotation's other
// snapshots offered), name, description, picture file (chosen with a save dialog) and the
// temporary and screen-capture options, shown before the picture is taken.
#include <string>
#include <vector>

#include "platform/mfc/AfxControls.h"
#include "tooling/quotation/exchange/QuotationSnapshots.h"
#include "ui/controlkit/dialogs/CDialogCorvan.h"

class CDlgPricoraSnapshot : public CDialogCorvan {
public:
    static constexpr UINT kTemplate = 44700;
    static constexpr UINT kGroupBox = 44701, kGroup = 44702, kName = 44703, kDescription = 44704,
                          kPictureFile = 44705, kBrowse = 44706, kTemporary = 44707, kScreenCapture = 44708;

    // The record edited and the quotation's snapshots it must not clash with.
    CDlgPricoraSnapshot(MPricoraSnapshot& snapshot, const std::vector<MPricoraSnapshot>& others,
                        CWnd* parent = nullptr);

    // Whether the screen is to be grabbed instead of drawing the view again.
    bool ScreenCapture() const { return m_screenCapture; }
    // The picture file as a browse would choose it.
    void ChoosePicture(const std::wstring& path);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnBrowse();
    DECLARE_MESSAGE_MAP()

private:
    MPricoraSnapshot& m_snapshot;
    const std::vector<MPricoraSnapshot>& m_others;
    CComboBox m_groups;
    std::wstring m_picture;
    bool m_locationChosen = false;
    bool m_screenCapture = false;
};

namespace quotation::snapshots {

// The distinct groups in order of first appearance, without letter case.
std::vector<std::wstring> DistinctGroups(const std::vector<MPricoraSnapshot>& snapshots);
// The picture file a snapshot of that name gets when its place was not chosen: the same
// folder, the name and ".jpg".
std::wstring PictureFileFor(const std::wstring& pictureFile, const std::wstring& name);

} // namespace quotation::snapshots
