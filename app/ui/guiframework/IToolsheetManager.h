#pragma once
// What the docking tool boxes and their pages ask of the one object that owns them all (the
// main frame's tool-sheet manager): pages register as they are made, a tab dropped outside
// every box asks for a free box, pages move between boxes, and the dialogs set the help
// file they use. The manager that exists is reached through GetInstance; none: null.
#include <string>
#include <vector>

class CDockToolBox;
class CDockToolPage;
struct HELPINFO;

class IToolsheetManager {
public:
    IToolsheetManager() = default;
    IToolsheetManager(const IToolsheetManager&) = default;
    IToolsheetManager& operator=(const IToolsheetManager&) = default;
    virtual ~IToolsheetManager() = default;

    static IToolsheetManager* GetInstance() { return mp_this; }

    virtual void RegisterPage(CDockToolPage* page) = 0;
    virtual void UpdateMinMaxStates() = 0;
    virtual CDockToolBox* GetFreeToolBox() = 0;
    virtual void RefreshToolBox(CDockToolBox* box) = 0;
    virtual void MovePageToToolBox(CDockToolPage* page, CDockToolBox* target) = 0;
    // True when the path differs from the application's help file, which then becomes it.
    virtual bool SetHelpFile(const std::wstring& path) = 0;
    // The context help a dialog was asked for (F1 or its help button); TRUE when shown.
    virtual int ShowContextHelp(const HELPINFO* info) = 0;
    // Every tool box the manager owns, docked or not; a manager without boxes: none.
    virtual std::vector<CDockToolBox*> ListToolBoxes() const { return {}; }
    // The tool-sheet name a page was made under ("View.Toolsheet.Part.List"); empty for a
    // page the manager does not know.
    virtual std::wstring GetSheetNameOfPage(const CDockToolPage*) const { return {}; }

protected:
    static inline IToolsheetManager* mp_this = nullptr;
};
