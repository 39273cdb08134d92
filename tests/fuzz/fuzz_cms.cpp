// libFuzzer target: CMS SignedData decoding and our own judgement of it (the certificates,
// the signed and unsigned attributes, timestamps, SpcIndirectDataContent), read only inside
// the bytes. The first byte picks a detached content or an Authenticode image.
#include <cstdint>
#include <string_view>

#include "fuzz/Entrada.h"
#include "platform/sistema/Cms.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    std::string_view b = fuzz::Bytes(dados, tamanho);
    if (b.empty()) return 0;
    const bool imagem = b.front() & 1;
    b.remove_prefix(1);
    cms::Mensagem m;
    if (!cms::Decodificar(b, m)) return 0;
    const plataforma::Digesto256 digesto = plataforma::Sha256::De(m.conteudo);
    cms::Alvo alvo;
    (imagem ? alvo.imagem : alvo.destacado) = &digesto;
    const cms::Julgamento j = cms::Julgar(m, alvo);
    // What the judgement points at lies inside the input.
    const auto dentro = [&b](std::string_view v) {
        return v.empty() || (v.data() >= b.data() && v.data() + v.size() <= b.data() + b.size());
    };
    ZVR_EXIGIR(dentro(j.certificado));
    for (std::string_view v : j.aninhadas) ZVR_EXIGIR(dentro(v));
    if (j.Aceito()) ZVR_EXIGIR(!j.certificado.empty() && m.assinantes.size() == 1);
    for (const cms::Certificado& c : m.certificados) {
        ZVR_EXIGIR(dentro(c.der));
        (void)cms::DentroDaValidade(c, 0);
    }
    for (const cms::Assinante& s : m.assinantes) {
        std::int64_t tempo = 0;
        std::string_view certificado;
        for (const cms::Atributo& a : s.naoAssinados)
            for (std::string_view v : a.valores)
                (void)cms::JulgarCarimbo(v, s.assinatura, tempo, certificado);
    }
    return 0;
}
