--TEST--
Strict decryption refuses a command-form cipher text under a wrong key
--EXTENSIONS--
kestu_cipher
--FILE--
<?php
// The status and input of a refusal (where it fails depends on the key).
function refusal(callable $decrypt): string
{
    try {
        return 'accepted ' . bin2hex($decrypt());
    } catch (KestuCipher\Exception $e) {
        return "code {$e->getCode()}, input {$e->input}";
    }
}

$cipherText = kestu_cipher_encrypt('hello', 'secret');
// Keys under which this cipher text deciphers to valid padding and UTF-8
// without the mark every encryption puts first.
foreach (['69a7ca1b5cd9', '6bfbfaeed729', '3753992af847'] as $wrongKey) {
    echo "$wrongKey: ", refusal(fn() => kestu_cipher_decrypt($cipherText, $wrongKey)), "\n";
    echo "$wrongKey, Key: ", refusal(fn() => (new KestuCipher\Key($wrongKey))->decrypt($cipherText)), "\n";
}

mt_srand(18);
$tries = 5000;
$accepted = [];
for ($i = 0; $i < $tries; $i++) {
    $wrongKey = sprintf('%08x%04x', mt_rand(), mt_rand(0, 0xffff));
    try {
        $accepted[$wrongKey] = bin2hex(kestu_cipher_decrypt($cipherText, $wrongKey));
    } catch (KestuCipher\Exception $e) {
        if ($e->getCode() !== 6) {
            echo "$wrongKey: code ", $e->getCode(), "\n";
        }
    }
}
printf("%d of %d random wrong keys accepted %s\n", count($accepted), $tries, json_encode($accepted));
?>
--EXPECT--
69a7ca1b5cd9: code 6, input text
69a7ca1b5cd9, Key: code 6, input text
6bfbfaeed729: code 6, input text
6bfbfaeed729, Key: code 6, input text
3753992af847: code 6, input text
3753992af847, Key: code 6, input text
0 of 5000 random wrong keys accepted []
