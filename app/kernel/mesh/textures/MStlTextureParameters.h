#pragma once
// Tool parameters a texture can carry: those of a raised label and those of a surface
// displacement. Lengths are in internal units; defaults follow the current unit scale.
#include <cstdint>
#include <string>
#include "xmlpersist/SAXPersist.h"

class MStlTextureParametersLabel : public ISAXPersist {
public:
    MStlTextureParametersLabel();
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;
    void CopyFrom(const MStlTextureParametersLabel& other);

    bool enabled = true;
    std::wstring templateText; // "Template"
    std::wstring font;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeout = false;
    int32_t maxEdge;
    int32_t height;
};

class MStlTextureParametersDisplacement : public ISAXPersist {
public:
    MStlTextureParametersDisplacement();
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;
    void CopyFrom(const MStlTextureParametersDisplacement& other);

    bool enabled = true;
    int32_t dispWhite;
    int32_t dispBlack = 0;
    int32_t maxError;
    int32_t minEdgeLength;
};
