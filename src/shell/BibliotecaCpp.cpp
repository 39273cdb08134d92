// The few entry points of GNU libstdc++ that this exe provides itself, so that the parts of
// the library behind the originals stay out of it (about 90 KB of a 300 KB exe):
//
// - the terminate handler, whose original writes the exception's type to a console this
//   program does not have, with a whole C++ name demangler and printf to do it;
// - the functions the containers call to raise their errors, whose originals build the
//   standard exceptions around a second, copy-on-write string class of their own.
//
// The errors keep their meaning: the allocation and cast errors are the standard types;
// the others, which would be the program's own fault, arrive as a Falha with the library's
// text. Tests and tools link the library's originals.
#include <windows.h>

#include <cstdlib>
#include <exception>
#include <new>
#include <string>
#include <typeinfo>

#include "platform/Erros.h"

namespace {

[[noreturn]] void Lancar(const char* sTexto) {
    std::wstring s = L"Erro interno do programa";
    if (sTexto != nullptr && *sTexto != '\0') {
        s += L": ";
        for (const char* p = sTexto; *p != '\0'; ++p)
            s += static_cast<wchar_t>(static_cast<unsigned char>(*p));
    }
    throw plataforma::Falha(s);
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
void __throw_out_of_range_fmt(const char* s, ...) {
    Lancar(s);  // the format's text, without its numbers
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
