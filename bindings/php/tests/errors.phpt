--TEST--
KestuCipher\Exception: the library's status as the code, the input that failed and the byte where
--EXTENSIONS--
kestu_cipher
--FILE--
<?php
require __DIR__ . '/helpers.inc';

$key = new KestuCipher\Key('k');
$gbkKey = new KestuCipher\Key('k', 'gbk');
$hello = kestu_cipher_encrypt('hello', 'secret');
$cases = [
    'text GBK cannot hold' => fn() => kestu_cipher_encrypt('a😀b', 'k'),
    'key GBK cannot hold' => fn() => kestu_cipher_encrypt('ab', 'k😀'),
    'Key of a key GBK cannot hold' => fn() => new KestuCipher\Key('密钥😀'),
    'Key text GBK cannot hold' => fn() => $key->encrypt('中文😀'),
    'raw text GBK cannot hold' => fn() => $key->encrypt('ab😀', 'raw'),
    'text not UTF-8' => fn() => kestu_cipher_encrypt("ab\xffc", 'k'),
    'text not GBK' => fn() => $gbkKey->encrypt("ab\x81"),
    'key not GBK' => fn() => kestu_cipher_encrypt('ab', "\xc3\xdc\xff", encoding: 'gbk'),
    'zero byte in text' => fn() => kestu_cipher_encrypt("ab\0c", 'k'),
    'zero byte in key' => fn() => new KestuCipher\Key("k\0"),
    'cipher text outside ASCII' => fn() => kestu_cipher_decrypt('kWVt中', 'secret'),
    'cipher text cut short' => fn() => kestu_cipher_decrypt(substr($hello, 0, 8), 'secret'),
    'cipher text outside Base64' => fn() => kestu_cipher_decrypt('kWVt680p!dfvMa8Q', 'secret'),
    'wrong key' => fn() => kestu_cipher_decrypt($hello, 'secret2'),
    'wrong key, Key' => fn() => $key->decrypt($hello),
    'batch, second text fails' => fn() => $key->encryptBatch(['ok', 'b' => 'x😀']),
    'batch, list' => fn() => $key->decryptBatch([$key->encrypt('a'), $key->encrypt('b'), 'AAAA']),
];
foreach ($cases as $label => $call) {
    echo "$label: ", kestu_test_outcome($call), "\n";
}

try {
    $key->encryptBatch([3 => 'ok', 'name' => "x\0"]);
} catch (KestuCipher\Exception $e) {
    echo get_class($e), ' is a RuntimeException: ', var_export($e instanceof RuntimeException, true), "\n";
    echo $e->getMessage(), "\n";
    try {
        $e->offset = 0;
    } catch (Error $error) {
        echo $error->getMessage(), "\n";
    }
}
try {
    $key->decrypt('kWVt680pydfvMa8QdDmJ9g%3D%3D');
} catch (KestuCipher\Exception $e) {
    echo $e->getMessage(), "\n";
}
?>
--EXPECT--
text GBK cannot hold: code 3, input 'text', offset 1, index NULL
key GBK cannot hold: code 3, input 'key', offset 1, index NULL
Key of a key GBK cannot hold: code 3, input 'key', offset 6, index NULL
Key text GBK cannot hold: code 3, input 'text', offset 6, index NULL
raw text GBK cannot hold: code 3, input 'text', offset 2, index NULL
text not UTF-8: code 2, input 'text', offset 2, index NULL
text not GBK: code 2, input 'text', offset 2, index NULL
key not GBK: code 2, input 'key', offset 2, index NULL
zero byte in text: code 4, input 'text', offset 2, index NULL
zero byte in key: code 4, input 'key', offset 1, index NULL
cipher text outside ASCII: code 5, input 'text', offset 4, index NULL
cipher text cut short: code 6, input 'text', offset 8, index NULL
cipher text outside Base64: code 6, input 'text', offset 8, index NULL
wrong key: code 6, input 'text', offset 20, index NULL
wrong key, Key: code 6, input 'text', offset 20, index NULL
batch, second text fails: code 3, input 'text', offset 1, index 'b'
batch, list: code 6, input 'text', offset 4, index 2
KestuCipher\Exception is a RuntimeException: true
the text or key holds a zero byte (text at index 'name', byte 1)
Cannot modify readonly property KestuCipher\Exception::$offset
wrong key or damaged cipher text (text, byte 20)
