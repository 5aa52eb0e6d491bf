/*
 * Keeps a page as a heap copy of the caller's record, whose callback and parent count are served
 * once at creation and once at destruction.
 */
#include "platform/win/dialogs/PropertySheetPage.h"

#include <new>

struct _PSP {
    PROPSHEETPAGEW record;
};

namespace {

void RunSheetPageCallback(_PSP* page, UINT message)
{
    if ((page->record.dwFlags & PSP_USECALLBACK) && page->record.pfnCallback)
        page->record.pfnCallback(nullptr, message, &page->record);
}

} // namespace

HPROPSHEETPAGE CreatePropertySheetPageW(const PROPSHEETPAGEW* page)
{
    // A larger dwSize is accepted, but only the members declared here are copied.
    if (!page || page->dwSize < sizeof(PROPSHEETPAGEW))
        return nullptr;
    auto* made = new (std::nothrow) _PSP{*page};
    if (!made)
        return nullptr;
    if ((made->record.dwFlags & PSP_USEREFPARENT) && made->record.pcRefParent)
        ++*made->record.pcRefParent;
    RunSheetPageCallback(made, PSPCB_ADDREF);
    return made;
}

BOOL DestroyPropertySheetPage(HPROPSHEETPAGE page)
{
    if (!page)
        return FALSE;
    // The callback and the parent count both use the record, so the delete must stay last.
    RunSheetPageCallback(page, PSPCB_RELEASE);
    if ((page->record.dwFlags & PSP_USEREFPARENT) && page->record.pcRefParent)
        --*page->record.pcRefParent;
    delete page;
    return TRUE;
}

namespace hvn::win {

const PROPSHEETPAGEW* PropertySheetPageRecord(HPROPSHEETPAGE page)
{
    return page ? &page->record : nullptr;
}

} // namespace hvn::win
