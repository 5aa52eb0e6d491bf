#pragma once
// Colours of four float channels as the text of one element: r, g, b and a, each followed
// by one blank. An older form packs them into one unsigned number, red in the low byte and
// alpha in the high one, each byte over 255.
#include <string>

#include "common/MColor.h"
#include "guicontrols/GuiControlsExport.h"

class MSAXReader;
class MSAXWriter;

// The text of the colour, ending in a blank.
HVN_GUI_API std::wstring FormatColourText(const MColor& colour);
// Two or more words followed by a blank are four reals, anything else one packed number;
// false, the colour unchanged, when no colour can be read.
HVN_GUI_API bool ParseColourText(const std::wstring& text, MColor& colour);

// The text as the value of the element being written.
HVN_GUI_API bool WriteColourText(MSAXWriter& writer, const MColor& colour);
// The whole element; true.
HVN_GUI_API bool WriteColourElement(MSAXWriter& writer, const wchar_t* tag, const MColor& colour);
// The current element's text; false, the colour unchanged, when it is empty or unreadable.
HVN_GUI_API bool ReadColourText(MSAXReader& reader, MColor& colour);
