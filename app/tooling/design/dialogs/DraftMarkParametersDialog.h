#pragma once
// The draft analysis's marking values: the vertical angle that bounds the marked walls,
// and the distance and angle within which neighbouring triangles are marked with them.
#include "guicontrols/input/MEdit.h"
#include "platform/mfc/AfxControls.h"

class MToolingDraft;

namespace ToolingDesign {

class CDlgMouldDraftMarkParameters : public CDialog {
public:
    enum { IDD = 501, IDC_VERTICAL_ANGLE = 3201, IDC_DISTANCE = 3338, IDC_ANGLE = 3337, IDC_UNIT = 1055 };
    CDlgMouldDraftMarkParameters(MToolingDraft* draft, CWnd* parent = nullptr);

    MToolingDraft* draft = nullptr;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    MEdit m_edits[3];
};

} // namespace ToolingDesign
