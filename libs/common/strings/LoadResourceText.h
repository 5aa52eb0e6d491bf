#pragma once
// Texts of the user's language by resource identifier, through the string-resource
// provider the program installs at start-up (SetMResStringWrapper), else from the module's
// string tables, and a provider over a table of texts for tests and headless runs.
#include <cstdint>
#include <map>
#include <string>

#include "common/CommonExport.h"
#include "common/strings/ResStringHooks.h"

// text becomes the text of id; empty when the provider (or, without one, every string table) has none.
HVN_COMMON_API void LoadResourceText(std::wstring& text, uint32_t id);
HVN_COMMON_API std::wstring LoadResourceText(uint32_t id);

// A provider answering from its own table; ids it lacks give the empty text.
class HVN_COMMON_API ResourceTextTable : public IResStringWrapper {
public:
    void Set(uint32_t id, std::wstring text) { m_texts[id] = std::move(text); }

    bool LoadStringEx(std::wstring& text, unsigned int id) override;
    int LoadCharEx(wchar_t* buffer, int bufferChars, unsigned int id) override;
    CString LoadCString(unsigned int id) override;
    bool LoadCStringEx(CString& text, unsigned int id) override;
    using IResStringWrapper::LoadCStringEx;

private:
    std::map<uint32_t, std::wstring> m_texts;
};

// Installs a provider for the scope's life and puts the previous one back afterwards.
class ScopedResourceTextProvider {
public:
    explicit ScopedResourceTextProvider(IResStringWrapper* provider) : m_previous(GetMResStringWrapper())
    {
        SetMResStringWrapper(provider);
    }
    ~ScopedResourceTextProvider() { SetMResStringWrapper(m_previous); }
    ScopedResourceTextProvider(const ScopedResourceTextProvider&) = delete;
    ScopedResourceTextProvider& operator=(const ScopedResourceTextProvider&) = delete;

private:
    IResStringWrapper* m_previous;
};
