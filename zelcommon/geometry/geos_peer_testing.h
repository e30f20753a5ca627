/*
 * Wraps a GEOS context handle so that geometry tests can build polygons, line strings and points
 * from plain vertices and read line strings back. Each geometry is made with the handle of one
 * Context, which must outlive it. Errors that GEOS reports through that handle are printed to
 * stderr.
 */
#pragma once
// Test helper: a GEOS context and the few GEOS geometries the geometry tests judge with.
#include <geos_c.h>

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "zelcommon/value_types.h"

namespace geos_peer {

// Owns the handle. Copying is deleted because two copies would both finish the same handle.
class Context {
public:
    Context() : h_(GEOS_init_r()) { GEOSContext_setErrorHandler_r(h_, &Report); }
    ~Context() { GEOS_finish_r(h_); }
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;
    GEOSContextHandle_t get() const { return h_; }

    // The polygon of the vertices, closed for GEOS (the caller owns the result).
    GEOSGeometry* Polygon(const std::vector<Cp_dbl2>& v) const
    {
        // One more entry than there are vertices: GEOS wants a ring to end on its first point, and
        // the modulo supplies it. Three vertices are written as 0, 1, 2, 0.
        GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h_, static_cast<unsigned>(v.size() + 1), 2);
        for (std::size_t i = 0; i <= v.size(); ++i)
            GEOSCoordSeq_setXY_r(h_, seq, static_cast<unsigned>(i), v[i % v.size()].x, v[i % v.size()].y);
        // The ring takes over the sequence and the polygon takes over the ring, so destroying the
        // polygon frees all three.
        return GEOSGeom_createPolygon_r(h_, GEOSGeom_createLinearRing_r(h_, seq), nullptr, 0);
    }

    // The vertices are taken as they are, without closing; the caller owns the result.
    GEOSGeometry* LineString(const std::vector<Cp_dbl2>& v) const
    {
        GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h_, static_cast<unsigned>(v.size()), 2);
        for (std::size_t i = 0; i < v.size(); ++i)
            GEOSCoordSeq_setXY_r(h_, seq, static_cast<unsigned>(i), v[i].x, v[i].y);
        return GEOSGeom_createLineString_r(h_, seq);
    }

    GEOSGeometry* Point(double x, double y) const { return GEOSGeom_createPointFromXY_r(h_, x, y); }

    // The vertices of a line string, in order.
    std::vector<Cp_dbl2> Vertices(const GEOSGeometry* g) const
    {
        std::vector<Cp_dbl2> out;
        // This sequence still belongs to g and must not be destroyed here.
        const GEOSCoordSequence* seq = GEOSGeom_getCoordSeq_r(h_, g);
        unsigned n = 0;
        GEOSCoordSeq_getSize_r(h_, seq, &n);
        for (unsigned i = 0; i < n; ++i) {
            double x, y;
            GEOSCoordSeq_getXY_r(h_, seq, i, &x, &y);
            out.emplace_back(0, x, y);
        }
        return out;
    }

private:
    // Static, because GEOS calls it as a plain C function with printf-style arguments.
    static void Report(const char* fmt, ...)
    {
        va_list ap;
        va_start(ap, fmt);
        std::vfprintf(stderr, fmt, ap);
        va_end(ap);
        std::fputc('\n', stderr);
    }
    GEOSContextHandle_t h_;
};

}  // namespace geos_peer
