#pragma once
// Tests only: the checks every project file kind goes through against the test-side encoder: the
// writer gives the encoder's bytes, both byte orders read back, a cut at any byte fails, and a
// writer stopped by a full disk fails and leaves the old file.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "projectfiles/tagged_test_encoder.h"
#include "test_files.h"

namespace zeltest {

inline constexpr int32_t kNameOffset = 0x2000;

// A text padded with NULs to n bytes, as the encoder's name() and raw() take it.
inline std::string padded(const char* text, size_t n)
{
    std::string s(text, ::strnlen(text, n));
    s.resize(n, '\0');
    return s;
}

// Exact values as text, so that a summary compares every bit.
class Summary {
public:
    Summary& operator<<(double v)
    {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%a ", v);
        out_ << buf;
        return *this;
    }
    Summary& operator<<(int v)
    {
        out_ << v << ' ';
        return *this;
    }
    Summary& text(const char* s, size_t n)
    {
        out_ << '[' << std::string(s, ::strnlen(s, n)) << "] ";
        return *this;
    }
    template <typename P>
    Summary& point(const P& p)
    {
        *this << p.id << p.x << p.y;
        if constexpr (requires { p.z; }) *this << p.z;
        return *this;
    }
    std::string str() const { return out_.str(); }

private:
    std::ostringstream out_;
};

struct Kind {
    const char* name;
    std::function<TaggedEncoder(bool big)> encode;
    std::function<int(const char* path)> write;
    // The code of the read (1 for success), and what was read as a summary.
    std::function<int(const char* path, std::string* summary)> read;
    std::string expected;
    int full_disk_code = 41;         // what the writer returns when the disk is full
    bool zero_is_failure = false;    // the reader's failure may be 0 (else 0 after a cut is a fault)
    const char* extension = ".bin";  // of the files the checks make (some kinds live by their name)
};

inline std::string save_encoded(const TaggedEncoder& e, const std::string& path, size_t length = SIZE_MAX)
{
    e.save(path, length);
    return path;
}

inline void expect_writers_and_readers(const std::vector<Kind>& kinds, const zel_test::TempDir& dir)
{
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        std::string path = dir.file(std::string("written") + k.extension);
        ASSERT_EQ(k.write(path.c_str()), 1);
        std::vector<unsigned char> little = k.encode(false).bytes();
        EXPECT_EQ(zel_test::slurp(path), std::string(little.begin(), little.end()));
        for (bool big : {false, true}) {
            std::string read;
            EXPECT_EQ(
                k.read(save_encoded(k.encode(big), dir.file(std::string("encoded") + k.extension)).c_str(), &read), 1)
                << (big ? "M" : "I");
            EXPECT_EQ(read, k.expected) << (big ? "M" : "I");
        }
    }
}

inline void expect_cuts_fail(const std::vector<Kind>& kinds, const zel_test::TempDir& dir)
{
    for (const Kind& k : kinds)
        for (bool big : {false, true}) {
            const TaggedEncoder whole = k.encode(big);
            for (size_t len = 0; len < whole.bytes().size(); ++len) {
                std::string ignored;
                int rc = k.read(save_encoded(whole, dir.file(std::string("cut") + k.extension), len).c_str(), &ignored);
                EXPECT_TRUE(rc != 1 && (rc != 0 || k.zero_is_failure))
                    << k.name << (big ? " M" : " I") << " cut at " << len << ": " << rc;
            }
        }
}

inline void expect_full_disk_keeps_old_file(const std::vector<Kind>& kinds, const zel_test::TempDir& dir)
{
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        const std::string old = "the old file, which must survive";
        const std::string path = dir.write(std::string("old") + k.extension, old);
        const size_t size = k.encode(false).bytes().size();
        rlimit saved;
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
        auto handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        small.rlim_cur = size / 2;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        int rc = k.write(path.c_str());
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, handler);
        EXPECT_EQ(rc, k.full_disk_code);
        EXPECT_EQ(zel_test::slurp(path), old);
    }
}

}  // namespace zeltest
