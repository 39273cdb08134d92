// libFuzzer target: the signed lines of a version file and the base64 of its signature, read
// only inside the bytes; what is signed is always a prefix of them.
#include <cstdint>

#include "fuzz/Entrada.h"
#include "update/uVersaoAssinada.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    const std::string_view b = fuzz::Bytes(dados, tamanho);
    const uVersaoAssinada::Leitura l = uVersaoAssinada::Ler(b);
    if (l.estado == uVersaoAssinada::Estado::Assinado) {
        ZVR_EXIGIR(l.assinados.data() == b.data() && l.assinados.size() < b.size());
        ZVR_EXIGIR(!l.der.empty() && !l.sArquivo.empty());
        // Base64 has one form: what was decoded encodes back to the same text.
        const std::string sTexto = uVersaoAssinada::CodificarBase64(l.der);
        ZVR_EXIGIR(b.substr(l.assinados.size(), 11) == "ASSINATURA=");
        ZVR_EXIGIR(b.substr(l.assinados.size() + 11, sTexto.size()) == sTexto);
    }
    std::string bytes;
    if (uVersaoAssinada::DecodificarBase64(b, bytes))
        ZVR_EXIGIR(uVersaoAssinada::CodificarBase64(bytes) == b);
    std::int64_t t = 0;
    (void)uVersaoAssinada::LerData(b, t);
    return 0;
}
