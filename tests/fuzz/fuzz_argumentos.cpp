// The publisher's command line: the words after the command, one per line, read with the
// options of "publicar"; each word quoted for a command the user may copy reads back as it was.
#include "fuzz/Entrada.h"

#include <set>

#include "native/LinhaDeComando.h"
#include "publicar/Argumentos.h"

namespace {

const std::vector<publicar::Opcao> kPublicar = {
    {L"--versao", true},      {L"--pasta", true},    {L"--url", true},  {L"--programa", true},
    {L"--substituir", false}, {L"--simular", false}, {L"--json", false}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t n) {
    std::vector<std::wstring> args = {L"publicar"};
    for (const std::string_view parte : fuzz::Partes(fuzz::Bytes(dados, n), '\n', 64))
        args.push_back(fuzz::Largo(parte));

    const publicar::Argumentos lidos = publicar::LerArgumentos(args, 1, kPublicar);
    if (lidos.sErro.empty()) {
        // Only known options, each once, a value only where one is taken.
        std::set<std::wstring> vistas;
        for (const auto& [sNome, sValor] : lidos.opcoes) {
            const publicar::Opcao* opcao = nullptr;
            for (const publicar::Opcao& o : kPublicar)
                if (o.sNome == sNome) opcao = &o;
            ZVR_EXIGIR(opcao != nullptr);
            ZVR_EXIGIR(vistas.insert(sNome).second);
            if (!opcao->temValor) ZVR_EXIGIR(sValor.empty());
            ZVR_EXIGIR(lidos.Tem(sNome) && lidos.Valor(sNome) == sValor);
        }
        ZVR_EXIGIR(lidos.opcoes.size() + lidos.posicionais.size() <= args.size() - 1);
    }
    (void)publicar::Sugestao(args.back(), {L"publicar", L"verificar"});
    (void)publicar::PedidoDeAjuda(args.back());

    // Quoted for a command line, every word is read back by Windows as itself, alone.
    for (const std::wstring& a : args) {
        if (a.find(L'\0') != std::wstring::npos) continue;  // a command line cannot hold one
        const std::wstring sEscrito = publicar::ArgumentoDeComando(a);
        const std::vector<std::wstring> relidos = testes::DividirComoOWindows(L"x " + sEscrito + L" y");
        ZVR_EXIGIR(relidos.size() == 3 && relidos[1] == a);
    }
    return 0;
}
