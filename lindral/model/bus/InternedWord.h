#pragma once
// The words that one file alone names, beside the program's vocabulary (Vocabulary.h): an
// element type or attribute key made from its text on first use and kept for the process, so that
// it may be used from any initialiser. Equal to every type or key built from the same text.
//
//     constexpr auto& tabs_key = interned_word<sKey, "tabs">;   // tabs_key() is the key
//
// A word that several files name stands once, in the vocabulary (Vocabulary.def); a header
// names none by interned_word, since each file that includes it names the word too.

#include <kesto/sKey.h>
#include <kesto/sType.h>

#include <algorithm>
#include <cstddef>

// A string literal as a template argument.
template <std::size_t N> struct WordText
{
    constexpr WordText(const char (&text)[N]) { std::copy_n(text, N, chars); }

    char chars[N];
};

// Word is sType or sKey.
template <class Word, WordText Text> const Word& interned_word()
{
    static const Word word(Text.chars);
    return word;
}
