// The hand-over proof on Linux: the token file of the process in the current directory (the
// game directory), named as the temporaries are, so that one left by a program killed during
// its exec is removed with them by a later start.
#include "platform/real/HandOverProof.h"

#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/real/HostFiles.h"

namespace {

constexpr std::size_t TokenBytes = 16;

std::string FreshToken();
bool IsToken(const std::string& text);
bool ProofFileHolds(const std::string& name, const std::string& token);

// The answer of this program's check of its proof.
bool Proven = false;

// Hexadecimal digits of random bytes from the kernel; empty when it gives none.
std::string FreshToken()
{
    unsigned char bytes[TokenBytes];
    if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
        return {};
    }
    static const char Hex[] = "0123456789abcdef";
    std::string token;
    for (const unsigned char byte : bytes) {
        token += Hex[byte >> 4];
        token += Hex[byte & 15];
    }
    return token;
}

bool IsToken(const std::string& text)
{
    return text.size() == 2 * TokenBytes &&
           text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// Whether the file is a proof of the token: a plain file that the door's user alone could have
// written, holding the token. Who may read it does not matter (the token is good for this
// process's one start, whose environment nobody else sets), and an SMB share shows every file
// with the mount's mode, which is commonly readable by all.
bool ProofFileHolds(const std::string& name, const std::string& token)
{
    const OpenFile file(open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat info
    {};
    if (file.Fd < 0 || fstat(file.Fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_uid != geteuid() || (info.st_mode & 022) != 0 || info.st_nlink != 1) {
        return false;
    }
    char stored[2 * TokenBytes + 1];
    const ssize_t count = read(file.Fd, stored, sizeof stored);
    return count == static_cast<ssize_t>(token.size()) &&
           std::string(stored, static_cast<std::size_t>(count)) == token;
}

} // namespace

// The process's own name among the temporaries' (the six characters are its number in base 36),
// which the program started in its place finds, as the exec keeps the process.
std::string HandOverProofFileName()
{
    static const char Digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    unsigned long rest = static_cast<unsigned long>(getpid());
    std::string code(TemporaryPattern.size() - TemporaryPrefix.size(), '0');
    for (std::size_t i = code.size(); i > 0 && rest > 0; --i, rest /= 36) {
        code[i - 1] = Digits[rest % 36];
    }
    return std::string(TemporaryPrefix) + code;
}

bool LeaveHandOverProof()
{
    unsetenv(HandOverProofVariable);
    const std::string token = FreshToken();
    if (token.empty()) {
        return false;
    }
    // A file of this name already there is another's (a killed program that had this number,
    // or a temporary): it stays, and nothing is handed over.
    const std::string name = HandOverProofFileName();
    const OpenFile file(
        open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (file.Fd < 0) {
        return false;
    }
    if (write(file.Fd, token.data(), token.size()) != static_cast<ssize_t>(token.size())) {
        unlink(name.c_str());
        return false;
    }
    setenv(HandOverProofVariable, token.c_str(), 1);
    return true;
}

void WithdrawHandOverProof()
{
    if (std::getenv(HandOverProofVariable) != nullptr) {
        unlink(HandOverProofFileName().c_str());
        unsetenv(HandOverProofVariable);
    }
}

bool TakeHandOverProof()
{
    const char* given = std::getenv(HandOverProofVariable);
    const std::string token = given == nullptr ? std::string() : std::string(given);
    unsetenv(HandOverProofVariable);
    if (!IsToken(token)) {
        return false;
    }
    const std::string name = HandOverProofFileName();
    const bool proven = ProofFileHolds(name, token);
    // Given a token, the file of this process's name goes whether or not it proves anything,
    // once it is closed (an SMB share refuses to remove an open file): no later start needs it,
    // and one that does not prove (an SMB share shows every file with the mount's mode bits)
    // would otherwise stay until the leftover temporaries are old enough to be removed.
    unlink(name.c_str());
    Proven = proven;
    return proven;
}

bool HandOverProven()
{
    return Proven;
}
