#pragma once
// Point, triangle and matrix value types that every subsystem exchanges.
// Field order and widths are part of the library interface.

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "zelcommon/export.h"

// A double that holds no value; a value counts as present only above ZEL_PRESENT_LIMIT.
inline constexpr double ZEL_UNSET = -99999999.0;
inline constexpr double ZEL_PRESENT_LIMIT = -99999989.0;
inline bool zel_is_present(double v) { return v > ZEL_PRESENT_LIMIT; }

class Cp_dbl2;
class Cp_dbl3;

class ZELCOMMON_API Cp_int2 {
public:
    int32_t id;
    int32_t x;
    int32_t y;

    Cp_int2() : id(0), x(0), y(0) {}
    Cp_int2(int32_t x_, int32_t y_) : id(0), x(x_), y(y_) {}
    Cp_int2(int32_t id_, int32_t x_, int32_t y_) : id(id_), x(x_), y(y_) {}

    void Set(int32_t x_, int32_t y_);
    void Set(int32_t id_, int32_t x_, int32_t y_);
    // Coordinates rounded to the nearest integer as floor(v + 0.5).
    void Set(int32_t id_, double x_, double y_);
    void Clear();

    // Copies id; coordinates truncated toward zero.
    bool operator=(const Cp_dbl2& p);
    Cp_int2& operator=(const Cp_int2& p) = default;
    Cp_int2(const Cp_int2& p) = default;

    Cp_int2 operator+(const Cp_int2& q) const;
    Cp_int2 operator-(const Cp_int2& q) const;
    Cp_int2 operator*(int k) const;
    Cp_int2 operator/(int k) const;
};

class ZELCOMMON_API Cp_dbl2 {
public:
    int32_t id;
    double x;
    double y;

    Cp_dbl2() : id(0), x(ZEL_UNSET), y(ZEL_UNSET) {}
    Cp_dbl2(double x_, double y_) : id(0), x(x_), y(y_) {}
    Cp_dbl2(int32_t id_, double x_, double y_) : id(id_), x(x_), y(y_) {}
    explicit Cp_dbl2(const Cp_dbl2* p);
    explicit Cp_dbl2(const Cp_dbl3* p);
    Cp_dbl2(const Cp_dbl2& p) = default;

    void Set(double x_, double y_);
    void Set(int32_t id_, double x_, double y_);
    void Set(const Cp_dbl2* p);
    void Set(const Cp_dbl3* p);
    void Set(const Cp_int2* p);
    void Clear();

    Cp_dbl2& operator=(const Cp_dbl2& p) = default;
    bool operator=(const Cp_dbl3& p);
    bool operator=(const Cp_int2& p);

    // Equal when both coordinate differences are at most 1e-7; id ignored.
    bool operator==(const Cp_dbl2& q) const;
    bool operator!=(const Cp_dbl2& q) const;

    Cp_dbl2 operator+(const Cp_dbl2& q) const;
    Cp_dbl2 operator-(const Cp_dbl2& q) const;
    Cp_dbl2 operator*(double k) const;
    Cp_dbl2 operator/(double k) const;

    void Center(const Cp_dbl2* a, const Cp_dbl2* b);
    void Center(Cp_dbl2 a, Cp_dbl2 b);
    void Center(const Cp_dbl3* a, const Cp_dbl3* b);
    void Center(Cp_dbl3 a, Cp_dbl3 b);

    void shift(double dx, double dy);
    void shift(Cp_dbl2 p, double dx, double dy);

    double distance(const Cp_dbl2* p) const;
    double distance(const Cp_dbl3* p) const;

    // Direction angle from this point to p, and the angle at this point from a to b.
    double get_angle_atan(const Cp_dbl2* p) const;
    double get_3angle(const Cp_dbl2* a, const Cp_dbl2* b) const;

    Cp_dbl2 affin(double** m) const;
    // This point becomes a + t * unit(b - a) with id 0; returns 1.
    // When a and b coincide the direction is undefined: returns 0 with a copy of a.
    int encho(const Cp_dbl2* a, const Cp_dbl2* b, double t);

    // Normalised position inside a map mesh (corners SW, NW, NE, SE) and back.
    Cp_dbl2 bl_to_seikika(Cp_dbl2* corners) const;
    Cp_dbl2 bl_to_seikika(int secondary_code) const;
    Cp_dbl2 seikika_to_bl(Cp_dbl2* corners) const;
    Cp_dbl2 seikika_to_bl(int secondary_code) const;
};

class ZELCOMMON_API Cp_dbl3 {
public:
    int32_t id;
    double x;
    double y;
    double z;

    Cp_dbl3() : id(0), x(ZEL_UNSET), y(ZEL_UNSET), z(ZEL_UNSET) {}
    Cp_dbl3(double x_, double y_, double z_) : id(0), x(x_), y(y_), z(z_) {}
    Cp_dbl3(int32_t id_, double x_, double y_, double z_) : id(id_), x(x_), y(y_), z(z_) {}
    explicit Cp_dbl3(const Cp_dbl3* p);
    Cp_dbl3(const Cp_dbl3& p) = default;

    void Set(double x_, double y_, double z_);
    void Set(int32_t id_, double x_, double y_, double z_);
    void Set(const Cp_dbl2* p);

    Cp_dbl3& operator=(const Cp_dbl3& p) = default;
    Cp_dbl3& operator=(const Cp_dbl2& p);

    bool operator==(const Cp_dbl3& q) const;

    void Center(Cp_dbl3 a, Cp_dbl3 b);
};

class ZELCOMMON_API Cp_dtri {
public:
    int32_t id;
    int32_t node1;
    int32_t node2;
    int32_t node3;

    Cp_dtri() : id(0), node1(0), node2(0), node3(0) {}
    Cp_dtri(int32_t id_, int32_t n1, int32_t n2, int32_t n3) : id(id_), node1(n1), node2(n2), node3(n3) {}

    void Set(int32_t n1, int32_t n2, int32_t n3)
    {
        node1 = n1;
        node2 = n2;
        node3 = n3;
    }
    void Set(int32_t id_, int32_t n1, int32_t n2, int32_t n3)
    {
        id = id_;
        Set(n1, n2, n3);
    }
};

// A plain handle over a row-pointer table. Destruction does not free the rows:
// the code that allocated them releases them with Release().
template <typename T>
class CDT_Matrix {
public:
    int32_t rows = 0;
    int32_t cols = 0;
    T** data = nullptr;

    CDT_Matrix() = default;
    ~CDT_Matrix()
    {
        rows = 0;
        cols = 0;
        data = nullptr;
    }
    CDT_Matrix(const CDT_Matrix&) = default;
    CDT_Matrix& operator=(const CDT_Matrix&) = default;

    // 1 on success; 0 as soon as one allocation fails (rows already had stay, Release frees them).
    int Alloc(int32_t nrows, int32_t ncols)
    {
        if (nrows < 0 || ncols < 0) return 0;
        rows = nrows;
        cols = ncols;
        data = static_cast<T**>(std::calloc(nrows > 0 ? static_cast<size_t>(nrows) : 1, sizeof(T*)));
        if (!data) return 0;
        for (int32_t r = 0; r < nrows; ++r) {
            data[r] = static_cast<T*>(std::malloc(ncols > 0 ? sizeof(T) * static_cast<size_t>(ncols) : 1));
            if (!data[r]) return 0;
        }
        return 1;
    }

    void Release()
    {
        if (data) {
            for (int32_t r = 0; r < rows; ++r) std::free(data[r]);
            std::free(data);
        }
        data = nullptr;
        rows = 0;
        cols = 0;
    }
};

ZELCOMMON_API bool ConvertPntList(std::vector<Cp_dbl2>* src, std::vector<Cp_dbl3>* dst);
ZELCOMMON_API bool ConvertPntList(std::vector<Cp_dbl3>* src, std::vector<Cp_dbl2>* dst);
