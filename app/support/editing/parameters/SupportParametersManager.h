#pragma once
// The one hub of the support parameter pages in the process: it makes the fourteen pages on
// the tool-sheet manager's first demand for their names and keeps them by number (the tool
// boxes own their windows, the tool-sheet manager the objects), remembers which of them the
// user had shown, knows the support being edited, owns the library of named parameter sets
// and carries out the pages' buttons on the current surface of that support.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "support/editing/parameters/SupportParameterSetStore.h"

class CDockToolBox;
class CDockToolPage;
class CToolPageSupportParameters;
class CToolPageSupportParametersType;
class CWnd;
class MSupport;
class MSupportSurface;
class CSupportParameterSubPage;

// Page numbers, 0 for a name outside the table.
enum SupportParameterPageId : int32_t {
    SupportPageNone = 0, SupportPageType, SupportPageBlock, SupportPageLine, SupportPageLineSpecial,
    SupportPagePoint, SupportPageWeb, SupportPageContour, SupportPageGusset, SupportPageCombi,
    SupportPageCommon, SupportPageAdvanced, SupportPageCones, SupportPagePostProcessing, SupportPageVolume,
    SupportPageCount
};

class CorvanSupportParametersManager : public ISupportTypeChoice {
public:
    // "... apply over hand edits?", "select exactly one surface", "reset?".
    static constexpr uint32_t kApplyOverEditsQuestion = 40641, kSaveNeedsOneSurface = 41408,
                              kResetQuestion = 41409;
    // The undo step of a change of a surface's parameters.
    static constexpr int32_t kParametersKind = 108;

    // The library of named sets is read from `libraryFile` at once. The new manager becomes
    // the process's one (GetSupportParametersManager) until it is destroyed.
    explicit CorvanSupportParametersManager(std::wstring libraryFile);
    ~CorvanSupportParametersManager() override;
    CorvanSupportParametersManager(const CorvanSupportParametersManager&) = delete;
    CorvanSupportParametersManager& operator=(const CorvanSupportParametersManager&) = delete;

    // The library's place under the user's configuration folder.
    static std::wstring DefaultLibraryFile();
    static const wchar_t* SheetName(int32_t number);

    // ---- page registry ----
    static int32_t PageIdFromSheetName(const std::wstring& name);
    CDockToolPage* GetOrCreatePage(const std::wstring& name);
    // What fills the grouped pages made from now on (none: they stay empty).
    void SetSubPageMaker(void (*maker)(CToolPageSupportParameters&)) { m_maker = maker; }
    CDockToolPage* FindPage(int32_t number) const;
    CToolPageSupportParametersType* GetTypePage() const;
    CDockToolBox* GetTypePageToolBox() const;
    // The first sub-page of the identifier over the grouped pages in number order.
    CSupportParameterSubPage* FindSubPage(int32_t identifier) const;
    virtual void ShowPage(int32_t number, bool show, bool activate);
    virtual CDockToolPage* GetActiveTypeBoxPage() const;
    virtual void DisableTypePage();
    // The remembered visibility of pages 2-9, 12, 13 and 14, in this order.
    void RestorePageVisibility();
    void SetPageVisible(int32_t number, bool visible) { m_visible[number] = visible; }
    bool IsPageVisible(int32_t number) const;
    // Every page's window goes and the map forgets them (their objects are the tool-sheet
    // manager's).
    void DestroyAllPages();
    // Page 10 never, 13 only when the current surface was a post-processing or structure
    // surface (types 13-16) when the page was made.
    bool IsPageOfferedInMenu(int32_t number);

    // ---- the support being edited ----
    // Null: the first selected part's support is taken again on demand.
    void SetCurrentSupport(MSupport* support) { m_support = support; }
    // The set support while a part of the active data set still carries it, else the first
    // selected part's; null without one.
    MSupport* GetCurrentSupport();
    MSupportSurface* GetCurrentSurface();
    // -1 without a current surface.
    int32_t CurrentSurfaceType();
    // The Type page's choice as it stands (0 without the page or a choice).
    int ChosenType() const;
    // The active data set has a machine whose parameters a reset takes.
    static bool HasMachineParameters();
    // Whether the machine of the active data set asks for the alternative button pair.
    static bool MachineUsesAlternativeApply();

    // ---- Type page relays ----
    void SetViewFromAbove(bool above);
    void RefreshTypePage();
    void RefreshPostProcessingPage();

    // ---- the pages' buttons ----
    // After the confirmation over a hand-edited structure (unless `withoutWarning`): one undo
    // step in which every page's values go into the current surface, which is built again.
    // Whether the step was made.
    bool ApplyParameters(bool withoutWarning = false);
    bool SaveParameterSet();
    bool LoadParameterSet();
    bool ResetParameters();

    SupportParameterSetStore& Store() { return *m_store; }
    // ISupportTypeChoice: the Type page's choice, 0 without the page.
    int GetSelectedType() override;

private:
    // The pages take the current surface's parameters (a copy of it while loading).
    void LoadPagesFrom(const SupportBuildParameters& set);

    std::map<int32_t, CDockToolPage*> m_pages;
    MSupport* m_support = nullptr;
    void (*m_maker)(CToolPageSupportParameters&) = nullptr;
    std::unique_ptr<SupportParameterSetStore> m_store;
    std::map<int32_t, bool> m_visible;
};

// The process's manager; null before it is made and after it went.
CorvanSupportParametersManager* GetSupportParametersManager();
