// The platform's own report of a program that stops before its work can begin: one line on the
// sysop's console and on standard error.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Clears the local screen and shows the notice on it, then writes the notice and the detail
// (when there is one) as one line on standard error, and in the visit log for the node (0: none).
void ShowStopReport(int node, std::string_view notice, std::string_view detail);

// Shows the notices on the local screen below what stands there, gives the terminal back, and
// writes each as one line on standard error: for a program that has already told its caller
// why it stops.
void AddStopReports(const std::vector<std::string>& notices);
