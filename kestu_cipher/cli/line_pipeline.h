#pragma once
// --lines: the input as one text per line, each result on its own line in
// input order. Lines are gathered into batches of about 256 KiB that go
// through the library's batch calls; with more than one thread a reader,
// that many workers and an ordered writer pass a fixed number of batches
// between them, so memory stays bounded whatever the input's size (by the
// batches in flight and the longest line). Each batch is written and
// flushed as soon as it is run, and the reader ends a batch early rather
// than wait for input, so a line written to the tool is answered at once.

#include <cstdio>
#include <functional>

#include "kestu_cipher/cli/byte_source.h"
#include "kestu_cipher/kestu_cipher.h"

namespace kestu_cipher::cli {

struct LineJob {
  const kestu_cipher_key* key = nullptr;
  bool encrypt = true;
  kestu_cipher_form form = KESTU_CIPHER_FORM_COMMAND;
  kestu_cipher_encoding encoding = KESTU_CIPHER_ENCODING_UTF8;  // the key's, for sizing the results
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
  // '\n' or '\r' when the line deciphered to a text holding that line
  // break, which one output line cannot carry (the status is then
  // KESTU_CIPHER_ERROR_UNDECODABLE); 0 otherwise.
  char lineBreak = 0;
};

struct LinesEnd {
  enum Kind {
    kDone,           // every line read and its result (or empty line) written
    kStopped,        // stopped at a failing line (not keepGoing); the results before it are written
    kReadFailed,     // the input could not be read; the results of the whole lines read are written
    kWriteFailed,    // the output could not be written
    kThreadsFailed,  // the threads could not all be started; nothing was written
  } kind = kDone;
  int error = 0;                // the system's error number of a failed read, write or thread start
  unsigned threadsStarted = 0;  // kThreadsFailed: how many started before one could not
};

// Runs every line of `in` and writes the results to `out`. `report` is
// called for each failing line in line order, from the calling thread,
// after the output of the lines before it has been written.
LinesEnd RunLines(const LineJob& job, ByteSource& in, std::FILE* out,
                  const std::function<void(const LineFailure&)>& report);

}  // namespace kestu_cipher::cli
