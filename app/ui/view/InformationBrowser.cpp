/*
 * Converts the UTF-8 program folder to wide text and wraps it into a file address.
 */
#include "ui/view/InformationBrowser.h"

#include "platform/win/CodePage.h"
#include "platform/win/modules/Module.h"

std::wstring LocalInformationPageUrl()
{
    return L"file://" + hvn::win::Utf8ToWide(hvn::win::ProgramFolder()) + L"/help/information/InfoPage.html";
}
