/*
 * Polls the desktop about every 20 ms for visible dialogs of one process and answers each from a
 * worker thread. A pass first collects matching windows, then reads each one's child controls into
 * a SeenBox, calls the callback and posts IDOK. The set of answered windows is touched only by
 * that thread; Stop reaches it through an atomic flag and an event, then joins it.
 */
#include "tools/box-watcher/box_watcher.h"

#include <vector>

namespace {

constexpr char kDialogClass[] = "#32770";

std::string WindowText(HWND window) {
  int length = GetWindowTextLengthA(window);
  if (length <= 0) return std::string();
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  int copied = GetWindowTextA(window, text.data(), length + 1);
  // Drops the terminator's slot, and any excess if the text shrank between the two calls.
  text.resize(copied > 0 ? static_cast<std::size_t>(copied) : 0);
  return text;
}

std::string ClassOf(HWND window) {
  char name[64];
  int length = GetClassNameA(window, name, sizeof name);
  return std::string(name, length > 0 ? static_cast<std::size_t>(length) : 0);
}

struct BoxParts {
  SeenBox* box;
  std::size_t longestText = 0;
};

BOOL CALLBACK ReadPart(HWND child, LPARAM context) {
  auto* parts = reinterpret_cast<BoxParts*>(context);
  if (!IsWindowVisible(child)) return TRUE;
  std::string kind = ClassOf(child);
  if (lstrcmpiA(kind.c_str(), "Button") == 0) {
    ++parts->box->buttonCount;
  } else if (lstrcmpiA(kind.c_str(), "Static") == 0) {
    LONG style = GetWindowLongA(child, GWL_STYLE);
    // The static type is a number in the low bits, not a set of flags, so it is masked and
    // compared whole: SS_RIGHT (2) shares a bit with SS_ICON (3).
    if ((style & SS_TYPEMASK) == SS_ICON) {
      if (SendMessageA(child, STM_GETICON, 0, 0)) parts->box->showsIcon = true;
    } else {
      // The message is the box's one text control with words in it.
      std::string text = WindowText(child);
      // The longest text wins; on a tie the earlier control stays.
      if (text.size() > parts->longestText || parts->box->text.empty()) {
        parts->longestText = text.size();
        parts->box->text = text;
      }
    }
  }
  return TRUE;
}

struct BoxSearch {
  DWORD processId;
  std::vector<HWND> found;
};

BOOL CALLBACK CollectBox(HWND window, LPARAM context) {
  auto* search = reinterpret_cast<BoxSearch*>(context);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner == search->processId && IsWindowVisible(window) && ClassOf(window) == kDialogClass)
    search->found.push_back(window);
  return TRUE;
}

}  // namespace

SeenBox ReadBox(HWND box) {
  SeenBox seen;
  seen.window = box;
  seen.caption = WindowText(box);
  BoxParts parts{&seen, 0};
  EnumChildWindows(box, ReadPart, reinterpret_cast<LPARAM>(&parts));
  return seen;
}

// The thread starts in the last initializer, because Run uses the members set before it.
BoxWatcher::BoxWatcher(DWORD processId, Callback onBox)
    : processId_(processId),
      onBox_(std::move(onBox)),
      wake_(CreateEventA(nullptr, TRUE, FALSE, nullptr)),
      thread_([this] { Run(); }) {}

BoxWatcher::~BoxWatcher() {
  Stop();
  if (wake_) CloseHandle(wake_);
}

void BoxWatcher::Stop() {
  // The flag is set before the event, so the woken loop sees it and ends.
  stopping_ = true;
  if (wake_) SetEvent(wake_);
  if (thread_.joinable()) thread_.join();
}

void BoxWatcher::Run() {
  while (!stopping_) {
    AnswerOpenBoxes();
    if (wake_)
      WaitForSingleObject(wake_, 20);
    else
      Sleep(20);
  }
}

void BoxWatcher::AnswerOpenBoxes() {
  BoxSearch search{processId_, {}};
  EnumWindows(CollectBox, reinterpret_cast<LPARAM>(&search));
  for (HWND box : search.found) {
    // The posted OK is handled later, so the next pass may still find this box; the set prevents a
    // second callback.
    if (answered_.count(box)) continue;
    SeenBox seen = ReadBox(box);
    // A box without buttons is still being built, or already closing.
    if (seen.buttonCount == 0) continue;
    answered_.insert(box);
    // Runs on the watcher thread before OK is posted, so a slow callback delays the closing.
    if (onBox_) onBox_(seen);
    PostMessageA(box, WM_COMMAND, IDOK, 0);
  }
}
