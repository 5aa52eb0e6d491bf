#pragma once
// The mesh's scratch bytes (each triangle's attributes[3], each point's `state`) belong to
// one algorithm at a time. An algorithm that uses one holds a claim for as long as it runs;
// in debug builds a second owner claiming a byte already held on the same mesh stops the
// program with both names. Release builds keep no record and pay nothing.
#include <cstdint>

class MStlBase;

enum class MStlScratch : uint8_t {
    TriangleByte = 1, // attributes[3] of every triangle
    PointByte = 2     // `state` of every point
};

class MStlScratchClaim {
public:
    // `owner` names the algorithm in the report; `who` tells one running algorithm from
    // another: the same `who` may claim again while it holds the byte (an algorithm calling
    // its own steps). Without `who` the owner name is the identity.
    MStlScratchClaim(const MStlBase* mesh, MStlScratch byte, const char* owner, const void* who = nullptr)
#ifndef NDEBUG
        : m_mesh(mesh), m_byte(byte)
    {
        Take(owner, who ? who : owner);
    }
    ~MStlScratchClaim() { Give(); }
#else
    {
        (void)mesh;
        (void)byte;
        (void)owner;
        (void)who;
    }
#endif
    MStlScratchClaim(const MStlScratchClaim&) = delete;
    MStlScratchClaim& operator=(const MStlScratchClaim&) = delete;

#ifndef NDEBUG
    // The name of the algorithm holding the byte on the mesh, or null.
    static const char* OwnerOf(const MStlBase* mesh, MStlScratch byte);

private:
    void Take(const char* owner, const void* who);
    void Give();

    const MStlBase* m_mesh;
    MStlScratch m_byte;
#endif
};
