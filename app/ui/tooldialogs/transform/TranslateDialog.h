#pragma once
// The main frame's translate dialog: the selected parts and imported slice stacks of the
// active data set moved by a typed vector (relative page) or so that each one's lower box
// corner lands on a typed point (absolute page), as one undoable step. One instance for the
// whole run; closing hides it. The support editor's translate dialog derives from it and
// takes over the reset, show, apply and reference-point steps.
#include <cstdint>
#include <vector>

#include "guicontrols/skin/CGradientTabCtrl.h"
#include "kernel/geometry/MMPoint.h"
#include "ui/controlkit/controls/TransparentControls.h"
#include "ui/controlkit/controls/UnitControls.h"
#include "ui/controlkit/dialogs/CDialogCorvan.h"
#include "ui/controlkit/dialogs/CGradientTabDialog.h"
#include "ui/controlkit/dialogs/DialogWithLog.h"
#include "ui/controlkit/dialogs/ModelessDialogSingleton.h"

class CDlgTranslate;
namespace CorvanCore {
class Part;
}

// One page: X, Y and Z in the user unit and the duplicate box.
class CDlgTranslateTab : public CGradientTabDialog {
public:
    static constexpr UINT kTemplate = 1086;
    static constexpr UINT kEdits[3] = {1163, 1164, 1165};
    static constexpr UINT kLabels[3] = {3172, 3173, 3174};
    static constexpr UINT kUnitNames[3] = {1246, 1247, 1248};
    static constexpr UINT kDuplicate = 4197, kRelativePicture = 4948, kAbsolutePicture = 4947, kDefaultPosition = 1166;

    CDlgTranslateTab(CDlgTranslate& owner, bool absolute);

    bool IsAbsolute() const { return m_absolute; }
    // The values in the user unit, as last read or written.
    const double* GetValues() const { return m_values; }
    // Internal units (10000 per millimetre) in, shown at once when the page has a window.
    void SetFixedValues(const MMPoint3d<int32_t>& value);
    // The values in internal units, rounded half away from zero.
    MMPoint3d<int32_t> GetFixedValues() const;
    bool GetDuplicate() const { return m_duplicate; }
    void SetDuplicate(bool on);
    // The edits read back; a value that differs from the stored one only by the shown
    // rounding keeps the stored one. False for text that is no number.
    bool ReadEdits();
    void WriteEdits();
    // Enabled, except when imported slice stacks are selected and no part: then cleared.
    void UpdateDuplicateBox();

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnCancel() override;
    void OnShowWindow(BOOL show, UINT status);
    // Relative page: the machine's default part position less the reference point;
    // absolute page: the position itself.
    void OnDefaultPosition();
    DECLARE_MESSAGE_MAP()

private:
    CDlgTranslate& m_owner;
    bool m_absolute;
    double m_values[3] = {0, 0, 0};
    bool m_duplicate = false;
    MEditUnit m_edits[3];
    MStaticUnit m_unitNames[3];
    CTransparentImage m_pictures[2]; // the relative and the absolute page's
};

class CDlgTranslate : public ModelessDialogSingleton<CDlgTranslate, CDialogCorvan>, public DialogWithLog {
public:
    static constexpr UINT kTemplate = 1087;
    static constexpr UINT kTabs = 1019, kApply = 1026;
    static constexpr UINT kPageCaptions[2] = {36801, 36802};
    // "Cancel" before an apply, "Close" after one.
    static constexpr UINT kCancelText = 33853, kCloseText = 34544;
    // Imported slice stacks move only in X and Y: asked before moving them so.
    static constexpr UINT kSlicesMoveInPlane = 1605;
    // The kind of the dialog's moves in the undo list.
    static constexpr int32_t kOperationKind = 40;
    // The platform history's entry of a move: the dialog's log text and the moved parts.
    static constexpr int32_t kPlatformHistoryEvent = 5;
    // The document notifications after a move, after copies, and after copies made in a
    // data set other than the main one.
    static constexpr int32_t kPartsMovedCode = 9, kPartsCopiedCode = 7, kCopiesOnPlatformCode = 33;
    // The interactive translate dialog holds "Translate_Part" already.
    static constexpr const wchar_t* kChapter = L"Dialog_Settings/Translate_Part_Dialog";

    CDlgTranslate();
    ~CDlgTranslate() override;

    // The command: made once with the main window as its parent, shown every time.
    static CDlgTranslate* Open();

    // The remembered page from "absolute", the relative values 0, both duplicate boxes off.
    virtual void Reset();
    void SaveSettings() override;
    // Reset, the absolute page at the selection's lower corner, an apply pending; then the
    // window shown (SW_SHOW) or hidden (SW_HIDE).
    virtual void Show(int command);
    // The active page's move as one step; false only when the user declined moving slice
    // stacks in the platform plane.
    virtual bool Apply();
    // The lower corner of the selected parts' and slice stacks' union box; false without one.
    virtual bool GetReferencePoint(MMPoint3d<int32_t>& point);

    CDlgTranslateTab& GetPage(int index) { return index == 0 ? m_relative : m_absolute; }
    int GetActivePage() const { return m_activePage; }
    void SelectPage(int index);
    bool IsApplyPending() const { return m_applyPending; }
    void OnOK() override;
    void OnCancel() override;

protected:
    // For a derived dialog of its own: the part translate dialog stays the registered one.
    explicit CDlgTranslate(Unregistered);
    BOOL OnInitDialog() override;
    void LoadSettings() override;
    void WriteLog() override;
    void OnApply();
    void OnTabChanged(NMHDR* header, LRESULT* result);
    void PostNcDestroy() override { delete this; }
    DECLARE_MESSAGE_MAP()

private:
    void SetCancelText(UINT id);
    void RecordMoveInPlatformHistory(const std::vector<CorvanCore::Part*>& parts);

    CGradientTabCtrl m_tabs;
    CDlgTranslateTab m_relative;
    CDlgTranslateTab m_absolute;
    int m_activePage = 0;
    bool m_openOnAbsolute = false;
    bool m_applyPending = true;
};
