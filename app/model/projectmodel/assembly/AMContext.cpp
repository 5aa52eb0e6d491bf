#include "model/projectmodel/assembly/AMContext.h"

#include <mutex>

#include "platform/win/system/Environment.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"

namespace HvnAM {

namespace {

class StaticSettingsSax : public ISAXPersist {
public:
    explicit StaticSettingsSax(StaticSettings* target) : m_target(target) {}
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override
    {
        if (tag != L"ReplaceComponentsByPreprocessedAtLoadTime")
            return false;
        reader.ReadValue(m_target->replaceComponentsByPreprocessedAtLoadTime);
        return true;
    }

private:
    StaticSettings* m_target;
};

} // namespace

AMXFileObjectRead::AMXFileObjectRead()
    : replaceComponentsByPreprocessed(StaticSettings::Get().replaceComponentsByPreprocessedAtLoadTime)
{
}

std::wstring StaticSettings::FileName()
{
    wchar_t folder[MAX_PATH + 1] = {};
    const DWORD n = GetTempPathW(MAX_PATH, folder);
    const std::wstring base = n > 0 && n <= MAX_PATH ? std::wstring(folder, n) : std::wstring(L"c:");
    return base + L"HvnAM-StaticSettings.xml";
}

const StaticSettings& StaticSettings::Get()
{
    static StaticSettings settings;
    static std::once_flag once;
    // Once per process and safe when two threads make their first read context together.
    std::call_once(once, [] {
        StaticSettings read;
        try {
            StaticSettingsSax root(&read);
            ParseFileIntoHandler(FileName().c_str(), &root);
            settings = read;
        } catch (...) {
            // A missing or damaged file leaves every setting off.
            settings = StaticSettings();
        }
    });
    return settings;
}

} // namespace HvnAM
