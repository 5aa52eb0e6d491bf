#pragma once
// The base of the resizable dialogs: a dialog that may keep its window placement in the
// application profile, written when the user cancels it.
#include <string>

#include "guicontrols/GuiControlsExport.h"
#include "platform/mfc/CDialog.h"

class HVN_GUI_API CDlgResize : public CDialog {
public:
    explicit CDlgResize(UINT templateId, CWnd* parent = nullptr) : CDialog(templateId, parent) {}

    // The profile section that keeps the placement; an empty one keeps none.
    void KeepPlacement(const std::wstring& section) { m_placementSection = section; }
    bool KeepsPlacement() const { return !m_placementSection.empty(); }
    const std::wstring& GetPlacementSection() const { return m_placementSection; }

    // Writes the show state under "State" and the normal position under "Position"
    // ("left,top,right,bottom") of the section; false when nothing was written.
    bool SavePlacement();

protected:
    // Saves the placement when the dialog keeps one, then ends the dialog with cancel.
    void OnCancel() override;

private:
    std::wstring m_placementSection;
};
