// SHA-256, block by block.
#include "platform/sistema/Sha256.h"

#include <cstring>

// x86_64 only: an i686 build may run under an emulator that reports the SHA instructions and
// does not carry them out (qemu-user's i386 does: an illegal instruction).
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <cpuid.h>
#include <immintrin.h>
// Hashes a stream of bytes that arrives in pieces of any size. Acrescentar cuts it into 64-byte
// blocks, keeping an unfinished one in pendente_, and Blocos folds whole blocks into estado_
// through the SHA instructions or the portable Bloco, as fixed at construction. Final pads through
// Acrescentar itself, writes out the state and resets the object for the next message. Both routes
// read and leave estado_ in the same a to h word order.
#define ZVR_SHA_NI 1
#endif

namespace plataforma {

namespace {

// Four words are loaded at a time by BlocosShaNi and one by Bloco, so the order is that of the
// rounds.
constexpr std::uint32_t kK[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// n must stay within 1 to 31, since a shift by 32 is undefined; the amounts used here run from 2
// to 25.
constexpr std::uint32_t Rot(std::uint32_t x, int n) {
    return (x >> n) | (x << (32 - n));
}

#ifdef ZVR_SHA_NI
// The compression of whole blocks with the SHA extensions: two rounds an instruction, the
// message schedule four words at a time. State kept as ABEF and CDGH, as they want it.
__attribute__((target("sha,ssse3,sse4.1"))) void BlocosShaNi(std::uint32_t estado[8], const unsigned char* p,
                                                             std::size_t n) {
    // Reverses the bytes inside each 32-bit word: the message is big-endian, the processor
    // little-endian.
    const __m128i kOrdem = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);
    __m128i tmp = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&estado[0])), 0xB1);
    __m128i estado1 = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&estado[4])), 0x1B);
    // From the lowest lane up, tmp is b a d c and estado1 is h g f e; this joins them as f e b a,
    // and the blend below as h g d c.
    __m128i estado0 = _mm_alignr_epi8(tmp, estado1, 8);
    estado1 = _mm_blend_epi16(estado1, tmp, 0xF0);
    for (; n >= 64; p += 64, n -= 64) {
        const __m128i abef = estado0, cdgh = estado1;
        __m128i w[4];
        // Each turn does four rounds. w is a ring of the last 16 schedule words, its oldest vector
        // rewritten in place.
        for (int g = 0; g < 16; ++g) {
            if (g < 4)
                w[g] =
                    _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * g)), kOrdem);
            __m128i m =
                _mm_add_epi32(w[g % 4], _mm_loadu_si128(reinterpret_cast<const __m128i*>(&kK[4 * g])));
            // Takes only the two low words of m and returns the new ABEF; the old one serves as
            // CDGH, so the two variables trade roles here and trade back at the second call.
            estado1 = _mm_sha256rnds2_epu32(estado1, estado0, m);
            if (g >= 3 && g < 15) {
                __m128i& proximo = w[(g + 1) % 4];
                // Adds the words seven back. With g = 3 these are W9 to W12, and w[0] becomes W16
                // to W19. It must read w[(g + 3) % 4] before the msg1 step below overwrites that
                // vector.
                proximo = _mm_add_epi32(proximo, _mm_alignr_epi8(w[g % 4], w[(g + 3) % 4], 4));
                proximo = _mm_sha256msg2_epu32(proximo, w[g % 4]);
            }
            m = _mm_shuffle_epi32(m, 0x0E);
            estado0 = _mm_sha256rnds2_epu32(estado0, estado1, m);
            if (g >= 1 && g < 13) w[(g + 3) % 4] = _mm_sha256msg1_epu32(w[(g + 3) % 4], w[g % 4]);
        }
        estado0 = _mm_add_epi32(estado0, abef);
        estado1 = _mm_add_epi32(estado1, cdgh);
    }
    tmp = _mm_shuffle_epi32(estado0, 0x1B);
    estado1 = _mm_shuffle_epi32(estado1, 0xB1);
    // Undoes the packing, back to a b c d and e f g h. This blend needs estado1 before the next
    // line replaces it.
    estado0 = _mm_blend_epi16(tmp, estado1, 0xF0);
    estado1 = _mm_alignr_epi8(estado1, tmp, 8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&estado[0]), estado0);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&estado[4]), estado1);
}
#endif

}  // namespace

bool Sha256::TemAceleracao() {
#ifdef ZVR_SHA_NI
    // Asked of the processor once per process, at the first call.
    static const bool tem = [] {
        unsigned a = 0, b = 0, c = 0, d = 0;
        if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
        // Read before the second query, which overwrites c.
        const bool sse = (c & (1u << 9)) && (c & (1u << 19));  // SSSE3, SSE4.1
        if (!sse || !__get_cpuid_count(7, 0, &a, &b, &c, &d)) return false;
        return (b & (1u << 29)) != 0;  // SHA
    }();
    return tem;
#else
    return false;
#endif
}

Sha256::Sha256(bool acelerado) : acelerado_(acelerado && TemAceleracao()) {
    Reiniciar();
}

void Sha256::Blocos(const unsigned char* p, std::size_t n) {
#ifdef ZVR_SHA_NI
    if (acelerado_) {
        BlocosShaNi(estado_, p, n);
        return;
    }
#endif
    for (; n >= 64; p += 64, n -= 64) Bloco(p);
}

void Sha256::Reiniciar() {
    static constexpr std::uint32_t kInicio[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                                 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    std::memcpy(estado_, kInicio, sizeof estado_);
    nPendente_ = 0;
    total_ = 0;
}

void Sha256::Bloco(const unsigned char* p) {
    std::uint32_t w[64];
    for (int i = 0; i < 16; ++i)
        w[i] = std::uint32_t{p[4 * i]} << 24 | std::uint32_t{p[4 * i + 1]} << 16 |
               std::uint32_t{p[4 * i + 2]} << 8 | p[4 * i + 3];
    // Each new word depends on those 2, 7, 15 and 16 places back, so they are made in order.
    for (int i = 16; i < 64; ++i) {
        const std::uint32_t s0 = Rot(w[i - 15], 7) ^ Rot(w[i - 15], 18) ^ (w[i - 15] >> 3);
        const std::uint32_t s1 = Rot(w[i - 2], 17) ^ Rot(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    std::uint32_t a = estado_[0], b = estado_[1], c = estado_[2], d = estado_[3], e = estado_[4],
                  f = estado_[5], g = estado_[6], h = estado_[7];
    for (int i = 0; i < 64; ++i) {
        const std::uint32_t t1 =
            h + (Rot(e, 6) ^ Rot(e, 11) ^ Rot(e, 25)) + ((e & f) ^ (~e & g)) + kK[i] + w[i];
        const std::uint32_t t2 = (Rot(a, 2) ^ Rot(a, 13) ^ Rot(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
        // The order matters: each variable takes its neighbour's old value before that neighbour
        // changes.
        h = g, g = f, f = e, e = d + t1, d = c, c = b, b = a, a = t1 + t2;
    }
    estado_[0] += a, estado_[1] += b, estado_[2] += c, estado_[3] += d;
    estado_[4] += e, estado_[5] += f, estado_[6] += g, estado_[7] += h;
}

void Sha256::Acrescentar(const void* dados, std::size_t n) {
    if (n == 0) return;  // dados may then be null
    const auto* p = static_cast<const unsigned char*>(dados);
    total_ += n;
    if (nPendente_ > 0) {
        // Fills the pending block first. With 60 bytes held and 10 arriving, k is 4: the block is
        // hashed and the other 6 are held below.
        const std::size_t k = n < 64 - nPendente_ ? n : 64 - nPendente_;
        std::memcpy(pendente_ + nPendente_, p, k);
        nPendente_ += k, p += k, n -= k;
        if (nPendente_ < 64) return;
        Blocos(pendente_, 64);
        nPendente_ = 0;
    }
    // Rounds down to whole blocks, hashed straight from the caller's memory: of 200 bytes, 192 go
    // now and 8 wait.
    const std::size_t inteiros = n & ~std::size_t{63};
    Blocos(p, inteiros);
    p += inteiros, n -= inteiros;
    std::memcpy(pendente_, p, n);
    nPendente_ = n;
}

Digesto256 Sha256::Final() {
    // Taken before the padding, which Acrescentar also counts in total_.
    const std::uint64_t bits = total_ * 8;
    const unsigned char um = 0x80;
    Acrescentar(&um, 1);
    const unsigned char zeros[64] = {};
    // Leaves exactly 8 bytes of a block for the length. After "abc" and 0x80, 4 are held and 52
    // zeros follow; with 61 held the length no longer fits, so 59 zeros run into a second block.
    Acrescentar(zeros, (nPendente_ <= 56 ? 56 : 120) - nPendente_);
    unsigned char tamanho[8];
    for (int i = 0; i < 8; ++i) tamanho[i] = static_cast<unsigned char>(bits >> (56 - 8 * i));
    // Completes the last block, so estado_ holds the final value and nothing stays pending.
    Acrescentar(tamanho, 8);
    Digesto256 d;
    for (int i = 0; i < 8; ++i)
        for (int k = 0; k < 4; ++k) d[4 * i + k] = static_cast<unsigned char>(estado_[i] >> (24 - 8 * k));
    Reiniciar();
    return d;
}

}  // namespace plataforma
