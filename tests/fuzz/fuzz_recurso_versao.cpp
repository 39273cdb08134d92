// An installer's version resource, read from the downloaded file's bytes: the PE headers,
// the resource tree and VS_VERSIONINFO, every offset in them the server's.
#include "fuzz/Entrada.h"

#include <cstring>

#include "update/uRecursoVersao.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t n) {
    std::size_t lidos = 0;
    const uRegras::VersaoDoInstalador v =
        uRecursoVersao::Ler([&](std::uint64_t o, void* p, std::size_t tamanho) {
            if (o > n || tamanho > n - o) return false;
            if (tamanho > 0) std::memcpy(p, dados + o, tamanho);
            lidos += tamanho;
            return true;
        });
    // The resource is at most 64 KiB, and its text lies inside it.
    ZVR_EXIGIR(v.sProduto.size() <= 32 * 1024);
    if (!v.temProduto) ZVR_EXIGIR(v.sProduto.empty());
    ZVR_EXIGIR(v.Existe() == (v.temFixa || v.temProduto));
    // Each read is at most what the file holds once over: a few header reads and the resource.
    ZVR_EXIGIR(lidos <= 8 * (n + 1));
    (void)uRegras::DescreverVersaoInstalador(v);
    for (const wchar_t* sVersao : {L"2.5.1", L"2.5.1.0", L"1", L"2024.10 Beta"}) {
        const auto c = uRegras::CompararVersaoInstalador(sVersao, v);
        if (!v.Existe()) ZVR_EXIGIR(c == uRegras::ConcordanciaVersao::SemRecurso);
    }
    return 0;
}
