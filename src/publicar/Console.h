// The tool's output: UTF-8 through a pipe or a file, the console's own wide text when it is
// one, so that ✓, ✗ and Portuguese letters arrive intact either way.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace publicar {

// Writes the text followed by a line end to the standard output.
void Escrever(std::wstring_view sTexto);

// The same to the standard error.
void EscreverErro(std::wstring_view sTexto);

// A step's line: "✓ <sTitulo>: <sTexto>" or "✗ ...".
void EscreverPasso(bool ok, std::wstring_view sTitulo, std::wstring_view sTexto);

// A step's warning line: "⚠ <sTitulo>: <sTexto>".
void EscreverAviso(std::wstring_view sTitulo, std::wstring_view sTexto);

// A line on the standard error that a long transfer is still running, rewritten in place a
// few times a second from its first second on and erased at the end. Only when the standard
// error is a console: in a file or a pipe it would only clutter what is kept.
class LinhaDeProgresso {
public:
    explicit LinhaDeProgresso(std::wstring sTitulo);
    ~LinhaDeProgresso();
    LinhaDeProgresso(const LinhaDeProgresso&) = delete;
    LinhaDeProgresso& operator=(const LinhaDeProgresso&) = delete;

    // esperados: the length announced, 0 when unknown.
    void Mostrar(std::uint64_t recebidos, std::uint64_t esperados);

private:
    std::wstring sTitulo_;
    bool ativa_ = false;
    std::uint64_t inicio_ = 0;
    std::uint64_t ultima_ = 0;
    std::size_t largura_ = 0;  // of the line shown, to be covered when it is erased
};

// sTexto as a JSON string, quotes included, in UTF-8.
std::string TextoJson(std::wstring_view sTexto);

// A JSON object written member by member, in order, in UTF-8: what both commands' --json
// reports (Relatorio) are written with. Names are ours (plain ASCII); values are given as JSON.
class ObjetoJson {
public:
    ObjetoJson& Valor(std::string_view sNome, std::string_view sJson);
    ObjetoJson& Texto(std::string_view sNome, std::wstring_view sTexto) {
        return Valor(sNome, TextoJson(sTexto));
    }
    ObjetoJson& TextoOuNulo(std::string_view sNome, const std::wstring* sTexto) {
        return Valor(sNome, sTexto == nullptr ? std::string("null") : TextoJson(*sTexto));
    }
    ObjetoJson& Logico(std::string_view sNome, bool valor) { return Valor(sNome, valor ? "true" : "false"); }
    // An array of JSON values.
    ObjetoJson& Lista(std::string_view sNome, const std::vector<std::string>& itens);

    std::string Json() const { return sJson_ + "}"; }

private:
    std::string sJson_ = "{";
};

}  // namespace publicar
