#pragma once
// Progress of long work in the core library: the caller's control takes a range and positions.
// The display side binds it to a progress bar, a command line to its terminal line; core code
// never sees a toolkit.
#include "zelcommon/export.h"

class ZELCOMMON_API ZelProgress {
public:
    virtual ~ZelProgress() = default;
    virtual void SetRange(int lower, int upper) = 0;
    virtual void SetPos(int pos) = 0;
};
