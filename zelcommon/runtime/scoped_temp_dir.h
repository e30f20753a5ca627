#pragma once
// Tests only: the earlier name of the tests' one temporary-directory helper.
#include "test_files.h"

namespace zeltest {
using ScopedTempDir = zel_test::TempDir;
}  // namespace zeltest
