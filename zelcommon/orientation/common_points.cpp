// The points two lists have in common, by id or by name.
#include <unordered_map>
#include <vector>

#include "zelcommon/orientation.h"

// Pairs the points of two lists and writes the matches to two output lists of equal length, so
// that entry k of one belongs to entry k of the other, in the order of the first list. One
// function matches by id through a hash map, the other by name with a nested loop. Both build
// their results completely before releasing the old outputs, so a return of -1 leaves the outputs
// as they were.
int pp_common_icp_list(Cp_list_dbl2 a, Cp_list_dbl2 b, Cp_list_dbl2* a_out, Cp_list_dbl2* b_out)
{
    try {
        std::unordered_map<int32_t, int> first_of_b;
        first_of_b.reserve(static_cast<size_t>(b.count > 0 ? b.count : 0));
        // Filled from the back so that the first of duplicate ids wins: with ids 5, 7, 5, index 2
        // is stored for 5 and then overwritten by 0.
        for (int j = b.count - 1; j >= 0; --j) first_of_b[b.points[j].id] = j;
        std::vector<Cp_dbl2> pa, pb;
        for (int i = 0; i < a.count; ++i) {
            const auto hit = first_of_b.find(a.points[i].id);
            if (hit == first_of_b.end()) continue;
            pa.push_back(a.points[i]);
            pb.push_back(b.points[hit->second]);
        }
        Cp_list_dbl2 ca, cb;
        const int n = static_cast<int>(pa.size());
        if (ca.Set(n, pa.data(), a.type) != 1 || cb.Set(n, pb.data(), b.type) != 1) {
            ca.release();
            cb.release();
            return -1;
        }
        a_out->release();
        b_out->release();
        *a_out = ca;
        *b_out = cb;
        return n;
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

int pp_common_icp_list2(Cpp_icp_list* a, Cpp_icp_list* b, Cpp_icp_list* a_out, Cpp_icp_list* b_out)
{
    try {
        std::vector<int> ia, ib;
        for (int i = 0; i < a->count; ++i)
            for (int j = 0; j < b->count; ++j)
                if (a->items[i] == b->items[j]) {
                    ia.push_back(i);
                    ib.push_back(j);
                    // The first match in b ends the search, but a later entry of a with the same
                    // name may take that entry of b again.
                    break;
                }
        const int n = static_cast<int>(ia.size());
        Cpp_icp_list ca(n), cb(n);
        // The list constructor does not throw when memory is short but leaves count at 0, which
        // differs from n here.
        if (n > 0 && (ca.count != n || cb.count != n)) {
            ca.release_list();
            cb.release_list();
            return -1;
        }
        for (int k = 0; k < n; ++k) {
            ca.items[k] = a->items[ia[static_cast<size_t>(k)]];
            cb.items[k] = b->items[ib[static_cast<size_t>(k)]];
        }
        a_out->release_list();
        b_out->release_list();
        *a_out = ca;
        *b_out = cb;
        return n;
    } catch (const std::bad_alloc&) {
        return -1;
    }
}
