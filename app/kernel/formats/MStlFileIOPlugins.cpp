/*
 * Writes and reads the table of named sections in a native mesh file, and the contents of the
 * revision and dependency sections. A section is a name, a 32-bit End field and its bytes; End
 * holds the absolute stream offset just past them, so a reader can leave a section from wherever
 * it stands. WritePlugins reserves End with BeginEnd, lets the plugin write, then fills it in with
 * PatchEnd; ReadPlugins matches names and seeks to End. The dependency section repeats this scheme
 * inside itself, one entry per dependency.
 */
#include "kernel/formats/MStlFileIOPlugins.h"
#include <algorithm>
#include <limits>
#include <set>
#include "common/files/MFile.h"
#include "kernel/mesh/tracking/MIDCardFileIO.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/tracking/MStlDependency.h"
#include "kernel/formats/MStlDependencyParsers.h"
#include "kernel/mesh/tracking/MStlRevision.h"

namespace {

bool PutI32(MFile* f, int32_t v)
{
    return f->WRITE(&v, 1) == 1;
}

bool GetI32(MFile* f, int32_t& v)
{
    return f->READ(&v, 1) == 1;
}

} // namespace

// ---------------------------------------------------------------------------------------
// The section table

int64_t MStlFileIO::BeginEnd()
{
    // Pending output has to reach the stream first, or TELL would give an offset short of where
    // the field really lands.
    FlushOut();
    const int64_t at = Stream->TELL();
    const uint32_t zero = 0;
    Stream->WRITE(&zero, 1);
    return at;
}

// Fills the field reserved at `at` with the current offset, then returns to the end so that
// writing goes on behind the section. With at = 100 and the stream at 350, the field at 100
// receives 350, not the length.
bool MStlFileIO::PatchEnd(int64_t at)
{
    FlushOut();
    const int64_t end = Stream->TELL();
    // End fields are 32-bit: a section may not end beyond the first 4 GiB of the stream.
    if (at < 0 || end < 0 || end > int64_t(std::numeric_limits<uint32_t>::max()))
        return false;
    const uint32_t value = uint32_t(end);
    if (!Stream->SEEK(at, 0) || Stream->WRITE(&value, 1) != 1 || !Stream->SEEK(end, 0))
        return false;
    return true;
}

namespace {

// The sections every native file carries, after the caller's plugins for one read or write;
// the caller's list is restored on every way out.
class BuiltInPlugins {
public:
    BuiltInPlugins(MStlFileIO& io, std::vector<MStlFileIOPlugin*>& list) : m_list(list), m_callers(list.size())
    {
        io.AddPlugin(&m_embedded);
        io.AddPlugin(&m_textures);
        io.AddPlugin(&m_revision);
        io.AddPlugin(&m_dependencies);
    }
    // The destructor body runs before the members are destroyed, so the list drops its pointers to
    // the built-in plugins while they still exist.
    ~BuiltInPlugins() { m_list.resize(m_callers); }
    BuiltInPlugins(const BuiltInPlugins&) = delete;
    BuiltInPlugins& operator=(const BuiltInPlugins&) = delete;

private:
    std::vector<MStlFileIOPlugin*>& m_list;
    size_t m_callers;
    MStlBaseEmbeddedPartsInfoFileIOPlugin m_embedded;
    MStlTextureFileIO m_textures;
    MStlRevisionSystem::MRevisionFileIO m_revision;
    MStlBaseDependenciesFileIOPlugin m_dependencies;
};

} // namespace

void MStlFileIO::WritePlugins(MStlBase* mesh)
{
    BuiltInPlugins builtIn(*this, Plugins);

    PutU8(NativeMarker::PluginsBegin);
    PutI32(int32_t(Plugins.size()));
    for (MStlFileIOPlugin* plugin : Plugins) {
        PutString(plugin->GetName());
        const int64_t at = BeginEnd();
        plugin->Stream = Stream;
        plugin->Owner = this;
        plugin->Write(mesh);
        if (!PatchEnd(at))
            Fail();
    }
    PutU8(NativeMarker::PluginsEnd);
}

void MStlFileIO::ReadPlugins(MStlBase* mesh)
{
    BuiltInPlugins builtIn(*this, Plugins);

    ExpectMarker(NativeMarker::PluginsBegin);
    const int32_t count = GetI32();
    if (count < 0)
        Fail();
    // Six bytes is the least an entry takes, counting two for the name and four for End.
    NeedElements(uint32_t(count), 6);
    for (int32_t i = 0; i < count; ++i) {
        const std::wstring name = GetString();
        const uint32_t end = GetU32();
        const int64_t here = Stream->TELL();
        // End may not lie behind the current offset or beyond the stream: with here = 1000 and end
        // = 1200, at least 200 bytes must be left.
        if (end < here || uint64_t(end - here) > BytesLeft())
            Fail();
        // The first plugin of that name takes the section. The caller's plugins stand before the
        // built-in ones, so they win a shared name.
        for (MStlFileIOPlugin* plugin : Plugins)
            if (name == plugin->GetName()) {
                plugin->Stream = Stream;
                plugin->Owner = this;
                try {
                    plugin->Read(mesh);
                } catch (const std::exception&) {
                    // The section is bounded by its End: the table goes on after it.
                }
                break;
            }
        // Done whether or not a plugin matched or read to the end; this passes over unknown
        // sections and puts the next name at the right offset.
        if (!Stream->SEEK(end, 0))
            Fail();
    }
    ExpectMarker(NativeMarker::PluginsEnd);
}

// ---------------------------------------------------------------------------------------
// Built-in sections

// The embedded-parts section is written and read with its information
// (MStlBaseEmbeddedPartsInfo.cpp).

// The texture section is written and read in MStlFileIOTextures.cpp.

namespace MStlRevisionSystem {

bool MRevisionFileIO::Write(MStlBase* mesh)
{
    if (!PutI32(Stream, PluginVersion))
        return false;
    IDCardFileIO io(GetIDCard(mesh), Stream, false);
    return io.Write();
}

bool MRevisionFileIO::Read(MStlBase* mesh)
{
    // For files before 4.9 the ID card stays as it is, and ReadPlugins seeks past the section.
    if (!Owner->IsVersionAtLeast(4, 9))
        return true;
    if (!GetI32(Stream, PluginVersion))
        return false;
    IDCardFileIO io(GetIDCard(mesh), Stream, false);
    return io.Read();
}

} // namespace MStlRevisionSystem

bool MStlBaseDependenciesFileIOPlugin::Write(MStlBase* mesh)
{
    const std::vector<IStlDependencyFileIO*> list = mesh->GetDependencies().GetFileIOs();
    if (!PutI32(Stream, PluginVersion) || !PutI32(Stream, int32_t(list.size())))
        return false;
    bool ok = true;
    for (IStlDependencyFileIO* d : list) {
        if (!Owner->PutText(d->GetFileTag()))
            return false;
        const int64_t at = Owner->BeginEnd();
        // WriteToFile stands left of && so that it runs even after an earlier failure: the count
        // is already written, and each entry must follow.
        ok = d->WriteToFile(*Owner) && ok;
        if (!Owner->PatchEnd(at))
            return false;
    }
    return ok;
}

bool MStlBaseDependenciesFileIOPlugin::Read(MStlBase* mesh)
{
    RegisterKernelDependencyParsers();
    // A copy taken before parsing, since parsers may change the mesh's list; it later tells which
    // dependencies the file did not bring back.
    const std::vector<IStlDependencyFileIO*> before = mesh->GetDependencies().GetFileIOs();
    std::set<IStlDependencyFileIO*> read;
    int32_t count = 0;
    if (!GetI32(Stream, PluginVersion) || !GetI32(Stream, count) || count < 0 ||
        uint64_t(count) > Owner->BytesLeft() / 6)
        return false;
    for (int32_t i = 0; i < count; ++i) {
        std::wstring tag;
        uint32_t end = 0;
        if (!Owner->GetText(tag) || Stream->READ(&end, 1) != 1)
            return false;
        const int64_t here = Stream->TELL();
        if (end < here || uint64_t(end - here) > Owner->BytesLeft())
            return false;
        for (IStlDependencyFileIOParser* p : GetFileIOParsers()) {
            IStlDependencyFileIO* d = nullptr;
            try {
                d = p->ReadFromFile(tag, *Owner, mesh);
            } catch (const std::exception&) {
                d = nullptr;
            }
            if (d) {
                read.insert(d);
                break;
            }
        }
        if (!Stream->SEEK(end, 0))
            return false;
    }
    // Dependencies the mesh had and the file does not: their parser decides.
    for (IStlDependencyFileIO* d : before) {
        if (read.count(d))
            continue;
        // Fetched anew for each candidate, because releasing one dependency may remove others. The
        // pointer is only compared until it is known to be still listed.
        const auto& now = mesh->GetDependencies().GetFileIOs();
        if (std::find(now.begin(), now.end(), d) == now.end())
            continue;
        for (IStlDependencyFileIOParser* p : GetFileIOParsers())
            if (p->ReleaseStale(d))
                break;
    }
    return true;
}
