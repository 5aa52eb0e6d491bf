#pragma once
// Private to the platform library: the in-place label editor of list and tree views, an
// edit child that ends on Enter (accepted), Escape (cancelled) or losing the focus
// (accepted) and then reports once to its owner.
#include <functional>
#include <string>

#include "platform/win/window/Window.h"

namespace hvn::win::detail {

// Creates the editor over `rect` of `owner` with `text`; `done` hears (accepted, text) once,
// after which the editor is destroyed.
HWND StartLabelEdit(HWND owner, const RECT& rect, const std::wstring& text,
                    std::function<void(bool accepted, const std::wstring& text)> done);
// Ends an open editor as if the user accepted (or cancelled) it.
void EndLabelEdit(HWND editor, bool accept);
// Removes an editor that never began, without reporting to its owner.
void DropLabelEdit(HWND editor);

} // namespace hvn::win::detail
