/* The library's own time per call, from C, for the figures the language
 * packages' benchmarks print beside theirs: one command-form text (UTF-8)
 * under one key, decrypt and encrypt, one-shot and under a key context.
 *   kestu_cipher_call_bench KEY TEXT CALLS
 * Prints "NAME MICROSECONDS" lines, each the best of 5 runs of CALLS calls. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "kestu_cipher.h"

/* CAPACITY bounds the cipher text as well as the plain text, and the command form's cipher text is
   the longer of the two. */
enum { RUNS = 5, CAPACITY = 65536 };

/* The inputs live at file level so that the four calls below share one signature, which lets
   measure() take any of them as a function pointer. */
static const char* key_text;
static const char* plain;
static char cipher[CAPACITY];
static size_t cipher_length;
static kestu_cipher_key* key;
static char out[CAPACITY];

/* The monotonic clock is not moved by changes to the system time, so differences between two
   readings hold. */
static double seconds(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (double)now.tv_sec + (double)now.tv_nsec * 1e-9;
}

/* The strlen of the key is part of each one-shot call's time, here and in one_shot_encrypt. */
static kestu_cipher_status one_shot_decrypt(size_t* length) {
  return kestu_cipher_decrypt(KESTU_CIPHER_FORM_COMMAND, KESTU_CIPHER_ENCODING_UTF8, cipher, cipher_length,
                              key_text, strlen(key_text), out, CAPACITY, length);
}
static kestu_cipher_status one_shot_encrypt(size_t* length) {
  return kestu_cipher_encrypt(KESTU_CIPHER_FORM_COMMAND, KESTU_CIPHER_ENCODING_UTF8, plain, strlen(plain),
                              key_text, strlen(key_text), out, CAPACITY, length);
}
static kestu_cipher_status key_decrypt(size_t* length) {
  return kestu_cipher_key_decrypt(key, KESTU_CIPHER_FORM_COMMAND, KESTU_CIPHER_FLAG_NONE, cipher,
                                  cipher_length, out, CAPACITY, length, NULL);
}
static kestu_cipher_status key_encrypt(size_t* length) {
  return kestu_cipher_key_encrypt(key, KESTU_CIPHER_FORM_COMMAND, KESTU_CIPHER_FLAG_NONE, plain,
                                  strlen(plain), out, CAPACITY, length, NULL);
}

/* Keeps the fastest run, since other load on the machine can only add time. `calls` must be at
   least 1, as it is the divisor: a best run of 0.25 s for 100000 calls prints 2.500. */
static void measure(const char* name, kestu_cipher_status (*call)(size_t*), long calls) {
  double best = 1e30;
  size_t length;
  for (int run = 0; run < RUNS; ++run) {
    double start = seconds();
    for (long i = 0; i < calls; ++i) {
      /* A failed call ends the program, because its time would say nothing about the real work. */
      if (call(&length) != KESTU_CIPHER_OK) {
        fprintf(stderr, "kestu_cipher_call_bench: %s failed\n", name);
        exit(1);
      }
    }
    double spent = seconds() - start;
    if (spent < best) best = spent;
  }
  printf("%s %.3f\n", name, best / (double)calls * 1e6);
}

int main(int argc, char** argv) {
  if (argc != 4) {
    fprintf(stderr, "usage: kestu_cipher_call_bench KEY TEXT CALLS\n");
    return 2;
  }
  key_text = argv[1];
  plain = argv[2];
  long calls = atol(argv[3]);
  /* The order matters: key_encrypt uses the key that kestu_cipher_key_new has just stored, and ||
     skips it when that fails. */
  if (kestu_cipher_key_new(KESTU_CIPHER_ENCODING_UTF8, key_text, strlen(key_text), &key, NULL) !=
          KESTU_CIPHER_OK ||
      key_encrypt(&cipher_length) != KESTU_CIPHER_OK) {
    fprintf(stderr, "kestu_cipher_call_bench: the key or the text is refused\n");
    return 1;
  }
  /* Each measured call overwrites `out`, so the cipher text is moved to its own buffer of the same
     capacity before the decrypt calls read it. */
  memcpy(cipher, out, cipher_length);
  measure("decrypt-one-shot", one_shot_decrypt, calls);
  measure("encrypt-one-shot", one_shot_encrypt, calls);
  measure("decrypt-key", key_decrypt, calls);
  measure("encrypt-key", key_encrypt, calls);
  kestu_cipher_key_free(key);
  return 0;
}
