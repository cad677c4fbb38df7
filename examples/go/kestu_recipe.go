// Kestu cipher texts in Go 1.19 with crypto/des and the GBK encoding of
// golang.org/x/text. See docs/format.md.
//
//	go run kestu_recipe.go check [VECTORS]      checks every function below against
//	                                            tests/data/vectors.tsv
//	go run kestu_recipe.go encrypt KEY TEXT     what Encryption(TEXT, KEY) delivers
//	go run kestu_recipe.go reply KEY TEXT       the same, plain Base64: for Decryption
//	go run kestu_recipe.go decrypt KEY CIPHER   the text of a command-form cipher text
//	go run kestu_recipe.go encrypt-raw KEY TEXT what DES标准加密(TEXT, KEY) returns
//	go run kestu_recipe.go decrypt-raw KEY CIPHER
//	go run kestu_recipe.go batch                one request a line on standard input:
//	                                            ACTION, KEY and TEXT as hex of UTF-8,
//	                                            separated by tabs; answers "ok" and the
//	                                            result as hex of UTF-8, or "refused" and why
//
// In a module: go get golang.org/x/text. On Debian 12 without a network,
// Debian's golang-golang-x-text-dev has it under /usr/share/gocode:
//
//	GO111MODULE=off GOPATH=/usr/share/gocode go run kestu_recipe.go check
//
// Keys (and raw-form texts) are used as their GBK bytes, as a script holds
// them. This GBK writes "€" as 0x80, as code page 936 (which scripts run on)
// does; where it reads a pair otherwise than code page 936, the text does not
// come back from GBK as it was and is refused.
package main

import (
	"bufio"
	"bytes"
	"crypto/des"
	"crypto/md5"
	"encoding/base64"
	"encoding/hex"
	"errors"
	"fmt"
	"os"
	"path/filepath"
	"runtime"
	"strings"
	"unicode/utf8"

	"golang.org/x/text/encoding/simplifiedchinese"
	"golang.org/x/text/transform"
)

// The byte-order mark the command form puts in front.
var mark = []byte{0xEF, 0xBB, 0xBF}

var escaper = strings.NewReplacer("+", "%2B", "/", "%2F", "=", "%3D")

// The three escapes, in either case.
var unescaper = strings.NewReplacer("%2B", "+", "%2b", "+", "%2F", "/", "%2f", "/", "%3D", "=", "%3d", "=")

// ToGbk gives the GBK bytes a script holds for a text; it refuses a
// character that GBK cannot hold, with its byte offset.
func ToGbk(text string) ([]byte, error) {
	gbk, n, err := transform.String(simplifiedchinese.GBK.NewEncoder(), text)
	if err != nil {
		return nil, fmt.Errorf("a character that GBK cannot hold at byte %d", n)
	}
	if back, err := FromGbk([]byte(gbk)); err != nil || back != text {
		return nil, errors.New("a text that does not come back from GBK as it was")
	}
	return []byte(gbk), nil
}

// FromGbk gives the text of GBK bytes that a script can hold: no zero byte
// (a script's text ends there), and bytes that come back from the text as
// they were (the decoder replaces what it cannot read).
func FromGbk(gbk []byte) (string, error) {
	if i := bytes.IndexByte(gbk, 0); i >= 0 {
		return "", fmt.Errorf("a zero byte at byte %d", i)
	}
	text, err := simplifiedchinese.GBK.NewDecoder().Bytes(gbk)
	if err != nil {
		return "", err
	}
	if back, err := simplifiedchinese.GBK.NewEncoder().Bytes(text); err != nil || !bytes.Equal(back, gbk) {
		return "", errors.New("not code page 936")
	}
	return string(text), nil
}

// desKey is the first 8 lower-case hex digits of MD5(the key's GBK bytes), as ASCII bytes.
func desKey(key string) ([]byte, error) {
	gbk, err := ToGbk(key)
	if err != nil {
		return nil, fmt.Errorf("the key: %w", err)
	}
	digest := md5.Sum(gbk)
	return []byte(hex.EncodeToString(digest[:4])), nil
}

// ecb runs DES over every 8-byte block on its own (crypto/cipher has no ECB mode).
func ecb(data []byte, key string, decrypt bool) ([]byte, error) {
	keyBytes, err := desKey(key)
	if err != nil {
		return nil, err
	}
	block, err := des.NewCipher(keyBytes)
	if err != nil {
		return nil, err
	}
	out := make([]byte, len(data))
	for i := 0; i < len(data); i += des.BlockSize {
		if decrypt {
			block.Decrypt(out[i:], data[i:])
		} else {
			block.Encrypt(out[i:], data[i:])
		}
	}
	return out, nil
}

// pad adds PKCS #5 padding: n bytes of value n, 1 to 8.
func pad(data []byte) []byte {
	n := des.BlockSize - len(data)%des.BlockSize
	return append(append([]byte{}, data...), bytes.Repeat([]byte{byte(n)}, n)...)
}

func unpad(data []byte) ([]byte, error) {
	n := int(data[len(data)-1])
	if n < 1 || n > des.BlockSize || !bytes.Equal(data[len(data)-n:], bytes.Repeat([]byte{byte(n)}, n)) {
		return nil, errors.New("wrong key or damaged cipher text: bad padding")
	}
	return data[:len(data)-n], nil
}

func encipher(data []byte, key string) (string, error) {
	cipherBytes, err := ecb(pad(data), key, false)
	if err != nil {
		return "", err
	}
	return base64.StdEncoding.EncodeToString(cipherBytes), nil
}

// decipher refuses what no encryption gives: Base64 not as an encoder writes
// it, not whole blocks, bad padding.
func decipher(cipherText string, key string) ([]byte, error) {
	data, err := base64.StdEncoding.DecodeString(cipherText)
	// The decoder skips line ends and stray low bits: only the encoder's own spelling is a cipher text.
	if err != nil || base64.StdEncoding.EncodeToString(data) != cipherText {
		return nil, errors.New("not Base64 as an encoder writes it")
	}
	if len(data) == 0 || len(data)%des.BlockSize != 0 {
		return nil, errors.New("not whole 8-byte blocks")
	}
	plain, err := ecb(data, key, true)
	if err != nil {
		return nil, err
	}
	return unpad(plain)
}

// EncryptCommand gives what Encryption(text, key) delivers; escaped = false
// gives plain Base64, the form a script's Decryption reads.
func EncryptCommand(text string, key string, escaped bool) (string, error) {
	if _, err := ToGbk(text); err != nil {
		return "", err
	}
	cipherText, err := encipher(append(append([]byte{}, mark...), text...), key)
	if err != nil || !escaped {
		return cipherText, err
	}
	return escaper.Replace(cipherText), nil
}

// DecryptCommand gives the exact text of a command-form cipher text, escaped or plain.
func DecryptCommand(cipherText string, key string) (string, error) {
	data, err := decipher(unescaper.Replace(cipherText), key)
	if err != nil || len(data) == 0 {
		return "", err
	}
	if !bytes.HasPrefix(data, mark) {
		return "", errors.New("wrong key or damaged cipher text: no byte-order mark")
	}
	text := data[len(mark):]
	if !utf8.Valid(text) {
		return "", errors.New("not UTF-8")
	}
	// What no script can hold, no script enciphered.
	if _, err := ToGbk(string(text)); err != nil {
		return "", err
	}
	return string(text), nil
}

// EncryptRaw gives what DES标准加密(text, key) returns: the text's GBK bytes as they are.
func EncryptRaw(textGbk []byte, key string) (string, error) {
	if _, err := FromGbk(textGbk); err != nil {
		return "", err
	}
	return encipher(textGbk, key)
}

// DecryptRaw gives the GBK bytes DES标准解密 reads back, once they are a text a script can hold.
func DecryptRaw(cipherText string, key string) ([]byte, error) {
	data, err := decipher(cipherText, key)
	if err != nil {
		return nil, err
	}
	if _, err := FromGbk(data); err != nil {
		return nil, err
	}
	return data, nil
}

// ---- The command line ----

var actions = map[string]func(key, text string) (string, error){
	"encrypt": func(key, text string) (string, error) { return EncryptCommand(text, key, true) },
	"reply":   func(key, text string) (string, error) { return EncryptCommand(text, key, false) },
	"decrypt": func(key, text string) (string, error) { return DecryptCommand(text, key) },
	"encrypt-raw": func(key, text string) (string, error) {
		textGbk, err := ToGbk(text)
		if err != nil {
			return "", err
		}
		return EncryptRaw(textGbk, key)
	},
	"decrypt-raw": func(key, text string) (string, error) {
		textGbk, err := DecryptRaw(text, key)
		if err != nil {
			return "", err
		}
		return FromGbk(textGbk)
	},
}

func readVectors(path string) ([]map[string]string, error) {
	content, err := os.ReadFile(path)
	if err != nil {
		return nil, err
	}
	var columns []string
	var rows []map[string]string
	for _, line := range strings.Split(string(content), "\n") {
		if line == "" || strings.HasPrefix(line, "#") {
			continue
		}
		fields := strings.Split(line, "\t")
		if columns == nil {
			columns = fields
			continue
		}
		row := map[string]string{}
		for i := 0; i < len(columns) && i < len(fields); i++ {
			row[columns[i]] = fields[i]
		}
		rows = append(rows, row)
	}
	return rows, nil
}

type result struct {
	what   string
	run    func() (string, error)
	wanted string
}

// checkRow runs every function on one row: the number that gave what the row says, and the failures.
func checkRow(row map[string]string) (int, []string) {
	textGbk, _ := hex.DecodeString(row["text_gbk"])
	keyGbk, _ := hex.DecodeString(row["key_gbk"])
	text, err := FromGbk(textGbk)
	key, keyErr := FromGbk(keyGbk)
	if err != nil || keyErr != nil {
		return 0, []string{fmt.Sprintf("%s: the row's text or key is not code page 936", row["name"])}
	}
	command, raw := row["command"], row["raw"]
	results := []result{
		{"encrypt", func() (string, error) { return EncryptCommand(text, key, true) }, command},
		{"plain Base64", func() (string, error) { return EncryptCommand(text, key, false) }, unescaper.Replace(command)},
		{"decrypt", func() (string, error) { return DecryptCommand(command, key) }, text},
		{"decrypt plain", func() (string, error) { return DecryptCommand(unescaper.Replace(command), key) }, text},
		{"encrypt-raw", func() (string, error) { return EncryptRaw(textGbk, key) }, raw},
		{"decrypt-raw", func() (string, error) {
			data, err := DecryptRaw(raw, key)
			return hex.EncodeToString(data), err
		}, row["text_gbk"]},
	}
	passed := 0
	var failures []string
	for _, r := range results {
		got, err := r.run()
		if err != nil {
			got = "refused: " + err.Error()
		}
		if got == r.wanted {
			passed++
		} else {
			failures = append(failures, fmt.Sprintf("%s: %s gave '%.80s', not '%.80s'", row["name"], r.what, got, r.wanted))
		}
	}
	return passed, failures
}

func check(path string) int {
	rows, err := readVectors(path)
	if err != nil {
		fmt.Println(err)
		return 1
	}
	passed, failed := 0, 0
	for _, row := range rows {
		rowPassed, failures := checkRow(row)
		for _, failure := range failures {
			fmt.Println(failure)
		}
		passed += rowPassed
		failed += len(failures)
	}
	fmt.Printf("go recipe: %d vectors, both forms, both directions\n", len(rows))
	fmt.Printf("%d passed, %d failed\n", passed, failed)
	if failed > 0 || len(rows) == 0 {
		return 1
	}
	return 0
}

// parseRequest reads one batch line: ACTION, KEY and TEXT (hex of UTF-8) separated by tabs.
func parseRequest(line string) (action func(key, text string) (string, error), key, text []byte, err error) {
	fields := strings.Split(line, "\t")
	if len(fields) != 3 || actions[fields[0]] == nil {
		return nil, nil, nil, errors.New("not ACTION<tab>KEY<tab>TEXT")
	}
	if key, err = hex.DecodeString(fields[1]); err == nil {
		text, err = hex.DecodeString(fields[2])
	}
	return actions[fields[0]], key, text, err
}

func batch() int {
	lines := bufio.NewScanner(os.Stdin)
	lines.Buffer(nil, 1<<26)
	out := bufio.NewWriter(os.Stdout)
	defer out.Flush()
	for lines.Scan() {
		action, key, text, err := parseRequest(lines.Text())
		if err != nil {
			fmt.Fprintf(os.Stderr, "batch: %v: %s\n", err, lines.Text())
			return 2
		}
		if got, err := action(string(key), string(text)); err != nil {
			fmt.Fprintf(out, "refused\t%s\n", err)
		} else {
			fmt.Fprintf(out, "ok\t%s\n", hex.EncodeToString([]byte(got)))
		}
	}
	return 0
}

func run(args []string) int {
	if len(args) == 0 || (args[0] == "check" && len(args) <= 2) {
		if len(args) == 2 {
			return check(args[1])
		}
		_, here, _, _ := runtime.Caller(0)
		return check(filepath.Join(filepath.Dir(here), "..", "..", "tests", "data", "vectors.tsv"))
	}
	if len(args) == 1 && args[0] == "batch" {
		return batch()
	}
	action := actions[args[0]]
	if len(args) != 3 || action == nil {
		fmt.Fprintln(os.Stderr, "usage: kestu_recipe check [VECTORS] | batch | encrypt|reply|decrypt|encrypt-raw|decrypt-raw KEY TEXT")
		return 2
	}
	got, err := action(args[1], args[2])
	if err != nil {
		fmt.Fprintln(os.Stderr, err)
		return 4
	}
	fmt.Println(got)
	return 0
}

func main() {
	os.Exit(run(os.Args[1:]))
}
