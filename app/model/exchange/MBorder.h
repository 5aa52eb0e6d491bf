#pragma once
// A list of contours, each an ordered chain of points, open or closed. A closed contour
// does not repeat its first point at the end.
#include <cstddef>
#include <deque>

template <class T>
class MBorderContour {
public:
    bool IsClosed() const { return m_closed; }
    void SetClosed(bool closed) { m_closed = closed; }
    size_t GetCount() const { return m_points.size(); }
    const T& operator[](size_t i) const { return m_points[i]; }
    const std::deque<T>& Points() const { return m_points; }
    std::deque<T>& Points() { return m_points; }

private:
    bool m_closed = false;
    std::deque<T> m_points;
};

template <class T>
class MBorder {
public:
    using Contour = MBorderContour<T>;

    size_t GetContourCount() const { return m_contours.size(); }
    const Contour& GetContour(size_t i) const { return m_contours[i]; }
    Contour& AddContour() { return m_contours.emplace_back(); }
    void RemoveLastContour() { m_contours.pop_back(); }
    void ClearContours() { m_contours.clear(); }

private:
    // A deque keeps the contours in place while later ones are added.
    std::deque<Contour> m_contours;
};
