#pragma once
// The job tool's page under "System": the path of Quenly's front end. The send of parts to
// the job tool opens it when no front end is found.
#include "ui/preferences/PreferencePageBase.h"

class CPreferencesPageRPJobTool : public CPreferencesPageRP {
public:
    static constexpr UINT IDD = 45347;
    static constexpr UINT kCaption = 40618;
    static constexpr UINT kPath = 1001;

    CPreferencesPageRPJobTool() : CPreferencesPageRP(IDD) {}
    BOOL OnInitDialog() override;
    void ResetToDefaults() override;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    bool _UpdateValues() override;
    bool _UpdateControls() override;

private:
    CString m_path;
};
