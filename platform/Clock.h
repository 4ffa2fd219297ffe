// The clock: local time of day, the date, a steady clock for deadlines, and sleeping. Read only
// through the C library, so that the programs can run under libfaketime.
#pragma once

#include <string>

// Seconds since local midnight, with the fraction.
double TimeOfDay();

// Today's local date as "MM-DD-YYYY".
std::string TodayDate();

// Today's local date as a count of days, so that times of day on two dates can be compared.
long TodayDayNumber();

// Seconds of a steady clock (CLOCK_MONOTONIC) from an arbitrary start: what every deadline and
// wait is measured on, since no step of the wall clock (NTP, a virtual machine resumed) moves it.
double SteadySeconds();

// Sleeps, after sending what is gathered for the caller and drawing the local screen; returns
// early when a hang-up signal (SIGHUP, SIGTERM) arrives.
void SleepSeconds(double seconds);
