// Unit tests of the signed lines of a version file: which bytes are signed, the labels in
// their order, the expiry, the hash, the base64 of the signature, and what makes a file
// with a signature line malformed.
#include "update/uVersaoAssinada.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using EstadoVersao = uVersaoAssinada::Estado;

// These two lines come first in nearly every case, so the lines of kTres are numbers 3 to 5 of the
// file, the numbers the malformed cases look for.
const std::string kDuas = "URL=https://atualizacao.example.com.br/quarvo\r\nVERSAO=2.5.1\r\n";
// 64 hex digits for 32 bytes. The second half repeats the first in capitals, so one value covers
// both letter cases.
const std::string kHash = "00112233445566778899aabbccddeeff00112233445566778899AABBCCDDEEFF";
// Each line carries its own CR LF, so a signature line can be appended directly.
const std::string kTres = "EXPIRA=2027-02-03T12:00:00Z\r\nSHA256=" + kHash + "\r\nARQUIVO=quarvo.ver\r\n";
// No line end here: the cases add CR LF, LF or nothing after it.
const std::string kAssinatura = "ASSINATURA=MAMCAQE=";  // 30 03 02 01 01

struct CasoLinhas {
    // Becomes the gtest case name, so it must be unique within the suite and hold only letters,
    // digits or underscores.
    const char* id;
    std::string arquivo;
    EstadoVersao estado;
    std::string sMotivo;  // part of it, when malformed
};

class Linhas : public ::testing::TestWithParam<CasoLinhas> {};

TEST_P(Linhas, LidasComoDevem) {
    const CasoLinhas& c = GetParam();
    const uVersaoAssinada::Leitura l = uVersaoAssinada::Ler(c.arquivo);
    EXPECT_EQ(l.estado, c.estado) << l.sMotivo;
    // An empty sMotivo is found at position 0 in any text, so cases that are not malformed pass
    // here whatever the reason says.
    EXPECT_NE(l.sMotivo.find(c.sMotivo), std::string::npos) << l.sMotivo;
    // The fields below are compared only for a signed file. The test looks at the state read, not
    // the one expected; a mismatch has already failed above.
    if (l.estado != EstadoVersao::Assinado) return;
    // Every byte before the signature line, line ends as served.
    EXPECT_EQ(std::string(l.assinados), c.arquivo.substr(0, c.arquivo.find(kAssinatura)));
    // A DER SEQUENCE of 3 bytes holding the INTEGER 1: enough to check the decoding, not a real
    // signature.
    EXPECT_EQ(l.der, std::string("\x30\x03\x02\x01\x01", 5));
    EXPECT_EQ(l.sExpira, "2027-02-03T12:00:00Z");
    // The same instant as sExpira, in seconds since 1970 UTC.
    EXPECT_EQ(l.expira, 1801656000);
    // Lower case throughout although kHash mixes cases: Hex writes the bytes, not the digits as
    // they were read.
    EXPECT_EQ(uVersaoAssinada::Hex(l.sha256),
              "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff");
    EXPECT_EQ(l.sArquivo, "quarvo.ver");
}

// Changes the first match only: replacing "00112233" in kTres spoils the start of the hash and
// leaves its repeat in the second half alone. The text de must occur, or replace throws
// std::out_of_range.
std::string Trocar(std::string s, const std::string& de, const std::string& para) {
    return s.replace(s.find(de), de.size(), para);
}

INSTANTIATE_TEST_SUITE_P(
    , Linhas,
    ::testing::Values(
        CasoLinhas{"SoDuasLinhas", kDuas, EstadoVersao::SemAssinatura, ""},
        CasoLinhas{"LinhasSemAssinatura", kDuas + kTres, EstadoVersao::SemAssinatura, ""},
        CasoLinhas{"Assinado", kDuas + kTres + kAssinatura + "\r\n", EstadoVersao::Assinado, ""},
        CasoLinhas{"AssinadoSoLf",
                   "URL=x\nVERSAO=1\nEXPIRA=2027-02-03T12:00:00Z\nSHA256=" + kHash +
                       "\nARQUIVO=quarvo.ver\n" + kAssinatura + "\n",
                   EstadoVersao::Assinado, ""},
        CasoLinhas{"SemFimDeLinhaNoFim", kDuas + kTres + kAssinatura, EstadoVersao::Assinado, ""},
        CasoLinhas{"LinhasAMaisAssinadasEIgnoradas", kDuas + kTres + "FUTURO=1\r\n" + kAssinatura,
                   EstadoVersao::Assinado, ""},
        CasoLinhas{"AlgoDepoisDaAssinatura", kDuas + kTres + kAssinatura + "\r\nX", EstadoVersao::Malformado,
                   "depois da linha ASSINATURA="},
        CasoLinhas{"DuasAssinaturas", kDuas + kTres + kAssinatura + "\r\n" + kAssinatura,
                   EstadoVersao::Malformado, "depois da linha ASSINATURA="},
        CasoLinhas{"CtrlZ", kDuas + kTres + "\x1a\r\n" + kAssinatura, EstadoVersao::Malformado, "byte 26"},
        CasoLinhas{"SemAsTresLinhas", kDuas + kAssinatura, EstadoVersao::Malformado, "faltam as linhas"},
        CasoLinhas{
            "ForaDeOrdem",
            kDuas + "SHA256=" + kHash + "\r\nEXPIRA=2027-02-03T12:00:00Z\r\nARQUIVO=q\r\n" + kAssinatura,
            EstadoVersao::Malformado, "linha 3"},
        CasoLinhas{"RotuloMinusculo", kDuas + Trocar(kTres, "EXPIRA=", "expira=") + kAssinatura,
                   EstadoVersao::Malformado, "linha 3"},
        CasoLinhas{"DataSemZ", kDuas + Trocar(kTres, "12:00:00Z", "12:00:00") + kAssinatura,
                   EstadoVersao::Malformado, "linha 3"},
        CasoLinhas{"DataImpossivel", kDuas + Trocar(kTres, "02-03", "02-30") + kAssinatura,
                   EstadoVersao::Malformado, "linha 3"},
        CasoLinhas{"HashCurto", kDuas + Trocar(kTres, kHash, kHash.substr(1)) + kAssinatura,
                   EstadoVersao::Malformado, "linha 4"},
        CasoLinhas{"HashNaoHex", kDuas + Trocar(kTres, "00112233", "0011223g") + kAssinatura,
                   EstadoVersao::Malformado, "linha 4"},
        CasoLinhas{"ArquivoVazio", kDuas + Trocar(kTres, "quarvo.ver", "") + kAssinatura,
                   EstadoVersao::Malformado, "linha 5"},
        CasoLinhas{"Base64Invalido", kDuas + kTres + "ASSINATURA=MAMC AQE=", EstadoVersao::Malformado,
                   "base64"},
        CasoLinhas{"Base64Vazio", kDuas + kTres + "ASSINATURA=", EstadoVersao::Malformado, "base64"}),
    [](const auto& info) { return std::string(info.param.id); });

struct CasoBase64 {
    const char* id;
    const char* texto;
    bool valido;
    // Compared only when valido is true; the rejected cases leave it empty.
    std::string bytes;
};

class Base64 : public ::testing::TestWithParam<CasoBase64> {};

TEST_P(Base64, SoAForma) {
    const CasoBase64& c = GetParam();
    std::string b;
    EXPECT_EQ(uVersaoAssinada::DecodificarBase64(c.texto, b), c.valido);
    if (!c.valido) return;
    EXPECT_EQ(b, c.bytes);
    // Encoding must give back the very same text, which works because only one spelling of each
    // byte string is accepted.
    EXPECT_EQ(uVersaoAssinada::CodificarBase64(b), c.texto);
}

// "TQ==" is M: T is 010011 and Q is 010000, so the four bits left after the byte are zero. In
// "TR==" R is 010001 and a leftover bit is set, so it is refused. "+/+/" uses the last two values
// of the alphabet, 62 and 63. The empty text is valid here, while an empty ASSINATURA= line is
// malformed in the cases above.
INSTANTIATE_TEST_SUITE_P(
    , Base64,
    ::testing::Values(CasoBase64{"Vazio", "", true, ""}, CasoBase64{"Um", "TQ==", true, "M"},
                      CasoBase64{"Dois", "TWE=", true, "Ma"}, CasoBase64{"Tres", "TWFu", true, "Man"},
                      CasoBase64{"Todos", "+/+/", true, "\xfb\xff\xbf"},
                      CasoBase64{"SemEnchimento", "TQ", false, ""},
                      CasoBase64{"BitsSobrando", "TR==", false, ""},
                      CasoBase64{"EnchimentoNoMeio", "TQ==TWFu", false, ""},
                      CasoBase64{"Espaco", "TW Fu", false, ""}, CasoBase64{"UrlSeguro", "TW-_", false, ""},
                      CasoBase64{"TresIguais", "T===", false, ""}),
    [](const auto& info) { return std::string(info.param.id); });

}  // namespace
