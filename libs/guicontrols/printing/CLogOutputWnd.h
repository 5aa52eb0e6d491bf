#pragma once
// The on-screen end of logging: an owner-drawn list box showing the last 200 entries of a
// log manager, with optional time, plug-in and level columns, colours by level, and a
// right-click menu to copy, clear, save and switch columns. One entry takes one or more
// consecutive list items, since an item cannot be taller than 255 pixels.
// Entries logged on another thread than the list box's are queued and handed to the
// window's thread by a posted message, so the list box is only ever touched on its thread.
#include <list>
#include <mutex>
#include <string>
#include <vector>

#include "base/logging/ILogWnd.h"
#include "guicontrols/GuiControlsExport.h"
#include "platform/mfc/AfxControls.h"

class MLogManager;
class MLogPlugIn;

class HVN_GUI_API CLogOutputWnd : public CListBox, public ILogWnd {
public:
    enum : LONG { SHOW_TIME = 1, SHOW_PLUGIN = 2, SHOW_LEVEL = 4 };
    enum : UINT {
        ID_COPY = 10000,
        ID_COPY_ALL,
        ID_CLEAR,
        ID_SAVE_AS,
        ID_TOGGLE_TIME,
        ID_TOGGLE_PLUGIN,
        ID_TOGGLE_LEVEL,
        ID_OPTIONS,
        ID_TEST
    };
    static constexpr unsigned DisplayLimit = 200;

    struct TLogEntry {
        std::wstring plugInId;
        LONG level = 0;
        unsigned lines = 1;
        unsigned items = 1;
        std::wstring text;
        wchar_t time[10] = {};
    };
    using Entries = std::list<TLogEntry>;

    CLogOutputWnd(MLogManager* manager, MLogPlugIn* plugIn);
    ~CLogOutputWnd() override;
    CLogOutputWnd(const CLogOutputWnd&) = delete;
    CLogOutputWnd& operator=(const CLogOutputWnd&) = delete;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void CreateList();
    void UpdateContent();
    void SetEnabledMenu(bool on) { m_menuEnabled = on; }
    // The menu's entry that writes a line of each level, for those who test the log.
    void SetOffersTestLines(bool on) { m_offersTestLines = on; }
    bool GetEnabledMenu() const { return m_menuEnabled; }
    // Forgets a manager that went before the window, so that the window does not call it.
    void DetachManager() { m_manager = nullptr; }

    LONG GetShow() const override;
    void SetShow(LONG flags) override;
    DWORD AddLog(const MLogPlugIn& plugIn, LONG level, const wchar_t* text) override;
    void ClearAll() override;

    void MeasureItem(LPMEASUREITEMSTRUCT mis) override;
    void DrawItem(LPDRAWITEMSTRUCT dis) override;
    bool _FindLBItem(Entries::const_iterator& entry, unsigned& firstLine, unsigned& lineCount, unsigned item) const;

    // The name and the text colour of a level (the first set bit of 8, 4, 2, 1 decides).
    static const wchar_t* LevelName(LONG level);
    static COLORREF LevelColour(LONG level);

    const Entries& GetEntries() const { return m_entries; }
    int GetLineHeight() const { return m_lineHeight; }
    int GetLinesPerItem() const { return m_linesPerItem; }

protected:
    void _MakeString(std::wstring& out, unsigned first, unsigned last) const;
    void _SendToClipboard(const std::wstring& text) const;
    void _SaveAs();
    // Writes the text of all entries to a file; false when it cannot be written.
    bool _SaveTo(const std::wstring& path) const;
    void _InitFont();
    void _CreateList();
    // Line height and lines per item together (tests and font measuring).
    void _SetLineHeight(int height);
    void _RunCommand(UINT id);

    void OnRButtonUp(UINT flags, CPoint point);
    // Shift+F10 or the menu key: the same menu, at the selected entry.
    void OnContextMenu(CWnd* window, CPoint point);
    // The menu at a point of the screen.
    void _TrackMenu(CPoint screen);
    LRESULT OnQueuedEntries(WPARAM, LPARAM);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    DECLARE_MESSAGE_MAP()

private:
    bool _OnWindowThread() const;
    void _Append(TLogEntry entry);
    void _Redraw();

    Entries m_entries;
    int m_lineHeight = 0;
    int m_linesPerItem = 0;
    int m_widest = 0;
    int m_timeWidth = 50;
    int m_plugInWidth = 50;
    int m_levelWidth = 50;
    MLogManager* m_manager;
    [[maybe_unused]] MLogPlugIn* m_plugIn;
    bool m_menuEnabled = true;
    bool m_offersTestLines = true;
    HFONT m_font = nullptr;
    // The show flags as the manager last gave them (it asks the window while one is open,
    // so the window cannot ask the manager back).
    LONG m_show = 7;
    DWORD m_thread;
    mutable std::mutex m_queueLock;
    std::vector<TLogEntry> m_queue;
    bool m_posted = false;
};
