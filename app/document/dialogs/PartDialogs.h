#pragma once
// The small dialogs of part import and start-up: the oversized-part question, the choice
// how to place a part far from the origin, the file-association prompt and the splash
// window. Their callers decide what the answers mean.
#include "platform/mfc/AfxGdi.h"
#include "platform/mfc/CDialog.h"

// A part larger than the mesh coordinates allow: scale it (a percentage), skip it or cancel.
class CDlgPartOversized : public CDialog {
public:
    enum { IDD = 697, ID_SKIP_RESULT = 5 };
    enum : int {
        IDC_APPLY_TO_ALL = 1063,
        IDC_SCALE_CHOICE = 6103,
        IDC_SENTENCE = 6104,
        IDC_PERCENTAGE = 6107,
        IDC_SKIP = 6416,
        IDC_ICON = 5285,
        IDC_PERCENT_LABEL = 5916,
        IDC_PERCENT_SIGN = 5917,
        IDC_EXTENT_X = 1069,
        IDC_SCALED_X = 1167,
    };

    explicit CDlgPartOversized(CWnd* parent = nullptr);

    double m_percentage = 10.0; // valid from 0.001 to 100
    int m_scaleChoice = 1;
    int m_applyToAll = 0;
    CString m_fileName;
    bool m_severalParts = false;
    // The part's extents along X, Y and Z, in millimetres.
    double m_extents[3] = {0, 0, 0};

    // The text an extent edit shows: 3 decimals in millimetres, 4 in inches, in the user unit.
    static CString FormatExtent(double millimetres);
    // A number as the percentage edit holds it ("," taken as "."); false when it is none.
    static bool ParseNumber(const CString& text, double& value);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnPercentageChange();
    void OnSkip();
    DECLARE_MESSAGE_MAP()

private:
    void ShowScaledExtents(double percentage);
    void PlacePercentageEdit();
};

// A part far from the origin: move it onto the platform (OK, result 1) or leave it to the
// reader's automatic centring (button 6133, result 2). Closed otherwise: result 0.
class CDlgPartTranslate : public CDialog {
public:
    enum { IDD = 5564, IDC_KEEP = 6133 };
    explicit CDlgPartTranslate(CWnd* parent = nullptr);
    int m_result = 0;

protected:
    void OnOK() override;
    void OnKeep();
    DECLARE_MESSAGE_MAP()
};

// Which file types the program registers for, and whether to ask at start-up; works on the
// preference chapter "File_Associations".
class CDlgPromptFileAssociation : public CDialog {
public:
    enum { IDD = 716 };
    enum : int { IDC_DONT_ASK = 4252, IDC_STL = 1402, IDC_CVX = 1380, IDC_HVNAMX = 1381, IDC_TEXT = 4250 };
    explicit CDlgPromptFileAssociation(CWnd* parent = nullptr);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    // Cancel leaves the associations as they are; a ticked "do not ask again" is still kept,
    // so the question does not come back.
    void OnCancel() override;
};

// The start-up splash: the product's bitmap (463, or 1534 for a Japanese product).
class CDlgSplashScreen : public CDialog {
public:
    enum { IDD = 462, IDC_PICTURE = 3177, IDC_TEXT1 = 1374, IDC_TEXT2 = 1375 };
    explicit CDlgSplashScreen(bool japanese = false, CWnd* parent = nullptr);
    UINT GetBitmapId() const { return m_japanese ? 1534 : 463; }

protected:
    BOOL OnInitDialog() override;

private:
    bool m_japanese;
    CBitmap m_bitmap;
};
