// The downloaded installer's checks.
#include "update/uInstalador.h"

#include <windows.h>

#include "platform/Arquivos.h"
#include "platform/Erros.h"
#include "update/uRecursoVersao.h"
#include "update/uTextos.h"

using namespace plataforma;

namespace uInstalador {

uTabelaCertificados::Tabela LerTabela(HANDLE hArquivo) {
    LARGE_INTEGER tamanho{};
    if (!::GetFileSizeEx(hArquivo, &tamanho)) LancarUltimoErro(L"ler o tamanho do instalador");
    return uTabelaCertificados::Ler(
        [hArquivo](std::uint64_t offset, void* destino, std::size_t n) {
            return LerNaPosicao(hArquivo, offset, destino, n);
        },
        static_cast<std::uint64_t>(tamanho.QuadPart));
}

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
        if (c.assinatura.revogacao == Revogacao::Revogado) {
            c.sErro = uTextos::kCertificadoRevogado;
            c.sRecusa = L"instalador de certificado revogado";
        } else if (c.assinatura.cadeiaValida) {
            c.sErro = uTextos::EditorNaoAceito(uRegras::EscaparControles(
                c.assinatura.sNomeComum.empty() ? c.assinatura.sAssinante : c.assinatura.sNomeComum));
            c.sRecusa = L"instalador de outro editor";
        } else {
            c.sErro = uTextos::kSemAssinatura;
            c.sRecusa = L"instalador sem assinatura confiável";
        }
        return c;
    }
    c.tabela = LerTabela(segurado.get());
    c.sLogTabela = L"Tabela de certificados do instalador: " + uTabelaCertificados::Descrever(c.tabela);
    if (c.tabela.estado != uTabelaCertificados::Estado::Conforme) {
        c.sErro = uTextos::kBytesForaDaAssinatura;
        c.sRecusa = L"instalador com bytes fora da assinatura";
        return c;
    }
    c.versao = LerVersao(segurado.get());
    c.concordancia = uRegras::CompararVersaoInstalador(sVersao, c.versao);
    c.sLogVersao = L"Versão do instalador: " + DescreverConcordancia(c.concordancia, sVersao, c.versao);
    if (c.concordancia == uRegras::ConcordanciaVersao::Discorda) {
        c.sErro = uTextos::VersaoDiferente(sVersao, uRegras::DescreverVersaoInstalador(c.versao));
        c.sRecusa = L"instalador de outra versão";
        return c;
    }
    c.aceito = true;
    return c;
}

std::vector<std::wstring> Conferencia::LinhasDoLog() const {
    std::vector<std::wstring> linhas;
    for (const std::wstring* s : {&sLogAssinatura, &sLogTabela, &sLogVersao})
        if (!s->empty()) linhas.push_back(*s);
    return linhas;
}

bool Apagar(const std::wstring& sCaminho) {
    ApagarArquivo(sCaminho);
    return ::GetFileAttributesW(sCaminho.c_str()) == INVALID_FILE_ATTRIBUTES &&
           ::GetLastError() == ERROR_FILE_NOT_FOUND;
}

}  // namespace uInstalador
