#pragma once
// Pictures of parts, of a list of parts and of the whole build platform drawn off screen by
// the process's software renderer into a memory bitmap of the asked size and written as JPEG
// files. The data set's camera is borrowed for the picture and given back, so the 3D view
// shows the same scene before and after; so are the parts' render modes, the dimension flag,
// the model's part renderer and any translation. One picture at a time: a picture must not
// overlap a repaint of the view.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/scene/items/ItemInterfaces.h"
#include "platform/win/gdi/RasterDC.h"
#include "reports/engine/template/DocGenParser.h"

class IVDisplaySurface;
class IVRender;

namespace CorvanCore {
class DataSet;
class IDataItem;
class Part;
} // namespace CorvanCore

namespace reports {

// The picture parameters with the JPEG quality (0 to 100; above, and negative, give 100).
struct PictureParameters : MSViewParams {
    PictureParameters() = default;
    explicit PictureParameters(const MSViewParams& view, int32_t quality = 90) : MSViewParams(view), quality(quality)
    {
    }
    int32_t quality = 90;
};

enum PictureResult : int32_t {
    kPictureWritten = 0,
    kPictureBadSize = 1,
    kPictureNoBitmap = 2,
    kPictureNoView = 3,
    // The off-screen renderer is held elsewhere or could not start.
    kPictureNoRenderer = 4,
    kPictureNotWritten = 5,
};

// One part centred in the picture; with its supports when asked.
PictureResult RenderPartPicture(CorvanCore::DataSet& set, CorvanCore::Part& part, const std::wstring& file,
                                const PictureParameters& parameters, bool showDimensions = false);
// The parts, without supports or platform.
PictureResult RenderPartsPicture(CorvanCore::DataSet& set, const std::vector<CorvanCore::Part*>& parts,
                                 const std::wstring& file, const PictureParameters& parameters,
                                 bool showDimensions = false);
// The visible parts with the machine's platform.
PictureResult RenderPlatformPicture(CorvanCore::DataSet& set, const std::wstring& file,
                                    const PictureParameters& parameters, bool showDimensions = false);

// What a picture of chosen items shows: the items drawn, in order; the parts among them,
// which take the picture's render mode; the box the camera frames (empty: the background).
struct PictureScene {
    std::vector<CorvanCore::IDataItem*> items;
    std::vector<CorvanCore::Part*> parts;
    CorvanCore::IntegerBox box;
};
PictureResult RenderScenePicture(CorvanCore::DataSet& set, const PictureScene& scene, const std::wstring& file,
                                 const PictureParameters& parameters, bool showDimensions = false);
// A report tag's picture of the scene in a file of its own in the temporary folder; true
// with its path.
bool RenderReportScenePicture(CorvanCore::DataSet& set, const PictureScene& scene, const PictureParameters& parameters,
                              std::wstring& path);
// The data set's visible parts in list order.
std::vector<CorvanCore::Part*> VisiblePartsOf(const CorvanCore::DataSet& set);

// Index 0 or more: that part of the data set (in list order); -1 the platform; -2 the
// selected parts. A path naming a folder takes the part's (or the machine's) name with
// ".jpg"; one file per part names each file after its part. Names lose the characters
// a file name cannot hold. True when every file was written.
bool CreatePictureFiles(CorvanCore::DataSet& set, int32_t index, const std::wstring& path, bool onePerPart,
                        const PictureParameters& parameters);

// The rows of a 24-bit bitmap selected into no device context, as JPEG; false when the
// bitmap cannot be read or the file not written (no partial file stays).
bool WritePictureJpeg(const std::wstring& path, HBITMAP bitmap, HDC dc, int32_t width, int32_t height,
                      int32_t quality);

// The render device of the off-screen renderer, made by the stub that owns it.
std::unique_ptr<IVDisplaySurface> CreateRenderDevice(IVRender* renderer);

// A GDI object remembered when another was selected over it; selected back at the end.
struct SelectedObject {
    HDC dc = nullptr;
    HGDIOBJ object = nullptr;
};
void RestoreSelectedObject(const SelectedObject& selected);

// Fills the picture services of the report tags and of the measurement loop.
void InstallReportPictures();

} // namespace reports
