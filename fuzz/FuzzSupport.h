#pragma once
// Shared by the fuzz targets: the input as a file, and a handler that touches everything
// a persisted object may ask of the reader.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

#include "platform/win/CodePage.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/SAXError.h"
#include "xmlpersist/SAXStreamBinary.h"

namespace fuzz {

// The process's own folder under $TMPDIR (or /tmp), made by mkdtemp and removed with what
// the targets wrote in it when the process ends; ends with '/'.
inline const std::string& ScratchFolder()
{
    // Never destroyed: the removal at the end reads it after the static objects are gone.
    static const std::string* folder = [] {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/corvan-fuzz-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            return new std::string();
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(ScratchFolder(), ignored);
        });
        return new std::string(pattern + "/");
    }();
    return *folder;
}

inline const std::string& InputPath()
{
    static const std::string path = ScratchFolder() + "input";
    return path;
}

inline bool WriteInput(const uint8_t* data, size_t size)
{
    FILE* f = std::fopen(InputPath().c_str(), "wb");
    if (!f)
        return false;
    // An empty input may come without a buffer, which fwrite must not be given.
    const bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

// Inputs with a zip signature, which the zip fuzzer takes.
inline bool IsZipInput(const uint8_t* data, size_t size)
{
    return size >= 2 && ((data[0] == 'P' && data[1] == 'K') || (data[0] == 'K' && data[1] == 'X'));
}

// Reads the input file into `root` as a document load does; the library's errors are what
// damaged input is expected to give.
inline void ParseInput(const std::wstring& path, ISAXPersist& root)
{
    MSAXReader reader;
    try {
        reader.Parse(path.c_str(), &root);
        reader.InitHelpersAfterLoading();
    } catch (const MSAXError::MGeneric&) {
    } catch (const std::exception&) {
    }
}

struct AnyHandler : ISAXPersist {
    unsigned int id = 0;
    int depth = 0;
    bool HandleTag(const std::wstring& tag, MSAXReader& r) override
    {
        std::wstring text;
        r.ReadValue(text);
        unsigned int number = 0;
        r.ReadValue(number);
        bool flag = false;
        r.ReadValue(flag);
        r.ReadAttribute(L"a");
        r.GetParentTag(1);
        r.GetParentTag(100);
        r.GetNumParentTags();
        ISAXBlobRead* blob = nullptr;
        if (r.ReadValue(blob) && blob) {
            MSAXStreamBinaryIn* s = blob->GetStream();
            char buffer[4096];
            int total = 0;
            int got;
            while (total < (1 << 20) && (got = s->ReadBuffer(buffer, sizeof buffer)) > 0)
                total += got;
            s->StartReadingBits();
            for (int i = 0; i < 40; ++i)
                s->ReadBit();
            s->StopReadingBits();
        }
        if (tag.size() == 1)
            r.AddToReferenceResolver(this);
        id = number;
        return tag.size() % 3 != 0;
    }
    void ResolveReferences(MSAXReader& r) override { r.GetReferenceForIndex(id); }
};

} // namespace fuzz
