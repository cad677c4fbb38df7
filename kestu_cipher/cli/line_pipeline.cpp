#include "kestu_cipher/cli/line_pipeline.h"

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "kestu_cipher/cli/line_reader.h"

namespace kestu_cipher::cli {

namespace {

// A batch is closed at this many bytes of input or this many lines,
// whichever comes first (the line that crosses the byte limit is the last).
constexpr std::size_t kBatchBytes = 256 * 1024;
constexpr std::size_t kBatchLines = 8192;

// Lines of the input and, once run, their output.
struct Batch {
  unsigned long long firstLine = 1;
  std::string input;                    // the input's bytes as read, line ends included
  std::vector<LineReader::Line> lines;  // where each line is in input

  std::string output;  // each result, or an empty line for a failure, with its LF
  struct Failure {
    LineFailure failure;
    std::size_t outputAt;  // the output before this failure
  };
  std::vector<Failure> failures;
  bool stopped = false;  // a failure ends the run here

  void Clear() {
    input.clear();
    lines.clear();
    output.clear();
    failures.clear();
    stopped = false;
  }
};

// Reads whole lines into batches.
class BatchReader {
 public:
  explicit BatchReader(std::FILE* in) : reader_(in) {}

  // Fills the batch with the next lines; false when there are none.
  bool Fill(Batch& batch) {
    batch.Clear();
    batch.firstLine = nextLine_;
    const bool any = reader_.Next(batch.input, batch.lines, kBatchBytes, kBatchLines);
    nextLine_ += batch.lines.size();
    return any;
  }

  bool Failed() const { return reader_.Failed(); }

 private:
  LineReader reader_;
  unsigned long long nextLine_ = 1;
};

// Runs a batch's lines; each worker keeps its own buffers.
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
      bound += job_.encrypt
                   ? kestu_cipher_encrypt_bound(job_.form, KESTU_CIPHER_ENCODING_UTF8, spans_[i].length)
                   : kestu_cipher_decrypt_bound(job_.form, KESTU_CIPHER_ENCODING_UTF8, spans_[i].length);
    }
    // The bounds do not depend on the encoding for encryption; for
    // decryption UTF-8's is the larger.
    kestu_cipher_status status = job_.perText ? RunEach(bound) : RunBatch(bound);
    batch.output.reserve(batch.input.size() + count);
    for (std::size_t i = 0; i < count; ++i) {
      const unsigned long long line = batch.firstLine + i;
      kestu_cipher_result r = results_[i];
      if (status != KESTU_CIPHER_OK) r = {status, 0, 0, {}};
      LineFailure failure{line, r.status, r.detail, false};
      if (r.status == KESTU_CIPHER_OK && !job_.encrypt &&
          std::memchr(out_.get() + r.offset, '\n', r.length)) {
        failure.holdsLineFeed = true;
        failure.status = KESTU_CIPHER_ERROR_UNDECODABLE;
      }
      if (failure.status != KESTU_CIPHER_OK || failure.holdsLineFeed) {
        batch.failures.push_back({failure, batch.output.size()});
        if (!job_.keepGoing || status != KESTU_CIPHER_OK) {
          batch.stopped = true;
          return;
        }
        batch.output += '\n';
        continue;
      }
      batch.output.append(out_.get() + r.offset, r.length);
      batch.output += '\n';
    }
  }

 private:
  void Reserve(std::size_t bound) {
    if (bound <= capacity_) return;
    out_.reset(new char[bound]);  // not zero-filled: only the results are written
    capacity_ = bound;
  }

  kestu_cipher_status RunBatch(std::size_t bound) {
    Reserve(bound);
    auto call = job_.encrypt ? kestu_cipher_key_encrypt_batch : kestu_cipher_key_decrypt_batch;
    std::size_t length = 0;
    return call(job_.key, job_.form, job_.flags, spans_.data(), spans_.size(), out_.get(), capacity_, &length,
                results_.data());
  }

  // The reference: each line through the one-text call.
  kestu_cipher_status RunEach(std::size_t bound) {
    Reserve(bound);
    auto call = job_.encrypt ? kestu_cipher_key_encrypt : kestu_cipher_key_decrypt;
    std::size_t used = 0;
    for (std::size_t i = 0; i < spans_.size(); ++i) {
      std::size_t length = 0;
      kestu_cipher_detail detail{};
      kestu_cipher_status status = call(job_.key, job_.form, job_.flags, spans_[i].data, spans_[i].length,
                                        out_.get() + used, capacity_ - used, &length, &detail);
      if (status == KESTU_CIPHER_ERROR_OUTPUT_TOO_SMALL || status == KESTU_CIPHER_ERROR_ARGUMENT ||
          status == KESTU_CIPHER_ERROR_OUT_OF_MEMORY)
        return status;
      results_[i] = {status, used, status == KESTU_CIPHER_OK ? length : 0, detail};
      if (status == KESTU_CIPHER_OK) used += length;
    }
    return KESTU_CIPHER_OK;
  }

  const LineJob& job_;
  std::vector<kestu_cipher_span> spans_;
  std::vector<kestu_cipher_result> results_;
  std::unique_ptr<char[]> out_;
  std::size_t capacity_ = 0;
};

// Writes a batch's output with each failure reported where its line is;
// false when the output cannot be written.
bool WriteBatch(const Batch& batch, std::FILE* out, const std::function<void(const LineFailure&)>& report) {
  std::size_t written = 0;
  auto writeUpTo = [&](std::size_t end) {
    const std::size_t n = end - written;
    if (n > 0 && std::fwrite(batch.output.data() + written, 1, n, out) != n) return false;
    written = end;
    return true;
  };
  for (const Batch::Failure& f : batch.failures) {
    if (!writeUpTo(f.outputAt)) return false;
    // What went before is on its way before the failure is told.
    if (std::fflush(out) != 0) return false;
    report(f.failure);
  }
  return writeUpTo(batch.output.size());
}

LinesEnd RunInOneThread(const LineJob& job, std::FILE* in, std::FILE* out,
                        const std::function<void(const LineFailure&)>& report) {
  BatchReader reader(in);
  BatchRunner runner(job);
  Batch batch;
  while (reader.Fill(batch)) {
    runner.Run(batch);
    if (!WriteBatch(batch, out, report)) return LinesEnd::kWriteFailed;
    if (batch.stopped) return LinesEnd::kStopped;
  }
  return reader.Failed() ? LinesEnd::kReadFailed : LinesEnd::kDone;
}

// Reader -> workers -> ordered writer over a fixed set of batches: the
// reader fills a free batch and queues it, a worker runs it, the writer (the
// calling thread) writes the batches in their order and frees them.
class Pipeline {
 public:
  Pipeline(const LineJob& job, std::FILE* in, std::FILE* out,
           const std::function<void(const LineFailure&)>& report)
      : job_(job), in_(in), out_(out), report_(report), batches_(2 * job.threads + 2) {
    for (Batch& batch : batches_) free_.push_back(&batch);
  }

  LinesEnd Run() {
    std::vector<std::thread> threads;
    threads.emplace_back([this] { Read(); });
    for (unsigned i = 0; i < job_.threads; ++i) threads.emplace_back([this] { Work(); });
    LinesEnd end = Write();
    bool readerDone;
    {
      std::unique_lock<std::mutex> hold(lock_);
      cancelled_ = true;
      batchFreed_.notify_all();
      batchQueued_.notify_all();
      // A run that stopped early waits only briefly for the reader, which may
      // be blocked reading input nobody needs; the process ends without it.
      readerExit_.wait_for(hold, std::chrono::milliseconds(200), [this] { return readerExited_; });
      readerDone = readerExited_;
    }
    for (std::size_t i = 1; i < threads.size(); ++i) threads[i].join();
    if (readerDone) {
      threads[0].join();
    } else {
      threads[0].detach();
      readerDetached_ = true;
    }
    if (end == LinesEnd::kDone && readFailed_) return LinesEnd::kReadFailed;
    return end;
  }

  // The reader still runs on this pipeline's batches: it must outlive the run.
  bool ReaderDetached() const { return readerDetached_; }

 private:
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
        readFailed_ = reader.Failed();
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
        if (found == done_.end()) return LinesEnd::kDone;
        batch = found->second;
        done_.erase(found);
      }
      if (!WriteBatch(*batch, out_, report_)) return LinesEnd::kWriteFailed;
      if (batch->stopped) return LinesEnd::kStopped;
      std::lock_guard<std::mutex> hold(lock_);
      free_.push_back(batch);
      batchFreed_.notify_one();
    }
  }

  const LineJob& job_;
  std::FILE* in_;
  std::FILE* out_;
  const std::function<void(const LineFailure&)>& report_;
  std::vector<Batch> batches_;

  std::mutex lock_;
  // One condition a waiter: the reader waits for a free batch, the workers
  // for a queued one, the writer for the next batch in order to be run.
  std::condition_variable batchFreed_, batchQueued_, batchRun_, readerExit_;
  std::vector<Batch*> free_;
  std::vector<std::pair<unsigned long long, Batch*>> queue_;  // filled, in order
  std::map<unsigned long long, Batch*> done_;                 // run, by sequence
  bool readDone_ = false, readFailed_ = false, cancelled_ = false, readerExited_ = false,
       readerDetached_ = false;
  unsigned long long batchCount_ = 0;
  unsigned long long nextToWrite_ = 0;
};

}  // namespace

LinesEnd RunLines(const LineJob& job, std::FILE* in, std::FILE* out,
                  const std::function<void(const LineFailure&)>& report) {
  if (job.threads <= 1) return RunInOneThread(job, in, out, report);
  auto pipeline = std::make_unique<Pipeline>(job, in, out, report);
  const LinesEnd end = pipeline->Run();
  if (pipeline->ReaderDetached()) pipeline.release();  // left to the reader until the process ends
  return end;
}

}  // namespace kestu_cipher::cli
