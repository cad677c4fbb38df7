<?php

/**
 * The signatures of the kestu_cipher extension. kestu_cipher_arginfo.h is
 * generated from this file: run scripts/php-arginfo after changing it.
 *
 * @generate-class-entries
 */

namespace {
    function kestu_cipher_encrypt(string $text, string $key, string $form = "command", bool $escape = true, string $encoding = "utf-8"): string {}

    function kestu_cipher_decrypt(string $cipher_text, string $key, string $form = "command", bool $lenient = false, bool $trim = false, string $encoding = "utf-8"): string {}
}

namespace KestuCipher {
    /**
     * @strict-properties
     * @not-serializable
     */
    final class Key
    {
        public function __construct(string $key, string $encoding = "utf-8") {}

        public function encrypt(string $text, string $form = "command", bool $escape = true): string {}

        public function decrypt(string $cipher_text, string $form = "command", bool $lenient = false, bool $trim = false): string {}

        public function encryptBatch(array $texts, string $form = "command", bool $escape = true): array {}

        public function decryptBatch(array $cipher_texts, string $form = "command", bool $lenient = false, bool $trim = false): array {}
    }

    /** @strict-properties */
    final class Exception extends \RuntimeException
    {
        /** Which input failed: "text", "key", or null for a failure of the call itself. */
        public readonly ?string $input;
        /** The byte offset in that input where it failed, or null where no one byte is to blame. */
        public readonly ?int $offset;
        /** In a batch, the array key of the first text that failed; null for one text. */
        public readonly int|string|null $index;
    }
}
