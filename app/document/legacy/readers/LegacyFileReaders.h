#pragma once
// Smaller readers of older project files: the Kyvern printer settings (project-wide and per
// part), the information scan that runs over the head of the file before it is read, and
// the sketches and drawings whose scenes are not the project's.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "xmlpersist/SAXCompatibility.h"
#include "xmlpersist/SAXPersist.h"

class MStlBase;

namespace Old {

class MSceneCorvan;
class STL_DATA;

// Where the project-wide Kyvern settings are kept.
inline constexpr const wchar_t* kKyvernChapter = L"Kyvern";
inline constexpr const wchar_t* kKyvernBuildStyle = L"build_style";
inline constexpr const wchar_t* kKyvernModelMaterial = L"model_material";

// "BuildStyle" and "ModelMaterial". The values wait for Apply, which the database reader
// calls once the whole file has been read, so that a failed load changes no preference.
class CorvanSAXKyvernParams : public ISAXPersist {
public:
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter&) const override { return false; }
    void Apply();

    std::optional<int32_t> buildStyle;
    std::optional<int32_t> modelMaterial;
};

class CorvanSAXExtendedParameter : public ISAXPersist {
public:
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    void ResolveReferences(MSAXReader& reader) override;
    // The values read reach the part data of the mesh; a value the entry lacks stays.
    void InitAfterLoading() override;
    bool Write(MSAXWriter&) const override { return false; }

    STL_DATA* partData = nullptr;
    MStlBase* mesh = nullptr;
    std::optional<int32_t> surfaceQuality;
    std::optional<int32_t> supportStyle;

private:
    uint32_t m_meshNumber = 0;
    bool m_meshRead = false;
};

class CorvanSAXExtendedParameters : public ISAXPersist {
public:
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    // Each entry in file order, so that a later entry for the same part wins.
    void InitAfterLoading() override;
    bool Write(MSAXWriter&) const override { return false; }

    std::vector<std::unique_ptr<CorvanSAXExtendedParameter>> parameters;
};

// The summary of the head of a file, up to the end of "Objects".
class CSAXInfoCorvanFile : public ISAXPersist {
public:
    struct Entry {
        std::wstring label;
        bool supported = false;
        std::optional<uint32_t> id;
        int32_t partIndex = 0;
        int32_t supportIndex = -1;
    };

    // True when the scan stopped at the end of "Objects" or met a failure (which it
    // swallows: the main read reports it); false when it ran to the end of the file.
    bool Scan(const std::wstring& path);
    void Reset();

    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    void HandleEndTag(const std::wstring& tag) override;
    void SetID(unsigned int id) override;
    bool Write(MSAXWriter&) const override { return false; }

    std::vector<Entry> entries;
    bool hasFixtures = false;
    MSAXCompatibilityInfo compatibility;
    int32_t sceneCount = 0;
    int32_t platformCount = 0;
    bool expectId = false;
    int32_t partCounter = -1;
    int32_t supportCounter = -1;
    bool stoppedEarly = false;
};

// The scenes that sketches, drawings and drawing sheets name.
class CorvanSAXTrivex : public ISAXPersistHelper {
public:
    CorvanSAXTrivex(CorvanSAXTrivex* partner, std::vector<MSceneCorvan*>* drawingScenes)
        : partner(partner), drawingScenes(drawingScenes)
    {
    }
    ISAXReference* GetReference() override { return partner; }
    void ResolveReferences(MSAXReader& reader) override;
    bool Write(MSAXWriter&) const override { return false; }

    CorvanSAXTrivex* partner;
    std::vector<MSceneCorvan*>* drawingScenes;
    std::vector<uint32_t> sceneRefs;

protected:
    bool ReadScene(MSAXReader& reader);
};

class CorvanSAXSketch : public CorvanSAXTrivex {
public:
    using CorvanSAXTrivex::CorvanSAXTrivex;
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
};

class CorvanSAXDrawingSheet : public CorvanSAXTrivex {
public:
    using CorvanSAXTrivex::CorvanSAXTrivex;
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
};

class CorvanSAXDrawing : public CorvanSAXTrivex {
public:
    using CorvanSAXTrivex::CorvanSAXTrivex;
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
};

// The pair (a first reader and a second whose partner it is) pushed for "Sketch",
// "Drawing" or "Sheet"; the library owns both.
template <class Reader>
void PushTrivexPair(MSAXReader& reader, std::vector<MSceneCorvan*>* drawingScenes);

} // namespace Old
