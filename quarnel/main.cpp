// Quarnel, the TIN workbench: the window, or a batch command when one is named.
#include "app_start.h"
#include "batch.h"
#include "batch_options.h"

int main(int argc, char** argv)
{
    if (NamesNodeFile(argc, argv)) return RunWindow(argc, argv, argv[1]);
    if (IsBatchInvocation(argc, argv)) return RunBatch(argc, argv);
    return RunWindow(argc, argv);
}
