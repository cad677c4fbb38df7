<?php
// The kestu_cipher extension beside the PHP recipe (examples/php), in one
// run: microseconds per call for one 70-character command-form text, both
// directions, the functions and a KestuCipher\Key, then a batch of 100,000
// texts. Every result of the extension is checked against the recipe's.
//   OPENSSL_CONF=examples/php/openssl-legacy.cnf \
//     php -d extension=MODULE bench/php_bench.php RECIPE [BATCH_SIZE]

[$recipe, $batchSize] = [$argv[1] ?? '', (int)($argv[2] ?? 100000)];
if (!extension_loaded('kestu_cipher') || !is_file($recipe)) {
    fwrite(STDERR, "usage: php -d extension=kestu_cipher.so php_bench.php kestu-recipe.php [BATCH_SIZE]\n");
    exit(2);
}

// The recipe's functions, without its command line: the file ends by running it.
$code = preg_replace('/^exit\(kestu_main\(\$argv\)\);\s*\z/m', '', file_get_contents($recipe), 1, $found);
if ($found !== 1) {
    fwrite(STDERR, "php_bench: $recipe no longer ends with exit(kestu_main(\$argv));\n");
    exit(2);
}
$functions = tempnam(sys_get_temp_dir(), 'kestu-recipe');
file_put_contents($functions, $code);
require $functions;
unlink($functions);
if (openssl_encrypt('', 'des-ecb', '12345678') === false) {
    fwrite(STDERR, "php_bench: des-ecb unsupported: run with OPENSSL_CONF=examples/php/openssl-legacy.cnf\n");
    exit(2);
}

function characters(string $text): int
{
    return preg_match_all('/./su', $text);
}

// 机器码:…;摘要:…;卡号:ABCD-1234, the digest cut so that the text is 70 characters.
function request_text(int $serial): string
{
    $start = sprintf('机器码:BFEBFBFF%08X;摘要:', 0x000906EA + $serial);
    $end = ';卡号:ABCD-1234';
    return $start . substr(hash('sha256', "digest $serial"), 0, 70 - characters($start . $end)) . $end;
}

// The best of five rounds, in microseconds per call; $run makes $calls calls.
function per_call(callable $run, int $calls): float
{
    $best = INF;
    for ($round = 0; $round < 5; $round++) {
        $start = hrtime(true);
        $run($calls);
        $best = min($best, (hrtime(true) - $start) / 1e3 / $calls);
    }
    return $best;
}

function same(string $what, $got, $wanted): void
{
    if ($got !== $wanted) {
        fwrite(STDERR, "php_bench: $what differs from the recipe's result\n");
        exit(1);
    }
}

$key = '服务器密钥';
$text = request_text(0);
$keyObject = new KestuCipher\Key($key);
$cipherText = kestu_encrypt_command($text, $key);
$reply = kestu_encrypt_command($text, $key, false);
same('kestu_cipher_encrypt', kestu_cipher_encrypt($text, $key), $cipherText);
same('kestu_cipher_decrypt', kestu_cipher_decrypt($cipherText, $key), $text);
same('kestu_cipher_encrypt(escape: false)', kestu_cipher_encrypt($text, $key, escape: false), $reply);
same('Key::encrypt', $keyObject->encrypt($text), $cipherText);
same('Key::decrypt', $keyObject->decrypt($cipherText), $text);

$calls = 20000;
$rows = [
    ['decrypt', function ($n) use ($cipherText, $key) {
        for ($i = 0; $i < $n; $i++) kestu_decrypt_command($cipherText, $key);
    }, [
        'kestu_cipher_decrypt' => function ($n) use ($cipherText, $key) {
            for ($i = 0; $i < $n; $i++) kestu_cipher_decrypt($cipherText, $key);
        },
        'Key::decrypt' => function ($n) use ($cipherText, $keyObject) {
            for ($i = 0; $i < $n; $i++) $keyObject->decrypt($cipherText);
        },
    ]],
    ['encrypt', function ($n) use ($text, $key) {
        for ($i = 0; $i < $n; $i++) kestu_encrypt_command($text, $key);
    }, [
        'kestu_cipher_encrypt' => function ($n) use ($text, $key) {
            for ($i = 0; $i < $n; $i++) kestu_cipher_encrypt($text, $key);
        },
        'Key::encrypt' => function ($n) use ($text, $keyObject) {
            for ($i = 0; $i < $n; $i++) $keyObject->encrypt($text);
        },
    ]],
    ['reply', function ($n) use ($text, $key) {
        for ($i = 0; $i < $n; $i++) kestu_encrypt_command($text, $key, false);
    }, [
        'kestu_cipher_encrypt(escape: false)' => function ($n) use ($text, $key) {
            for ($i = 0; $i < $n; $i++) kestu_cipher_encrypt($text, $key, escape: false);
        },
        'Key::encrypt(escape: false)' => function ($n) use ($text, $keyObject) {
            for ($i = 0; $i < $n; $i++) $keyObject->encrypt($text, escape: false);
        },
    ]],
];

printf("PHP %s, kestu_cipher %s, %s\n", PHP_VERSION, phpversion('kestu_cipher'), OPENSSL_VERSION_TEXT);
printf("One text of %d characters (%d bytes of UTF-8), command form, key '%s', the same key every call;\n",
    characters($text), strlen($text), $key);
printf("best of 5 rounds of %d calls. The recipe: examples/php/kestu-recipe.php (openssl, legacy provider).\n\n", $calls);
printf("  %-50s %10s %10s %8s\n", 'per call', 'recipe', 'extension', 'ratio');
foreach ($rows as [$direction, $recipeRun, $extensionRuns]) {
    $recipeTime = per_call($recipeRun, $calls);
    foreach ($extensionRuns as $label => $run) {
        $time = per_call($run, $calls);
        printf("  %-50s %7.2f µs %7.2f µs %8.2f\n", "$direction: $label", $recipeTime, $time, $time / $recipeTime);
    }
}
echo "  (ratio: the extension's time over the recipe's; the target for the default calls is at most 0.50)\n\n";

// The batch: as many different texts, the recipe in a loop, the Key's batch calls.
$texts = [];
for ($i = 0; $i < $batchSize; $i++) {
    $texts[] = request_text($i);
}
$seconds = function (callable $run) {
    $start = hrtime(true);
    $result = $run();
    return [(hrtime(true) - $start) / 1e9, $result];
};
[$recipeEncrypt, $recipeCipherTexts] = $seconds(fn() => array_map(fn($t) => kestu_encrypt_command($t, $key), $texts));
[$batchEncrypt, $batchCipherTexts] = $seconds(fn() => $keyObject->encryptBatch($texts));
same('Key::encryptBatch', $batchCipherTexts, $recipeCipherTexts);
[$recipeDecrypt, $recipeTexts] = $seconds(fn() => array_map(fn($c) => kestu_decrypt_command($c, $key), $recipeCipherTexts));
[$batchDecrypt, $batchTexts] = $seconds(fn() => $keyObject->decryptBatch($recipeCipherTexts));
same('Key::decryptBatch', $batchTexts, $recipeTexts);
same('the batch round trip', $batchTexts, $texts);

printf("  %-50s %10s %10s %8s\n", "batch of $batchSize texts", 'recipe', 'extension', 'speed-up');
foreach ([['encryptBatch', $recipeEncrypt, $batchEncrypt], ['decryptBatch', $recipeDecrypt, $batchDecrypt]] as [$label, $recipeTime, $time]) {
    printf("  %-50s %8.3f s %8.3f s %7.1fx\n", "Key::$label vs a loop", $recipeTime, $time, $recipeTime / $time);
}
echo "Every result above is the recipe's, byte for byte.\n";
