// The tool's output: UTF-8 through a pipe or a file, the console's own wide text when it is
// one, so that ✓, ✗ and Portuguese letters arrive intact either way.
#pragma once

#include <string>
#include <string_view>

namespace publicar {

// Writes the text followed by a line end to the standard output.
void Escrever(std::wstring_view sTexto);

// The same to the standard error.
void EscreverErro(std::wstring_view sTexto);

// A step's line: "✓ <sTitulo>: <sTexto>" or "✗ ...".
void EscreverPasso(bool ok, std::wstring_view sTitulo, std::wstring_view sTexto);

// A warning that fails nothing: "⚠ <sTitulo>: <sTexto>".
void EscreverAviso(std::wstring_view sTitulo, std::wstring_view sTexto);

// sTexto as a JSON string, quotes included, in UTF-8.
std::string TextoJson(std::wstring_view sTexto);

}  // namespace publicar
