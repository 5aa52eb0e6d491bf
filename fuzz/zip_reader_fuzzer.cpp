// The zip container: the archive layer on its own, then the zip project reader.
#include <exception>

#include "FuzzSupport.h"
#include "xmlpersist/zip/MZipArchive.h"
#include "xmlpersist/SAXError.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!fuzz::WriteInput(data, size))
        return 0;
    const std::wstring path = hvn::win::Utf8ToWide(fuzz::InputPath());
    {
        MZipArchive zip;
        if (zip.OpenArchiveRead(path)) {
            const MZipArchive::MDirectory directory = zip.GetDirectory();
            unsigned char buffer[4096];
            for (const auto& info : directory) {
                try {
                    MZipFile f = zip.FileOpenRead(info.name);
                    int total = 0, got;
                    // Bounded: a tiny entry may claim gigabytes.
                    while (total < (1 << 20) && (got = zip.FileExtractBuffer(f, buffer, sizeof buffer)) > 0)
                        total += got;
                    zip.FileIsEndOfFile(f);
                    zip.FileCloseRead(f);
                } catch (const MZipArchiveError::MGeneric&) {
                }
            }
            MZipArchive::MZipFileInfo info;
            zip.GetFileInfo(std::string("HEADER.XML"), info);
        }
    }
    // The zip project reader takes files starting with "PK" or "KX".
    if (size >= 2 && ((data[0] == 'P' && data[1] == 'K') || (data[0] == 'K' && data[1] == 'X'))) {
        fuzz::AnyHandler root;
        MSAXReader reader;
        try {
            reader.Parse(path.c_str(), &root);
        } catch (const MSAXError::MGeneric&) {
        } catch (const MZipArchiveError::MGeneric&) {
        } catch (const std::exception&) {
        }
    }
    return 0;
}
