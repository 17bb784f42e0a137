#!/usr/bin/python3
"""Reads a metrics file with the scraper library's own parser and prints one
line per sample, `name{label="value",...} number`, labels sorted and values
in JSON quoting, so that tests can compare what a scraper would store.

Exits with 1 and a reason when the text does not parse, a family appears
twice, a family is not a gauge or has no HELP text."""
import json
import sys

from prometheus_client.parser import text_string_to_metric_families


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        text = f.read()
    seen = set()
    try:
        for family in text_string_to_metric_families(text):
            if family.name in seen:
                raise ValueError("family twice: " + family.name)
            seen.add(family.name)
            if family.type != "gauge":
                raise ValueError("not a gauge: " + family.name)
            if not family.documentation:
                raise ValueError("no help: " + family.name)
            for sample in family.samples:
                labels = ",".join(
                    "%s=%s" % (k, json.dumps(v)) for k, v in sorted(sample.labels.items()))
                print("%s{%s} %.15g" % (sample.name, labels, sample.value))
    except ValueError as error:
        print("unparsable: %s" % error)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
