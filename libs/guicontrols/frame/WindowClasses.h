#pragma once
// The library's own window classes, so that dialog templates can name them: each one is
// registered in the program's instance the first time a control asks for it, and all of
// them are removed again when the library is unloaded.
#include "platform/win/Types.h"

namespace guiclasses {

// True when the class exists (registered now or before); the default window procedure,
// the arrow cursor and the button-face background.
bool Register(const wchar_t* className, UINT classStyle);

} // namespace guiclasses
