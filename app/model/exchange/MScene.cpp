/*
 * Holds the settings of one scene and carries them to and from the project's XML. HandleTag
 * compares each element's name with the names that Write emits and stores the value in the
 * matching member. Write also registers the object with the writer; scene properties refer to that
 * same object in their SceneID elements. The box and the runtime identifier are neither read nor
 * written here.
 */
#include "model/exchange/MScene.h"

#include <cfloat>

#include "kernel/mesh/elements/MSAXTypedValues.h"
#include "platform/win/gdi/RasterDC.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"

namespace {

struct LockTag {
    const wchar_t* tag;
    uint32_t bit;
};
// HandleTag and Write share this table, so a lock added here is both read and written. LockFlags 5
// writes true for LockCameraPanning (1) and LockCameraRotationAroundZ (4), false for the other
// two.
constexpr LockTag kLockTags[] = {
    {L"LockCameraPanning", MScene::LockCameraPanning},
    {L"LockCameraRotation", MScene::LockCameraRotation},
    {L"LockCameraRotationAroundZ", MScene::LockCameraRotationAroundZ},
    {L"LockCameraZoom", MScene::LockCameraZoom},
};

void WriteColor(MSAXWriter& writer, const wchar_t* tag, const MColor& color)
{
    writer.WriteStartTag(tag);
    SaxWriteValue(writer, color);
    writer.WriteEndTag(tag);
}

} // namespace

MScene::MScene(const std::wstring& label)
    : Label(label),
      Box{FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX},
      LightAmbient(1, 0, 0, -1),
      LightDiffuse(1, 0, 0, -1),
      LightSpecular(1, 0, 0, -1)
{
    // GetSysColor returns red in the low byte, then green, then blue, hence the shifts by 8 and
    // 16.
    const DWORD window = GetSysColor(COLOR_WINDOW);
    ColorBackground = MColor(float(window & 0xFFu) / 255.0f, float((window >> 8) & 0xFFu) / 255.0f,
                             float((window >> 16) & 0xFFu) / 255.0f, -1.0f);
}

MScene::~MScene() = default;

void MScene::EnsureValidBox()
{
    // The constructor's box has its minimums at FLT_MAX and its maximums at -FLT_MAX, so it is
    // caught here. One inverted axis resets all three; a flat axis, with equal ends, is kept.
    if (Box[1] < Box[0] || Box[3] < Box[2] || Box[5] < Box[4]) {
        for (int axis = 0; axis < 3; ++axis) {
            Box[2 * axis] = -10.0f;
            Box[2 * axis + 1] = 10.0f;
        }
    }
}

void MScene::SetID(int32_t id)
{
    SceneId = uint32_t(id);
}

bool MScene::IsPersistent() const
{
    return true;
}

bool MScene::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (tag == L"Label") {
        reader.ReadValue(Label);
        return true;
    }
    MColor* const colors[] = {&LightAmbient, &LightDiffuse, &LightSpecular, &ColorBackground};
    const wchar_t* const colorTags[] = {L"LightAmbient", L"LightDiffuse", L"LightSpecular", L"ColorBackground"};
    for (int i = 0; i < 4; ++i) {
        if (tag == colorTags[i]) {
            *colors[i] = MColor(-1, -1, -1, -1);
            return SaxReadValue(reader, *colors[i]);
        }
    }
    for (const LockTag& lock : kLockTags) {
        if (tag == lock.tag) {
            bool locked = false;
            // A false never clears a bit that an earlier element set.
            if (reader.ReadValue(locked) && locked)
                LockFlags |= lock.bit;
            // Handled even when the text is unreadable, unlike the colours, whose read result is
            // returned.
            return true;
        }
    }
    if (tag == L"ObjectsVisibleByDefault")
        return reader.ReadValue(ObjectsVisibleByDefault);
    return false;
}

bool MScene::Write(MSAXWriter& writer) const
{
    writer.WriteStartTag(L"Scene");
    writer.RegisterReference(this);
    writer.WriteValue(L"Label", Label);
    WriteColor(writer, L"LightAmbient", LightAmbient);
    WriteColor(writer, L"LightDiffuse", LightDiffuse);
    WriteColor(writer, L"LightSpecular", LightSpecular);
    WriteColor(writer, L"ColorBackground", ColorBackground);
    writer.WriteValue(L"ObjectsVisibleByDefault", ObjectsVisibleByDefault);
    for (const LockTag& lock : kLockTags)
        writer.WriteValue(lock.tag, (LockFlags & lock.bit) != 0);
    writer.WriteEndTag(L"Scene");
    return true;
}
