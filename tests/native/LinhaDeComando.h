// How a Windows program splits its command line into arguments (the rules of
// CommandLineToArgvW and the C runtime, for the arguments after the program's name), so that
// a command written for the user can be read back as Windows would read it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace testes {

inline std::vector<std::wstring> DividirComoOWindows(std::wstring_view linha) {
    std::vector<std::wstring> args;
    std::size_t i = 0;
    const std::size_t n = linha.size();
    for (;;) {
        while (i < n && (linha[i] == L' ' || linha[i] == L'\t')) ++i;
        if (i >= n) return args;
        std::wstring arg;
        bool aspas = false;
        while (i < n && (aspas || (linha[i] != L' ' && linha[i] != L'\t'))) {
            if (linha[i] == L'\\') {
                // Backslashes: halved before a quote, an odd one escaping it; literal otherwise.
                std::size_t barras = 0;
                while (i < n && linha[i] == L'\\') ++barras, ++i;
                if (i < n && linha[i] == L'"') {
                    arg.append(barras / 2, L'\\');
                    if (barras % 2 == 1) arg += L'"', ++i;
                } else {
                    arg.append(barras, L'\\');
                }
            } else if (linha[i] == L'"') {
                if (aspas && i + 1 < n && linha[i + 1] == L'"') {
                    arg += L'"';  // "" inside quotes is one quote
                    i += 2;
                } else {
                    aspas = !aspas;
                    ++i;
                }
            } else {
                arg += linha[i++];
            }
        }
        args.push_back(std::move(arg));
    }
}

}  // namespace testes
