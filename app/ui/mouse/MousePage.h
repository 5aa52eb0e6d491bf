#pragma once
// The customise dialog's mouse page for those who only hand it on: the page's own header
// brings the customise framework along.
#include "dyndialog/preferences/IPreferencesPage.h"

// A new mouse-button page (CDlgCustomizeMousePage); the caller owns it.
IPreferencesPage* NewMouseCustomizePage();
