// The doctor's reading of the check's steps: its verdict on a step is the client's outcome
// there (uPassos), never a rule of its own; the publisher's stricter rules (RegrasPublicacao:
// labels, addresses, spaces, plain http://) come beside it as warnings. Portable: a native
// table sets it beside the client's outcome over the same version files.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "update/uConfiguracoes.h"
#include "update/uPassos.h"

namespace publicar {

// One line of the doctor's report: a step (✓ or ✗) or a warning (⚠, which fails nothing).
struct Linha {
    bool aviso = false;
    bool ok = true;
    std::string sId;
    std::wstring sTitulo;
    std::wstring sTexto;
};
using Linhas = std::vector<Linha>;

// Whether one of the lines is a failed step: a client would not receive the update, and the
// doctor stops there.
bool Falhou(const Linhas& linhas);

// The warning for an address in plain http://, or the empty text.
std::wstring AvisoHttp(std::wstring_view sUrl);

// The settings step ("configuracoes"), c as read from its file or given by --host (sIni
// empty): it fails only where the client would contact nothing (uPassos::HostContatado).
Linhas ParecerConfiguracoes(const uConfiguracoes::Configuracoes& c);

// The version file's address ("url_versao"): it fails when the program's name leaves the
// copy no room in the base folder (the client asks nothing then).
Linha ParecerEnderecoVersao(const std::wstring& sUrl, uPassos::Fim fim, bool baixado, std::size_t nPrograma);

// A version file fetched (or a sign-in page of the network in its place, paginaDaRede), as
// the client reads it: fim is the client's outcome (uPassos::Desfecho), signature included.
struct ArquivoRecebido {
    uPassos::Leitura leitura;
    uPassos::Fim fim = uPassos::Fim::SemVersao;
    uPassos::Assinatura assinatura = uPassos::Assinatura::Ausente;
    bool paginaDaRede = false;
    std::wstring sTipo;          // its Content-Type
    std::wstring sRadical;       // the installer stem of the program's name
    std::wstring sPastaCliente;  // the client's updates folder
};

// The version file's lines, in the doctor's order, up to the first failed step: its content
// ("tipo_versao"), its signature ("assinatura_versao": a warning when there is none, else a
// step whose text the caller writes, as it knows the signer), line 1 and line 2. The first
// failed step is where the client's outcome ends the check; none fails when it offers.
Linhas ParecerArquivoVersao(const ArquivoRecebido& a);

}  // namespace publicar
