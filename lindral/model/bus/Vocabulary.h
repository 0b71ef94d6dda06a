#pragma once
// The vocabulary of the program: one constant for each element type, event type and attribute
// key it names, types in the namespace types and keys in the namespace keys (types::dropped,
// keys::label). The list and the exact texts are in Vocabulary.def.
//
// Each constant is a reference to an sType or sKey interned from its text, so a type or key that
// any other code builds from the same text is equal to it. A type and a key of the same text
// (types::bitmap, keys::bitmap) are unrelated: they live in separate registries. No constant has
// a base type; only files read later give types their bases.
//
// Order of initialisation: the references themselves are bound during constant initialisation,
// before any code runs, and the values behind them are made by this library's first initialiser.
// The dynamic loader runs a library's initialisers before those of every program or library that
// links it, and inside this library nothing runs earlier. So any global initialiser, in this or
// any other library, may use the constants. They are never destroyed: they stay valid during the
// destructors of other globals at exit.

#include <kesto/sKey.h>
#include <kesto/sType.h>

namespace types {
#define LINDRAL_TYPE(name, text) extern const sType& name;
#define LINDRAL_KEY(name, text)
#include <model/bus/Vocabulary.def>
#undef LINDRAL_TYPE
#undef LINDRAL_KEY
} // namespace types

namespace keys {
#define LINDRAL_TYPE(name, text)
#define LINDRAL_KEY(name, text) extern const sKey& name;
#include <model/bus/Vocabulary.def>
#undef LINDRAL_TYPE
#undef LINDRAL_KEY
} // namespace keys
