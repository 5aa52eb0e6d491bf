#pragma once
// While a step needs the person's whole attention on the view (a wizard page that turns the
// scene, say), the docked tool boxes are greyed where they stand, open or folded as the
// person left them, and the active view's scene tabs with them; the lock's end gives each
// back as it was. A box stays as it is
// while one of its tabs is a free sheet: one named in the list, or under one of its names
// ("View.Toolsheet.View" frees "View.Toolsheet.View.Section"). Boxes and strips closed
// meanwhile are left alone.
#include <string>
#include <vector>

#include "platform/win/Types.h"

class ToolSheetLock {
public:
    explicit ToolSheetLock(const std::vector<std::wstring>& freeSheets = {});
    static bool IsFreeSheet(const std::wstring& name, const std::vector<std::wstring>& freeSheets);
    ~ToolSheetLock();
    ToolSheetLock(const ToolSheetLock&) = delete;
    ToolSheetLock& operator=(const ToolSheetLock&) = delete;

    // The boxes the lock greyed.
    size_t GetLockedCount() const { return m_boxes.size(); }

private:
    struct Held {
        HWND window = nullptr;
        bool enabled = true;
    };
    std::vector<Held> m_boxes;
    Held m_tabs;
};
