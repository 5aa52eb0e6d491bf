#pragma once
// The hole punching dialog of the 2D tooling editor: one page per hole shape, the depth
// range along the editor's viewing axis and, in coordinates mode (or when a hole is edited),
// the hole's position in the picture. What it accepts goes into the editor's templates.
#include <array>
#include <functional>
#include <memory>

#include "guicontrols/input/MEdit.h"
#include "guicontrols/skin/CGradientTabCtrl.h"
#include "tooling/design/editor2d/HoleEditing.h"
#include "ui/controlkit/dialogs/CDialogCorvan.h"
#include "ui/controlkit/dialogs/CGradientTabDialog.h"

namespace ToolingEditor2D {

class CDlgMouldPunching;

// One shape's page; Enter and Escape on it are the dialog's.
class CDlgMouldPunchPage : public CGradientTabDialog {
public:
    static constexpr UINT kTemplates[kHoleShapes] = {446, 447, 448, 450, 503};
    CDlgMouldPunchPage(CDlgMouldPunching& owner, int shape);
    int Shape() const { return m_shape; }
    void Push(const PunchValues& values);
    // False (the edit focused) when a value does not read.
    bool Pull(PunchValues& values);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    std::vector<UINT> EditIds() const;
    CDlgMouldPunching& m_owner;
    int m_shape;
    std::array<MEdit, 4> m_edits;
};

class CDlgMouldPunching : public CDialogCorvan {
public:
    static constexpr UINT IDD = 444;
    static constexpr int IDC_TABS = 1019, IDC_DEPTH_START = 1374, IDC_DEPTH_END = 1375, IDC_POSITION_1 = 1376,
                         IDC_POSITION_2 = 1377, IDC_COORDINATES = 1380, IDC_DEPTH = 1381, IDC_INSERT = 3;

    // `insert` puts the working template of the accepted shape at a 3D position into the
    // editor (coordinates mode, editing). `partsLow`/`partsHigh` (internal units) bound the
    // depth range offered when the tooling has no cavity yet.
    CDlgMouldPunching(CWnd* parent, HoleTemplates& templates, const MToolingGlobal* tooling, int axisCode,
                      int32_t level, std::function<void(const MHole&, ToolingPoint3)> insert);
    int32_t partsLow = 0, partsHigh = 0;

    // Editing: the hole's shape and values shown, its position offered.
    const MHole* editedHole = nullptr;
    PunchValues values;
    int type = BoxHole;
    int coordinatesMode = 0;
    double position1 = 0, position2 = 0;

    int SelectedShape() const { return m_shape; }
    void SelectShape(int shape);
    // The selected page's values checked; the warning shown when refused.
    bool Validate();
    // Validate and put the working template at the typed position.
    bool InsertAtCoordinates();

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnTabChanged(NMHDR*, LRESULT* result);
    void OnDepthClicked();
    void OnCoordinatesClicked();
    void OnInsert();
    DECLARE_MESSAGE_MAP()

private:
    bool ReadDialog();
    void ShowValues();
    void EnableControls();

    HoleTemplates& m_templates;
    const MToolingGlobal* m_tooling;
    int m_axisCode;
    int32_t m_level;
    std::function<void(const MHole&, ToolingPoint3)> m_insert;
    int m_shape = BoxHole;
    bool m_depthEnabled = false;
    std::array<std::unique_ptr<CDlgMouldPunchPage>, kHoleShapes> m_pages;
    CGradientTabCtrl m_tabs;
    std::array<MEdit, 4> m_edits;
};

} // namespace ToolingEditor2D
