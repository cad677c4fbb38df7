#pragma once
// --lines: standard input as one text per line, each result on its own line
// in input order. Lines are gathered into batches of about 256 KiB that go
// through the library's batch calls; with more than one thread a reader,
// that many workers and an ordered writer pass a fixed number of batches
// between them, so memory stays bounded whatever the input's size (by the
// batches in flight and the longest line).

#include <cstdio>
#include <functional>

#include "kestu_cipher/kestu_cipher.h"

namespace kestu_cipher::cli {

struct LineJob {
  const kestu_cipher_key* key = nullptr;
  bool encrypt = true;
  kestu_cipher_form form = KESTU_CIPHER_FORM_COMMAND;
  kestu_cipher_flags flags = KESTU_CIPHER_FLAG_NONE;
  unsigned threads = 1;
  bool keepGoing = false;  // a failing line gives an empty output line and the run goes on
  bool perText = false;    // each line through the one-text call instead of batches
};

// A line that gave no result.
struct LineFailure {
  unsigned long long line = 0;  // counted from 1
  kestu_cipher_status status = KESTU_CIPHER_OK;
  kestu_cipher_detail detail{};
  bool holdsLineFeed = false;  // deciphered, but the result holds a line feed, which one line cannot carry
};

enum class LinesEnd {
  kDone,         // every line read and its result (or empty line) written
  kStopped,      // stopped at a failing line (not keepGoing); the results before it are written
  kReadFailed,   // the input could not be read; the results of the lines read are written
  kWriteFailed,  // the output could not be written
};

// Runs every line of `in` and writes the results to `out`. `report` is
// called for each failing line in line order, from the calling thread,
// after the output of the lines before it has been written.
LinesEnd RunLines(const LineJob& job, std::FILE* in, std::FILE* out,
                  const std::function<void(const LineFailure&)>& report);

}  // namespace kestu_cipher::cli
