// A child for the fatal-report tests: the plugin's replaced operator new,
// its fatal-error report and the platform seam, and one impossible
// allocation, chosen by the first argument.
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Keeps the allocation observable, so it cannot be left out.
char* volatile kept;

}  // namespace

int main(int argc, char** argv) {
  const char* what = argc > 1 ? argv[1] : "";
  if (std::strcmp(what, "array") == 0) {
    kept = new char[0x7FFF0000];
  } else if (std::strcmp(what, "vector") == 0) {
    std::vector<char> bytes(0x7FF00000);
    kept = bytes.data();
  } else {
    std::fprintf(stderr, "usage: allocation-failure-child array|vector\n");
    return 2;
  }
  std::printf("the allocation succeeded\n");
  return 0;
}
