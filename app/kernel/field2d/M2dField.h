#pragma once
// A triangulated 2D field: points with a class and a 32-bit payload (a height, or a
// reference into a caller's work array), triangles of three points, and the ring of
// neighbours around a point. Triangles are expected to run clockwise in x-y, so the
// surface they describe faces -z in the field's frame.
#include <cstdint>
#include <unordered_map>
#include <vector>

// Point classes (flag bits 2-3).
enum : uint8_t {
    FIELD_POINT_FREE = 0,
    FIELD_POINT_RIM = 1 // fixed, with a known height
    // 2 and 3: other fixed points
};

// Payload states (flag bits 4-7).
enum : uint8_t {
    FIELD_PAYLOAD_HEIGHT = 5,
    FIELD_PAYLOAD_NODE = 11 // an index into the caller's work array
};

struct M2dFieldPoint {
    // Plain coordinates, used while `denominator` is 0.
    double x = 0;
    double y = 0;
    // Exact coordinates: numerators over one denominator (1: plain integers).
    int64_t numeratorX = 0;
    int64_t numeratorY = 0;
    int64_t denominator = 0;
    std::vector<uint32_t> triangles; // around the point
    uint8_t flags = 0;
    int32_t payload = 0;

    // The one place where exact coordinates become doubles.
    double GetX() const { return denominator ? double(numeratorX) / double(denominator) : x; }
    double GetY() const { return denominator ? double(numeratorY) / double(denominator) : y; }
    int GetClass() const { return (flags >> 2) & 3; }
    void SetClass(int c) { flags = uint8_t((flags & ~0x0C) | ((c & 3) << 2)); }
    bool IsFree() const { return GetClass() == FIELD_POINT_FREE; }
    int GetPayloadState() const { return flags >> 4; }
    void SetPayload(int state, int32_t value)
    {
        flags = uint8_t((flags & 0x0F) | ((state & 15) << 4));
        payload = value;
    }
};

struct M2dFieldTriangle {
    uint32_t corners[3] = {0, 0, 0};
};

class M2dField {
public:
    static constexpr uint32_t NONE = 0xFFFFFFFFu;

    // A plain point with a class and a height payload; returns its index.
    uint32_t AddPoint(double x, double y, int pointClass, int32_t height);
    // The point at integer coordinates found by their 64-bit key, or added there with the
    // class and height (`inserted`, when given, tells which). Points made by AddPoint have
    // no key and are never found.
    uint32_t FindOrAddPoint(int32_t x, int32_t y, int pointClass, int32_t height, bool* inserted = nullptr);
    // The keyed point at (x, y); NONE when there is none.
    uint32_t FindPoint(int32_t x, int32_t y) const;
    static uint64_t PointKey(int32_t x, int32_t y) { return (uint64_t(uint32_t(x)) << 32) | uint32_t(y); }
    // Indices must name existing points (std::out_of_range otherwise).
    uint32_t AddTriangle(uint32_t a, uint32_t b, uint32_t c);
    // Whether a triangle runs through a, b and c in this turning order (any corner first).
    bool HasTriangle(uint32_t a, uint32_t b, uint32_t c) const;

    uint32_t GetPointCount() const { return uint32_t(m_points.size()); }
    uint32_t GetTriangleCount() const { return uint32_t(m_triangles.size()); }
    M2dFieldPoint& Point(uint32_t i) { return m_points[i]; }
    const M2dFieldPoint& Point(uint32_t i) const { return m_points[i]; }
    const M2dFieldTriangle& Triangle(uint32_t i) const { return m_triangles[i]; }
    std::vector<M2dFieldPoint>& Points() { return m_points; }
    const std::vector<M2dFieldPoint>& Points() const { return m_points; }
    const std::vector<M2dFieldTriangle>& Triangles() const { return m_triangles; }

    // The triangle across edge k (corner k to corner k + 1) of triangle t; NONE at the
    // field's edge.
    uint32_t NeighbourAcross(uint32_t t, int k) const;
    // The triangle other than t that holds both points; NONE when there is none.
    uint32_t OtherTriangleOnEdge(uint32_t t, uint32_t p, uint32_t q) const;

    // The most steps one ring walk may take.
    uint32_t GetWalkLimit() const { return m_walkLimit; }
    void SetWalkLimit(uint32_t limit) { m_walkLimit = limit; }

private:
    std::vector<M2dFieldPoint> m_points;
    std::vector<M2dFieldTriangle> m_triangles;
    std::unordered_map<uint64_t, uint32_t> m_keys;
    uint32_t m_walkLimit = 1000;
};

// The neighbours of one point in turn around it: walked from its first triangle across
// shared edges, completed from the other side when the walk meets the field's edge.
class M2dFieldPointEnvironment {
public:
    M2dFieldPointEnvironment(const M2dField& field, uint32_t point) : m_field(field), m_point(point) {}

    // Walks forward from the point's first triangle. False when `fixedOnly` and a free
    // point is met. ReachedEdge and HitLimit tell how the walk ended.
    bool Collect(bool fixedOnly, uint32_t limit);
    // Completes a ring that reached the edge from the first triangle's other side.
    bool CollectBackward(bool fixedOnly, uint32_t limit);
    // Collect, and CollectBackward when the edge was reached.
    bool CollectRing(bool fixedOnly, uint32_t limit);

    const std::vector<uint32_t>& GetRing() const { return m_ring; }
    bool ReachedEdge() const { return m_reachedEdge; }
    bool HitLimit() const { return m_hitLimit; }

private:
    bool Accept(uint32_t q, bool fixedOnly) const { return !fixedOnly || !m_field.Point(q).IsFree(); }

    const M2dField& m_field;
    uint32_t m_point;
    std::vector<uint32_t> m_ring;
    bool m_reachedEdge = false;
    bool m_hitLimit = false;
};
