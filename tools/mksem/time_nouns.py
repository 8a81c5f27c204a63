#!/usr/bin/env python3
"""Prints the time nouns of data/sem/meanings.txt, one "is0 WORD time" a line.

    time_nouns.py WORDNET_DIR > list

The nouns of WordNet's index.noun whose first sense (the most frequent one)
lies in the lexicographer file noun.time (28): "spring" the season and
"morning", not "age" or "lunch", whose first senses are no times. Of the
scanner's letters a-z and at most 40 bytes (the dictionary's key length).
Left out are the first senses below "rate" and "musical time" (speeds,
frequencies and tempos, which WordNet files with the times: "speed",
"tempo").

A noun whose first sense WordNet writes with a capital letter ("Monday",
"January", "Christmas") is typed as a proper name in a sentence, and a
proper name's text is its words in capitals: such a noun is printed in
capitals as well ("MONDAY"). The list is derived once and kept in
meanings.txt; run this again when WordNet or the exclusions change.
"""
import re
import sys

from wordnet import synset_lines

NOT_TIME = {"rate", "musical_time"}  # heads of first senses that are no times


def synsets(wordnet):
    data = {}
    for offset, lexfile, lemmas, pointers in synset_lines(f"{wordnet}/data.noun"):
        hypernyms = [o for sym, o, _ in pointers if sym in ("@", "@i")]
        data[offset] = (lexfile, lemmas, hypernyms)
    return data


def below(data, offset, heads):
    """Whether a hypernym of the synset at `offset` (or the synset itself)
    has a first lemma in `heads`."""
    todo, seen = [offset], set()
    while todo:
        o = todo.pop()
        if o in seen:
            continue
        seen.add(o)
        _, lemmas, hypernyms = data[o]
        if lemmas[0].lower() in heads:
            return True
        todo.extend(hypernyms)
    return False


def main(wordnet):
    data = synsets(wordnet)
    words, names = set(), set()
    with open(f"{wordnet}/index.noun", encoding="latin-1") as index:
        for line in index:
            if line.startswith(" "):
                continue
            fields = line.split()
            lemma = fields[0]
            if not re.fullmatch(r"[a-z]+", lemma) or len(lemma) > 40:
                continue
            first = fields[6 + int(fields[3])]
            lexfile, lemmas, _ = data[first]
            if lexfile != "28" or below(data, first, NOT_TIME):
                continue
            words.add(lemma)
            if any(l.lower() == lemma and l[0].isupper() for l in lemmas):
                names.add(lemma.upper())
    for w in sorted(words) + sorted(names):
        print(f"is0 {w} time")


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: time_nouns.py WORDNET_DIR")
    main(sys.argv[1])
