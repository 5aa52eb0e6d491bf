#pragma once
// Shared pieces of the scene-model tests: small meshes, a listener that records what it
// hears as text, a machine item, and undo records in memory.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/files/MFileMemory.h"
#include "kernel/mesh/core/MStlBase.h"
#include "machines/MSAXMachine.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/items/MachineLayer.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/parts/Part.h"

namespace scenetest {

// A closed cube of side s at (x, y, z): 12 triangles, 8 points.
inline MStlBase* Cube(int32_t s = 10, int32_t x = 0, int32_t y = 0, int32_t z = 0, const wchar_t* name = L"")
{
    auto* m = new MStlBase();
    m->SetName(name);
    const int32_t v[8][3] = {{x, y, z},         {x + s, y, z},         {x + s, y + s, z},     {x, y + s, z},
                             {x, y, z + s},     {x + s, y, z + s},     {x + s, y + s, z + s}, {x, y + s, z + s}};
    const int f[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                          {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    for (const auto& t : f)
        m->AddTriangle(v[t[0]], v[t[1]], v[t[2]]);
    return m;
}

inline std::vector<MStlTriangle*> Triangles(MStlBase& m)
{
    std::vector<MStlTriangle*> out;
    m.ForEachTriangle([&](MStlTriangle* t) { out.push_back(t); });
    return out;
}

class Machine : public MachineLayer::MachineRP {
public:
    Machine() : definition(GetMachineDefinition()) { definition.SetName(L"machine"); }
    Machine(const Machine&) = delete;
    MSAXMachine& definition;
};

// An item that undo does not track.
class Untracked : public CorvanCore::IDataItem {
public:
    std::wstring GetDescription() const override { return L"untracked"; }
    bool IsExcludedFromUndo() const override { return true; }
};

// Names what it hears: "+item:<name>", "-item:<name>", "+set", "-set", "changed-set",
// "set-changed", "active", "clearing", "selected:<name>", "visible:<name>", "completed:<hex>".
class Recorder : public MListener {
public:
    // The listener's own destructor leaves the notifier.
    explicit Recorder(MNotifier& notifier)
    {
        notifier.AddListener(this);
        SetEnabled(true);
    }
    void OnNotify(INotification* n) override;
    std::vector<std::wstring> Take() { return std::exchange(heard, {}); }
    std::vector<std::wstring> heard;
};

inline std::wstring NameOf(CorvanCore::IDataItem* item)
{
    if (auto* p = dynamic_cast<CorvanCore::Part*>(item))
        return p->GetName();
    return item ? item->GetDescription() : L"null";
}

inline void Recorder::OnNotify(INotification* n)
{
    using namespace CorvanCore;
    using namespace CorvanCore::Notifications;
    if (auto* a = dynamic_cast<NewObjectNotificationT<IDataItem>*>(n))
        heard.push_back(L"+item:" + NameOf(a->GetObject()));
    else if (auto* r = dynamic_cast<ObjectDeletedNotificationT<IDataItem>*>(n))
        heard.push_back(L"-item:" + NameOf(r->GetObject()));
    else if (dynamic_cast<NewObjectNotificationT<DataSet>*>(n))
        heard.push_back(L"+set");
    else if (dynamic_cast<ObjectDeletedNotificationT<DataSet>*>(n))
        heard.push_back(L"-set");
    else if (dynamic_cast<ObjectsChangedNotificationT<DataSet>*>(n))
        heard.push_back(L"changed-set");
    else if (dynamic_cast<ChangeNotificationT<DataSet>*>(n))
        heard.push_back(L"set-changed");
    else if (dynamic_cast<DataSetActivated*>(n))
        heard.push_back(L"active");
    else if (dynamic_cast<ClearingDatabase*>(n))
        heard.push_back(L"clearing");
    else if (auto* s = dynamic_cast<ChangeNotificationT<ISelectable>*>(n))
        heard.push_back(L"selected:" + NameOf(dynamic_cast<IDataItem*>(s->GetObject())));
    else if (auto* v = dynamic_cast<ChangeNotificationT<IVisible>*>(n))
        heard.push_back(L"visible:" + NameOf(dynamic_cast<IDataItem*>(v->GetObject())));
    else if (auto* c = dynamic_cast<OperationCompleted*>(n))
        heard.push_back(L"completed:" + std::to_wstring(c->GetChanges()));
    else
        heard.push_back(L"other");
}

// A turn about Z, then a shift along x.
inline MMTransformMatrix TurnAndShift(double degrees, double dx)
{
    MMTransformMatrix t;
    t.RotateZYX(0, 0, degrees);
    MMTransformMatrix shift;
    shift.SetTranslation(MMPoint3d<double>(dx, 0, 0));
    t.PreMultiply(shift);
    return t;
}

// A part of a new cube mesh named after the file it came from.
inline CorvanCore::Part* NewPart(const std::wstring& name, int32_t size = 10)
{
    return new CorvanCore::Part(Cube(size, 0, 0, 0, (L"C:\\parts\\" + name + L".stl").c_str()));
}

// An in-memory file to write a record into and read it back from.
class Record {
public:
    Record() { out.OPEN_WRITE(4096, nullptr); }
    MFile* Out() { return &out; }
    std::vector<unsigned char> Bytes()
    {
        out.FLUSH();
        return std::vector<unsigned char>(out.GET_BUFFER(), out.GET_BUFFER() + out.SIZE());
    }
    MFile* In()
    {
        bytes = Bytes();
        in.OPEN_READ(int32_t(bytes.size()), bytes.data());
        return &in;
    }

private:
    MFileMemory out, in;
    std::vector<unsigned char> bytes;
};

// The 32-bit values of a record (little-endian), for comparisons of whole records.
inline std::vector<uint32_t> Words(const std::vector<unsigned char>& bytes)
{
    std::vector<uint32_t> w(bytes.size() / 4);
    for (size_t i = 0; i < w.size(); ++i)
        w[i] = uint32_t(bytes[4 * i]) | uint32_t(bytes[4 * i + 1]) << 8 | uint32_t(bytes[4 * i + 2]) << 16 |
               uint32_t(bytes[4 * i + 3]) << 24;
    return w;
}

} // namespace scenetest
