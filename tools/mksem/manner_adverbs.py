#!/usr/bin/env python3
"""Prints the manner adverbs of data/sem/meanings.txt, one a line.

    manner_adverbs.py WORDNET_DIR > list

The adverbs in -ly of WordNet's data.adv that are derived from an adjective
(a pertainym pointer: "quickly" from "quick"), of the scanner's letters a-z
and at most 40 bytes (the dictionary's key length), without the adverbs of
time, frequency, degree and comment below, which say when, how often or how
much rather than how. The list is derived once and kept in meanings.txt;
run this again when WordNet or the exclusions change.
"""
import re
import sys

from wordnet import synset_lines

NOT_MANNER = set("""
absolutely accordingly actually additionally admittedly allegedly alternatively
annually apparently approximately arguably basically barely certainly chiefly
clearly commonly comparatively completely consequently considerably constantly
continually continuously conversely correspondingly currently customarily daily
decidedly definitely directly doubtlessly early entirely equally especially
essentially eventually evidently exactly exceedingly exceptionally exclusively
extremely fairly finally firstly formerly fortnightly fortunately frequently
fully generally greatly habitually hardly highly hopefully hourly immediately
importantly incidentally increasingly infinitely initially instantly
intermittently invariably ironically largely lastly lately latterly likely
literally luckily mainly markedly merely momentarily monthly mostly namely
naturally nearly necessarily newly nightly nominally normally notably noticeably
obviously occasionally oddly only ordinarily originally overly partially
particularly partly periodically permanently perpetually personally possibly
practically predominantly presently presumably previously primarily principally
probably purely quarterly rarely really reasonably recently regularly relatively
reportedly respectively roughly scarcely seasonally secondly seemingly
significantly similarly simply simultaneously slightly solely specifically
sporadically strictly subsequently substantially successively sufficiently
supposedly surely surprisingly temporarily terribly thirdly totally truly
typically ultimately undoubtedly unfortunately uniquely universally unusually
usually utterly vastly virtually weekly wholly widely yearly
""".split())


def main(wordnet):
    words = set()
    for _, _, lemmas, pointers in synset_lines(f"{wordnet}/data.adv"):
        for n, w in enumerate(lemmas, 1):
            if not re.fullmatch(r"[a-z]+ly", w) or len(w) > 40 or w in NOT_MANNER:
                continue
            # A pointer of the whole synset (source 00) or of this lemma.
            if any(sym == "\\" and int(st[:2], 16) in (0, n) for sym, _, st in pointers):
                words.add(w)
    for w in sorted(words):
        print(w)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: manner_adverbs.py WORDNET_DIR")
    main(sys.argv[1])
