#!/usr/bin/env python3
"""Writes a random family for the family benchmark into a folder:
  family.txt   PERSONS statements "A is father of B." (each person's father
               drawn among the 40 persons before it), the two ancestor
               rules, and who-questions about the last QUESTIONS persons
  family.pl    the same facts and rules for SWI-Prolog, with the questions
               answered by findall (one answer line per question)
Names are made of two or three upper-case syllables. Fixed seed.

  make_family.py OUT_DIR [PERSONS] [QUESTIONS]"""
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


def main():
    out = sys.argv[1]
    persons = int(sys.argv[2]) if len(sys.argv) > 2 else 1000
    questions = int(sys.argv[3]) if len(sys.argv) > 3 else 1
    rng = random.Random(SEED)
    who = names(persons, rng)
    father = {}
    for i in range(1, persons):
        father[i] = rng.randrange(max(0, i - WINDOW), i)
    os.makedirs(out, exist_ok=True)
    asked = list(range(persons - questions, persons))
    with open(os.path.join(out, "family.txt"), "w") as f:
        for i in range(1, persons):
            f.write("%s is father of %s.\n" % (who[father[i]], who[i]))
        f.write("@X is ancestor of @Y if @X is father of @Y.\n")
        f.write("@X is ancestor of @Y if @Z is father of @Y; @X is ancestor of @Z.\n")
        for i in asked:
            f.write("who is ancestor of %s?\n" % who[i])
    with open(os.path.join(out, "family.pl"), "w") as f:
        for i in range(1, persons):
            f.write("father('%s', '%s').\n" % (who[father[i]], who[i]))
        f.write("ancestor(X, Y) :- father(X, Y).\n")
        f.write("ancestor(X, Y) :- father(Z, Y), ancestor(X, Z).\n")
        f.write("asked([%s]).\n" % ", ".join("'%s'" % who[i] for i in asked))


if __name__ == "__main__":
    main()
