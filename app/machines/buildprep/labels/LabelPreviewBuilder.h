#pragma once
// The text meshes that preview labels, built off the interface thread.
// The interface thread copies each label's surface and settings into a request; a worker
// builds the meshes from those copies only (never from the model) and, when no newer
// request came meanwhile, keeps them for the interface thread and calls the request's
// notice from the worker (which should only post a message). A newer request or a cancel
// discards what the running build makes; one build runs at a time in the process.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "kernel/mesh/textures/MStlTextureOperatorCreateLabelStl.h"

class MStlBase;

namespace HvnAM {
class Label;
class LabelParameters;
} // namespace HvnAM

namespace LabelPlanning {

// The text operator's settings for the label with the values (no texture, no mesh).
MStlTextureOperatorCreateLabelStl MakePreviewSettings(const HvnAM::Label& label, const HvnAM::LabelParameters& values);
// The settings would build the same text mesh.
bool SamePreviewSettings(const MStlTextureOperatorCreateLabelStl& a, const MStlTextureOperatorCreateLabelStl& b);

// One label to preview: a copy of its surface and the text operator's settings.
struct PreviewInput {
    // Compared only, never followed on the worker: the label, its texture and the number of
    // its triangles when the surface was copied.
    const HvnAM::Label* label = nullptr;
    const MStlTexture* source = nullptr;
    uint32_t triangleCount = 0;
    std::shared_ptr<MStlBase> surface;
    MStlTexture* texture = nullptr; // of `surface`
    MStlTextureOperatorCreateLabelStl settings;
};

// Interface thread: the input of the label with the settings (no surface without a texture).
PreviewInput MakePreviewInput(const HvnAM::Label& label, const MStlTextureOperatorCreateLabelStl& settings);

// What a build made of one input: the text mesh (none when the text gave nothing) and what
// it was made from.
struct BuiltPreview {
    std::shared_ptr<MStlBase> mesh;
    MStlTextureOperatorCreateLabelStl settings;
    const MStlTexture* source = nullptr;
    uint32_t triangleCount = 0;
};

using PreviewMeshes = std::map<const HvnAM::Label*, BuiltPreview>;

class LabelPreviewBuilder {
public:
    LabelPreviewBuilder() = default;
    ~LabelPreviewBuilder();
    LabelPreviewBuilder(const LabelPreviewBuilder&) = delete;
    LabelPreviewBuilder& operator=(const LabelPreviewBuilder&) = delete;

    // Replaces what is asked for; a running build's result will be discarded.
    void Request(std::vector<PreviewInput> inputs, std::function<void()> notice);
    // Drops the asked-for, the running and the finished previews.
    void Cancel();
    // Interface thread: moves the newest finished meshes out; false when none are new.
    bool Take(PreviewMeshes& meshes);
    bool Busy() const;
    // Until the worker has ended (tests, shutdown).
    void Wait();

private:
    void Work();

    mutable std::mutex m_lock;
    uint64_t m_generation = 0;
    bool m_pending = false;
    std::vector<PreviewInput> m_inputs;
    std::function<void()> m_notice;
    bool m_running = false;
    bool m_ready = false;
    PreviewMeshes m_result;
    std::thread m_worker;
};

} // namespace LabelPlanning
