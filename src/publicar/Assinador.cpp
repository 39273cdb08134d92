// The signing key through CryptoAPI: SHA-256 hashes are made with the AES provider on the
// key's own container, since the provider a PFX import gives (the Enhanced one) does not
// know SHA-256 everywhere.
#include "publicar/Assinador.h"

#include <cwctype>
#include <vector>

#include "platform/sistema/Erros.h"

using namespace plataforma;

namespace publicar {

namespace {

// The file arrives in a single read into a 1 MiB buffer, which is then cut to the bytes read. An
// open or read failure throws.
std::vector<unsigned char> LerTudo(const std::wstring& sArquivo) {
    HANDLE h = ::CreateFileW(sArquivo.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) LancarUltimoErro(L"abrir o certificado " + sArquivo);
    std::vector<unsigned char> b(1 << 20);
    DWORD lidos = 0;
    const BOOL ok = ::ReadFile(h, b.data(), static_cast<DWORD>(b.size()), &lidos, nullptr);
    // Taken before CloseHandle, which may overwrite the thread's last error.
    const DWORD erro = ::GetLastError();
    ::CloseHandle(h);
    if (!ok) LancarErroWin32(L"ler o certificado " + sArquivo, erro);
    b.resize(lidos);
    return b;
}

// The key's provider info of a certificate, or nothing.
std::vector<unsigned char> InfoDaChave(PCCERT_CONTEXT c) {
    // The first call gives only the size, the second fills the buffer. The result is a
    // CRYPT_KEY_PROV_INFO followed by the strings its pointers refer to, so those pointers are
    // good only while this vector lives.
    DWORD n = 0;
    if (!::CertGetCertificateContextProperty(c, CERT_KEY_PROV_INFO_PROP_ID, nullptr, &n)) return {};
    std::vector<unsigned char> info(n);
    if (!::CertGetCertificateContextProperty(c, CERT_KEY_PROV_INFO_PROP_ID, info.data(), &n)) return {};
    return info;
}

// The key's container opened by the AES provider.
HCRYPTPROV ProvedorAes(const CRYPT_KEY_PROV_INFO& info) {
    // Of the flags only CRYPT_MACHINE_KEYSET is carried over, because it decides where the
    // container is looked up. The caller owns the handle returned.
    HCRYPTPROV p = 0;
    if (!::CryptAcquireContextW(&p, info.pwszContainerName, MS_ENH_RSA_AES_PROV_W, PROV_RSA_AES,
                                info.dwFlags & CRYPT_MACHINE_KEYSET))
        LancarUltimoErro(L"abrir a chave privada do certificado");
    return p;
}

// Anything but the two CryptoAPI key specs becomes 0, which Assinar skips before trying both.
DWORD Especificacao(DWORD d) {
    return d == AT_KEYEXCHANGE || d == AT_SIGNATURE ? d : 0;
}

}  // namespace

// The handles change owner, so the source is emptied and its destructor releases nothing. Clearing
// the container name matters most: left in place, it would make the moved-from object delete the
// key this one still signs with.
Assinador::Assinador(Assinador&& o) noexcept
    : loja_(o.loja_),
      certificado_(o.certificado_),
      provedor_(o.provedor_),
      especificacao_(o.especificacao_),
      sContainerImportado_(std::move(o.sContainerImportado_)),
      sProvedorImportado_(std::move(o.sProvedorImportado_)),
      tipoImportado_(o.tipoImportado_) {
    o.loja_ = nullptr;
    o.certificado_ = nullptr;
    o.provedor_ = 0;
    o.sContainerImportado_.clear();
}

Assinador::~Assinador() {
    // The provider is released before its container is deleted below. A key from DaLoja leaves
    // sContainerImportado_ empty, so the user's own key is never deleted.
    if (provedor_ != 0) ::CryptReleaseContext(provedor_, 0);
    if (certificado_ != nullptr) ::CertFreeCertificateContext(certificado_);
    if (loja_ != nullptr) ::CertCloseStore(loja_, 0);
    // The import left the key in a container of its own: it goes with this run.
    if (!sContainerImportado_.empty()) {
        // With CRYPT_DELETEKEYSET the call deletes the container and gives no usable handle, so
        // there is nothing to release.
        HCRYPTPROV p = 0;
        ::CryptAcquireContextW(&p, sContainerImportado_.c_str(), sProvedorImportado_.c_str(), tipoImportado_,
                               CRYPT_DELETEKEYSET);
    }
}

Assinador Assinador::DeArquivo(const std::wstring& sPfx) {
    std::vector<unsigned char> pfx = LerTudo(sPfx);
    std::wstring sSenha(256, L'\0');
    const DWORD n =
        ::GetEnvironmentVariableW(kVariavelSenha, sSenha.data(), static_cast<DWORD>(sSenha.size()));
    // On success n leaves out the terminator; when the buffer is too small it is the size needed,
    // terminator included. So up to 255 characters are accepted, while 0 or 256 and more are
    // refused.
    if (n == 0 || n >= sSenha.size())
        throw Falha(L"a senha do certificado " + sPfx + L" vai na variável de ambiente " + kVariavelSenha +
                    L", que não está definida");
    sSenha.resize(n);
    CRYPT_DATA_BLOB blob{static_cast<DWORD>(pfx.size()), pfx.data()};
    Assinador a;
    a.loja_ = ::PFXImportCertStore(&blob, sSenha.c_str(), CRYPT_USER_KEYSET);
    // Kept before the password is wiped, so the message tells of the import's own failure.
    const DWORD erro = ::GetLastError();
    ::SecureZeroMemory(sSenha.data(), sSenha.size() * sizeof(wchar_t));
    if (a.loja_ == nullptr) LancarErroWin32(L"abrir o certificado " + sPfx + L" (senha errada?)", erro);
    // Each call frees the context passed to it. The certificate kept therefore needs a reference
    // of its own, and leaving by break means freeing c by hand.
    for (PCCERT_CONTEXT c = nullptr; (c = ::CertEnumCertificatesInStore(a.loja_, c)) != nullptr;) {
        const std::vector<unsigned char> info = InfoDaChave(c);
        // Certificates that came without a key, such as the issuers in the chain, are passed over.
        if (info.empty()) continue;
        const auto* i = reinterpret_cast<const CRYPT_KEY_PROV_INFO*>(info.data());
        a.certificado_ = ::CertDuplicateCertificateContext(c);
        // Recorded before ProvedorAes, which may throw: the destructor of a then still deletes the
        // imported container.
        a.sContainerImportado_ = i->pwszContainerName != nullptr ? i->pwszContainerName : L"";
        a.sProvedorImportado_ = i->pwszProvName != nullptr ? i->pwszProvName : L"";
        a.tipoImportado_ = i->dwProvType;
        a.especificacao_ = Especificacao(i->dwKeySpec);
        a.provedor_ = ProvedorAes(*i);
        ::CertFreeCertificateContext(c);
        break;
    }
    if (a.certificado_ == nullptr)
        throw Falha(L"o arquivo " + sPfx + L" não tem um certificado com a sua chave privada");
    return a;
}

Assinador Assinador::DaLoja(const std::wstring& sImpressao) {
    // 40 hex digits, as the certificate's details show them (spaces or colons between).
    std::wstring sDigitos;
    for (const wchar_t c : sImpressao)
        if (c != L' ' && c != L':') sDigitos += c;
    std::vector<BYTE> hash;
    // Stops at the first pair that is not hexadecimal, so stoul never sees a bad digit. "A1:B2"
    // becomes "A1B2", then the bytes 0xA1 and 0xB2.
    for (std::size_t i = 0; i + 1 < sDigitos.size() && iswxdigit(sDigitos[i]) && iswxdigit(sDigitos[i + 1]);
         i += 2)
        hash.push_back(static_cast<BYTE>(std::stoul(sDigitos.substr(i, 2), nullptr, 16)));
    // Both counts are needed: 41 digits would also give 20 bytes, and 40 characters with a stray
    // letter give fewer.
    if (sDigitos.size() != 40 || hash.size() != 20)
        throw Falha(L"--certificado-loja: \"" + sImpressao +
                    L"\" não é uma impressão digital (40 dígitos hexadecimais)");
    Assinador a;
    a.loja_ = ::CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0,
                              CERT_SYSTEM_STORE_CURRENT_USER | CERT_STORE_READONLY_FLAG, L"MY");
    if (a.loja_ == nullptr) LancarUltimoErro(L"abrir o repositório de certificados do usuário");
    CRYPT_HASH_BLOB blob{static_cast<DWORD>(hash.size()), hash.data()};
    a.certificado_ = ::CertFindCertificateInStore(a.loja_, X509_ASN_ENCODING | PKCS_7_ASN_ENCODING, 0,
                                                  CERT_FIND_HASH, &blob, nullptr);
    if (a.certificado_ == nullptr)
        throw Falha(L"nenhum certificado do usuário tem a impressão digital " + sImpressao);
    HCRYPTPROV_OR_NCRYPT_KEY_HANDLE chave = 0;
    DWORD especificacao = 0;
    BOOL liberar = FALSE;
    // Without a flag that allows CNG keys, the handle is a CryptoAPI provider, which the calls
    // below require.
    if (!::CryptAcquireCertificatePrivateKey(a.certificado_, 0, nullptr, &chave, &especificacao, &liberar))
        LancarUltimoErro(L"abrir a chave privada do certificado " + sImpressao);
    a.especificacao_ = Especificacao(especificacao);
    // A token's own provider may make SHA-256 hashes; the software ones get the AES one.
    HCRYPTHASH teste = 0;
    if (::CryptCreateHash(chave, CALG_SHA_256, 0, 0, &teste)) {
        ::CryptDestroyHash(teste);
        a.provedor_ = chave;
        // When liberar is FALSE the handle is not ours to release. The destructor releases
        // provedor_ regardless, so a reference is added to balance it.
        if (!liberar) ::CryptContextAddRef(chave, nullptr, 0);
    } else {
        // This handle is given up for the AES provider's, opened on the same container.
        if (liberar) ::CryptReleaseContext(chave, 0);
        const std::vector<unsigned char> info = InfoDaChave(a.certificado_);
        if (info.empty()) throw Falha(L"a chave do certificado " + sImpressao + L" não assina com SHA-256");
        a.provedor_ = ProvedorAes(*reinterpret_cast<const CRYPT_KEY_PROV_INFO*>(info.data()));
    }
    return a;
}

std::string Assinador::Certificado() const {
    // Built with an explicit length, since the encoded certificate is binary and may hold zero
    // bytes.
    return {reinterpret_cast<const char*>(certificado_->pbCertEncoded), certificado_->cbCertEncoded};
}

// Signs a digest already computed: it is set as the hash's value, and no data is hashed here. The
// signature is returned most significant byte first.
std::string Assinador::Assinar(const Digesto256& digesto) const {
    HCRYPTHASH h = 0;
    if (!::CryptCreateHash(provedor_, CALG_SHA_256, 0, 0, &h))
        LancarUltimoErro(L"preparar a assinatura (SHA-256)");
    std::string s;
    DWORD erro = ERROR_SUCCESS;
    if (::CryptSetHashParam(h, HP_HASHVAL, digesto.data(), 0)) {
        // The spec recorded with the key goes first, then both possible ones. With especificacao_
        // 0 the tries are AT_KEYEXCHANGE and AT_SIGNATURE; a failed try just moves on to the next.
        for (DWORD especificacao : {especificacao_, DWORD{AT_KEYEXCHANGE}, DWORD{AT_SIGNATURE}}) {
            if (especificacao == 0) continue;
            DWORD n = 0;
            if (!::CryptSignHashW(h, especificacao, nullptr, 0, nullptr, &n)) {
                erro = ::GetLastError();
                continue;
            }
            s.assign(n, '\0');
            if (::CryptSignHashW(h, especificacao, nullptr, 0, reinterpret_cast<BYTE*>(s.data()), &n)) {
                // The first call may give more than the signature needs; n now holds its real
                // length.
                s.resize(n);
                break;
            }
            erro = ::GetLastError();
            // Emptied so that an empty s means no spec has worked.
            s.clear();
        }
    } else {
        erro = ::GetLastError();
    }
    ::CryptDestroyHash(h);
    // Success is judged by s, since erro may still hold the code of an earlier failed try. When
    // all fail, the last error is the one told.
    if (s.empty()) LancarErroWin32(L"assinar o arquivo de versão", erro);
    // CryptoAPI gives the value least significant byte first.
    return std::string(s.rbegin(), s.rend());
}

}  // namespace publicar
