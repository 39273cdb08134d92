// The report of both commands: steps with an id, a state, a title, a text and fields of
// their own, each printed as it comes in text mode, or gathered for the one JSON object that
// --json prints at the end. What each command says at the end is its own.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "publicar/Console.h"

namespace publicar {

enum class Estado { Ok, Aviso, Falha };

struct Passo {
    std::string sId;  // plain ASCII
    Estado estado;
    std::wstring sTitulo;
    std::wstring sTexto;
    std::vector<std::pair<std::string, std::string>> campos;  // name, JSON value
};

// How the JSON lists a warning: among the steps, each step saying whether it is one
// ("aviso": true or false after "ok"), or in a list of its own (AvisosJson).
enum class Avisos { NosPassos, APartes };

class Relatorio {
public:
    explicit Relatorio(bool json) : json_(json) {}

    // In text mode the step's line is printed at once: "✓", "✗" or "⚠" (Console).
    Passo& Registrar(std::string sId, Estado estado, std::wstring sTitulo, std::wstring sTexto);
    Passo& Registrar(std::string sId, bool ok, std::wstring sTitulo, std::wstring sTexto) {
        return Registrar(std::move(sId), ok ? Estado::Ok : Estado::Falha, std::move(sTitulo),
                         std::move(sTexto));
    }
    // A warning: fails no step and leaves the exit code as it is.
    Passo& Avisar(std::string sId, std::wstring sTitulo, std::wstring sTexto) {
        return Registrar(std::move(sId), Estado::Aviso, std::move(sTitulo), std::move(sTexto));
    }

    bool Json() const noexcept { return json_; }
    // The first step that failed; null when none did.
    const Passo* PrimeiraFalha() const noexcept;
    // Its id as a JSON value: null when none failed.
    std::string FalhaJson() const;

    // The steps as JSON objects, in order: "passo" (the id), "ok", "titulo", "texto", then
    // the step's own fields.
    std::vector<std::string> PassosJson(Avisos avisos) const;
    // The warnings as JSON objects: "aviso" (the id), "titulo", "texto", their own fields.
    std::vector<std::string> AvisosJson() const;

    // The JSON object at the end: it opens with "ok" (no step failed); the command adds its
    // own members and the lists, and it is written on one line of the standard output.
    ObjetoJson DocumentoJson() const;
    static void EscreverJson(const ObjetoJson& documento);

private:
    bool json_;
    std::vector<Passo> passos_;
};

}  // namespace publicar
