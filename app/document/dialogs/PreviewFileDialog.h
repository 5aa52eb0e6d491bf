#pragma once
// The classic (pre-Vista) preview file dialog, and small helpers of the same unit that
// other subsystems call: the placement restorer, the message
// box of unattended runs, property texts and rounding.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "document/dialogs/FileDialogs.h"
#include "document/dialogs/StlPreview.h"
#include "kernel/geometry/transforms/MMTransform.h"
#include "model/scene/items/ItemInterfaces.h"

namespace CorvanCore {
class Part;
class IDataItem;
} // namespace CorvanCore

// Width and height from a device-independent bitmap's header, the 40-byte form or the
// older 12-byte one (16-bit fields), read field by field; false for anything else or a
// block too short.
bool DibHeaderSize(const std::vector<uint8_t>& header, int& width, int& height);

class CFileDialogCorvanWithPreview : public CFileDialogPreviewBase {
public:
    CFileDialogCorvanWithPreview(BOOL openDialog, DWORD flags, CWnd* parent = nullptr);
    ~CFileDialogCorvanWithPreview() override;

    // The selection or folder changed: several files switch the preview off.
    void OnSelectionChanged(const std::vector<std::wstring>& selected, const std::wstring& folder);
    // Check box 7022.
    void OnPreviewSwitch(bool on);
    // Runs the refresh: updates the preview when the candidate or the switch changed.
    void RefreshPreview();

    bool IsPreviewOn() const { return m_previewOn; }
    bool IsPreviewShown() const { return m_previewShown; }
    bool IsMultiSelectControlEnabled() const { return m_control1002Enabled; }
    const PreviewDib& GetBitmap() const { return m_bitmap; }
    // What the preview area holds: 0 nothing, 1 an STL bitmap, 2 a project preview.
    int GetPreviewKind() const { return m_previewKind; }
    const std::wstring& GetLastPreviewedPath() const { return m_lastPath; }
    const std::wstring& GetRememberedFolder() const { return m_folder; }

private:
    void UpdatePreview(const std::wstring& path);

    PreviewDib m_bitmap;
    bool m_previewOn = true;
    bool m_lastShownSwitch = false;
    bool m_previewShown = false;
    bool m_control1002Enabled = true;
    bool m_refreshedOnce = false;
    int m_previewKind = 0;
    std::vector<std::wstring> m_selected;
    std::wstring m_lastPath;
    std::wstring m_folder;
};

namespace CorvanCore {
// Saves parts' placements and writes them back when ended (or cleared).
class PlacementRestorer {
public:
    ~PlacementRestorer();
    void Save(Part* part);
    bool Holds(const Part* part) const { return m_saved.count(const_cast<Part*>(part)) != 0; }
    void Restore();
    void Forget() { m_saved.clear(); }

private:
    std::map<Part*, MMTransformMatrix> m_saved;
};
} // namespace CorvanCore

// While the platform-export test runs without user interface the text goes to its log and
// the default answer is returned; else a message box.
struct UnattendedMessageLog {
    bool active = false;
    std::wstring* log = nullptr;
};
void SetUnattendedMessageLog(const UnattendedMessageLog& log);
int MessageBoxOrLog(unsigned textId, unsigned style, int defaultAnswer);
// The same for a text made by the caller (one that names a file, say).
int MessageBoxOrLog(const std::wstring& text, unsigned style, int defaultAnswer);
// Whether messages go to the test's log: dialogs of their own must not open either.
bool MessagesAreLogged();

// The text value of an item's named property; empty when it has none.
std::wstring GetItemPropertyText(CorvanCore::IDataItem* item, const std::wstring& name);
// Rounds halves away from zero.
int RoundToInt(float value);
