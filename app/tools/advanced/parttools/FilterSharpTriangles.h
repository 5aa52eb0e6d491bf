#pragma once
// The sharp-triangle filter of the selected parts: a length tolerance, a crease angle and a
// method (repair, delete or mark), kept in the current fix profile's sharp-triangle section
// beside the repair tools. The step of kind 140 runs the kernel's filter on each part's
// mesh with progress and cancel; undo restores the meshes.
#include <cstdint>
#include <functional>
#include <string>

#include "model/operations/undo/OperationTemplates.h"
#include "ui/controlkit/dialogs/CDialogCorvan.h"
#include "ui/controlkit/dialogs/DialogWithLog.h"

class MStlBase;
class MStlBaseOperatorFixerProfile;

struct OperationFilterSharpTrianglesParameters {
    int32_t tolerance = 100; // internal length units
    double angle = 5.0;      // degrees
    int32_t method = 0;      // 0 repair, 1 delete, 2 mark
    std::wstring logText;
};

class CDlgFilterSharpTriangles : public CDialogCorvan, public DialogWithLog {
public:
    static constexpr UINT kTemplate = 710;
    static constexpr UINT kTolerance = 4211, kUnit = 4210, kAngle = 1023, kFirstMethod = 1063;
    static constexpr UINT kMethodControls[4] = {1063, 1064, 2944, 5313};
    static constexpr UINT kToleranceLabel = 6155, kAngleLabel = 6156, kMethodLabel = 5313;

    CDlgFilterSharpTriangles(bool offerMethod, CWnd* parent = nullptr);

    // In the user unit.
    double tolerance = 0.02;
    double angle = 15.0;
    int method = 0;
    std::wstring logText; // written on OK

    // The profile the settings live in (default: the current fix profile).
    void SetProfile(MStlBaseOperatorFixerProfile* profile) { m_profile = profile; }
    void LoadSettings() override;
    void SaveSettings() override;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void WriteLog() override;

private:
    MStlBaseOperatorFixerProfile* Profile() const;
    bool m_offerMethod;
    MStlBaseOperatorFixerProfile* m_profile = nullptr;
};

class OperationFilterSharpTriangles : public CorvanCore::OperationUndoFile<OperationFilterSharpTrianglesParameters> {
public:
    static constexpr int32_t kKind = 140, kHistoryEvent = 140;
    static constexpr uint32_t kName = 41965;
    // Runs the filter on one mesh; false when it failed.
    using Filter = std::function<bool(MStlBase&, const OperationFilterSharpTrianglesParameters&)>;

    OperationFilterSharpTriangles() : OperationUndoFile(kKind) {}
    void GetName(std::wstring& name) override;
    bool _PreOperation() override;
    bool _DoOperation() override;
    void SetFilter(Filter filter) { m_filter = std::move(filter); }

    // The kernel's filter with the parameters: tolerance as its distance, the method as its mode.
    static bool FilterMesh(MStlBase& mesh, const OperationFilterSharpTrianglesParameters& p);

private:
    Filter m_filter = FilterMesh;
};

namespace FilterSharpTool {
constexpr uint32_t kCommand = 33659, kNoSelection = 37334;
void RunFilterSharpTriangles(CWnd* parent);
void RegisterFilterSharpTrianglesCommand();
} // namespace FilterSharpTool
