#pragma once
// Rows whose value is chosen in a standard dialog: files (open or save dialog), a folder
// (the shell's folder browser) and a font with its colour (the font dialog). A click
// released on the row or Space opens the dialog; a confirmed choice is stored, the owner
// told and the row repainted; a cancelled one changes nothing and tells nothing.
#include <vector>

#include "dyndialog/topics/MControl.h"
#include "platform/win/LogFont.h"

namespace MControls {

// The dialogs behind the file and folder rows, shared by the rows that only choose and the
// ones that are also typed in (each kind keeps its own last folder and preselection).
struct FileDialogSettings {
    bool open = true;
    bool multiple = false;
    CString filter;
    CString defaultExtension; // the save dialog's only
    CString initialDirectory; // taken as the last used folder when it exists
};
// The dialog titled by the row's label, starting at `names[0]`. False when it is not
// confirmed (nothing changed); else `names` holds the chosen ones (one empty name when none)
// and `lastUsedPath` the first one's folder.
bool RunFileDialog(const MControl& row, const FileDialogSettings& settings, std::vector<CString>& names,
                   CString& lastUsedPath);
// The shell's folder browser owned by `owner`, titled and starting at `start` when they are
// not empty. False when nothing with a file-system path was chosen; else `chosen` holds it.
// The one browser of the program: the pages and commands above use it too.
HVN_DYNDIALOG_API bool BrowseForFolder(HWND owner, const CString& title, const CString& start, CString& chosen);
// The same over the page's disabled owner, owned by the main window, starting at `start`
// (kept in `preselect` while it runs).
bool BrowseForFolder(MTopicPageBase* page, const CString& title, const CString& start, CString& preselect,
                     CString& chosen);

class HVN_DYNDIALOG_API MControlFileSelection : public MControl {
public:
    MControlFileSelection(MTopicPageBase* page, bool open, bool multiple);
    MControlFileSelection(const MControlFileSelection&) = default;
    MControlFileSelection& operator=(const MControlFileSelection&) = default;
    ~MControlFileSelection() override = default;

    void Draw(CDC& dc, const MDrawInfo& info) const override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    bool OnSpaceKey() override;

    void SetFilter(const CString& filter) { m_dialog.filter = filter; }
    void SetDefaultExtension(const CString& extension) { m_dialog.defaultExtension = extension; }
    void SetInitialDirectory(const CString& folder) { m_dialog.initialDirectory = folder; }
    // Replaces an existing entry and repaints; an index past the names is ignored.
    void SetFileName(const CString& name, int index);
    // Empty text for an index past the names.
    CString GetFileName(int index) const;
    // 0 while the only name is empty.
    int GetNumberOfFileNames() const;
    // Replaces every name; none leaves one empty name.
    void SetFileNames(const std::vector<CString>& names);

    // The folder of the file chosen last by any file row of the process: where the next
    // dialog starts.
    static CString mg_last_used_path;

protected:
    bool _OnDoDialog();

private:
    std::vector<CString> m_names{CString()};
    FileDialogSettings m_dialog;
};

class HVN_DYNDIALOG_API MControlPathSelection : public MControl {
public:
    MControlPathSelection(MTopicPageBase* page, bool flag) : MControl(page), m_flag(flag) {}
    MControlPathSelection(const MControlPathSelection&) = default;
    MControlPathSelection& operator=(const MControlPathSelection&) = default;
    ~MControlPathSelection() override = default;

    void Draw(CDC& dc, const MDrawInfo& info) const override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    // The folder browser, starting at the current folder; false when nothing was chosen.
    bool OnSpaceKey() override;
    const CString& GetPathName() const { return m_path; }
    void SetPathName(const CString& path);
    bool GetFlag() const { return m_flag; }

private:
    CString m_path;
    bool m_flag;
};

class HVN_DYNDIALOG_API MControlFont : public MControl {
public:
    // The font starts zeroed (the system's default face at its default size).
    MControlFont(MTopicPageBase* page, bool effects) : MControl(page), m_effects(effects) {}
    MControlFont(const MControlFont&) = default;
    MControlFont& operator=(const MControlFont&) = default;

    void Draw(CDC& dc, const MDrawInfo& info) const override;
    // As tall as the face name in the font.
    int GetMinHeight() const override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    bool OnSpaceKey() override;
    void SetLOGFONT(const LOGFONTW& font) { m_font = font; }
    const LOGFONTW& GetLOGFONT() const { return m_font; }
    void SetColor(COLORREF colour) { m_colour = colour; }
    COLORREF GetColor() const { return m_colour; }

private:
    LOGFONTW m_font{};
    COLORREF m_colour = 0;
    bool m_effects;
};

} // namespace MControls
