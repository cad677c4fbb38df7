/* The companion library from plain C: the header compiles as C99 and a
   size query, fill and round trip work through it. */
#include <stdio.h>
#include <string.h>

#include "kestu_cipher.h"

/* Runs one text through size query, encryption and decryption in order, each check using lengths
   and bytes the earlier calls left, and turns the failure count into the exit status. */
static int failures = 0;

/* Reports and carries on, so one run shows every failed check. */
static void expect(int condition, const char* what) {
  if (!condition) {
    fprintf(stderr, "failed: %s\n", what);
    ++failures;
  }
}

int main(void) {
  /* 中文 in UTF-8, and the key 密钥 */
  const char text[] = "\xE4\xB8\xAD\xE6\x96\x87 and more";
  const char key[] = "\xE5\xAF\x86\xE9\x92\xA5";
  /* Room enough: 15 text bytes and the 3-byte mark pad to 24, giving 32 Base64 characters, at most
     96 once escaped. */
  char cipher[128];
  char plain[128];
  size_t needed = 0, cipher_length = 0, plain_length = 0;

  expect(kestu_cipher_encrypt(KESTU_CIPHER_FORM_COMMAND, KESTU_CIPHER_ENCODING_UTF8, text, strlen(text), key,
                              strlen(key), NULL, 0, &needed) == KESTU_CIPHER_ERROR_OUTPUT_TOO_SMALL,
         "size query");
  expect(kestu_cipher_encrypt(KESTU_CIPHER_FORM_COMMAND, KESTU_CIPHER_ENCODING_UTF8, text, strlen(text), key,
                              strlen(key), cipher, sizeof cipher, &cipher_length) == KESTU_CIPHER_OK,
         "encrypt");
  /* The length leaves out the NUL; comparing it first keeps the index within what the query
     announced. */
  expect(cipher_length == needed && cipher[cipher_length] == '\0', "length and NUL");
  expect(kestu_cipher_decrypt(KESTU_CIPHER_FORM_COMMAND, KESTU_CIPHER_ENCODING_UTF8, cipher, cipher_length,
                              key, strlen(key), plain, sizeof plain, &plain_length) == KESTU_CIPHER_OK,
         "decrypt");
  expect(plain_length == strlen(text) && memcmp(plain, text, plain_length) == 0, "round trip");
  expect(strcmp(kestu_cipher_status_text(KESTU_CIPHER_ERROR_ZERO_BYTE), "unknown status") != 0,
         "status text");
  if (failures == 0) printf("C interface: ok\n");
  /* Gives 0 or 1, whatever the count. */
  return failures != 0;
}
