#pragma once
// The browser window of the information page, a hidden child of the view under its tab
// strip until the page is shown: the kit's browser control, which keeps the address it was
// sent to (what the page's owner and the tests read), and the installed start page.
#include <string>

#include "ui/controlkit/controls/SmallControls.h"

// The start page installed with the program: "file://", the program folder, then
// "help/information/InfoPage.html".
std::wstring LocalInformationPageUrl();
