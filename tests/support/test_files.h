#pragma once
// File helpers for tests: the one way to get a private temporary directory, and whole-file reads.
#include <set>
#include <string>

namespace zel_test {

// A fresh directory under TMPDIR (else /tmp), removed with everything in it by the destructor
// (folders a test made read-only included).
class TempDir {
public:
    explicit TempDir(const char* prefix = "zeltest");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    // Writes content (bytes as they are) to name inside the directory; returns the path.
    std::string write(const std::string& name, const std::string& content) const;

private:
    std::string path_;
};

// name inside a TempDir of this test process's own, made at the first call and removed at exit.
std::string temp_path(const std::string& name);

// The names in a folder, "." and ".." aside (hidden ones included); empty when it cannot be read.
std::set<std::string> names_in(const std::string& dir);

// The whole file as bytes; empty when it cannot be read.
std::string slurp(const std::string& path);

// The source tree: ZEL_SOURCE_DIR, else derived from this helper's own location.
std::string source_dir();

}  // namespace zel_test
