#pragma once
// The double-surface (overlap) search's settings of the current fix profile: the distance
// and angle tolerances, which facings count, and whether and in which colour the found
// triangles are shown. OK stores them and the selected parts are searched as one step;
// Cancel stores nothing and searches nothing.
#include <cstdint>

#include "ui/controlkit/dialogs/CDialogCorvan.h"

class MStlBaseOperatorFixerProfile;

class CDlgDoubleSurfaces : public CDialogCorvan {
public:
    static constexpr UINT kTemplate = 621, kUnit = 3766, kAngle = 1023, kDistance = 1376, kFaceToBack = 1380,
                          kFaceToFace = 3771, kShowColour = 5855, kColour = 2939;
    static constexpr const wchar_t* kColourChapter = L"View/FixOverlap";
    static constexpr const wchar_t* kColourKey = L"m_color_overlap_enebled";

    CDlgDoubleSurfaces(MStlBaseOperatorFixerProfile& profile, CWnd* parent);

    float angle = 0;
    float distance = 0; // the user unit
    int faceToBack = 1;
    int faceToFace = 1;
    int showColour = 0;
    COLORREF colour = 255;
    // The colour the dialogs of this run last chose.
    static COLORREF& LastColour();

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void LoadSettings() override;
    void SaveSettings() override;
    void OnShowColour();
    void OnChooseColour();
    void OnDrawItem(int id, LPDRAWITEMSTRUCT item);
    DECLARE_MESSAGE_MAP()

private:
    MStlBaseOperatorFixerProfile& m_profile;
};

// The document's double-surface command: the dialog over the current fix profile, then on OK
// the search over the active data set's selected parts (kind 416) and the views redrawn.
// False when nothing ran (no profile, Cancel, no part).
bool RunDoubleSurfaceDetection(CWnd* parent);
