#pragma once
// Writers the part save uses besides its own formats, and the UDM export command.
#include <string>

#include "platform/mfc/CDialog.h"

class CCorvanDoc;
class MStlBase;
namespace CorvanCore {
class Part;
}

// The program's file version as "V%d.%d.%d.%d"; empty when it has none.
std::string ProgramVersionText();

// STL of the mesh as it stands (no placement applied): ASCII, binary, or binary with the
// mesh's colours. A file that cannot be created shows 34699, one not written completely 563;
// both answer false.
enum StlExportVariant : int { kStlAscii = 0, kStlBinary = 1, kStlColoured = 2 };
bool ExportStl(const std::wstring& path, MStlBase* mesh, int variant);

// The path joins the application's recent files, when it keeps a list.
void AddToRecentFiles(const std::wstring& path);

// The part, prepared by every step of Export::ScopedStlPreExportSaver, as UDM text. A part without a mesh leaves an empty file and succeeds. A
// file that cannot be created shows 34699, a disk that fills up 563; both answer false.
bool ExportUdm(const std::wstring& path, CorvanCore::Part* part);

// The point-cloud dialog: the file and the layout of its lines (0: "6", "0 0 0 0" and the
// count before "x y z" lines; 1: the count, then "x y z"; 2: a "! Point Format" header, then
// "X x Y y Z z"). The browse button shows only when browsing is allowed.
class CDlgExportPointCloud : public CDialog {
public:
    enum { IDD = 758, IDC_PATH = 4339, IDC_LAYOUT = 1063, IDC_BROWSE = 4509 };
    explicit CDlgExportPointCloud(CWnd* parent = nullptr);
    CString m_path;
    int m_layout = 0;
    bool m_browse = false;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnBrowse();
    DECLARE_MESSAGE_MAP()
};

// The mesh's points, in point-list order and millimetres ("%f"), in the given layout; false
// when the file cannot be opened (no message) or the disk fills up (563).
bool WritePointCloud(const std::wstring& path, MStlBase* mesh, int layout);
// The dialog first, with browsing off; Cancel writes nothing and answers false.
bool ExportPointCloud(const std::wstring& path, MStlBase* mesh);

// Command 38259: a save dialog per selected part of the main data set, each chosen file
// written by ExportUdm.
void ExportSelectedPartsAsUdm(CCorvanDoc& document);
