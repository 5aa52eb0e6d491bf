#pragma once
// Small modal dialogs the document's commands and the part import open: the stitching of
// marked triangles, the password of an enciphered part container and the removal of
// identical triangles.
#include <cstdint>

#include "document/parts/PartContainer.h"
#include "platform/mfc/CDialog.h"
#include "ui/controlkit/controls/TransparentControls.h"
#include "ui/controlkit/dialogs/CDialogCorvan.h"

// The largest edge length of the triangles to make, in the user unit, and the angle.
class CDlgMarkedTrianglesStitcher : public CDialog {
public:
    static constexpr UINT kTemplate = 711;
    static constexpr UINT kUnitName = 4212, kTolerance = 1375, kAngle = 1023, kRangeMessage = 40877;

    CDlgMarkedTrianglesStitcher(float tolerance, float angle, CWnd* parent = nullptr);
    ~CDlgMarkedTrianglesStitcher() override;

    float tolerance;
    float angle;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
};

// The password an enciphered part container needs. The text lives only in this dialog and
// in the reader that asked for it.
class CDlgPassword : public CDialog {
public:
    static constexpr UINT kTemplate = 620;
    static constexpr UINT kPassword = 3405;

    explicit CDlgPassword(CWnd* parent = nullptr);
    ~CDlgPassword() override;

    CString password;

    // The part import's question: the dialog over the main window.
    static ContainerPasswordPrompt Ask(const std::wstring& fileName);

protected:
    void DoDataExchange(CDataExchange* dx) override;
};

// What happens to identical triangles and to pairs of opposite triangles, as the STL import
// settings keep it.
class CDlgRemoveIdenticalTriangles : public CDialogCorvan {
public:
    static constexpr UINT kTemplate = 642;
    static constexpr UINT kIdentical = 1063, kOpposite = 1064, kPicture = 5274, kDropContainer = 5293;
    static constexpr const wchar_t* kChapter = L"Import/STL";

    explicit CDlgRemoveIdenticalTriangles(CWnd* parent = nullptr);
    ~CDlgRemoveIdenticalTriangles() override;

    int identical = -1;
    int opposite = -1;
    // OK stores the two choices as the import's defaults.
    bool storeAsDefaults = false;

    CTransparentImage& GetPicture() { return m_picture; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void LoadSettings() override;
    void SaveSettings() override;

private:
    CTransparentImage m_picture;
};
