#!/usr/bin/env python3
"""Writes corpus.txt: the sentence forms the grammar reads (statements,
passives, yes/no and wh-questions, imperatives, "there is", compound
sentences, rule bodies, purpose forms, commands, assignments, expressions),
each form varied with words of the default dictionary. Fixed seed."""
import random

random.seed(12)
NAMES = ["John", "Mary", "Peter", "Anna", "Tom", "Kate", "Paul", "Jane"]
NOUNS = [("book", "books"), ("car", "cars"), ("cake", "cakes"), ("letter", "letters"),
         ("house", "houses"), ("apple", "apples"), ("window", "windows"),
         ("picture", "pictures"), ("song", "songs"), ("door", "doors"), ("boat", "boats"),
         ("garden", "gardens"), ("horse", "horses"), ("ship", "ships"), ("paper", "papers")]
# base, third person, past, participle
VERBS = [("buy", "buys", "bought", "bought"), ("see", "sees", "saw", "seen"),
         ("write", "writes", "wrote", "written"), ("eat", "eats", "ate", "eaten"),
         ("take", "takes", "took", "taken"), ("sell", "sells", "sold", "sold"),
         ("find", "finds", "found", "found"), ("like", "likes", "liked", "liked"),
         ("love", "loves", "loved", "loved"), ("want", "wants", "wanted", "wanted"),
         ("open", "opens", "opened", "opened"), ("paint", "paints", "painted", "painted"),
         ("clean", "cleans", "cleaned", "cleaned"), ("watch", "watches", "watched", "watched")]
ADJS = ["red", "big", "old", "new", "small", "green"]

FORMS = [
    "{P} {V3} {NP}.",
    "{P} {V3} the {N}!",
    "{P} {V3} the {A} {N}.",
    "the {N} was {VN} by {P}.",
    "the {N} is {VN} by {P}.",
    "yesterday, {P} {VD} the {N}.",
    "{P} {VD} {NP} and {P2} {VD2} the {N2}.",
    "does {P} {V} the {N}?",
    "did {P} {V} {NP}?",
    "is there a {N} on the table?",
    "is the {N} {VN} by {P}?",
    "can {P} {V} the {N}?",
    "will {P} {V} the {N}?",
    "who {VD} the {N}?",
    "who was {VN} by {P}?",
    "what {N} is on the table?",
    "how many {NP} are on the table?",
    "what does {P} do?",
    "what will {P} do tomorrow?",
    "what does {P} {V}?",
    "what {N} did {P} {V}?",
    "how many {NP} did {P} {V}?",
    "to whom did {P} give the {N}?",
    "by whom was the {N} {VN}?",
    "whom did {P} give the {N} to?",
    "to what city did {P} go?",
    "with how many {NP} did {P} come?",
    "how did {P} {V} the {N}?",
    "when did {P} {V} the {N}?",
    "where does {P} {V} {NP}?",
    "{V} the {N}!",
    "there is a {N} on the table.",
    "{P} {V3} {NP} if {P2} {V32} the {N}.",
    "{P} {V3} the {N} if {P2} {V32} {NP2}; {P3} {V33} the {N2}.",
    "{P} {V3} the {N}; {P2} {V32} the {N2}; {P3} {V33} {NP}.",
    "{P} {V3} the {N} so as to {P2} {V32} the {N2}.",
    "{P} {V3} the {N} in order to {P2} {V32} {NP2}.",
    "@X := {I} + {J} * 2.",
    "@X := ({I} - {J}) / 2 if {P} {V3} the {N}.",
    "X > {I} and Y < {J}.",
    "not X > {I} or Y = {J}.",
    "start block:.",
    "end block: \"rules\".",
    "remember sentence: {P} {V3} the {N} if {P2} {V32} {NP}.",
    "write: {P} {V3} the {N}.",
    "run: \"main\".",
    "block: \"rules\" {I}.",
]


def fill(form):
    n, np = random.choice(NOUNS)
    n2, np2 = random.choice(NOUNS)
    v = random.choice(VERBS)
    v2 = random.choice(VERBS)
    v3 = random.choice(VERBS)
    return form.format(
        P=random.choice(NAMES), P2=random.choice(NAMES), P3=random.choice(NAMES),
        N=n, NP=np, N2=n2, NP2=np2, A=random.choice(ADJS),
        V=v[0], V3=v[1], VD=v[2], VN=v[3], VD2=v2[2], V32=v2[1], V33=v3[1],
        I=random.randint(1, 99), J=random.randint(1, 99))


lines = []
for _ in range(24):
    for form in FORMS:
        lines.append(fill(form))
with open("corpus.txt", "w") as f:
    f.write("\n".join(lines) + "\n")
print(len(lines), "sentences")
