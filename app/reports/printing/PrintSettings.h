#pragma once
// The one set of print settings the print dialog, its preview and the view's print job
// share for the life of the process; made with the program's defaults (quality 0.25,
// drawing scale 400, halftoning and white background on, no margins).
#include "guicontrols/printing/MPrintInfo.h"

MPrintInfo& ProcessPrintSettings();
