// kestu-cipher-manual [PATH]: writes the manual page kestu-cipher(1) to
// PATH, or to standard output.
#include <cstdio>
#include <string>

#include "kestu_cipher/cli/manual_page.h"
#include "kestu_cipher/kestu_cipher.h"

int main(int argc, char** argv) {
  if (argc > 2) {
    std::fputs("usage: kestu-cipher-manual [PATH]\n", stderr);
    return 2;
  }
  const std::string page = kestu_cipher::cli::ManualPage(kestu_cipher_version());
  std::FILE* out = argc == 2 ? std::fopen(argv[1], "wb") : stdout;
  if (!out || std::fwrite(page.data(), 1, page.size(), out) != page.size() || std::fflush(out) != 0) {
    std::perror("kestu-cipher-manual");
    return 1;
  }
  if (out != stdout) std::fclose(out);
  return 0;
}
