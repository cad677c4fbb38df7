#pragma once
// One owner for every resource that is a plain value with a call that
// releases it: handles, BSTRs, VARIANTs, interface pointers, malloc blocks,
// an apartment reference. A traits type names the value and its rules:
//
//   struct Traits {
//     using Value = ...;
//     static Value Empty();               // the value that owns nothing
//     static bool IsEmpty(const Value&);
//     static void Close(Value&);          // releases a value that is not empty
//   };

namespace platform {

template <class Traits>
class UniqueAny {
 public:
  using Value = typename Traits::Value;

  UniqueAny() : value_(Traits::Empty()) {}
  explicit UniqueAny(Value value) : value_(value) {}
  UniqueAny(const UniqueAny&) = delete;
  UniqueAny& operator=(const UniqueAny&) = delete;
  UniqueAny(UniqueAny&& other) noexcept : value_(other.Detach()) {}
  UniqueAny& operator=(UniqueAny&& other) noexcept {
    if (this != &other) Reset(other.Detach());
    return *this;
  }
  ~UniqueAny() { Reset(); }

  // Releases the value held, then holds `value` (by default nothing).
  void Reset(Value value = Traits::Empty()) {
    if (!Traits::IsEmpty(value_)) Traits::Close(value_);
    value_ = value;
  }
  // Gives up ownership without releasing: the caller (or nobody) takes it.
  Value Detach() {
    Value value = value_;
    value_ = Traits::Empty();
    return value;
  }
  const Value& Get() const { return value_; }
  // For a function that hands out a new value through a pointer: the old
  // one is released first.
  Value* Receive() {
    Reset();
    return &value_;
  }
  // The held value in place, for a view of it that owns nothing or for a
  // change that keeps it owned here.
  Value* Address() { return &value_; }
  explicit operator bool() const { return !Traits::IsEmpty(value_); }

 private:
  Value value_;
};

}  // namespace platform
