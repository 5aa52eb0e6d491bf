#pragma once
// The 3D view's print command: the application's print dialog over the view's page, with
// the label font the command keeps between runs.
#include "platform/win/LogFont.h"

class CCorvanView;

// The dialog's end code (IDOK after printing).
int RunViewPrintDialog(CCorvanView& view, LOGFONTW& labelFont);
