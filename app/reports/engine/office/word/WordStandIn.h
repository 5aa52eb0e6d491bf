#pragma once
// The Word stand-in: "Word.Application" served in-process over documents in Office Open XML
// files: documents made from templates, ranges of the body with their text, Find.Execute
// with wildcards, saving as .docx. Headers, footers, text boxes, tables and pictures are not
// served yet.
#include "platform/com/Automation.h"

namespace reports::office {

IDispatch* CreateWordApplication();

} // namespace reports::office
