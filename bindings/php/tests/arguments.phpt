--TEST--
Argument errors: unknown forms and encodings, trim with the raw form, what is not a string or an array
--EXTENSIONS--
kestu_cipher
--FILE--
<?php
require __DIR__ . '/helpers.inc';

$key = new KestuCipher\Key('k');
$cipherText = $key->encrypt('a');
$cases = [
    'unknown form' => fn() => kestu_cipher_encrypt('a', 'k', 'sealed'),
    'form in capitals' => fn() => kestu_cipher_decrypt($cipherText, 'k', 'RAW'),
    'unknown encoding' => fn() => kestu_cipher_encrypt('a', 'k', encoding: 'latin1'),
    'encoding in capitals' => fn() => kestu_cipher_encrypt('a', 'k', encoding: 'UTF-8') === $cipherText,
    'unknown encoding, decrypt' => fn() => kestu_cipher_decrypt($cipherText, 'k', encoding: 'big5'),
    'unknown encoding, Key' => fn() => new KestuCipher\Key('k', 'utf8mb4'),
    'unknown form, Key' => fn() => $key->decrypt($cipherText, 'plain'),
    'unknown form, batch' => fn() => $key->encryptBatch(['a'], 'base64'),
    'trim with the raw form' => fn() => kestu_cipher_decrypt($cipherText, 'k', 'raw', trim: true),
    'trim with the raw form, Key' => fn() => $key->decrypt($cipherText, 'raw', trim: true),
    'trim with the raw form, batch' => fn() => $key->decryptBatch([$cipherText], 'raw', trim: true),
    'a string for a batch' => fn() => $key->encryptBatch('abc'),
    'a number in a batch' => fn() => $key->encryptBatch(['a', 7]),
    'null in a batch' => fn() => $key->decryptBatch([$cipherText, null]),
    'an array for a text' => fn() => kestu_cipher_encrypt([], 'k'),
    'named arguments' => fn() => kestu_cipher_decrypt(key: 'k', trim: true, cipher_text: $cipherText),
    'constructed twice' => fn() => $key->__construct('other'),
    'clone' => fn() => clone $key,
    'serialize' => fn() => serialize($key),
    'without its constructor' => fn() => (new ReflectionClass(KestuCipher\Key::class))->newInstanceWithoutConstructor(),
];
foreach ($cases as $label => $call) {
    echo "$label: ", kestu_test_outcome($call), "\n";
}
echo "the key still works: ", $key->decrypt($cipherText), "\n";
?>
--EXPECT--
unknown form: ValueError: kestu_cipher_encrypt(): Argument #3 ($form) must be "command" or "raw"
form in capitals: ValueError: kestu_cipher_decrypt(): Argument #3 ($form) must be "command" or "raw"
unknown encoding: ValueError: kestu_cipher_encrypt(): Argument #5 ($encoding) must be "utf-8" or "gbk"
encoding in capitals: ok true
unknown encoding, decrypt: ValueError: kestu_cipher_decrypt(): Argument #6 ($encoding) must be "utf-8" or "gbk"
unknown encoding, Key: ValueError: KestuCipher\Key::__construct(): Argument #2 ($encoding) must be "utf-8" or "gbk"
unknown form, Key: ValueError: KestuCipher\Key::decrypt(): Argument #2 ($form) must be "command" or "raw"
unknown form, batch: ValueError: KestuCipher\Key::encryptBatch(): Argument #2 ($form) must be "command" or "raw"
trim with the raw form: ValueError: kestu_cipher_decrypt(): Argument #5 ($trim) must be false with the raw form, which never trims
trim with the raw form, Key: ValueError: KestuCipher\Key::decrypt(): Argument #4 ($trim) must be false with the raw form, which never trims
trim with the raw form, batch: ValueError: KestuCipher\Key::decryptBatch(): Argument #4 ($trim) must be false with the raw form, which never trims
a string for a batch: TypeError: KestuCipher\Key::encryptBatch(): Argument #1 ($texts) must be of type array, string given
a number in a batch: TypeError: KestuCipher\Key::encryptBatch(): Argument #1 ($texts) must hold only strings, int given
null in a batch: TypeError: KestuCipher\Key::decryptBatch(): Argument #1 ($cipher_texts) must hold only strings, null given
an array for a text: TypeError: kestu_cipher_encrypt(): Argument #1 ($text) must be of type string, array given
named arguments: ok 61
constructed twice: Error: KestuCipher\Key is already constructed
clone: Error: Trying to clone an uncloneable object of class KestuCipher\Key
serialize: Exception: Serialization of 'KestuCipher\Key' is not allowed
without its constructor: ReflectionException: Class KestuCipher\Key is an internal class marked as final that cannot be instantiated without invoking its constructor
the key still works: a
