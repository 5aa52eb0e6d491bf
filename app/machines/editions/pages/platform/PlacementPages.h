#pragma once
// The placement pages of the prepare-platform container: the duplicate page (copies of the
// selected parts on a grid, one undo step) and the pick-and-place page (the view's
// pick-and-place mode while the page is current).
#include <memory>

#include "machines/editions/pages/subpages/SubPageDialog.h"
#include "machines/editions/pages/subpages/SubPageTables.h"
#include "platform/mfc/AfxControls.h"

namespace Corvan::Editions {

inline constexpr int kDuplicateCopiesEdit = 5540, kDuplicateSelectButton = 5541, kDuplicatePartList = 5546;
// The view's commands the pages send through the main window.
inline constexpr unsigned kSelectModeCommand = 32847, kPickAndPlaceCommand = 32848;

inline constexpr int kAddPartList = 5542, kAddPartAddButton = 5543, kAddPartUnloadButton = 5544,
                     kAddPartSelectButton = 5545;

// A part from the list, the import, the unload of the selected parts and the selection mode;
// the buttons act at once.
class CDlgSubAddPart final : public SubPageDialog {
public:
    CDlgSubAddPart(unsigned dialogTemplate, CWnd& container, bool jewelleryLine)
        : SubPageDialog(dialogTemplate, container), m_jewelleryLine(jewelleryLine),
          m_parts(*this, kAddPartList, jewelleryLine, true)
    {
    }
    void Apply() override {}
    void Close() override;

protected:
    BOOL OnInitDialog() override;
    void OnEnter() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void AddParts();
    void UnloadParts();
    bool m_jewelleryLine;
    PagePartList m_parts;
};

class CDlgSubDuplicate final : public SubPageDialog {
public:
    CDlgSubDuplicate(unsigned dialogTemplate, CWnd& container)
        : SubPageDialog(dialogTemplate, container), m_parts(*this, kDuplicatePartList, false, false)
    {
    }
    void Apply() override;
    void Close() override;

protected:
    BOOL OnInitDialog() override;
    void OnEnter() override;
    void OnLeave() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    PagePartList m_parts;
};

class CDlgSubPickAndPlace final : public SubPageDialog {
public:
    CDlgSubPickAndPlace(unsigned dialogTemplate, CWnd& container) : SubPageDialog(dialogTemplate, container) {}
    void Apply() override {}
    void Show(bool visible) override;

    // Set while the page is current: the view starts the mode again when it is rebuilt.
    static bool PageActive();
    // The Kyvern edition's pick-and-place page sets it the same way.
    static void SetPageActive(bool active);

protected:
    void OnEnter() override;
    void OnLeave() override;
};

// The page of an entry this library builds, placed over the placeholder; null for the
// entries it does not build.
std::unique_ptr<ISubPagePreparePlatform> MakeEditionPage(const SubPageEntry& entry, CWnd& container,
    const RECT& placeholder, const EditionFacts& facts);

} // namespace Corvan::Editions
