/*
 * Lets the user pick a primitive shape, type its sizes and centre, and turns them into one create
 * step. One set of slot controls serves all shapes: the fields hold the shown shape, while memory
 * keeps the values of every shape between switches. Opening loads the settings into memory and
 * then fills the fields; a switch reads the fields back before it overwrites them. OK builds the
 * parameter block from the fields, checks it, copies it to memory, runs the step and only then
 * saves. A flag keeps the filling of fields and of a partner slot from being handled as typing.
 */
#include "tools/creation/CreatePartDialog.h"

#include <cstdlib>
#include <cwchar>
#include <memory>
#include <sstream>
#include <string>

#include "common/MUserUnit.h"
#include "model/operations/manager/OperationManager.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/Format.h"
#include "platform/win/window/Prompter.h"
#include "tools/creation/CreatePartOperation.h"
#include "ui/preferences/elements/PreferenceLookup.h"
#include "ui/tooldialogs/DialogHelpers.h"

using CreatePart::GetShape;
using CreatePart::kShapeCount;
using CreatePart::kSlotCount;
using CreatePart::SlotKind;
using CreatePart::Text;

namespace {

const wchar_t* const kCentreKeys[3] = {L"center_x", L"center_y", L"center_z"};

std::wstring ShapeChapter(int shape)
{
    return std::wstring(CDlgCreateSTL::kChapter) + L"/" + GetShape(shape).chapter;
}

// A typed number: a decimal comma reads as a point, leading blanks are skipped, what is no
// number reads as 0.
double ParseTypedNumber(std::wstring text)
{
    // 1,5 thus gives 1.5. Parsing stops at the first character that fits no number, so 12abc gives
    // 12, while 1.234,5 becomes 1.234.5 and gives 1.234.
    for (wchar_t& c : text)
        if (c == L',')
            c = L'.';
    const wchar_t* begin = text.c_str();
    while (*begin == L' ' || *begin == L'\t')
        ++begin;
    wchar_t* end = nullptr;
    const double value = std::wcstod(begin, &end);
    return end == begin ? 0.0 : value;
}

std::wstring UnitName()
{
    return MUserUnit::GetInstance().GetAbbreviation();
}

} // namespace

// The range has to span the edits of all slots: kFirstEdit 5835 plus kSlotCount 12 minus 1 is
// 5846. A change of either constant needs a change here, or edits drop out of the radius and
// diameter coupling.
BEGIN_MESSAGE_MAP(CDlgCreateSTL, CDialogCorvan)
    ON_LBN_SELCHANGE(CDlgCreateSTL::kList, OnShapeChanged)
    ON_CONTROL_RANGE(EN_CHANGE, 5835, 5846, OnSlotChanged)
END_MESSAGE_MAP()

CDlgCreateSTL::CDlgCreateSTL(CWnd* parent) : CDialogCorvan(kTemplate, parent) {}

void CDlgCreateSTL::LoadSettings()
{
    m_shape = PreferenceValue<int32_t>(kChapter, L"cur_part", 0);
    if (m_shape < 0 || m_shape >= kShapeCount)
        m_shape = 0;
    for (int axis = 0; axis < 3; ++axis)
        if (auto* value = PreferenceDual<float>(kChapter, kCentreKeys[axis]))
            centre[axis] = value->GetCurrent();
    for (int shape = 0; shape < kShapeCount; ++shape) {
        const std::wstring path = ShapeChapter(shape);
        const CreatePart::Shape& s = GetShape(shape);
        for (int k = 0; k < s.count; ++k) {
            const CreatePart::Slot& slot = s.slots[size_t(k)];
            float& held = memory[size_t(shape)][size_t(k)];
            // The default of 3 is the smallest count CheckParameters accepts, so a first-time
            // prism can be built once its lengths are typed. Derived slots match no branch: they
            // have no key and are worked out from their source.
            if (slot.kind == SlotKind::Count)
                held = float(PreferenceValue<int32_t>(path.c_str(), slot.key, 3));
            else if (slot.kind == SlotKind::Angle)
                held = PreferenceValue<float>(path.c_str(), slot.key, 0.0f);
            else if (slot.kind == SlotKind::Length)
                if (auto* value = PreferenceDual<float>(path.c_str(), slot.key))
                    held = value->GetCurrent();
        }
    }
}

void CDlgCreateSTL::SaveSettings()
{
    SetPreferenceValue<int32_t>(kChapter, L"cur_part", m_shape);
    for (int axis = 0; axis < 3; ++axis)
        if (auto* value = PreferenceDual<float>(kChapter, kCentreKeys[axis]))
            value->GetCurrent() = centre[axis];
    // All shapes are written, not just the chosen one, because a switch during the dialog may have
    // changed the memory of the others.
    for (int shape = 0; shape < kShapeCount; ++shape) {
        const std::wstring path = ShapeChapter(shape);
        const CreatePart::Shape& s = GetShape(shape);
        for (int k = 0; k < s.count; ++k) {
            const CreatePart::Slot& slot = s.slots[size_t(k)];
            const float held = memory[size_t(shape)][size_t(k)];
            if (slot.kind == SlotKind::Count)
                SetPreferenceValue<int32_t>(path.c_str(), slot.key, int32_t(held));
            else if (slot.kind == SlotKind::Angle)
                SetPreferenceValue<float>(path.c_str(), slot.key, held);
            else if (slot.kind == SlotKind::Length)
                // Only the current unit's half: the other keeps what it held.
                if (auto* value = PreferenceDual<float>(path.c_str(), slot.key))
                    value->GetCurrent() = held;
        }
    }
}

BOOL CDlgCreateSTL::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    LoadSettings();
    if (CWnd* picture = GetDlgItem(int(kPicture)); picture && !m_picture.m_hWnd)
        m_picture.SubclassWindow(picture->m_hWnd);
    for (size_t shape = 0; shape < m_pictures.size(); ++shape)
        if (!m_pictures[shape].GetSafeHandle())
            m_pictures[shape].LoadBitmap(kShapePictures[shape]);
    SendDlgItemMessage(int(kList), LB_RESETCONTENT, 0, 0);
    // List position and shape index are the same number for OnShapeChanged and LB_SETCURSEL, so
    // the texts go in by index and the list box must not sort them.
    for (int shape = 0; shape < kShapeCount; ++shape) {
        const std::wstring text = Text(GetShape(shape).listText);
        SendDlgItemMessage(int(kList), LB_ADDSTRING, 0, LPARAM(text.c_str()));
    }
    // From -1 means no shape is left: the fields do not hold the loaded values yet, and reading
    // them back would overwrite memory.
    SwitchShape(-1, m_shape);
    return TRUE;
}

float CDlgCreateSTL::ReadField(UINT id) const
{
    CString text;
    GetDlgItemText(int(id), text);
    return float(ParseTypedNumber(static_cast<LPCWSTR>(text)));
}

void CDlgCreateSTL::WriteField(UINT id, double value, bool general)
{
    // Four decimals serve a field filled as a whole; 17 digits let a partner's double read back
    // unchanged. A diameter of 0.0625 gives the radius 0.03125, which four decimals would cut.
    SetDlgItemText(int(id), hvn::win::FormatW(general ? L"%.17g" : L"%.4f", value).c_str());
}

void CDlgCreateSTL::SwitchShape(int from, int to)
{
    // This has to come first, since the loop below writes over the same edits. The numbers are
    // kept without a check, so a size that is not yet valid is remembered too.
    if (from >= 0)
        for (int k = 0; k < GetShape(from).count; ++k)
            memory[size_t(from)][size_t(k)] = ReadField(kFirstEdit + UINT(k));
    const CreatePart::Shape& shape = GetShape(to);
    m_shape = to;
    m_writingPartner = true; // the fields are written as a whole: no slot follows another
    for (int k = 0; k < kSlotCount; ++k) {
        const bool shown = k < shape.count;
        for (UINT id : {kFirstEdit + UINT(k), kSlotLabels[k], kFirstUnit + UINT(k)})
            ShowDialogControl(*this, id, shown);
        if (!shown)
            continue;
        const CreatePart::Slot& slot = shape.slots[size_t(k)];
        const float* held = memory[size_t(to)].data();
        // A derived slot is taken from its source rather than from its own place in memory, so the
        // two cannot disagree: a held radius of 2.5 shows the diameter 5.0000.
        WriteField(kFirstEdit + UINT(k), slot.kind == SlotKind::Derived ? 2.0 * held[slot.source] : double(held[k]));
        SetDlgItemText(int(kSlotLabels[k]), Text(slot.label).c_str());
        const std::wstring unit = slot.kind == SlotKind::Count ? std::wstring()
                                  : slot.kind == SlotKind::Angle ? Text(kDegreeText)
                                                                 : UnitName();
        SetDlgItemText(int(kFirstUnit + UINT(k)), unit.c_str());
    }
    for (int axis = 0; axis < 3; ++axis) {
        WriteField(kCentreEdits[axis], centre[axis]);
        SetDlgItemText(int(kCentreUnits[axis]), UnitName().c_str());
    }
    m_writingPartner = false;
    if (m_picture.m_hWnd) {
        m_picture.SetBitmap(HBITMAP(m_pictures[size_t(to)].GetSafeHandle()));
        m_picture.Invalidate();
    }
    SetDlgItemText(int(kShapeName), Text(shape.listText).c_str());
    // LB_SETCURSEL sends no LBN_SELCHANGE, so this does not run OnShapeChanged again.
    SendDlgItemMessage(int(kList), LB_SETCURSEL, WPARAM(to), 0);
}

void CDlgCreateSTL::OnShapeChanged()
{
    const int chosen = int(SendDlgItemMessage(int(kList), LB_GETCURSEL, 0, 0));
    if (chosen >= 0 && chosen < kShapeCount && chosen != m_shape)
        SwitchShape(m_shape, chosen);
}

void CDlgCreateSTL::OnSlotChanged(UINT id)
{
    if (m_writingPartner)
        return;
    const int k = int(id - kFirstEdit);
    CString raw;
    GetDlgItemText(int(id), raw);
    std::wstring text = static_cast<LPCWSTR>(raw);
    if (!text.empty() && text[0] == L'-') {
        // Sizes are never negative: the signs go, the cleaned text comes through here again.
        std::wstring cleaned;
        for (wchar_t c : text)
            if (c != L'-')
                cleaned += c;
        // This raises EN_CHANGE at once, and the nested call updates the partner from the cleaned
        // text; hence the return below without doing so again.
        SetDlgItemText(int(id), cleaned.c_str());
        AfxMessageBox(kNegativeValue, MB_OK);
        return;
    }
    const CreatePart::Shape& shape = GetShape(m_shape);
    for (int slot = 0; slot < shape.count; ++slot) {
        const CreatePart::Slot& s = shape.slots[size_t(slot)];
        if (s.kind != SlotKind::Derived)
            continue;
        // In a cylinder slot 3 is twice slot 0: typing 10 into slot 3 writes 5 into slot 0, and
        // typing 2.5 into slot 0 writes 5 into slot 3. A slot that is neither derived nor a source
        // finds no partner.
        int partner = -1;
        double value = 0.0;
        if (slot == k) {
            partner = s.source;
            value = 0.5 * ParseTypedNumber(text);
        } else if (s.source == k) {
            partner = slot;
            value = 2.0 * ParseTypedNumber(text);
        }
        if (partner < 0)
            continue;
        // Echoed back, the partner's text would rewrite the field while the user is in it: a typed
        // "5," would turn into "5" before its decimals could follow.
        m_writingPartner = true;
        WriteField(kFirstEdit + UINT(partner), value, true);
        m_writingPartner = false;
    }
}

CreatePart::Parameters CDlgCreateSTL::BuildParameters()
{
    CreatePart::Parameters p;
    p.type = m_shape;
    const CreatePart::Shape& shape = GetShape(m_shape);
    for (int k = 0; k < shape.count; ++k) {
        const float typed = ReadField(kFirstEdit + UINT(k));
        // Counts are cut to whole numbers here, so the log, the check and the body all see the
        // same one: 6.8 becomes 6 throughout.
        p.values[size_t(k)] = shape.slots[size_t(k)].kind == SlotKind::Count ? float(int32_t(typed)) : typed;
    }
    for (int axis = 0; axis < 3; ++axis)
        p.centre[axis] = ReadField(kCentreEdits[axis]);
    p.logText = BuildLogText(p);
    return p;
}

std::wstring CDlgCreateSTL::BuildLogText(const CreatePart::Parameters& p) const
{
    const CreatePart::Shape& shape = GetShape(p.type);
    std::wostringstream log;
    log << Text(shape.listText) << L"\n";
    for (int k = 0; k < shape.count; ++k) {
        const CreatePart::Slot& slot = shape.slots[size_t(k)];
        const std::wstring label = Text(slot.label);
        switch (slot.kind) {
        case SlotKind::Count:
            log << L"[" << label << L"] = " << int32_t(p.values[size_t(k)]) << L"\n";
            break;
        case SlotKind::Angle:
            log << FormatValueWithUnitLine(label, p.values[size_t(k)], Text(kDegreeText));
            break;
        case SlotKind::Derived:
            log << FormatValueWithUnitLine(label, 2.0 * p.values[size_t(slot.source)], UnitName());
            break;
        case SlotKind::Length:
            log << FormatValueWithUnitLine(label, p.values[size_t(k)], UnitName());
            break;
        }
    }
    CString caption;
    GetDlgItemText(int(kCentreCaption), caption);
    log << static_cast<LPCWSTR>(caption) << L"\n";
    for (int axis = 0; axis < 3; ++axis)
        log << FormatValueWithUnitLine(Text(kCentreLabels[axis]), p.centre[axis], UnitName());
    return log.str();
}

void CDlgCreateSTL::OnOK()
{
    const CreatePart::Parameters p = BuildParameters();
    // Checked before anything runs: a refused shape leaves no step and the dialog open.
    if (const uint32_t problem = CreatePart::CheckParameters(p)) {
        if (problem == CreatePart::kPinHeadTooNarrow)
            AfxMessageBox(hvn::win::FormatW(Text(problem).c_str(), double(p.values[0]),
                                            double(p.values[2]))
                              .c_str(),
                          MB_OK, 48);
        else
            AfxMessageBox(problem, MB_OK);
        return;
    }
    const CreatePart::Shape& shape = GetShape(m_shape);
    // Until now the fields of the shown shape were copied to memory only on a switch; without this
    // SaveSettings would store the old sizes. Derived slots are left out since they are not
    // stored.
    for (int k = 0; k < shape.count; ++k)
        if (shape.slots[size_t(k)].kind != SlotKind::Derived)
            memory[size_t(m_shape)][size_t(k)] = p.values[size_t(k)];
    for (int axis = 0; axis < 3; ++axis)
        centre[axis] = p.centre[axis];
    auto operation = std::make_unique<OperationCreateShape>();
    operation->GetParameters() = p;
    std::unique_ptr<CorvanCore::IOperation> owned = std::move(operation);
    ExecuteOperation(owned);
    SaveSettings();
    CDialogCorvan::OnOK();
}

bool RunCreatePartDialog(CWnd* parent)
{
    CDlgCreateSTL dialog(parent);
    return dialog.DoModal() == IDOK;
}
