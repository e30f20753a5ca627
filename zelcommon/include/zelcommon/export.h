#pragma once
// The libraries are built with hidden visibility; exported names carry this mark.
#define ZELCOMMON_API __attribute__((visibility("default")))
