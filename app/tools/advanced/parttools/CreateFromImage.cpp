/*
 * Asks for a picture and the plaque's sizes, builds the relief mesh and adds it to the active
 * scene as a part. The dialog holds lengths in the user's unit; GetParameters converts them once,
 * and the operation works from that parameter struct alone. Inside the dialog, UpdateData moves
 * values between fields and members in both directions, while a writing flag and per-field skip
 * counters keep its own writes from being taken for typing or from replacing the text under the
 * caret. The picture file is read for its size in the dialog and again for its pixels in the
 * operation, so the builder's result is checked there too.
 */
#include "tools/advanced/parttools/CreateFromImage.h"

#include <cmath>
#include <cwchar>
#include <memory>

#include "common/MInternalUnits.h"
#include "tools/advanced/parttools/PartToolText.h"
#include "common/MUserUnit.h"
#include "document/CorvanDoc.h"
#include "document/DocumentHooks.h"
#include "document/commands/CommandStatus.h"
#include "common/progress/MProgress.h"
#include "dyndialog/progress/MProgressController.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/operations/manager/OperationManager.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/History.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/Format.h"
#include "tools/advanced/parttools/ImageRelief.h"
#include "ui/mouse/DlgOpenImage.h"
#include "ui/preferences/elements/PreferenceLookup.h"

using namespace CorvanCore;

namespace {

constexpr int32_t kCreatedNotification = 8;

// Round half away from zero, as every length typed in a dialog becomes internal.
double Internal(double userLength)
{
    return std::round(userLength * StdBase::MInternalUnits::GetUserUnits());
}

using PartTools::ParseLength;

std::wstring Text(UINT id)
{
    CString text;
    text.LoadString(id);
    return text.GetString();
}

ImageRelief::ReliefSizes SizesOf(const ImageToMeshParameters& p)
{
    ImageRelief::ReliefSizes s;
    s.pixelX = p.pixelX;
    s.pixelY = p.pixelY;
    s.reliefHeight = p.reliefHeight;
    s.frameDepth = p.frameDepth;
    for (int i = 0; i < 4; ++i)
        s.frame[i] = p.frame[i];
    return s;
}

} // namespace

// ---- the dialog ----

CDlgCreateBitmapStl::CDlgCreateBitmapStl(CWnd* parent) : CDialogCorvan(kTemplate, parent)
{
    // The member initialisers have already run, so a setting that is not stored leaves the default
    // in place.
    LoadSettings();
}

void CDlgCreateBitmapStl::LoadSettings()
{
    path = ::PreferenceValue<std::wstring>(kChapter, L"file_name", path);
    // The first entry spells out the pair type because the list's element type is deduced from it;
    // the others can then be bare braces.
    for (auto [tag, value] : {std::pair<const wchar_t*, double*>{L"picture_size_x", &sizeX},
                              {L"picture_size_y", &sizeY},
                              {L"picture_size_z", &relief},
                              {L"frame_width", &frameWidth},
                              {L"frame_depth", &frameDepth}})
        if (auto* stored = ::PreferenceDual<float>(kChapter, tag))
            *value = double(stored->GetCurrent());
    keepAspect = ::PreferenceValue<bool>(kChapter, L"keep_aspect_ratio", keepAspect != 0) ? 1 : 0;
}

void CDlgCreateBitmapStl::SaveSettings()
{
    ::SetPreferenceValue<std::wstring>(kChapter, L"file_name", path);
    // Only lengths that have a stored preference are written. They are kept as float, so 0.4 comes
    // back as about 0.400000006, which the three decimals shown in the fields hide.
    for (auto [tag, value] : {std::pair<const wchar_t*, double>{L"picture_size_x", sizeX},
                              {L"picture_size_y", sizeY},
                              {L"picture_size_z", relief},
                              {L"frame_width", frameWidth},
                              {L"frame_depth", frameDepth}})
        if (auto* stored = ::PreferenceDual<float>(kChapter, tag))
            stored->GetCurrent() = float(value);
    ::SetPreferenceValue<bool>(kChapter, L"keep_aspect_ratio", keepAspect != 0);
}

bool CDlgCreateBitmapStl::LoadImageInfo()
{
    imageLoaded = ImageRelief::ReadPictureSize(path, pixelsWide, pixelsHigh);
    // With the aspect kept the width leads: 20 wide and a picture of 800 by 600 pixels give a
    // height of 15. Callers therefore refresh the fields afterwards if they are to show it.
    if (imageLoaded && keepAspect)
        sizeY = sizeX * double(pixelsHigh) / double(pixelsWide);
    return imageLoaded;
}

void CDlgCreateBitmapStl::RenewPartName()
{
    partName = ImageRelief::PartNameOfPicture(path);
    nameFollowsImage = true;
}

BOOL CDlgCreateBitmapStl::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    for (UINT id : kUnitLabels)
        SetDlgItemText(int(id), MUserUnit::GetInstance().GetAbbreviation());
    // When the stored path yields no name, the default part name stays.
    if (!ImageRelief::PartNameOfPicture(path).empty())
        RenewPartName();
    // Has to come before the fields are filled, since it may change the height.
    LoadImageInfo();
    UpdateData(FALSE);
    return TRUE;
}

// Maps a field to its counter by its position in the table, so the table and m_skip must keep the
// same length and order. An id outside the table would share the path's counter.
int& CDlgCreateBitmapStl::Skip(UINT id)
{
    static constexpr UINT ids[6] = {kPath, kSizeX, kSizeY, kRelief, kFrameWidth, kFrameDepth};
    for (int i = 0; i < 6; ++i)
        if (ids[i] == id)
            return m_skip[i];
    return m_skip[0];
}

void CDlgCreateBitmapStl::WriteEdit(UINT id, double value)
{
    // A pending skip is used up by one write. Without it, a user who has typed "2" would see the
    // field turn into "2.000" while still typing.
    if (int& skip = Skip(id); skip > 0) {
        --skip;
        return;
    }
    SetDlgItemText(int(id), hvn::win::FormatW(L"%.3f", value).c_str());
}

void CDlgCreateBitmapStl::ReadEdit(UINT id, double& value)
{
    CString text;
    GetDlgItemText(int(id), text);
    bool ok = false;
    const double v = ParseLength(text.GetString(), ok);
    // A field being typed into keeps the last number it held.
    if (ok)
        value = v;
}

void CDlgCreateBitmapStl::DoDataExchange(CDataExchange* dx)
{
    CDialogCorvan::DoDataExchange(dx);
    // True for UpdateData(TRUE), which goes from the fields to the members; false for the way
    // back.
    const bool reading = dx->m_bSaveAndValidate;
    if (reading) {
        CString text;
        GetDlgItemText(int(kPath), text);
        path = text.GetString();
        ReadEdit(kSizeX, sizeX);
        ReadEdit(kSizeY, sizeY);
        ReadEdit(kRelief, relief);
        ReadEdit(kFrameWidth, frameWidth);
        ReadEdit(kFrameDepth, frameDepth);
    } else {
        // SetDlgItemText sends EN_CHANGE before it returns, which re-enters OnCommand. Without the
        // flag, writing the width would start a new reading and recalculation while the remaining
        // fields still show old values.
        m_writing = true;
        if (int& skip = Skip(kPath); skip > 0)
            --skip;
        else
            SetDlgItemText(int(kPath), path.c_str());
        WriteEdit(kSizeX, sizeX);
        WriteEdit(kSizeY, sizeY);
        WriteEdit(kRelief, relief);
        WriteEdit(kFrameWidth, frameWidth);
        WriteEdit(kFrameDepth, frameDepth);
        m_writing = false;
    }
    // Stands outside the branches because DDX_Check itself handles both directions.
    DDX_Check(dx, int(kKeepAspect), keepAspect);
}

void CDlgCreateBitmapStl::Browse()
{
    CDlgOpenImage dialog(this, true);
    if (dialog.DoModal() != IDOK)
        return;
    const CString chosen = dialog.GetPathName();
    if (chosen.IsEmpty())
        return;
    path = chosen.GetString();
    // A chosen file renews the name whether or not its size can be read, unlike a typed path. No
    // skip is set here, so the path field is written as well.
    RenewPartName();
    LoadImageInfo();
    UpdateData(FALSE);
}

BOOL CDlgCreateBitmapStl::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    if (code == BN_CLICKED && id == kBrowse) {
        Browse();
    } else if (code == BN_CLICKED && id == kKeepAspect) {
        UpdateData(TRUE);
        // Ticking the box keeps the width and derives the height from it; as long as no picture is
        // loaded the plaque becomes square.
        if (keepAspect)
            sizeY = imageLoaded ? sizeX * double(pixelsHigh) / double(pixelsWide) : sizeX;
        UpdateData(FALSE);
    } else if (code == EN_CHANGE && !m_writing) {
        // Changes of the relief and the frame depth have no branch here. They reach the members
        // with the next UpdateData(TRUE), at the latest in OnOK.
        if (id == kPath) {
            UpdateData(TRUE);
            // A path that is only half typed usually names no picture, so the part keeps its name
            // until a readable one is reached.
            if (LoadImageInfo())
                RenewPartName();
            // Set directly before the refresh that consumes it: the path stays as typed while the
            // height, which may have changed with the picture, is rewritten.
            Skip(kPath) = 1;
            UpdateData(FALSE);
        } else if ((id == kSizeX || id == kSizeY) && imageLoaded && keepAspect) {
            UpdateData(TRUE);
            // The edited side leads and the other follows. For 800 by 600 pixels a typed width of
            // 40 gives a height of 30, and a typed height of 30 gives a width of 40.
            if (id == kSizeX)
                sizeY = sizeX * double(pixelsHigh) / double(pixelsWide);
            else
                sizeX = sizeY * double(pixelsWide) / double(pixelsHigh);
            // Only the field being edited is spared; its partner has to be written to show the new
            // value.
            Skip(id) = 1;
            UpdateData(FALSE);
        } else if (id == kFrameWidth) {
            UpdateData(TRUE);
            Skip(id) = 1;
            UpdateData(FALSE);
        }
    }
    return CDialogCorvan::OnCommand(wParam, lParam);
}

std::wstring CDlgCreateBitmapStl::CollectFailures() const
{
    // Gathers every failing condition instead of stopping at the first, so the user can correct
    // them all in one go.
    std::wstring failures;
    auto fail = [&](UINT text) { failures += L"\n" + Text(text); };
    if (!imageLoaded)
        fail(kNoPicture);
    if (partName.empty())
        fail(kNoName);
    // Written as a negated comparison so that a NaN fails as well, which a test for "less than or
    // equal to zero" would let through.
    if (!(frameWidth > 0))
        fail(kBadFrameWidth);
    if (!(frameDepth > 0))
        fail(kBadFrameDepth);
    if (!(sizeX > 0) || !(sizeY > 0))
        fail(kBadSize);
    if (!(relief > 0))
        fail(kBadRelief);
    // Equal values fail too: a relief of 7 needs a frame depth above 7.
    if (!(frameDepth > relief))
        fail(kFrameNotDeeper);
    // The builder's own check runs only when the simple ones pass, so it sees positive sizes and a
    // known pixel count, and no text is listed twice.
    if (failures.empty() && imageLoaded) {
        ImageToMeshParameters p;
        GetParameters(p);
        switch (ImageRelief::CheckRelief(pixelsWide, pixelsHigh, SizesOf(p))) {
        case ImageRelief::ReliefCheck::Ok: break;
        case ImageRelief::ReliefCheck::TooLarge: fail(kPlaqueTooLarge); break;
        case ImageRelief::ReliefCheck::PixelTooSmall: fail(kPixelTooSmall); break;
        // Sizes that vanish in internal units.
        case ImageRelief::ReliefCheck::ReliefTooLow: fail(kBadRelief); break;
        case ImageRelief::ReliefCheck::FrameNotDeeper: fail(kFrameNotDeeper); break;
        case ImageRelief::ReliefCheck::FrameTooNarrow: fail(kBadFrameWidth); break;
        case ImageRelief::ReliefCheck::NoPixels: fail(kNoPicture); break;
        case ImageRelief::ReliefCheck::Cancelled: break;
        }
    }
    return failures;
}

void CDlgCreateBitmapStl::OnOK()
{
    UpdateData(TRUE);
    // The picture may have changed on disk since it was chosen.
    LoadImageInfo();
    const std::wstring failures = CollectFailures();
    if (!failures.empty()) {
        const std::wstring text = Text(kFailureHead) + failures;
        ::MessageBoxW(m_hWnd, text.c_str(), Text(kFailureCaption).c_str(), MB_OK | MB_ICONWARNING);
        return;
    }
    // Widened before multiplying: 70000 by 70000 pixels are 4,900,000,000, more than 32 bits hold.
    const uint64_t pixels = uint64_t(pixelsWide) * pixelsHigh;
    // Exactly 2000 by 2000 pixels pass without a question; 2001 by 2000 are asked about.
    if (pixels > kPixelBudget) {
        // The text resource is used as the format, so it must take two 64-bit numbers, first the
        // pixels and then the triangles.
        const std::wstring question =
            hvn::win::FormatW(Text(kLargePicture).c_str(), (unsigned long long)pixels,
                              (unsigned long long)ImageRelief::PlaqueTriangleCount(pixelsWide, pixelsHigh));
        if (::MessageBoxW(m_hWnd, question.c_str(), nullptr, MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
    }
    // Reached only once all checks and the question are passed, so a refused or cancelled dialog
    // leaves the stored settings alone.
    SaveSettings();
    EndDialog(IDOK);
}

void CDlgCreateBitmapStl::GetParameters(ImageToMeshParameters& p) const
{
    p.imagePath = path;
    p.partName = partName;
    for (double& f : p.frame)
        f = Internal(frameWidth);
    p.frameDepth = Internal(frameDepth);
    p.reliefHeight = Internal(relief);
    // The whole side is rounded and the pixel keeps its fraction. An internal width of 1000 over
    // 300 pixels gives 3.333, and 300 of those make 1000 again, where pixels rounded to 3 would
    // make 900. A count of zero yields 0 instead of a division by zero.
    p.pixelX = pixelsWide ? Internal(sizeX) / double(pixelsWide) : 0.0;
    p.pixelY = pixelsHigh ? Internal(sizeY) / double(pixelsHigh) : 0.0;
    p.reader = 0;
}

// ---- the step ----

CorvanCore::Part* OperationCreateFromImage::CreatePart(const ImageToMeshParameters& p)
{
    ImageRelief::GreyGrid grid;
    if (!ImageRelief::ReadGreyGrid(p.imagePath, grid)) {
        AfxMessageBox(kUnreadable, MB_OK | MB_ICONERROR);
        return nullptr;
    }
    // Owned here until the part takes it over, so each early return below frees the mesh.
    auto mesh = std::make_unique<MStlBase>();
    MProgress progress(0, 1.0);
    progress.SetText(L"");
    double shown = 0;
    // The callback receives the total done so far, but Increment wants the step: after 0.25, a
    // report of 0.4 adds 0.15. Its result turns false once the user has aborted.
    const ImageRelief::ReliefCheck built = ImageRelief::BuildImageRelief(grid, SizesOf(p), *mesh, [&](double done) {
        progress.Increment(done - shown);
        shown = done;
        return !MProgress::GetAbortFlag();
    });
    // The user's own abort needs no message; the other failures of the builder share one.
    if (built == ImageRelief::ReliefCheck::Cancelled)
        return nullptr;
    if (built != ImageRelief::ReliefCheck::Ok) {
        AfxMessageBox(CDlgCreateBitmapStl::kPlaqueTooLarge, MB_OK | MB_ICONERROR);
        return nullptr;
    }
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    CorvanCore::Database* db = application ? application->GetDatabase() : nullptr;
    CorvanCore::DataSet* active = db ? db->GetActiveDataSet() : nullptr;
    if (!active)
        return nullptr;
    // Done before the new part joins the data set, so that it ends up as the only one selected.
    CorvanCore::DataSet::DeselectAllParts(active);
    // Ownership of the mesh passes to the part here, after the last return that could have lost
    // it.
    auto* part = new CorvanCore::Part(mesh.release());
    part->SetName(p.partName);
    db->MoveItemToDataSet(active, part, false);
    part->SetSelected(true);
    GiveNextPartColour(part);
    return part;
}

bool OperationCreateFromImage::_DoOperation()
{
    DocumentHooks::ScopedStatusMessage status(kStatus);
    MProgressController progressWindow(Text(kStatus).c_str(), false, false, true, true, nullptr, false);
    m_created = CreatePart(m_parameters);
    // Nothing has been announced or recorded yet, so a failed or cancelled build leaves no history
    // event and an unmodified document.
    if (!m_created)
        return false;
    // Lives until the function returns, so the notifications and view updates below happen within
    // its scope.
    CorvanCore::HistoryUtilities::ScopedOperationEvent event(m_created->GetStl(), kHistoryEvent);
    event.SetDescription(L"From " + m_parameters.imagePath);
    CorvanCore::PostDocumentNotification(CorvanCore::DocPartsAdded, m_created);
    if (CCorvanDoc* document = CCorvanDoc::GetCurrent()) {
        document->SetModifiedAndRefresh();
        PostDocumentNotification(kCreatedNotification, document, nullptr);
        document->UpdateAllViews(nullptr, 0, nullptr);
    }
    DocumentHooks::GetCommandHost().ResetAndFitActiveView();
    RedrawAllViews();
    return true;
}

namespace ImageTool {

void RunCreateFromImage(CWnd* parent)
{
    CDlgCreateBitmapStl dialog(parent);
    if (dialog.DoModal() != IDOK)
        return;
    auto operation = std::make_unique<OperationCreateFromImage>();
    // Fills the operation's own parameters while the dialog still exists; afterwards the operation
    // no longer depends on it.
    dialog.GetParameters(operation->GetParameters());
    // ExecuteOperation takes the pointer by its base interface, so the operation is moved into one
    // of that type after its parameters are set.
    std::unique_ptr<CorvanCore::IOperation> owned = std::move(operation);
    ExecuteOperation(owned);
}

void RegisterCreateFromImageCommand()
{
    DocumentHooks::ToolPageCommand& command = DocumentHooks::GetToolPageCommand(33671);
    command.run = [] { RunCreateFromImage(AfxGetMainWnd()); };
    // The facts are gathered at each query, and a command for which no answer comes back counts as
    // disabled.
    command.enabled = [] { return IsDocumentCommandEnabled(33671, GatherCommandFacts()).value_or(false); };
}

} // namespace ImageTool
