--TEST--
Batches: the results under the texts' keys and in their order, the same as one text at a time
--EXTENSIONS--
kestu_cipher
--FILE--
<?php
$key = new KestuCipher\Key('批量 key');

// Keys of every kind and order, a value held by reference.
$shared = '共享';
$texts = ['z' => 'last', 10 => '十', 'a' => '', 3 => 'three'];
$texts['ref'] = &$shared;
$cipherTexts = $key->encryptBatch($texts);
echo json_encode(array_keys($cipherTexts)), "\n";
echo json_encode($key->decryptBatch($cipherTexts), JSON_UNESCAPED_UNICODE), "\n";
var_dump($key->encryptBatch([]), $key->decryptBatch([], 'raw'));

// Many texts of many lengths, both forms: each result is the one-text call's.
mt_srand(7);
$pieces = ['a', ' ', '中', '文', '　', 'x+y/z=', '€', '数据'];
$many = [];
for ($i = 0; $i < 3000; $i++) {
    $text = '';
    for ($n = mt_rand(0, 60); $n > 0; $n--) {
        $text .= $pieces[mt_rand(0, count($pieces) - 1)];
    }
    $many[] = $text;
}
$many[] = str_repeat('长文本 long text ', 2000);
foreach (['command', 'raw'] as $form) {
    foreach ([true, false] as $escape) {
        if ($form === 'raw' && !$escape) {
            continue;
        }
        $label = $form . ($escape ? '' : ', plain');
        $encrypted = $key->encryptBatch($many, $form, $escape);
        $one = array_map(fn($text) => $key->encrypt($text, $form, $escape), $many);
        echo "$label: encryptBatch ", $encrypted === $one ? 'is' : 'is not', " the one-text calls\n";
        echo "$label: decryptBatch ", $key->decryptBatch($encrypted, $form) === $many ? 'gives' : 'does not give',
            " the texts back\n";
    }
}
$trimmed = array_map(fn($cipherText) => $key->decrypt($cipherText, trim: true), $key->encryptBatch($many));
echo "trim: decryptBatch ", $key->decryptBatch($key->encryptBatch($many), trim: true) === $trimmed ? 'is' : 'is not',
    " the one-text calls\n";
?>
--EXPECT--
["z",10,"a",3,"ref"]
{"z":"last","10":"十","a":"","3":"three","ref":"共享"}
array(0) {
}
array(0) {
}
command: encryptBatch is the one-text calls
command: decryptBatch gives the texts back
command, plain: encryptBatch is the one-text calls
command, plain: decryptBatch gives the texts back
raw: encryptBatch is the one-text calls
raw: decryptBatch gives the texts back
trim: decryptBatch is the one-text calls
