#pragma once
// The Word stand-in: "Word.Application" served in-process over documents in Office Open XML
// files: documents made from templates; ranges of every story (the body, text boxes of
// anchored shapes, the sections' primary, first-page and even-page headers and footers) with
// their text, Find.Execute with wildcards, copy, cut and paste through the stand-in's own
// buffer; tables met by a range; inline JPEG pictures; saving as .docx.
#include "platform/com/Automation.h"

namespace reports::office {

IDispatch* CreateWordApplication();

// The copy buffer of the stand-in: emptied by the reports' ClearClipboard.
void ClearWordCopyBuffer();
bool WordCopyBufferHolds();
// The selection goes with the stand-in (it holds on to its document).
void ForgetWordSelection();

} // namespace reports::office
