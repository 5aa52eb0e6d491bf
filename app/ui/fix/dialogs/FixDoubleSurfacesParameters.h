#pragma once
// The tolerances of the double-surface count and of the sharp-triangle filter, edited in
// the user's length unit and kept in the current fix profile. OK writes them only when
// every field was read; a field that is no number keeps the dialog open and the profile
// as it was.
#include "guicontrols/input/MEdit.h"
#include "ui/controlkit/controls/UnitControls.h"
#include "ui/controlkit/dialogs/CDialogCorvan.h"

class CDlgFixWizardPageDoubleSurfacesParameters : public CDialogCorvan {
public:
    static constexpr UINT kTemplate = 1004;
    static constexpr UINT kGroup = 5915, kFaceToBack = 5223, kFaceToFace = 5222, kSharpAngle = 1024,
                          kDoubleAngle = 5220, kSharpDistance = 5224, kDoubleDistance = 5219, kDoubleUnit = 5221,
                          kSharpUnit = 5225;

    explicit CDlgFixWizardPageDoubleSurfacesParameters(CWnd* parent = nullptr);

    float sharpAngle = 15.0f;
    double sharpDistance = 0.05; // user unit
    float doubleAngle = 0.0f;
    double doubleDistance = 0.0; // user unit
    int faceToBack = 0;
    int faceToFace = 0;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;

private:
    // From the current fix profile, when there is one.
    void LoadFromProfile();
    void StoreToProfile() const;

    MEditUnit m_doubleDistanceEdit{true, true};
    MEdit m_doubleAngleEdit{MEdit::eDecimal};
    MEditUnit m_sharpDistanceEdit{true, true};
    MEdit m_sharpAngleEdit{MEdit::eDecimal};
    MStaticUnit m_doubleUnit{L"{unit}"};
    MStaticUnit m_sharpUnit{L"{unit}"};
};
