// The few functions of GNU libstdc++ that the program's exes define themselves, so that the
// parts of the library behind the originals stay out (about 90 KB of a 300 KB exe):
//
// - the terminate handler, whose original writes the exception's type to a console this
//   program does not have, with a whole C++ name demangler and printf to do it;
// - the functions the containers call to raise their errors, whose originals build the
//   standard exceptions around a second, copy-on-write string class of their own.
//
// The errors keep their meaning: the allocation and cast errors are the standard types;
// the others, which would be the program's own fault, arrive as a Falha with the library's
// text, and are reported like any other failure of the program.
//
// What this relies on, and what must stay true:
// - libstdc++ is linked statically (-static-libstdc++): only then does the linker take our
//   definitions and leave the archive's members out. With the library as a DLL the originals
//   would be used, silently. CMakeLists.txt builds this file only for g++ with mingw, where
//   the exes are linked so.
// - The std::__throw_* functions below mirror one member of the archive, functexcept.o,
//   exactly (15 functions in GCC 12). Should a function of that member be called and missing
//   here, the linker pulls the member in for it, and its other definitions collide with ours:
//   the build fails with "multiple definition". A new GCC that adds one to the member shows up
//   the same way. __verbose_terminate_handler is a member of its own (vterminate.o).
// - Only the exes get this: the tests link the library's originals, so std::out_of_range
//   and its kin stay what they are there. tests/fixtures/erro_da_biblioteca.cpp shows the
//   substitution at work, and a test checks that the exe holds none of the library's error
//   classes.
#include <windows.h>

#include <cstdarg>
#include <cstddef>
#include <cstdlib>
#include <exception>
#include <new>
#include <string>
#include <typeinfo>
#include <utility>

#include "platform/sistema/Erros.h"
#include "platform/sistema/Numeros.h"

namespace {

void Acrescentar(std::wstring& s, const char* sTexto) {
    for (const char* p = sTexto; *p != '\0'; ++p) s += static_cast<wchar_t>(static_cast<unsigned char>(*p));
}

[[noreturn]] void Lancar(std::wstring sTexto) {
    std::wstring s = L"Erro interno do programa";
    if (!sTexto.empty()) s += L": " + sTexto;
    throw plataforma::Falha(s);
}

[[noreturn]] void Lancar(const char* sTexto) {
    std::wstring s;
    if (sTexto != nullptr) Acrescentar(s, sTexto);
    Lancar(std::move(s));
}

}  // namespace

namespace __gnu_cxx {

void __verbose_terminate_handler() {
    ::OutputDebugStringW(L"ZVRUpdate: exceção não tratada, o programa termina\n");
    std::abort();
}

}  // namespace __gnu_cxx

namespace std {

void __throw_bad_alloc() {
    throw bad_alloc();
}
void __throw_bad_array_new_length() {
    throw bad_array_new_length();
}
void __throw_bad_cast() {
    throw bad_cast();
}
void __throw_bad_typeid() {
    throw bad_typeid();
}
void __throw_bad_exception() {
    throw bad_exception();
}
void __throw_logic_error(const char* s) {
    Lancar(s);
}
void __throw_domain_error(const char* s) {
    Lancar(s);
}
void __throw_invalid_argument(const char* s) {
    Lancar(s);
}
void __throw_length_error(const char* s) {
    Lancar(s);
}
void __throw_out_of_range(const char* s) {
    Lancar(s);
}
// The library's formats use %s for the function's name and %zu for the numbers.
void __throw_out_of_range_fmt(const char* sFormato, ...) {
    std::wstring s;
    va_list args;
    va_start(args, sFormato);
    for (const char* p = sFormato; p != nullptr && *p != '\0'; ++p) {
        if (*p != '%') {
            s += static_cast<wchar_t>(static_cast<unsigned char>(*p));
        } else if (p[1] == 's') {
            const char* sArg = va_arg(args, const char*);
            if (sArg != nullptr) Acrescentar(s, sArg);
            ++p;
        } else if (p[1] == 'z' && p[2] == 'u') {
            s += plataforma::Decimal(va_arg(args, std::size_t));
            p += 2;
        } else {
            s += L'%';
        }
    }
    va_end(args);
    Lancar(std::move(s));
}
void __throw_runtime_error(const char* s) {
    Lancar(s);
}
void __throw_range_error(const char* s) {
    Lancar(s);
}
void __throw_overflow_error(const char* s) {
    Lancar(s);
}
void __throw_underflow_error(const char* s) {
    Lancar(s);
}

}  // namespace std
