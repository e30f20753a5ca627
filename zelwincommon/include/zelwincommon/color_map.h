/*
 * Declares a table that turns a height into a colour through zones, each with an upper bound, a
 * colour, an index and interpolation terms for the three channels. The arrays are raw pointers, so
 * copying, allocation and release are declared explicitly. Zones have to be set up before use, for
 * example with SystemColorMap.
 */
#pragma once
// Elevation colour map: heights to colours by up to 18 zones, built-in palettes and the
// zone definition file.

#include <cstdint>

#include "zelcommon/platform_types.h"
#include "zelwincommon/export.h"

class ZELWINCOMMON_API CDT_ColorMap {
public:
    static constexpr int kMaxZones = 18;

    int32_t m_nZones;     // 1 ... 18, or -1 while not set up
    COLORREF* m_pColors;  // 18 colours
    double* m_pBounds;    // 18 upper bounds
    int16_t* m_pAci;      // 18 colour indices
    double* m_pRedA;      // interpolation: red intercept
    double* m_pRedB;      // red slope
    double* m_pGreenA;
    double* m_pGreenB;
    double* m_pBlueA;
    double* m_pBlueB;
    double m_dZoneStep;
    COLORREF m_BackColor;
    COLORREF m_SeaColor;
    int32_t m_iSmooth;

    CDT_ColorMap();
    CDT_ColorMap(const CDT_ColorMap& other);
    CDT_ColorMap& operator=(const CDT_ColorMap& other);
    virtual ~CDT_ColorMap();

    void Release();
    short sAllocate();
    void Copy(const CDT_ColorMap* source);

    void StandardColors(int mode);
    void Setup();
    int SystemColorMap(double zmin, double zmax, int mode);

    COLORREF GetColor(int index) const;
    int GetColorNumber(double z) const;
    // The argument type picks the overload: GetColor(3) asks for colour number 3, while
    // GetColor(3.0) asks for the colour at height 3.
    COLORREF GetColor(double z) const;
    // The array parameter is passed as a pointer, so the caller must provide room for three
    // values.
    void GetColor(double z, float rgb[3]) const;
    void GetColor(double z, double rgb[3]) const;
    COLORREF GetColor(double z, double factor) const;

    int iGetSize() const { return m_nZones; }
    void SetSize(int n);
    double GetBound(int i) const;
    void SetBound(int i, double z);
    short sGetIndex(int i) const;
    void SetIndex(int i, short aci);
    void SetColor(int i, COLORREF colour);
    COLORREF GetBackColor() const { return m_BackColor; }
    COLORREF GetSeaColor() const { return m_SeaColor; }
    int GetSmoothMode() const { return m_iSmooth; }
    void SetSmoothMode(int flag) { m_iSmooth = flag; }

    short sSave(const char* path) const;
    short sLoad(const char* path);

private:
    // Only the colour pointer is tested, so the arrays must be allocated and released together.
    bool IsSetUp() const { return m_nZones >= 1 && m_nZones <= kMaxZones && m_pColors != nullptr; }
    int ZoneOf(double z) const;
};
