// A reader of DER (the distinguished encoding of ASN.1): tags, definite lengths, nested
// values, each one bounded by the value that holds it. Portable: it reads signatures that
// come from a server, so every length is checked before use and any other encoding (an
// indefinite length, a length longer than needed) is refused.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace der {

// Universal tags, and the context-specific ones of the structures we read.
enum : unsigned {
    kBooleano = 0x01,
    kInteiro = 0x02,
    kBitString = 0x03,
    kOctetos = 0x04,
    kNulo = 0x05,
    kOid = 0x06,
    kUtf8 = 0x0C,
    kSequencia = 0x30,
    kConjunto = 0x31,
    kUtcTime = 0x17,
    kGeneralizedTime = 0x18,
};
constexpr unsigned Contexto(unsigned n, bool construido = true) {
    return 0x80 | (construido ? 0x20 : 0) | n;
}

// One value: its tag, its content, and the whole of it (tag and length included).
struct Valor {
    unsigned tag = 0;
    std::string_view conteudo;
    std::string_view inteiro;
    bool Existe() const { return !inteiro.empty(); }
};

// The values one after another inside some bytes (a SEQUENCE's or SET's content).
class Leitor {
public:
    explicit Leitor(std::string_view bytes) : resto_(bytes) {}

    bool Fim() const { return resto_.empty(); }
    bool Falhou() const { return falhou_; }

    // The next value; one that is not well formed fails the reader (every later call too).
    Valor Proximo();
    // The next value only when it has this tag; otherwise nothing read.
    Valor Opcional(unsigned tag);
    // The next value, which must have this tag (else the reader fails).
    Valor Exigir(unsigned tag);

private:
    std::string_view resto_;
    bool falhou_ = false;
};

// The whole of bytes as exactly one value, nothing after it.
bool Unico(std::string_view bytes, Valor& valor);

// An OID's content in dotted form ("1.2.840.113549.1.7.2"); empty when malformed.
std::string Oid(std::string_view conteudo);

// A UTCTime or GeneralizedTime (Z, whole seconds, as DER writes them) as seconds since
// 1970-01-01 00:00 UTC; false when it is not one.
bool Tempo(const Valor& v, std::int64_t& segundos);

// The days since 1970-01-01 of a date of the proleptic Gregorian calendar.
std::int64_t DiasDesde1970(std::int64_t ano, unsigned mes, unsigned dia);

}  // namespace der
