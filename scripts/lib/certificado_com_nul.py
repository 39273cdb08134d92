"""certificado_com_nul.py ROOT.pem ROOT.key OUT.pem OUT.key: a code-signing certificate of the
test root whose subject common name is "ZVR Sistemas", a NUL character and more: a name that
a reader with a fixed buffer or a C string would cut to the pinned one. openssl's tools
cannot write a NUL into a name; python3-cryptography can."""

import datetime
import sys

from cryptography import x509
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import rsa
from cryptography.x509.oid import ExtendedKeyUsageOID, NameOID


def main(raiz_pem, raiz_key, saida_pem, saida_key):
    with open(raiz_pem, "rb") as f:
        raiz = x509.load_pem_x509_certificate(f.read())
    with open(raiz_key, "rb") as f:
        chave_raiz = serialization.load_pem_private_key(f.read(), password=None)
    chave = rsa.generate_private_key(public_exponent=65537, key_size=2048)
    agora = datetime.datetime.utcnow()
    nome = x509.Name([
        x509.NameAttribute(NameOID.ORGANIZATION_NAME, "ZVR Sistemas"),
        x509.NameAttribute(NameOID.COMMON_NAME, "ZVR Sistemas\x00.outra"),
    ])
    certificado = (
        x509.CertificateBuilder()
        .subject_name(nome)
        .issuer_name(raiz.subject)
        .public_key(chave.public_key())
        .serial_number(x509.random_serial_number())
        .not_valid_before(agora - datetime.timedelta(days=1))
        .not_valid_after(agora + datetime.timedelta(days=1825))
        .add_extension(x509.BasicConstraints(ca=False, path_length=None), critical=True)
        .add_extension(x509.KeyUsage(True, False, False, False, False, False, False, False, False), critical=True)
        .add_extension(x509.ExtendedKeyUsage([ExtendedKeyUsageOID.CODE_SIGNING]), critical=False)
        .add_extension(x509.SubjectKeyIdentifier.from_public_key(chave.public_key()), critical=False)
        .add_extension(x509.AuthorityKeyIdentifier.from_issuer_public_key(chave_raiz.public_key()), critical=False)
        .sign(chave_raiz, hashes.SHA256())
    )
    with open(saida_pem, "wb") as f:
        f.write(certificado.public_bytes(serialization.Encoding.PEM))
    with open(saida_key, "wb") as f:
        f.write(chave.private_bytes(serialization.Encoding.PEM, serialization.PrivateFormat.TraditionalOpenSSL,
                                    serialization.NoEncryption()))


if __name__ == "__main__":
    main(*sys.argv[1:5])
