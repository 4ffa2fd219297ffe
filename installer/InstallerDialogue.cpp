// Placeholder until the installer is written.
#include "installer/InstallerDialogue.h"

int RunInstaller()
{
    return 0;
}
