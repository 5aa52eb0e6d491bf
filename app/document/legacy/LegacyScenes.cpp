/*
 * Keeps the scene list of an older project and converts each scene's view between raw bytes and a
 * ViewRecord. ReadViewData fetches the bytes, ViewRecordFromData unpacks them and
 * ViewDataFromRecord packs them again at the same offsets. The manager relies on position as well
 * as on ids: the first two entries of Scenes are the fixed ones, and the removal and merge
 * routines work from index 2 on. InitScenes puts those two in place, so it belongs before other
 * scenes are added. Switching with SetCurrentScene also sets the active platform.
 */
#include "document/legacy/model/LegacyScenes.h"

#include <algorithm>
#include <cstring>

#include "document/legacy/model/LegacyMachine.h"
#include "document/legacy/model/LegacyModel.h"
#include "document/legacy/model/LegacyPartData.h"
#include "document/legacy/model/LegacyPlatforms.h"
#include "document/legacy/model/LegacyPreferences.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/SAXStreamBinary.h"

namespace Old {

static_assert(sizeof(float) == 4 && sizeof(uint32_t) == 4, "view data fields are 32-bit");

namespace {

// Field by field, little-endian, whatever the host.
struct Bytes {
    uint8_t* p;
    void U32(size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            p[at + i] = uint8_t(v >> (8 * i));
    }
    void F32(size_t at, float v)
    {
        uint32_t u;
        // Copies the bit pattern, which a cast would not: 1.0f has to go out as 0x3F800000, not as
        // the integer 1.
        std::memcpy(&u, &v, 4);
        U32(at, u);
    }
};

struct ConstBytes {
    const uint8_t* p;
    uint32_t U32(size_t at) const
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= uint32_t(p[at + i]) << (8 * i);
        return v;
    }
    float F32(size_t at) const
    {
        const uint32_t u = U32(at);
        float v;
        std::memcpy(&v, &u, 4);
        return v;
    }
};

constexpr size_t kBlockSize = 88;
// The parts are kind with padding 4, window 16, viewport and further 32, first block 88, kind2
// with padding 4, angles, centre and words 36, second block 88, together 268. The literal offsets
// below (first block 52, kind2 140, second block 180) follow from this order and must change with
// it.
static_assert(4 + 16 + 32 + kBlockSize + 4 + 36 + kBlockSize == kViewDataSize, "view data layout");

void ReadBlock(const ConstBytes& in, size_t at, ViewTransformBlock& block)
{
    // Within a block the word is at 0, nine rotation floats at 4, the reserved bytes at 40 and
    // three translation floats at 76. For the block at 52 the translation thus starts at byte 128.
    block.word = in.U32(at);
    double m[16] = {};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col)
            m[row * 4 + col] = in.F32(at + 4 + size_t(row * 3 + col) * 4);
        // The translation becomes the fourth column of a 4x4 matrix stored by rows, at m[3], m[7]
        // and m[11]. The bottom row is not in the data and is set to 0 0 0 1.
        m[row * 4 + 3] = in.F32(at + 76 + size_t(row) * 4);
    }
    m[15] = 1.0;
    block.transform.SetMatrix(m);
    std::memcpy(block.reserved.data(), in.p + at + 40, 36);
}

void WriteBlock(Bytes& out, size_t at, const ViewTransformBlock& block)
{
    out.U32(at, block.word);
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col)
            out.F32(at + 4 + size_t(row * 3 + col) * 4, float(block.transform.At(row, col)));
        out.F32(at + 76 + size_t(row) * 4, float(block.transform.At(row, 3)));
    }
    std::memcpy(out.p + at + 40, block.reserved.data(), 36);
}

} // namespace

void SquareViewWindow(float window[4])
{
    float& y0 = window[0];
    float& x0 = window[1];
    float& x1 = window[2];
    float& y1 = window[3];
    if (x0 > x1)
        std::swap(x0, x1);
    if (y0 > y1)
        std::swap(y0, y1);
    // With y 0..4 and x 0..10, w is 10 and h is 4, so y is centred on 2 and becomes -3..7. Equal
    // lengths change nothing.
    const float w = x1 - x0;
    const float h = y1 - y0;
    if (w > h) {
        const float c = (y0 + y1) / 2;
        y0 = c - w / 2;
        y1 = c + w / 2;
    } else if (h > w) {
        const float c = (x0 + x1) / 2;
        x0 = c - h / 2;
        x1 = c + h / 2;
    }
}

bool ReadViewData(MSAXReader& reader, ViewData& data)
{
    ISAXBlobRead* blob = nullptr;
    MSAXStreamBinaryIn* in = reader.ReadValue(blob) && blob ? blob->GetStream() : nullptr;
    // A longer blob passes and its first 268 bytes are used. The count from ReadBuffer is checked
    // as well, so a partly filled array is not reported as success.
    if (!in || in->GetSize() < int(kViewDataSize))
        return false;
    return in->ReadBuffer(data.data(), int(kViewDataSize)) == int(kViewDataSize);
}

ViewRecord ViewRecordFromData(const ViewData& data)
{
    const ConstBytes in{data.data()};
    ViewRecord r;
    r.kind = data[0];
    std::memcpy(r.kindPadding.data(), data.data() + 1, 3);
    for (int i = 0; i < 4; ++i)
        r.window[i] = in.F32(4 + size_t(i) * 4);
    // This can alter the window, so packing the record again gives back the same window bytes only
    // if the ranges were already ordered and equally long.
    SquareViewWindow(r.window);
    for (int i = 0; i < 4; ++i) {
        r.viewport[i] = int32_t(in.U32(20 + size_t(i) * 4));
        r.further[i] = int32_t(in.U32(36 + size_t(i) * 4));
    }
    ReadBlock(in, 52, r.first);
    r.kind2 = data[140];
    std::memcpy(r.kind2Padding.data(), data.data() + 141, 3);
    for (int i = 0; i < 3; ++i) {
        r.angles[i] = in.F32(144 + size_t(i) * 4);
        r.centre[i] = in.F32(156 + size_t(i) * 4);
        r.words[i] = in.U32(168 + size_t(i) * 4);
    }
    ReadBlock(in, 180, r.second);
    return r;
}

ViewData ViewDataFromRecord(const ViewRecord& r)
{
    ViewData data{};
    Bytes out{data.data()};
    data[0] = r.kind;
    std::memcpy(data.data() + 1, r.kindPadding.data(), 3);
    for (int i = 0; i < 4; ++i)
        out.F32(4 + size_t(i) * 4, r.window[i]);
    for (int i = 0; i < 4; ++i) {
        out.U32(20 + size_t(i) * 4, uint32_t(r.viewport[i]));
        out.U32(36 + size_t(i) * 4, uint32_t(r.further[i]));
    }
    WriteBlock(out, 52, r.first);
    data[140] = r.kind2;
    std::memcpy(data.data() + 141, r.kind2Padding.data(), 3);
    for (int i = 0; i < 3; ++i) {
        out.F32(144 + size_t(i) * 4, r.angles[i]);
        out.F32(156 + size_t(i) * 4, r.centre[i]);
        out.U32(168 + size_t(i) * 4, r.words[i]);
    }
    WriteBlock(out, 180, r.second);
    return data;
}

// ---- scene ----

MSceneCorvan::MSceneCorvan(const std::wstring& name) : MScene(name)
{
    viewRecord.first.transform.SetIdentity();
    viewRecord.second.transform.SetIdentity();
}

MSceneCorvan::~MSceneCorvan() = default;

void MSceneCorvan::Update()
{
    if (!isPlatformScene)
        return;
    if (CorvanPlatform* platform = GetLegacyPlatformManager().FindPlatformByScene(int32_t(SceneId)))
        platform->machine.BuildPlatformMesh();
}

// ---- manager ----

MSceneManagerCorvan::MSceneManagerCorvan() = default;

MSceneManagerCorvan::~MSceneManagerCorvan() = default;

std::unique_ptr<MScene> MSceneManagerCorvan::NewScene(const std::wstring& label)
{
    return std::make_unique<MSceneCorvan>(label);
}

MSceneCorvan* MSceneManagerCorvan::AddScene(const std::wstring& name)
{
    return static_cast<MSceneCorvan*>(MSceneManager::CreateScene(name));
}

void MSceneManagerCorvan::InitScenes()
{
    if (m_initialised)
        return;
    m_initialised = true;
    auto plain = std::make_unique<MScene>(L"Default");
    plain->SetID(-1);
    // Goes to the front because RemoveScene and the clean-up routines protect indexes 0 and 1.
    // DefaultScene points at the scene object itself, which stays put when the vector grows.
    Scenes.insert(Scenes.begin(), std::move(plain));
    DefaultScene = Scenes.front().get();
    CreateScene(L"Parts", true);
    currentSceneId = 1;
    previousSceneId = 1;
}

bool MSceneManagerCorvan::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (tag != L"Scene")
        return false;
    reader.PushTagHandler(AddScene(L"Loaded Scene"));
    return true;
}

MScene* MSceneManagerCorvan::CreateScene(const std::wstring& name, bool notify)
{
    MScene* scene = name == L"Default" ? FindSceneByLabel(name) : nullptr;
    if (!scene)
        scene = AddScene(name);
    if (name.empty()) {
        const std::wstring base = LoadLegacyText(TextSceneName);
        int32_t counter = 1;
        // Tries one number for each scene past the first two that is not a platform scene, the new
        // one included. If numbers 1 and 3 are taken, the first round fails with 1 and the second
        // settles on 2.
        for (size_t i = 2; i < Scenes.size(); ++i) {
            const auto* s = dynamic_cast<const MSceneCorvan*>(Scenes[i].get());
            if (s && s->isPlatformScene)
                continue;
            const std::wstring candidate = base + L" " + std::to_wstring(counter);
            if (!FindSceneByLabel(candidate)) {
                scene->Label = candidate;
                break;
            }
            ++counter;
        }
    }
    if (notify)
        Notify(SceneCreated, scene);
    // Listeners have already been told at this point, so they see the new scene before it gets the
    // current scene's view. The test against made matters when the new scene is itself the current
    // one, as in InitScenes, where id 1 is current from the start.
    const MSceneCorvan* current = FindLegacySceneById(currentSceneId);
    auto* made = dynamic_cast<MSceneCorvan*>(scene);
    if (current && made && current != made && current->hasViewRecord) {
        made->viewRecord = current->viewRecord;
        made->hasViewRecord = true;
    }
    return scene;
}

MScene* MSceneManagerCorvan::FindSceneById(int32_t id) const
{
    return FindSceneByID(uint32_t(id));
}

MSceneCorvan* MSceneManagerCorvan::FindLegacySceneById(int32_t id) const
{
    return dynamic_cast<MSceneCorvan*>(FindSceneById(id));
}

void MSceneManagerCorvan::SetCurrentScene(int32_t id)
{
    // Has to be read before currentSceneId is overwritten. If the old id names no scene of this
    // model's kind, the previous scene becomes 1.
    const MSceneCorvan* current = FindLegacySceneById(currentSceneId);
    previousSceneId = current ? int32_t(current->SceneId) : 1;
    currentSceneId = id;
    MSceneCorvan* scene = FindLegacySceneById(id);
    CorvanPlatformManager& platforms = GetLegacyPlatformManager();
    CorvanPlatform* platform = scene && scene->isPlatformScene ? platforms.FindPlatformByScene(id) : nullptr;
    if (platform)
        platforms.SetActivePlatform(platform, false);
    else
        platforms.activePlatform = nullptr;
    // Sent last, so listeners find the ids and the active platform already updated. The scene
    // passed is null when the id is unknown or names the plain default scene.
    Notify(CurrentSceneChanged, scene);
}

bool MSceneManagerCorvan::RemoveScene(int32_t id)
{
    // The guard goes by position, not by fixed ids. The cast makes id -1 match the first scene,
    // whose number is held unsigned.
    for (size_t i = 0; i < Scenes.size() && i < 2; ++i)
        if (Scenes[i]->SceneId == uint32_t(id))
            return false;
    MScene* scene = FindSceneById(id);
    if (!scene || !MSceneManager::RemoveScene(uint32_t(id)))
        return false;
    Notify(SceneRemoved, scene);
    if (id == currentSceneId) {
        // Assigned directly and not through SetCurrentScene, so no CurrentSceneChanged follows and
        // previousSceneId stays as it was.
        currentSceneId = 1;
        GetLegacyPlatformManager().activePlatform = nullptr;
    }
    return true;
}

void MSceneManagerCorvan::MoveToRemoved(size_t index)
{
    // Ownership moves to RemovedScenes, so pointers to the scene stay valid. Later entries shift
    // down by one, which is why the loops that call this do not advance their index afterwards.
    RemovedScenes.push_back(std::move(Scenes[index]));
    Scenes.erase(Scenes.begin() + std::ptrdiff_t(index));
}

void MSceneManagerCorvan::RemoveAllButFirstTwo()
{
    while (Scenes.size() > 2)
        MoveToRemoved(2);
    currentSceneId = 1;
    if (MSceneCorvan* parts = FindLegacySceneById(1))
        parts->hasViewRecord = false;
}

void MSceneManagerCorvan::RemoveNonPlatformScenes()
{
    for (size_t i = 2; i < Scenes.size();) {
        const auto* s = dynamic_cast<const MSceneCorvan*>(Scenes[i].get());
        if (s && s->isPlatformScene)
            ++i;
        else
            MoveToRemoved(i);
    }
    currentSceneId = 1;
    if (MSceneCorvan* parts = FindLegacySceneById(1))
        parts->hasViewRecord = false;
}

void MSceneManagerCorvan::MergeScenesNamedLikeFirstTwo()
{
    if (Scenes.size() < 2)
        return;
    MScene* first = Scenes[0].get();
    auto* second = dynamic_cast<MSceneCorvan*>(Scenes[1].get());
    for (size_t i = 2; i < Scenes.size();) {
        auto* s = dynamic_cast<MSceneCorvan*>(Scenes[i].get());
        const bool likeSecond = Scenes[i]->Label == Scenes[1]->Label;
        if (!likeSecond && Scenes[i]->Label != first->Label) {
            ++i;
            continue;
        }
        // With several namesakes of the second scene, the last one that has a view wins. Namesakes
        // of the first scene are moved out without passing their view on.
        if (likeSecond && second && s && s->hasViewRecord) {
            second->viewRecord = s->viewRecord;
            second->hasViewRecord = true;
        }
        MoveToRemoved(i);
    }
}

} // namespace Old
