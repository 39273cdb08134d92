// CMS SignedData, read strictly, and our own comparisons over it.
#include "platform/sistema/Cms.h"

#include <algorithm>

#include "platform/sistema/Der.h"

namespace cms {

namespace {

using der::Valor;

// Turns DER bytes into messages, signers and certificates, decides by comparison whether a
// signature matches its target, and encodes detached signatures. Decodificar must succeed before
// its Mensagem is given to Julgar, which stops at the first mismatch and returns one Falha. On the
// way Julgar passes each timestamp, with the signature bytes it must cover, to JulgarCarimbo,
// which decodes that token as a message of its own. No signature value is verified and no chain is
// built here: Julgar hands back the signer's certificate, the timestamps and the nested signatures
// for those steps.
constexpr std::string_view kMd5 = "1.2.840.113549.2.5";
constexpr std::string_view kSha1 = "1.3.14.3.2.26";
constexpr std::string_view kExtensaoUsos = "2.5.29.37";

// Signature algorithms made with MD5 or SHA-1 (RSA, DSA, ECDSA).
bool AssinaturaFraca(std::string_view o) {
    // The bare digest OIDs are listed too, so a signature algorithm field that names just MD5 or
    // SHA-1 is refused like the combined ones.
    return o == "1.2.840.113549.1.1.4" || o == "1.2.840.113549.1.1.5" || o == "1.3.14.3.2.29" ||
           o == "1.2.840.10040.4.3" || o == "1.2.840.10045.4.1" || o == kMd5 || o == kSha1;
}

// The algorithm OID of an AlgorithmIdentifier (parameters, if any, left as they are).
bool Algoritmo(const Valor& v, std::string& sOid) {
    if (v.tag != der::kSequencia) return false;
    der::Leitor l(v.conteudo);
    const Valor o = l.Exigir(der::kOid);
    if (l.Falhou()) return false;
    // This read is not tested, since an identifier may end right after its OID; Fim() decides, and
    // a further element after the parameters makes it refuse.
    const Valor parametros = l.Proximo();
    (void)parametros;
    if (!l.Fim()) return false;
    sOid = der::Oid(o.conteudo);
    return !sOid.empty();
}

// Appends one Atributo per SEQUENCE of an OID and a SET of values. One malformed entry fails the
// whole list, and entries already appended stay in lista, so a caller must drop it on false.
// Repeated OIDs are kept; Achar deals with them.
bool Atributos(std::string_view conteudo, std::vector<Atributo>& lista) {
    der::Leitor l(conteudo);
    while (!l.Fim()) {
        const Valor a = l.Exigir(der::kSequencia);
        if (l.Falhou()) return false;
        der::Leitor la(a.conteudo);
        const Valor o = la.Exigir(der::kOid);
        const Valor valores = la.Exigir(der::kConjunto);
        if (la.Falhou() || !la.Fim()) return false;
        Atributo atributo;
        atributo.oid = der::Oid(o.conteudo);
        if (atributo.oid.empty()) return false;
        der::Leitor lv(valores.conteudo);
        while (!lv.Fim()) {
            const Valor v = lv.Proximo();
            if (lv.Falhou()) return false;
            // Kept with tag and length, because ValorUnico and Julgar parse each value again and
            // need its tag.
            atributo.valores.push_back(v.inteiro);
        }
        // An attribute with an empty SET is refused, so every Atributo in a list that decoded has
        // at least one value.
        if (atributo.valores.empty()) return false;
        lista.push_back(std::move(atributo));
    }
    return true;
}

// Reads one SignerInfo, either from a message's signer set or from the value of a countersignature
// attribute. The fields must come in this order and fill the SEQUENCE. A signer named by key
// identifier, a [0] element in CMS, fails at the issuer and serial read.
bool DecodificarAssinante(std::string_view inteiro, Assinante& s) {
    Valor v;
    if (!der::Unico(inteiro, v) || v.tag != der::kSequencia) return false;
    der::Leitor l(v.conteudo);
    l.Exigir(der::kInteiro);
    const Valor id = l.Exigir(der::kSequencia);  // IssuerAndSerialNumber
    // Read with whatever tag it has; Algoritmo checks below that it is a SEQUENCE, and does the
    // same for the signature algorithm.
    const Valor digesto = l.Proximo();
    const Valor assinados = l.Opcional(der::Contexto(0));
    const Valor algAssinatura = l.Proximo();
    const Valor assinatura = l.Exigir(der::kOctetos);
    const Valor naoAssinados = l.Opcional(der::Contexto(1));
    if (l.Falhou() || !l.Fim()) return false;
    der::Leitor li(id.conteudo);
    const Valor emissor = li.Exigir(der::kSequencia);
    const Valor serie = li.Exigir(der::kInteiro);
    if (li.Falhou() || !li.Fim()) return false;
    // The issuer is kept whole and the serial as content without its header.
    // DecodificarCertificado stores the same two forms, and CertificadoDe's comparison depends on
    // that.
    s.emissor = emissor.inteiro;
    s.serie = serie.conteudo;
    if (!Algoritmo(digesto, s.algoritmoDigesto) || !Algoritmo(algAssinatura, s.algoritmoAssinatura))
        return false;
    s.temAssinados = assinados.Existe();
    if (s.temAssinados && !Atributos(assinados.conteudo, s.assinados)) return false;
    // An absent [1] and an empty one both leave naoAssinados empty, so the callers' tests with
    // empty() treat them alike.
    if (naoAssinados.Existe() && !Atributos(naoAssinados.conteudo, s.naoAssinados)) return false;
    s.assinatura = assinatura.conteudo;
    return true;
}

// Returns null both for an absent attribute and for a repeated one, so that a signer with two
// digests cannot have either of them chosen. The pointer goes into lista and lasts while lista is
// unchanged.
const Atributo* Achar(const std::vector<Atributo>& lista, std::string_view o) {
    const Atributo* achado = nullptr;
    for (const Atributo& a : lista) {
        if (a.oid != o) continue;
        if (achado != nullptr) return nullptr;  // twice: neither counts
        achado = &a;
    }
    return achado;
}

// The one value of a signed attribute, of this tag; its content.
bool ValorUnico(const std::vector<Atributo>& lista, std::string_view o, unsigned tag,
                std::string_view& conteudo) {
    // Absent, repeated, multi-valued and wrongly tagged all give the same false, and conteudo is
    // then left untouched.
    const Atributo* a = Achar(lista, o);
    Valor v;
    if (a == nullptr || a->valores.size() != 1 || !der::Unico(a->valores[0], v) || v.tag != tag) return false;
    conteudo = v.conteudo;
    return true;
}

// The size is compared first, so a 20-byte octet string is simply unequal to a 32-byte digest.
bool Iguais(std::string_view a, const plataforma::Digesto256& d) {
    return a.size() == d.size() && std::string_view(reinterpret_cast<const char*>(d.data()), d.size()) == a;
}

// The digest algorithm: SHA-256, else why not.
Falha ConferirAlgoritmos(const Assinante& s) {
    // Weak algorithms are tested before the SHA-256 test, so that SHA-1 is reported as weak and
    // not as unknown. The signature algorithm counts too: a SHA-256 digest with a SHA-1 signature
    // algorithm is still AlgoritmoFraco. The plain RSA identifier CodificarDestacada writes is not
    // on the weak list.
    if (s.algoritmoDigesto == kMd5 || s.algoritmoDigesto == kSha1 || AssinaturaFraca(s.algoritmoAssinatura))
        return Falha::AlgoritmoFraco;
    if (s.algoritmoDigesto != oid::kSha256) return Falha::AlgoritmoDesconhecido;
    return Falha::Nenhuma;
}

// The signed attributes hold the content type and the digest of the content.
Falha ConferirAtributos(const Assinante& s, std::string_view tipo, const plataforma::Digesto256& digesto) {
    // With signed attributes, the signature value covers the attributes and not the content
    // itself. The digest compared here is therefore what ties the content to the signature, and
    // the type comparison keeps the content from being presented as another type.
    std::string_view tipoAssinado, digestoAssinado;
    if (!s.temAssinados || !ValorUnico(s.assinados, oid::kTipoDeConteudo, der::kOid, tipoAssinado) ||
        !ValorUnico(s.assinados, oid::kDigestoDaMensagem, der::kOctetos, digestoAssinado))
        return Falha::SemAtributosAssinados;
    if (der::Oid(tipoAssinado) != tipo) return Falha::TipoDeConteudo;
    if (!Iguais(digestoAssinado, digesto)) return Falha::DigestoDiverge;
    return Falha::Nenhuma;
}

// Compares the encoded bytes, so the same name encoded differently does not match. The first match
// is returned as a pointer into m.certificados, valid while m lives; null means the message does
// not carry the signer's certificate.
const Certificado* CertificadoDe(const Mensagem& m, const Assinante& s) {
    for (const Certificado& c : m.certificados)
        if (c.emissor == s.emissor && c.serie == s.serie) return &c;
    return nullptr;
}

// A certificate without the extended key usage extension has an empty list and so fails for any
// uso, although X.509 itself would leave it unrestricted.
bool TemUso(const Certificado& c, std::string_view uso) {
    for (const std::string& u : c.usos)
        if (u == uso) return true;
    return false;
}

// SpcIndirectDataContent: a PE image's, and its digest (SHA-256) equal to the file's.
Falha ConferirImagem(std::string_view valor, const plataforma::Digesto256& imagem) {
    // valor must include its own tag and length, which is why Julgar passes valorConteudo and not
    // conteudo.
    Valor v;
    if (!der::Unico(valor, v) || v.tag != der::kSequencia) return Falha::Ilegivel;
    der::Leitor l(v.conteudo);
    const Valor dados = l.Exigir(der::kSequencia);
    const Valor resumo = l.Exigir(der::kSequencia);
    if (l.Falhou() || !l.Fim()) return Falha::Ilegivel;
    der::Leitor ld(dados.conteudo);
    const Valor tipo = ld.Exigir(der::kOid);
    // There is no Fim() test on ld: what follows the type OID is left unread, while the outer
    // SEQUENCE and the digest part must be used up exactly.
    if (ld.Falhou() || der::Oid(tipo.conteudo) != oid::kSpcImagemPe) return Falha::TipoDeConteudo;
    der::Leitor lr(resumo.conteudo);
    std::string sAlgoritmo;
    const Valor alg = lr.Proximo();
    const Valor digesto = lr.Exigir(der::kOctetos);
    if (lr.Falhou() || !lr.Fim() || !Algoritmo(alg, sAlgoritmo)) return Falha::Ilegivel;
    // This algorithm is separate from the signer's, which ConferirAlgoritmos has judged: a signer
    // using SHA-256 could still sign content that holds a SHA-1 image digest.
    if (sAlgoritmo == kMd5 || sAlgoritmo == kSha1) return Falha::AlgoritmoFraco;
    if (sAlgoritmo != oid::kSha256) return Falha::AlgoritmoDesconhecido;
    return Iguais(digesto.conteudo, imagem) ? Falha::Nenhuma : Falha::ImagemDiverge;
}

}  // namespace

// Extracts what the comparisons need: issuer, serial, validity dates and extended key usages. The
// other fields are walked just to prove the structure. c is reset first and may be partly filled
// when the result is false.
bool DecodificarCertificado(std::string_view inteiro, Certificado& c) {
    c = Certificado{};
    Valor v;
    if (!der::Unico(inteiro, v) || v.tag != der::kSequencia) return false;
    der::Leitor l(v.conteudo);
    const Valor tbs = l.Exigir(der::kSequencia);
    l.Proximo();                // signatureAlgorithm
    l.Exigir(der::kBitString);  // signatureValue
    if (l.Falhou() || !l.Fim()) return false;
    der::Leitor lt(tbs.conteudo);
    lt.Opcional(der::Contexto(0));  // version
    const Valor serie = lt.Exigir(der::kInteiro);
    lt.Exigir(der::kSequencia);  // signature
    const Valor emissor = lt.Exigir(der::kSequencia);
    const Valor validade = lt.Exigir(der::kSequencia);
    lt.Exigir(der::kSequencia);  // subject
    lt.Exigir(der::kSequencia);  // subjectPublicKeyInfo
    // X.509 allows two optional unique identifiers before the extensions. Without these reads, a
    // certificate that has them would fail the Fim() test below.
    lt.Opcional(der::Contexto(1, false));
    lt.Opcional(der::Contexto(2, false));
    const Valor extensoes = lt.Opcional(der::Contexto(3));
    if (lt.Falhou() || !lt.Fim()) return false;
    der::Leitor lv(validade.conteudo);
    const Valor inicio = lv.Proximo();
    const Valor fim = lv.Proximo();
    if (lv.Falhou() || !lv.Fim() || !der::Tempo(inicio, c.inicio) || !der::Tempo(fim, c.fim)) return false;
    c.der = v.inteiro;
    c.emissor = emissor.inteiro;
    c.serie = serie.conteudo;
    // A certificate without extensions decodes successfully but has no uses, so TemUso later
    // refuses it as a signer.
    if (!extensoes.Existe()) return true;
    Valor lista;
    if (!der::Unico(extensoes.conteudo, lista) || lista.tag != der::kSequencia) return false;
    der::Leitor le(lista.conteudo);
    while (!le.Fim()) {
        const Valor e = le.Exigir(der::kSequencia);
        if (le.Falhou()) return false;
        der::Leitor lx(e.conteudo);
        const Valor o = lx.Exigir(der::kOid);
        // The optional critical flag is stepped over; it changes nothing in how the extension is
        // read.
        lx.Opcional(der::kBooleano);
        const Valor valor = lx.Exigir(der::kOctetos);
        if (lx.Falhou() || !lx.Fim()) return false;
        // Other extensions are skipped only after their outer structure has been read, so a
        // malformed one still fails the certificate.
        if (der::Oid(o.conteudo) != kExtensaoUsos) continue;
        if (c.temUsos) return false;  // twice
        c.temUsos = true;
        Valor usos;
        if (!der::Unico(valor.conteudo, usos) || usos.tag != der::kSequencia) return false;
        der::Leitor lu(usos.conteudo);
        while (!lu.Fim()) {
            const Valor u = lu.Exigir(der::kOid);
            if (lu.Falhou()) return false;
            c.usos.push_back(der::Oid(u.conteudo));
        }
    }
    return true;
}

// Unwraps ContentInfo, then SignedData, and decodes every signer and X.509 certificate in it. m is
// reset first; after false it may be half filled and must not be judged. A message with no signer
// or with several still decodes: Julgar, JulgarCarimbo and TempoDeAssinatura each insist on
// exactly one.
bool Decodificar(std::string_view inteiro, Mensagem& m) {
    m = Mensagem{};
    Valor info;
    if (!der::Unico(inteiro, info) || info.tag != der::kSequencia) return false;
    der::Leitor l(info.conteudo);
    const Valor tipo = l.Exigir(der::kOid);
    const Valor explicito = l.Exigir(der::Contexto(0));
    if (l.Falhou() || !l.Fim() || der::Oid(tipo.conteudo) != oid::kAssinados) return false;
    Valor sd;
    if (!der::Unico(explicito.conteudo, sd) || sd.tag != der::kSequencia) return false;
    der::Leitor ls(sd.conteudo);
    ls.Exigir(der::kInteiro);
    ls.Exigir(der::kConjunto);  // digestAlgorithms: the signer's own is what counts
    const Valor encapsulado = ls.Exigir(der::kSequencia);
    const Valor certificados = ls.Opcional(der::Contexto(0));
    ls.Opcional(der::Contexto(1));  // crls
    const Valor assinantes = ls.Exigir(der::kConjunto);
    if (ls.Falhou() || !ls.Fim()) return false;

    der::Leitor le(encapsulado.conteudo);
    const Valor tipoConteudo = le.Exigir(der::kOid);
    const Valor conteudo = le.Opcional(der::Contexto(0));
    if (le.Falhou() || !le.Fim()) return false;
    m.tipoConteudo = der::Oid(tipoConteudo.conteudo);
    if (m.tipoConteudo.empty()) return false;
    if (conteudo.Existe()) {
        Valor v;
        if (!der::Unico(conteudo.conteudo, v)) return false;
        // Cleared only when content is present; otherwise m keeps the value Mensagem{} gave it,
        // which Julgar reads as detached.
        m.destacada = false;
        // Both forms are needed: the signed digest covers the content without its tag and length,
        // while ConferirImagem has to parse the value with them.
        m.valorConteudo = v.inteiro;
        m.conteudo = v.conteudo;  // an OCTET STRING's octets, or another type's content
    }
    if (certificados.Existe()) {
        der::Leitor lc(certificados.conteudo);
        while (!lc.Fim()) {
            const Valor c = lc.Proximo();
            if (lc.Falhou()) return false;
            if (c.tag != der::kSequencia) continue;  // other certificate formats: never a signer's
            Certificado certificado;
            // One unreadable X.509 certificate refuses the whole message, even when it is not the
            // signer's.
            if (!DecodificarCertificado(c.inteiro, certificado)) return false;
            m.certificados.push_back(certificado);
        }
    }
    der::Leitor la(assinantes.conteudo);
    while (!la.Fim()) {
        const Valor s = la.Proximo();
        if (la.Falhou()) return false;
        Assinante assinante;
        if (!DecodificarAssinante(s.inteiro, assinante)) return false;
        m.assinantes.push_back(std::move(assinante));
    }
    return true;
}

// Both ends count as valid: for 100 to 200, the times 100 and 200 pass and 201 does not. If fim
// came before inicio, no time would pass.
bool DentroDaValidade(const Certificado& c, std::int64_t tempo) {
    return c.inicio <= tempo && tempo <= c.fim;
}

// Reads the signing time from the signed attributes of a message with exactly one signer, the
// attribute CodificarDestacada fills from agora. Nothing is compared, so the result is only what
// the signer wrote, unlike the time JulgarCarimbo gives.
bool TempoDeAssinatura(std::string_view inteiro, std::int64_t& tempo) {
    Mensagem m;
    if (!Decodificar(inteiro, m) || m.assinantes.size() != 1) return false;
    const Atributo* a = Achar(m.assinantes[0].assinados, "1.2.840.113549.1.9.5");
    Valor v;
    return a != nullptr && a->valores.size() == 1 && der::Unico(a->valores[0], v) && der::Tempo(v, tempo);
}

// Judges an RFC 3161 token against assinaturaCarimbada, the signature value it must cover. Two
// digests have to match: the token's signed attributes against its TSTInfo, and the TSTInfo's
// imprint against those signature bytes. Use tempo and certificado only after true; tempo may
// already be written when the validity test fails. The token's own signature value and chain are
// left to the caller.
bool JulgarCarimbo(std::string_view inteiro, std::string_view assinaturaCarimbada, std::int64_t& tempo,
                   std::string_view& certificado) {
    Mensagem m;
    if (!Decodificar(inteiro, m) || m.tipoConteudo != oid::kTstInfo || m.destacada ||
        m.assinantes.size() != 1)
        return false;
    const Assinante& s = m.assinantes[0];
    // Nothing unsigned inside the timestamp either.
    if (!s.naoAssinados.empty() || ConferirAlgoritmos(s) != Falha::Nenhuma) return false;
    if (ConferirAtributos(s, oid::kTstInfo, plataforma::Sha256::De(m.conteudo)) != Falha::Nenhuma)
        return false;
    const Certificado* c = CertificadoDe(m, s);
    // The token's signer must carry the timestamping use; a certificate for code signing alone is
    // not enough.
    if (c == nullptr || !TemUso(*c, oid::kCarimboDeTempo)) return false;
    // TSTInfo: version, policy, messageImprint, serialNumber, genTime, ...
    Valor tst;
    // The content octets are themselves DER, so TSTInfo is parsed from inside them, after
    // ConferirAtributos has matched their digest.
    if (!der::Unico(m.conteudo, tst) || tst.tag != der::kSequencia) return false;
    der::Leitor l(tst.conteudo);
    l.Exigir(der::kInteiro);
    l.Exigir(der::kOid);
    const Valor impressao = l.Exigir(der::kSequencia);
    l.Exigir(der::kInteiro);
    const Valor quando = l.Exigir(der::kGeneralizedTime);
    // No Fim() here: TSTInfo may have optional fields after genTime, and they are left unread.
    if (l.Falhou()) return false;
    der::Leitor li(impressao.conteudo);
    std::string sAlgoritmo;
    const Valor alg = li.Proximo();
    const Valor digesto = li.Exigir(der::kOctetos);
    // The imprint ties the token to this one signature; a genuine token taken from another
    // signature has a different digest and fails here.
    if (li.Falhou() || !li.Fim() || !Algoritmo(alg, sAlgoritmo) || sAlgoritmo != oid::kSha256 ||
        !Iguais(digesto.conteudo, plataforma::Sha256::De(assinaturaCarimbada)))
        return false;
    // Validity is tested at the token's own time and not now, so a timestamp still passes after
    // the certificate that made it has expired.
    if (!der::Tempo(quando, tempo) || !DentroDaValidade(*c, tempo)) return false;
    certificado = c->der;
    return true;
}

// Tests run from content type to signer, algorithms, digests, certificate and unsigned attributes,
// and the first failure ends them. The signer's validity dates are not compared here, because the
// time to use depends on the timestamps this call returns.
Julgamento Julgar(const Mensagem& m, const Alvo& alvo) {
    Julgamento j;
    // Returns a copy of j as it stands, so a late failure still carries the certificate and
    // timestamps gathered before it.
    const auto com = [&j](Falha f, std::string sDetalhe = {}) {
        j.falha = f;
        j.sDetalhe = std::move(sDetalhe);
        return j;
    };
    // A target with an image digest demands Authenticode's indirect content; without one, only
    // plain data is accepted.
    const bool autenticode = alvo.imagem != nullptr;
    if (m.tipoConteudo != (autenticode ? oid::kSpcIndireto : oid::kDados))
        return com(Falha::TipoDeConteudo, m.tipoConteudo);
    if (m.assinantes.size() != 1) return com(Falha::NaoUmAssinante, std::to_string(m.assinantes.size()));
    const Assinante& s = m.assinantes[0];
    if (const Falha f = ConferirAlgoritmos(s); f != Falha::Nenhuma)
        return com(f, s.algoritmoDigesto + ", " + s.algoritmoAssinatura);

    plataforma::Digesto256 digesto;
    // The caller must say which form it expects. If content carried inside were let through with
    // alvo.destacado set, it would go unread while the caller's digest was being compared.
    if (alvo.destacado != nullptr) {
        if (!m.destacada) return com(Falha::TipoDeConteudo, "conteúdo dentro da assinatura");
        digesto = *alvo.destacado;
    } else {
        if (m.destacada) return com(Falha::TipoDeConteudo, "sem conteúdo");
        digesto = plataforma::Sha256::De(m.conteudo);
    }
    if (const Falha f = ConferirAtributos(s, m.tipoConteudo, digesto); f != Falha::Nenhuma) return com(f);
    if (autenticode) {
        // Second link for an image: the signed attributes matched the indirect content, and now
        // the digest within that content has to match the file's.
        if (const Falha f = ConferirImagem(m.valorConteudo, *alvo.imagem); f != Falha::Nenhuma) return com(f);
    }

    const Certificado* c = CertificadoDe(m, s);
    if (c == nullptr) return com(Falha::SemCertificado);
    // Set before the usage test, so a SemUsoDeCodigo result still tells which certificate it was.
    j.certificado = c->der;
    if (!TemUso(*c, oid::kAssinaturaDeCodigo)) return com(Falha::SemUsoDeCodigo);

    // The signature value does not cover these attributes, so anyone could add one. Only
    // timestamps, countersignatures and, where alvo permits, nested signatures are accepted;
    // another type refuses the signature.
    for (const Atributo& a : s.naoAssinados) {
        if (a.oid == oid::kCarimboRfc3161) {
            for (std::string_view v : a.valores) {
                Carimbo carimbo{v, 0};
                std::string_view tsa;
                // One timestamp that does not match refuses the whole signature, even if another
                // one passed.
                if (!JulgarCarimbo(v, s.assinatura, carimbo.tempo, tsa)) return com(Falha::CarimboInvalido);
                j.carimbos.push_back(carimbo);
            }
        } else if (a.oid == oid::kContraAssinatura) {
            // A countersignature of the old kind: a signer of its own, with nothing unsigned.
            for (std::string_view v : a.valores) {
                // Only its structure is examined: a countersignature adds nothing to j.carimbos,
                // so it never supplies a time.
                Assinante contra;
                if (!DecodificarAssinante(v, contra) || !contra.naoAssinados.empty())
                    return com(Falha::AtributoNaoAssinado, a.oid);
            }
        } else if (a.oid == oid::kAninhada && alvo.aninhadasPermitidas) {
            // Collected without being judged; the caller has to decode and judge each one. When
            // alvo does not permit them, they fall to the refusal below.
            for (std::string_view v : a.valores) j.aninhadas.push_back(v);
        } else {
            return com(Falha::AtributoNaoAssinado, a.oid);
        }
    }
    // Success is recorded only here, after all the tests.
    j.falha = Falha::Nenhuma;
    return j;
}

namespace {

// One DER value: tag, the shortest length, content.
std::string Tlv(unsigned tag, std::string_view conteudo) {
    std::string s(1, static_cast<char>(tag));
    const std::size_t n = conteudo.size();
    // Below 128 the length is a single byte. Otherwise a first byte gives 0x80 plus the number of
    // length bytes: 300 content bytes give 82 01 2C, and 200 give 81 C8.
    if (n < 0x80) {
        s += static_cast<char>(n);
    } else {
        std::string bytes;
        // Takes the low byte first and inserts it in front, which yields big-endian order;
        // stopping at zero leaves no leading zero byte, as DER requires.
        for (std::size_t k = n; k > 0; k >>= 8) bytes.insert(bytes.begin(), static_cast<char>(k & 0xFF));
        s += static_cast<char>(0x80 | bytes.size());
        s += bytes;
    }
    s += conteudo;
    return s;
}

// Takes the OID's encoded bytes, not the dotted text that der::Oid returns and the oid constants
// hold.
std::string OidDer(std::string_view bytes) {
    return Tlv(der::kOid, bytes);
}

// These hold OID contents without tag or length, which OidDer adds. The 9 is the byte count and
// must change together with the bytes.
const std::string kOidDados("\x2A\x86\x48\x86\xF7\x0D\x01\x07\x01", 9);
const std::string kOidAssinados("\x2A\x86\x48\x86\xF7\x0D\x01\x07\x02", 9);
const std::string kOidTipo("\x2A\x86\x48\x86\xF7\x0D\x01\x09\x03", 9);
const std::string kOidResumo("\x2A\x86\x48\x86\xF7\x0D\x01\x09\x04", 9);
const std::string kOidHora("\x2A\x86\x48\x86\xF7\x0D\x01\x09\x05", 9);
const std::string kOidSha256Der("\x60\x86\x48\x01\x65\x03\x04\x02\x01", 9);
const std::string kOidRsa("\x2A\x86\x48\x86\xF7\x0D\x01\x01\x01", 9);

// Writes an explicit NULL as parameters, which Algoritmo reads past when the message is decoded
// again.
std::string AlgoritmoDer(const std::string& oid) {
    return Tlv(der::kSequencia, OidDer(oid) + Tlv(der::kNulo, {}));
}

// UTCTime up to 2049, GeneralizedTime from 2050 (RFC 5280).
std::string TempoDer(std::int64_t t) {
    // Keeps the digits of the text: 2027-02-03 12:00:00 becomes 20270203120000, then 270203120000Z
    // as UTCTime. Two-digit years only stand for 1950 to 2049, so 2050-01-01 is written in full as
    // 20500101000000Z.
    const std::string s = DescreverTempo(t);  // "2027-02-03 12:00:00 UTC"
    std::string d;
    for (char c : s.substr(0, 19))
        if (c >= '0' && c <= '9') d += c;
    if (d.size() != 14) return {};
    const bool utc = d.compare(0, 4, "1950") >= 0 && d.compare(0, 4, "2050") < 0;
    return Tlv(utc ? der::kUtcTime : der::kGeneralizedTime, (utc ? d.substr(2) : d) + "Z");
}

}  // namespace

// Builds a detached SignedData with one signer and its certificate. assinar receives the SHA-256
// of the encoded attributes, not digesto, and must return an RSA signature value. The result is
// empty when the certificate cannot be decoded or assinar returns nothing. Julgar accepts the form
// when alvo.destacado is the same digest and the certificate has the code signing use.
std::string CodificarDestacada(std::string_view certificado, const plataforma::Digesto256& digesto,
                               std::int64_t agora,
                               const std::function<std::string(const plataforma::Digesto256&)>& assinar) {
    Certificado c;
    if (!DecodificarCertificado(certificado, c)) return {};
    const auto atributo = [](const std::string& oid, const std::string& valor) {
        return Tlv(der::kSequencia, OidDer(oid) + Tlv(der::kConjunto, valor));
    };
    std::vector<std::string> atributos = {
        atributo(kOidTipo, OidDer(kOidDados)),
        atributo(kOidHora, TempoDer(agora)),
        atributo(kOidResumo, Tlv(der::kOctetos,
                                 std::string(reinterpret_cast<const char*>(digesto.data()), digesto.size()))),
    };
    // Compares encoded bytes, so here the lengths decide: 24 for the type, 28 for a UTCTime, 47
    // for the digest. Left unsorted, a verifier that re-encodes the set in DER order could hash
    // other bytes than those signed.
    std::sort(atributos.begin(), atributos.end());  // a SET OF, as DER orders it
    std::string assinados;
    for (const std::string& a : atributos) assinados += a;
    // What is signed is the SET's own encoding; the SignerInfo carries it as [0].
    const std::string valor = assinar(plataforma::Sha256::De(Tlv(der::kConjunto, assinados)));
    if (valor.empty()) return {};
    // Same field order as DecodificarAssinante reads. c.emissor already has its header, while
    // c.serie is bare content and needs a new INTEGER header.
    const std::string assinante =
        Tlv(der::kSequencia, Tlv(der::kInteiro, std::string(1, '\x01')) +
                                 Tlv(der::kSequencia, std::string(c.emissor) + Tlv(der::kInteiro, c.serie)) +
                                 AlgoritmoDer(kOidSha256Der) + Tlv(der::Contexto(0), assinados) +
                                 AlgoritmoDer(kOidRsa) + Tlv(der::kOctetos, valor));
    // The content part holds just its type OID and no [0] element, which is what makes the message
    // detached.
    const std::string dados =
        Tlv(der::kSequencia, Tlv(der::kInteiro, std::string(1, '\x01')) +
                                 Tlv(der::kConjunto, AlgoritmoDer(kOidSha256Der)) +
                                 Tlv(der::kSequencia, OidDer(kOidDados)) +
                                 Tlv(der::Contexto(0), certificado) + Tlv(der::kConjunto, assinante));
    return Tlv(der::kSequencia, OidDer(kOidAssinados) + Tlv(der::Contexto(0), dados));
}

// The switch has no default, so a compiler can warn when a new Falha lacks its text; a value
// outside the enumeration gives an empty string.
std::string Descrever(Falha f) {
    switch (f) {
        case Falha::Nenhuma:
            return "conferida";
        case Falha::Ilegivel:
            return "assinatura ilegível (não é um SignedData em DER)";
        case Falha::TipoDeConteudo:
            return "tipo de conteúdo inesperado";
        case Falha::NaoUmAssinante:
            return "não há exatamente um assinante";
        case Falha::AlgoritmoFraco:
            return "algoritmo fraco (MD5 ou SHA-1)";
        case Falha::AlgoritmoDesconhecido:
            return "algoritmo de resumo não aceito (só SHA-256)";
        case Falha::SemAtributosAssinados:
            return "sem atributos assinados de tipo e resumo do conteúdo";
        case Falha::DigestoDiverge:
            return "o resumo assinado não é o do conteúdo";
        case Falha::ImagemDiverge:
            return "o resumo assinado não é o do arquivo";
        case Falha::SemCertificado:
            return "o certificado do assinante não está na assinatura";
        case Falha::SemUsoDeCodigo:
            return "o certificado do assinante não é de assinatura de código";
        case Falha::ForaDaValidade:
            return "o certificado do assinante não era válido na data julgada";
        case Falha::AtributoNaoAssinado:
            return "atributo não assinado que não é carimbo de tempo, contra-assinatura nem assinatura aninhada";
        case Falha::CarimboInvalido:
            return "carimbo de tempo que não confere com a assinatura";
    }
    return {};
}

std::string DescreverTempo(std::int64_t segundos) {
    // Rounds down for times before 1970 too: -1 gives day -1 and a remainder of 86399, that is
    // 23:59:59 on 1969-12-31. Plain division would give day 0 and a negative remainder.
    std::int64_t dias = segundos >= 0 ? segundos / 86400 : (segundos - 86399) / 86400;
    const std::int64_t resto = segundos - dias * 86400;
    // Civil from days (H. Hinnant's algorithm).
    dias += 719468;
    // Days now count from 0000-03-01, in eras of 400 years or 146097 days. Starting years in March
    // puts the leap day last. For 1970-01-01, day 719468 gives era 4, doe 135080, yoe 369, doy 306
    // and mp 10, hence day 1, month 1.
    const std::int64_t era = (dias >= 0 ? dias : dias - 146096) / 146097;
    const std::int64_t doe = dias - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const unsigned dia = static_cast<unsigned>(doy - (153 * mp + 2) / 5 + 1);
    const unsigned mes = static_cast<unsigned>(mp < 10 ? mp + 3 : mp - 9);
    // January and February belong to the March-based year before, so they add one: 369 + 1600 + 1
    // = 1970.
    const long long ano = yoe + era * 400 + (mes <= 2);
    std::string s;
    // Pads with zeros to largura, turns a negative number into 0 and leaves a longer one whole.
    // TempoDer depends on these widths when it takes the first 19 characters and drops the
    // century.
    const auto digitos = [&s](long long n, int largura, char depois) {
        std::string d = std::to_string(n < 0 ? 0 : n);
        s.append(d.size() < static_cast<std::size_t>(largura) ? largura - d.size() : 0, '0') += d;
        if (depois != 0) s += depois;
    };
    digitos(ano, 4, '-');
    digitos(mes, 2, '-');
    digitos(dia, 2, ' ');
    digitos(resto / 3600, 2, ':');
    digitos(resto / 60 % 60, 2, ':');
    digitos(resto % 60, 2, 0);
    return s + " UTC";
}

}  // namespace cms
