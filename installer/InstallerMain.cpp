// The entry of TANGLOSU, the installer.
#include <cstdio>

#include "installer/InstallerDialogue.h"
#include "platform/Console.h"
#include "platform/Failures.h"

int main()
{
    try {
        return RunInstaller();
    } catch (const ProgramEnd& end) {
        CloseConsole();
        return end.ExitStatus;
    } catch (const RunTimeError& error) {
        CloseConsole();
        std::fprintf(stderr, "TANGLOSU: %s: %s (error %d)\n", error.File.c_str(),
                     error.Reason.c_str(), error.Number);
        return 2;
    }
}
