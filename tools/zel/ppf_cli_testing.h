#pragma once
// Tests only: zel run as a program (the binary from ZEL_BIN) on project files, and files as bytes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "projectfiles/tagged_test_encoder.h"
#include "run_program.h"
#include "test_files.h"

namespace zeltest {

inline zel_test::ProgramRun zel(const std::string& args, const std::string& input = "")
{
    const char* bin = std::getenv("ZEL_BIN");
    EXPECT_NE(bin, nullptr) << "ZEL_BIN is not set";
    return zel_test::run_program("'" + std::string(bin ? bin : "zel") + "' " + args, input);
}

inline std::string bytes_of(const TaggedEncoder& e) { return std::string(e.bytes().begin(), e.bytes().end()); }

// A path quoted for the shell.
inline std::string q(const std::string& path) { return "'" + path + "'"; }

// The point matching parameter file of the defaults, from the format alone.
inline TaggedEncoder pmatch_defaults_file(bool big)
{
    TaggedEncoder e(big);
    e.header(2014);
    for (int32_t tag : {14001, 14002, 14003, 14004, 14005, 14006, 14007}) {
        const size_t n = tag == 14002 || tag == 14003 || tag == 14004 ? 32 : tag >= 14006 ? 512 : 256;
        e.i32(tag).raw(std::string(n, '\0').data(), n);
    }
    for (int32_t tag : {14008, 14009, 14010}) {
        e.i32(tag);
        for (int i = 0; i < 4; ++i) e.pnt2(-1, -99999999.0, -99999999.0);
    }
    e.i32(14012).i32(4).i32(14013).i32(32).i32(14016).i32(1).i32(14017).f64(20.0).i32(14018).i32(0);
    e.i32(14019).f64(50.0).i32(14020).f64(0.7853981633974483).i32(14021).f64(0.0).i32(14026).f64(0.05);
    for (int32_t tag : {14022, 14023, 14024, 14027, 14028}) e.i32(tag).i32(-1);
    return e.i32(9999);
}

}  // namespace zeltest
