#pragma once
// The two modeless windows an alignment is conducted through: the alignment window lists
// the constraints executed so far and the freedom left, and offers undo, restart, OK and
// Cancel; the constraint window chooses the first entity's kind, the second entity's kind
// or a predefined reference, and the operation, and executes the constraint.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "alignment/model/AlignEntities.h"
#include "alignment/model/AlignmentData.h"
#include "platform/mfc/AfxControls.h"
#include "guicontrols/buttons/MButtonMenu.h"
#include "guicontrols/lists/MCtrlReport.h"
#include "ui/controlkit/dialogs/CDialogCorvan.h"

namespace Corvan {
class CoordinateSystem;
}

namespace Alignment {

class CDlgAddConstraint;

// One choice of the constraint window's lists.
struct AlignItem {
    int32_t value = 0;
    int32_t kind = 0;
    uint32_t textId = 0;
    int image = 0; // in the "POPUP::ALIGNMENT" pictures
};
// One entry of a constraint window's menu: its value, picture, text and the value of the
// entry it hangs under (-1: the top level).
struct AlignMenuEntry {
    int32_t value = 0;
    int image = 0;
    std::wstring text;
    int32_t parent = -1;
};
inline constexpr int32_t kPlaneByPoints = 1234567;
inline constexpr int32_t kPredefinedHeader = 8;
const std::vector<AlignItem>& FirstEntityItems();
const std::vector<AlignItem>& CoordinateSystemItems();
const std::vector<AlignItem>& PredefinedItems();
// The operations in the order offered.
const std::vector<uint32_t>& OperationOrder();
// The operation's picture in "POPUP::ALIGN_OPERATION".
int OperationImage(uint32_t kind);

// The predefined reference of the value (9 to 18), in world coordinates; null for 10 and 11,
// which need their dialogs, and for other values.
std::unique_ptr<MAlignEntity> MakePredefinedEntity(int32_t value);
// The entity of a coordinate-system item (0 to 6) built from the system's frame; a plain
// solver entity.
std::unique_ptr<MAlignEntityBase> MakeSystemEntity(int32_t value, const Corvan::CoordinateSystem& system);
// Where the alignment window's top-left corner goes at its first showing, its size given:
// its bottom-right corner 20 pixels above the main window's, or, when that corner is off the
// desktop, 20 pixels in from the desktop's.
CPoint FirstPlacement(const CRect& main, const CRect& desktop, CSize size);
// The point of the box dialog: per axis 0 minimum, 1 the integer middle (truncated toward
// zero), 2 maximum.
MMPoint3d<double> BoxPoint(const int32_t minimum[3], const int32_t maximum[3], const int32_t choice[3]);

class CDlgAlignment : public CDialogCorvan {
public:
    static constexpr UINT kTemplate = 130, kList = 1004, kAddConstraint = 5580, kUndoLast = 1006, kUndoAll = 1007,
                          kRestart = 1026, kFreedom = 5581;

    explicit CDlgAlignment(CWnd* parent = nullptr);
    ~CDlgAlignment() override;

    // Binding: the alignment's target becomes the window's, the first constraint starts.
    void Bind(MAlignData* data);
    MAlignData* GetAlignData() const { return m_data; }
    AlignTarget target = TargetParts;
    bool blockCommands = true;

    void RefillList();
    void UpdateButtons();
    CDlgAddConstraint* GetConstraintDialog() const { return m_constraint.get(); }
    void OpenConstraintDialog();
    // The freedom text shown, e.g. "Translation: 3, rotation: 3".
    std::wstring FreedomText() const;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnUndoLast();
    void OnUndoAll();
    void OnRestartClicked();
    void OnAddConstraint();
    LRESULT OnAlignmentChanged(WPARAM, LPARAM);
    void OnDestroy();
    void OnShowWindow(BOOL show, UINT status);
    DECLARE_MESSAGE_MAP()

private:
    MAlignData* m_data = nullptr;
    std::unique_ptr<CDlgAddConstraint> m_constraint;
    MCtrlReport m_list;
    bool m_blockerInstalled = false;
};

class CDlgAddConstraint : public CDialogCorvan {
public:
    static constexpr UINT kTemplate = 1188, kFirst = 1000, kOperation = 1001, kSecond = 1002;
    // The platform history's entry of an executed constraint.
    static constexpr int32_t kConstraintHistoryEvent = 15;

    explicit CDlgAddConstraint(CDlgAlignment& owner);

    void RefreshControls();
    // The value chosen in a list (first, second or operation), as a person chooses it.
    void ChooseFirst(int32_t value);
    void ChooseSecond(int32_t value);
    void ChooseOperation(uint32_t kind);
    // The values a menu offers, sub-entries included, in order.
    std::vector<int32_t> Offered(UINT id) const;
    // "[Entity] = <first kind>", "[Reference] = <second kind>" and the last executed
    // operation, a line each, labelled by the window's own captions.
    std::wstring LogText(int32_t firstKind, int32_t secondKind) const;
    bool operationChosen = false;
    MAlignOperation operation;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnFirstChanged();
    void OnSecondChanged();
    void OnOperationChanged();
    DECLARE_MESSAGE_MAP()

private:
    MAlignData* Data() const { return m_owner.GetAlignData(); }
    void Fill(UINT id, const std::vector<AlignMenuEntry>& items);
    int32_t Selected(UINT id) const;
    MButtonMenu* Menu(UINT id);
    const MButtonMenu* Menu(UINT id) const { return const_cast<CDlgAddConstraint*>(this)->Menu(id); }
    void OnOperationPressed();

    MButtonMenu m_firstMenu, m_secondMenu, m_operationMenu;

    CDlgAlignment& m_owner;
};

// The two modal dialogs of predefined points.
class CDlgAlignCoordinates : public CDialogCorvan {
public:
    static constexpr UINT kTemplate = 437;
    explicit CDlgAlignCoordinates(CWnd* parent = nullptr) : CDialogCorvan(kTemplate, parent) {}
    double x = 0, y = 0, z = 0;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
};

class CDlgPredefinedPoint : public CDialogCorvan {
public:
    static constexpr UINT kTemplate = 675;
    explicit CDlgPredefinedPoint(CWnd* parent = nullptr) : CDialogCorvan(kTemplate, parent) {}
    int32_t minimum[3] = {2147483647, 2147483647, 2147483647};
    int32_t maximum[3] = {-2147483647, -2147483647, -2147483647};
    int choice[3] = {1, 1, 1};

protected:
    void DoDataExchange(CDataExchange* dx) override;
};

} // namespace Alignment
