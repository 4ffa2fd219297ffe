// TANGLOSU, the installer: the start (with the launcher's preset node), the main menu, the kind
// of installation, the edit screen and the saving of each node.
#pragma once

// Runs the installer on the local console until the sysop quits or the installation is done;
// ends the program through ProgramEnd.
int RunInstaller();
