#pragma once
// Start of the window: the application object, the main frame, the event loop.
#include <string>

// node_file, when not empty, is opened at once (drawn, or constructed first).
int RunWindow(int argc, char** argv, const std::string& node_file = std::string());

// quarnel FILE.nod: a lone argument that names a node file by its extension.
bool NamesNodeFile(int argc, char** argv);
