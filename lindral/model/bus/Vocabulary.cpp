#include <model/bus/Vocabulary.h>

#include <memory>

namespace {

// Storage for one constant that stays unconstructed until the vocabulary is made, so that the
// references can be bound to it before any code runs. It never destroys its value: a global of
// other code may still use a constant in its destructor.
template <class T> union Slot {
    constexpr Slot() : unset() {}
    ~Slot() {}

    char unset;
    T value;
};

struct TypeSlots
{
#define LINDRAL_TYPE(name, text) Slot<sType> name;
#define LINDRAL_KEY(name, text)
#include <model/bus/Vocabulary.def>
#undef LINDRAL_TYPE
#undef LINDRAL_KEY
};

struct KeySlots
{
#define LINDRAL_TYPE(name, text)
#define LINDRAL_KEY(name, text) Slot<sKey> name;
#include <model/bus/Vocabulary.def>
#undef LINDRAL_TYPE
#undef LINDRAL_KEY
};

constinit TypeSlots type_slots;
constinit KeySlots key_slots;

// Interns every text. The registries of types and keys are made on their first use, so this is
// safe however early it runs.
struct VocabularyMaker
{
    VocabularyMaker()
    {
#define LINDRAL_TYPE(name, text) std::construct_at(&type_slots.name.value, text);
#define LINDRAL_KEY(name, text) std::construct_at(&key_slots.name.value, text);
#include <model/bus/Vocabulary.def>
#undef LINDRAL_TYPE
#undef LINDRAL_KEY
    }
};

// 101 is the earliest priority open to programs: the constants exist before any other global of
// this library is initialised, whatever the link order of its files.
__attribute__((init_priority(101))) const VocabularyMaker vocabulary_maker;

} // namespace

// constinit: the compiler proves that each reference is bound before any code runs.
#define LINDRAL_TYPE(name, text) constinit const sType& types::name = type_slots.name.value;
#define LINDRAL_KEY(name, text) constinit const sKey& keys::name = key_slots.name.value;
#include <model/bus/Vocabulary.def>
#undef LINDRAL_TYPE
#undef LINDRAL_KEY
