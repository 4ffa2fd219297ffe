// Putting every stand-in back to its start.
#include "platform/fake/FakePlatform.h"

#include "platform/PasteThrottle.h"
#include "platform/fake/FakeState.h"

namespace fake {

void ResetPlatform()
{
    ResetFiles();
    ResetClock();
    ResetConsole();
    ResetPort();
    ResetEnvironment();
    ResetVisitLog();
    ResetProgramMarks();
    EndKeyBurst();
}

} // namespace fake
