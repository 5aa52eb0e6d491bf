#pragma once
// The 3D view's print command: the application's print dialog over the view's page, with
// the label font the command keeps between runs.
#include "platform/win/LogFont.h"

class CCorvanView;

// The dialog's end code (IDOK after printing). The label font comes from the dialog
// settings before the run and goes back after it.
int RunViewPrintDialog(CCorvanView& view, LOGFONTW& labelFont);

// The label font of "Dialog_Settings/PrintRP"; false, the font untouched, without it.
bool LoadPrintLabelFont(LOGFONTW& font);
void StorePrintLabelFont(const LOGFONTW& font);
