/*
 * Writes and reads parts with a name, a reference, an optional blob and a number, so one round
 * trip touches each kind of value. During a parse, Root creates a Part per Part element and pushes
 * it as the handler for the tags inside it. References are first read as numbers and become
 * pointers in ResolveReferences. Each Part reports its end tags into a list owned by Root, so Root
 * has to outlive the parse.
 */
#pragma once
// A small persistent object model for the front-end and container tests.
#include <memory>
#include <string>
#include <vector>

#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"
#include "xmlpersist/SAXPersist.h"
#include "xmlpersist/SAXStreamBinary.h"

namespace model {

struct Part : ISAXPersist {
    std::wstring name;
    const Part* ref = nullptr;
    unsigned int refId = 0;
    bool hasBlob = false;
    std::string data;
    bool blobRead = false;
    double value = 0;
    std::vector<std::wstring>* endTags = nullptr;

    bool Write(MSAXWriter& w) const override
    {
        w.WriteStartTag(L"Part");
        // Makes this part known as a possible target. With MakeParts the references point forward,
        // so a target is registered only after the reference to it was written.
        w.RegisterReference(this);
        w.WriteValue(L"Name", name);
        w.WriteReference(L"Ref", ref);
        if (hasBlob) {
            ISAXBlobWrite* blob = w.GetBlob();
            blob->GetStream()->WriteBuffer(data.data(), static_cast<int>(data.size()));
            w.WriteValue(L"Data", blob);
        }
        w.WriteValue(L"Value", value, 6, false);
        w.WriteEndTag(L"Part");
        return true;
    }

    bool HandleTag(const std::wstring& tag, MSAXReader& r) override
    {
        if (tag == L"Name")
            return r.ReadValue(name);
        if (tag == L"Ref") {
            r.ReadValue(refId);
            // The target may come later in the file, so only the number is kept here and the part
            // is queued for ResolveReferences.
            r.AddToReferenceResolver(this);
            return true;
        }
        if (tag == L"Data") {
            ISAXBlobRead* blob = nullptr;
            if (!r.ReadValue(blob) || !blob)
                return false;
            MSAXStreamBinaryIn* s = blob->GetStream();
            data.assign(static_cast<size_t>(s->GetSize()), '\0');
            // Sized from GetSize, then cut to the bytes really delivered, so a short read shows up
            // as shorter data.
            data.resize(static_cast<size_t>(s->ReadBuffer(data.data(), static_cast<int>(data.size()))));
            blobRead = true;
            return true;
        }
        if (tag == L"Value") {
            std::wstring text;
            r.ReadValue(text);
            // std::stod throws on text that does not start with a number.
            value = std::stod(text);
            return true;
        }
        return false;
    }

    void HandleEndTag(const std::wstring& tag) override
    {
        if (endTags)
            endTags->push_back(name + L":" + tag);
    }

    // A null reference, or an object that is not a Part, leaves ref null.
    void ResolveReferences(MSAXReader& r) override { ref = dynamic_cast<Part*>(r.GetReferenceForIndex(refId)); }
};

struct Root : ISAXPersist {
    // Held by pointer because the reader keeps the address of a pushed part, which must not move
    // when the vector grows.
    std::vector<std::unique_ptr<Part>> parts;
    std::vector<std::wstring> endTags;
    std::vector<std::wstring> tags;

    bool HandleTag(const std::wstring& tag, MSAXReader& r) override
    {
        tags.push_back(tag);
        if (tag == L"Part") {
            parts.push_back(std::make_unique<Part>());
            parts.back()->endTags = &endTags;
            r.PushTagHandler(parts.back().get());
            return true;
        }
        return tag == L"hvn:ProjectFile" || tag == L"ProjectFile";
    }
    void HandleEndTag(const std::wstring& tag) override { endTags.push_back(L"root:" + tag); }
};

// Parts 0..n-1, each referring to the next one (the last to null), every other with a blob.
inline std::vector<std::unique_ptr<Part>> MakeParts(int n)
{
    std::vector<std::unique_ptr<Part>> parts;
    for (int i = 0; i < n; ++i) {
        parts.push_back(std::make_unique<Part>());
        parts.back()->name = L"part" + std::to_wstring(i);
        parts.back()->value = 0.5 * i;
        parts.back()->hasBlob = i % 2 == 0;
        // Parts without a blob get data too, but Write skips it. Part 2 gets 3000 bytes beginning
        // 2, 9, 16.
        for (int k = 0; k < 1000 * (i + 1); ++k)
            parts.back()->data.push_back(static_cast<char>((k * 7 + i) & 0xFF));
    }
    // Runs after the first loop because each target must exist before its address can be taken.
    for (int i = 0; i + 1 < n; ++i)
        parts[static_cast<size_t>(i)]->ref = parts[static_cast<size_t>(i) + 1].get();
    return parts;
}

} // namespace model
