// The downloaded installer's one check.
#include "update/uInstalador.h"

#include <windows.h>

#include "platform/sistema/Arquivos.h"
#include "platform/sistema/Erros.h"
#include "platform/sistema/Numeros.h"
#include "update/uRecursoVersao.h"
#include "update/uTextos.h"

using namespace plataforma;

namespace uInstalador {

uRegras::VersaoDoInstalador LerVersao(HANDLE hArquivo) {
    return uRecursoVersao::Ler([hArquivo](std::uint64_t offset, void* destino, std::size_t n) {
        return LerNaPosicao(hArquivo, offset, destino, n);
    });
}

std::wstring DescreverConcordancia(uRegras::ConcordanciaVersao c, const std::wstring& sVersao,
                                   const uRegras::VersaoDoInstalador& versao) {
    using uRegras::ConcordanciaVersao;
    switch (c) {
        case ConcordanciaVersao::Concorda:
            return uRegras::DescreverVersaoInstalador(versao) + L", confere com a oferecida " + sVersao;
        case ConcordanciaVersao::Discorda:
            return uRegras::DescreverVersaoInstalador(versao) + L", não confere com a oferecida " + sVersao;
        case ConcordanciaVersao::SemRecurso:
            return L"instalador sem recurso de versão; aceito sem comparar com a oferecida " + sVersao;
        case ConcordanciaVersao::SemNumero:
            return uRegras::DescreverVersaoInstalador(versao) + L"; a oferecida, " + sVersao +
                   L", não começa com um número: aceito sem comparar";
    }
    return {};
}

Conferencia Conferir(const std::wstring& sCaminho, HANDLE segurado, const std::wstring& sVersao) {
    Conferencia c;
    c.assinatura = VerificarAssinatura(sCaminho, segurado);
    c.sLogAssinatura = L"Assinatura do instalador: " + c.assinatura.Descrever();
    if (!c.assinatura.confiavel) {
        if (c.assinatura.cadeiaValida) {
            c.recusa = Recusa::OutroEditor;
            c.sErro = uTextos::EditorNaoAceito(uRegras::EscaparControles(
                c.assinatura.sNomeComum.empty() ? c.assinatura.sAssinante : c.assinatura.sNomeComum));
        } else {
            c.recusa = Recusa::SemAssinatura;
            c.sErro = uTextos::kSemAssinatura;
        }
        return c;
    }
    c.versao = LerVersao(segurado);
    c.concordancia = uRegras::CompararVersaoInstalador(sVersao, c.versao);
    c.sLogVersao = L"Versão do instalador: " + DescreverConcordancia(c.concordancia, sVersao, c.versao);
    if (c.concordancia == uRegras::ConcordanciaVersao::Discorda) {
        c.recusa = Recusa::OutraVersao;
        c.sErro = uTextos::VersaoDiferente(sVersao, uRegras::DescreverVersaoInstalador(c.versao));
        return c;
    }
    c.recusa = Recusa::Nenhuma;
    return c;
}

Conferencia ConferirDownload(ResultadoDownload& download, const std::wstring& sCaminho, const std::wstring& sVersao,
                             HandleArquivo& segurado) {
    // Held since its creation; from now on for reading only, so that the installer can read
    // itself once started, and still no one can change, move or delete it.
    try {
        segurado = SomenteLeitura(std::move(download.arquivo), sCaminho);
        const long long esperado = TamanhoEsperado(download.transferencia);
        const unsigned long long tamanho = TamanhoAberto(segurado.get(), sCaminho);
        if (esperado >= 0 && tamanho != static_cast<unsigned long long>(esperado)) {
            throw Falha(L"O instalador retido tem " + Decimal(tamanho) + L" bytes, não os " + Decimal(esperado) +
                        L" anunciados");
        }
    } catch (const Falha& falha) {
        segurado.reset();
        Conferencia c;
        c.sNaoRetido = falha.Mensagem();
        return c;
    }
    return Conferir(sCaminho, segurado.get(), sVersao);
}

bool Apagar(const std::wstring& sCaminho) {
    ApagarArquivo(sCaminho);
    return ::GetFileAttributesW(sCaminho.c_str()) == INVALID_FILE_ATTRIBUTES &&
           ::GetLastError() == ERROR_FILE_NOT_FOUND;
}

}  // namespace uInstalador
