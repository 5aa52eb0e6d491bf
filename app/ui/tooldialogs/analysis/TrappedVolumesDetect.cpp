/*
 * Searches part meshes for closed pockets and provides the dialog that sets the grid step and the
 * smallest volume. The two sides meet in the preferences chapter: the dialog writes it on OK, and
 * DetectInParts reads it afresh on each run. The minimal volume is stored in cubic user units, the
 * step in internal units, of which the detection counts 10000 to a millimetre. Pockets become
 * items in the part's data set, where CollectItems finds them again.
 */
#include "ui/tooldialogs/analysis/TrappedVolumesDetect.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cwchar>
#include <limits>

#include <log4cxx/logger.h>

#include "base/logging/MLogManager.h"
#include "common/MUserUnit.h"
#include "common/progress/MProgress.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/queries/TrappedVolumes.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/TrappedVolumeItem.h"
#include "model/scene/parts/Part.h"
#include "ui/tooldialogs/DialogHelpers.h"

namespace TrappedVolumesDetection {

namespace {

// GetFrameHelpers hands out a reference to this one object, so a later SetFrameHelpers also
// changes what earlier callers see.
FrameHelpers g_frame;

// The stored codes of the choices the combo box offers, the user-defined one last.
constexpr int32_t kChoiceCodes[4] = {0, 2, 4, 5};

double MillimetresPerUnit()
{
    return MUserUnit::GetInstance().ConvertFromUIToMm(1.0);
}

bool InInches()
{
    return MUserUnit::GetInstance().GetUnit() == MUserUnit::UNIT_INCH;
}

// Limits the upper end only, which is enough for cell counts: 3000000000 becomes 2147483647
// instead of wrapping.
int32_t ClampCount(int64_t n)
{
    return int32_t(std::min<int64_t>(n, INT32_MAX));
}

} // namespace

void SetFrameHelpers(FrameHelpers helpers)
{
    g_frame = std::move(helpers);
}

const FrameHelpers& GetFrameHelpers()
{
    return g_frame;
}

// Unknown codes fall back to the coarsest table step. Code 2 gives 2000 (0.2 mm), 5 gives the
// caller's step, and both 7 and -1 give 5000. Codes 1 and 3 are valid here although the combo box
// does not offer them.
int32_t GridStepOfCode(int32_t code, int32_t userDefinedStep)
{
    static constexpr int32_t table[5] = {1000, 1500, 2000, 3000, 5000};
    if (code == 5)
        return userDefinedStep;
    return code >= 0 && code < 5 ? table[code] : table[4];
}

// A null data set yields an empty list.
std::vector<TrappedVolumeItem*> CollectItems(const CorvanCore::DataSet* set)
{
    std::vector<TrappedVolumeItem*> items;
    if (set)
        for (TrappedVolumeItem* item : CorvanCore::DataSetQuery<TrappedVolumeItem>(set))
            items.push_back(item);
    return items;
}

int DetectInParts(const std::vector<CorvanCore::Part*>& parts, std::vector<SkippedPart>* skipped)
{
    using CorvanCore::GetPreference;
    // The lower limit of 1 keeps a stored zero or negative step from reaching the grid, and the
    // upper one keeps the conversion to 32 bits defined.
    const double storedStep = GetPreference<double>(kChapter, L"user_defined_grid_step", 10000.0);
    const int32_t userStep = int32_t(std::clamp(storedStep, 1.0, double(INT32_MAX)));
    MeshQueries::TrappedVolumeRequest request;
    request.step = GridStepOfCode(GetPreference<int32_t>(kChapter, L"algorithm_preciseness", 4), userStep);
    // The length factor is applied three times because the preference is a volume. With
    // millimetres it is 10000, so 0.1 cubic millimetres becomes 1e11 cubic internal units; with
    // inches it is 254000.
    const double unitInInternal = MillimetresPerUnit() * 10000.0;
    request.minimalVolume = GetPreference<double>(kChapter, L"minimal_detected_volume_dual", 0.1) * unitInInternal *
                            unitInInternal * unitInInternal;
    int found = 0;
    std::vector<MeshQueries::TrappedVolume> pockets;
    // One unit of the progress per part; the user's abort stops at the next row batch.
    MProgress progress(0, double(parts.size()));
    size_t done = 0;
    for (CorvanCore::Part* part : parts) {
        // Advanced before any `continue`, so skipped parts use up their unit of the progress too.
        progress.SetCurrentPosition(double(done++));
        const double base = progress.GetPosition();
        // `base` is captured by value for this part: with base 2, a fraction of 0.5 sets the
        // position to 2.5. Returning false asks the search to stop.
        request.progress = [&progress, base](double fraction) {
            progress.SetCurrentPosition(base + fraction);
            return !MProgress::GetAbortFlag();
        };
        MStlBase* mesh = part ? part->GetStl() : nullptr;
        CorvanCore::DataSet* set = part ? part->GetDataSet() : nullptr;
        CorvanCore::Database* database = set ? set->GetDatabase() : nullptr;
        // Null parts and parts without a mesh or a database are passed over without a log line or
        // an entry in `skipped`.
        if (!mesh || !database)
            continue;
        // A compact or swapped-out mesh has no triangle lists to cast rows through.
        const bool inMemory = mesh->GetStorageState() == MStlStorageState::Standard;
        // Done is only a filler for a mesh that was not searched, so the test further down has to
        // look at `inMemory` as well as the status.
        const MeshQueries::TrappedVolumeStatus status = inMemory
                                                            ? MeshQueries::FindTrappedVolumes(*mesh, request, pockets)
                                                            : MeshQueries::TrappedVolumeStatus::Done;
        // Leaves before the pockets are turned into items, so the interrupted part contributes
        // nothing to the data set or the count.
        if (status == MeshQueries::TrappedVolumeStatus::Cancelled)
            break; // what was found so far stays listed
        if (!inMemory || status != MeshQueries::TrappedVolumeStatus::Done) {
            LOG4CXX_WARN(MLogManager::GetLogger(), L"Trapped volumes of \""
                                                       << part->GetName() << L"\" not detected: "
                                                       << (inMemory ? L"grid too fine" : L"mesh not in memory"));
            if (skipped)
                skipped->push_back({part, inMemory ? kGridTooFine : kNotInMemory});
            continue;
        }
        const MMTransformMatrix placement = part->GetTransformation();
        for (const MeshQueries::TrappedVolume& pocket : pockets) {
            // Filled in completely before it is handed to the data set below; nothing in this
            // function deletes it.
            auto* item = new TrappedVolumeItem(part);
            item->volume = pocket.volume;
            item->attributes[0] = ClampCount(pocket.cells);
            item->attributes[1] = pocket.layers;
            std::vector<MMPoint3d<double>> corners;
            // The three bits of k choose minimum or maximum per axis. For k = 5 (binary 101) the
            // corner takes box[1], box[2] and box[5]: highest x, lowest y, highest z.
            for (int k = 0; k < 8; ++k)
                corners.emplace_back(pocket.box[(k & 1) ? 1 : 0], pocket.box[(k & 2) ? 3 : 2],
                                     pocket.box[(k & 4) ? 5 : 4]);
            // All eight corners are transformed because after a rotation any of them may be the
            // extreme one; two opposite corners would not be enough.
            placement.TransformPoints(corners);
            // The loop only ever widens this box, so the result relies on a default-constructed
            // box starting out empty.
            CorvanCore::IntegerBox box;
            for (const auto& c : corners) {
                const double v[3] = {c.x, c.y, c.z};
                for (int a = 0; a < 3; ++a) {
                    // Rounds outwards so the integer box encloses the pocket: 12.3 to 12.7 becomes
                    // 12 to 13. The clamp comes before the cast because converting an out-of-range
                    // double to an integer is undefined.
                    const int32_t lo = int32_t(std::clamp(std::floor(v[a]), double(INT32_MIN), double(INT32_MAX)));
                    const int32_t hi = int32_t(std::clamp(std::ceil(v[a]), double(INT32_MIN), double(INT32_MAX)));
                    box.v[2 * a] = std::min(box.v[2 * a], lo);
                    box.v[2 * a + 1] = std::max(box.v[2 * a + 1], hi);
                }
            }
            item->box = box;
            database->MoveItemToDataSet(set, item, false);
            ++found;
        }
    }
    return found;
}

} // namespace TrappedVolumesDetection

using namespace TrappedVolumesDetection;

BEGIN_MESSAGE_MAP(CDlgTrappedVolumesDetect, CDialogCorvan)
ON_CBN_SELCHANGE(CDlgTrappedVolumesDetect::kGridChoice, OnChoiceChanged)
ON_EN_CHANGE(CDlgTrappedVolumesDetect::kUserStep, OnUserStepChanged)
END_MESSAGE_MAP()

CDlgTrappedVolumesDetect::CDlgTrappedVolumesDetect(CWnd* parent) : CDialogCorvan(kTemplate, parent) {}

CDlgTrappedVolumesDetect::~CDlgTrappedVolumesDetect() = default;

// Converts the stored values to what the dialog shows: the code becomes a combo box index and the
// step changes from internal to user units.
void CDlgTrappedVolumesDetect::LoadSettings()
{
    using CorvanCore::GetPreference;
    minimalVolume = GetPreference<double>(kChapter, L"minimal_detected_volume_dual", 0.1);
    switch (GetPreference<int32_t>(kChapter, L"algorithm_preciseness", 4)) {
    case 0:
        choice = kFinest;
        break;
    case 2:
        choice = kFine;
        break;
    case 5:
        choice = kUserDefined;
        break;
    // Takes in code 4 as well as codes the combo box lacks, such as 1 and 3. Those are shown as
    // coarse, and saving with that choice writes 4.
    default:
        choice = kCoarse;
    }
    const double stored = GetPreference<double>(kChapter, L"user_defined_grid_step", 10000.0);
    userStep = typedUserStep =
        FixedToUnitValue(MUserUnit::GetInstance(), int32_t(std::clamp(stored, double(INT32_MIN), double(INT32_MAX))));
}

void CDlgTrappedVolumesDetect::SaveSettings()
{
    CorvanCore::IPreferences* preferences = CorvanCore::IPreferences::GetInstance();
    if (!preferences)
        return;
    preferences->SetValue(kChapter, L"minimal_detected_volume_dual", minimalVolume);
    // The clamp keeps the table index valid even when `choice` is -1, the combo box's value for no
    // selection.
    preferences->SetValue(kChapter, L"algorithm_preciseness", kChoiceCodes[std::clamp(choice, 0, 3)]);
    // The reverse of the conversion in LoadSettings: user units to millimetres, then to internal
    // units, stored as the double that the readers ask for.
    preferences->SetValue(kChapter, L"user_defined_grid_step", double(ValueToFixed(userStep * MillimetresPerUnit())));
}

BOOL CDlgTrappedVolumesDetect::OnInitDialog()
{
    // Settings and combo box entries must be in place before the base class call, whose initial
    // data exchange puts the values into the controls and selects an entry by index.
    LoadSettings();
    if (HWND combo = ::GetDlgItem(m_hWnd, int(kGridChoice))) {
        ::SendMessageW(combo, CB_RESETCONTENT, 0, 0);
        // The order has to match the Choice enumeration and kChoiceCodes, since the position in
        // the list is used as the index into both.
        for (UINT id : {1602u, 1603u, 1604u, 2260u}) {
            CString text;
            text.LoadString(id);
            ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.GetString()));
        }
    }
    CDialogCorvan::OnInitDialog();
    if (GetDlgItem(kFoldOut)) {
        AddDropContainer(nullptr, kFoldOut, false, true, false);
        InitDropContainers();
    }
    EnableDialogControl(*this, kUserStep, choice == kUserDefined);
    ShowDialogControl(*this, kFineStepWarning, false);
    return TRUE;
}

void CDlgTrappedVolumesDetect::DoDataExchange(CDataExchange* dx)
{
    CDialogCorvan::DoDataExchange(dx);
    DDX_Control(dx, kMinimalVolume, m_volumeEdit);
    DDX_Control(dx, kUserStep, m_stepEdit);
    const bool inch = InInches();
    const wchar_t* format = inch ? L"%.4f" : L"%.3f";
    // The largest length whose internal value still fits 32 bits, about 214748.365 in millimetres.
    const double upper = FixedToUnitValue(MUserUnit::GetInstance(), INT32_MAX);
    if (!dx->m_bSaveAndValidate) {
        CString text;
        text.Format(format, minimalVolume);
        SetDlgItemText(int(kMinimalVolume), text);
        // A preset shows its table step, so kFine maps to code 2, step 2000 and "0.200" in
        // millimetres. The user-defined choice shows the last typed number, even one that was not
        // accepted into `userStep`.
        const double shown =
            choice == kUserDefined
                ? typedUserStep
                : FixedToUnitValue(MUserUnit::GetInstance(), GridStepOfCode(kChoiceCodes[std::clamp(choice, 0, 2)], 0));
        text.Format(format, shown);
        SetDlgItemText(int(kUserStep), text);
        DDX_CBIndex(dx, kGridChoice, choice);
        return;
    }
    const HWND combo = ::GetDlgItem(m_hWnd, int(kGridChoice));
    // Until the exchange at the end, `choice` is the previous selection and this is the one now on
    // screen. Comparing them reveals that the user is switching.
    const int shownChoice = combo ? int(::SendMessageW(combo, CB_GETCURSEL, 0, 0)) : choice;
    if (choice == kUserDefined) {
        const double lower = inch ? 10 * 0.0001 : 10 * 0.001;
        double typed = typedUserStep;
        DDX_Text(dx, kUserStep, typed);
        typedUserStep = typed;
        // An unacceptable step is reported only while the user stays on the user-defined choice.
        // When switching to a preset it is let through, and `userStep` keeps its last accepted
        // value.
        if (typed > lower && typed < upper)
            userStep = typed;
        else if (shownChoice == choice)
            DDV_MinMaxDouble(dx, typed, lower, upper);
    }
    try {
        // Read into a local first, so a rejected entry leaves the accepted `minimalVolume`
        // unchanged.
        double volume = minimalVolume;
        DDX_Text(dx, kMinimalVolume, volume);
        DDV_MinMaxDouble(dx, volume, 0.0, upper);
        minimalVolume = volume;
    } catch (...) {
        // The failure skips the final exchange, so the combo box is set back to match the
        // unchanged `choice`. The rethrow lets UpdateData report the failure to its caller.
        if (combo)
            ::SendMessageW(combo, CB_SETCURSEL, WPARAM(choice), 0);
        throw;
    }
    DDX_CBIndex(dx, kGridChoice, choice);
}

void CDlgTrappedVolumesDetect::OnOK()
{
    // On failed validation the dialog stays open and nothing is saved.
    if (!UpdateData(TRUE))
        return;
    SaveSettings();
    EndDialog(IDOK);
}

void CDlgTrappedVolumesDetect::OnChoiceChanged()
{
    // Reading first stores the typed step under the old choice and takes over the new one; writing
    // back then shows the step that belongs to the new choice.
    if (!UpdateData(TRUE))
        return;
    UpdateData(FALSE);
    EnableDialogControl(*this, kUserStep, choice == kUserDefined);
}

void CDlgTrappedVolumesDetect::OnUserStepChanged()
{
    CString text;
    GetDlgItemText(int(kUserStep), text);
    std::wstring number = text.GetString();
    // Accepts a decimal comma as well as a point. Text that still does not parse leaves the
    // warning as it was.
    std::replace(number.begin(), number.end(), L',', L'.');
    double value = 0.0;
    if (!WideStringToDouble(number, value))
        return;
    const int32_t fixed = ValueToFixed(value * MillimetresPerUnit());
    // Warns below the finest preset of 1000 internal units: 0.05 mm gives 500 and shows it, 0.1 mm
    // gives 1000 and hides it. Zero and negative entries hide it too.
    ShowDialogControl(*this, kFineStepWarning, fixed >= 1 && fixed <= 999);
}
