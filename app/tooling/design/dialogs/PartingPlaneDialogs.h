#pragma once
// The small modal dialogs the parting-planes page asks its numbers with: distances and
// angles for the heights of a range, the search values of one plane or a numbered range of
// planes, the planes a fill goes to, the refine length, the offset cut, the freeform fill,
// the smoothing strength and a one-value prompt. They hold millimetres; the page converts.
// A dialog whose operation this version does not have still opens and edits its values,
// with its OK greyed and the reason shown.
#include <cstdint>
#include <memory>
#include <vector>

#include "guicontrols/input/MEdit.h"
#include "kernel/field2d/surfaces/MtlPartingSurface.h"
#include "platform/mfc/CDialog.h"

namespace ToolingDesign {

// The edits of one dialog, each on a double with its decimals; the optional range of
// planes (first 3204, last 3371, the switch 3370 between the current plane and a range).
class CPlaneValuesDialog : public CDialog {
public:
    enum { IDC_UNIT = 1055, IDC_REASON = 1056, IDC_FIRST = 3204, IDC_LAST = 3371, IDC_RANGE = 3370 };
    static constexpr UINT kBadNumber = 455, kBadPlaneNumber = 454;

    // The planes: the current one's number and the highest one.
    int32_t first = 0, last = 0, current = 0;
    // Why OK stays greyed (a string id; 0: OK works).
    UINT unavailable = 0;

protected:
    struct Field {
        int id;
        double* value;
        LONG decimals;
        bool length; // millimetres, shown in the user's unit
    };
    enum class Range { None, Switched, Always };
    CPlaneValuesDialog(UINT idd, std::vector<Field> fields, Range range, CWnd* parent);

    BOOL OnInitDialog() override;
    void OnOK() override;
    // After every value is read: false keeps the dialog open (it said why).
    virtual bool Accept() { return true; }
    void OnRangeSwitch();
    DECLARE_MESSAGE_MAP()

    std::vector<Field> m_fields;
    std::vector<std::unique_ptr<MEdit>> m_edits;
    Range m_range;
};

// A distance (a length) and an angle in degrees.
class CPlaneDistanceAngleDialog : public CPlaneValuesDialog {
public:
    double distance = 0, angle = 0;

protected:
    CPlaneDistanceAngleDialog(UINT idd, int distanceId, int angleId, LONG angleDecimals, Range range, CWnd* parent);
};

class CDlgMouldPartingPlanesDistance : public CPlaneDistanceAngleDialog {
public:
    enum { IDD = 480, IDC_DISTANCE = 3203, IDC_ANGLE = 1023 };
    explicit CDlgMouldPartingPlanesDistance(CWnd* parent = nullptr);
};

class CDlgMouldPartingPlanesProperties : public CPlaneDistanceAngleDialog {
public:
    enum { IDD = 479, IDC_DISTANCE = 2934, IDC_ANGLE = 1375 };
    explicit CDlgMouldPartingPlanesProperties(CWnd* parent = nullptr);
};

class CDlgMouldPartingPlanesRangedFilter : public CPlaneDistanceAngleDialog {
public:
    enum { IDD = 513, IDC_DISTANCE = 3203, IDC_ANGLE = 1023 };
    explicit CDlgMouldPartingPlanesRangedFilter(CWnd* parent = nullptr);
};

class CDlgMouldPartingPlanesRangedExtremes : public CPlaneDistanceAngleDialog {
public:
    enum { IDD = 512, IDC_DISTANCE = 3203, IDC_ANGLE = 1023 };
    explicit CDlgMouldPartingPlanesRangedExtremes(CWnd* parent = nullptr);
};

class CDlgMouldPartingPlanesRangedFill : public CPlaneValuesDialog {
public:
    enum { IDD = 514 };
    explicit CDlgMouldPartingPlanesRangedFill(CWnd* parent = nullptr);
};

class CDlgMouldPartingPlanesRefineDistance : public CPlaneValuesDialog {
public:
    enum { IDD = 580, IDC_LENGTH = 3203 };
    static constexpr UINT kNotPositive = 34299;
    explicit CDlgMouldPartingPlanesRefineDistance(CWnd* parent = nullptr);
    double length = 0;

protected:
    bool Accept() override;
};

class CDlgMouldPartingPlanesOffsetCut : public CPlaneValuesDialog {
public:
    enum { IDD = 577, IDC_DISTANCE = 3203, IDC_ROUNDING = 5218, IDC_RADIUS = 4692, IDC_RADIUS_UNIT = 2494 };
    explicit CDlgMouldPartingPlanesOffsetCut(CWnd* parent = nullptr);
    double distance = 0, radius = 0;
    bool rounding = false;

protected:
    BOOL OnInitDialog() override;
    bool Accept() override;
    void OnRounding();
    DECLARE_MESSAGE_MAP()
};

class CDlgSmoothingPartingLineOptions : public CPlaneValuesDialog {
public:
    enum { IDD = 676, IDC_STRENGTH = 4080 };
    explicit CDlgSmoothingPartingLineOptions(CWnd* parent = nullptr);
    double strength = 1.0;
};

// The freeform fill's block in millimetres (bandSmoothing is the page's, not shown).
class CDlgMouldPartingPlanesBubble : public CPlaneValuesDialog {
public:
    enum {
        IDD = 476,
        IDC_BAND_WIDTH = 1317,
        IDC_BAND_EXTRA = 3203,
        IDC_GRID_X = 1375,
        IDC_GRID_Y = 3200,
        IDC_BAND_GRID_X = 3201,
        IDC_BAND_GRID_Y = 1376,
        IDC_FREEFORM = 1063,
        IDC_OFFSET_FILL = 5196,
        IDC_ROUNDING = 5218,
        IDC_SEPARATE = 5217,
        IDC_RADIUS = 4692,
    };
    static constexpr UINT kBadGridStep = 34329;
    explicit CDlgMouldPartingPlanesBubble(CWnd* parent = nullptr);

    void SetValues(const MtlBubbleParameters& parameters);
    // The shown block in internal units; bandSmoothing stays as given.
    MtlBubbleParameters GetValues() const;

    double bandWidth = 0, bandExtra = 0, gridStepX = 0, gridStepY = 0, bandGridStepX = 0, bandGridStepY = 0,
           bandRadius = 0;
    int32_t bandFillMode = 1;
    bool bandRounding = false, separateParts = false;

protected:
    BOOL OnInitDialog() override;
    bool Accept() override;
    // Which band controls the shown band width and choices enable.
    void UpdateEnabling();
    void OnBandWidthChange();
    DECLARE_MESSAGE_MAP()

private:
    MtlBubbleParameters m_given;
};

// The surface of the part the parting lines are taken from: the program's own choice (-2) or
// one of the part's top-level features (0, 1, ...), among the choices given.
class CDlgMouldPartingFeature : public CDialog {
public:
    enum { IDD = 49125, IDC_FEATURE = 4710 };
    enum Text : unsigned { kChosenByTheProgram = 49103, kFeatureNumber = 49104 };
    explicit CDlgMouldPartingFeature(std::vector<int32_t> choices, CWnd* parent = nullptr);
    int32_t chosen = -2;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    std::vector<int32_t> m_choices;
};

// A one-value prompt (template 805): the prompt is the title, the value the edit.
template <class T>
class CDlgValuePrompt : public CDialog {
public:
    // The prompt stands in the title and, as the edit's label, above it.
    enum { IDD = 805, IDC_VALUE = 4702, IDC_LABEL = 4703 };
    CDlgValuePrompt(UINT prompt, T value, CWnd* parent = nullptr);
    T value;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    UINT m_prompt;
};
extern template class CDlgValuePrompt<double>;
extern template class CDlgValuePrompt<float>;

} // namespace ToolingDesign
