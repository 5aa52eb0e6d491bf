#pragma once
// The snapshots window: every snapshot of the quotation listed by group (groups without
// letter case, in order of first appearance), its texts edited, snapshots added, deleted
// and taken again, pictures moved and opened. Modeless; it works on the snapshots the
// frame hands it at each use, and greys everything while there are none to work on.
#include <functional>
#include <string>
#include <vector>

#include "guicontrols/lists/MCtrlReport.h"
#include "platform/mfc/AfxControls.h"
#include "tooling/quotation/exchange/QuotationSnapshots.h"
#include "ui/controlkit/dialogs/CDialogCorvan.h"

namespace quotation::snapshots {

struct SnapshotsFrame {
    // The open quotation's snapshots; null without one.
    std::function<std::vector<MPricoraSnapshot>*()> snapshots;
    // A new snapshot of the group, named and placed as the take-snapshot command does.
    std::function<MPricoraSnapshot(const std::wstring& group)> prepare;
    // The active analysis page's title; empty without the analysis window.
    std::function<std::wstring()> analysisGroup;
    // The view into the file (option 1 grabs the screen); false when none was written.
    std::function<bool(const std::wstring& path, int option)> savePicture;
    // The frame's take-snapshot command, the pricing window's page reloaded first.
    std::function<void()> takeSnapshot;
    std::function<void()> markModified;
    // Opens a picture with the program the desktop associates with it.
    std::function<void(const std::wstring& path)> openPicture;
    // The two texts heading the quotation's part description (project, product); null
    // without a quotation.
    std::function<std::wstring*(int which)> headingText;
};

// Only JPEG pictures are opened.
bool IsOpenablePicture(const std::wstring& path);

} // namespace quotation::snapshots

class CDlgPricoraSnapshots : public CDialogCorvan {
public:
    static constexpr UINT kTemplate = 44720;
    static constexpr UINT kListGroup = 44721, kFieldGroup = 44722, kList = 44723, kGroup = 44724, kName = 44725,
                          kDescription = 44726, kPictureFile = 44727, kMove = 44728, kTemporary = 44729,
                          kNew = 44730, kDelete = 44731, kRetake = 44732, kTake = 44733, kProject = 44735,
                          kProduct = 44736, kLabel = 44737;

    explicit CDlgPricoraSnapshots(quotation::snapshots::SnapshotsFrame frame, CWnd* parent = nullptr);

    // The list anew from the snapshots, the selected snapshot kept.
    void Refill();
    void SetLabel(const std::wstring& text);
    // The row's snapshot (-1: none) becomes the selected one, its fields shown.
    void SelectSnapshot(int index);
    int SelectedSnapshot() const { return m_selected; }
    // The edits stored as their focus loss stores them.
    void StoreGroup();
    void StoreName();
    void StoreDescription();
    // The quotation's two heading texts, taken as typed.
    void StoreHeadings();
    void OnNew();
    void OnDelete();
    void OnRetake();
    void OnTemporary();
    void OnOpen();
    void MoveTo(const std::wstring& path);
    MCtrlReport& List() { return m_list; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void OnMove();
    void OnTake();
    void OnGroupEdited() { m_groupEdited = true; }
    void OnNameEdited() { m_nameEdited = true; }
    void OnDescriptionEdited() { m_descriptionEdited = true; }
    DECLARE_MESSAGE_MAP()

private:
    std::vector<MPricoraSnapshot>* Snapshots();
    MPricoraSnapshot* Selected();
    void ShowFields();
    void ShowHeadings();
    void UpdateEnabling();
    void Changed();

    quotation::snapshots::SnapshotsFrame m_frame;
    MCtrlReport m_list;
    CComboBox m_groups;
    int m_selected = -1;
    int m_filling = 0;
    bool m_groupEdited = false, m_nameEdited = false, m_descriptionEdited = false;
};
