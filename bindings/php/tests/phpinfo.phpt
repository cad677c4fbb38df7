--TEST--
The extension's version and its phpinfo() section are the library's version
--EXTENSIONS--
kestu_cipher
--FILE--
<?php
$sources = file_get_contents(__DIR__ . '/../../../kestu_cipher/sources.txt');
preg_match('/^version (\S+)$/m', $sources, $match);
$version = $match[1];
echo "version in the list of sources: ", preg_match('/^\d+\.\d+\.\d+$/', $version) ? 'found' : 'missing', "\n";
echo "phpversion: ", phpversion('kestu_cipher') === $version ? 'the same' : phpversion('kestu_cipher'), "\n";
ob_start();
phpinfo(INFO_MODULES);
$info = ob_get_clean();
echo "phpinfo: ", str_contains($info, "Library version => $version") ? 'the same' : 'not found', "\n";
?>
--EXPECT--
version in the list of sources: found
phpversion: the same
phpinfo: the same
