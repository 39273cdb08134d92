// The naming and version-file rules of the updater. Pure text work: no Windows,
// no files, no network, so the rules build and are tested on any platform.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace uRegras {

// A file name without its last three characters ("Quarvo.exe" -> "Quarvo.").
// Names of three characters or fewer give the empty text.
std::wstring Radical(std::wstring_view sNome);

// The version file's name: the lower-cased stem followed by "ver" ("quarvo.ver").
std::wstring NomeArquivoVersao(std::wstring_view sArquivo);

// The first two lines of a version file, still as the file's bytes. Lines end at LF
// or CR LF, a lone CR is dropped, a byte 26 (Ctrl-Z) ends the file, a missing line is
// empty, nothing is trimmed and no byte-order mark is looked for.
struct LinhasVersao {
    std::string sLinha1;
    std::string sLinha2;
};
LinhasVersao PrimeirasDuasLinhas(std::string_view bytes);

// Line 1 less its four-character label, lower-cased as a whole.
std::wstring LocalDownload(std::wstring_view sLinha1);

// Line 2 less its seven-character label, unchanged otherwise.
std::wstring TextoVersao(std::wstring_view sLinha2);

// Stem + version, every "." turned into "_", then ".exe", all lower-cased:
// ("Quarvo.", "2.5.1") -> "quarvo_2_5_1.exe".
std::wstring NomeInstalador(std::wstring_view sRadical, std::wstring_view sVersao);

// A location that names the fixed installer file ("update_qvo.exe" anywhere) is the
// URL itself; otherwise the installer lies in that folder: location + "/" + name.
std::wstring UrlInstalador(std::wstring_view sLocal, std::wstring_view sNomeInstalador);

// True when sNome is a plain file name: not empty, no path separators, drive colons,
// wildcards, quotes, redirection characters or control characters, and not "." or ".."
// (those name a folder, not a file in it).
bool NomeArquivoSimples(std::wstring_view sNome);

// Whether a file sNome fits in the folder sPasta (which ends in "\\"): the whole path within
// kMaiorCaminho characters and the name within kMaiorNome, as Windows' paths hold them.
inline constexpr std::size_t kMaiorCaminho = 259;  // MAX_PATH less the terminating NUL
inline constexpr std::size_t kMaiorNome = 255;     // one name of a path
bool CaminhoCabe(std::wstring_view sPasta, std::wstring_view sNome);

// Why the server's version cannot name a local installer, if it cannot: a name that is not
// a plain file name, a version over kMaiorVersao characters, or (ProgramaLongo) a version
// within that bound whose installer's path in sPasta does not fit: then the program's name
// of the settings (FILE), which makes the rest of the name, leaves it no room.
enum class VersaoRecusada { Nenhuma, Caracteres, LongaDemais, ProgramaLongo };
inline constexpr std::size_t kMaiorVersao = 64;
VersaoRecusada AvaliarVersao(std::wstring_view sVersao, std::wstring_view sNomeInstalador,
                             std::wstring_view sPasta);

// What the version file offers, read the client's way from its two decoded lines: the
// download location, the version text, the installer's name (from the stem sRadical) and
// the installer's URL.
struct OfertaVersao {
    std::wstring sLinha1;
    std::wstring sLinha2;
    std::wstring sLocal;
    std::wstring sVersao;
    std::wstring sNomeInstalador;
    std::wstring sUrlInstalador;
};
OfertaVersao LerOferta(std::wstring sLinha1, std::wstring sLinha2, std::wstring_view sRadical);

// The labels the publisher writes before the location and the version. The client skips
// four and seven characters without looking; a label of another length shifts the value.
// The name that makes a location the installer's URL itself.
inline constexpr std::wstring_view kInstaladorFixo = L"update_qvo.exe";
inline constexpr std::wstring_view kRotuloUrl = L"URL=";
inline constexpr std::wstring_view kRotuloVersao = L"VERSAO=";

// The characters of sNome that a plain file name cannot hold, each once, in order.
std::wstring CaracteresRecusados(std::wstring_view sNome);

// The TEMPO_LIMITE setting: a whole number of seconds from 1 to kMaiorTempoLimite, digits
// only; 0 when the text is anything else (the setting is then ignored).
inline constexpr std::uint32_t kMaiorTempoLimite = 3600;
std::uint32_t TempoLimite(std::wstring_view sValor);

// Whether the location is an http or https address (any case) with a host.
bool EnderecoHttp(std::wstring_view sUrl);

// Whether the download location (line 1 less its label, lower-cased) may be downloaded
// from: only http:// and https:// addresses. A file path, a drive, a share (whose server
// would be sent the user's network credentials) and the empty location are refused.
bool LocalDownloadPermitido(std::wstring_view sLocal);

// What an installer's version resource says, as read from its bytes.
struct VersaoDoInstalador {
    bool temFixa = false;        // the fixed file version is there
    std::uint16_t fixa[4] = {};  // its four parts
    bool temProduto = false;     // the ProductVersion text is there
    std::wstring sProduto;
    bool Existe() const { return temFixa || temProduto; }
};

// Whether the offered version is the installer's: the whole text equals the ProductVersion
// (ASCII case aside), or the whole text is a dotted number (an optional "v" before it) that,
// padded with zeros to four parts, equals the fixed file version. Anything else ("2.5.1 beta"
// against 2.5.1.0 included) disagrees. Only an installer without a version resource cannot
// be compared and passes (the log says so).
enum class ConcordanciaVersao { Concorda, Discorda, SemRecurso };
ConcordanciaVersao CompararVersaoInstalador(std::wstring_view sVersao, const VersaoDoInstalador& instalador);

// The resource's versions as one text for messages: "2.5.1.0 (ProductVersion \"2.5.1\")".
std::wstring DescreverVersaoInstalador(const VersaoDoInstalador& instalador);

// Server text made safe for one log line or one console line, unambiguously: every C0 and
// C1 control character (and DEL) becomes \xHH; the line and paragraph separators and the
// bidirectional controls (U+202A to U+202E, U+2066 to U+2069) become \uHHHH; and "\" becomes
// "\\" wherever it could be read as the start of one (before another "\", an escaped
// character, "x" and two hex digits, or "u" and four), so that no text can pass for an
// escape. Read back: "\\" is "\", "\xHH" and "\uHHHH" are escapes, any other "\" is itself
// (a path's "C:\ZVR\update.ini" stays as it is).
std::wstring EscaparControles(std::wstring_view sTexto);

// The name of the lock that lets one check at a time run on the computer, for the base
// folder sDiretorio: in the global namespace, so that every session of a terminal server
// sees it; the folder in capitals (Windows' paths ignore case, ASCII is enough for ours)
// and with "/" for "\", which a kernel object's name may not hold.
std::wstring NomeDaExclusao(std::wstring_view sDiretorio);

}  // namespace uRegras
