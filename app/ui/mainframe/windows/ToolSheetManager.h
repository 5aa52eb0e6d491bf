#pragma once
// The one owner of the main frame's tool pages and tool boxes. A page is made on first
// demand from its tool-sheet name (through the factory its module registered at start-up;
// a name whose module registered none yields null), kept under its kind, and lives until
// the pages are destroyed (each switch of mode); boxes are made hidden on the right and live
// as long as the manager. It moves pages between boxes, shows, hides and activates them,
// toggles them by their commands (38260-38309, the support parameters' 38405-38419), fills a
// box from a tool-box record of the profile, and answers the docking windows' callbacks.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ui/controlkit/docking/CDockToolBox.h"
#include "ui/guiframework/IToolsheetManager.h"

class CCmdUI;
class CFrameWnd;

// The support parameters' pages, kept by the support editing's own manager by kind (1-14);
// it makes a page on first demand.
class ISupportParameterPages {
public:
    virtual ~ISupportParameterPages() = default;
    virtual CDockToolPage* GetPage(int32_t kind, bool create) = 0;
    virtual void ReleasePages() = 0;
    // Whether the page of the kind is to be shown.
    virtual void SetVisible(int32_t kind, bool visible) = 0;
    // The pages shown again as the user had left them, once the tool boxes are laid out.
    virtual void RestoreVisibility() {}
};

class CToolSheetManager : public IToolsheetManager {
public:
    // The page kinds, in the order their names are compared.
    enum Kind : int {
        View, Section, MultiSection, SupportViewMode, ViewHoldrex, Grid, Slices, FixAutomatic, FixBasic, FixHole,
        FixTriangle, FixShells, FixOverlaps, FixPoint, PartList, PartInfo, PartFixInfo, PartOrdrixInfo,
        MeasureAllInOne, PartTags, MeasureDistance, MeasureRadius, MeasureAngle, MeasureInfo, MeasureReal,
        MeasureReport, MeasureAnnotation, Textures, Drawing, Attachments, HoldrexFixtures, HoldrexBeams,
        HoldrexBaseplates, SupportSurfaceInfo, SupportSurfaceList, PartingPlanes, MouldFeatures, Draft,
        MultiPlatform, Assemblies, CompanyLogo, KindCount
    };
    using PageFactory = std::function<CDockToolPage*()>;

    static constexpr UINT kFirstSheetCommand = 38260, kLastSheetCommand = 38309;
    static constexpr UINT kFirstSupportCommand = 38405, kLastSupportCommand = 38419;
    // The part list's bulk actions (select all, invert, hide unselected, random colours, show
    // all), which the document's Edit commands hand to the tool sheets.
    static constexpr UINT kFirstPartListCommand = 38314, kLastPartListCommand = 38318;
    static constexpr UINT kBoxTemplate = 139;
    // Tool boxes dock on the right.
    static constexpr DWORD kBoxStyle = 0x4100;
    // The narrowest the view is left by a box that opens a column of its own (counted as wide
    // as the widest docked box, and at least the box minimum); past it the box stacks.
    static constexpr LONG kMinimumViewWidth = 240, kMinimumBoxWidth = 160;

    explicit CToolSheetManager(CFrameWnd* frame);
    ~CToolSheetManager() override;
    CToolSheetManager(const CToolSheetManager&) = delete;
    CToolSheetManager& operator=(const CToolSheetManager&) = delete;

    // The module of a page kind registers how its page is made (null: none).
    static void RegisterPageFactory(Kind kind, PageFactory factory);
    // Why a page kind's command cannot be used now, a sentence for the status bar and the
    // tooltip (empty: it can); a refused command is greyed and does nothing.
    using PageRefusal = std::function<std::wstring()>;
    static void RegisterPageRefusal(Kind kind, PageRefusal refusal);
    // Not owned; null: none.
    static void SetSupportParameterPages(ISupportParameterPages* pages);
    static const wchar_t* GetSheetName(Kind kind);
    // The language library's label of a command, without its mnemonic marks, whichever
    // edition registers the command; empty when it has none.
    static std::wstring GetCommandLabel(UINT command);
    // What a sheet's box reads: its command's caption where the edition registers the name,
    // else the language library's label of the id, else the name itself (an untitled box
    // would be taken for any other untitled one).
    static std::wstring GetSheetCaption(const std::wstring& name, UINT command);
    // What a page's tab reads: its command's caption where the edition registers the name,
    // else the language library's label of the command that shows the page; empty when
    // neither has words for it.
    static std::wstring GetPageTitle(const std::wstring& name);

    // IToolsheetManager
    void RegisterPage(CDockToolPage* page) override;
    void UpdateMinMaxStates() override;
    CDockToolBox* GetFreeToolBox() override;
    void RefreshToolBox(CDockToolBox* box) override;
    void MovePageToToolBox(CDockToolPage* page, CDockToolBox* target) override;
    bool SetHelpFile(const std::wstring& path) override;
    // German and Japanese runs open the help file at its start; others ask the help
    // wrapper for the control's pop-up or the context's topic.
    int ShowContextHelp(const HELPINFO* info) override;
    std::vector<CDockToolBox*> ListToolBoxes() const override { return m_boxes; }
    std::wstring GetSheetNameOfPage(const CDockToolPage* page) const override;

    CDockToolPage* CreateToolPageByName(const std::wstring& name, bool lookUpOnly);
    CDockToolPage* GetToolPageByCommand(UINT command) const;
    CDockToolPage* GetPage(Kind kind) const { return m_pages[kind]; }
    CDockToolBox* CreateToolBox(const std::wstring& title, UINT id);
    CDockToolBox* FindToolBoxByTitle(const std::wstring& title) const;
    void ShowToolPage(CDockToolPage* page);
    void HideToolPage(CDockToolPage* page);
    void SetToolPageVisible(bool show, CDockToolPage* page, bool activate);
    void ActivateToolPageByName(const std::wstring& name);
    void SetToolBoxesActive(bool active);
    void RemoveAllToolPages();
    void DestroyToolPages(bool destroyBoxes);
    // One box's pages from a profile record: names in tab order, one visible flag a name.
    void PopulateToolBox(const std::vector<bool>& visible, CDockToolBox* box, const std::vector<std::wstring>& names,
                         int activeIndex);
    void ToggleToolPageCommand(UINT command);
    // The command to the part list page; false when no box holds the page (the layout
    // changes only by the person's own commands).
    bool SendPartListCommand(UINT command) const;
    void ToggleSupportParameterPageCommand(UINT command);
    // Both ranges: enabled when the page has a window and is available, ticked when shown.
    void UpdateToolPageCommand(CCmdUI* ui) const;
    // Every page with a window that shows lengths reads the user unit again.
    void RefreshToolPagesForUnits();
    // The frame's tear-off answer becomes the tab-drag switch of the boxes and the toolbar
    // host; each box is laid out again and its shown page lays its gradient again.
    void ApplyTabDragSetting();
    // After the frame took a dock state, which knows the boxes but not their pages: a box
    // the state showed without a tab left is hidden again, the others are laid out anew; a
    // box the state hid stays hidden.
    void RestoreToolPages();

    const std::vector<CDockToolBox*>& GetToolBoxes() const { return m_boxes; }
    // A box made while the program ran (no layout's record asked for it) belongs to the
    // GUI mode it was made in; a layout box, to every mode.
    bool BelongsToMode(const CDockToolBox* box, const std::wstring& mode) const;
    const std::vector<CDockToolPage*>& GetRegisteredPages() const { return m_registered; }

    // Its box visible and the page one of the box's tabs.
    bool IsShown(const CDockToolPage* page) const;
    // Shown, the box's selected tab and its window shown: what the person sees, and what the
    // page's command toggles and ticks.
    bool IsInSight(const CDockToolPage* page) const;
    // A measuring page that stopped showing since the last call (the page or its box closed,
    // another tab brought over it) ends the measuring mode it had started, unless a shown
    // measuring page runs the same mode. The frame asks when it is idle.
    void EndModesOfHiddenMeasuringPages();

private:
    bool FrameAllowsTearOff() const;
    void HideEmptyBox(CDockToolBox* box);
    void DockInTheColumn(CDockToolBox* box);
    // Whether a column of its own for the box would leave the view below its minimum width.
    bool LeavesTheViewTooNarrow(CDockToolBox* box) const;
    void OpenBoxesFoldedForClosedOnes();

    CDockToolPage* m_pages[KindCount] = {};
    std::vector<CDockToolBox*> m_boxes;
    std::map<const CDockToolBox*, std::wstring> m_madeInMode;
    // The boxes each box stacked in a full column folded to make room for it.
    std::map<const CDockToolBox*, std::vector<CDockToolBox*>> m_foldedFor;
    std::vector<CDockToolPage*> m_registered;
    // The measuring pages shown at the last look; compared only, never reached through.
    std::vector<const CDockToolPage*> m_measuringShown;
    CFrameWnd* m_frame;
};
