#pragma once
// The placement pages of the prepare-platform container: the duplicate page (copies of the
// selected parts on a grid, one undo step) and the pick-and-place page (the view's
// pick-and-place mode while the page is current).
#include <memory>

#include "machines/editions/pages/SubPageDialog.h"
#include "machines/editions/pages/SubPageTables.h"

namespace Corvan::Editions {

inline constexpr int kDuplicateCopiesEdit = 5540, kDuplicateSelectButton = 5541;
// The view's commands the pages send through the main window.
inline constexpr unsigned kSelectModeCommand = 32847, kPickAndPlaceCommand = 32848;

class CDlgSubDuplicate final : public SubPageDialog {
public:
    CDlgSubDuplicate(unsigned dialogTemplate, CWnd& container) : SubPageDialog(dialogTemplate, container) {}
    void Apply() override;

protected:
    void OnEnter() override;
    void OnLeave() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};

class CDlgSubPickAndPlace final : public SubPageDialog {
public:
    CDlgSubPickAndPlace(unsigned dialogTemplate, CWnd& container) : SubPageDialog(dialogTemplate, container) {}
    void Apply() override {}
    void Show(bool visible) override;

    // Set while the page is current: the view starts the mode again when it is rebuilt.
    static bool PageActive();

protected:
    void OnEnter() override;
    void OnLeave() override;
};

// The page of an entry this library builds, placed over the placeholder; null for the
// entries it does not build.
std::unique_ptr<ISubPagePreparePlatform> MakeEditionPage(const SubPageEntry& entry, CWnd& container,
    const RECT& placeholder);

} // namespace Corvan::Editions
