#!/usr/bin/env python3
"""Writes a family for the family benchmark into a folder:
  facts.txt     PERSONS-1 statements "A is father of B." (each person's
                father drawn among the 40 persons before it; with SHAPE
                chain, person i is the father of person i+1)
  bound.txt     the two ancestor rules, the recursive one with its first
                goal bound by the question ("@Z is father of @Y; @X is
                ancestor of @Z")
  unbound.txt   the same with the first goal unbound ("@X is father of @Y;
                @Y is ancestor of @Z")
  question.txt  "who is ancestor of P?" about the last person
  bound.pl, unbound.pl  the same facts and rules for SWI-Prolog, and
                asked/1 naming the person asked about
Names are made of two or three upper-case syllables. Fixed seed.

  make_family.py OUT_DIR [PERSONS] [SHAPE: family|chain]"""
import os
import random
import sys

SEED = 37
WINDOW = 40


def names(n, rng):
    cons = "BDFGKLMNPRSTVZ"
    vows = "AIOU"
    syl = [c + v for c in cons for v in vows]
    seen, out = set(), []
    while len(out) < n:
        k = 2 if len(out) < len(syl) * len(syl) // 2 else 3
        w = "".join(rng.choice(syl) for _ in range(k))
        if w not in seen:
            seen.add(w)
            out.append(w)
    return out


RULES = {
    "bound": ("@X is ancestor of @Y if @X is father of @Y.\n"
              "@X is ancestor of @Y if @Z is father of @Y; @X is ancestor of @Z.\n",
              "ancestor(X, Y) :- father(X, Y).\n"
              "ancestor(X, Y) :- father(Z, Y), ancestor(X, Z).\n"),
    "unbound": ("@X is ancestor of @Z if @X is father of @Z.\n"
                "@X is ancestor of @Z if @X is father of @Y; @Y is ancestor of @Z.\n",
                "ancestor(X, Z) :- father(X, Z).\n"
                "ancestor(X, Z) :- father(X, Y), ancestor(Y, Z).\n"),
}


def main():
    out = sys.argv[1]
    persons = int(sys.argv[2]) if len(sys.argv) > 2 else 1000
    shape = sys.argv[3] if len(sys.argv) > 3 else "family"
    rng = random.Random(SEED)
    who = names(persons, rng)
    father = {}
    for i in range(1, persons):
        father[i] = i - 1 if shape == "chain" else rng.randrange(max(0, i - WINDOW), i)
    os.makedirs(out, exist_ok=True)
    asked = who[persons - 1]
    with open(os.path.join(out, "facts.txt"), "w") as f:
        for i in range(1, persons):
            f.write("%s is father of %s.\n" % (who[father[i]], who[i]))
    with open(os.path.join(out, "question.txt"), "w") as f:
        f.write("who is ancestor of %s?\n" % asked)
    for order, (text, prolog) in RULES.items():
        with open(os.path.join(out, order + ".txt"), "w") as f:
            f.write(text)
        with open(os.path.join(out, order + ".pl"), "w") as f:
            for i in range(1, persons):
                f.write("father('%s', '%s').\n" % (who[father[i]], who[i]))
            f.write(prolog)
            f.write("asked('%s').\n" % asked)


if __name__ == "__main__":
    main()
