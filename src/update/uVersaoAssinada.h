// The signed lines of a version file, after the two the client always reads:
//   EXPIRA=2027-02-03T12:00:00Z       (line 3: until when the file may be believed)
//   SHA256=<64 hex digits>            (line 4: the installer's SHA-256)
//   ARQUIVO=quarvo.ver                (line 5: the version file's own name)
//   ...                               (further lines: signed, and ignored)
//   ASSINATURA=<base64 of a detached DER CMS SignedData, one line>
// The signed bytes are every byte before the first byte of the signature line, as served.
// Portable: the signature itself is judged by the platform (plataforma::JulgarCms).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/sistema/Sha256.h"

namespace uVersaoAssinada {

enum class Estado {
    SemAssinatura,  // no signature line: the file is read as two lines
    Assinado,       // lines 3 to 5 and the signature line as they must be (the signature still to be judged)
    Malformado,     // a signature line, with lines or a signature that are not as they must be
};

struct Leitura {
    Estado estado = Estado::SemAssinatura;
    std::string sMotivo;         // why it is malformed, in Portuguese
    std::string_view assinados;  // the signed bytes
    std::string der;             // the signature, decoded
    std::string sExpira;         // line 3's value, as written
    std::int64_t expira = 0;     // seconds since 1970, UTC
    plataforma::Digesto256 sha256{};
    std::string sArquivo;  // line 5's value
};

Leitura Ler(std::string_view bytes);

// "2027-02-03T12:00:00Z" exactly; false otherwise.
bool LerData(std::string_view s, std::int64_t& segundos);
// Standard base64 with its padding, nothing else in it; false otherwise.
bool DecodificarBase64(std::string_view s, std::string& bytes);
std::string CodificarBase64(std::string_view bytes);
// 64 hex digits (either case).
bool LerSha256(std::string_view s, plataforma::Digesto256& d);
std::string Hex(const plataforma::Digesto256& d);

}  // namespace uVersaoAssinada
