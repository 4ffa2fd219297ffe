// The door program's own work that the runtime does at the start of the visit and before it
// leaves or hands over, registered by the program's entry: the runtime knows no game.
#pragma once

struct DoorRun;

// Each operation may be left out: the runtime then has nothing of the program's to do there.
// They are plain functions of the run, so that a copied run keeps working on its own records.
struct DoorHooks
{
    // Once the starter's values are read, before a continued visit's hand-over file is read.
    void (*AtVisitStart)(DoorRun& run) = nullptr;
    // A continued visit, once the player values are read from its hand-over file.
    void (*AfterPlayerHandedOver)(DoorRun& run) = nullptr;
    // The orderly exit, before its closing lines.
    void (*BeforeLeaving)(DoorRun& run) = nullptr;
    // The hand-over to the other door program, before the hand-over files are written.
    void (*BeforeHandOver)(DoorRun& run) = nullptr;
};

// Runs the operation when the program registered one.
inline void RunHook(void (*hook)(DoorRun& run), DoorRun& run)
{
    if (hook != nullptr) {
        hook(run);
    }
}
