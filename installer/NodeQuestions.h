// The installer's questions about one node, each on its own framed screen: BBS software, I/O
// mode and DigiBoard, names, the game directory, the drop-file path and the rates.
#pragma once

#include "installer/InstallerRun.h"

// The BBS software menu (with its help screen); a type from 1 to 16 also shows the node label.
void AskBbsType(InstallerRun& run);

// Internal I/O or FOSSIL, and for FOSSIL whether a DigiBoard is used (DigiLevel 1).
void AskIoMode(InstallerRun& run);

// The DIGIFOSSIL explanation: without the driver the installer ends; with it the sysop may have
// the DF ON / DF OFF commands put into the batch file (DigiLevel 2).
void AskDigiFossil(InstallerRun& run);

// The BBS name; an empty answer keeps the old one.
void AskBbsName(InstallerRun& run);

// The sysop's first and last names; no last name at all is stored as the light-shade block.
void AskSysopNames(InstallerRun& run);

// The game directory, with a drive; one trailing "\" is removed.
void AskGameDir(InstallerRun& run);

// The directory of the BBS's drop file, with a drive; the stored file name is appended.
void AskDropFilePath(InstallerRun& run);

// The node's highest connect rate, and the locked DTE rate when the modem line can be locked.
void AskMaxBaud(InstallerRun& run);

// The rate at which the BBS locks the line to the modem; "NO" below 9600.
void AskLockedBaud(InstallerRun& run);

// "PATH MUST CONTAIN DRIVE SPECIFICATION" until Enter.
void ShowPathError(const InstallerRun& run);
