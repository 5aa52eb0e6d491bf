#pragma once
// The library's own version block, registered when the library is loaded, under the
// library's file name.
#include "guicontrols/GuiControlsExport.h"
#include "platform/win/Types.h"

HVN_GUI_API const wchar_t* GuiLibraryFileName();
// The first language of the block's "\VarFileInfo\Translation"; 0 when there is none.
HVN_GUI_API WORD GuiLibraryLanguage();
