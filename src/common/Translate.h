// The texts a user reads, in the language chosen. The program's own texts are written in
// Russian; a front end that carries translations sets the lookup here, so that the model's
// messages (a file refused, the reason a system call gave) follow the window's or the
// runner's language. Without one (the tests, the Python module, a runner built without Qt) a
// text stays as written.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace growsim {

// Looks up `source` (UTF-8) of `context` into `text`: false when there is no translation. `n`
// >= 0 picks a plural form.
using TTranslator = bool (*)(const char* context, const char* source, const char* disambiguation,
                             int n, std::string& text);

// The front end's lookup (null: the texts as written). Set while no other thread reads a text.
void SetTranslator(TTranslator translator);

// `source` in the language chosen, its %n (if `n` >= 0) replaced by `n`. Called as Qt's
// translate() is, so that Qt's translation tools find the texts.
std::string Translated(const char* context, const char* source,
                       const char* disambiguation = nullptr, int n = -1);

// `pattern` with %1, %2, ... %9 replaced by `args` in order, in one pass: a replacement that
// itself holds "%2" is left as it is.
std::string Filled(std::string_view pattern, std::initializer_list<std::string_view> args);

} // namespace growsim
