#pragma once
// What a person sees of a dialog on the screen tests' X server: which of its controls another
// window covers and which draw nothing, as the dialog table and the start-up windows' checks
// judge them.
#include <string>
#include <vector>

#include "platform/win/Geometry.h"
#include "platform/win/Types.h"

namespace app_screen {

// Whether the pixels show nothing but one colour: under a few differ from the most common one
// (the background) by more than the gradients' banding.
bool OnlyBackground(const std::vector<unsigned long>& pixels);
std::wstring ClassOf(HWND w);
std::wstring TextOf(HWND w);
// The program's top-level windows, and all windows below one, in the order the platform
// lists them.
std::vector<HWND> TopWindows();
std::vector<HWND> ChildrenOf(HWND window);
// Every control a dialog shows, its own and its pages', but the group boxes and drop
// containers (they lie behind what they hold) and the pages themselves.
std::vector<HWND> ShownControlsDeep(HWND dialog);
// "class 'text' id", for messages.
std::string NameOf(HWND w);
// The controls of a shown dialog (or a tool page in its box) another window covers at their
// centre, and those whose screen area shows nothing but one colour (within the gradients'
// banding): there another top-level window may lie over the dialog on the screen.
// Only the controls whose centre lies within the screen rectangle, when one is given (the
// part of a scrolling page its box shows).
std::vector<std::string> CoveredOrBlank(HWND dialog, const RECT* within = nullptr);

} // namespace app_screen
