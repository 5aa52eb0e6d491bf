#pragma once
// The model, operation manager, application object and document that the document's tests
// run against, a recording host for the hooks, and binary STL files made on the spot.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "DocumentTestSupport.h"
#include "document/CorvanDoc.h"
#include "document/DocumentHooks.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/operations/manager/OperationManager.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "platform/tests/TempFolder.h"

namespace doctest_support {

// One triangle per entry: nine coordinates.
using Triangle = std::vector<float>;

inline void PutU32(std::string& s, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s.push_back(char((v >> (8 * i)) & 0xFF));
}
inline void PutF32(std::string& s, float f)
{
    uint32_t v;
    std::memcpy(&v, &f, 4);
    PutU32(s, v);
}

// A binary STL: 80-byte header, the count field (the real count unless given), records.
inline std::string BinaryStl(const std::vector<Triangle>& triangles, int64_t countField = -1)
{
    std::string s(80, ' ');
    PutU32(s, uint32_t(countField < 0 ? triangles.size() : uint64_t(countField)));
    for (const Triangle& t : triangles) {
        for (int i = 0; i < 3; ++i)
            PutF32(s, 0.0f);
        for (int i = 0; i < 9; ++i)
            PutF32(s, t[size_t(i)]);
        s.push_back(0);
        s.push_back(0);
    }
    return s;
}

// A closed box of 12 triangles from (x, y, z) with the edge length.
inline std::vector<Triangle> Cube(float x, float y, float z, float edge)
{
    const float X = x + edge, Y = y + edge, Z = z + edge;
    const float p[8][3] = {{x, y, z}, {X, y, z}, {X, Y, z}, {x, Y, z}, {x, y, Z}, {X, y, Z}, {X, Y, Z}, {x, Y, Z}};
    const int f[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                          {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    std::vector<Triangle> out;
    for (const auto& t : f) {
        Triangle tri;
        for (int k = 0; k < 3; ++k)
            tri.insert(tri.end(), {p[t[k]][0], p[t[k]][1], p[t[k]][2]});
        out.push_back(tri);
    }
    return out;
}

// A closed cube mesh of `edge` internal units with its lower corner at the corner given.
inline MStlBase* CubeMesh(int32_t edge, int32_t x = 0, int32_t y = 0, int32_t z = 0)
{
    auto* m = new MStlBase();
    const int32_t X = x + edge, Y = y + edge, Z = z + edge;
    const int32_t v[8][3] = {{x, y, z}, {X, y, z}, {X, Y, z}, {x, Y, z}, {x, y, Z}, {X, y, Z}, {X, Y, Z}, {x, Y, Z}};
    const int f[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                          {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    for (const auto& t : f)
        m->AddTriangle(v[t[0]], v[t[1]], v[t[2]]);
    return m;
}

inline void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// Records what the document asks of the application; everything else answers as the default.
class RecordingHost : public DocumentHooks::DefaultApplicationHost {
public:
    void DestroySplashWindow() override { ++splashDestroyed; }
    void SetCurrentProjectName(const std::wstring& name) override { projectName = name; }
    bool SetActiveViewRedrawEnabled(bool enabled) override
    {
        const bool previous = redrawEnabled;
        redrawEnabled = enabled;
        redrawHistory.push_back(enabled);
        return previous;
    }
    int32_t GetTopMouseMode() const override { return topMouseMode; }
    void PopAllMouseModes() override { ++mouseModesPopped; }

    int splashDestroyed = 0;
    std::wstring projectName = L"unset";
    bool redrawEnabled = true;
    std::vector<bool> redrawHistory;
    int32_t topMouseMode = 65;
    int mouseModesPopped = 0;
};

// Records the codes posted on a notifier.
class CodeRecorder : public MListener {
public:
    explicit CodeRecorder(MNotifier& notifier)
    {
        SetEnabled(true);
        notifier.AddListener(this);
    }
    void OnNotify(INotification* n) override
    {
        if (auto* coded = dynamic_cast<CorvanCore::Notifications::Old::Notification*>(n))
            codes.push_back(coded->GetCode());
    }
    std::vector<int32_t> codes;
};

class DocumentTest : public ::testing::Test {
protected:
    DocumentTest()
    {
        DocumentHooks::InstallApplicationHost(&host);
        hvn::win::Prompter::ClearLog();
        hvn::win::Prompter::ClearScript();
        document = std::make_unique<CCorvanDoc>();
        document->OnNewDocument();
    }
    ~DocumentTest() override
    {
        document.reset();
        DocumentHooks::InstallApplicationHost(nullptr);
        hvn::win::Prompter::ClearScript();
        hvn::win::Prompter::SetOverrunHandler(nullptr);
    }

    CorvanCore::Database* Db() { return app.GetDatabase(); }
    // A 4 mm cube imported from an STL file of that name, its corner at x.
    CorvanCore::Part* Import(const std::string& name, float x)
    {
        CorvanCore::Part* part = nullptr;
        EXPECT_TRUE(document->IMPORT_STL_EX(W(Stl(name, BinaryStl(Cube(x, 0, 0, 4)))), false, true, part, -1, true,
                                            true, nullptr, 1, nullptr));
        return part;
    }
    std::vector<CorvanCore::Part*> Parts()
    {
        std::vector<CorvanCore::Part*> out;
        for (CorvanCore::Part* p : CorvanCore::DataSetQuery<CorvanCore::Part>(Db()->GetActiveDataSet()))
            out.push_back(p);
        return out;
    }
    std::string Stl(const std::string& name, const std::string& bytes)
    {
        WriteFile(folder.File(name), bytes);
        return folder.File(name);
    }
    static std::wstring W(const std::string& s) { return std::wstring(s.begin(), s.end()); }
    // The texts of the message boxes shown so far.
    static std::vector<std::wstring> Messages()
    {
        std::vector<std::wstring> texts;
        for (const auto& p : hvn::win::Prompter::Log())
            if (p.kind == L"MessageBox")
                texts.push_back(p.text);
        return texts;
    }
    static std::wstring Text(unsigned id)
    {
        CString text;
        text.LoadString(id);
        return static_cast<LPCWSTR>(text);
    }
    size_t MessageBoxes() const
    {
        size_t n = 0;
        for (const auto& p : hvn::win::Prompter::Log())
            n += p.kind == L"MessageBox";
        return n;
    }

    CWinApp winApp{L"DocumentTest"};
    EnglishResources english;
    CorvanCore::Application app;
    OperationManager manager;
    RecordingHost host;
    testsupport::TempFolder folder;
    std::unique_ptr<CCorvanDoc> document;
};

} // namespace doctest_support
