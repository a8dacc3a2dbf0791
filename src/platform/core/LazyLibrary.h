// Libraries the program opens the first time it needs them, instead of
// linking them. Every linked library is loaded and relocated before main()
// runs; these (libcurl with its TLS chain, OpenSSL's crypto library, SQLite)
// are not needed before the first frame is on screen, and together cost a
// launch as much as the rest of its own start.
//
// An interface is a struct of function pointers typed from the library's
// header, filled once by lazy::open; see Curl.h, Crypto.h and Sqlite.h.
#pragma once

#include <initializer_list>
#include <string>

namespace jc::lazy {

struct Symbol {
    void** slot;
    const char* name;
};

// Opens the first of `files` that loads and looks up every symbol into its
// slot. False when none can be used; `error` then says why, and it is logged.
bool open(const char* what, std::initializer_list<const char*> files, std::initializer_list<Symbol> symbols,
          std::string& error);

// An interface filled once by `load(api, error)`, which returns whether it
// can be used. Made as a function's static, so the first thread that asks
// loads it and the others wait.
template <typename Api>
class Loaded {
public:
    template <typename Load>
    explicit Loaded(Load load) {
        m_ok = load(m_api, m_error);
    }
    const Api* api() const { return m_ok ? &m_api : nullptr; }
    const std::string& error() const { return m_error; }

private:
    Api m_api;
    bool m_ok = false;
    std::string m_error;
};

}  // namespace jc::lazy

// Helpers for an interface struct: a member per function, typed from its
// declaration, and the symbol to look it up.
#define JC_LAZY_MEMBER(function) decltype(&::function) function = nullptr;
#define JC_LAZY_SYMBOL(function) ::jc::lazy::Symbol{reinterpret_cast<void**>(&api.function), #function},
