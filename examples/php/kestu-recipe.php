<?php
// Kestu cipher texts in PHP with its openssl and iconv extensions (both in
// Debian's php-cli). See docs/format.md.
//
// OpenSSL 3 keeps DES in its legacy provider, which PHP does not load by
// itself: openssl_encrypt('des-ecb') returns false ("unsupported") unless
// OpenSSL's configuration activates it. openssl-legacy.cnf beside this file
// does; name it in OPENSSL_CONF before PHP starts (for php-fpm, in the pool's
// env[OPENSSL_CONF]):
//
//   OPENSSL_CONF=examples/php/openssl-legacy.cnf php examples/php/kestu-recipe.php check [VECTORS]
//                                  checks every function below against tests/data/vectors.tsv
//   ... kestu-recipe.php encrypt KEY TEXT       what Encryption(TEXT, KEY) delivers
//   ... kestu-recipe.php reply KEY TEXT         the same, plain Base64: for Decryption
//   ... kestu-recipe.php decrypt KEY CIPHER     the text of a command-form cipher text
//   ... kestu-recipe.php encrypt-raw KEY TEXT   what DES标准加密(TEXT, KEY) returns
//   ... kestu-recipe.php decrypt-raw KEY CIPHER
//   ... kestu-recipe.php batch                  one request a line on standard input:
//                                               ACTION, KEY and TEXT as hex of UTF-8,
//                                               separated by tabs; answers "ok" and the
//                                               result as hex of UTF-8, or "refused" and why
//
// Texts and keys are UTF-8 strings; keys (and raw-form texts) are used as
// their GBK bytes, as a script holds them.

const KESTU_MARK = "\xEF\xBB\xBF"; // the byte-order mark the command form puts in front
const KESTU_ESCAPES = ['+' => '%2B', '/' => '%2F', '=' => '%3D'];

// A wrong key, a damaged cipher text, or a text or key that no script can hold.
class KestuRefused extends UnexpectedValueException
{
}

// The text (UTF-8) of GBK bytes a script can hold: no zero byte (a script's
// text ends there), code page 936 (glibc's CP936, with "€" at 0x80) that
// comes back as it was.
function kestu_from_gbk(string $gbk): string
{
    $zero = strpos($gbk, "\0");
    if ($zero !== false) {
        throw new KestuRefused("a zero byte at byte $zero");
    }
    $utf8 = @iconv('CP936', 'UTF-8', $gbk);
    if ($utf8 === false || @iconv('UTF-8', 'CP936', $utf8) !== $gbk) {
        throw new KestuRefused('not code page 936');
    }
    return $utf8;
}

// UTF-8 to the GBK bytes a script holds.
function kestu_gbk(string $utf8): string
{
    $gbk = @iconv('UTF-8', 'CP936', $utf8);
    if ($gbk === false) {
        throw new KestuRefused('a character that GBK cannot hold (or not UTF-8)');
    }
    if (kestu_from_gbk($gbk) !== $utf8) {
        throw new KestuRefused('a text that does not come back from GBK as it was');
    }
    return $gbk;
}

// The DES key: the first 8 lower-case hex digits of MD5(key's GBK bytes).
function kestu_des_key(string $keyGbk): string
{
    return substr(md5($keyGbk), 0, 8);
}

function kestu_encipher(string $data, string $keyGbk): string
{
    // PKCS #5 padding is openssl_encrypt's default; OPENSSL_RAW_DATA: bytes, not Base64.
    $cipher = openssl_encrypt($data, 'des-ecb', kestu_des_key($keyGbk), OPENSSL_RAW_DATA);
    if ($cipher === false) {
        throw new RuntimeException('des-ecb: ' . openssl_error_string() . ' (is the legacy provider loaded?)');
    }
    return base64_encode($cipher);
}

// Throws for what no encryption gives: Base64 not as an encoder writes it,
// not whole blocks, bad padding (a wrong key, mostly).
function kestu_decipher(string $cipherText, string $keyGbk): string
{
    $data = base64_decode($cipherText, true);
    // The decoder skips white space and takes stray low bits: only the encoder's own spelling is a cipher text.
    if ($data === false || base64_encode($data) !== $cipherText) {
        throw new KestuRefused('not Base64 as an encoder writes it');
    }
    $plain = openssl_decrypt($data, 'des-ecb', kestu_des_key($keyGbk), OPENSSL_RAW_DATA);
    if ($plain === false) {
        throw new KestuRefused('wrong key or damaged cipher text');
    }
    return $plain;
}

function kestu_escape(string $base64): string
{
    return strtr($base64, KESTU_ESCAPES);
}

// Undoes the three escapes, in either case.
function kestu_unescape(string $text): string
{
    return str_ireplace(array_values(KESTU_ESCAPES), array_keys(KESTU_ESCAPES), $text);
}

// What Encryption($text, $key) delivers; $escaped = false gives plain Base64,
// the form a script's Decryption reads.
function kestu_encrypt_command(string $text, string $key, bool $escaped = true): string
{
    kestu_gbk($text); // a text no script can hold is refused
    $cipherText = kestu_encipher(KESTU_MARK . $text, kestu_gbk($key));
    return $escaped ? kestu_escape($cipherText) : $cipherText;
}

// The exact text (UTF-8) of a command-form cipher text, escaped or plain.
function kestu_decrypt_command(string $cipherText, string $key): string
{
    $data = kestu_decipher(kestu_unescape($cipherText), kestu_gbk($key));
    if ($data !== '' && strncmp($data, KESTU_MARK, 3) !== 0) {
        throw new KestuRefused('wrong key or damaged cipher text: no byte-order mark');
    }
    $text = substr($data, 3);
    kestu_gbk($text); // what no script can hold (or is not UTF-8), no script enciphered
    return $text;
}

// What DES标准加密($textGbk, $key) returns: the text's (GBK) bytes as they are.
function kestu_encrypt_raw(string $textGbk, string $key): string
{
    kestu_from_gbk($textGbk);
    return kestu_encipher($textGbk, kestu_gbk($key));
}

// The GBK bytes DES标准解密 reads back, once they are a text a script can hold.
function kestu_decrypt_raw(string $cipherText, string $key): string
{
    $data = kestu_decipher($cipherText, kestu_gbk($key));
    kestu_from_gbk($data);
    return $data;
}

function kestu_actions(): array
{
    return [
        'encrypt' => fn($key, $text) => kestu_encrypt_command($text, $key),
        'reply' => fn($key, $text) => kestu_encrypt_command($text, $key, false),
        'decrypt' => fn($key, $text) => kestu_decrypt_command($text, $key),
        'encrypt-raw' => fn($key, $text) => kestu_encrypt_raw(kestu_gbk($text), $key),
        'decrypt-raw' => fn($key, $text) => kestu_from_gbk(kestu_decrypt_raw($text, $key)),
    ];
}

function kestu_read_vectors(string $path): array
{
    $columns = null;
    $rows = [];
    foreach (explode("\n", file_get_contents($path)) as $line) {
        if ($line === '' || $line[0] === '#') {
            continue;
        }
        $fields = explode("\t", $line);
        if ($columns === null) {
            $columns = $fields;
        } else {
            $rows[] = array_combine($columns, $fields);
        }
    }
    return $rows;
}

function kestu_check(string $path): int
{
    $rows = kestu_read_vectors($path);
    $passed = 0;
    $failures = [];
    foreach ($rows as $row) {
        $textGbk = hex2bin($row['text_gbk']);
        try {
            $text = kestu_from_gbk($textGbk);
            $key = kestu_from_gbk(hex2bin($row['key_gbk']));
        } catch (KestuRefused $error) {
            $failures[] = "{$row['name']}: the row's text or key: {$error->getMessage()}";
            continue;
        }
        $results = [
            ['encrypt', fn() => kestu_encrypt_command($text, $key), $row['command']],
            ['plain Base64', fn() => kestu_encrypt_command($text, $key, false), kestu_unescape($row['command'])],
            ['decrypt', fn() => kestu_decrypt_command($row['command'], $key), $text],
            ['decrypt plain', fn() => kestu_decrypt_command(kestu_unescape($row['command']), $key), $text],
            ['encrypt-raw', fn() => kestu_encrypt_raw($textGbk, $key), $row['raw']],
            ['decrypt-raw', fn() => bin2hex(kestu_decrypt_raw($row['raw'], $key)), $row['text_gbk']],
        ];
        foreach ($results as [$what, $run, $wanted]) {
            try {
                $got = $run();
            } catch (KestuRefused $error) {
                $got = 'refused: ' . $error->getMessage();
            }
            if ($got === $wanted) {
                $passed++;
            } else {
                $failures[] = sprintf("%s: %s gave '%.80s', not '%.80s'", $row['name'], $what, $got, $wanted);
            }
        }
    }
    foreach ($failures as $failure) {
        echo $failure, "\n";
    }
    printf("php recipe: %d vectors, both forms, both directions\n", count($rows));
    printf("%d passed, %d failed\n", $passed, count($failures));
    return $failures || !$rows ? 1 : 0;
}

// One request a line: ACTION, KEY and TEXT as hex of UTF-8, separated by
// tabs; answers "ok" and the result as hex of UTF-8, or "refused" and why.
function kestu_batch($input): int
{
    $actions = kestu_actions();
    while (($line = fgets($input)) !== false) {
        [$action, $key, $text] = explode("\t", rtrim($line, "\n"));
        try {
            $result = $actions[$action](hex2bin($key), hex2bin($text));
            echo "ok\t", bin2hex($result), "\n";
        } catch (KestuRefused $error) {
            echo "refused\t", $error->getMessage(), "\n";
        }
    }
    return 0;
}

function kestu_main(array $argv): int
{
    if (openssl_encrypt('', 'des-ecb', '12345678') === false) {
        fwrite(STDERR, "des-ecb unsupported: start PHP with OPENSSL_CONF naming " . __DIR__ . "/openssl-legacy.cnf\n");
        return 3;
    }
    $arguments = array_slice($argv, 1);
    if (!$arguments || ($arguments[0] === 'check' && count($arguments) <= 2)) {
        return kestu_check($arguments[1] ?? __DIR__ . '/../../tests/data/vectors.tsv');
    }
    if ($arguments === ['batch']) {
        return kestu_batch(STDIN);
    }
    $actions = kestu_actions();
    if (count($arguments) !== 3 || !isset($actions[$arguments[0]])) {
        fwrite(STDERR, "usage: kestu-recipe.php check [VECTORS] | batch | encrypt|reply|decrypt|encrypt-raw|decrypt-raw KEY TEXT\n");
        return 2;
    }
    try {
        echo $actions[$arguments[0]]($arguments[1], $arguments[2]), "\n";
    } catch (KestuRefused $error) {
        fwrite(STDERR, $error->getMessage() . "\n");
        return 4;
    }
    return 0;
}

exit(kestu_main($argv));
