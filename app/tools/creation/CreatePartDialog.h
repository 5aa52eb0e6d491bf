#pragma once
// The create-part dialog: a list of the primitive shapes, the chosen shape's sizes in up to
// twelve slots (a radius and its diameter kept in step) and the centre, remembered per shape
// and per length unit in "Create_Part". OK checks the sizes, then runs the shape's create
// step and closes; Cancel saves nothing.
#include <array>
#include <cstdint>

#include "tools/creation/CreatePartShapes.h"
#include "ui/controlkit/controls/TransparentControls.h"
#include "ui/controlkit/dialogs/CDialogCorvan.h"

class CDlgCreateSTL : public CDialogCorvan {
public:
    static constexpr UINT kTemplate = 1114, kList = 1340, kPicture = 5285, kShapeName = 5916;
    // By shape index, its picture.
    static constexpr UINT kShapePictures[CreatePart::kShapeCount] = {1189, 1193, 1190, 1197, 1196, 1199,
                                                                     1200, 1201, 1191, 1195, 1198, 1194};
    static constexpr UINT kFirstEdit = 5835, kFirstUnit = 5699;
    static constexpr UINT kSlotLabels[CreatePart::kSlotCount] = {5286, 5287, 5288, 5289, 5290, 5291,
                                                                 5292, 5293, 5294, 5295, 5297, 5296};
    static constexpr UINT kCentreEdits[3] = {1069, 1070, 1071}, kCentreUnits[3] = {1055, 2495, 2496};
    static constexpr UINT kCentreCaption = 5917, kCentreLabels[3] = {37079, 37080, 37081};
    static constexpr UINT kNegativeValue = 38799, kDegreeText = 519;
    static constexpr const wchar_t* kChapter = L"Dialog_Settings/Create_Part";

    explicit CDlgCreateSTL(CWnd* parent = nullptr);

    int GetCurrentShape() const { return m_shape; }
    // The block OK runs with, from the fields as they stand.
    CreatePart::Parameters BuildParameters();

    // Per shape the values by slot (counts as typed), and the centre; all in the user unit.
    std::array<std::array<float, CreatePart::kSlotCount>, CreatePart::kShapeCount> memory{};
    float centre[3] = {0, 0, 0};

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void LoadSettings() override;
    void SaveSettings() override;
    void OnShapeChanged();
    void OnSlotChanged(UINT id);
    DECLARE_MESSAGE_MAP()

private:
    void SwitchShape(int from, int to);
    float ReadField(UINT id) const;
    void WriteField(UINT id, double value, bool general = false);
    std::wstring BuildLogText(const CreatePart::Parameters& p) const;

    int m_shape = 0;
    CTransparentImage m_picture{RGB(255, 0, 255)};
    std::array<CBitmap, CreatePart::kShapeCount> m_pictures;
    // Set while a slot's partner is written, so the partner's own change is not echoed back.
    bool m_writingPartner = false;
};

// The document's command: the dialog run modally; true when a shape was created.
bool RunCreatePartDialog(CWnd* parent);
