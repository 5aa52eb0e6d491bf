#pragma once
// The mouse-button preferences as a dialog: the bindable commands, the chords of the
// selected one, a field that records a mouse chord and the buttons that assign and remove
// chords. It edits a copy of the bindings, written and read by the manager on OK. The
// same dialog is the mouse page of the customise dialog, applied with its Apply button.
#include "guicontrols/input/HotKeyControls.h"
#include "guicontrols/lists/CListCtrlPaint.h"
#include "platform/mfc/AfxControls.h"
#include "ui/controlkit/dialogs/CDialogCorvan.h"
#include "ui/guiframework/customize/CustomizePage.h"
#include "ui/mouse/MouseCustomizer.h"

class CDlgCustomizeMouse;

// The chord field: each change lets its dialog judge the chord.
class CMouseHotKey : public CHvnHotMouseKeyCtrl {
public:
    MouseChord GetChord() const;

protected:
    void OnSetHotKey() override;
};

class CDlgCustomizeMouse : public CDialogCorvan {
public:
    static constexpr UINT kTemplateId = 1290;
    static constexpr int kCommandList = 1340, kChordList = 1342, kChordField = 5454, kMessage = 5920,
                         kAssign = 5815, kRemove = 5816, kDropContainer = 5915;
    // The commands' 24 x 24 pictures, light grey transparent.
    static constexpr UINT kCommandImages = 1295;

    explicit CDlgCustomizeMouse(CWnd* parent = nullptr, UINT templateId = kTemplateId);

    // The chord field changed.
    void OnChordChanged();
    const MouseCustomizer& GetEditor() const { return m_editor; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void OnOK() override;
    // A chord was assigned or removed.
    virtual void OnBindingsChanged() {}
    void LoadCommands();

    MouseCustomizer m_editor;

private:
    void RefreshChords();
    void UpdateButtons();
    void ShowMessage();

    CListCtrlForGradient m_commands;
    CImageList m_images;
    CMouseHotKey m_chord;
};

// The dialog as the customise dialog's mouse page: edits enable the dialog's Apply button
// (1321), applying writes the copy and lets the manager read it, reset goes back to the
// default commands.
class CDlgCustomizeMousePage : public CDlgCustomizeMouse, public ICustomizeDialog<CDlgCustomizeMousePage, 1353> {
public:
    static constexpr UINT IDD = 1353;
    static constexpr UINT kApplyButton = 1321;

    CDlgCustomizeMousePage();

    bool CanResetToDefaults() override { return true; }
    void ResetToDefaults() override;
    void SaveChanges() override;

protected:
    UINT GetApplyButtonId() const override { return kApplyButton; }
    void OnBindingsChanged() override { EnableApply(true); }
    // Enter and Escape belong to the dialog around the page.
    void OnOK() override {}
    void OnCancel() override {}
};
