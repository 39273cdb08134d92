// The publisher's rules: what may be published so that every client reads it as meant, the
// version file as the publisher writes it, and the sentences that explain a refusal. Shared
// by "publicar" and the "verificar" doctor. Portable: no Windows here, tested natively.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace publicar {

// Whether the line starts with the label (ASCII case ignored). The client itself skips the
// label's length without looking.
bool TemRotulo(std::wstring_view sLinha, std::wstring_view sRotulo);

// The publisher's check of a version text: what the client refuses (uRegras::AvaliarVersao,
// for the client's updates folder sPastaCliente), and the slips the client takes but mangles:
// an empty text (no update offered), spaces at either end (they go into the installer's
// name) and letters beyond ASCII (read in each customer's own code page). ProgramaLongo: the
// program's name leaves the version no room in the installer's path.
enum class VersaoPublicavel { Aceita, Vazia, Espacos, Caracteres, LongaDemais, ProgramaLongo, ForaDoAscii };
VersaoPublicavel AvaliarVersaoPublicada(std::wstring_view sVersao, std::wstring_view sRadical,
                                        std::wstring_view sPastaCliente);

// The publisher's check of the public address of the installers' folder: http or https
// with a host; no spaces, control characters, letters beyond ASCII, query or fragment (the
// client appends "/" and the name); no upper case (the client lower-cases the address
// before using it); not the fixed installer's name (that form keeps no older installers).
enum class UrlPublicavel { Aceita, Esquema, Caracteres, Maiusculas, InstaladorFixo };
UrlPublicavel AvaliarUrlPublicada(std::wstring_view sUrl);

// The publisher's check of the program's name, which names both files (--programa, the
// client's FILE): the client takes the last three characters off whatever it is given, so
// only a plain "<name>.exe" gives the files a client asks for; spaces at either end are
// trimmed from FILE by the client but not from the publisher's name; letters beyond ASCII
// are read in each customer's own code page.
enum class ProgramaPublicavel { Aceito, Vazio, Espacos, Caracteres, SemExe, ForaDoAscii };
ProgramaPublicavel AvaliarProgramaPublicado(std::wstring_view sPrograma);

// The usual order of dotted version numbers: part by part, a part's leading digits by
// their value, then what follows them as text (ASCII case ignored; none sorts first), a
// missing part as "0". Negative, zero or positive as a is lower, the same or higher than b:
// "1.10" > "1.9", "1.0" == "1.0.0", "2.5.1b" > "2.5.1".
int CompararVersoes(std::wstring_view a, std::wstring_view b);

// The number of one-character insertions, deletions, replacements and swaps of two
// neighbours that turn a into b: how close a mistyped option is to a real one.
std::size_t DistanciaEdicao(std::wstring_view a, std::wstring_view b);

// Why a version or an address is refused, in a sentence for the publisher; empty when it is
// accepted.
std::wstring MotivoVersao(VersaoPublicavel v, std::wstring_view sVersao);
std::wstring MotivoUrl(UrlPublicavel u, std::wstring_view sUrl);
// Why a client could not use this program name (--programa, FILE), or the empty text.
std::wstring MotivoPrograma(std::wstring_view sPrograma);

// The version file as the publisher writes it: both labels, CR LF line ends. Its texts
// have passed the checks above, so they are ASCII.
std::string ConteudoArquivoVersao(std::wstring_view sUrl, std::wstring_view sVersao);

// The text in double quotes, as the tool's messages name a value.
std::wstring Aspas(std::wstring_view s);

}  // namespace publicar
