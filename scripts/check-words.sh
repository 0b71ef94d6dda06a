#!/usr/bin/env bash
# Checks that the program names each word (element type or attribute key) once: in the
# vocabulary (lindral/model/bus/Vocabulary.def, as types::... and keys::...), or by interned_word
# in the one source file that alone names it. In lindral/, sitewalker/ and platform/, outside
# lindral/model/bus, it fails on
#   - a type or key built from a literal text: sKey("label"), sType{"user"},
#     static const sKey name_key("name");
#   - an interned_word of a word that the vocabulary holds, or that another file interns too;
#   - an interned_word in a header, which every file that includes it names.
# Exits non-zero and names every such line. kesto/ lies below the vocabulary and is not checked.
#
#   scripts/check-words.sh [TREE]     (TREE: the checkout to check; default: this one)
#
# Needs bash, find, xargs and grep only.
set -euo pipefail
tree=${1:-"$(dirname "$0")/.."}
cd "$tree"

vocabulary=lindral/model/bus/Vocabulary.def
[ -f "$vocabulary" ] || { echo "check-words: $vocabulary does not exist" >&2; exit 2; }

# The vocabulary's words as "Type text" and "Key text".
declare -A in_vocabulary=()
entry='^LINDRAL_(TYPE|KEY)\([A-Za-z_][A-Za-z0-9_]*, "([^"]*)"\)'
while IFS= read -r line; do
    [[ $line =~ $entry ]] || continue
    case ${BASH_REMATCH[1]} in TYPE) kind=Type ;; *) kind=Key ;; esac
    in_vocabulary["$kind ${BASH_REMATCH[2]}"]=1
done < "$vocabulary"

sources=$(find lindral sitewalker platform -path lindral/model/bus -prune -o -type f \
              \( -name '*.h' -o -name '*.cpp' \) -print | sort)

failures=0
fail() {
    echo "$1"
    failures=$((failures + 1))
}

# sKey or sType, an optional name, then ( or { and a literal text.
literal='(^|[^A-Za-z0-9_])s(Key|Type)([[:space:]]+[A-Za-z_][A-Za-z0-9_]*)?[[:space:]]*[({][[:space:]]*"'
comment='^[^:]+:[0-9]+:[[:space:]]*//'
where='^([^:]+:[0-9]+):[[:space:]]*(.*)$'
while IFS= read -r hit; do
    [[ $hit =~ $comment ]] && continue
    [[ $hit =~ $where ]] || continue
    fail "${BASH_REMATCH[1]}: makes a word from its text (${BASH_REMATCH[2]}); take it from Vocabulary.def, or from interned_word in the one file that alone names it"
done < <(xargs grep -nHE "$literal" <<< "$sources" || true)

# Every interned_word<sKey|sType, "text"> as FILE:LINE:TEXT.
interned='^([^:]+):([0-9]+):.*interned_word<[[:space:]]*s(Key|Type)[[:space:]]*,[[:space:]]*"([^"]*)"'
declare -A interned_in=()
while IFS= read -r hit; do
    [[ $hit =~ $interned ]] || continue
    source=${BASH_REMATCH[1]} number=${BASH_REMATCH[2]} word="${BASH_REMATCH[3]} ${BASH_REMATCH[4]}"
    [[ $hit =~ $comment ]] && continue
    if [ -n "${in_vocabulary[$word]+set}" ]; then
        fail "$source:$number: interns $word, which Vocabulary.def holds"
    fi
    if [[ $source == *.h ]]; then
        fail "$source:$number: interns $word in a header; a word that several files name goes to Vocabulary.def"
    fi
    other=${interned_in[$word]:-}
    if [ -n "$other" ] && [ "$other" != "$source" ]; then
        fail "$source:$number: interns $word, which $other interns too; a word that several files name goes to Vocabulary.def"
    fi
    [ -n "$other" ] || interned_in[$word]=$source
done < <(xargs grep -nHE 'interned_word<' <<< "$sources" || true)

if [ "$failures" -gt 0 ]; then
    echo "check-words: $failures word(s) named outside the vocabulary" >&2
    exit 1
fi
echo "check-words: every word comes from the vocabulary or from its one file's interned_word"
