#pragma once
// The batch mode: the workbench's commands without a window or a display.

#include <string>

class QImage;

// Writes a picture as the batch commands' --picture does (a JPEG for .jpg/.jpeg, else a
// PNG); false with the reason.
bool SaveBatchPicture(const QImage& image, const std::string& path, std::string* reason);

// Runs the command in argv[1 ...]; returns the process exit code (0 success, 1 failure,
// 2 bad usage), with a one-line reason on standard error.
int RunBatch(int argc, char** argv);
