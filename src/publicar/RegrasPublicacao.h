// The publisher's rules: what may be published so that every client reads it as meant, the
// version file as the publisher writes it, and the sentences that explain a refusal. Shared
// by "publicar" and the "verificar" doctor. Portable: no Windows here, tested natively.
#pragma once

#include <string>
#include <string_view>

namespace publicar {

// Whether the line starts with the label (ASCII case ignored). The client itself skips the
// label's length without looking.
bool TemRotulo(std::wstring_view sLinha, std::wstring_view sRotulo);

// The publisher's check of a version text: what the client refuses (uRegras::AvaliarVersao,
// for the client's updates folder sPastaCliente), and the slips the client takes but mangles:
// an empty text (no update offered), spaces at either end (they go into the installer's
// name) and letters beyond ASCII (read in each customer's own code page).
enum class VersaoPublicavel { Aceita, Vazia, Espacos, Caracteres, LongaDemais, ForaDoAscii };
VersaoPublicavel AvaliarVersaoPublicada(std::wstring_view sVersao, std::wstring_view sRadical,
                                        std::wstring_view sPastaCliente);

// The publisher's check of the public address of the installers' folder: http or https
// with a host; no spaces, control characters, letters beyond ASCII, query or fragment (the
// client appends "/" and the name); no upper case (the client lower-cases the address
// before using it); not the fixed installer's name (that form keeps no older installers).
enum class UrlPublicavel { Aceita, Esquema, Caracteres, Maiusculas, InstaladorFixo };
UrlPublicavel AvaliarUrlPublicada(std::wstring_view sUrl);

// Why a version or an address is refused, in a sentence for the publisher; empty when it is
// accepted.
std::wstring MotivoVersao(VersaoPublicavel v, std::wstring_view sVersao);
std::wstring MotivoUrl(UrlPublicavel u, std::wstring_view sUrl);

// The version file as the publisher writes it: both labels, CR LF line ends. Its texts
// have passed the checks above, so they are ASCII.
std::string ConteudoArquivoVersao(std::wstring_view sUrl, std::wstring_view sVersao);

// The text in double quotes, as the tool's messages name a value.
std::wstring Aspas(std::wstring_view s);

}  // namespace publicar
