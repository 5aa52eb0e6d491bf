#include "document/parts/ContainerPasswordCheck.h"

#include <cstdint>
#include <optional>
#include <vector>

#include "common/files/MFile.h"
#include "document/parts/PartContainer.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/CWinApp.h"
#include "visual/PartContainerImage.h"

namespace {

constexpr unsigned kContainerPasswordWrong = 40019;

// Closes the file on every way out, the exceptions included.
struct OpenFile {
    MFile file;
    ~OpenFile() { file.CLOSE(); }
};

} // namespace

bool CheckContainerPassword(const std::wstring& password, const std::wstring& path)
{
    OpenFile in;
    if (!in.file.OPEN_READ(MFileName(path.c_str())))
        throw FileNotOpenedException();
    if (in.file.SIZE() <= 0) {
        AfxMessageBox(kContainerNotAContainer, MB_OK);
        throw FileIsBadException();
    }
    std::optional<CWaitCursorScope> wait;
    if (CWinApp* app = AfxGetApp())
        wait.emplace(*app);
    // The same test the container reader makes, so a file passes here exactly when the
    // reader will open it with this password.
    uint8_t head[8] = {};
    const unsigned read = in.file.READ(head, 8);
    if (vis::HasContainerSignature(std::vector<uint8_t>(head, head + read)) &&
        vis::OpenContainerHead(head, read, ContainerPasswordBytes(CString(password.c_str()))))
        return true;
    AfxMessageBox(kContainerPasswordWrong, MB_OK);
    return false;
}
