#!/usr/bin/env python3
"""Pack PNG files (8-bit RGBA, as rsvg-convert writes them) into one .ico whose every image is
stored as PNG, which Windows Vista and later read at any size. Standard library only.
Usage: ico.py out.ico in16.png in24.png ..."""
import struct, sys

def tamanho(png):
    if png[:8] != b'\x89PNG\r\n\x1a\n':
        sys.exit('not a PNG')
    return struct.unpack('>II', png[16:24])

if __name__ == '__main__':
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    imagens = [open(p, 'rb').read() for p in sys.argv[2:]]
    cabecalho = struct.pack('<HHH', 0, 1, len(imagens))
    posicao = len(cabecalho) + 16 * len(imagens)
    entradas = b''
    for png in imagens:
        w, h = tamanho(png)
        # 256 is written as 0; the colour count, reserved, planes 1, 32 bits.
        entradas += struct.pack('<BBBBHHII', w % 256, h % 256, 0, 0, 1, 32, len(png), posicao)
        posicao += len(png)
    open(sys.argv[1], 'wb').write(cabecalho + entradas + b''.join(imagens))
