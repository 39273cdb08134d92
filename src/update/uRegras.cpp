#include "update/uRegras.h"

#include <cstddef>

#include "common/Ascii.h"

namespace uRegras {

namespace {

// A location that already names this fixed installer is the download URL itself.
constexpr std::wstring_view kInstaladorFixo = L"update_qvo.exe";

constexpr char kCtrlZ = 26;

// Drops the first n characters; shorter texts give the empty text.
std::wstring SemInicio(std::wstring_view sTexto, std::size_t n)
{
    if (sTexto.size() <= n)
        return {};
    return std::wstring(sTexto.substr(n));
}

}  // namespace

std::wstring Radical(std::wstring_view sNome)
{
    if (sNome.size() <= 3)
        return {};
    return std::wstring(sNome.substr(0, sNome.size() - 3));
}

std::wstring NomeArquivoVersao(std::wstring_view sArquivo)
{
    return ascii::Minusculas(Radical(sArquivo)) + L"ver";
}

LinhasVersao PrimeirasDuasLinhas(std::string_view bytes)
{
    // Ctrl-Z is the old DOS end-of-file mark: nothing after it is text.
    if (const auto fim = bytes.find(kCtrlZ); fim != std::string_view::npos)
        bytes = bytes.substr(0, fim);

    LinhasVersao linhas;
    std::string* linha = &linhas.sLinha1;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\n') {
            if (linha == &linhas.sLinha2)
                break;
            linha = &linhas.sLinha2;
        } else if (c != '\r') {
            // A CR only matters as part of CR LF; alone it is simply left out.
            linha->push_back(c);
        }
    }
    return linhas;
}

std::wstring LocalDownload(std::wstring_view sLinha1)
{
    return ascii::Minusculas(SemInicio(sLinha1, 4));
}

std::wstring TextoVersao(std::wstring_view sLinha2)
{
    return SemInicio(sLinha2, 7);
}

std::wstring NomeInstalador(std::wstring_view sRadical, std::wstring_view sVersao)
{
    std::wstring s(sRadical);
    s += sVersao;
    for (wchar_t& c : s)
        if (c == L'.')
            c = L'_';
    s += L".exe";
    return ascii::Minusculas(s);
}

std::wstring UrlInstalador(std::wstring_view sLocal, std::wstring_view sNomeInstalador)
{
    if (sLocal.find(kInstaladorFixo) != std::wstring_view::npos)
        return std::wstring(sLocal);
    std::wstring s(sLocal);
    s += L'/';
    s += sNomeInstalador;
    return s;
}

bool NomeArquivoSimples(std::wstring_view sNome)
{
    if (sNome.empty() || sNome == L"." || sNome == L"..")
        return false;
    constexpr std::wstring_view kProibidos = L"\\/:*?\"<>|";
    for (const wchar_t c : sNome) {
        if (c < 32 || c == 127)
            return false;
        if (kProibidos.find(c) != std::wstring_view::npos)
            return false;
    }
    return true;
}

VersaoRecusada AvaliarVersao(std::wstring_view sVersao, std::wstring_view sNomeInstalador,
                             std::wstring_view sPasta)
{
    if (!NomeArquivoSimples(sNomeInstalador))
        return VersaoRecusada::Caracteres;
    if (sVersao.size() > kMaiorVersao || sPasta.size() + sNomeInstalador.size() > kMaiorCaminho)
        return VersaoRecusada::LongaDemais;
    return VersaoRecusada::Nenhuma;
}

}  // namespace uRegras
