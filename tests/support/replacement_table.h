#pragma once
// The table test of the system's writers: every writer against every kind of target, once as root
// and once as an unprivileged user (this test program run again under setpriv).
#include <functional>
#include <string>
#include <vector>

namespace zel_test {

struct TableWriter {
    std::string name;
    // Writes the writer's contents to path and returns its result code.
    std::function<int(const std::string& path)> write;
    int ok_code = 1;       // the writer's success
    int refused_code = 0;  // its failure for a file it may not create or replace (43, or false)
};

// Call from one TEST (nothing else in it): as root it prepares the targets, writes them as root and
// checks, then does the same for the unprivileged user (uid and gid 65534), whose writes run in a
// child process of this program under setpriv. In that child it only writes.
void ExpectReplacementTable(const std::vector<TableWriter>& writers);

}  // namespace zel_test
