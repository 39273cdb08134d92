// The command line of ZVRPublicar: "--opção valor" or "--opção=valor", switches, "--" before
// arguments that start with "-", and mistakes told with the option meant. Portable: no
// Windows here.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace publicar {

struct Opcao {
    std::wstring_view sNome;  // "--versao"
    bool temValor;
};

struct Argumentos {
    std::vector<std::pair<std::wstring, std::wstring>> opcoes;  // name and value ("" for a switch)
    std::vector<std::wstring> posicionais;
    bool ajuda = false;  // --help, -h or /? among them
    std::wstring sErro;  // the mistake, ready to print; empty when there is none

    bool Tem(std::wstring_view sNome) const;
    // The option's value; empty when it was not given.
    std::wstring Valor(std::wstring_view sNome) const;
};

// Reads args from index inicio on, for a command with these options. Each option may
// appear once; an unknown one is named, with the nearest known one when it is close.
Argumentos LerArgumentos(const std::vector<std::wstring>& args, std::size_t inicio,
                         const std::vector<Opcao>& conhecidas);

// "; você quis dizer X?" for the candidate nearest to sDigitado when it is a likely typo of
// it (ASCII case ignored), else the empty text.
std::wstring Sugestao(std::wstring_view sDigitado, const std::vector<std::wstring_view>& candidatos);

// One argument written for a command line, as Windows programs split theirs: in quotes when
// it is empty or holds a space, a tab or a quote; a quote inside, and the backslashes before
// a quote, escaped with backslashes.
std::wstring ArgumentoDeComando(std::wstring_view s);

// Whether the text is a help request: --help, -h, /?, ajuda or --ajuda.
bool PedidoDeAjuda(std::wstring_view s);

}  // namespace publicar
