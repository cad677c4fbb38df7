#include "kestu_cipher/cli/line_pipeline.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "kestu_cipher/cli/byte_buffer.h"
#include "kestu_cipher/cli/line_reader.h"
#include "kestu_cipher/cli/result_estimate.h"
#include "kestu_cipher/cli/stream_error.h"
#include "kestu_cipher/cli/thread.h"

namespace kestu_cipher::cli {

namespace {

// A batch is closed at this many bytes of input or this many lines,
// whichever comes first (the line that crosses the byte limit is the last).
constexpr std::size_t kBatchBytes = 256 * 1024;
constexpr std::size_t kBatchLines = 8192;
// A batch's buffer that grew past this for a long line is given back after it.
constexpr std::size_t kBufferKept = 64 * 1024 * 1024;

// Lines of the input and, once run, their output.
struct Batch {
  unsigned long long firstLine = 1;
  ByteBuffer input;                     // the input's bytes as read, line ends included
  std::vector<LineReader::Line> lines;  // where each line is in input

  ByteBuffer output;  // each result, or an empty line for a failure, with its LF
  struct Failure {
    LineFailure failure;
    std::size_t outputAt;  // the output before this failure
  };
  std::vector<Failure> failures;
  bool stopped = false;  // a failure ends the run here

  void Clear() {
    input.Clear();
    lines.clear();
    if (output.capacity() > kBufferKept) output.Release();
    output.Clear();
    failures.clear();
    stopped = false;
  }
};

// Reads whole lines into batches.
class BatchReader {
 public:
  explicit BatchReader(ByteSource& in) : reader_(in) {}

  // Fills the batch with the next lines; false when there are none.
  bool Fill(Batch& batch) {
    batch.Clear();
    batch.firstLine = nextLine_;
    const bool any = reader_.Next(batch.input, batch.lines, kBatchBytes, kBatchLines);
    nextLine_ += batch.lines.size();
    return any;
  }

  int Error() const { return reader_.Error(); }

 private:
  LineReader reader_;
  unsigned long long nextLine_ = 1;
};

std::size_t Add(std::size_t a, std::size_t b) { return b > SIZE_MAX - a ? SIZE_MAX : a + b; }

// The line break a deciphered text holds, or 0.
char LineBreakIn(const char* text, std::size_t length) {
  if (std::memchr(text, '\n', length)) return '\n';
  if (std::memchr(text, '\r', length)) return '\r';
  return 0;
}

// Runs a batch's lines into its output; each worker keeps its own arrays.
class BatchRunner {
 public:
  explicit BatchRunner(const LineJob& job) : job_(job) {}

  void Run(Batch& batch) {
    const std::size_t count = batch.lines.size();
    spans_.resize(count);
    results_.resize(count);
    std::size_t bound = 0;
    for (std::size_t i = 0; i < count; ++i) {
      spans_[i] = {batch.input.data() + batch.lines[i].start, batch.lines[i].length};
      bound = Add(bound, ResultBound(job_.encrypt, job_.form, job_.encoding, spans_[i].length));
    }
    // The results come first, one after another; room for each line's LF
    // is kept after them, to be put in place once they are known. Room for
    // every bound lets the library write the results in place, and costs
    // address space rather than memory (the pages are not touched); where
    // the system will not grant that much (a very long line), the results
    // get room for what they need, found out if need be.
    if (!batch.output.TryReserve(Add(bound, count))) {
      std::size_t estimate = 0;
      for (std::size_t i = 0; i < count; ++i)
        estimate += EstimateResult(job_.encrypt, job_.form, job_.encoding, spans_[i].length);
      batch.output.Reserve(estimate + count);
    }
    const kestu_cipher_status status =
        job_.perText ? RunEach(batch.output, count) : RunBatch(batch.output, count);
    Lay(batch, status);
  }

 private:
  kestu_cipher_status RunBatch(ByteBuffer& output, std::size_t count) {
    auto call = job_.encrypt ? kestu_cipher_key_encrypt_batch : kestu_cipher_key_decrypt_batch;
    kestu_cipher_status status = call(job_.key, job_.form, job_.flags, spans_.data(), count, output.data(),
                                      output.capacity() - count, &written_, results_.data());
    if (status != KESTU_CIPHER_ERROR_OUTPUT_TOO_SMALL) return status;
    // Longer than estimated: the call said how long; run again with that.
    output.Reserve(written_ + count);
    return call(job_.key, job_.form, job_.flags, spans_.data(), count, output.data(),
                output.capacity() - count, &written_, results_.data());
  }

  // The reference: each line through the one-text call.
  kestu_cipher_status RunEach(ByteBuffer& output, std::size_t count) {
    auto call = job_.encrypt ? kestu_cipher_key_encrypt : kestu_cipher_key_decrypt;
    std::size_t& used = written_;
    used = 0;
    for (std::size_t i = 0; i < count; ++i) {
      std::size_t length = 0;
      kestu_cipher_detail detail{};
      kestu_cipher_status status;
      for (int attempt = 0;; ++attempt) {
        status = call(job_.key, job_.form, job_.flags, spans_[i].data, spans_[i].length, output.data() + used,
                      output.capacity() - count - used, &length, &detail);
        if (status != KESTU_CIPHER_ERROR_OUTPUT_TOO_SMALL || attempt == 1) break;
        output.Reserve(used + length + count);
      }
      if (status == KESTU_CIPHER_ERROR_OUTPUT_TOO_SMALL || status == KESTU_CIPHER_ERROR_ARGUMENT ||
          status == KESTU_CIPHER_ERROR_OUT_OF_MEMORY)
        return status;
      results_[i] = {status, used, status == KESTU_CIPHER_OK ? length : 0, detail};
      if (status == KESTU_CIPHER_OK) used += length;
    }
    return KESTU_CIPHER_OK;
  }

  // Decides which lines fail, then lays the output out in place: the
  // results kept, each followed by its LF.
  void Lay(Batch& batch, kestu_cipher_status status) {
    const std::size_t count = batch.lines.size();
    char* out = batch.output.data();
    // compacted: where the results kept so far end once the dropped ones
    // (a result holding a line break) are squeezed out.
    std::size_t lines = 0, compacted = 0;
    kept_.clear();
    // One scan of all the results finds out whether any line needs a look.
    const bool anyBreak = status == KESTU_CIPHER_OK && !job_.encrypt && LineBreakIn(out, written_) != 0;
    for (; lines < count; ++lines) {
      kestu_cipher_result r =
          status == KESTU_CIPHER_OK ? results_[lines] : kestu_cipher_result{status, 0, 0, {}};
      LineFailure failure{batch.firstLine + lines, r.status, r.detail, 0};
      if (anyBreak && r.status == KESTU_CIPHER_OK) failure.lineBreak = LineBreakIn(out + r.offset, r.length);
      if (failure.lineBreak != 0) failure.status = KESTU_CIPHER_ERROR_UNDECODABLE;
      if (failure.status == KESTU_CIPHER_OK) {
        if (r.offset != compacted) std::memmove(out + compacted, out + r.offset, r.length);
        kept_.push_back(r.length);
        compacted += r.length;
        continue;
      }
      // compacted + lines: where this line's output starts once the LFs are in.
      batch.failures.push_back({failure, compacted + lines});
      if (!job_.keepGoing || status != KESTU_CIPHER_OK) {
        batch.stopped = true;
        break;
      }
      kept_.push_back(0);
    }
    // From the last line back, each result moves right by the LFs before it.
    const std::size_t size = compacted + lines;
    for (std::size_t i = lines, end = size; i-- > 0;) {
      out[--end] = '\n';
      compacted -= kept_[i];
      end -= kept_[i];
      if (end != compacted) std::memmove(out + end, out + compacted, kept_[i]);
    }
    batch.output.Resize(size);
  }

  const LineJob& job_;
  std::vector<kestu_cipher_span> spans_;
  std::vector<kestu_cipher_result> results_;
  std::vector<std::size_t> kept_;  // each line's result length in the output (0 for a failure)
  std::size_t written_ = 0;        // the results' bytes, one after another
};

// Writes and flushes a batch's output with each failure reported where its
// line is; 0, or the system's error number when the output cannot be written.
int WriteBatch(const Batch& batch, std::FILE* out, const std::function<void(const LineFailure&)>& report) {
  std::size_t written = 0;
  auto writeUpTo = [&](std::size_t end) {
    const std::size_t n = end - written;
    if (n > 0 && std::fwrite(batch.output.data() + written, 1, n, out) != n) return false;
    written = end;
    return true;
  };
  for (const Batch::Failure& f : batch.failures) {
    // What went before is on its way before the failure is told.
    if (!writeUpTo(f.outputAt) || std::fflush(out) != 0) return StreamError();
    report(f.failure);
  }
  // A program waiting for these lines gets them now.
  if (!writeUpTo(batch.output.size()) || std::fflush(out) != 0) return StreamError();
  return 0;
}

LinesEnd RunInOneThread(const LineJob& job, ByteSource& in, std::FILE* out,
                        const std::function<void(const LineFailure&)>& report) {
  BatchReader reader(in);
  BatchRunner runner(job);
  Batch batch;
  while (reader.Fill(batch)) {
    runner.Run(batch);
    if (const int error = WriteBatch(batch, out, report)) return {LinesEnd::kWriteFailed, error};
    if (batch.stopped) return {LinesEnd::kStopped};
  }
  if (reader.Error() != 0) return {LinesEnd::kReadFailed, reader.Error()};
  return {};
}

// Reader -> workers -> ordered writer over a fixed set of batches: the
// reader fills a free batch and queues it, a worker runs it, the writer (the
// calling thread) writes the batches in their order and frees them.
class Pipeline {
 public:
  Pipeline(const LineJob& job, ByteSource& in, std::FILE* out,
           const std::function<void(const LineFailure&)>& report)
      : job_(job), in_(in), out_(out), report_(report), batches_(2 * job.threads + 2) {
    for (Batch& batch : batches_) free_.push_back(&batch);
  }

  LinesEnd Run() {
    LinesEnd end;
    threads_.resize(job_.threads + 1);
    for (std::size_t i = 0; i < threads_.size() && end.error == 0; ++i) {
      end.error = i == 0 ? threads_[0].Start([this] { Read(); }) : threads_[i].Start([this] { Work(); });
      if (end.error == 0) ++end.threadsStarted;
    }
    // Nothing is written unless every thread runs.
    if (end.error != 0)
      end.kind = LinesEnd::kThreadsFailed;
    else
      end = Write();
    const int readError = Stop(end.threadsStarted > 0);
    if (end.kind == LinesEnd::kDone && readError != 0) return {LinesEnd::kReadFailed, readError};
    return end;
  }

  // The reader still runs on this pipeline's batches: it must outlive the run.
  bool ReaderDetached() const { return readerDetached_; }

 private:
  // Ends the workers, and the reader if it ends soon: a run that stopped
  // early waits only briefly for the reader, which may be blocked reading
  // input nobody needs; the process ends without it. Returns the reader's
  // read error.
  int Stop(bool readerStarted) {
    bool readerDone;
    int readError;
    {
      std::unique_lock<std::mutex> hold(lock_);
      cancelled_ = true;
      batchFreed_.notify_all();
      batchQueued_.notify_all();
      readerExit_.wait_for(hold, std::chrono::milliseconds(200), [this] { return readerExited_; });
      readerDone = readerExited_;
      readError = readError_;
    }
    for (std::size_t i = 1; i < threads_.size(); ++i) threads_[i].Join();
    if (!readerStarted || readerDone) {
      threads_[0].Join();
    } else {
      threads_[0].Detach();
      readerDetached_ = true;
    }
    return readError;
  }

  void Read() {
    ReadBatches();
    std::lock_guard<std::mutex> hold(lock_);
    readerExited_ = true;
    readerExit_.notify_all();
  }

  void ReadBatches() {
    BatchReader reader(in_);
    for (unsigned long long sequence = 0;; ++sequence) {
      Batch* batch = nullptr;
      {
        std::unique_lock<std::mutex> hold(lock_);
        batchFreed_.wait(hold, [this] { return cancelled_ || !free_.empty(); });
        if (cancelled_) return;
        batch = free_.back();
        free_.pop_back();
      }
      const bool any = reader.Fill(*batch);
      std::lock_guard<std::mutex> hold(lock_);
      if (!any) {
        free_.push_back(batch);
        readError_ = reader.Error();
        batchCount_ = sequence;
        readDone_ = true;
        batchQueued_.notify_all();
        batchRun_.notify_all();
        return;
      }
      queue_.emplace_back(sequence, batch);
      batchQueued_.notify_one();
    }
  }

  void Work() {
    BatchRunner runner(job_);
    for (;;) {
      std::pair<unsigned long long, Batch*> item;
      {
        std::unique_lock<std::mutex> hold(lock_);
        batchQueued_.wait(hold, [this] { return cancelled_ || !queue_.empty() || readDone_; });
        if (cancelled_ || queue_.empty()) return;
        item = queue_.front();
        queue_.erase(queue_.begin());
      }
      runner.Run(*item.second);
      std::lock_guard<std::mutex> hold(lock_);
      done_.emplace(item.first, item.second);
      // Only the batch the writer waits for wakes it.
      if (item.first == nextToWrite_) batchRun_.notify_one();
    }
  }

  LinesEnd Write() {
    for (unsigned long long next = 0;; ++next) {
      Batch* batch = nullptr;
      {
        std::unique_lock<std::mutex> hold(lock_);
        nextToWrite_ = next;
        batchRun_.wait(hold, [&] { return done_.count(next) != 0 || (readDone_ && next >= batchCount_); });
        auto found = done_.find(next);
        if (found == done_.end()) return {};
        batch = found->second;
        done_.erase(found);
      }
      if (const int error = WriteBatch(*batch, out_, report_)) return {LinesEnd::kWriteFailed, error};
      if (batch->stopped) return {LinesEnd::kStopped};
      std::lock_guard<std::mutex> hold(lock_);
      free_.push_back(batch);
      batchFreed_.notify_one();
    }
  }

  const LineJob& job_;
  ByteSource& in_;
  std::FILE* out_;
  const std::function<void(const LineFailure&)>& report_;
  std::vector<Batch> batches_;
  std::vector<Thread> threads_;  // the reader first, then the workers

  std::mutex lock_;
  // One condition a waiter: the reader waits for a free batch, the workers
  // for a queued one, the writer for the next batch in order to be run.
  std::condition_variable batchFreed_, batchQueued_, batchRun_, readerExit_;
  std::vector<Batch*> free_;
  std::vector<std::pair<unsigned long long, Batch*>> queue_;  // filled, in order
  std::map<unsigned long long, Batch*> done_;                 // run, by sequence
  bool readDone_ = false, cancelled_ = false, readerExited_ = false, readerDetached_ = false;
  int readError_ = 0;
  unsigned long long batchCount_ = 0;
  unsigned long long nextToWrite_ = 0;
};

}  // namespace

LinesEnd RunLines(const LineJob& job, ByteSource& in, std::FILE* out,
                  const std::function<void(const LineFailure&)>& report) {
  if (job.threads <= 1) return RunInOneThread(job, in, out, report);
  auto pipeline = std::make_unique<Pipeline>(job, in, out, report);
  const LinesEnd end = pipeline->Run();
  if (pipeline->ReaderDetached()) pipeline.release();  // left to the reader until the process ends
  return end;
}

}  // namespace kestu_cipher::cli
