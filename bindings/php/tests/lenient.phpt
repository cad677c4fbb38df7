--TEST--
Lenient decryption: what a script's Decryption delivers, where strict decryption refuses
--EXTENSIONS--
kestu_cipher
--FILE--
<?php
require __DIR__ . '/helpers.inc';

// A cipher text that 密码 is not the key of: under it the plugin's
// Decryption delivers the GBK bytes 3F 3F A8 B0 3F 09 3F 4D 3F.
$cipherText = 'fLboFLvgi5fYqdTxjHwrsA==';
$key = hex2bin('c3dcc2eb');
$keyObject = new KestuCipher\Key($key, 'gbk');
$cases = [
    'strict' => fn() => kestu_cipher_decrypt($cipherText, $key, encoding: 'gbk'),
    'lenient, trim' => fn() => kestu_cipher_decrypt($cipherText, $key, lenient: true, trim: true, encoding: 'gbk'),
    'Key, lenient, trim' => fn() => $keyObject->decrypt($cipherText, lenient: true, trim: true),
    'batch, lenient, trim' => fn() => $keyObject->decryptBatch(['a' => $cipherText], lenient: true, trim: true),
    // Decryption reads the text as UTF-8 and drops what that reading cannot carry.
    'outside ASCII, lenient, trim' => fn() => $keyObject->decrypt("fLbo\xd6\xd0FLvgi5fYqdTxjHwrsA==", lenient: true, trim: true),
    'outside ASCII, strict' => fn() => $keyObject->decrypt("fLbo\xd6\xd0FLvgi5fYqdTxjHwrsA=="),
];
foreach ($cases as $label => $call) {
    echo "$label: ", kestu_test_outcome($call), "\n";
}
?>
--EXPECT--
strict: code 6, input 'text', offset 12, index NULL
lenient, trim: ok 3f3fa8b03f093f4d3f
Key, lenient, trim: ok 3f3fa8b03f093f4d3f
batch, lenient, trim: ok {"a":"3f3fa8b03f093f4d3f"}
outside ASCII, lenient, trim: ok 3f3fa8b03f093f4d3f
outside ASCII, strict: code 5, input 'text', offset 4, index NULL
