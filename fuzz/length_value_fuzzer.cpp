// Length values of machine parameter files from arbitrary element text, read as internal
// units, millimetres and inches: never a crash, and a value is only taken when it is the
// rounded, in-range conversion of the number the text holds.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "common/MInternalUnits.h"
#include "kernel/formats/units/LengthValues.h"
#include "xmlpersist/MStreamText.h"

namespace {

struct LengthRoot : ISAXPersist {
    bool HandleTag(const std::wstring& tag, MSAXReader& r) override
    {
        if (tag != L"L")
            return true;
        std::wstring text;
        r.ReadValue(text);
        for (int32_t mode : {0, 1, 2, 3}) {
            LengthUnitModeScope scope(mode);
            int32_t value = 12345;
            const bool ok = ReadLengthValue(r, value);
            if (!ok && value != 12345)
                std::abort();
            if (!ok || mode == 0)
                continue;
            if (mode == 3)
                std::abort();
            MStreamTextIn in(text);
            double d = 0.0;
            in >> d;
            const double expected =
                std::round((mode == 2 ? d * 25.4 : d) * StdBase::MInternalUnits::Get());
            if (in.fail() || expected != double(value))
                std::abort();
        }
        return true;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><P><L>";
    for (size_t i = 0; i < size; ++i) {
        const char c = char(data[i]);
        if (c == '<')
            xml += "&lt;";
        else if (c == '&')
            xml += "&amp;";
        else
            xml += c;
    }
    xml += "</L></P>";
    if (!fuzz::WriteInput(reinterpret_cast<const uint8_t*>(xml.data()), xml.size()))
        return 0;
    LengthRoot root;
    fuzz::ParseInput(hvn::win::Utf8ToWide(fuzz::InputPath()), root);
    return 0;
}
