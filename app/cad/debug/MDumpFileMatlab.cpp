/*
 * Turns trimming loops, point lists and surface limits into Matlab assignments, one matrix row per
 * line, and adds plotting commands for a whole list of loops. Values are streamed into a pending
 * text, and EndLine converts it to UTF-8 and hands it to the file. Matrices take a base name plus
 * a suffix such as _uv or _3d, while fixed names such as loop, segments and bounds are assigned
 * again and again, so the order of the Write calls decides what those names hold at each point of
 * the script. When no file could be opened the same calls still run and their text is dropped.
 */
#include "cad/debug/MDumpFileMatlab.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <locale>

#include "cad/face/MCADFace.h"
#include "cad/field/MCADUVField.h"
#include "cad/loops/MCADLoop.h"
#include "cad/loops/MCADLoopSegmentIterator.h"
#include "cad/surfaces/MCADSurface.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "platform/win/CodePage.h"
#include "platform/win/files/DriveRoots.h"
#include "platform/win/files/NoFollow.h"

namespace {

// Both counters are shared by the whole process and start at 0 in each run, so a later run
// produces the same numbers again.
std::atomic<int> g_firstCounter{0};
std::atomic<int> g_secondCounter{0};

constexpr wchar_t kDumpFolder[] = L"c:/temp/";
constexpr uint32_t kSeam = MCADUVLoopPoint::kSeamMark;

// A loop without a face gives null, which WriteBounds accepts and answers by writing nothing.
const MCADUVSurface* SurfaceOf(const MCADLoop& loop)
{
    const MCADFace* face = loop.GetFace();
    return face ? face->GetUVSurface() : nullptr;
}

std::wstring NumberedName(const std::wstring& label, int k)
{
    wchar_t digits[16];
    // Four digits are a minimum width: 7 gives label_0007 and 12345 gives label_12345. The padding
    // keeps the names in list order when they are sorted as text.
    std::swprintf(digits, 16, L"%04d", k);
    return label + L"_" + digits;
}

template <class Visit>
void ForEachWalkPoint(const MCADLoop& loop, Visit visit)
{
    for (MCADLoopPointIteratorConst it(&loop); !it.IsEnd(); it.Advance())
        visit(*it);
}

} // namespace

std::wstring MakeDumpPath(const std::wstring& name)
{
    return kDumpFolder + (name.empty() ? std::wstring(L"debug") : name) + L".m";
}

std::wstring MakeDumpFileName(const std::wstring& label, bool useFirstCounter)
{
    // fetch_add returns the value before the increment in one atomic step, so the first name gets
    // 0 and two threads dumping at once get different numbers.
    const int number = (useFirstCounter ? g_firstCounter : g_secondCounter).fetch_add(1);
    wchar_t prefix[101];
    std::swprintf(prefix, 101, L"m%04d_", number);
    // The label is joined on as a string and not printed into the buffer, so its length is not
    // bounded by the 101 characters.
    return MakeDumpPath(prefix + label);
}

// --- the file ---

MDumpFile::MDumpFile(const std::wstring& fileName)
{
    // A locale with a decimal comma would write 1.5 as 1,5, which Matlab reads as two elements of
    // a row.
    m_text.imbue(std::locale::classic());
    // Only a path on drive C: is a dump's, and only where C: names a folder.
    const std::wstring folder = kDumpFolder;
    // The comparison is exact, so "C:/temp/a.m" or a path with backslashes is refused too. m_file
    // then stays null and IsGood returns false.
    if (fileName.compare(0, folder.size(), folder) != 0 || hvn::win::GetDriveRoot(L'C').empty())
        return;
    const std::string path = hvn::win::ResolveDriveRoot(hvn::win::WideToUtf8(fileName));
    m_file = hvn::win::CreatePrivateFileNoFollow(path);
}

MDumpFile::~MDumpFile()
{
    // The text still pending has to be written before the file is closed, since a last line may
    // lack its EndLine.
    if (!m_file)
        return;
    Flush();
    std::fclose(m_file);
}

void MDumpFile::Flush()
{
    const std::wstring text = m_text.str();
    // Emptied before the file is tested, so a dump without a file does not pile up text in memory.
    // Only the characters are replaced; the precision and the locale of the stream stay set.
    m_text.str(std::wstring());
    if (!m_file || text.empty())
        return;
    const std::string bytes = hvn::win::WideToUtf8(text);
    std::fwrite(bytes.data(), 1, bytes.size(), m_file);
}

void MDumpFile::EndLine()
{
    m_text << L'\n';
    Flush();
    // Pushed out of the C library's buffer at each line, so the lines finished before a crash of
    // the program are kept in the file.
    if (m_file)
        std::fflush(m_file);
}

// --- Matlab ---

int MDumpFileMatlab::WriteScalar(double value, const std::wstring& name)
{
    *this << name << L" = " << value << L";";
    EndLine();
    return 1;
}

int MDumpFileMatlab::WriteLine(const std::wstring& text)
{
    *this << text;
    EndLine();
    return 0;
}

int MDumpFileMatlab::WriteComment(const std::wstring& text)
{
    // The percent sign comments out one line only, so the text must not contain a line break.
    return WriteLine(L"%" + text);
}

int MDumpFileMatlab::WriteBounds(const MCADUVSurface* surface)
{
    if (!surface)
        return 0;
    const MCADUVSurfaceLimits& limits = surface->GetUVLimits();
    WriteScalar(limits.GetLowerU(), L"umin");
    WriteScalar(limits.GetUpperU(), L"umax");
    WriteScalar(limits.GetLowerV(), L"vmin");
    WriteScalar(limits.GetUpperV(), L"vmax");
    // Written as names and not as numbers: Matlab builds the row from the four scalars, which is
    // why they have to be assigned first.
    WriteLine(L"bounds = [umin umax vmin vmax];");
    return 0;
}

std::wstring MDumpFileMatlab::WriteLoopUV(const MCADLoop& loop, const std::wstring& base)
{
    WriteBounds(SurfaceOf(loop));
    const std::wstring name = base + L"_uv";
    WriteLine(name + L" = [");
    ForEachWalkPoint(loop, [&](const MCADUVLoopPoint& p) {
        *this << p.m_u << L" " << p.m_v;
        // A percent sign starts a Matlab comment, so the mark shows a reader where the seam points
        // are and the row still has two columns.
        if (p.HasPointFlags(kSeam))
            *this << L" %m";
        EndLine();
    });
    WriteLine(L"];");
    WriteLine(L"loop = " + name + L";");
    return name;
}

std::wstring MDumpFileMatlab::WriteFinsUV(const MCADLoop& loop, const std::wstring&)
{
    int k = 0;
    for (const AHandle<MCADFin>& fin : loop.Fins()) {
        // The number comes before the null test, so a missing fin still takes its number and gets
        // an empty matrix. Each fin assigns the same names fin and seg, so after the script has
        // run they hold the last fin.
        WriteScalar(++k, L"fin");
        WriteLine(L"seg = [");
        if (fin)
            for (const MCADUVLoopPoint& p : fin->Points()) {
                *this << p.m_u << L" " << p.m_v;
                if (p.HasPointFlags(kSeam))
                    *this << L" %m";
                EndLine();
            }
        WriteLine(L"];");
    }
    return std::wstring();
}

std::wstring MDumpFileMatlab::WriteFins3D(const MCADLoop& loop, const std::wstring&)
{
    int k = 0;
    for (const AHandle<MCADFin>& fin : loop.Fins()) {
        WriteScalar(++k, L"fin");
        WriteLine(L"seg_3d = [");
        if (fin)
            for (const MCADUVLoopPoint& p : fin->Points()) {
                *this << p.m_x << L" " << p.m_y << L" " << p.m_z;
                EndLine();
            }
        WriteLine(L"];");
    }
    return std::wstring();
}

std::wstring MDumpFileMatlab::WriteAllPointsUV(const MCADLoop& loop, const std::wstring& base)
{
    WriteBounds(SurfaceOf(loop));
    const std::wstring name = base + L"_all_points";
    WriteLine(name + L" = [");
    // Goes through the points stored in each fin instead of the loop's own walk. A loop of fewer
    // than 4 points leaves an empty matrix, so the name exists in the script either way.
    if (loop.HasAtLeastPoints(4))
        for (const AHandle<MCADFin>& fin : loop.Fins())
            if (fin)
                for (const MCADUVLoopPoint& p : fin->Points()) {
                    *this << p.m_u << L" " << p.m_v;
                    if (p.HasPointFlags(kSeam))
                        *this << L" %m";
                    EndLine();
                }
    WriteLine(L"];");
    WriteLine(L"loop = " + name + L";");
    return name;
}

std::wstring MDumpFileMatlab::WriteLoop3D(const MCADLoop& loop, const std::wstring& base)
{
    // Gives the matrix the same name as WriteLoopUVAnd3D does, but also assigns loop_3d, and
    // returns an empty string instead of a matrix name.
    WriteLine(base + L"_3d = [");
    if (loop.HasAtLeastPoints(4))
        ForEachWalkPoint(loop, [&](const MCADUVLoopPoint& p) {
            *this << p.m_x << L" " << p.m_y << L" " << p.m_z << L" ";
            EndLine();
        });
    WriteLine(L"];");
    WriteLine(L"loop_3d = " + base + L"_3d;");
    return std::wstring();
}

std::wstring MDumpFileMatlab::WriteLoopUVAnd3D(const MCADLoop& loop, const std::wstring& base)
{
    const std::wstring name = WriteLoopUV(loop, base);
    WriteLine(base + L"_3d = [");
    // The limit holds for the 3D part only: a loop of 3 points has three rows in _uv and none in
    // _3d.
    if (loop.HasAtLeastPoints(4))
        ForEachWalkPoint(loop, [&](const MCADUVLoopPoint& p) {
            *this << p.m_x << L" " << p.m_y << L" " << p.m_z << L" ";
            EndLine();
        });
    WriteLine(L"];");
    return name;
}

std::wstring MDumpFileMatlab::WriteLoopMesh(const MCADLoop& loop, const std::wstring& base)
{
    const std::wstring name = WriteLoopUVAnd3D(loop, base);
    WriteLine(base + L"_stl = [");
    if (loop.HasAtLeastPoints(4))
        ForEachWalkPoint(loop, [&](const MCADUVLoopPoint& p) {
            // A point gets a row of zeros when there is no field or the field has no mesh point
            // for it. Leaving the row out would shift the later ones, and row i of _stl would no
            // longer belong to row i of _3d.
            const MStlPoint* mesh = m_field ? m_field->GetMeshPoint(p.m_fieldPoint) : nullptr;
            if (mesh)
                *this << mesh->x << L" " << mesh->y << L" " << mesh->z << L" ";
            else
                *this << 0 << L" " << 0 << L" " << 0 << L" ";
            EndLine();
        });
    WriteLine(L"];");
    return name;
}

std::wstring MDumpFileMatlab::WriteSegments(const MCADLoop& loop, const std::wstring& base)
{
    const std::wstring name = base + L"_segments";
    *this << name << L" = [";
    if (loop.HasAtLeastPoints(2))
        for (MCADLoopSegmentIteratorConst s(&loop, false); !s.IsAtEnd(); s.Next()) {
            *this << s.Start()->m_u << L" " << s.Start()->m_v << L" " << s.End()->m_u << L" " << s.End()->m_v;
            EndLine();
        }
    WriteLine(L"];");
    WriteLine(L"segments = " + name + L";");
    return name;
}

std::wstring MDumpFileMatlab::WriteVectors(const MCADLoop& loop, const std::wstring& base)
{
    const std::wstring name = base + L"_vectors";
    std::vector<double> lengths;
    *this << name << L" = [";
    if (loop.HasAtLeastPoints(2))
        for (MCADLoopSegmentIteratorConst s(&loop, false); !s.IsAtEnd(); s.Next()) {
            // A segment from (0, 0) to (3, 4) gives the row "3 4" here and the length 5, while
            // WriteSegments writes "0 0 3 4" for it.
            const double du = s.End()->m_u - s.Start()->m_u, dv = s.End()->m_v - s.Start()->m_v;
            *this << du << L" " << dv;
            EndLine();
            lengths.push_back(std::hypot(du, dv));
        }
    WriteLine(L"];");
    // This has to come before WriteLengths, which assigns the column of lengths to the same matrix
    // name. Matlab assigns by value, so vectors keeps the two-column matrix.
    WriteLine(L"vectors = " + name + L";");
    WriteLengths(name, lengths);
    return name;
}

void MDumpFileMatlab::WriteLengths(const std::wstring& name, const std::vector<double>& lengths)
{
    *this << name << L" = [";
    for (double length : lengths) {
        *this << length;
        EndLine();
    }
    WriteLine(L"];");
    WriteLine(L"segments_lengths = " + name + L";");
}

std::wstring MDumpFileMatlab::WriteLoopAll(const MCADLoop& loop, const std::wstring& base)
{
    // Writes the _uv, _3d and _stl matrices in one chain of calls. WriteAllPointsUV runs last, so
    // the script's loop ends up as the _all_points matrix although the returned name is that of
    // _uv.
    const std::wstring name = WriteLoopMesh(loop, base);
    WriteSegments(loop, base);
    WriteVectors(loop, base);
    WriteAllPointsUV(loop, base);
    return name;
}

std::wstring MDumpFileMatlab::WriteSelected(const MDumpFileMatlabWhat& what, const MCADLoop& loop,
                                            const std::wstring& base)
{
    if (what.m_uv)
        WriteLoopUV(loop, base);
    if (what.m_finsUV)
        WriteFinsUV(loop, base);
    if (what.m_allPoints)
        WriteAllPointsUV(loop, base);
    if (what.m_3d)
        WriteLoop3D(loop, base);
    if (what.m_fins3D)
        WriteFins3D(loop, base);
    if (what.m_segments)
        WriteSegments(loop, base);
    if (what.m_vectors)
        WriteVectors(loop, base);
    return what.m_uv ? base + L"_uv" : base;
}

int MDumpFileMatlab::WriteExtremes(const MCADLoopExtremes& extremes)
{
    *this << L"minuv = [" << extremes.RawUMin() << L" " << extremes.RawVMin() << L"];";
    EndLine();
    *this << L"maxuv = [" << extremes.RawUMax() << L" " << extremes.RawVMax() << L"];";
    EndLine();
    // One row in the order lowest u, highest u, lowest v, highest v, grouped by coordinate,
    // whereas minuv and maxuv are grouped by corner.
    WriteLine(L"indices = [ \t");
    *this << extremes.m_minUIndex << L" " << extremes.m_maxUIndex << L" " << extremes.m_minVIndex << L" "
          << extremes.m_maxVIndex << L" ";
    EndLine();
    WriteLine(L"];");
    return 1;
}

int MDumpFileMatlab::WritePoints(const MCADPoint2dDoubleList& points, const std::wstring& name)
{
    WriteUVList(points, name);
    // Makes the list the current loop of the script, which WriteUVList alone does not do.
    WriteLine(L"loop = " + name + L";");
    return 1;
}

int MDumpFileMatlab::WriteUVList(const MCADPoint2dDoubleList& list, const std::wstring& name)
{
    WriteLine(name + L" = [");
    for (const MMPoint2d<double>& p : list) {
        *this << p.x << L" " << p.y;
        EndLine();
    }
    WriteLine(L"];");
    return 0;
}

int MDumpFileMatlab::WritePoint3DList(const MCADPoint3dDoubleList& list, const std::wstring& name)
{
    WriteLine(name + L" = [");
    for (const MMPoint3d<double>& p : list) {
        *this << p.x << L" " << p.y << L" " << p.z;
        EndLine();
    }
    WriteLine(L"];");
    return 0;
}

int MDumpFileMatlab::WriteDoubleList(const std::vector<double>& list, const std::wstring& name)
{
    WriteLine(name + L" = [");
    for (double value : list) {
        *this << value;
        EndLine();
    }
    WriteLine(L"];");
    return 0;
}

int MDumpFileMatlab::WriteSurfaceProfile(const MCADUVSurface* surface, const std::wstring& name)
{
    // A null surface or one that fails the class test writes nothing at all, not even an empty
    // matrix.
    if (!surface || !surface->IsA(575))
        return 0;
    const MCADUVSurfaceLimits& limits = surface->GetUVLimits();
    WriteLine(name + L"_profile = [ ");
    const double v = limits.GetLowerV();
    // The lower v edge is cut into 21 equal steps. For u from 0 to 42 the step is 2 and the points
    // lie at 0, 2 and so on up to 40; the upper end is left out by the comparison, apart from
    // rounding.
    const double step = (limits.GetUpperU() - limits.GetLowerU()) / 21.0;
    // With a step of zero u would never reach the upper limit and the loop would not end; a step
    // that is not a number fails this test as well.
    if (step > 0.0)
        for (double u = limits.GetLowerU(); u < limits.GetUpperU(); u += step) {
            MCADPoint3 x;
            surface->Evaluate(x, MCADUV(u, v));
            *this << x.x << L" " << x.y << L" " << x.z;
            EndLine();
        }
    WriteLine(L"];");
    return 0;
}

template <class Entry>
int MDumpFileMatlab::WriteLoopListOf(const MCADLoopList& list, const std::wstring& label, bool commentEmpty,
                                     Entry entry)
{
    if (!list.empty() && list.front())
        WriteBounds(SurfaceOf(*list.front()));
    std::wstring last;
    int k = 0;
    for (const AHandle<MCADLoop>& loop : list) {
        // The number advances for skipped loops too, so a name tells the loop's place in the list.
        // With label a and an empty second loop, WriteLoopListUV writes a_0000, a comment and
        // a_0002, and last ends as a_0002.
        const std::wstring name = NumberedName(label, k++);
        // With commentEmpty a null loop and one without points both become a comment. Without it a
        // null loop is passed over silently and a loop without points still goes to entry.
        if (loop && (!commentEmpty || loop->HasPoints())) {
            entry(*loop, name);
            last = name;
        } else if (commentEmpty) {
            WriteComment(L"empty loop");
        }
    }
    WriteLine(L"loop = " + last + L"_uv;");
    return 0;
}

int MDumpFileMatlab::WriteLoopListUV(const MCADLoopList& list, const std::wstring& label)
{
    return WriteLoopListOf(list, label, true,
                           [this](const MCADLoop& loop, const std::wstring& name) { WriteLoopUV(loop, name); });
}

int MDumpFileMatlab::WriteLoopList3D(const MCADLoopList& list, const std::wstring& label)
{
    return WriteLoopListOf(list, label, false,
                           [this](const MCADLoop& loop, const std::wstring& name) { WriteLoopUVAnd3D(loop, name); });
}

int MDumpFileMatlab::WriteLoopListMesh(const MCADLoopList& list, const std::wstring& label)
{
    return WriteLoopListOf(list, label, false,
                           [this](const MCADLoop& loop, const std::wstring& name) { WriteLoopMesh(loop, name); });
}

int MDumpFileMatlab::WriteLoopList(const MDumpFileMatlabWhat& what, const MCADLoopList& list,
                                   const std::wstring& label)
{
    if (what.m_bounds && !list.empty() && list.front())
        WriteBounds(SurfaceOf(*list.front()));
    // One figure serves all the loops: hold on keeps the earlier ones when the next is plotted,
    // and axis equal gives u and v the same scale.
    WriteLine(L"figure");
    WriteLine(L"hold on");
    WriteLine(L"axis equal");
    int k = 0;
    int written = 0;
    std::wstring last;
    for (const AHandle<MCADLoop>& loop : list) {
        const std::wstring name = NumberedName(label, k++);
        if (!loop)
            continue;
        // Counts the loops written, while k counts places in the list: with a null second loop the
        // names end in _0000 and _0002 and the counters are 1 and 2.
        WriteScalar(++written, L"loop_counter");
        // WriteSelected may leave the script's loop at the _all_points matrix, so the line after
        // it assigns loop again from the returned name before the plot call.
        const std::wstring n = WriteSelected(what, *loop, name);
        *this << L"loop = " << n << L";";
        EndLine();
        *this << L"PlotLoopF(" << n << L",loop_counter);";
        EndLine();
        last = name;
    }
    WriteLine(L"loop = " + last + L"_uv;");
    return 0;
}

int MDumpFileMatlab::WriteLoopList(const MCADLoopList& list, const std::wstring& label)
{
    // A default MDumpFileMatlabWhat has each of its flags set, so this form writes all the
    // matrices.
    return WriteLoopList(MDumpFileMatlabWhat(), list, label);
}

bool DumpLoopListMatlab(const MCADLoopList& list, const std::wstring& label)
{
    // The name is taken before the file is opened, so a dump that fails uses up its number as
    // well.
    MDumpFileMatlab file(MakeDumpFileName(label, true));
    if (!file.IsGood())
        return false;
    // Ten significant digits instead of the stream's default of six, so that points lying close
    // together remain distinct in the script.
    file.SetPrecision(10);
    file.WriteLoopList(list, label);
    return true;
}
