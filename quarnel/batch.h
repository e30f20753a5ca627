#pragma once
// The batch mode: the workbench's commands without a window or a display.

// Runs the command in argv[1 ...]; returns the process exit code (0 success, 1 failure,
// 2 bad usage), with a one-line reason on standard error.
int RunBatch(int argc, char** argv);
