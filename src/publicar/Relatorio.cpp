// The steps of a report and their JSON.
#include "publicar/Relatorio.h"

#include "platform/sistema/Erros.h"

namespace publicar {

namespace {

// Keeps a command's steps in order and renders them as console lines while it runs, or as JSON
// objects built at the end from the same list. Registrar fills passos_ and the other methods read
// it, so the lists, the overall "ok" and the failed step's id agree once the last step is in. Ids
// are quoted without escaping, so they must hold no quotes or backslashes.
std::string IdJson(const std::string& sId) {
    return "\"" + sId + "\"";
}

ObjetoJson& Campos(ObjetoJson& objeto, const Passo& p) {
    for (const auto& [sNome, sValor] : p.campos) objeto.Valor(sNome, sValor);
    return objeto;
}

}  // namespace

// The returned reference points into passos_: use it to add fields to this step before the next
// Registrar, whose push_back may move the elements. Fields added this way come after the text line
// is already printed.
Passo& Relatorio::Registrar(std::string sId, Estado estado, std::wstring sTitulo, std::wstring sTexto) {
    passos_.push_back(Passo{std::move(sId), estado, std::move(sTitulo), std::move(sTexto), {}});
    const Passo& p = passos_.back();
    if (!json_) {
        if (estado == Estado::Aviso)
            EscreverAviso(p.sTitulo, p.sTexto);
        else
            EscreverPasso(estado == Estado::Ok, p.sTitulo, p.sTexto);
    }
    return passos_.back();
}

const Passo* Relatorio::PrimeiraFalha() const noexcept {
    for (const Passo& p : passos_) {
        if (p.estado == Estado::Falha) return &p;
    }
    return nullptr;
}

std::string Relatorio::FalhaJson() const {
    const Passo* falha = PrimeiraFalha();
    return falha == nullptr ? std::string("null") : IdJson(falha->sId);
}

std::vector<std::string> Relatorio::PassosJson(Avisos avisos) const {
    std::vector<std::string> itens;
    for (const Passo& p : passos_) {
        if (avisos == Avisos::APartes && p.estado == Estado::Aviso) continue;
        ObjetoJson objeto;
        // A warning counts as ok: Aviso gives "ok": true, and Falha alone gives false, as in
        // DocumentoJson.
        objeto.Valor("passo", IdJson(p.sId)).Logico("ok", p.estado != Estado::Falha);
        if (avisos == Avisos::NosPassos) objeto.Logico("aviso", p.estado == Estado::Aviso);
        objeto.Texto("titulo", p.sTitulo).Texto("texto", p.sTexto);
        itens.push_back(Campos(objeto, p).Json());
    }
    return itens;
}

std::vector<std::string> Relatorio::AvisosJson() const {
    std::vector<std::string> itens;
    for (const Passo& p : passos_) {
        if (p.estado != Estado::Aviso) continue;
        ObjetoJson objeto;
        objeto.Valor("aviso", IdJson(p.sId)).Texto("titulo", p.sTitulo).Texto("texto", p.sTexto);
        itens.push_back(Campos(objeto, p).Json());
    }
    return itens;
}

ObjetoJson Relatorio::DocumentoJson() const {
    ObjetoJson documento;
    documento.Logico("ok", PrimeiraFalha() == nullptr);
    return documento;
}

void Relatorio::EscreverJson(const ObjetoJson& documento) {
    Escrever(plataforma::Utf8ParaTexto(documento.Json()));
}

}  // namespace publicar
