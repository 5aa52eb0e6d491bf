#pragma once
// The volume removal wizard: the marked triangles of a part become a part of their own that
// is closed into a solid, typically the inner surface of a volume that is not to be built.
// Two steps, each one undo step: the first copies or moves the marked triangles into the
// new part, the second repairs both parts and turns the new one inside out, so that it
// encloses the removed volume. The frame shows the wizard while the Divazoz Odire module is
// active.
#include <memory>
#include <string>

#include "platform/mfc/AfxControls.h"
#include "ui/controlkit/dialogs/CDialogCorvan.h"

class MStlBaseOperatorFixerProfile;

namespace CorvanCore {
class Part;
}

class MRemoveVolumeWizard {
public:
    enum class Step { Done, NothingMarked, NoPart };

    // The source is the active data set's first selected part at this moment.
    explicit MRemoveVolumeWizard(MStlBaseOperatorFixerProfile* fixProfile);
    virtual ~MRemoveVolumeWizard() = default;

    CorvanCore::Part* GetSourcePart() const { return m_source; }
    CorvanCore::Part* GetNewPart() const { return m_new; }
    int GetPage() const { return m_page; }

    // The first page: `copy` keeps the source part whole, else the marked triangles leave it.
    Step MoveMarkedTriangles(bool copy);
    // The second page: both parts repaired, the new one turned inside out.
    void CloseNewPart();

private:
    void Repair(CorvanCore::Part* part, bool keepOrientation);

    bool m_copy = false;
    CorvanCore::Part* m_source = nullptr;
    CorvanCore::Part* m_new = nullptr;
    MStlBaseOperatorFixerProfile* m_fixProfile = nullptr;
    int m_page = 0;
};

class CDlgDivazozOdireRemoveVolumeWizard : public CDialogCorvan {
public:
    enum : UINT {
        IDD = 668,
        IDC_COPY = 1001,
        IDC_REMOVE = 1002,
        IDC_NEXT = 1003,
        IDC_FINISH = 1004,
        IDC_HELP_TEXT = 1005,
        IDC_FIRST_TEXT = 1006,
        IDC_SECOND_TEXT = 1007,
    };
    static constexpr UINT kNothingMarkedText = 45364;
    static constexpr UINT kHelpText = 45365;
    static constexpr UINT kNoPartText = 45367;
    // The frame's commands the wizard sends: the fill-hole options beside it after the first
    // step, and its end.
    static constexpr UINT kFillHoleCommand = 33597;
    static constexpr UINT kEndWizardCommand = 33610;

    explicit CDlgDivazozOdireRemoveVolumeWizard(CWnd* parent = nullptr);
    ~CDlgDivazozOdireRemoveVolumeWizard() override;
    BOOL Create(CWnd* parent);

    MRemoveVolumeWizard* GetWizard() const { return m_wizard.get(); }
    int m_choice = 1; // 0 copy the marked triangles, 1 remove them

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnNext();
    void OnHelpText();
    DECLARE_MESSAGE_MAP()

private:
    void ShowPage();
    void SendToFrame(UINT command, bool post);

    std::unique_ptr<MRemoveVolumeWizard> m_wizard;
};

namespace buildprep {

// The frame's volume removal wizard window filled or emptied.
void InstallVolumeRemovalWizard(bool install);

} // namespace buildprep
