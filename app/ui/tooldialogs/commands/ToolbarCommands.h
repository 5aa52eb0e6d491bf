#pragma once
// The toolbar visibility commands of the main frame: a command shows or hides the toolbar
// registered under its identifier; a conditional one also hides its toolbar as soon as its
// condition stops holding.
#include <functional>

class CCmdUI;

// The toolbar of one command as the frame's toolbar set gives it.
struct ToolbarVisibility {
    std::function<bool()> isVisible;
    std::function<void(bool)> show;
};

void ToggleToolbar(const ToolbarVisibility& toolbar);
// Enabled; checked while the toolbar is visible.
void UpdateToolbarCommand(CCmdUI& ui, const ToolbarVisibility& toolbar);
// Enabled while the condition holds; a visible toolbar whose condition fails is hidden.
void UpdateConditionalToolbarCommand(CCmdUI& ui, const ToolbarVisibility& toolbar, bool condition);

// The two conditions: the active data set holds a part; the database has added platforms.
bool ActiveDataSetHasParts();
bool HasAddedPlatforms();
