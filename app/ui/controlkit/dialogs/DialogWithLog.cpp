#include "ui/controlkit/KitHelpers.h"
#include "ui/controlkit/dialogs/DialogWithLog.h"

#include <cwchar>
#include <vector>

#include "common/MUserUnit.h"
#include "common/strings/LoadResourceText.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/controls/Controls.h"
#include "platform/win/dialogs/Dialog.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"

namespace {

constexpr uint32_t kIdAngleUnit = 519;
constexpr uint32_t kIdFixedUnit = 36096;
constexpr uint32_t kIdSquareMark = 40575;
constexpr uint32_t kIdCubeMark = 40576;
constexpr int kTabTextChars = 256;

std::wstring WindowText(HWND window)
{
    if (!window)
        return {};
    const int length = ::GetWindowTextLengthW(window);
    std::vector<wchar_t> buffer(size_t(length) + 1, L'\0');
    ::GetWindowTextW(window, buffer.data(), length + 1);
    return buffer.data();
}

bool Enabled(HWND window) { return window && ::IsWindowEnabled(window); }

bool IsAutoRadio(HWND window)
{
    return controlkit::IsWindowClass(window, L"Button", false) &&
           (::GetWindowLongW(window, GWL_STYLE) & BS_TYPEMASK) == BS_AUTORADIOBUTTON;
}

bool Checked(HWND window) { return ::SendMessageW(window, BM_GETCHECK, 0, 0) == BST_CHECKED; }

// The item text of a list or combo box; empty without a selection.
std::wstring ItemText(HWND box, UINT getSelection, UINT getLength, UINT getText)
{
    const LRESULT index = ::SendMessageW(box, getSelection, 0, 0);
    if (index < 0)
        return {};
    const LRESULT length = ::SendMessageW(box, getLength, WPARAM(index), 0);
    if (length < 0)
        return {};
    std::vector<wchar_t> buffer(size_t(length) + 1, L'\0');
    ::SendMessageW(box, getText, WPARAM(index), reinterpret_cast<LPARAM>(buffer.data()));
    return buffer.data();
}

} // namespace

std::wstring DialogWithLog::LogWriter::CleanText(const std::wstring& text)
{
    std::wstring out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != L'&') {
            out += text[i];
        } else if (i + 1 < text.size() && text[i + 1] == L'&') {
            out += L'&';
            ++i;
        }
    }
    return out;
}

std::wstring DialogWithLog::LogWriter::UnitText(int unitKind)
{
    switch (unitKind) {
    case 1: return MUserUnit::GetInstance().GetAbbreviation();
    case 2: return LoadResourceText(kIdAngleUnit);
    case 3: return LoadResourceText(kIdFixedUnit);
    case 4: return MUserUnit::GetInstance().GetAbbreviation() + LoadResourceText(kIdSquareMark);
    case 5: return MUserUnit::GetInstance().GetAbbreviation() + LoadResourceText(kIdCubeMark);
    default: return {};
    }
}

HWND DialogWithLog::LogWriter::Control(int id) const
{
    return m_dialog && m_dialog->GetSafeHwnd() ? ::GetDlgItem(m_dialog->GetSafeHwnd(), id) : nullptr;
}

std::wstring DialogWithLog::LogWriter::RawText(int id) const { return WindowText(Control(id)); }

std::wstring DialogWithLog::LogWriter::GetControlText(int id) const { return CleanText(RawText(id)); }

std::wstring DialogWithLog::LogWriter::GetSelectedRadioText(int firstId) const
{
    HWND first = Control(firstId);
    if (!first)
        return {};
    if (Checked(first))
        return CleanText(WindowText(first));
    HWND dialog = m_dialog->GetSafeHwnd();
    for (HWND next = ::GetNextDlgGroupItem(dialog, first, FALSE); next && next != first;
         next = ::GetNextDlgGroupItem(dialog, next, FALSE)) {
        if ((::GetWindowLongW(next, GWL_STYLE) & WS_GROUP) || !IsAutoRadio(next))
            break;
        if (Checked(next))
            return CleanText(WindowText(next));
    }
    return {};
}

void DialogWithLog::LogWriter::ValueLine(const std::wstring& label, const std::wstring& value)
{
    m_text << L'[' << label << L"] = " << value << L'\n';
}

bool DialogWithLog::LogWriter::LogCheckBox(int id)
{
    HWND box = Control(id);
    if (!Enabled(box))
        return false;
    ValueLine(GetControlText(id), Checked(box) ? L"true" : L"false");
    return true;
}

bool DialogWithLog::LogWriter::LogLabeledValue(int unitKind, int labelId, int valueId)
{
    if (!Enabled(Control(labelId)))
        return false;
    ValueLine(GetControlText(labelId), RawText(valueId) + L' ' + UnitText(unitKind));
    return true;
}

void DialogWithLog::LogWriter::LogCheckBoxAndValue(int checkId, int valueId)
{
    if (!Enabled(Control(checkId)) || !Enabled(Control(valueId)))
        return;
    LogCheckBox(checkId);
    if (Checked(Control(checkId)))
        LogLabeledValue(1, checkId, valueId);
}

void DialogWithLog::LogWriter::LogValueWithLabel(const std::wstring& label, int firstRadioId)
{
    ValueLine(label, GetSelectedRadioText(firstRadioId));
}

void DialogWithLog::LogWriter::LogTextPair(int labelId, int firstRadioId)
{
    ValueLine(GetControlText(labelId), GetSelectedRadioText(firstRadioId));
}

void DialogWithLog::LogWriter::LogListBoxSelection(int listId, int labelId)
{
    HWND list = Control(listId);
    if (!Enabled(list) || !Enabled(Control(labelId)))
        return;
    ValueLine(RawText(labelId), ItemText(list, LB_GETCURSEL, LB_GETTEXTLEN, LB_GETTEXT));
}

void DialogWithLog::LogWriter::LogComboBoxSelection(int comboId, int labelId)
{
    HWND combo = Control(comboId);
    if (!Enabled(combo) || !Enabled(Control(labelId)))
        return;
    ValueLine(RawText(labelId), ItemText(combo, CB_GETCURSEL, CB_GETLBTEXTLEN, CB_GETLBTEXT));
}

void DialogWithLog::LogWriter::LogSlider(int labelId, int sliderId)
{
    HWND slider = Control(sliderId);
    const auto position = int32_t(::SendMessageW(slider, TBM_GETPOS, 0, 0));
    const auto minimum = int32_t(::SendMessageW(slider, TBM_GETRANGEMIN, 0, 0));
    const auto maximum = int32_t(::SendMessageW(slider, TBM_GETRANGEMAX, 0, 0));
    const int64_t middle = (int64_t(maximum) - minimum) / 2;
    ValueLine(GetControlText(labelId), std::to_wstring(int64_t(position) - middle));
}

void DialogWithLog::LogWriter::LogTabControl(int tabId)
{
    HWND tabs = Control(tabId);
    const auto selected = int32_t(::SendMessageW(tabs, TCM_GETCURSEL, 0, 0));
    const auto count = int32_t(::SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
    if (selected < 0 || count <= 0)
        return;
    for (int32_t i = 0; i < count; ++i) {
        wchar_t text[kTabTextChars] = {};
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = text;
        item.cchTextMax = kTabTextChars;
        ::SendMessageW(tabs, TCM_GETITEMW, WPARAM(i), reinterpret_cast<LPARAM>(&item));
        ValueLine(CleanText(text), i == selected ? L"true" : L"false");
    }
}

DialogWithLog::LogWriter& DialogWithLog::GetLogWriter(int id)
{
    return m_writers.try_emplace(id, m_dialog).first->second;
}

std::wstring DialogWithLog::GetLogText(int32_t id)
{
    const auto found = m_writers.find(id);
    return found == m_writers.end() ? std::wstring() : found->second.GetText();
}

std::wstring DialogWithLog::BuildLogText()
{
    m_writers.clear();
    WriteLog();
    return m_writers.empty() ? std::wstring() : m_writers.begin()->second.GetText();
}
