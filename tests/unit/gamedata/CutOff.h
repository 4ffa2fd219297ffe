// A program cut off at a chosen change of a file, in each of the ways a visit ends without
// being asked to, and the machine started again afterwards with the files as they were left.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "door/terminal/VisitClock.h"
#include "gamedata/GameRun.h"
#include "platform/Console.h"
#include "platform/Failures.h"
#include "platform/SerialPortKit.h"
#include "platform/fake/FakePlatform.h"

// The program killed: nothing after this point runs.
struct Killed
{};

struct CutKind
{
    const char* Name;
    void (*Cut)(GameRun& run);
};

// Each acts right before a change of a file: the kill and the full disk stop that change, the
// others end the visit at the next point where it looks.
inline const CutKind CutKinds[] = {
    {"killed", [](GameRun&) { throw Killed{}; }},
    {"disk full", [](GameRun&) { fake::FailWritesWith(61); }},
    {"carrier lost",
     [](GameRun&) {
         SetCarrierWatch(2);
         fake::DropCarrier();
     }},
    {"F10", [](GameRun&) { fake::PressSysopKey(SysopKey::ForceOff); }},
    {"time up", [](GameRun& run) { run.Visit.VisitEndTime = VisitNow(run.Visit) - 1; }},
};

// Runs the step until it ends, in whatever way, or is cut off.
template <typename Step> void RunUntilCut(Step step)
{
    try {
        step();
    } catch (const Killed&) {
    } catch (const CarrierDropped&) {
    } catch (const ProgramEnd&) {
    } catch (const RunTimeError&) {
    } catch (const fake::InputExhausted&) {
    } catch (const fake::ProgramStarted&) {
    }
}

// Arms the cut at the n-th change of a file from now on (1 for the next one).
inline void CutAtFileChange(GameRun& run, int n, void (*cut)(GameRun& run))
{
    auto changes = std::make_shared<int>(0);
    fake::BeforeEachFileChange([&run, n, cut, changes](const std::string&) {
        if (++*changes == n) {
            cut(run);
        }
    });
}

// How many changes of a file the step makes when nothing cuts it off.
template <typename Step> int CountFileChanges(Step step)
{
    auto changes = std::make_shared<int>(0);
    fake::BeforeEachFileChange([changes](const std::string&) { ++*changes; });
    RunUntilCut(step);
    fake::BeforeEachFileChange(nullptr);
    return *changes;
}

// Every stand-in back to its start (no keys, carrier present, writes allowed), the files as
// they were left.
inline void RestartKeepingFiles()
{
    std::map<std::string, std::string> files;
    for (const std::string& name : fake::FileNames()) {
        files[name] = *fake::GetFile(name);
    }
    const fake::FreshPlatform restarted;
    for (const auto& [name, bytes] : files) {
        fake::PutFile(name, bytes);
    }
}

// The start of the next visit on the local keyboard, from the visit as it was set up.
inline GameRun NextLocalVisit(const GameRun& setUp)
{
    GameRun next = setUp;
    next.Visit.LocalMode = true;
    next.Game = GameState{};
    next.Player = PlayerValues{};
    SetTextWindow(1, 23);
    return next;
}

// Names in the game directory other than the given ones.
inline std::vector<std::string> OtherFiles(const std::vector<std::string>& expected)
{
    std::vector<std::string> others;
    for (const std::string& name : fake::FileNames()) {
        bool known = false;
        for (const std::string& e : expected) {
            known = known || name == "C:\\GAME\\" + e;
        }
        if (!known) {
            others.push_back(name);
        }
    }
    return others;
}
