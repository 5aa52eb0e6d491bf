#pragma once
// The sweep parameter dialog of the 2D tooling editor: radius, tolerance, the rounding
// radius and tolerance (only while rounded) and whether the sweep is closed. The caller
// fills `values` (internal units) and reads them after OK; the user types millimetres.
#include <array>

#include "guicontrols/input/MEdit.h"
#include "tooling/design/editor2d/SweepEditing.h"
#include "ui/controlkit/dialogs/CDialogCorvan.h"

namespace ToolingEditor2D {

class CDlgMouldSweepParam : public CDialogCorvan {
public:
    static constexpr UINT IDD = 449;
    static constexpr int IDC_RADIUS = 3062, IDC_TOLERANCE = 3061, IDC_ROUNDING_RADIUS = 3065,
                         IDC_ROUNDING_TOLERANCE = 3066, IDC_ROUNDED = 3070, IDC_CLOSED = 3071;

    explicit CDlgMouldSweepParam(CWnd* parent);
    SweepValues values;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnRoundedClicked();
    void OnClosedClicked();
    DECLARE_MESSAGE_MAP()

private:
    void EnableRounding();
    std::array<MEdit, 4> m_edits;
};

} // namespace ToolingEditor2D
