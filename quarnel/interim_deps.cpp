// INTERIM stand-ins until the library versions land; deleted then.
#include <cstdlib>
#include "library_deps.h"

void GenerateRandomSample_TRI(const char* path)
{
    std::vector<Cp_dbl3> v;
    for (int f = 0; f < 30; ++f)
        for (int i = 0; i < 45; ++i)
            v.emplace_back(0, 50000 + 100 * i + 150 * (std::rand() / (double)RAND_MAX - 0.5),
                           10000 + 100 * f + 150 * (std::rand() / (double)RAND_MAX - 0.5), 10 + f + i);
    bSaveNodeFile_TRI(path, v);
}
int iTriangulatePolygon_TRI(std::vector<Cp_dbl2>* p, std::vector<Cp_dtri>* t)
{
    int n = static_cast<int>(p->size());
    for (int i = 1; i + 1 < n; ++i) t->emplace_back(static_cast<int>(t->size()), (*p)[0].id, (*p)[i].id, (*p)[i + 1].id);
    return n;
}
