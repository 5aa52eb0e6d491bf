#pragma once
// A part from a picture: the dialog that takes the picture and the plaque's sizes (kept in
// "Create_From_Bitmap"), and the undoable step of kind 62 that builds the plaque and adds
// it to the active scene as a new selected part. Lengths stay doubles down to the builder,
// which refuses pixels under two internal units; a picture above the pixel budget is
// asked about before it is built.
#include <cstdint>
#include <string>

#include "model/operations/undo/OperationTemplates.h"
#include "ui/controlkit/dialogs/CDialogCorvan.h"

namespace CorvanCore {
class Part;
}

struct ImageToMeshParameters {
    std::wstring imagePath;
    std::wstring partName;
    double frame[4] = {0, 0, 0, 0}; // left, right, top, bottom; internal units
    double pixelX = 0, pixelY = 0;  // internal units per pixel
    double frameDepth = 0;
    double reliefHeight = 0;
    int32_t reader = 0;
};

class CDlgCreateBitmapStl : public CDialogCorvan {
public:
    static constexpr UINT kTemplate = 713;
    static constexpr UINT kPath = 4226, kBrowse = 4227, kKeepAspect = 4236, kSizeX = 4237, kSizeY = 4239,
                          kRelief = 4241, kFrameWidth = 4243, kFrameDepth = 4245;
    static constexpr UINT kPictures[2] = {5582, 5583};
    static constexpr UINT kUnitLabels[5] = {4238, 4240, 4242, 4244, 4246};
    static constexpr UINT kBrowseTitle = 34035, kFailureHead = 34037, kFailureCaption = 34038;
    static constexpr UINT kNoPicture = 35688, kNoName = 35689, kBadFrameWidth = 35690, kBadFrameDepth = 35691,
                          kBadSize = 35692, kBadRelief = 35693, kFrameNotDeeper = 35694;
    // Sizes the plaque cannot be built with, and the question above the pixel budget.
    static constexpr UINT kPixelTooSmall = 41961, kPlaqueTooLarge = 41962, kLargePicture = 41963;
    static constexpr uint64_t kPixelBudget = 4000000;
    static constexpr const wchar_t* kChapter = L"Dialog_Settings/Create_From_Bitmap";

    explicit CDlgCreateBitmapStl(CWnd* parent = nullptr);

    // After OK: the lengths in internal units.
    void GetParameters(ImageToMeshParameters& p) const;
    // The failing conditions' texts (empty: OK may close).
    std::wstring CollectFailures() const;
    // The picture's size in pixels; false when it cannot be read.
    bool LoadImageInfo();

    std::wstring path;
    std::wstring partName = L"BitmapStl";
    bool nameFollowsImage = false;
    double sizeX = 20.0, sizeY = 20.0, relief = 7.0, frameWidth = 1.0, frameDepth = 10.0;
    int keepAspect = 1;
    uint32_t pixelsWide = 0, pixelsHigh = 0;
    bool imageLoaded = false;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;
    void LoadSettings() override;
    void SaveSettings() override;

private:
    void RenewPartName();
    void Browse();
    void WriteEdit(UINT id, double value);
    void ReadEdit(UINT id, double& value);
    int& Skip(UINT id);
    // While the dialog writes its own fields their change is no typing.
    bool m_writing = false;
    int m_skip[6] = {0, 0, 0, 0, 0, 0};
};

class OperationCreateFromImage : public CorvanCore::OperationUndoFileToAddParts<ImageToMeshParameters> {
public:
    static constexpr int32_t kKind = 62, kHistoryEvent = 65;
    static constexpr uint32_t kStatus = 34984, kUnreadable = 41964;
    OperationCreateFromImage() : OperationUndoFileToAddParts(kKind) {}
    bool _PreOperation() override { return true; }
    bool _DoOperation() override;
    CorvanCore::Part* GetCreatedPart() const { return m_created; }

    // The new part in the active scene, selected alone; null when the picture cannot be
    // read or the plaque cannot be built (the reason told).
    static CorvanCore::Part* CreatePart(const ImageToMeshParameters& p);

private:
    CorvanCore::Part* m_created = nullptr;
};

namespace ImageTool {
// The document's create-from-image command: the dialog, then the step.
void RunCreateFromImage(CWnd* parent);
void RegisterCreateFromImageCommand();
} // namespace ImageTool
