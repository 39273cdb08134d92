// ZVRPublicar: the publisher's console tool. "publicar" puts a signed installer and its
// version file into a server folder; "verificar" checks a live server as a client sees it.
#include <windows.h>

#include <string>
#include <vector>

#include "platform/Handle.h"
#include "platform/Erros.h"
#include "publicar/Console.h"
#include "publicar/Diagnostico.h"
#include "publicar/Publicacao.h"

using namespace plataforma;

namespace {

constexpr int kSucesso = 0;
constexpr int kProblema = 1;
constexpr int kUsoErrado = 2;

const wchar_t kAjuda[] =
    L"ZVRPublicar: publica uma versão do Quarvo e confere o servidor de atualização.\n"
    L"\n"
    L"Uso:\n"
    L"  ZVRPublicar publicar <instalador.exe> --versao <texto> --pasta <pasta do servidor>\n"
    L"                       --url <endereço público da pasta> [--programa Quarvo.exe]\n"
    L"                       [--substituir] [--simular]\n"
    L"  ZVRPublicar verificar [<update.ini> | --host <HOST> [--programa Quarvo.exe]] [--json]\n"
    L"  ZVRPublicar --help\n"
    L"\n"
    L"publicar\n"
    L"  Confere a assinatura digital do instalador como o cliente a confere, a versão e o\n"
    L"  endereço; copia o instalador para a pasta com o nome que o cliente pede\n"
    L"  (quarvo_2_5_1.exe para a versão 2.5.1) e só depois grava o arquivo de versão\n"
    L"  (quarvo.ver) com as linhas URL= e VERSAO=. As duas gravações são atômicas.\n"
    L"  Instaladores antigos ficam na pasta. Depois copie a pasta para o servidor web, no\n"
    L"  endereço dado em --url (instalador antes do arquivo de versão).\n"
    L"  --programa     o programa atualizado (padrão Quarvo.exe); dá nome aos arquivos\n"
    L"  --substituir   aceita trocar um instalador da mesma versão com outro conteúdo\n"
    L"  --simular      mostra o que seria gravado e não grava nada\n"
    L"\n"
    L"verificar\n"
    L"  Faz o que o cliente faria, passo a passo e sem janela: lê as configurações\n"
    L"  (o arquivo dado, ou C:\\ZVR\\update.ini, ou C:\\ZVR\\config.ini), baixa o arquivo de\n"
    L"  versão, confere suas linhas, baixa o instalador numa pasta temporária (apagada no\n"
    L"  fim) e confere sua assinatura. Uma linha por passo, com ✓ ou ✗ e o motivo.\n"
    L"  --host         o endereço da pasta do servidor, como o HOST do update.ini\n"
    L"  --json         o mesmo relatório como um objeto JSON\n"
    L"\n"
    L"Código de saída: 0 sucesso; 1 recusado, falhou ou um passo com ✗; 2 uso errado.";

bool Ajuda(const std::wstring& s) {
    return s == L"--help" || s == L"-h" || s == L"/?" || s == L"ajuda" || s == L"--ajuda";
}

int UsoErrado(const std::wstring& sMotivo) {
    publicar::EscreverErro(L"ZVRPublicar: " + sMotivo);
    publicar::EscreverErro(L"Veja: ZVRPublicar --help");
    return kUsoErrado;
}

// The value of an option that takes one: the next argument.
bool Valor(const std::vector<std::wstring>& args, size_t& i, std::wstring& sValor, std::wstring& sErro) {
    if (i + 1 >= args.size()) {
        sErro = args[i] + L" precisa de um valor";
        return false;
    }
    sValor = args[++i];
    return true;
}

int ComandoPublicar(const std::vector<std::wstring>& args) {
    publicar::OpcoesPublicacao o;
    bool temVersao = false, temPasta = false, temUrl = false;
    std::wstring sErro;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::wstring& a = args[i];
        bool ok = true;
        if (a == L"--versao") {
            ok = Valor(args, i, o.sVersao, sErro);
            temVersao = true;
        } else if (a == L"--pasta") {
            ok = Valor(args, i, o.sPasta, sErro);
            temPasta = true;
        } else if (a == L"--url") {
            ok = Valor(args, i, o.sUrl, sErro);
            temUrl = true;
        } else if (a == L"--programa") {
            ok = Valor(args, i, o.sPrograma, sErro);
        } else if (a == L"--substituir") {
            o.substituir = true;
        } else if (a == L"--simular") {
            o.simular = true;
        } else if (a.rfind(L"--", 0) == 0) {
            return UsoErrado(L"opção desconhecida: " + a);
        } else if (o.sInstalador.empty()) {
            o.sInstalador = a;
        } else {
            return UsoErrado(L"argumento a mais: " + a);
        }
        if (!ok) return UsoErrado(sErro);
    }
    if (o.sInstalador.empty()) return UsoErrado(L"falta o instalador");
    if (!temVersao) return UsoErrado(L"falta --versao");
    if (!temPasta) return UsoErrado(L"falta --pasta");
    if (!temUrl) return UsoErrado(L"falta --url");
    return publicar::Publicar(o);
}

int ComandoVerificar(const std::vector<std::wstring>& args) {
    publicar::OpcoesDiagnostico o;
    bool temPrograma = false;
    std::wstring sErro;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::wstring& a = args[i];
        bool ok = true;
        if (a == L"--host") {
            ok = Valor(args, i, o.sHost, sErro);
            if (ok && o.sHost.empty()) return UsoErrado(L"--host vazio");
        } else if (a == L"--programa") {
            ok = Valor(args, i, o.sPrograma, sErro);
            temPrograma = true;
        } else if (a == L"--json") {
            o.json = true;
        } else if (a.rfind(L"--", 0) == 0) {
            return UsoErrado(L"opção desconhecida: " + a);
        } else if (o.sIni.empty()) {
            o.sIni = a;
        } else {
            return UsoErrado(L"argumento a mais: " + a);
        }
        if (!ok) return UsoErrado(sErro);
    }
    if (!o.sIni.empty() && !o.sHost.empty())
        return UsoErrado(L"use um arquivo de configuração ou --host, não os dois");
    if (temPrograma && o.sHost.empty())
        return UsoErrado(L"--programa vale com --host; no arquivo, é a chave FILE");
    return publicar::Diagnosticar(o);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::vector<std::wstring> args(argv + 1, argv + argc);
    if (args.empty() || Ajuda(args[0]) || (args.size() >= 2 && Ajuda(args[1]))) {
        publicar::Escrever(kAjuda);
        return args.empty() ? kUsoErrado : kSucesso;
    }
    try {
        // COM for the transfers and the signature check; no windows here.
        const ComEscopo com;
        VerificarHr(com.Resultado(), L"iniciar o COM");
        if (args[0] == L"publicar") return ComandoPublicar(args);
        if (args[0] == L"verificar") return ComandoVerificar(args);
        return UsoErrado(L"comando desconhecido: " + args[0]);
    } catch (...) {
        publicar::EscreverPasso(false, L"Erro", MensagemDaExcecaoAtual());
        return kProblema;
    }
}
