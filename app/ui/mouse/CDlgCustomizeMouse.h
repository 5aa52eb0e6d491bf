#pragma once
// The mouse-button preferences as a dialog: the bindable commands, the chords of the
// selected one, a field that records a mouse chord and the buttons that assign and remove
// chords. It edits a copy of the bindings, written and read by the manager on OK.
#include "guicontrols/input/HotKeyControls.h"
#include "platform/mfc/AfxControls.h"
#include "ui/controlkit/CDialogCorvan.h"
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
                         kAssign = 5815, kRemove = 5816;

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

private:
    void LoadCommands();
    void RefreshChords();
    void UpdateButtons();
    void ShowMessage();

    MouseCustomizer m_editor;
    CListCtrl m_commands;
    CMouseHotKey m_chord;
};
