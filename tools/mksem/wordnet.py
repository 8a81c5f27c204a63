"""Reads the synset lines of WordNet's data files (data.noun, data.adv, ...).

Each line: offset, lexicographer file number, part of speech, the lemma count
in hexadecimal, the lemmas each with a lexical id, the pointer count and the
pointers (symbol, target offset, part of speech, source/target in hex).
"""


def synset_lines(path):
    """Yields (offset, lexfile, lemmas, pointers) for each synset of the data
    file at `path`; pointers are (symbol, offset, source_target)."""
    with open(path, encoding="latin-1") as f:
        for line in f:
            if line.startswith(" "):
                continue  # the licence header
            fields = line.split()
            count = int(fields[3], 16)
            lemmas = [fields[4 + 2 * i] for i in range(count)]
            i = 4 + 2 * count
            pointers = []
            for _ in range(int(fields[i])):
                pointers.append((fields[i + 1], fields[i + 2], fields[i + 4]))
                i += 4
            yield fields[0], fields[1], lemmas, pointers
