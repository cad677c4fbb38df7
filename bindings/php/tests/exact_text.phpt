--TEST--
Decryption gives the exact text by default and the trimmed text with trim, both encodings
--EXTENSIONS--
kestu_cipher
--FILE--
<?php
// The text in UTF-8 and as GBK hex, then the same trimmed of the spaces
// (ASCII and full-width) at both ends.
$cases = [
    ['  x  ', '2020782020', 'x', '78'],
    ['a€', '6180', 'a€', '6180'],
    [' €', '2080', '€', '80'],
    ['€ ', '8020', '€', '80'],
    ['€€€', '808080', '€€€', '808080'],
    ['　全角　', 'a1a1c8abbdc7a1a1', '全角', 'c8abbdc7'],
    ['啊　', 'b0a1a1a1', '啊', 'b0a1'],
    ['   ', '202020', '', ''],
    ['', '', '', ''],
    ["a\tb\n", '6109620a', "a\tb\n", '6109620a'],
    [str_repeat('数据 data ', 300), str_repeat('cafdbedd206461746120', 300),
        rtrim(str_repeat('数据 data ', 300)), substr(str_repeat('cafdbedd206461746120', 300), 0, -2)],
];
$keys = ['utf-8' => '密钥', 'gbk' => hex2bin('c3dcd4bf')];

foreach ($cases as [$utf8, $gbkHex, $trimmed, $trimmedGbkHex]) {
    $label = json_encode(strlen($utf8) > 40 ? substr($utf8, 0, 30) . '…' : $utf8, JSON_UNESCAPED_UNICODE);
    foreach (['utf-8' => [$utf8, $trimmed], 'gbk' => [hex2bin($gbkHex), hex2bin($trimmedGbkHex)]] as $encoding => [$text, $want]) {
        $key = $keys[$encoding];
        $keyObject = new KestuCipher\Key($key, $encoding);
        $command = kestu_cipher_encrypt($text, $key, encoding: $encoding);
        $raw = $keyObject->encrypt($text, 'raw');
        $results = [
            'exact' => kestu_cipher_decrypt($command, $key, encoding: $encoding),
            'Key exact' => $keyObject->decrypt($command),
            'raw' => $keyObject->decrypt($raw, 'raw'),
        ];
        foreach ($results as $what => $got) {
            if ($got !== $text) {
                echo "$label ($encoding): $what gave ", bin2hex($got), "\n";
            }
        }
        $gotTrimmed = $keyObject->decrypt($command, trim: true);
        if ($gotTrimmed !== $want) {
            echo "$label ($encoding): trim gave ", bin2hex($gotTrimmed), "\n";
        }
    }
}

echo "done\n";
?>
--EXPECT--
done
