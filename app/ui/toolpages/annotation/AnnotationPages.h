#pragma once
// The annotation group's docked pages: attaching a file to the scene as an annotation, and
// the brush of drawing annotations (the shape, size and colour of the next one, and those of
// the one drawing that is selected). Each change of the scene is one undo step.
#include <cstdint>

#include "guicontrols/buttons/MButtonColor.h"
#include "guicontrols/buttons/MButtonMenu.h"
#include "ui/controlkit/docking/GroupedDockPage.h"

namespace Measure {
class RPMeasurement;
}

class CToolPageAnnoGrouped : public CGroupedDockPropertyPage<CToolPageAnnoGrouped> {
public:
    static constexpr int kPageHeight = 180;
    CToolPageAnnoGrouped(const std::wstring& name, UINT templateId);
};

class CToolPageAttachments : public CToolPageAnnoGrouped {
public:
    static constexpr const wchar_t* kToolSheetId = L"View.Toolsheet.Annotation.Attachments";
    static constexpr UINT kTemplate = 1334, kAttach = 3426, kPath = 5835;
    static constexpr int32_t kAttachAction = 150;

    CToolPageAttachments();

    BOOL OnInitDialog() override;
    // Chooses a file and attaches it to the active data set, one undo step; a cancelled
    // choice changes nothing.
    void OnAttach();

protected:
    DECLARE_MESSAGE_MAP()
};

class CToolPageDrawing : public CToolPageAnnoGrouped {
public:
    static constexpr const wchar_t* kToolSheetId = L"View.Toolsheet.Annotation.Drawing";
    static constexpr UINT kTemplate = 1333, kShape = 2939, kColour = 4968, kBrushSize = 4850, kShowView = 5815,
                          kHidden = 190;
    // The shapes' commands in the menu, in the order of the drawing mode's shapes.
    static constexpr int kFirstShape = 2, kShapeCount = 3;
    static constexpr UINT kShapeTexts[kShapeCount] = {34131, 37276, 37277};
    static constexpr int kDrawingMode = 51;
    static constexpr const wchar_t* kChapter = L"Measurements";
    // A new size or colour of the selected drawing: a changed measurement.
    static constexpr int32_t kChangedDrawingAction = 151;

    CToolPageDrawing();

    BOOL OnInitDialog() override;
    void OnUpdateCmdUI() override;
    // The selection of annotations changed: the one selected drawing's brush is shown.
    void ShowSelectedDrawing();

    // The one selected annotation when it is a drawing; null otherwise.
    static Measure::RPMeasurement* SelectedDrawing();

    MButtonMenu& GetShapeButton() { return m_shape; }
    MButtonColor& GetColourButton() { return m_colour; }
    int32_t GetBrushSize() const { return m_brushSize; }

    void OnShapeChosen();
    void OnBrushSizeChanged();
    void OnBrushSizeLeft();
    void OnColourChosen();
    void OnShowView();

protected:
    DECLARE_MESSAGE_MAP()

private:
    // The typed size when it is a whole number above 0: a pen needs a width.
    bool ReadBrushSize();

    MButtonMenu m_shape;
    CMenuEnhancer2 m_shapeMenu;
    MButtonColor m_colour;
    int32_t m_brushSize = 2;
};
