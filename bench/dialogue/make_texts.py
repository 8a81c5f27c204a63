#!/usr/bin/env python3
"""Writes the texts of the dialogue benchmark into a folder:
  statements_1000.txt, statements_5000.txt   simple subject-verb-object
                                             statements (the first is the
                                             start of the second)
  statements_100000.txt                      the 5,000 statements followed
                                             by 95,000 more of the same forms
  fathers_100000.txt                         100,000 "A is father of B."
                                             with 200,000 distinct names
  first_statements.txt, first_fathers.txt    one question about a stored
                                             statement of each large text
  questions_1000.txt, questions_5000.txt     the same statements followed by
                                             1,000 questions about them
Words come from a bounded sample of the dictionary sources: the verbs of
data/dict/irregular_verbs.txt, the nouns of data/dict/nouns.txt and nouns of
WordNet's index.noun. Fixed seed. Every sentence begins with a lower-case
word (a capitalised first word reads as a proper name).

  make_texts.py OUT_DIR [WORDNET_DIR]"""
import os
import random
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
DICT = os.path.join(HERE, "..", "..", "data", "dict")
SEED = 16
NOUN_SAMPLE = 300
QUESTIONS = 1000
SIZES = (1000, 5000)
LARGE = 100000

# Verbs whose past form the grammar reads as another word class first
# ("saw", "found", "felt", ...); they are left out of the sample.
PAST_READ_OTHERWISE = {"bear", "bind", "fall", "feel", "find", "grind", "see", "slay",
                       "spit", "wind"}


def words(path):
    with open(path, encoding="latin-1") as f:
        for line in f:
            line = line.strip()
            if line and not line.startswith("#"):
                yield line.split()


def third_person(v):
    if v.endswith("y") and len(v) > 1 and v[-2] not in "aeiou":
        return v[:-1] + "ies"
    if v.endswith(("s", "sh", "ch", "x", "z", "o")):
        return v + "es"
    return v + "s"


def an(n):
    return ("an " if n[0] in "aeiou" else "a ") + n


def plural(n):
    if n.endswith("y") and n[-2] not in "aeiou":
        return n[:-1] + "ies"
    if n.endswith(("s", "sh", "ch", "x", "z")):
        return n + "es"
    return n + "s"


def wordnet_nouns(wordnet_dir):
    """Nouns of index.noun that WordNet knows in no other class and finds in
    its tagged texts: plain lower-case words of 4 to 9 letters, no word in
    "s" (plurals and names), none whose plural is irregular or doubtful
    (noun.exc, words in "o", "f" and "fe")."""
    def lemmas(name, common=False):
        path = os.path.join(wordnet_dir, "index." + name)
        if not os.path.exists(path):
            return set()
        out = set()
        with open(path, encoding="latin-1") as f:
            for line in f:
                if line.startswith(" "):
                    continue
                fields = line.split()
                # lemma pos synset_cnt p_cnt [ptr...] sense_cnt tagsense_cnt
                tagged = int(fields[5 + int(fields[3])])
                if not common or tagged > 0:
                    out.add(fields[0])
        return out
    others = lemmas("verb") | lemmas("adj") | lemmas("adv")
    exc = os.path.join(wordnet_dir, "noun.exc")
    if os.path.exists(exc):
        with open(exc, encoding="latin-1") as f:
            others |= {line.split()[1] for line in f if len(line.split()) > 1}
    return sorted(w for w in lemmas("noun", common=True)
                  if w.isalpha() and w.islower() and w.isascii() and 4 <= len(w) <= 9
                  and not w.endswith(("s", "o", "f", "fe")) and w not in others)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    out_dir = sys.argv[1]
    wordnet_dir = sys.argv[2] if len(sys.argv) > 2 else "/usr/share/wordnet"
    rnd = random.Random(SEED)

    verbs = [(b, third_person(b), past) for b, past, _ in words(os.path.join(DICT, "irregular_verbs.txt"))
             if b not in PAST_READ_OTHERWISE]
    nouns = [(n, pl) for n, pl in words(os.path.join(DICT, "nouns.txt"))]
    pool = wordnet_nouns(wordnet_dir)
    nouns += [(n, plural(n)) for n in rnd.sample(pool, min(NOUN_SAMPLE, len(pool)))]

    facts = []  # (determiner, subject noun, verb, object noun)
    lines = []

    def statement(rnd):
        s, o, v = rnd.choice(nouns), rnd.choice(nouns), rnd.choice(verbs)
        form = rnd.randrange(4)
        if form == 0:
            lines.append(f"the {s[0]} {v[1]} the {o[0]}.")
        elif form == 1:
            lines.append(f"{an(s[0])} {v[2]} {an(o[0])}.")
        elif form == 2:
            lines.append(f"the {s[1]} {v[0]} the {o[1]}.")
        else:
            lines.append(f"the {s[0]} {v[2]} the {o[1]}.")
        facts.append((s, v, o))

    for _ in range(max(SIZES)):
        statement(rnd)

    os.makedirs(out_dir, exist_ok=True)
    for size in SIZES:
        questions = []
        for _ in range(QUESTIONS):
            # Half about a stored statement, half about any words.
            if rnd.randrange(2):
                s, v, o = facts[rnd.randrange(size)]
            else:
                s, o, v = rnd.choice(nouns), rnd.choice(nouns), rnd.choice(verbs)
            form = rnd.randrange(4)
            if form == 0:
                questions.append(f"does the {s[0]} {v[0]} the {o[0]}?")
            elif form == 1:
                questions.append(f"did the {s[0]} {v[0]} {an(o[0])}?")
            elif form == 2:
                questions.append(f"who {v[2]} the {o[0]}?")
            else:
                questions.append(f"what did the {s[0]} {v[0]}?")
        with open(os.path.join(out_dir, f"statements_{size}.txt"), "w") as f:
            f.write("\n".join(lines[:size]) + "\n")
        with open(os.path.join(out_dir, f"questions_{size}.txt"), "w") as f:
            f.write("\n".join(lines[:size] + questions) + "\n")
    # A stream of its own, so the texts above stay as they were.
    more = random.Random(SEED + 1)
    while len(lines) < LARGE:
        statement(more)
    with open(os.path.join(out_dir, f"statements_{LARGE}.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")
    s, v, o = facts[LARGE // 2]
    with open(os.path.join(out_dir, "first_statements.txt"), "w") as f:
        f.write(f"does the {s[0]} {v[0]} the {o[0]}?\n")
    # Names of four upper-case syllables, each used once.
    names = random.Random(SEED + 2)
    syllables = [c + v for c in "BDFGKLMNPRSTVZ" for v in "AIOU"]
    seen, fathers = set(), []
    while len(seen) < 2 * LARGE:
        n = "".join(names.choice(syllables) for _ in range(4))
        if n not in seen:
            seen.add(n)
            fathers.append(n)
    with open(os.path.join(out_dir, f"fathers_{LARGE}.txt"), "w") as f:
        f.write("".join(f"{fathers[2 * i]} is father of {fathers[2 * i + 1]}.\n"
                        for i in range(LARGE)))
    with open(os.path.join(out_dir, "first_fathers.txt"), "w") as f:
        f.write(f"who is father of {fathers[LARGE + 1]}?\n")


if __name__ == "__main__":
    main()
