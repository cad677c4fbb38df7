// The date text: six fields of one clock reading, "%d" each, no padding.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "commands/date_command.h"

namespace {

TEST(FormatDateText, WritesEveryFieldWithoutZeroPadding) {
  struct Case {
    platform::LocalTime time;
    std::string text;
  } cases[] = {
      {{2024, 3, 5, 9, 7, 3}, "2024-3-5 9:7:3"},
      {{2024, 12, 31, 23, 59, 59}, "2024-12-31 23:59:59"},
      {{2025, 1, 1, 0, 0, 0}, "2025-1-1 0:0:0"},
      {{2024, 10, 1, 10, 0, 9}, "2024-10-1 10:0:9"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatDateText(c.time), c.text);
}

TEST(OrvakGetDate, DeliversTheTextAndItsNulOnlyAndReturnsTheBuffer) {
  // The reading comes from the running clock, so the checks bound the text's shape, not its value,
  // whatever the parameter text.
  for (const char* parameterText : {static_cast<const char*>(nullptr), "", " ,x"}) {
    char buffer[40];
    std::memset(buffer, 'Z', sizeof buffer);
    char* returned = Orvak_GetDate(parameterText, buffer);
    EXPECT_EQ(returned, buffer);
    std::size_t length = strnlen(buffer, sizeof buffer);
    // Shortest with a four-digit year: "2024-3-5 9:7:3", 14 characters; longest: "2024-12-31
    // 23:59:59", 19.
    ASSERT_GE(length, 14u);
    // Without a NUL, strnlen gives 40; stopping here keeps the index below inside the buffer.
    ASSERT_LE(length, 19u);
    EXPECT_EQ(buffer[length + 1], 'Z');
    EXPECT_NE(buffer[0], ' ');
  }
}

}  // namespace
