#pragma once
// The scene the part-operation tests share: an application with its database, the
// document's notifier, the operation manager, captured log lines and recording hooks for
// the services of later subsystems.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../scene/tests/SaxTestSupport.h"
#include "../../scene/tests/SceneTestSupport.h"
#include "OperationsTestSupport.h"
#include "base/tests/LogCapture.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/parts/PartOperationServices.h"
#include "model/scene/core/Application.h"
#include "model/scene/items/ItemPlacement.h"
#include "model/scene/parts/Part.h"
#include "platform/win/Format.h"

namespace partops {

class Scene : public ::testing::Test {
protected:
    Scene()
    {
        document.SetEnabled(true);
        CorvanCore::SetDocumentNotifier(&document);
        CorvanCore::SetRedrawAllViewsHandler([this] { ++redraws; });
        CorvanCore::PartOperationServices& s = CorvanCore::GetPartOperationServices();
        s = CorvanCore::PartOperationServices();
        s.renameAfterOperation = [this](CorvanCore::Part* p, int32_t rule, const std::wstring& extra) {
            calls.push_back(hvn::win::FormatW(L"rename %d %s %s", rule, p->GetName().c_str(), extra.c_str()));
        };
        s.updateMeasurements = [this](int32_t code, CorvanCore::Part* p, CorvanCore::DataSet*,
                                      const CorvanCore::MeasurementUpdateRecord& r) {
            calls.push_back(hvn::win::FormatW(L"measure %d %s %g %g %g f %g %g %g", code, p->GetName().c_str(),
                                              r.values[0], r.values[1], r.values[2], r.factors[0], r.factors[1],
                                              r.factors[2]));
        };
    }
    ~Scene() override
    {
        CorvanCore::GetPartOperationServices() = CorvanCore::PartOperationServices();
        CorvanCore::SetRedrawAllViewsHandler(nullptr);
        CorvanCore::SetDocumentNotifier(nullptr);
    }

    // A part in the main data set, named.
    CorvanCore::Part* Add(MStlBase* mesh, const wchar_t* name, bool selected = true)
    {
        auto* part = new CorvanCore::Part(mesh);
        part->SetName(name);
        db.MoveItemToDataSet(db.GetMainDataSet(), part, false);
        part->SetSelected(selected);
        return part;
    }
    template <class Op>
    bool Run(Op* op, const std::vector<CorvanCore::Part*>& parts)
    {
        for (CorvanCore::Part* p : parts)
            op->AddToUndoScope(p);
        std::unique_ptr<CorvanCore::IOperation> owned(op);
        return ExecuteOperation(owned);
    }
    // The "... " lines logged since the last call.
    std::vector<std::string> Lines()
    {
        std::vector<std::string> out;
        for (; from < log.Events().size(); ++from)
            if (log.Events()[from].message.rfind("... ", 0) == 0)
                out.push_back(log.Events()[from].message.substr(4));
        return out;
    }
    std::vector<std::wstring> TakeCalls() { return std::exchange(calls, {}); }

    saxtest::MapPreferences prefs;
    CorvanCore::Application app;
    CorvanCore::Database& db = *app.GetDatabase();
    MNotifier document;
    optest::Heard heard{document};
    OperationManager manager;
    int redraws = 0;
    testlog::Capture log{"Log", log4cxx::Level::getTrace()};
    size_t from = 0;
    std::vector<std::wstring> calls;
};

inline CorvanCore::IntegerBox Box(CorvanCore::Part* p)
{
    return CorvanCore::GetExactPartBox(p);
}

// Every point of the part's mesh in scene coordinates, sorted.
inline std::vector<std::array<int64_t, 3>> ScenePoints(CorvanCore::Part* p)
{
    std::vector<std::array<int64_t, 3>> out;
    for (MStlPoint* q = p->GetStl()->GetPointContainer().GetHead(); q; q = q->Next()) {
        const MMPoint3d<double> w = p->GetTransformation().Transformed(MMPoint3d<double>(q->x, q->y, q->z), false);
        out.push_back({std::llround(w.x), std::llround(w.y), std::llround(w.z)});
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Six times the signed volume of the mesh in scene coordinates: positive when the
// triangles face outwards.
inline double SignedVolume(CorvanCore::Part* p)
{
    double v = 0;
    const MMTransformMatrix& t = p->GetTransformation();
    p->GetStl()->ForEachTriangle([&](MStlTriangle* tri) {
        MMPoint3d<double> c[3];
        for (int k = 0; k < 3; ++k)
            c[k] = t.Transformed(MMPoint3d<double>(tri->points[k]->x, tri->points[k]->y, tri->points[k]->z), false);
        v += c[0].x * (c[1].y * c[2].z - c[1].z * c[2].y) - c[0].y * (c[1].x * c[2].z - c[1].z * c[2].x) +
             c[0].z * (c[1].x * c[2].y - c[1].y * c[2].x);
    });
    return v;
}

} // namespace partops
