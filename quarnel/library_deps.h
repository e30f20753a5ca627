#pragma once
// The library functions the workbench calls, in one place.
// INTERIM: declarations of functions that colleagues are still landing; replaced by the
// real headers as they arrive (see interim_deps.cpp, which goes away with them).
#include <cstdint>
#include <vector>

#include "zelcommon/value_types.h"

int ZelMiniMax(std::vector<Cp_dbl3>* p, Cp_dbl3* min, Cp_dbl3* max);
int ZelMiniMax(int n, std::vector<Cp_dbl2>* p, Cp_dbl2* min, Cp_dbl2* max);
int ExpandCube(Cp_dbl3* min, Cp_dbl3* max, double f);
void DeformSrcRect_PPA(Cp_dbl2* r0, Cp_dbl2* r1, Cp_dbl2* d0, Cp_dbl2* d1, Cp_dbl2* out0, Cp_dbl2* out1);
Cp_dbl3 ZelTriNormalVector3(Cp_dbl3* p0, Cp_dbl3* p1, Cp_dbl3* p2);
int CreateConvexHull(int n, std::vector<Cp_dbl2>* p, std::vector<int>* hull);

class CDT_ColorMap {
public:
    int SystemColorMap(double zmin, double zmax, int mode);
    unsigned long GetColor(double z);
private:
    double lo_ = 0, hi_ = 0;
};

bool bLoadNodeFile_TRI(const char* path, std::vector<Cp_dbl3>* nodes);
bool bSaveNodeFile_TRI(const char* path, std::vector<Cp_dbl3> nodes);
bool bLoadTriFile_TRI(const char* path, std::vector<Cp_dtri>* triangles);
bool bSaveTriFile_TRI(const char* path, std::vector<Cp_dtri>* triangles);
void GenerateRandomSample_TRI(const char* path);
int iTriangulatePolygon_TRI(std::vector<Cp_dbl2>* polygon, std::vector<Cp_dtri>* triangles);
int iJapaneseWindows();
