#pragma once
// The sections every native mesh body carries from version 4.0: embedded-parts information,
// textures, the revision ID card and the mesh's persistable dependencies.
#include "kernel/formats/MStlFileIO.h"

class MStlBaseEmbeddedPartsInfoFileIOPlugin : public MStlFileIOPlugin {
public:
    MStlBaseEmbeddedPartsInfoFileIOPlugin() { PluginVersion = 1; }
    const wchar_t* GetName() const override { return L"EmbeddedParts"; }
    bool Write(MStlBase* mesh) override;
    bool Read(MStlBase* mesh) override;
};

// The mesh's textures with their triangles, bitmaps, settings and parameter blocks.
class MStlTextureFileIO : public MStlFileIOPlugin {
public:
    MStlTextureFileIO() { PluginVersion = 2; }
    const wchar_t* GetName() const override { return L"StlTextures"; }
    bool Write(MStlBase* mesh) override;
    bool Read(MStlBase* mesh) override;
};

namespace MStlRevisionSystem {
class MRevisionFileIO : public MStlFileIOPlugin {
public:
    MRevisionFileIO() { PluginVersion = 1; }
    const wchar_t* GetName() const override { return L"RevisionInfo"; }
    bool Write(MStlBase* mesh) override;
    bool Read(MStlBase* mesh) override;
};
} // namespace MStlRevisionSystem

class MStlBaseDependenciesFileIOPlugin : public MStlFileIOPlugin {
public:
    MStlBaseDependenciesFileIOPlugin() { PluginVersion = 1; }
    const wchar_t* GetName() const override { return L"Dependencies"; }
    bool Write(MStlBase* mesh) override;
    bool Read(MStlBase* mesh) override;
};
