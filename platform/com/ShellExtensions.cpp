/*
 * Defines the shell interface identifiers, the release of storage media, and a data object that
 * offers a list of files as CF_HDROP. GetData and QueryGetData share one format test, so a format
 * accepted by the query is also the one served. Each GetData call builds a fresh memory block that
 * passes to the caller, who gives it back through ReleaseStgMedium.
 */
#include "platform/com/ShellExtensions.h"

#include "platform/com/ComCounted.h"
#include "platform/win/shell/Shell.h"

const IID IID_IDataObject = {0x0000010E, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IShellExtInit = {0x000214E8, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IContextMenu = {0x000214E4, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IQueryInfo = {0x00021500, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IShellPropSheetExt = {0x000214E9, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IExtractImage = {0xBB2E617C, 0x0920, 0x11D1, {0x9A, 0x0B, 0x00, 0xC0, 0x4F, 0xC2, 0xD6, 0xC1}};

void ReleaseStgMedium(STGMEDIUM* medium)
{
    if (!medium)
        return;
    // An owner object takes precedence: it is released and the memory is left to it.
    if (medium->pUnkForRelease)
        medium->pUnkForRelease->Release();
    else if (medium->tymed == TYMED_HGLOBAL && medium->hGlobal)
        GlobalFree(medium->hGlobal);
    // Clearing the fields makes a second call on the same medium do nothing.
    medium->tymed = TYMED_NULL;
    medium->hGlobal = nullptr;
    medium->pUnkForRelease = nullptr;
}

namespace {

bool AsksForDropFiles(const FORMATETC* format)
{
    // tymed is a set of bits, so a caller that accepts several media still matches if global
    // memory is among them.
    return format && format->cfFormat == CF_HDROP && (format->tymed & TYMED_HGLOBAL) != 0 &&
           format->dwAspect == DVASPECT_CONTENT;
}

class DropFilesDataObject final : public hvn::com::Counted<IDataObject, IID_IDataObject> {
public:
    explicit DropFilesDataObject(std::vector<std::wstring> files) : m_files(std::move(files)) {}

    HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) override
    {
        if (!medium)
            return E_POINTER;
        *medium = STGMEDIUM{TYMED_NULL, nullptr, nullptr};
        if (!AsksForDropFiles(format))
            return DV_E_FORMATETC;
        // The medium is already blank here, so a failure leaves nothing to release.
        HGLOBAL block = hvn::win::MakeDropFiles(m_files, POINT{0, 0});
        if (!block)
            return E_OUTOFMEMORY;
        *medium = STGMEDIUM{TYMED_HGLOBAL, block, nullptr};
        return S_OK;
    }
    HRESULT QueryGetData(FORMATETC* format) override { return AsksForDropFiles(format) ? S_OK : DV_E_FORMATETC; }

private:
    std::vector<std::wstring> m_files;
};

} // namespace

namespace hvn::com {

IDataObject* CreateDropFilesDataObject(const std::vector<std::wstring>& files)
{
    return new DropFilesDataObject(files);
}

} // namespace hvn::com
