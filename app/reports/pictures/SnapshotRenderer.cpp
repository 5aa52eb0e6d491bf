/*
 * Turns a data set into a JPEG file: one part, several parts, the whole platform or the platform
 * with one measurement. The public functions gather the items, the parts and a bounding box and
 * pass them to RenderPicture, which takes the off-screen renderer, borrows the data set's camera
 * and calls back a drawing step. DrawPicture then makes a 3D pass through a render device and a 2D
 * pass over it in the same bitmap. Camera, materials, placements and renderer settings belong to
 * the live model, so scope objects change them and put them back.
 */
#include "reports/pictures/SnapshotRenderer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include <unistd.h>

#include "common/files/MFileName.h"
#include "kernel/geometry/transforms/MMTransform.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/operations/parts/PartCollection.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/ViewPoint.h"
#include "model/scene/items/MachineLayer.h"
#include "model/scene/items/Material.h"
#include "model/scene/parts/Part.h"
#include "model/scene/render/RenderState.h"
#include "platform/gdiplus/ImageEncode.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/files/Paths.h"
#include "render/DisplaySurface.h"
#include "render/Render.h"
#include "render/RenderFactory.h"
#include "reports/ReportServices.h"
#include "reports/pictures/PreviewRenderer.h"
#include "measure/items/MeasurementItem.h"
#include "measure/report/MeasurementReportLoop.h"
#include "ui/view/FrameDrawing.h"

namespace reports {

namespace {

using CorvanCore::DataSet;
using CorvanCore::IntegerBox;
using CorvanCore::Part;

// Angles about X, Y and Z of the view directions 1 to 7.
constexpr double kDirectionAngles[7][3] = {
    {0, 0, 0}, {-90, 0, 90}, {0, 180, 0}, {-90, 0, 270}, {90, 180, 0}, {-90, 0, 0}, {-70, 0, 30},
};

// Part render mode for each picture render mode (0 keeps the parts' own).
constexpr int32_t kPartModeOfPictureMode[6] = {
    CorvanCore::PartMaterial::NotSet,          CorvanCore::PartMaterial::Shaded,
    CorvanCore::PartMaterial::Wireframe,       CorvanCore::PartMaterial::ShadedWireframe,
    CorvanCore::PartMaterial::ShadedEdges,     CorvanCore::PartMaterial::Box,
};

// The window a projection needs at least on each axis (internal units).
constexpr double kMinimumWindow = 6;

CorvanCore::Renderers* ModelRenderers()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    return application ? application->GetRenderers() : nullptr;
}

// The parts keep the order in which they were collected; CreatePictureFiles relies on this when it
// takes a part by its index.
std::vector<Part*> PartsOf(const DataSet& set, bool visibleOnly, bool selectedOnly)
{
    std::vector<Part*> all, kept;
    CorvanCore::CollectPartsOfDataSet(all, &set);
    for (Part* part : all)
        if ((!visibleOnly || part->IsVisible()) && (!selectedOnly || part->IsSelected()))
            kept.push_back(part);
    return kept;
}

// An empty list leaves the box as constructed, and RenderPicture then draws nothing if that box
// counts as empty.
IntegerBox BoxOf(const std::vector<Part*>& parts)
{
    IntegerBox box;
    const MMTransformMatrix identity;
    for (Part* part : parts) {
        IntegerBox own;
        part->GetBoundingBox(own, false, identity);
        box.Unite(own);
    }
    return box;
}

IntegerBox MachinePlatformBox(const DataSet& set, bool visibleOnly)
{
    IntegerBox box;
    MachineLayer::IMachine* machine = MachineLayer::GetMachine(&set);
    // With visibleOnly false a hidden machine still counts, so the picture's frame does not depend
    // on whether the machine is shown.
    if (!machine || (visibleOnly && !machine->IsVisible()))
        return box;
    MStlBase& mesh = machine->GetPlatformMesh(true);
    if (mesh.CountTriangles() == 0)
        return box;
    const double v[6] = {mesh.GetBoundingBoxMinX(), mesh.GetBoundingBoxMaxX(), mesh.GetBoundingBoxMinY(),
                         mesh.GetBoundingBoxMaxY(), mesh.GetBoundingBoxMinZ(), mesh.GetBoundingBoxMaxZ()};
    // The mesh keeps its bounds as floating point numbers while the picture boxes are whole
    // numbers; each bound goes to the nearest one, so 10.6 becomes 11.
    for (int i = 0; i < 6; ++i)
        box[i] = int32_t(std::lround(v[i]));
    return box;
}

// The data set's camera for the time of one picture, given back on every path.
class BorrowedCamera {
public:
    // The saved camera is a full copy, because SetUpPictureView and the drawing work on the data
    // set's own camera object.
    explicit BorrowedCamera(DataSet& set) : m_set(set), m_saved(set.GetViewPoint()) {}
    ~BorrowedCamera() { m_set.SetViewPoint(m_saved); }
    BorrowedCamera(const BorrowedCamera&) = delete;
    BorrowedCamera& operator=(const BorrowedCamera&) = delete;

private:
    DataSet& m_set;
    CorvanCore::ViewPoint m_saved;
};

// The camera of the picture: the view's turn (or the direction's about the box centre), the
// view's window (or the box as turned), the picture's size and the box's depth.
bool SetUpPictureView(const IntegerBox& box, DataSet& set, const MSViewParams& parameters)
{
    // This is the data set's live camera, so the call belongs inside a BorrowedCamera scope.
    CorvanCore::ViewPoint& camera = set.GetViewPoint();
    const MMPoint3d<double> centre((double(box[0]) + box[1]) / 2, (double(box[2]) + box[3]) / 2,
                                   (double(box[4]) + box[5]) / 2);
    // Any other direction, such as 0, keeps the turn and centre that the camera already has.
    if (parameters.viewDirection >= 1 && parameters.viewDirection <= 7) {
        const double* a = kDirectionAngles[parameters.viewDirection - 1];
        camera.SetCenter(centre);
        camera.SetAngles(a[0], a[1], a[2]);
    }
    // Minimum and maximum start at the opposite extremes, so the first corner replaces both on
    // every axis.
    double turned[6] = {std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
                        std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
                        std::numeric_limits<double>::max(), -std::numeric_limits<double>::max()};
    const MMTransformMatrix& rotation = camera.GetRotationMatrix();
    // The three bits of the corner number choose minimum or maximum for X, Y and Z: corner 5 is
    // binary 101 and takes box[1], box[2] and box[5]. All eight are needed, since after a turn any
    // of them can be the outermost.
    for (int corner = 0; corner < 8; ++corner) {
        MMPoint3d<double> p;
        rotation.Transform(p, MMPoint3d<double>(box[corner & 1], box[2 + (corner >> 1 & 1)], box[4 + (corner >> 2 & 1)]),
                           false);
        const double xyz[3] = {p.x, p.y, p.z};
        for (int axis = 0; axis < 3; ++axis) {
            turned[2 * axis] = std::min(turned[2 * axis], xyz[axis]);
            turned[2 * axis + 1] = std::max(turned[2 * axis + 1], xyz[axis]);
        }
    }
    double current[6];
    camera.GetViewWindow(current);
    // A data set the view has never shown has no window yet: the box is fitted instead.
    if (parameters.unzoom || current[1] <= current[0] || current[3] <= current[2]) {
        // The box as the camera turns it, so that a turned part is not cut off.
        double window[6];
        for (int axis = 0; axis < 2; ++axis) {
            const double middle = (turned[2 * axis] + turned[2 * axis + 1]) / 2;
            // A side that is too short is widened about its middle: 10 to 12 has the middle 11 and
            // a half width of 3, which gives the window 8 to 14. A box seen edge-on would
            // otherwise have no width to project.
            const double half = std::max(turned[2 * axis + 1] - turned[2 * axis], kMinimumWindow) / 2;
            window[2 * axis] = std::round(middle - half);
            window[2 * axis + 1] = std::round(middle + half);
        }
        window[4] = turned[4];
        window[5] = turned[5];
        camera.SetViewBox(window);
    }
    camera.SetViewportRect(0, 0, parameters.width, parameters.height);
    // The depth comes from the turned box even when the view keeps its own window, so that the
    // items are not cut off in front or behind.
    camera.SetDepthRange(turned[4], turned[5]);
    return camera.IsProjectionValid();
}

// Each part in the picture's render mode; a part still in it afterwards gets its own back.
class ScopedRenderMode {
public:
    ScopedRenderMode(const std::vector<Part*>& parts, int32_t pictureMode)
    {
        // Picture mode 0 and modes outside 1 to 5 give 0 here, and the parts are then left alone.
        // Mode 5, for example, puts every part into box mode.
        const int32_t wanted = pictureMode >= 1 && pictureMode <= 5 ? kPartModeOfPictureMode[pictureMode] : 0;
        m_wanted = wanted;
        if (wanted == 0)
            return;
        for (Part* part : parts)
            if (CorvanCore::PartMaterial* material = CorvanCore::GetOrCreatePartMaterial(*part))
                if (material->GetViewMode() != wanted) {
                    // The old mode is noted before the change. A material met a second time
                    // already has the wanted mode and is skipped, so its true old mode is not
                    // overwritten; the materials must outlive this object.
                    m_saved.emplace_back(material, material->GetViewMode());
                    material->SetViewMode(wanted);
                }
    }
    ~ScopedRenderMode()
    {
        // A material whose mode is no longer the wanted one was changed by someone else in the
        // meantime, and that change stays.
        for (auto& [material, mode] : m_saved)
            if (material->GetViewMode() == m_wanted)
                material->SetViewMode(mode);
    }
    ScopedRenderMode(const ScopedRenderMode&) = delete;
    ScopedRenderMode& operator=(const ScopedRenderMode&) = delete;

private:
    std::vector<std::pair<CorvanCore::PartMaterial*, int32_t>> m_saved;
    int32_t m_wanted = 0;
};

// Sets the dimension switch of the shared renderers for one picture; PartPreviewRenderer reads it
// in both the decision to draw the box and the drawing itself.
class ScopedShowPartDimensions {
public:
    explicit ScopedShowPartDimensions(bool show) : m_renderers(ModelRenderers())
    {
        if (m_renderers) {
            m_previous = m_renderers->IsShowPartDimensions();
            m_renderers->SetShowPartDimensions(show);
        }
    }
    ~ScopedShowPartDimensions()
    {
        // Uses the pointer found at the start, so the old value goes back to the same object it
        // was read from.
        if (m_renderers)
            m_renderers->SetShowPartDimensions(m_previous);
    }
    ScopedShowPartDimensions(const ScopedShowPartDimensions&) = delete;
    ScopedShowPartDimensions& operator=(const ScopedShowPartDimensions&) = delete;

private:
    CorvanCore::Renderers* m_renderers;
    bool m_previous = false;
};

// The part moved for the time of the picture; its own placement comes back exactly.
class ScopedTranslation {
public:
    ScopedTranslation(Part& part, const MMPoint3d<double>& by) : m_part(part), m_saved(part.GetTransform())
    {
        // Moves by whole units, so a shift of 2.4 becomes 2. Restoring the saved matrix leaves no
        // rounding behind, which moving back by the same amount could not promise.
        m_part.Translate(int32_t(std::lround(by.x)), int32_t(std::lround(by.y)), int32_t(std::lround(by.z)));
    }
    ~ScopedTranslation() { m_part.SetTransform(m_saved); }
    ScopedTranslation(const ScopedTranslation&) = delete;
    ScopedTranslation& operator=(const ScopedTranslation&) = delete;

private:
    Part& m_part;
    MMTransformMatrix m_saved;
};

// The process's off-screen renderer while held; null when another picture holds it.
class HeldRenderer {
public:
    // The renderer is asked for once; a second HeldRenderer made while this one lives gets null
    // and must not release what it never had.
    HeldRenderer() : m_renderer(AcquireOffscreenRenderer()) {}
    ~HeldRenderer()
    {
        if (m_renderer)
            ReleaseOffscreenRenderer();
    }
    HeldRenderer(const HeldRenderer&) = delete;
    HeldRenderer& operator=(const HeldRenderer&) = delete;
    IVRender* Get() const { return m_renderer; }

private:
    IVRender* m_renderer;
};

// Uncompressed, 24 bits, bottom-up rows.
BITMAPINFO TwentyFourBitInfo(int32_t width, int32_t height)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A positive height is what makes the rows bottom-up; WritePictureJpeg uses the same header
    // and counts its scan lines accordingly.
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

// A 24-bit bottom-up bitmap of the picture's size with its memory device context.
class MemoryBitmap {
public:
    MemoryBitmap(int32_t width, int32_t height)
    {
        m_dc = CreateCompatibleDC(nullptr);
        const BITMAPINFO info = TwentyFourBitInfo(width, height);
        void* bits = nullptr;
        // The pointer to the pixels is not kept, because they are read back later through
        // GetDIBits.
        m_bitmap = m_dc ? CreateDIBSection(m_dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
    }
    ~MemoryBitmap()
    {
        // The bitmap must no longer be selected into a device context here, as GDI does not delete
        // a selected one; each user therefore ends with RestoreSelectedObject.
        if (m_bitmap)
            DeleteObject(m_bitmap);
        if (m_dc)
            DeleteDC(m_dc);
    }
    MemoryBitmap(const MemoryBitmap&) = delete;
    MemoryBitmap& operator=(const MemoryBitmap&) = delete;
    bool IsValid() const { return m_dc && m_bitmap; }
    HDC Dc() const { return m_dc; }
    HBITMAP Bitmap() const { return m_bitmap; }

private:
    HDC m_dc = nullptr;
    HBITMAP m_bitmap = nullptr;
};

void FillBackground(HDC dc, const MSViewParams& parameters)
{
    HBRUSH brush = CreateSolidBrush(COLORREF(parameters.background));
    // FillRect leaves out the right and bottom edges, so these bounds cover exactly the width by
    // height pixels.
    RECT whole{0, 0, parameters.width, parameters.height};
    FillRect(dc, &whole, brush);
    DeleteObject(brush);
}

// What one call of DrawPicture shows: the items are drawn, while the parts are those put into the
// picture's render mode. Both lists hold pointers that the data set's owner keeps alive.
struct PictureItems {
    std::vector<CorvanCore::IDataItem*> items;
    std::vector<Part*> parts;
    // Part pictures carry the orientation axes of the view's angles.
    bool axes = false;
    // Drawn in the 2D pass alone, after the items; null when the picture has none.
    Measure::RPMeasurement* measurement = nullptr;
};

void RenderEach(const std::vector<CorvanCore::IDataItem*>& items, CorvanCore::IRenderingContext& context,
                IVRender* renderer)
{
    // The state is taken once, before the first item, and set again before each one, so that what
    // one item changes does not reach the next. The 2D pass comes with a null renderer and skips
    // this.
    IVRenderState state;
    if (renderer)
        renderer->GetState(state);
    // Items that cannot be rendered are passed over without failing the picture.
    for (CorvanCore::IDataItem* item : items)
        if (auto* renderable = dynamic_cast<CorvanCore::IRenderable*>(item)) {
            if (renderer)
                renderer->RestoreState(state);
            renderable->Render(&context);
        }
}

// Both passes into the memory bitmap under the scopes of the picture; each scope gives its
// state back on the way out.
void DrawPicture(DataSet& set, IVRender* renderer, const MemoryBitmap& bitmap, const PictureParameters& parameters,
                 bool showDimensions, const PictureItems& what)
{
    // These three scopes must stand before both passes, since the preview renderer decides by mode
    // and dimension switch what each pass draws.
    ScopedRenderMode modes(what.parts, parameters.renderMode);
    ScopedShowPartDimensions dimensions(showDimensions);
    Corvan::ScopedPreviewRenderer preview;
    CorvanCore::ViewPoint& camera = set.GetViewPoint();
    // Both passes end up in this bitmap, so it stays selected until the last line of the function.
    const SelectedObject selected{bitmap.Dc(), SelectObject(bitmap.Dc(), bitmap.Bitmap())};
    CDC target(bitmap.Dc());
    std::unique_ptr<IVDisplaySurface> device = CreateRenderDevice(renderer);
    // The steps run in this order and stop at the first failure. Without a bound device the
    // picture is still made: background and 2D pass, but no 3D content.
    const bool bound = device && device->CreateBuffers(parameters.width, parameters.height) &&
                       renderer->Attach(device.get(), &target);
    if (bound) {
        // Detaches the renderer at the end of the block, also when drawing throws, so that it
        // never stays attached to a device that is about to be destroyed.
        struct Detach {
            IVRender* renderer;
            ~Detach() { renderer->Detach(); }
        } detach{renderer};
        device->Clear(COLORREF(parameters.background), true, true);
        // The pass uses the camera as SetUpPictureView left it, with an identity model matrix; the
        // view is loaded before the lights are set and the first item is drawn.
        CorvanCore::LoadViewPointMatrices(renderer, camera, MMTransformMatrix());
        ApplyViewLights(renderer);
        RenderingContext context(renderer, device.get(), &camera);
        RenderEach(what.items, context, renderer);
    }
    // This must come before the 2D pass, as presenting or filling afterwards would cover the
    // boxes, the measurement and the axes.
    if (bound)
        device->Present(&target);
    else
        FillBackground(bitmap.Dc(), parameters);
    // This context has a device context but no renderer, which makes it the 2D pass for the items.
    RenderingContext overlay(&target, &camera);
    RenderEach(what.items, overlay, nullptr);
    if (what.measurement)
        if (auto* renderable = dynamic_cast<CorvanCore::IRenderable*>(what.measurement))
            renderable->Render(&overlay);
    // Drawn last, over everything else, with the angles that the camera has for this picture.
    if (what.axes) {
        double angles[3];
        camera.GetAngles(angles[0], angles[1], angles[2]);
        DrawOrientationAxes(angles, &overlay);
    }
    // GetDIBits needs a bitmap that is not selected into a device context, so WritePictureJpeg
    // depends on this step.
    RestoreSelectedObject(selected);
}

// The steps every picture shares: size, renderer, bitmap, camera, drawing, file.
template <class Draw>
PictureResult RenderPicture(DataSet& set, const IntegerBox& box, const std::wstring& file,
                            const PictureParameters& parameters, Draw draw)
{
    // Tested first, so that a bad size takes neither the renderer nor a bitmap.
    if (parameters.width < 1 || parameters.height < 1)
        return kPictureBadSize;
    // Held until the file is written. A picture started from inside the drawing step would find
    // the renderer taken and return kPictureNoRenderer.
    HeldRenderer renderer;
    if (!renderer.Get())
        return kPictureNoRenderer;
    MemoryBitmap bitmap(parameters.width, parameters.height);
    if (!bitmap.IsValid())
        return kPictureNoBitmap;
    {
        // An empty bitmap is black: a picture of nothing shows the background.
        const SelectedObject selected{bitmap.Dc(), SelectObject(bitmap.Dc(), bitmap.Bitmap())};
        FillBackground(bitmap.Dc(), parameters);
        RestoreSelectedObject(selected);
    }
    // An empty box skips camera and drawing, yet the file is still written and shows the plain
    // background.
    if (box.IsNonEmpty()) {
        // The camera returns at the end of this block, before the file is written, and also when
        // the view is refused.
        BorrowedCamera borrowed(set);
        if (!SetUpPictureView(box, set, parameters))
            return kPictureNoView;
        draw(renderer.Get(), bitmap);
    }
    return WritePictureJpeg(file, bitmap.Bitmap(), bitmap.Dc(), parameters.width, parameters.height,
                            parameters.quality)
               ? kPictureWritten
               : kPictureNotWritten;
}

// The range is copied pointer by pointer, because a vector of parts does not convert to a vector
// of their base type.
std::vector<CorvanCore::IDataItem*> AsItems(const std::vector<Part*>& parts)
{
    return std::vector<CorvanCore::IDataItem*>(parts.begin(), parts.end());
}

// Separators and the characters Windows refuses in a name become blanks.
std::wstring FileTitle(const std::wstring& name)
{
    MFileName file;
    file.SET_FILE_PART(name.c_str());
    const wchar_t* title = file.GET_FILE_PART();
    return title ? title : L"";
}

// A picture file of its own for a report tag, in the temporary folder; the process id keeps
// apart the pictures of programs running side by side.
std::wstring ReportPictureFile()
{
    MFileName file;
    // Process 4321, for example, gets names that start with crp4321-.
    const std::wstring prefix = L"crp" + std::to_wstring(::getpid()) + L"-";
    file.SET_TEMP_NAME(nullptr, prefix.c_str(), L".jpg");
    const wchar_t* path = file.GET();
    // An empty result means that no name could be made; the callers test for it before drawing.
    return file.GET_FILE_PART() && path ? path : L"";
}

} // namespace

// Gives null when there is no renderer or it has no factory stub, and DrawPicture then goes on
// without its 3D pass. The caller owns the surface.
std::unique_ptr<IVDisplaySurface> CreateRenderDevice(IVRender* renderer)
{
    if (!renderer || !GetRenderFactoryStub(renderer))
        return nullptr;
    return std::unique_ptr<IVDisplaySurface>(CreateDisplaySurface(renderer, nullptr));
}

void RestoreSelectedObject(const SelectedObject& selected)
{
    // A null object means that the earlier selection did not succeed, so there is nothing to put
    // back.
    if (selected.object)
        SelectObject(selected.dc, selected.object);
}

bool WritePictureJpeg(const std::wstring& path, HBITMAP bitmap, HDC dc, int32_t width, int32_t height,
                      int32_t quality)
{
    if (!bitmap || width < 1 || height < 1)
        return false;
    // Read as unsigned: a negative quality is above 100.
    const int level = int(std::min<uint32_t>(uint32_t(quality), 100u));
    BITMAPINFO info = TwentyFourBitInfo(width, height);
    // Rows of a 24-bit bitmap are padded to a multiple of four bytes: a width of 5 needs 15 bytes
    // and takes 16, a width of 4 needs 12 and takes 12.
    const size_t stride = (size_t(width) * 3 + 3) & ~size_t(3);
    std::vector<uint8_t> row(stride);
    hvn::gdiplus::DecodedImage image;
    image.width = uint32_t(width);
    image.height = uint32_t(height);
    // One 32-bit value per pixel without padding, unlike the rows read from the bitmap.
    image.pixels.resize(size_t(width) * size_t(height));
    for (int32_t r = 0; r < height; ++r) {
        // Rows are stored bottom-up: row r of the picture is scan line height - 1 - r.
        if (GetDIBits(dc, bitmap, UINT(height - 1 - r), 1, row.data(), &info, DIB_RGB_COLORS) != 1)
            return false;
        uint32_t* out = image.pixels.data() + size_t(r) * size_t(width);
        for (int32_t x = 0; x < width; ++x) {
            const uint8_t* bgr = row.data() + size_t(x) * 3;
            // The bytes lie as blue, green, red and are packed below an opaque alpha: 0, 0, 255
            // becomes 0xFFFF0000, pure red.
            out[x] = 0xFF000000u | uint32_t(bgr[2]) << 16 | uint32_t(bgr[1]) << 8 | bgr[0];
        }
    }
    std::vector<uint8_t> bytes;
    // The file is touched only after the encoding has succeeded; WritePictureFile reports success
    // as 0.
    return hvn::gdiplus::EncodeJpeg(image, level, bytes) && hvn::gdiplus::WritePictureFile(path, bytes) == 0;
}

PictureResult RenderPartPicture(DataSet& set, Part& part, const std::wstring& file,
                                const PictureParameters& parameters, bool showDimensions)
{
    // Taken before the part is moved, because the camera is set up and the shift is worked out
    // from its own place.
    IntegerBox box;
    part.GetBoundingBox(box, false, MMTransformMatrix());
    return RenderPicture(set, box, file, parameters, [&](IVRender* renderer, const MemoryBitmap& bitmap) {
        // The part's centre goes where the camera looks at the middle of the picture, at its
        // own depth, so that the picture's depth range still holds it.
        const CorvanCore::ViewPoint& camera = set.GetViewPoint();
        // Read inside the drawing step, when SetUpPictureView has already given the camera its
        // final turn and window.
        double window[6];
        camera.GetViewWindow(window);
        const MMTransformMatrix& rotation = camera.GetRotationMatrix();
        const MMPoint3d<double> centre((double(box[0]) + box[1]) / 2, (double(box[2]) + box[3]) / 2,
                                       (double(box[4]) + box[5]) / 2);
        MMPoint3d<double> turned, target;
        // The target is found in view coordinates and turned back into the model's, where the part
        // is moved. With an unturned view, a centre of (100, 40, 7) and a window of 0 to 60 by 0
        // to 40, the target is (30, 20, 7) and the part moves by (-70, -20, 0).
        rotation.Transform(turned, centre, false);
        rotation.InverseTransform(target, MMPoint3d<double>((window[0] + window[1]) / 2, (window[2] + window[3]) / 2,
                                                            turned.z),
                                  false);
        // Must live until DrawPicture has returned; the part is back in its place before the
        // camera is.
        ScopedTranslation moved(part, MMPoint3d<double>(target.x - centre.x, target.y - centre.y,
                                                        target.z - centre.z));
        PictureItems what;
        what.items = {&part};
        what.parts = {&part};
        what.axes = true;
        DrawPicture(set, renderer, bitmap, parameters, showDimensions, what);
    });
}

PictureResult RenderPartsPicture(DataSet& set, const std::vector<Part*>& parts, const std::wstring& file,
                                 const PictureParameters& parameters, bool showDimensions)
{
    PictureScene scene;
    scene.items = AsItems(parts);
    scene.parts = parts;
    // The frame is fitted to these parts alone, without the machine platform.
    scene.box = BoxOf(parts);
    return RenderScenePicture(set, scene, file, parameters, showDimensions);
}

PictureResult RenderScenePicture(DataSet& set, const PictureScene& scene, const std::wstring& file,
                                 const PictureParameters& parameters, bool showDimensions)
{
    return RenderPicture(set, scene.box, file, parameters, [&](IVRender* renderer, const MemoryBitmap& bitmap) {
        PictureItems what;
        what.items = scene.items;
        what.parts = scene.parts;
        DrawPicture(set, renderer, bitmap, parameters, showDimensions, what);
    });
}

bool RenderReportScenePicture(DataSet& set, const PictureScene& scene, const PictureParameters& parameters,
                              std::wstring& path)
{
    // The path is filled in before the drawing, so it can name a file even when the result is
    // false; the return value decides.
    path = ReportPictureFile();
    return !path.empty() && RenderScenePicture(set, scene, path, parameters) == kPictureWritten;
}

std::vector<Part*> VisiblePartsOf(const DataSet& set)
{
    return PartsOf(set, true, false);
}

PictureResult RenderPlatformPicture(DataSet& set, const std::wstring& file, const PictureParameters& parameters,
                                    bool showDimensions)
{
    PictureScene scene;
    // Everything the data set draws: parts, their supports, the machine, the annotations.
    scene.items = set.GetItems();
    // These parts serve the render mode and the frame; what is drawn comes from the full item list
    // above.
    scene.parts = PartsOf(set, true, false);
    scene.box = BoxOf(scene.parts);
    // The platform joins the frame even when the machine is hidden, so an empty platform can still
    // be framed.
    scene.box.Unite(MachinePlatformBox(set, false));
    return RenderScenePicture(set, scene, file, parameters, showDimensions);
}

bool CreatePictureFiles(DataSet& set, int32_t index, const std::wstring& path, bool onePerPart,
                        const PictureParameters& parameters)
{
    // An index from 0 up means that one part, -1 the whole platform and -2 the selected parts;
    // other negative values are refused. A folder as the path leaves the title empty, and the
    // names then come from the parts or the machine.
    std::wstring folder, title, extension;
    if (hvn::win::IsFolder(path)) {
        folder = path;
        // File names are appended directly below, so the folder must end in a separator.
        if (!folder.empty() && folder.back() != L'\\' && folder.back() != L'/')
            folder += L'\\';
        extension = L".jpg";
    } else {
        MFileName name(path.c_str());
        folder = name.GET_DRIVE_DIR_PARTS(true);
        title = name.GET_FILE_PART() ? name.GET_FILE_PART() : L"";
        // The extension becomes part of the name and does not choose the format: the bytes are
        // JPEG in every case.
        extension = name.GET_EXT_PART() ? name.GET_EXT_PART() : L"";
        if (extension.empty())
            extension = L".jpg";
    }
    // Hidden parts are included, so the index counts all parts of the data set.
    const std::vector<Part*> all = PartsOf(set, false, false);
    if (index >= 0) {
        if (size_t(index) >= all.size())
            return false;
        Part* part = all[size_t(index)];
        const std::wstring file = folder + (title.empty() ? FileTitle(part->GetName()) : title) + extension;
        return RenderPartPicture(set, *part, file, parameters) == kPictureWritten;
    }
    if (index != -1 && index != -2)
        return false;
    const std::vector<Part*> parts = index == -2 ? PartsOf(set, false, true) : all;
    if (onePerPart) {
        // Every file is named after its part, even when the path held a title. The first failure
        // ends the loop and leaves the files already written; an empty list counts as success.
        for (Part* part : parts)
            if (RenderPartPicture(set, *part, folder + FileTitle(part->GetName()) + extension, parameters) !=
                kPictureWritten)
                return false;
        return true;
    }
    if (title.empty()) {
        // Reached for a shared picture whose path was a folder: the machine's name serves as the
        // title, or Untitled without a machine or a name.
        MachineLayer::IMachine* machine = MachineLayer::GetMachine(&set);
        title = machine && !machine->GetName().empty() ? FileTitle(machine->GetName()) : L"Untitled";
    }
    const std::wstring file = folder + title + extension;
    return (index == -1 ? RenderPlatformPicture(set, file, parameters)
                        : RenderPartsPicture(set, parts, file, parameters)) == kPictureWritten;
}

namespace {

// The measurement loop's pictures: the platform with one measurement.
class MeasurementPictures : public Measure::IReportPictureRenderer {
public:
    explicit MeasurementPictures(DataSet* set) : m_set(set) {}
    std::wstring RenderPicture(Measure::IBitmapPaint& painter, const MSViewParams& view) override
    {
        // The painter must accept the view before a file name is made or anything is drawn; an
        // empty string tells the caller there is no picture.
        if (!m_set || !painter.Prepare(view))
            return std::wstring();
        // A painter of another kind gives null here, and the picture then shows the platform
        // without a measurement.
        auto* measurement = dynamic_cast<Measure::MMeasurementPainter*>(&painter);
        const std::wstring file = ReportPictureFile();
        if (file.empty())
            return std::wstring();
        const PictureParameters parameters(view);
        const std::vector<Part*> parts = PartsOf(*m_set, true, false);
        // Frames the visible parts and the platform; the measurement itself does not widen the
        // frame.
        IntegerBox box = BoxOf(parts);
        box.Unite(MachinePlatformBox(*m_set, false));
        // The call below is qualified because this class's own RenderPicture hides the shared
        // function of that name.
        const PictureResult result =
            reports::RenderPicture(*m_set, box, file, parameters, [&](IVRender* renderer, const MemoryBitmap& bitmap) {
                PictureItems what;
                what.items = AsItems(parts);
                what.parts = parts;
                what.measurement = measurement ? measurement->GetItem() : nullptr;
                DrawPicture(*m_set, renderer, bitmap, parameters, false, what);
            });
        return result == kPictureWritten ? file : std::wstring();
    }

private:
    DataSet* m_set;
};

} // namespace

// Hooks the pictures into the report services and the measurement loop. The functions stored here
// capture nothing, so they stay usable after this call returns, and calling it again just stores
// them anew.
void InstallReportPictures()
{
    ReportServices& services = GetReportServices();
    services.renderPartPicture = [](Part* part, DataSet* set, const MSViewParams& view, bool showDimensions,
                                    std::wstring& path) {
        if (!part || !set)
            return false;
        // Set before drawing, as the name is needed for the file; a caller should use the path
        // only when the result is true.
        path = ReportPictureFile();
        return !path.empty() && RenderPartPicture(*set, *part, path, PictureParameters(view), showDimensions) ==
                                    kPictureWritten;
    };
    services.renderPlatformPicture = [](DataSet* set, const MSViewParams& view, bool showDimensions,
                                        std::wstring& path) {
        if (!set)
            return false;
        path = ReportPictureFile();
        return !path.empty() &&
               RenderPlatformPicture(*set, path, PictureParameters(view), showDimensions) == kPictureWritten;
    };
    // Makes a new picture renderer for each request. It keeps the plain pointer to the data set,
    // which may be null but must otherwise outlive it.
    Measure::ReportPictureRendererFactory() = [](DataSet* set) {
        return std::unique_ptr<Measure::IReportPictureRenderer>(std::make_unique<MeasurementPictures>(set));
    };
}

} // namespace reports
