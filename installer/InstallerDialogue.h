// TANGLOSU, the installer: the node dialogue, the edit screen, the node files, the sample batch
// files and the game-directory file.
#pragma once

// Runs the installer on the local console; returns the exit status.
int RunInstaller();
