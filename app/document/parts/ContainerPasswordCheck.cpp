#include "document/parts/ContainerPasswordCheck.h"

#include <cstring>

#include "common/WordCipher.h"
#include "common/files/MFile.h"
#include "document/parts/PartContainer.h"
#include "platform/mfc/CDialog.h"
#include "xmlpersist/zip/SAXEncryption.h"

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
    unsigned char head[8] = {};
    if (in.file.READ(head, 8) != 8) {
        AfxMessageBox(kContainerPasswordWrong, MB_OK);
        return false;
    }
    const std::string password8 = ContainerPasswordBytes(CString(password.c_str()));
    hvn::cipher::DecryptData(head + 4, 4, HvnCryptography::PDESKeyGen(password8.c_str()));
    if (std::memcmp(head, "HVNCOM", 6) == 0 || std::memcmp(head, "HVNZIP", 6) == 0)
        return true;
    AfxMessageBox(kContainerPasswordWrong, MB_OK);
    return false;
}
