// Reading the version file's copy.
#include "update/uArquivoVersao.h"

#include "platform/Arquivos.h"
#include "platform/Texto.h"

namespace uArquivoVersao {

// Splits the limited read into lines while they are still bytes and decodes just the first two,
// then leaves it to uRegras::LerOferta to judge them.
uRegras::OfertaVersao Ler(const std::wstring& sCaminho, std::wstring_view sRadical) {
    const uRegras::LinhasVersao linhas =
        uRegras::PrimeirasDuasLinhas(plataforma::LerBytes(sCaminho, kLimiteArquivoVersao));
    return uRegras::LerOferta(plataforma::DecodificarAnsi(linhas.sLinha1),
                              plataforma::DecodificarAnsi(linhas.sLinha2), sRadical);
}

}  // namespace uArquivoVersao
