#pragma once
// The Divazoz Odire parameters dialog: one parameter set edited in the user's length unit,
// the named sets of the parameter folder loaded, made, saved, deleted and made the default,
// and the output folder of the slice files. Beside it the small dialog that chooses which
// contour categories of these machines the slice preview draws.
#include <array>
#include <string>
#include <vector>

#include "machines/buildprep/preparation/DivazozOdireSets.h"
#include "platform/mfc/AfxControls.h"
#include "ui/controlkit/dialogs/CDialogCorvan.h"

namespace buildprep::divazoz {

// The values as the dialog shows them: lengths in the user's unit, the angle in degrees.
struct DialogValues {
    double sliceThickness = 0;
    double supportSliceThickness = 0;
    double skinThickness = 0;
    double islandSizeX = 0;
    double islandSizeY = 0;
    double islandShiftX = 0;
    double islandShiftY = 0;
    double islandAngle = 0;
    double beamCompensation = 0;
    double insideDistance = 0;
    double outsideDistance = 0;
    int skinMode = 2;
    bool insideOn = false;
    long insideCount = 0;
    bool outsideOn = false;
    long outsideCount = 0;
    bool islandsOn = true;

    bool operator==(const DialogValues&) const = default;
};

constexpr long kMaxContourCount = 500;

// What a new dialog shows, in inches or in millimetres.
DialogValues DefaultValues(bool inches);
// `unitFactor` is millimetres per user unit, `scale` internal units per millimetre. The
// record's fields the dialog does not show keep their reset values.
MCLPredefinedParameters ToRecord(const DialogValues& values, double unitFactor, double scale);
DialogValues FromRecord(const MCLPredefinedParameters& record, double unitFactor, double scale);

// Millimetres per user unit and internal units per millimetre, as the program stands.
double UserUnitFactor();
double InternalScale();

// The preference naming the default set and the one keeping the output folder.
extern const wchar_t* const kPreferencesChapter;
extern const wchar_t* const kDefaultSetPreference;
extern const wchar_t* const kWorkingFolderPreference;

// The set's values into `values`; false (and `values` untouched) when the file cannot be read
// or is refused.
bool LoadSet(const std::wstring& folder, const std::wstring& name, DialogValues& values);
// Written from a reset record; false when a key could not be written.
bool SaveSet(const std::wstring& folder, const std::wstring& name, const DialogValues& values);
// Deletes the set's file; the default-set preference is emptied when it names this set
// (in any case).
bool DeleteSet(const std::wstring& folder, const std::wstring& name);
// The list entry the default set selects: the first beginning with the name, in any case;
// -1 when none does.
int FindSetEntry(const std::vector<std::wstring>& names, const std::wstring& name);
// The output folder with one trailing backslash.
std::wstring NormalisedFolder(std::wstring folder);

} // namespace buildprep::divazoz

class CDlgDivazozOdire : public CDialogCorvan {
public:
    enum : UINT {
        IDD = 721,
        IDC_SETS = 1001,
        IDC_NEW = 1002,
        IDC_SAVE = 1003,
        IDC_DELETE = 1004,
        IDC_DEFAULT = 1005,
        IDC_SLICE = 1010,
        IDC_SUPPORT_SLICE = 1011,
        IDC_SKIN = 1012,
        IDC_ISLAND_X = 1013,
        IDC_ISLAND_Y = 1014,
        IDC_SHIFT_X = 1015,
        IDC_SHIFT_Y = 1016,
        IDC_ANGLE = 1017,
        IDC_BEAM = 1018,
        IDC_INSIDE_DISTANCE = 1019,
        IDC_OUTSIDE_DISTANCE = 1020,
        IDC_SKIN_UNLIMITED = 1030,
        IDC_SKIN_NONE = 1031,
        IDC_SKIN_THICKNESS = 1032,
        IDC_INSIDE = 1040,
        IDC_INSIDE_COUNT = 1041,
        IDC_OUTSIDE = 1042,
        IDC_OUTSIDE_COUNT = 1043,
        IDC_ISLANDS = 1044,
        IDC_FOLDER = 1050,
        IDC_HELP_TEXT = 1070,
        IDC_UNIT_FIRST = 1080, // the unit labels, 1080 to 1089
        IDC_UNIT_LAST = 1089,
    };
    static constexpr UINT kNewSetTitle = 45350;
    static constexpr UINT kReplaceQuestion = 45351;
    static constexpr UINT kDeleteQuestion = 45352;
    static constexpr UINT kHelpText = 45353;
    static constexpr UINT kNumberText = 45354;

    explicit CDlgDivazozOdire(CWnd* parent = nullptr);

    // The parameter folder; the program's own unless a caller points elsewhere.
    std::wstring m_parameterFolder;
    bool m_loadDefaultAtStart = true;
    std::wstring m_setName;
    std::wstring m_outputFolder;

    void SetValues(const buildprep::divazoz::DialogValues& values) { m_values = values; }
    const buildprep::divazoz::DialogValues& GetValues() const { return m_values; }
    MCLPredefinedParameters GetRecord() const;
    void SetRecord(const MCLPredefinedParameters& record);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnSetChanged();
    void OnNew();
    void OnSave();
    void OnDelete();
    void OnDefault();
    void OnHelpText();
    void OnSwitchClicked();
    DECLARE_MESSAGE_MAP()

private:
    void FillSets(const std::wstring& select);
    std::wstring SelectedName() const;
    void ShowValues();
    // False when a field holds no number; the focus then goes to it.
    bool ReadValues();
    void EnableControls();

    buildprep::divazoz::DialogValues m_values;
    CListBox m_sets;
};

// Which contour categories of these machines the slice preview draws: border, slice border,
// skin, core, quadrant border, additional contours inside and outside, in this order.
class CDlgDivazozOdirePreviewViewOptions : public CDialogCorvan {
public:
    enum : UINT { IDD = 722, IDC_FIRST = 1001 };
    static constexpr int kCategories = 7;

    explicit CDlgDivazozOdirePreviewViewOptions(CWnd* parent = nullptr);
    std::array<bool, kCategories> m_flags{};

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
};
