// The downloaded installer's checks.
#include "update/uInstalador.h"

#include <windows.h>

#include "platform/Arquivos.h"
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
    }
    return {};
}

Conferencia Conferir(const std::wstring& sCaminho, const std::wstring& sVersao, HandleArquivo& segurado) {
    if (!segurado) segurado = AbrirSoParaLeitura(sCaminho);
    Conferencia c;
    c.assinatura = VerificarAssinatura(sCaminho, segurado.get());
    c.sLogAssinatura = L"Assinatura do instalador: " + c.assinatura.Descrever();
    if (!c.assinatura.confiavel) {
        c.sErro = c.assinatura.cadeiaValida ? uTextos::EditorNaoAceito(uRegras::EscaparControles(
                                                  c.assinatura.sNomeComum.empty() ? c.assinatura.sAssinante
                                                                                  : c.assinatura.sNomeComum))
                                            : uTextos::kSemAssinatura;
        return c;
    }
    c.versao = LerVersao(segurado.get());
    c.concordancia = uRegras::CompararVersaoInstalador(sVersao, c.versao);
    c.sLogVersao = L"Versão do instalador: " + DescreverConcordancia(c.concordancia, sVersao, c.versao);
    if (c.concordancia == uRegras::ConcordanciaVersao::Discorda) {
        c.sErro = uTextos::VersaoDiferente(sVersao, uRegras::DescreverVersaoInstalador(c.versao));
        return c;
    }
    c.aceito = true;
    return c;
}

bool Apagar(const std::wstring& sCaminho) {
    ApagarArquivo(sCaminho);
    return ::GetFileAttributesW(sCaminho.c_str()) == INVALID_FILE_ATTRIBUTES &&
           ::GetLastError() == ERROR_FILE_NOT_FOUND;
}

}  // namespace uInstalador
