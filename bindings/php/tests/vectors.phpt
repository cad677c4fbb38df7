--TEST--
The shared vectors: both forms, both directions, both encodings, one text and batches
--EXTENSIONS--
kestu_cipher
--FILE--
<?php
require __DIR__ . '/helpers.inc';

$rows = kestu_test_vectors();
$failures = [];
$check = function (string $case, string $what, callable $call, string $wanted) use (&$failures) {
    try {
        $got = $call();
    } catch (Throwable $e) {
        $got = get_class($e) . ': ' . $e->getMessage();
    }
    if ($got !== $wanted) {
        $failures[] = sprintf("%s: %s gave %s, not %s", $case, $what, bin2hex($got), bin2hex($wanted));
    }
};

// By key: the texts in the caller's encoding, the expected results in the same order.
$batches = [];
foreach ($rows as $row) {
    $gbk = ['text' => hex2bin($row['text_gbk']), 'key' => hex2bin($row['key_gbk']),
        'trimmed' => hex2bin($row['decryption_gbk'])];
    // The readable columns are the same texts in UTF-8.
    $utf8 = ['text' => $row['text'], 'key' => $row['key'],
        'trimmed' => preg_replace('/\A[ \x{3000}]+|[ \x{3000}]+\z/u', '', $row['text'])];
    $plain = kestu_test_unescape($row['command']);
    foreach (['utf-8' => $utf8, 'gbk' => $gbk] as $encoding => $in) {
        $case = "{$row['name']} ($encoding)";
        [$text, $key, $trimmed] = [$in['text'], $in['key'], $in['trimmed']];
        $keyObject = new KestuCipher\Key($key, $encoding);
        $calls = [
            ['encrypt', fn() => kestu_cipher_encrypt($text, $key, encoding: $encoding), $row['command']],
            ['encrypt plain', fn() => kestu_cipher_encrypt($text, $key, 'command', false, $encoding), $plain],
            ['decrypt', fn() => kestu_cipher_decrypt($row['command'], $key, encoding: $encoding), $text],
            ['decrypt plain', fn() => kestu_cipher_decrypt($plain, $key, encoding: $encoding), $text],
            ['decrypt lenient', fn() => kestu_cipher_decrypt($plain, $key, lenient: true, encoding: $encoding), $text],
            ['decrypt trim', fn() => kestu_cipher_decrypt($row['command'], $key, trim: true, encoding: $encoding), $trimmed],
            ['encrypt raw', fn() => kestu_cipher_encrypt($text, $key, 'raw', encoding: $encoding), $row['raw']],
            ['decrypt raw', fn() => kestu_cipher_decrypt($row['raw'], $key, 'raw', encoding: $encoding), $text],
            ['Key encrypt', fn() => $keyObject->encrypt($text), $row['command']],
            ['Key encrypt plain', fn() => $keyObject->encrypt($text, escape: false), $plain],
            ['Key decrypt', fn() => $keyObject->decrypt($row['command']), $text],
            ['Key decrypt trim', fn() => $keyObject->decrypt($plain, trim: true), $trimmed],
            ['Key encrypt raw', fn() => $keyObject->encrypt($text, 'raw'), $row['raw']],
            ['Key decrypt raw', fn() => $keyObject->decrypt($row['raw'], 'raw', lenient: true), $text],
        ];
        foreach ($calls as [$what, $call, $wanted]) {
            $check($case, $what, $call, $wanted);
        }
        $batch = &$batches["$encoding:" . bin2hex($key)];
        $batch['key'] ??= $keyObject;
        $batch['names'][] = $row['name'];
        foreach (['text' => $text, 'trimmed' => $trimmed, 'command' => $row['command'], 'raw' => $row['raw']] as $column => $value) {
            $batch[$column][] = $value;
        }
        unset($batch);
    }
}

foreach ($batches as $id => $batch) {
    $key = $batch['key'];
    $case = "batch $id of " . implode(', ', $batch['names']);
    $calls = [
        ['encryptBatch', fn() => $key->encryptBatch($batch['text']), $batch['command']],
        ['encryptBatch plain', fn() => $key->encryptBatch($batch['text'], escape: false), array_map('kestu_test_unescape', $batch['command'])],
        ['decryptBatch', fn() => $key->decryptBatch($batch['command']), $batch['text']],
        ['decryptBatch trim', fn() => $key->decryptBatch($batch['command'], trim: true), $batch['trimmed']],
        ['encryptBatch raw', fn() => $key->encryptBatch($batch['text'], 'raw'), $batch['raw']],
        ['decryptBatch raw', fn() => $key->decryptBatch($batch['raw'], 'raw'), $batch['text']],
    ];
    foreach ($calls as [$what, $call, $wanted]) {
        $check($case, $what, fn() => json_encode(array_map('bin2hex', $call())), json_encode(array_map('bin2hex', $wanted)));
    }
}

echo $rows ? "vectors read\n" : "no vectors\n";
echo implode("\n", $failures), "\n";
echo "done\n";
?>
--EXPECT--
vectors read

done
