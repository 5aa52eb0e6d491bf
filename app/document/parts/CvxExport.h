#pragma once
// Writing parts into compressed part containers (".cvx"), optionally enciphered and
// optionally joined to the outside converter program into a self-converting executable;
// and the border wireframe of parts as IGES polylines.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/mfc/CString.h"

class CCorvanDoc;
class MFile;
class MStlBase;
namespace CorvanCore {
class DataSet;
class Part;
} // namespace CorvanCore

enum CvxExportMessage : unsigned {
    kCvxConverterMissing = 35001,
    kCvxCannotCreateExe = 35002,
    kCvxConverterUnknown = 35003,
    kCvxUcsQuestion = 38108,
    kIgesParameterFile = 34963,
    kIgesDirectoryFile = 34964,
    kIgesWriteFailed = 34965,
    kFixtureMeshesMissing = 34993,
    kFixtureSceneEmpty = 34994,
};

// Writes the container: the "HVNZIP" header (version 2.1), the parts' scene compressed,
// enciphered with the password when it is not empty. Written beside the target and renamed
// over it only when complete. With the converter the ".cvx" becomes "<path>.exe" and the
// ".cvx" is removed after a successful join (kept when the join fails). False, after its
// message, on a failure.
bool WriteCvxFile(const std::wstring& path, const CString& password, const std::vector<CorvanCore::Part*>& parts,
                  bool withConverter);

// The visual scene of the parts (orientation, one mesh visual per part) into the stream.
bool WriteCvxScene(const std::vector<CorvanCore::Part*>& parts, MFile& file);

// What the fixture module's scene export takes from the data set.
struct FixtureSceneChoice {
    bool parts = true;
    bool fixtures = true;
    bool basePlates = true;
    bool beams = true;
};
// The chosen parts of the data set, then its fixtures, base plates and beams, as one scene in
// a container like the parts' own (enciphered with a password that is not empty). Chosen
// fixtures not yet built are built first (message 34993 when one cannot be: it goes in as
// its preview). With nothing to write, message 34994 and false; a failure to write shows
// its message.
bool ExportFixtureScene(const CString& password, const std::wstring& path, const FixtureSceneChoice& choice,
                        CorvanCore::DataSet* set);

// The user's coordinate systems stay behind in the exports and part files, which write meshes
// only: with systems in the main data set the person is asked whether to go on without them
// (true when there are none).
bool GoOnWithoutUserSystems();

// Joins the converter ("cvx2stl.exe" beside the program) in front of the container.
bool AttachCvxConverter(const std::wstring& cvxPath, const std::wstring& exePath);
// Where the converter is looked for; tests point it elsewhere (empty: beside the program).
void SetCvxConverterPath(const std::wstring& path);
std::wstring GetCvxConverterPath();

// The choices of the export dialog: the ticked parts, the password and the converter.
struct CvxExportChoice {
    bool ok = false;
    std::vector<bool> ticked; // one per offered part
    CString password;
    bool withConverter = false;
    // The ticked fixtures of the offered data set, made into parts for the write (their mesh
    // and name); they die with the choice.
    std::vector<std::shared_ptr<CorvanCore::Part>> fixtureParts;
};
// Offered parts with their initial ticks, and the data set whose fixtures follow them (null:
// none); the default shows the export dialog.
using CvxExportAsker = CvxExportChoice (*)(const std::vector<CorvanCore::Part*>& parts,
                                           const std::vector<bool>& ticked, CorvanCore::DataSet* fixtures);
void SetCvxExportAsker(CvxExportAsker asker);

// The part save (one part) and the project save (the main data set's parts): the export
// dialog, then WriteCvxFile. `cancelled` is set when the dialog was cancelled.
bool SaveCvxWithDialog(bool& cancelled, const std::wstring& path, CorvanCore::Part* part, bool preselectSelected);
// The automation entry: STL folder, or parts by index (-2 selected, -1 all, else one).
bool SaveCvxScripted(bool stlFolder, const std::wstring& path, const CString& password, CCorvanDoc* document,
                     int partIndex);
// Command 33504: export compressed mesh. Both commands first ask whether to go on when the
// scene holds user coordinate systems, which neither file carries; No writes nothing.
void ExportCvx(CCorvanDoc& document);
// Command 33611: the selected parts' border wireframes as IGES polylines.
void ExportWireframeAsIges(CCorvanDoc& document);

// Makes the mail command write its compressed attachments with WriteCvxFile.
void InstallCvxMailWriter();

// The wireframe polylines of one part in millimetres: each border contour with more than
// one point, closed contours repeating their first point at the end.
std::vector<std::vector<float>> PartWireframePolylines(CorvanCore::Part& part);
std::vector<std::vector<float>> MeshWireframePolylines(MStlBase* mesh);
// Those polylines as an IGES file (inch named when the user unit is the inch); each failing
// step shows its warning and answers false.
bool ExportIgesBorders(MStlBase* mesh, const std::wstring& path);
