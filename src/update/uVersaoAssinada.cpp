// The signed lines of a version file, read strictly: they come from a server.
#include "update/uVersaoAssinada.h"

#include <vector>

#include "platform/sistema/Der.h"

namespace uVersaoAssinada {

namespace {

// The end-of-text mark of old DOS text files. A reader that honours it stops there and would see
// fewer lines than the signature covers, so Ler refuses it anywhere in a signed file.
constexpr char kCtrlZ = 26;
constexpr std::string_view kAssinatura = "ASSINATURA=";

// Gives 0 to 63, as 27 for 'b', and -1 for anything else. That includes '=', so padding out of its
// place fails like any foreign character.
int ValorBase64(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

int ValorHex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A line's text without its end (LF, or CR LF), and where the next one starts.
struct Linha {
    // A view into the caller's bytes, good only while they live. inicio and proxima are offsets in
    // those same bytes, so the signed part can be cut out exactly.
    std::string_view texto;
    std::size_t inicio = 0, proxima = 0;
};

// "a\r\nb" gives "a" (inicio 0, proxima 3) and "b" (inicio 3, proxima 4). A final line end adds no
// empty line after it, and empty input gives no lines.
std::vector<Linha> Linhas(std::string_view b) {
    std::vector<Linha> linhas;
    for (std::size_t i = 0; i < b.size();) {
        const std::size_t fim = b.find('\n', i);
        Linha l;
        l.inicio = i;
        l.proxima = fim == std::string_view::npos ? b.size() : fim + 1;
        l.texto = b.substr(i, (fim == std::string_view::npos ? b.size() : fim) - i);
        if (!l.texto.empty() && l.texto.back() == '\r') l.texto.remove_suffix(1);
        linhas.push_back(l);
        i = l.proxima;
    }
    return linhas;
}

// The label must match exactly, case included, and valor is left alone when it does not. A line
// shorter than the label is simply unequal, since substr stops at the end.
bool ComRotulo(std::string_view linha, std::string_view rotulo, std::string_view& valor) {
    if (linha.substr(0, rotulo.size()) != rotulo) return false;
    valor = linha.substr(rotulo.size());
    return true;
}

}  // namespace

// The length is tested first, which makes the fixed positions safe to index. Only the separators
// are checked here; the rest is left to der::Tempo, which gets "20250301123000Z" for
// "2025-03-01T12:30:00Z".
bool LerData(std::string_view s, std::int64_t& segundos) {
    // YYYY-MM-DDTHH:MM:SSZ, the same digits as a GeneralizedTime.
    if (s.size() != 20 || s[4] != '-' || s[7] != '-' || s[10] != 'T' || s[13] != ':' || s[16] != ':' ||
        s[19] != 'Z')
        return false;
    std::string g;
    for (std::size_t i = 0; i < 19; ++i)
        if (i != 4 && i != 7 && i != 10 && i != 13 && i != 16) g += s[i];
    g += 'Z';
    return der::Tempo(der::Valor{der::kGeneralizedTime, g, g}, segundos);
}

// Strict: no spaces or line breaks, and padding is required. Empty input succeeds with empty
// bytes, so Ler tests for that itself. On failure bytes may hold the groups decoded so far.
bool DecodificarBase64(std::string_view s, std::string& bytes) {
    bytes.clear();
    if (s.size() % 4 != 0) return false;
    for (std::size_t i = 0; i < s.size(); i += 4) {
        int v[4];
        int n = 4;
        for (int k = 0; k < 4; ++k) {
            const char c = s[i + k];
            // Padding counts only in the last two places of the last group. n then keeps how many
            // real characters the group has: 2 for "QQ==", which yields one byte, and 3 for
            // "TWE=", which yields two.
            if (c == '=' && i + 4 == s.size() && k >= 2) {
                v[k] = 0;
                if (n == 4) n = k;
                continue;
            }
            if (n != 4) return false;  // data after padding
            v[k] = ValorBase64(c);
            if (v[k] < 0) return false;
        }
        // Four values of six bits make 24 bits. "QQ==" gives 0x410000, the byte 'A' with nothing
        // left over; "QR==" gives 0x411000, whose low 16 bits are not zero, so it is refused.
        const std::uint32_t t = static_cast<std::uint32_t>(v[0] << 18 | v[1] << 12 | v[2] << 6 | v[3]);
        // The bits the padding leaves over must be zeros: one encoding for each value.
        if ((n == 2 && (t & 0xFFFF)) || (n == 3 && (t & 0xFF))) return false;
        bytes += static_cast<char>(t >> 16);
        if (n >= 3) bytes += static_cast<char>(t >> 8 & 0xFF);
        if (n == 4) bytes += static_cast<char>(t & 0xFF);
    }
    return true;
}

std::string CodificarBase64(std::string_view b) {
    static constexpr char kAlfabeto[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string s;
    for (std::size_t i = 0; i < b.size(); i += 3) {
        // Through unsigned char, because a byte above 127 in a signed char would spread its sign
        // over the higher bits.
        std::uint32_t t = static_cast<unsigned char>(b[i]) << 16;
        if (i + 1 < b.size()) t |= static_cast<unsigned char>(b[i + 1]) << 8;
        if (i + 2 < b.size()) t |= static_cast<unsigned char>(b[i + 2]);
        s += kAlfabeto[t >> 18 & 63];
        s += kAlfabeto[t >> 12 & 63];
        s += i + 1 < b.size() ? kAlfabeto[t >> 6 & 63] : '=';
        s += i + 2 < b.size() ? kAlfabeto[t & 63] : '=';
    }
    return s;
}

// Accepts both letter cases, while Hex writes lower case only. On failure d may already be partly
// overwritten.
bool LerSha256(std::string_view s, plataforma::Digesto256& d) {
    if (s.size() != 64) return false;
    for (std::size_t i = 0; i < 32; ++i) {
        const int a = ValorHex(s[2 * i]), b = ValorHex(s[2 * i + 1]);
        if (a < 0 || b < 0) return false;
        d[i] = static_cast<unsigned char>(a << 4 | b);
    }
    return true;
}

std::string Hex(const plataforma::Digesto256& d) {
    static constexpr char kDigitos[] = "0123456789abcdef";
    std::string s;
    for (unsigned char c : d) {
        s += kDigitos[c >> 4];
        s += kDigitos[c & 15];
    }
    return s;
}

Leitura Ler(std::string_view bytes) {
    Leitura r;
    const std::vector<Linha> linhas = Linhas(bytes);
    std::size_t iAssinatura = 0;
    // Starts at the third line, so index 0 can stand for not found. The first such line wins; a
    // second one is caught below as text after the signature.
    for (std::size_t i = 2; i < linhas.size() && iAssinatura == 0; ++i)
        if (linhas[i].texto.substr(0, kAssinatura.size()) == kAssinatura) iAssinatura = i;
    if (iAssinatura == 0) return r;  // as two lines; what follows them is not read

    const auto malformado = [&r](const char* sMotivo) {
        r.estado = Estado::Malformado;
        r.sMotivo = sMotivo;
        return r;
    };
    if (bytes.find(kCtrlZ) != std::string_view::npos) return malformado("o arquivo tem um byte 26 (Ctrl-Z)");
    // Indexes count from 0: the three labelled lines are 2, 3 and 4, so the signature comes at 5
    // or later. This also keeps the fixed indexes below in range. Further lines before the
    // signature are not read, but are signed.
    if (iAssinatura < 5)
        return malformado("faltam as linhas EXPIRA=, SHA256= e ARQUIVO= antes da assinatura");
    // Text after the signature line would not be covered by it. One line end closing that line is
    // accepted; an empty line more is not.
    if (linhas[iAssinatura].proxima != bytes.size())
        return malformado("há linhas depois da linha ASSINATURA=");
    std::string_view valor;
    if (!ComRotulo(linhas[2].texto, "EXPIRA=", valor) || !LerData(valor, r.expira))
        return malformado("a linha 3 não é EXPIRA=AAAA-MM-DDTHH:MM:SSZ");
    r.sExpira = valor;
    if (!ComRotulo(linhas[3].texto, "SHA256=", valor) || !LerSha256(valor, r.sha256))
        return malformado("a linha 4 não é SHA256= seguido de 64 dígitos hexadecimais");
    if (!ComRotulo(linhas[4].texto, "ARQUIVO=", valor) || valor.empty())
        return malformado("a linha 5 não é ARQUIVO= seguido do nome do arquivo");
    r.sArquivo = valor;
    if (!DecodificarBase64(linhas[iAssinatura].texto.substr(kAssinatura.size()), r.der) || r.der.empty())
        return malformado("a assinatura não está em base64");
    // The signed part is the raw bytes from the start up to the signature's label, the first two
    // lines and all line ends included. Changing CR LF to LF would therefore break the signature.
    r.assinados = bytes.substr(0, linhas[iAssinatura].inicio);
    r.estado = Estado::Assinado;
    return r;
}

}  // namespace uVersaoAssinada
