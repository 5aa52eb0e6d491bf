#pragma once
// The drilling points window: a modeless, resizable list of the points with their centre,
// diameter and depth in user units (the lengths editable in place, one value for all
// selected rows), the indicate button that starts and ends the circle indication in the 3D
// view (its menu picks the method), and delete, save, load and export. The frame makes it
// once and keeps it, with the program's one point list, for its life.
#include <memory>
#include <string>

#include "guicontrols/buttons/MButtonMenu.h"
#include "guicontrols/lists/MCtrlReport.h"
#include "guicontrols/resize/WCtrlSizing.h"
#include "model/scene/core/Notifications.h"
#include "platform/mfc/CDialog.h"
#include "tooling/design/igespoints/IgesPointList.h"

class CGridLayout;
struct MMArc;

namespace IgesPoints {

class CDlgIgesPoints : public CDialog, public MListener {
public:
    enum {
        IDD = 964,
        IDC_LIST = 1340,
        IDC_ROW_START = 5915,
        IDC_INDICATE = 2940,
        IDC_DELETE = 5152,
        IDC_SAVE = 1377,
        IDC_LOAD = 5173,
        IDC_EXPORT = 1381,
    };
    // The columns of the list.
    enum Column { Label, X, Y, Z, Diameter, Depth, ColumnCount };

    // Creates the window, hidden, over the parent (the main frame).
    explicit CDlgIgesPoints(CWnd* parent);
    ~CDlgIgesPoints() override;

    IgesPointsData& GetData() { return m_data; }
    const IgesPointsData& GetData() const { return m_data; }
    MCtrlReport& GetList() { return m_list; }
    MButtonMenu& GetIndicateButton() { return m_indicate; }

    // Shown: the views draw the points.
    void Show();
    // A new project empties the list (the labels go on counting).
    void OnNotify(INotification* notification) override;
    // The indicated circle (internal units) becomes a point.
    void AddCircle(const MMArc& circle);
    // The list again from the data.
    void Refill();

    // The frame's dialog, when it was made.
    static CDlgIgesPoints* Get();

    // What the buttons do, also for callers without a click.
    void ToggleIndication();
    void EndIndication();
    void DeleteSelected();
    // The edited value (text of the cell) into every selected row's point.
    void ApplyCellEdit(int item, int column);

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnSize(UINT type, int cx, int cy);
    void OnClose();
    // Escape hides the window as its close box does: it is modeless, and the base would end
    // only a modal loop.
    void OnCancel() override;
    void OnDestroy();
    void OnItemChanged(NMHDR* header, LRESULT* result);
    void OnListKeyDown(NMHDR* header, LRESULT* result);
    void OnDelete();
    void OnSave();
    void OnLoad();
    void OnExport();
    DECLARE_MESSAGE_MAP()

private:
    void Changed(bool redrawAll);
    std::wstring ChooseListFile(bool open);
    void PositionLayout(int insetX, int insetY);

    IgesPointsData m_data;
    MCtrlReport m_list;
    MButtonMenu m_indicate;
    std::unique_ptr<CGridLayout> m_layout;
    WCtrlSizing m_sizing;
    bool m_filling = false;
};

// The path and mode of an export: the file dialog's type list offers the IGES file in its
// three groupings and the milling macro. Filter index 1 to 3: IGES files in mode 0 to 2;
// index 4: the macro.
struct ExportChoice {
    std::wstring path;
    int filterIndex = 0;
};
// The file's own extension for the type (with its dot).
std::wstring ExportExtension(int filterIndex);

// The exports as the dialog runs them, without the dialog: the IGES files, or the macro with
// the selected parts as an STL file beside it. False with the reason's text id when
// something was not written.
bool RunExport(const IgesPointsData& data, const ExportChoice& choice, unsigned& failureText);

// The frame's window factory and access, the view layer and the new-document hook.
void InstallIgesPoints();

} // namespace IgesPoints
