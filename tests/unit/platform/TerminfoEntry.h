// Compiled terminfo entries made by the tests: the colours and reverse video that the console
// reads from them, in the legacy or the 32-bit number format.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

// An entry with `colours` as its colors number (-1: none) and `rev` when reverse.
inline std::string TerminfoEntry(int colours, bool reverse, bool extended = false)
{
    std::string entry;
    const auto add = [&entry](std::int64_t value, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i) {
            entry += static_cast<char>((static_cast<std::uint64_t>(value) >> (8 * i)) & 0xFF);
        }
    };
    const std::string names = "tanglo-test|a terminal of the tests";
    const std::size_t numberSize = extended ? 4 : 2;
    const std::string strings = "\x1b[7m";
    add(extended ? 01036 : 0432, 2);
    add(static_cast<std::int64_t>(names.size() + 1), 2);
    add(1, 2);  // booleans
    add(14, 2); // numbers, max_colors the last
    add(35, 2); // strings, enter_reverse_mode the last
    add(static_cast<std::int64_t>(strings.size() + 1), 2);
    entry += names + '\0';
    entry += '\0'; // one boolean
    if (entry.size() % 2 != 0) {
        entry += '\0';
    }
    for (int number = 0; number < 13; ++number) {
        add(-1, numberSize);
    }
    add(colours, numberSize);
    for (int string = 0; string < 34; ++string) {
        add(-1, 2);
    }
    add(reverse ? 0 : -1, 2);
    entry += strings + '\0';
    return entry;
}

// The test's own terminfo directory.
inline std::string TerminfoDirectory()
{
    return (std::filesystem::temp_directory_path() /
            ("tanglo-terminfo-" + std::to_string(getpid())))
        .string();
}

// Writes the entry of the name into the test's terminfo directory, by its first letter.
inline void WriteTerminfoEntry(const std::string& name, int colours, bool reverse = false)
{
    const std::filesystem::path directory =
        std::filesystem::path(TerminfoDirectory()) / name.substr(0, 1);
    std::filesystem::create_directories(directory);
    std::ofstream(directory / name, std::ios::binary) << TerminfoEntry(colours, reverse);
}
