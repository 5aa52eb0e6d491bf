// The reader front end over the plain XML container: expat wrapper, dispatch, base64 blobs.
#include <exception>

#include "FuzzSupport.h"
#include "xmlpersist/SAXError.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Anything starting with a zip signature goes to the zip fuzzer.
    if (size >= 2 && ((data[0] == 'P' && data[1] == 'K') || (data[0] == 'K' && data[1] == 'X')))
        return 0;
    if (!fuzz::WriteInput(data, size))
        return 0;
    const std::wstring path = hvn::win::Utf8ToWide(fuzz::InputPath());
    fuzz::AnyHandler root;
    MSAXReader reader;
    try {
        reader.Parse(path.c_str(), &root);
        reader.InitHelpersAfterLoading();
    } catch (const MSAXError::MGeneric&) {
    } catch (const std::exception&) {
    }
    return 0;
}
