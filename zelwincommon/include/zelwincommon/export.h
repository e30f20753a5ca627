/*
 * Keeps marked classes and functions exported from a shared library even under
 * -fvisibility=hidden.
 */
#pragma once
#define ZELWINCOMMON_API __attribute__((visibility("default")))
