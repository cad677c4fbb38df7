// Kestu cipher texts in C# with System.Security.Cryptography and code page
// 936 from System.Text. See docs/format.md.
//
// On Debian 12 with Mono (mono-mcs, mono-runtime, and libmono-i18n-cjk4.0-cil
// for code page 936):
//
//   mcs -out:kestu-recipe.exe KestuRecipe.cs
//   mono kestu-recipe.exe check [VECTORS]      checks every function below against
//                                              VECTORS (default tests/data/vectors.tsv)
//   mono kestu-recipe.exe encrypt KEY TEXT     what Encryption(TEXT, KEY) delivers
//   mono kestu-recipe.exe reply KEY TEXT       the same, plain Base64: for Decryption
//   mono kestu-recipe.exe decrypt KEY CIPHER   the text of a command-form cipher text
//   mono kestu-recipe.exe encrypt-raw KEY TEXT what DES标准加密(TEXT, KEY) returns
//   mono kestu-recipe.exe decrypt-raw KEY CIPHER
//   mono kestu-recipe.exe batch                one request a line on standard input:
//                                              ACTION, KEY and TEXT as hex of UTF-8,
//                                              separated by tabs; answers "ok" and the
//                                              result as hex of UTF-8, or "refused" and why
//
// On .NET (not Mono), register CodePagesEncodingProvider.Instance before
// Encoding.GetEncoding(936). Keys (and raw-form texts) are used as their GBK
// bytes, as a script holds them.

using System;
using System.Collections.Generic;
using System.IO;
using System.Linq;
using System.Security.Cryptography;
using System.Text;
using System.Text.RegularExpressions;

public static class KestuRecipe
{
    static readonly byte[] Mark = { 0xEF, 0xBB, 0xBF }; // put in front by the command form

    // Mono's code page 936 turns "€" into "?" and drops the byte 0x80, which is
    // "€" in code page 936 as scripts have it: ToGbk and FromGbk map it themselves.
    static readonly Encoding Cp936 =
        Encoding.GetEncoding(936, EncoderFallback.ExceptionFallback, DecoderFallback.ExceptionFallback);
    const char Euro = '\u20AC';
    const byte EuroByte = 0x80;

    /// <summary>A wrong key, a damaged cipher text, or a text or key that no script can hold.</summary>
    public class RefusedException : Exception
    {
        public RefusedException(string message) : base(message) { }
    }

    /// <summary>The GBK bytes a script holds for a text; refuses a character GBK cannot hold, with its index.</summary>
    public static byte[] ToGbk(string text)
    {
        var gbk = new List<byte>();
        int start = 0;
        foreach (string piece in text.Split(Euro))
        {
            if (start > 0)
                gbk.Add(EuroByte);
            try
            {
                gbk.AddRange(Cp936.GetBytes(piece));
            }
            catch (EncoderFallbackException error)
            {
                throw new RefusedException($"a character that GBK cannot hold at index {start + error.Index}");
            }
            start += piece.Length + 1;
        }
        byte[] bytes = gbk.ToArray();
        if (FromGbk(bytes) != text)
            throw new RefusedException("a text that does not come back from GBK as it was");
        return bytes;
    }

    /// <summary>The text of GBK bytes a script can hold: code page 936, and no zero byte (a script's text ends there).</summary>
    public static string FromGbk(byte[] gbk)
    {
        int zero = Array.IndexOf(gbk, (byte)0);
        if (zero >= 0)
            throw new RefusedException($"a zero byte at byte {zero}");
        var text = new StringBuilder();
        int run = 0, i = 0;
        while (i < gbk.Length)
        {
            if (gbk[i] < 0x80)
            {
                i++;
            }
            else if (gbk[i] == EuroByte) // where a character starts; as a pair's second byte it is passed below
            {
                text.Append(DecodeRun(gbk, run, i)).Append(Euro);
                run = ++i;
            }
            else
            {
                // Mono reads a lone 0xFF as U+00FF and writes it back: only pairs are GBK.
                if (!StartsPair(gbk, i))
                    throw new RefusedException($"not code page 936 at byte {i}");
                i += 2;
            }
        }
        return text.Append(DecodeRun(gbk, run, gbk.Length)).ToString();
    }

    // A lead byte 81-FE and a trail byte 40-FE but 7F.
    static bool StartsPair(byte[] gbk, int i)
    {
        return gbk[i] != 0xFF && i + 1 < gbk.Length && gbk[i + 1] >= 0x40 && gbk[i + 1] != 0x7F && gbk[i + 1] != 0xFF;
    }

    // Mono's decoder replaces what it cannot read instead of throwing: a
    // run is code page 936 only if it comes back as it was.
    static string DecodeRun(byte[] gbk, int start, int end)
    {
        string run = Cp936.GetString(gbk, start, end - start);
        byte[] back;
        try
        {
            back = Cp936.GetBytes(run);
        }
        catch (EncoderFallbackException)
        {
            back = null;
        }
        if (back == null || !back.SequenceEqual(gbk.Skip(start).Take(end - start)))
            throw new RefusedException($"not code page 936 at or after byte {start}");
        return run;
    }

    /// <summary>The DES key: the first 8 lower-case hex digits of MD5(the key's GBK bytes), as ASCII bytes.</summary>
    static byte[] DesKey(string key)
    {
        using (var md5 = MD5.Create())
            return Encoding.ASCII.GetBytes(ToHex(md5.ComputeHash(ToGbk(key)).Take(4).ToArray()));
    }

    static byte[] Des(byte[] data, string key, bool decrypt)
    {
        using (var des = DES.Create())
        {
            des.Mode = CipherMode.ECB; // Mono's default is CBC
            des.Padding = PaddingMode.PKCS7; // PKCS #5 for 8-byte blocks
            des.Key = DesKey(key);
            using (var transform = decrypt ? des.CreateDecryptor() : des.CreateEncryptor())
                return transform.TransformFinalBlock(data, 0, data.Length);
        }
    }

    static string Encipher(byte[] data, string key)
    {
        return Convert.ToBase64String(Des(data, key, false));
    }

    /// <summary>Refuses what no encryption gives: Base64 not as an encoder writes it, not whole blocks, bad padding.</summary>
    static byte[] Decipher(string cipherText, string key)
    {
        byte[] data;
        try
        {
            data = Convert.FromBase64String(cipherText);
        }
        catch (FormatException)
        {
            throw new RefusedException("not Base64");
        }
        // The decoder skips white space and stray low bits: only the encoder's own spelling is a cipher text.
        if (Convert.ToBase64String(data) != cipherText)
            throw new RefusedException("not Base64 as an encoder writes it");
        if (data.Length == 0 || data.Length % 8 != 0)
            throw new RefusedException("not whole 8-byte blocks");
        try
        {
            return Des(data, key, true);
        }
        catch (CryptographicException error)
        {
            throw new RefusedException("wrong key or damaged cipher text: " + error.Message);
        }
    }

    static string Escape(string base64)
    {
        return base64.Replace("+", "%2B").Replace("/", "%2F").Replace("=", "%3D");
    }

    static readonly Dictionary<string, string> Unescaped =
        new Dictionary<string, string> { ["%2B"] = "+", ["%2F"] = "/", ["%3D"] = "=" };

    /// <summary>Undoes the three escapes, in either case.</summary>
    static string Unescape(string text)
    {
        return Regex.Replace(text, "%(2B|2F|3D)", escaped => Unescaped[escaped.Value.ToUpperInvariant()],
                             RegexOptions.IgnoreCase);
    }

    /// <summary>What Encryption(text, key) delivers; escaped = false gives plain Base64, the form Decryption reads.</summary>
    public static string EncryptCommand(string text, string key, bool escaped = true)
    {
        ToGbk(text); // a text no script can hold is refused
        string cipherText = Encipher(Mark.Concat(Encoding.UTF8.GetBytes(text)).ToArray(), key);
        return escaped ? Escape(cipherText) : cipherText;
    }

    /// <summary>The exact text of a command-form cipher text, escaped or plain.</summary>
    public static string DecryptCommand(string cipherText, string key)
    {
        byte[] data = Decipher(Unescape(cipherText), key);
        if (data.Length == 0)
            return "";
        if (!data.Take(Mark.Length).SequenceEqual(Mark))
            throw new RefusedException("wrong key or damaged cipher text: no byte-order mark");
        string text;
        try
        {
            text = new UTF8Encoding(false, true).GetString(data, Mark.Length, data.Length - Mark.Length);
        }
        catch (ArgumentException)
        {
            throw new RefusedException("not UTF-8");
        }
        ToGbk(text); // what no script can hold, no script enciphered
        return text;
    }

    /// <summary>What DES标准加密(text, key) returns: the text's GBK bytes as they are.</summary>
    public static string EncryptRaw(byte[] textGbk, string key)
    {
        FromGbk(textGbk);
        return Encipher(textGbk, key);
    }

    public static string EncryptRaw(string text, string key)
    {
        return Encipher(ToGbk(text), key);
    }

    /// <summary>The GBK bytes DES标准解密 reads back, once they are a text a script can hold.</summary>
    public static byte[] DecryptRaw(string cipherText, string key)
    {
        byte[] data = Decipher(cipherText, key);
        FromGbk(data);
        return data;
    }

    // ---- The command line ----

    static string ToHex(byte[] bytes)
    {
        return BitConverter.ToString(bytes).Replace("-", "").ToLowerInvariant();
    }

    static byte[] FromHex(string hex)
    {
        if (hex.Length % 2 != 0)
            throw new FormatException("odd number of hex digits");
        return Enumerable.Range(0, hex.Length / 2).Select(i => Convert.ToByte(hex.Substring(2 * i, 2), 16)).ToArray();
    }

    static readonly Dictionary<string, Func<string, string, string>> Actions =
        new Dictionary<string, Func<string, string, string>> {
            ["encrypt"] = (key, text) => EncryptCommand(text, key),
            ["reply"] = (key, text) => EncryptCommand(text, key, false),
            ["decrypt"] = (key, text) => DecryptCommand(text, key),
            ["encrypt-raw"] = (key, text) => EncryptRaw(text, key),
            ["decrypt-raw"] = (key, text) => FromGbk(DecryptRaw(text, key)),
        };

    static List<Dictionary<string, string>> ReadVectors(string path)
    {
        var rows = new List<Dictionary<string, string>>();
        string[] columns = null;
        foreach (string line in File.ReadAllLines(path, Encoding.UTF8))
        {
            if (line.Length == 0 || line.StartsWith("#"))
                continue;
            string[] fields = line.Split('\t');
            if (columns == null)
                columns = fields;
            else
                rows.Add(columns.Zip(fields, (name, field) => new { name, field })
                             .ToDictionary(pair => pair.name, pair => pair.field));
        }
        return rows;
    }

    static int Check(string path, TextWriter output)
    {
        var rows = ReadVectors(path);
        int passed = 0, failed = 0;
        foreach (var row in rows)
        {
            byte[] textGbk = FromHex(row["text_gbk"]);
            string command = row["command"], raw = row["raw"], text, key;
            try
            {
                text = FromGbk(textGbk);
                key = FromGbk(FromHex(row["key_gbk"]));
            }
            catch (RefusedException error)
            {
                output.WriteLine($"{row["name"]}: the row's text or key: {error.Message}");
                failed++;
                continue;
            }
            var results = new[] {
                Step("encrypt", () => EncryptCommand(text, key), command),
                Step("plain Base64", () => EncryptCommand(text, key, false), Unescape(command)),
                Step("decrypt", () => DecryptCommand(command, key), text),
                Step("decrypt plain", () => DecryptCommand(Unescape(command), key), text),
                Step("encrypt-raw", () => EncryptRaw(textGbk, key), raw),
                Step("decrypt-raw", () => ToHex(DecryptRaw(raw, key)), row["text_gbk"]),
            };
            foreach (var result in results)
            {
                string got;
                try
                {
                    got = result.Run();
                }
                catch (RefusedException error)
                {
                    got = "refused: " + error.Message;
                }
                if (got == result.Wanted)
                {
                    passed++;
                }
                else
                {
                    failed++;
                    output.WriteLine($"{row["name"]}: {result.What} gave '{Cut(got)}', not '{Cut(result.Wanted)}'");
                }
            }
        }
        output.WriteLine($"csharp recipe: {rows.Count} vectors, both forms, both directions");
        output.WriteLine($"{passed} passed, {failed} failed");
        return failed == 0 && rows.Count > 0 ? 0 : 1;
    }

    // One function of the recipe on one row, and what the row says it gives.
    sealed class Result
    {
        public string What, Wanted;
        public Func<string> Run;
    }

    static Result Step(string what, Func<string> run, string wanted)
    {
        return new Result { What = what, Run = run, Wanted = wanted };
    }

    static string Cut(string text)
    {
        return text.Length > 80 ? text.Substring(0, 80) : text;
    }

    static int Batch(TextWriter output)
    {
        var input = new StreamReader(Console.OpenStandardInput(), Encoding.ASCII);
        for (string line; (line = input.ReadLine()) != null;)
        {
            string[] fields = line.Split('\t');
            Func<string, string, string> action = null;
            if (fields.Length != 3 || !Actions.TryGetValue(fields[0], out action))
            {
                Console.Error.WriteLine("batch: not ACTION<tab>KEY<tab>TEXT: " + line);
                return 2;
            }
            string key = Encoding.UTF8.GetString(FromHex(fields[1]));
            string text = Encoding.UTF8.GetString(FromHex(fields[2]));
            try
            {
                output.WriteLine("ok\t" + ToHex(Encoding.UTF8.GetBytes(action(key, text))));
            }
            catch (RefusedException error)
            {
                output.WriteLine("refused\t" + error.Message);
            }
        }
        return 0;
    }

    static int Run(string[] args, TextWriter output)
    {
        if (args.Length == 0 || (args[0] == "check" && args.Length <= 2))
            return Check(args.Length == 2 ? args[1] : Path.Combine("tests", "data", "vectors.tsv"), output);
        if (args.Length == 1 && args[0] == "batch")
            return Batch(output);
        Func<string, string, string> action = null;
        if (args.Length != 3 || !Actions.TryGetValue(args[0], out action))
        {
            Console.Error.WriteLine(
                "usage: kestu-recipe.exe check [VECTORS] | batch | encrypt|reply|decrypt|encrypt-raw|decrypt-raw KEY TEXT");
            return 2;
        }
        try
        {
            output.WriteLine(action(args[1], args[2]));
        }
        catch (RefusedException error)
        {
            Console.Error.WriteLine(error.Message);
            return 4;
        }
        return 0;
    }

    public static int Main(string[] args)
    {
        using (var output = new StreamWriter(Console.OpenStandardOutput(), new UTF8Encoding(false)))
            return Run(args, output);
    }
}
