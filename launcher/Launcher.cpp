// Placeholder until the launcher is written.
#include "launcher/Launcher.h"

int RunLauncher(const std::string&)
{
    return 0;
}
