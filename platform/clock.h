#pragma once

namespace platform {

// One reading of the local wall clock, to whole seconds.
struct LocalTime {
  int year;
  int month;   // 1..12
  int day;     // 1..31
  int hour;    // 0..23
  int minute;  // 0..59
  int second;  // 0..59
};

LocalTime ReadLocalClock();

}  // namespace platform
