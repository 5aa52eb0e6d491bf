/*
 * Turns labels' text settings into meshes on a background thread, so that the thread asking for
 * them does not wait for the text building. Callers make settings and then inputs, hand these to
 * Request, and collect the meshes with Take once the notice has come. At most one worker runs per
 * builder, and a newer request replaces the waiting one instead of queueing behind it. A
 * generation number, raised under the lock by Request and Cancel, lets the worker recognise that
 * its build is out of date and discard it.
 */
#include "machines/buildprep/labels/LabelPreviewBuilder.h"

#include <algorithm>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/textures/MStlTexture.h"
#include "model/projectmodel/assembly/Label.h"
#include "model/projectmodel/assembly/ShapePreprocessing.h"

namespace LabelPlanning {

namespace {

// Text building is not known to be reentrant and is heavy: one at a time in the process.
// Taken before a builder's own lock, never after it.
std::mutex& BuildGuard()
{
    static std::mutex guard;
    return guard;
}

} // namespace

// The label fills the operator first and the values then overwrite it, so an empty font name keeps
// the font set up from the label. The text height goes into `size`; the operator's own `height`
// and `depth` stay as the setup left them.
MStlTextureOperatorCreateLabelStl MakePreviewSettings(const HvnAM::Label& label, const HvnAM::LabelParameters& values)
{
    MStlTextureOperatorCreateLabelStl op;
    HvnAM::SetUpLabelOperator(op, label, nullptr);
    if (!values.font.empty())
        op.font = values.font;
    op.bold = values.bold;
    op.italic = values.italic;
    op.underline = values.underline;
    op.strikeout = false;
    op.text = values.templateText;
    op.size = values.height;
    op.autoShrink = values.autoShrink;
    op.autoExpand = values.autoExpand;
    op.centerVertical = values.centerVertical;
    op.centerHorizontal = values.centerHorizontal;
    // The span the made mesh gets, so that what is shown is what the part receives.
    const HvnAM::LabelTextSpan span = HvnAM::TextSpanOf(values);
    op.extentLow = span.low;
    op.extentHigh = span.high;
    // The cast drops the fraction: a height of 25 gives 2.
    op.maxEdge = int32_t(values.height * 0.1);
    op.scaleEdge = true;
    op.texture = nullptr;
    op.mesh = nullptr;
    return op;
}

// Exact comparison, without tolerance. The texture and mesh pointers are left out, as they say
// where a build works and not what it shows.
bool SamePreviewSettings(const MStlTextureOperatorCreateLabelStl& a, const MStlTextureOperatorCreateLabelStl& b)
{
    return a.text == b.text && a.extentLow == b.extentLow && a.extentHigh == b.extentHigh &&
           a.autoShrink == b.autoShrink && a.autoExpand == b.autoExpand && a.scaleEdge == b.scaleEdge &&
           a.centerVertical == b.centerVertical && a.centerHorizontal == b.centerHorizontal && a.font == b.font &&
           a.bold == b.bold && a.italic == b.italic && a.underline == b.underline && a.strikeout == b.strikeout &&
           a.maxEdge == b.maxEdge && a.reserved == b.reserved && a.height == b.height && a.size == b.size &&
           a.depth == b.depth;
}

// Copies the surface here, so the worker builds on the copy and not on the label's texture. A
// label without a texture returns early with no surface copied, and Work passes over it.
PreviewInput MakePreviewInput(const HvnAM::Label& label, const MStlTextureOperatorCreateLabelStl& settings)
{
    PreviewInput input;
    input.label = &label;
    input.settings = settings;
    input.settings.texture = nullptr;
    input.settings.mesh = nullptr;
    MStlTexture* source = label.GetTexture();
    if (!source)
        return input;
    input.source = source;
    input.triangleCount = source->GetTriangleCount();
    input.surface = HvnAM::CopyTextureSurface(*source, input.texture);
    return input;
}

LabelPreviewBuilder::~LabelPreviewBuilder()
{
    Cancel();
    Wait();
}

void LabelPreviewBuilder::Request(std::vector<PreviewInput> inputs, std::function<void()> notice)
{
    std::thread ended;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        ++m_generation;
        m_inputs = std::move(inputs);
        m_notice = std::move(notice);
        m_pending = true;
        m_ready = false;
        m_result.clear();
        // No request is lost here: the worker tests `m_pending` and clears `m_running` under this
        // same lock. If it is building generation 4, this request makes it 5; the worker drops its
        // meshes and loops to the new inputs.
        if (m_running)
            return; // the running worker takes it up when its build ends
        m_running = true;
        ended = std::move(m_worker);
    }
    // The previous worker has said it is done; it is joined before being replaced.
    if (ended.joinable())
        ended.join();
    m_worker = std::thread([this] { Work(); });
}

// Does not wait: a label being built runs to its end. A worker already past its last check may
// still give its notice, and Take then returns false.
void LabelPreviewBuilder::Cancel()
{
    std::lock_guard<std::mutex> lock(m_lock);
    ++m_generation;
    m_pending = false;
    m_inputs.clear();
    m_notice = nullptr;
    m_ready = false;
    m_result.clear();
}

// Gives each finished result once, replacing the caller's whole map; on false the map is
// untouched.
bool LabelPreviewBuilder::Take(PreviewMeshes& meshes)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_ready)
        return false;
    meshes = std::move(m_result);
    m_result.clear();
    m_ready = false;
    return true;
}

// Still true after Cancel, and during the notice, until the worker finds nothing pending.
bool LabelPreviewBuilder::Busy() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_running;
}

void LabelPreviewBuilder::Wait()
{
    std::thread worker;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Moved out so that the join happens without the lock, which the worker needs in order to
        // finish.
        worker = std::move(m_worker);
    }
    if (worker.joinable())
        worker.join();
}

void LabelPreviewBuilder::Work()
{
    for (;;) {
        uint64_t generation = 0;
        std::vector<PreviewInput> inputs;
        std::function<void()> notice;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            if (!m_pending) {
                m_running = false;
                return;
            }
            m_pending = false;
            generation = m_generation;
            inputs = std::move(m_inputs);
            notice = m_notice;
        }
        PreviewMeshes built;
        bool current = true;
        {
            std::lock_guard<std::mutex> guard(BuildGuard());
            for (PreviewInput& input : inputs) {
                {
                    std::lock_guard<std::mutex> lock(m_lock);
                    current = generation == m_generation;
                }
                if (!current)
                    break;
                if (!input.surface || !input.texture)
                    continue;
                auto mesh = std::make_shared<MStlBase>();
                // The operator is a copy, so the settings stored with the result keep their null
                // pointers.
                MStlTextureOperatorCreateLabelStl op = input.settings;
                op.texture = input.texture;
                op.mesh = mesh.get();
                // A text that gives nothing is kept as such, so it is not built again and again.
                const bool made = op.Run();
                built[input.label] = BuiltPreview{made ? std::move(mesh) : nullptr, input.settings, input.source,
                                                  input.triangleCount};
            }
        }
        bool tell = false;
        {
            // Checked again because the generation may have changed during the last label's build;
            // testing and publishing under one lock keeps old meshes from replacing a newer
            // request's state.
            std::lock_guard<std::mutex> lock(m_lock);
            if (current && generation == m_generation) {
                m_result = std::move(built);
                m_ready = true;
                tell = true;
            }
        }
        // Outside the lock: the notice may post to a window whose thread asks for the result.
        if (tell && notice)
            notice();
    }
}

} // namespace LabelPlanning
