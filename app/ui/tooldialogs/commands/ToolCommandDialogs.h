#pragma once
// The modal dialogs the document's tool commands ask for their values, installed into the
// document's tool-dialog slot at start-up. Dialogs no module supplies yet answer Cancel.
#include "document/DocumentHooks.h"

class ToolCommandDialogs : public DocumentHooks::IToolDialogs {
public:
    bool RunHollowDialog(DocumentHooks::HollowValues&) override { return false; }
    bool RunHollow(const std::vector<CorvanCore::Part*>&, const DocumentHooks::HollowValues&, int32_t) override
    {
        return false;
    }
    bool RunZCompensationDialog(ZCompensation::ZCompensationParameters&) override { return false; }
    bool RunZCompensation(const std::vector<CorvanCore::Part*>&, const ZCompensation::ZCompensationParameters&) override
    {
        return false;
    }
    bool RunMarkedTrianglesStitcher(double& maxEdgeLength, double& angle) override;
    bool RunPartFilterDialog(DocumentHooks::PartFilterValues& values) override;
    bool RunRemoveIdenticalTrianglesDialog(int32_t& same, int32_t& opposite) override;
};

// Installs the one instance into the document's slot and the password dialog into the part
// import. Called at start-up.
void RegisterToolCommandDialogs();
