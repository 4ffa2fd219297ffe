// The caller's bytes that have arrived and wait to be read, as the serial-port kit and its
// stand-in keep them.
#pragma once

#include <string>

// The first of the waiting bytes, taken off them; 0 when none waits.
int TakeReceivedByte(std::string& received);
