#pragma once
// Rows whose text is typed in the page's edit box: file names and a folder, each also
// chosen through a dialog behind a small button at the row's right end, and a plain text of
// one or several lines. The text of the edit box is the row's value; a file row keeps its
// names beside it and the two are rebuilt from each other so that they never disagree.
#include <string>
#include <vector>

#include "dyndialog/topics/MControlChoosers.h"
#include "dyndialog/topics/MControlTrackWnd.h"

namespace MControls {

class HVN_DYNDIALOG_API MControlTrackWndFileEdit : public MControlTrackWndEdit<CString> {
public:
    MControlTrackWndFileEdit(MTopicPageBase* page, bool open, bool multiple);
    MControlTrackWndFileEdit(const MControlTrackWndFileEdit&) = default;
    MControlTrackWndFileEdit& operator=(const MControlTrackWndFileEdit&) = default;
    ~MControlTrackWndFileEdit() override = default;

    void SetFilter(const CString& filter) { m_dialog.filter = filter; }
    void SetDefaultExtension(const CString& extension) { m_dialog.defaultExtension = extension; }
    void SetInitialDirectory(const CString& folder) { m_dialog.initialDirectory = folder; }
    // 0 while the only name is empty.
    int GetNumberOfFileNames() const;
    // Empty text for an index past the names.
    CString GetFileName(int index) const;
    // Replaces an existing name (an index past the names is ignored) and the text with it.
    void SetFileName(const CString& name, int index);
    // Every name quoted on a line of its own becomes the text, which is then read back as
    // names: a single-name row thus holds the whole text as its one name.
    void SetFileNames(const std::vector<std::wstring>& names);

    void Draw(CDC& dc, const MDrawInfo& info) const override;
    int GetMinHeight() const override;
    // A press on the button opens the dialog (true whatever its outcome), else the box.
    bool StartTracking(UINT message, CPoint point) override;
    void StopTracking() override;
    void OnValueChanged(CString text) override;

    // The folder of the file chosen last by any file edit of the process.
    static CString mg_last_used_path;

protected:
    std::wstring _FilesToString() const;
    void _FilesToMValue();
    void _MValueToFiles();
    void _DrawSelector(CDC& dc, const MDrawInfo& info, const CRect& rect) const;
    void _CreateWindow() override;
    void _PositionWindow() override;

private:
    bool _OnDoDialog();
    CRect SelectorRect() const;

    std::vector<CString> m_names{CString()};
    FileDialogSettings m_dialog;
};

class HVN_DYNDIALOG_API MControlTrackWndPathEdit : public MControlTrackWndEdit<CString> {
public:
    MControlTrackWndPathEdit(MTopicPageBase* page, bool flag) : MControlTrackWndEdit(page), m_flag(flag) {}
    MControlTrackWndPathEdit(MTopicPageBase* page, const CString& path, bool flag)
        : MControlTrackWndEdit(page, path), m_flag(flag)
    {
    }
    MControlTrackWndPathEdit(const MControlTrackWndPathEdit&) = default;
    MControlTrackWndPathEdit& operator=(const MControlTrackWndPathEdit&) = default;

    void Draw(CDC& dc, const MDrawInfo& info) const override;
    // A press on the button opens the folder browser: false when nothing was chosen.
    bool StartTracking(UINT message, CPoint point) override;
    bool GetFlag() const { return m_flag; }

protected:
    void _DrawSelector(CDC& dc, const MDrawInfo& info, const CRect& rect) const;
    void _PositionWindow() override;

private:
    CRect SelectorRect() const;
    bool m_flag;
};

class HVN_DYNDIALOG_API MControlTrackWndString : public MControlTrackWndEdit<CString> {
public:
    MControlTrackWndString(MTopicPageBase* page, bool multiLine) : MControlTrackWndEdit(page), m_multiLine(multiLine) {}
    MControlTrackWndString(const MControlTrackWndString&) = default;
    MControlTrackWndString& operator=(const MControlTrackWndString&) = default;

    // Every character as it is: an ampersand marks nothing.
    void Draw(CDC& dc, const MDrawInfo& info) const override;
    int GetMinHeight() const override;
    // Line ends are LF in the value and CR LF only while the edit box shows them.
    void OnValueChanged(CString text) override;
    void StopTracking() override;

protected:
    void _CreateWindow() override;

private:
    bool m_multiLine;
};

} // namespace MControls
