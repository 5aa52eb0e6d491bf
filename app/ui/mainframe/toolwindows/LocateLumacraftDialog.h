#pragma once
// Where the Lumacraft program lives: a path the user enters, kept in the current user's
// registry between runs.
#include <string>

#include "ui/controlkit/dialogs/CDialogCorvan.h"

class CDLgLocateLumacraft : public CDialogCorvan {
public:
    enum { IDD = 796, IDC_PATH = 1001 };
    explicit CDLgLocateLumacraft(CWnd* parent = nullptr);

    // "LumacraftLocation" under the current user's "SOFTWARE\BrightlayHarrowgroveDataInterchange";
    // empty when none is recorded.
    static std::wstring RecordedLocation();
    static bool RecordLocation(const std::wstring& location);

    CString m_path;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(CDataExchange* dx) override;
};

