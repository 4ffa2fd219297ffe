// The stand-in removal of leftover temporaries: the ones a test put there.
#include <string>

#include "platform/LeftoverTemporaries.h"
#include "platform/fake/FakeFiles.h"

// The stand-in files have no temporaries of their own: a test puts one (".TANGLO-" and six
// characters) to see that the program clears it. Whether one is still being written is the
// real platform's to tell.
void RemoveLeftoverTemporaries(std::string_view dosDirectory)
{
    const std::string prefix = fake::AbsoluteKey(std::string(dosDirectory) + "\\.TANGLO-");
    for (auto file = fake::Files.Files.begin(); file != fake::Files.Files.end();) {
        const bool temporary = file->first.size() == prefix.size() + 6 &&
                               file->first.compare(0, prefix.size(), prefix) == 0;
        if (temporary) {
            fake::AboutToChange(file->first);
        }
        file = temporary ? fake::Files.Files.erase(file) : std::next(file);
    }
}
