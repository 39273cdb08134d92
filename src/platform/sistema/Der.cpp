// DER, read strictly: what a signature holds must have one encoding only.
#include "platform/sistema/Der.h"

namespace der {

// Reads DER one value at a time and turns the contents of OIDs and times into dotted text and
// seconds. A Leitor walks over bytes it does not own: Proximo takes the value at the front and
// shortens resto_ by its whole length, and Opcional, Exigir and Unico are built on it. The views
// returned point into the caller's bytes, which must outlive them. Nothing clears falhou_ once
// set, so a caller may read several values and ask Falhou once at the end.
Valor Leitor::Proximo() {
    Valor v;
    if (falhou_ || resto_.size() < 2) {
        falhou_ = true;
        return v;
    }
    const auto byte = [this](std::size_t i) { return static_cast<unsigned char>(resto_[i]); };
    v.tag = byte(0);
    if ((v.tag & 0x1F) == 0x1F) {  // high tag numbers: none of ours
        falhou_ = true;
        return v;
    }
    std::size_t cabecalho = 2;
    std::uint64_t tamanho = byte(1);
    if (tamanho >= 0x80) {
        const unsigned n = static_cast<unsigned>(tamanho & 0x7F);
        // No indefinite length, at most four bytes, none of them a leading zero, and the
        // long form only where the short one cannot say it.
        if (n == 0 || n > 4 || resto_.size() < 2 + n || byte(2) == 0) {
            falhou_ = true;
            return v;
        }
        // Most significant byte first: 82 01 2C gives n = 2, tamanho = 300 and a cabecalho of 4.
        // 81 7F is refused below, since 127 fits the short form.
        tamanho = 0;
        for (unsigned k = 0; k < n; ++k) tamanho = tamanho << 8 | byte(2 + k);
        if (tamanho < 0x80) {
            falhou_ = true;
            return v;
        }
        cabecalho += n;
    }
    // resto_ holds at least cabecalho bytes by now, so the subtraction cannot wrap.
    if (tamanho > resto_.size() - cabecalho) {
        falhou_ = true;
        return v;
    }
    v.conteudo = resto_.substr(cabecalho, static_cast<std::size_t>(tamanho));
    v.inteiro = resto_.substr(0, cabecalho + static_cast<std::size_t>(tamanho));
    resto_.remove_prefix(v.inteiro.size());
    return v;
}

// An absent value is no error, but one with the right tag and a bad length still fails the reader.
Valor Leitor::Opcional(unsigned tag) {
    if (falhou_ || resto_.empty() || static_cast<unsigned char>(resto_[0]) != tag) return {};
    return Proximo();
}

// When the tag matches but the length is bad, the result keeps its tag with empty views, so test
// Falhou or Existe, not the tag.
Valor Leitor::Exigir(unsigned tag) {
    Valor v = Proximo();
    if (v.tag != tag) {
        falhou_ = true;
        return {};
    }
    return v;
}

bool Unico(std::string_view bytes, Valor& valor) {
    Leitor l(bytes);
    valor = l.Proximo();
    return !l.Falhou() && l.Fim();
}

std::string Oid(std::string_view c) {
    // A last byte with its high bit set would leave a number unfinished.
    if (c.empty() || static_cast<unsigned char>(c.back()) & 0x80) return {};
    std::string s;
    std::uint64_t n = 0;
    bool primeiro = true, inicioDoArco = true;
    for (const char ch : c) {
        const auto b = static_cast<unsigned char>(ch);
        if (inicioDoArco && b == 0x80) return {};  // a leading zero group
        if (n > (UINT64_MAX >> 7)) return {};
        n = n << 7 | (b & 0x7F);
        inicioDoArco = !(b & 0x80);
        if (b & 0x80) continue;
        if (primeiro) {
            // The first number packs two arcs as 40 * a + b: 0x2A is 42 and gives "1.2". Only
            // under 2 may b pass 39, so 85 gives "2.5".
            const std::uint64_t a = n < 40 ? 0 : n < 80 ? 1 : 2;
            s = std::to_string(a);
            s += '.';
            s += std::to_string(n - 40 * a);
            primeiro = false;
        } else {
            s += '.';
            s += std::to_string(n);
        }
        n = 0;
    }
    return s;
}

std::int64_t DiasDesde1970(std::int64_t ano, unsigned mes, unsigned dia) {
    // Days from civil (H. Hinnant's algorithm).
    ano -= mes <= 2;
    const std::int64_t era = (ano >= 0 ? ano : ano - 399) / 400;
    const std::int64_t anoDaEra = ano - era * 400;
    // Years run from March here, so a leap day falls last. For mes above 2 the -3 wraps as
    // unsigned and the sum still comes out right.
    const std::int64_t diaDoAno = (153 * (mes + (mes > 2 ? -3 : 9)) + 2) / 5 + dia - 1;
    const std::int64_t diaDaEra = anoDaEra * 365 + anoDaEra / 4 - anoDaEra / 100 + diaDoAno;
    // 1970-01-01 becomes year 1969, era 4, day 135080 of it: 584388 + 135080 - 719468 = 0.
    return era * 146097 + diaDaEra - 719468;
}

bool Tempo(const Valor& v, std::int64_t& segundos) {
    std::string_view s = v.conteudo;
    std::size_t digitosAno;
    // A GeneralizedTime may carry a fraction of a second (a timestamp's does): dropped.
    if (v.tag == kGeneralizedTime && s.size() > 16 && s[14] == '.') {
        for (std::size_t i = 15; i + 1 < s.size(); ++i)
            if (s[i] < '0' || s[i] > '9') return false;
        if (s.back() != 'Z') return false;
        const std::string inteiro = std::string(s.substr(0, 14)) + "Z";
        // sem only views the local string, which lives until the call returns; at 15 characters it
        // cannot come back into this branch.
        const Valor sem{kGeneralizedTime, inteiro, v.inteiro};
        return Tempo(sem, segundos);
    }
    if (v.tag == kUtcTime && s.size() == 13) {
        digitosAno = 2;
    } else if (v.tag == kGeneralizedTime && s.size() == 15) {
        digitosAno = 4;
    } else {
        return false;
    }
    if (s.back() != 'Z') return false;
    for (std::size_t i = 0; i + 1 < s.size(); ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    const auto num = [&s](std::size_t i, std::size_t n) {
        unsigned r = 0;
        for (std::size_t k = 0; k < n; ++k) r = r * 10 + static_cast<unsigned>(s[i + k] - '0');
        return r;
    };
    std::int64_t ano = num(0, digitosAno);
    if (digitosAno == 2) ano += ano < 50 ? 2000 : 1900;  // RFC 5280: 50 to 99 are 19xx
    const std::size_t i = digitosAno;
    const unsigned mes = num(i, 2), dia = num(i + 2, 2), hora = num(i + 4, 2), minuto = num(i + 6, 2),
                   segundo = num(i + 8, 2);
    static constexpr unsigned kDias[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month is checked before it indexes kDias, where February has 29 days until the leap year
    // test below.
    if (mes < 1 || mes > 12 || dia < 1 || dia > kDias[mes - 1] || hora > 23 || minuto > 59 || segundo > 59)
        return false;
    const bool bissexto = (ano % 4 == 0 && ano % 100 != 0) || ano % 400 == 0;
    if (mes == 2 && dia == 29 && !bissexto) return false;
    segundos = DiasDesde1970(ano, mes, dia) * 86400 + hora * 3600 + minuto * 60 + segundo;
    return true;
}

}  // namespace der
