// Kestu cipher texts in Java 17 with javax.crypto and the JDK's own code page
// 936 (the charset x-mswin-936). See docs/format.md.
//
//   java KestuRecipe.java check [VECTORS]      checks every function below against
//                                              VECTORS (default tests/data/vectors.tsv)
//   java KestuRecipe.java encrypt KEY TEXT     what Encryption(TEXT, KEY) delivers
//   java KestuRecipe.java reply KEY TEXT       the same, plain Base64: for Decryption
//   java KestuRecipe.java decrypt KEY CIPHER   the text of a command-form cipher text
//   java KestuRecipe.java encrypt-raw KEY TEXT what DES标准加密(TEXT, KEY) returns
//   java KestuRecipe.java decrypt-raw KEY CIPHER
//   java KestuRecipe.java batch                one request a line on standard input:
//                                              ACTION, KEY and TEXT as hex of UTF-8,
//                                              separated by tabs; answers "ok" and the
//                                              result as hex of UTF-8, or "refused" and why
//
// Java reads command-line arguments in the locale's encoding: run it in a
// UTF-8 locale. Keys (and raw-form texts) are used as their GBK bytes, as a
// script holds them. Java's "GBK" charset writes "€" as two bytes where code
// page 936, which scripts run on, has the single byte 0x80: x-mswin-936 is
// code page 936.

import java.io.BufferedReader;
import java.io.IOException;
import java.io.InputStreamReader;
import java.io.PrintStream;
import java.nio.ByteBuffer;
import java.nio.CharBuffer;
import java.nio.charset.CharacterCodingException;
import java.nio.charset.Charset;
import java.nio.charset.CharsetDecoder;
import java.nio.charset.CharsetEncoder;
import java.nio.charset.CoderResult;
import java.nio.charset.CodingErrorAction;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.security.GeneralSecurityException;
import java.security.MessageDigest;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Base64;
import java.util.HexFormat;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.regex.Pattern;
import javax.crypto.Cipher;
import javax.crypto.spec.SecretKeySpec;

public final class KestuRecipe {
    private static final byte[] MARK = {(byte) 0xEF, (byte) 0xBB, (byte) 0xBF}; // put in front by the command form
    private static final Charset CP936 = Charset.forName("x-mswin-936");
    private static final Pattern ESCAPE = Pattern.compile("%(2B|2F|3D)", Pattern.CASE_INSENSITIVE);
    private static final HexFormat HEX = HexFormat.of();

    /** A wrong key, a damaged cipher text, or a text or key that no script can hold. */
    public static final class RefusedException extends Exception {
        private static final long serialVersionUID = 1L;

        RefusedException(String message) {
            super(message);
        }
    }

    /** The GBK bytes a script holds for a text; refuses a character GBK cannot hold, with its index. */
    public static byte[] toGbk(String text) throws RefusedException {
        CharsetEncoder encoder = CP936.newEncoder(); // reports what it cannot map
        CharBuffer chars = CharBuffer.wrap(text);
        ByteBuffer bytes = ByteBuffer.allocate((int) (text.length() * encoder.maxBytesPerChar()));
        CoderResult result = encoder.encode(chars, bytes, true);
        if (result.isError()) {
            throw new RefusedException("a character that GBK cannot hold at index " + chars.position());
        }
        encoder.flush(bytes);
        byte[] gbk = Arrays.copyOf(bytes.array(), bytes.position());
        if (!fromGbk(gbk).equals(text)) {
            throw new RefusedException("a text that does not come back from GBK as it was");
        }
        return gbk;
    }

    /** The text of GBK bytes a script can hold: code page 936, and no zero byte (a script's text ends there). */
    public static String fromGbk(byte[] gbk) throws RefusedException {
        for (int i = 0; i < gbk.length; i++) {
            if (gbk[i] == 0) {
                throw new RefusedException("a zero byte at byte " + i);
            }
        }
        return decodeStrictly(CP936, gbk, "not code page 936");
    }

    private static String decodeStrictly(Charset charset, byte[] bytes, String what) throws RefusedException {
        CharsetDecoder decoder = charset.newDecoder()
                .onMalformedInput(CodingErrorAction.REPORT)
                .onUnmappableCharacter(CodingErrorAction.REPORT);
        ByteBuffer input = ByteBuffer.wrap(bytes);
        try {
            return decoder.decode(input).toString();
        } catch (CharacterCodingException error) {
            throw new RefusedException(what + " at byte " + input.position());
        }
    }

    /** The DES key: the first 8 lower-case hex digits of MD5(the key's GBK bytes), as ASCII bytes. */
    static SecretKeySpec desKey(String key) throws RefusedException {
        try {
            byte[] digest = MessageDigest.getInstance("MD5").digest(toGbk(key));
            return new SecretKeySpec(HEX.formatHex(digest, 0, 4).getBytes(StandardCharsets.US_ASCII), "DES");
        } catch (GeneralSecurityException error) {
            throw new IllegalStateException(error);
        }
    }

    private static Cipher des(int mode, String key) throws RefusedException {
        try {
            Cipher cipher = Cipher.getInstance("DES/ECB/PKCS5Padding");
            cipher.init(mode, desKey(key));
            return cipher;
        } catch (GeneralSecurityException error) {
            throw new IllegalStateException(error);
        }
    }

    static String encipher(byte[] data, String key) throws RefusedException {
        try {
            return Base64.getEncoder().encodeToString(des(Cipher.ENCRYPT_MODE, key).doFinal(data));
        } catch (GeneralSecurityException error) {
            throw new IllegalStateException(error);
        }
    }

    /** Refuses what no encryption gives: Base64 not as an encoder writes it, not whole blocks, bad padding. */
    static byte[] decipher(String cipherText, String key) throws RefusedException {
        byte[] data;
        try {
            data = Base64.getDecoder().decode(cipherText);
        } catch (IllegalArgumentException error) {
            throw new RefusedException("not Base64");
        }
        // The decoder takes missing "=" and stray low bits: only the encoder's own spelling is a cipher text.
        if (!Base64.getEncoder().encodeToString(data).equals(cipherText)) {
            throw new RefusedException("not Base64 as an encoder writes it");
        }
        if (data.length == 0 || data.length % 8 != 0) {
            throw new RefusedException("not whole 8-byte blocks");
        }
        try {
            return des(Cipher.DECRYPT_MODE, key).doFinal(data);
        } catch (GeneralSecurityException error) {
            throw new RefusedException("wrong key or damaged cipher text: " + error.getMessage());
        }
    }

    static String escape(String base64) {
        return base64.replace("+", "%2B").replace("/", "%2F").replace("=", "%3D");
    }

    /** Undoes the three escapes, in either case. */
    static String unescape(String text) {
        return ESCAPE.matcher(text).replaceAll(escaped -> switch (escaped.group(1).toUpperCase()) {
            case "2B" -> "+";
            case "2F" -> "/";
            default -> "=";
        });
    }

    /** What Encryption(text, key) delivers; escaped = false gives plain Base64, the form Decryption reads. */
    public static String encryptCommand(String text, String key, boolean escaped) throws RefusedException {
        toGbk(text); // a text no script can hold is refused
        byte[] utf8 = text.getBytes(StandardCharsets.UTF_8);
        byte[] data = Arrays.copyOf(MARK, MARK.length + utf8.length);
        System.arraycopy(utf8, 0, data, MARK.length, utf8.length);
        String cipherText = encipher(data, key);
        return escaped ? escape(cipherText) : cipherText;
    }

    /** The exact text of a command-form cipher text, escaped or plain. */
    public static String decryptCommand(String cipherText, String key) throws RefusedException {
        byte[] data = decipher(unescape(cipherText), key);
        if (data.length == 0) {
            return "";
        }
        if (data.length < MARK.length || !Arrays.equals(data, 0, MARK.length, MARK, 0, MARK.length)) {
            throw new RefusedException("wrong key or damaged cipher text: no byte-order mark");
        }
        String text = decodeStrictly(StandardCharsets.UTF_8, Arrays.copyOfRange(data, MARK.length, data.length),
                "not UTF-8");
        toGbk(text); // what no script can hold, no script enciphered
        return text;
    }

    /** What DES标准加密(text, key) returns: the text's GBK bytes as they are. */
    public static String encryptRaw(byte[] textGbk, String key) throws RefusedException {
        fromGbk(textGbk);
        return encipher(textGbk, key);
    }

    public static String encryptRaw(String text, String key) throws RefusedException {
        return encipher(toGbk(text), key);
    }

    /** The GBK bytes DES标准解密 reads back, once they are a text a script can hold. */
    public static byte[] decryptRaw(String cipherText, String key) throws RefusedException {
        byte[] data = decipher(cipherText, key);
        fromGbk(data);
        return data;
    }

    // ---- The command line ----

    private interface Action {
        String run(String key, String text) throws RefusedException;
    }

    private static final Map<String, Action> ACTIONS = Map.of(
            "encrypt", (key, text) -> encryptCommand(text, key, true),
            "reply", (key, text) -> encryptCommand(text, key, false),
            "decrypt", (key, text) -> decryptCommand(text, key),
            "encrypt-raw", (key, text) -> encryptRaw(text, key),
            "decrypt-raw", (key, text) -> fromGbk(decryptRaw(text, key)));

    private interface Result {
        String get() throws RefusedException;
    }

    /** One function of the recipe on one row, and what the row says it gives. */
    private record Step(String what, Result run, String wanted) {
    }

    static List<Map<String, String>> readVectors(Path path) throws IOException {
        List<Map<String, String>> rows = new ArrayList<>();
        String[] columns = null;
        for (String line : Files.readAllLines(path, StandardCharsets.UTF_8)) {
            if (line.isEmpty() || line.startsWith("#")) {
                continue;
            }
            String[] fields = line.split("\t", -1);
            if (columns == null) {
                columns = fields;
                continue;
            }
            Map<String, String> row = new LinkedHashMap<>();
            for (int i = 0; i < columns.length && i < fields.length; i++) {
                row.put(columns[i], fields[i]);
            }
            rows.add(row);
        }
        return rows;
    }

    static int check(Path path, PrintStream out) throws IOException {
        List<Map<String, String>> rows = readVectors(path);
        int passed = 0;
        int failed = 0;
        for (Map<String, String> row : rows) {
            byte[] textGbk = HEX.parseHex(row.get("text_gbk"));
            String command = row.get("command");
            String raw = row.get("raw");
            String text;
            String key;
            try {
                text = fromGbk(textGbk);
                key = fromGbk(HEX.parseHex(row.get("key_gbk")));
            } catch (RefusedException error) {
                out.printf("%s: the row's text or key: %s%n", row.get("name"), error.getMessage());
                failed++;
                continue;
            }
            List<Step> steps = List.of(
                    new Step("encrypt", () -> encryptCommand(text, key, true), command),
                    new Step("plain Base64", () -> encryptCommand(text, key, false), unescape(command)),
                    new Step("decrypt", () -> decryptCommand(command, key), text),
                    new Step("decrypt plain", () -> decryptCommand(unescape(command), key), text),
                    new Step("encrypt-raw", () -> encryptRaw(textGbk, key), raw),
                    new Step("decrypt-raw", () -> HEX.formatHex(decryptRaw(raw, key)), row.get("text_gbk")));
            for (Step step : steps) {
                String got;
                try {
                    got = step.run().get();
                } catch (RefusedException error) {
                    got = "refused: " + error.getMessage();
                }
                if (got.equals(step.wanted())) {
                    passed++;
                } else {
                    failed++;
                    out.printf("%s: %s gave '%.80s', not '%.80s'%n", row.get("name"), step.what(), got, step.wanted());
                }
            }
        }
        out.printf("java recipe: %d vectors, both forms, both directions%n", rows.size());
        out.printf("%d passed, %d failed%n", passed, failed);
        return failed == 0 && !rows.isEmpty() ? 0 : 1;
    }

    static int batch(PrintStream out) throws IOException {
        var lines = new BufferedReader(new InputStreamReader(System.in, StandardCharsets.US_ASCII));
        for (String line; (line = lines.readLine()) != null; ) {
            String[] fields = line.split("\t", -1);
            Action action = fields.length == 3 ? ACTIONS.get(fields[0]) : null;
            if (action == null) {
                System.err.println("batch: not ACTION<tab>KEY<tab>TEXT: " + line);
                return 2;
            }
            String key = new String(HEX.parseHex(fields[1]), StandardCharsets.UTF_8);
            String text = new String(HEX.parseHex(fields[2]), StandardCharsets.UTF_8);
            try {
                out.println("ok\t" + HEX.formatHex(action.run(key, text).getBytes(StandardCharsets.UTF_8)));
            } catch (RefusedException error) {
                out.println("refused\t" + error.getMessage());
            }
        }
        return 0;
    }

    static int run(String[] args, PrintStream out) throws IOException {
        if (args.length == 0 || (args[0].equals("check") && args.length <= 2)) {
            return check(Path.of(args.length == 2 ? args[1] : "tests/data/vectors.tsv"), out);
        }
        if (args.length == 1 && args[0].equals("batch")) {
            return batch(out);
        }
        Action action = ACTIONS.get(args[0]);
        if (args.length != 3 || action == null) {
            System.err.println("usage: java KestuRecipe.java check [VECTORS] | batch"
                    + " | encrypt|reply|decrypt|encrypt-raw|decrypt-raw KEY TEXT");
            return 2;
        }
        try {
            out.println(action.run(args[1], args[2]));
        } catch (RefusedException error) {
            System.err.println(error.getMessage());
            return 4;
        }
        return 0;
    }

    public static void main(String[] args) throws IOException {
        PrintStream out = new PrintStream(System.out, true, StandardCharsets.UTF_8);
        System.exit(run(args, out));
    }
}
