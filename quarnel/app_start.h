#pragma once
// Start of the window: the application object, the main frame, the event loop.
int RunWindow(int argc, char** argv);
