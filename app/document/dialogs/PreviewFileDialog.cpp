/*
 * Decides what the preview area of the classic file dialog holds, and supplies the helpers the
 * header declares for other callers. OnSelectionChanged and OnPreviewSwitch store the new state
 * and both end in RefreshPreview, which skips the work when nothing changed and otherwise has
 * LoadFilePreview fill the bitmap and name its kind. The preview switch is read from the
 * preferences on construction and written back on destruction. Message boxes go through one
 * process-wide log record, so an unattended run gets the default answers instead of windows.
 */
#include "document/dialogs/PreviewFileDialog.h"

#include <cmath>
#include <cstring>
#include <cwctype>

#include "model/scene/core/IPreferences.h"
#include "model/scene/parts/Part.h"
#include "model/scene/core/PropertyCollection.h"
#include "platform/mfc/CDialog.h"

namespace {

// Built on first use, so no initialisation order matters. Until SetUnattendedMessageLog is called,
// `active` is false and messages appear as boxes.
UnattendedMessageLog& MessageLog()
{
    static UnattendedMessageLog log;
    return log;
}

std::wstring Lower(std::wstring text)
{
    for (wchar_t& c : text)
        c = wchar_t(std::towlower(c));
    return text;
}

// An empty `end` matches nothing. Without that test an extension that came out empty would match
// every path.
bool EndsWithNoCase(const std::wstring& text, const std::wstring& end)
{
    return !end.empty() && text.size() >= end.size() && Lower(text.substr(text.size() - end.size())) == Lower(end);
}

constexpr const wchar_t* kViewMode = L"View_Mode";
constexpr const wchar_t* kPreviewFlag = L"preview_flag";

uint32_t Le32(const uint8_t* p)
{
    // Each byte is widened to unsigned before the shift, so a top byte of 0x80 or more does not
    // run into a sign bit. The bytes 28 00 00 00 (hex) give 40.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

} // namespace

bool DibHeaderSize(const std::vector<uint8_t>& bytes, int& width, int& height)
{
    if (bytes.size() < 4)
        return false;
    const uint32_t headerSize = Le32(bytes.data());
    if (headerSize == 40 && bytes.size() >= 40) {
        // biWidth and biHeight, signed 32-bit; a negative height is a top-down bitmap.
        width = int32_t(Le32(bytes.data() + 4));
        height = std::abs(int32_t(Le32(bytes.data() + 8)));
        return width > 0 && height > 0;
    }
    // The short header is little-endian too: the width bytes 2C 01 (hex) give 0x012C, which is
    // 300.
    if (headerSize == 12 && bytes.size() >= 12) {
        // bcWidth and bcHeight, 16-bit.
        width = int(bytes[4] | bytes[5] << 8);
        height = int(bytes[6] | bytes[7] << 8);
        return width > 0 && height > 0;
    }
    return false;
}

CFileDialogCorvanWithPreview::CFileDialogCorvanWithPreview(BOOL openDialog, DWORD flags, CWnd* parent)
    : CFileDialogPreviewBase(openDialog,
                             flags | OFN_HIDEREADONLY | OFN_ENABLESIZING | (openDialog ? OFN_ALLOWMULTISELECT : 0),
                             parent, false)
{
    m_previewOn = CorvanCore::GetPreference<bool>(kViewMode, kPreviewFlag, true);
}

CFileDialogCorvanWithPreview::~CFileDialogCorvanWithPreview()
{
    if (CorvanCore::IPreferences* preferences = CorvanCore::IPreferences::GetInstance())
        preferences->SetValue(kViewMode, kPreviewFlag, CorvanCore::PreferenceValue(m_previewOn));
}

void CFileDialogCorvanWithPreview::OnSelectionChanged(const std::vector<std::wstring>& selected,
                                                      const std::wstring& folder)
{
    m_selected = selected;
    m_folder = folder;
    // Several files turn the switch itself off, not just the picture. It stays off when the
    // selection shrinks to one file again, until OnPreviewSwitch sets it, and the destructor
    // stores whatever value it then has.
    if (selected.size() > 1) {
        m_previewOn = false;
        m_control1002Enabled = false;
    } else {
        m_control1002Enabled = true;
    }
    RefreshPreview();
}

void CFileDialogCorvanWithPreview::OnPreviewSwitch(bool on)
{
    m_previewOn = on;
    RefreshPreview();
}

void CFileDialogCorvanWithPreview::RefreshPreview()
{
    // Only a single selected file is a candidate. None, several, or a path ending in a separator,
    // which is a folder, leave it empty.
    std::wstring candidate = m_selected.size() == 1 ? m_selected.front() : std::wstring();
    if (!candidate.empty() && (candidate.back() == L'\\' || candidate.back() == L'/'))
        candidate.clear();
    // m_refreshedOnce forces the first run: the initial members (no path, switch off) would
    // otherwise equal an empty selection with the switch off, and UpdatePreview would never be
    // called for it.
    if (m_refreshedOnce && Lower(candidate) == Lower(m_lastPath) && m_previewOn == m_lastShownSwitch)
        return;
    UpdatePreview(m_previewOn ? candidate : std::wstring());
    m_previewShown = !candidate.empty() && m_previewOn;
    // The candidate is remembered even while the switch is off. Turning it on still refreshes,
    // because the switch is compared as well.
    m_lastPath = candidate;
    m_lastShownSwitch = m_previewOn;
    m_refreshedOnce = true;
}

int LoadFilePreview(const std::wstring& path, PreviewDib& bitmap, int size)
{
    // Cleared first, so a path of another kind never leaves the previous picture behind. For kind
    // 2 the bitmap stays empty.
    bitmap.Clear();
    CString projectExtension;
    projectExtension.LoadString(36780);
    // A picture that was drawn but could not be stored makes the call answer false. The IsEmpty
    // test still counts it as a preview, so a read-only folder does not hide it.
    if (EndsWithNoCase(path, L".stl"))
        return RenderStlPreviewCached(path, bitmap, StlPreviewCachePath(path), size, size, PreviewBackground{}) ||
                       !bitmap.IsEmpty()
                   ? 1
                   : 0;
    if (!path.empty() && EndsWithNoCase(path, static_cast<LPCWSTR>(projectExtension)))
        return 2;
    return 0;
}

void CFileDialogCorvanWithPreview::UpdatePreview(const std::wstring& path)
{
    m_previewKind = LoadFilePreview(path, m_bitmap, 100);
}

CFileDialogPreviewBase* CreatePreviewDialog(BOOL openDialog, DWORD flags)
{
    // The classic dialog adds the multi-selection flag in its own constructor; for the Vista one
    // it is added here. The object comes from `new` and is not kept.
    if (UseVistaFileDialogs())
        return new CFileDialogPreviewVista(openDialog, openDialog ? flags | OFN_ALLOWMULTISELECT : flags, nullptr);
    return new CFileDialogCorvanWithPreview(openDialog, flags);
}

namespace CorvanCore {

PlacementRestorer::~PlacementRestorer()
{
    Restore();
}

void PlacementRestorer::Save(Part* part)
{
    // The first placement saved for a part wins. If a part is saved, moved and saved again,
    // Restore still brings it back to where it stood before the move.
    if (part && !m_saved.count(part))
        m_saved.emplace(part, part->GetTransformation());
}

void PlacementRestorer::Restore()
{
    // The parts are held as plain pointers, so they must still exist here; call Forget before they
    // go. Clearing the map makes the destructor's later Restore do nothing.
    for (auto& [part, transform] : m_saved)
        part->SetTransformation(transform);
    m_saved.clear();
}

} // namespace CorvanCore

void SetUnattendedMessageLog(const UnattendedMessageLog& log)
{
    MessageLog() = log;
}

int MessageBoxOrLog(unsigned textId, unsigned style, int defaultAnswer)
{
    CString text;
    text.LoadString(textId);
    return MessageBoxOrLog(std::wstring(static_cast<LPCWSTR>(text)), style, defaultAnswer);
}

bool MessagesAreLogged()
{
    // Both are needed: an active record without a string to write to still shows boxes.
    return MessageLog().active && MessageLog().log;
}

int MessageBoxOrLog(const std::wstring& text, unsigned style, int defaultAnswer)
{
    // When logging, `style` has no effect; when a box is shown, `defaultAnswer` has none and the
    // user's button is returned.
    const UnattendedMessageLog& log = MessageLog();
    if (MessagesAreLogged()) {
        *log.log += text;
        *log.log += L"\n";
        return defaultAnswer;
    }
    return AfxMessageBox(text.c_str(), style);
}

std::wstring GetItemPropertyText(CorvanCore::IDataItem* item, const std::wstring& name)
{
    if (!item)
        return {};
    // The cast gives null both for a missing property and for one whose value is not a wide
    // string, so either yields an empty text.
    if (const auto* text = dynamic_cast<const CorvanCore::SimplePropertyValue<std::wstring>*>(item->GetProperty(name)))
        return text->GetValue();
    return {};
}

int RoundToInt(float value)
{
    return int(std::lround(value));
}
