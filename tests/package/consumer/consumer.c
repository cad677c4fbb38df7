/* A program of the library's users: it includes <kestu_cipher.h>, enciphers
   one text and deciphers it again, enciphers it once more under a key
   context without the escapes, and prints the results and the version. Built by the package
   tests against the installed library (pkg-config and CMake, shared and
   static). */
#include <stdio.h>
#include <string.h>

#include <kestu_cipher.h>

int main(void) {
  const char text[] = "hello";
  const char key[] = "secret";
  /* What Encryption("hello","secret") gives. */
  const char expected[] = "kWVt680pydfvMa8QdDmJ9g%3D%3D";
  char cipher[64];
  char plain[64];
  size_t cipher_length = 0, plain_length = 0;

  kestu_cipher_status status =
      kestu_cipher_encrypt(KESTU_CIPHER_FORM_COMMAND, KESTU_CIPHER_ENCODING_UTF8, text, strlen(text), key,
                           strlen(key), cipher, sizeof cipher, &cipher_length);
  if (status != KESTU_CIPHER_OK || strcmp(cipher, expected) != 0) {
    fprintf(stderr, "encrypt: %s, got \"%s\"\n", kestu_cipher_status_text(status), cipher);
    return 1;
  }
  status = kestu_cipher_decrypt(KESTU_CIPHER_FORM_COMMAND, KESTU_CIPHER_ENCODING_UTF8, cipher, cipher_length,
                                key, strlen(key), plain, sizeof plain, &plain_length);
  if (status != KESTU_CIPHER_OK || plain_length != strlen(text) || memcmp(plain, text, plain_length) != 0) {
    fprintf(stderr, "decrypt: %s\n", kestu_cipher_status_text(status));
    return 1;
  }
  printf("%s -> %s -> %s\n", text, cipher, plain);

  kestu_cipher_key* context = NULL;
  status = kestu_cipher_key_new(KESTU_CIPHER_ENCODING_UTF8, key, strlen(key), &context, NULL);
  if (status == KESTU_CIPHER_OK)
    status = kestu_cipher_key_encrypt(context, KESTU_CIPHER_FORM_COMMAND, KESTU_CIPHER_FLAG_NO_ESCAPE, text,
                                      strlen(text), cipher, sizeof cipher, &cipher_length, NULL);
  kestu_cipher_key_free(context);
  if (status != KESTU_CIPHER_OK) {
    fprintf(stderr, "key context: %s\n", kestu_cipher_status_text(status));
    return 1;
  }
  printf("plain Base64: %s\nversion %s\n", cipher, kestu_cipher_version());
  return 0;
}
