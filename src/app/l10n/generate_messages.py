#!/usr/bin/env python3
"""Checks the message tables in l10n/texts and writes the C++ sources of the catalogue.

Usage: generate_messages.py <texts folder> <output folder>
       generate_messages.py --plural-categories <language> ...   (counts on stdin, one per line)

The second form prints "<language> <count> <category>" for each count by the rules the checks use, so that tests
can hold them against ICU.

Every fault in the tables is reported as "<file>: <key>: <what>" and ends the run with status 1, so the
build stops before a broken text can reach a screen. Only the standard library is used.
"""

import json
import re
import sys
from pathlib import Path

PLURAL_FORMS = ("zero", "one", "two", "few", "many", "other")


def _one_other(n):
    return "one" if n == 1 else "other"


def _east_slavic(n):
    if n % 10 == 1 and n % 100 != 11:
        return "one"
    if 2 <= n % 10 <= 4 and not 12 <= n % 100 <= 14:
        return "few"
    return "many"


def _romance(one):
    """One for the counts in `one`, many for whole millions ("1000000 de fichiers"), other for the rest."""
    return lambda n: "one" if n in one else "many" if n != 0 and n % 1000000 == 0 else "other"


# The CLDR cardinal rule of each language for whole counts, as ICU gives it (tests compare the two). Counts are
# integers, so a category that only fractions reach (Czech "many", the "other" of Polish, Russian and Ukrainian)
# never matters. Portuguese is European Portuguese (pt_PT), where 0 takes "other".
INTEGER_RULES = {
    "ar": lambda n: ("zero" if n == 0 else "one" if n == 1 else "two" if n == 2 else "few" if 3 <= n % 100 <= 10
                     else "many" if 11 <= n % 100 <= 99 else "other"),
    "cs": lambda n: "one" if n == 1 else "few" if 2 <= n <= 4 else "other",
    "es": _romance({1}),
    "fr": _romance({0, 1}),
    "hi": lambda n: "one" if n in (0, 1) else "other",
    "it": _romance({1}),
    "ja": lambda n: "other",
    "ko": lambda n: "other",
    "pl": lambda n: ("one" if n == 1 else "few" if 2 <= n % 10 <= 4 and not 12 <= n % 100 <= 14 else "many"),
    "pt": _romance({1}),
    "ro": lambda n: "one" if n == 1 else "few" if n == 0 or 1 <= n % 100 <= 19 else "other",
    "ru": _east_slavic,
    "uk": _east_slavic,
    "zh": lambda n: "other",
}
# The rules repeat every 100 counts, apart from the whole millions.
RULE_SAMPLE = list(range(0, 1000)) + [1000000, 2000000]


def integer_category(language, count):
    return INTEGER_RULES.get(language, _one_other)(count)


def chosen_form(language, count, given):
    """The form a count takes: exactly 0, 1 and 2 first, then the category (two falls back to few), else other."""
    if count == 0 and "zero" in given:
        return "zero"
    if count == 1:
        return "one"
    if count == 2 and "two" in given:
        return "two"
    category = integer_category(language, count)
    if category in given:
        return category
    if category == "two" and "few" in given:
        return "few"
    return "other"


def counts_by_category(language):
    result = {}
    for n in RULE_SAMPLE:
        result.setdefault(integer_category(language, n), []).append(n)
    return result


def listed_counts(counts):
    return ", ".join(str(n) for n in counts[:4]) + (", …" if len(counts) > 4 else "")


FIXED_TEXT_AROUND_FORM = ("before", "after")

# Parameter kind: C++ parameter type, and how the value becomes text (None: inserted as it is).
KINDS = {
    "int": ("qint64", "QString::number({name})"),
    "text": ("const QString &", None),
    "decimal": ("double", "formatDecimal(m_language, {name})"),
    "any": ("const QVariant &", "{name}.toString()"),
}
SAMPLE_ARGUMENTS = {"int": "1", "text": 'u"<{name}>"_s', "decimal": "3.0", "any": 'QVariant(u"<{name}>"_s)'}
# Members of L that a key must not hide.
RESERVED_NAMES = {"localeName", "of", "tryOf"}
IDENTIFIER = re.compile(r"[a-z][A-Za-z0-9]*\Z")
TOKEN = re.compile(r"\{([^{}]*)\}|[{}]")


class Problems:
    def __init__(self):
        self.lines = []

    def add(self, where, key, what):
        self.lines.append(f"{where}: {key}: {what}" if key else f"{where}: {what}")


def load_json(path, problems):
    """Reads a JSON file, reporting duplicate keys in any object."""

    def no_duplicates(pairs):
        seen = {}
        for key, value in pairs:
            if key in seen:
                problems.add(path, key, "duplicate key")
            seen[key] = value
        return seen

    try:
        with open(path, encoding="utf-8") as f:
            return json.load(f, object_pairs_hook=no_duplicates)
    except (OSError, ValueError) as e:
        problems.add(path, None, f"cannot read: {e}")
        return None


def parse_template(text, params, where, key, problems, unused=frozenset()):
    """Splits a text into literal pieces and placeholders; None when the text is faulty."""
    pieces = []
    pos = 0
    ok = True
    for m in TOKEN.finditer(text):
        if m.start() > pos:
            pieces.append(("text", text[pos:m.start()]))
        pos = m.end()
        name = m.group(1)
        if name is None:
            problems.add(where, key, f"stray brace at position {m.start()}")
            ok = False
        elif name not in params:
            problems.add(where, key, f"unknown placeholder {{{name}}}")
            ok = False
        elif name in unused:
            problems.add(where, key, f"placeholder {{{name}}} of a parameter marked unused")
            ok = False
        else:
            pieces.append(("param", name))
    if pos < len(text):
        pieces.append(("text", text[pos:]))
    return pieces if ok else None


def used_params(pieces):
    return {value for kind, value in pieces if kind == "param"}


class Key:
    def __init__(self, area, name, params, plural):
        self.area = area
        self.name = name
        self.params = params  # list of (name, kind)
        self.unused = set()  # parameters the callers pass but no text shows
        self.plural = plural  # name of the count parameter or None
        self.texts = {}  # language -> pieces, or for plural keys language -> {form: pieces}
        self.complete = []  # the languages that must answer this key, in catalogue order


def read_area_complete(data, path, languages, problems):
    """The languages an area requires beyond the catalogue's complete ones: "all" or a list of codes."""
    value = data.get("complete", [])
    if value == "all":
        return list(languages)
    if not isinstance(value, list) or not all(isinstance(code, str) for code in value):
        problems.add(path, None, '"complete" must be "all" or a list of language codes')
        return []
    for code in value:
        if code not in languages:
            problems.add(path, None, f"complete language {code!r} is not in the language list")
    return [code for code in value if code in languages]


def read_schema(area, path, languages, problems, all_keys):
    """The keys of one area and the languages that must answer all of them besides the catalogue's."""
    data = load_json(path, problems)
    if not isinstance(data, dict) or not isinstance(data.get("keys"), list):
        if data is not None:
            problems.add(path, None, 'expected an object with a list "keys"')
        return [], []
    unknown_fields = set(data) - {"keys", "complete"}
    if unknown_fields:
        problems.add(path, None, f"unknown fields {sorted(unknown_fields)}")
    area_complete = read_area_complete(data, path, languages, problems)
    keys = []
    for entry in data["keys"]:
        name = entry.get("key") if isinstance(entry, dict) else None
        if not isinstance(name, str) or not IDENTIFIER.match(name) or name in RESERVED_NAMES:
            problems.add(path, name, "key must be a lower camel case name and not a member of L")
            continue
        if name in all_keys:
            problems.add(path, name, f"duplicate key (also in area {all_keys[name].area})")
            continue
        unknown_fields = set(entry) - {"key", "params", "plural"}
        if unknown_fields:
            problems.add(path, name, f"unknown fields {sorted(unknown_fields)}")
        params = []
        unused = set()
        for p in entry.get("params", []):
            pname, kind = (p.get("name"), p.get("kind")) if isinstance(p, dict) else (None, None)
            if isinstance(p, dict) and p.get("unused", False) not in (True, False):
                problems.add(path, name, f"parameter {pname}: \"unused\" must be true or false")
            elif not isinstance(pname, str) or not IDENTIFIER.match(pname):
                problems.add(path, name, f"bad parameter name {pname!r}")
            elif kind not in KINDS:
                problems.add(path, name, f"parameter {pname}: unknown kind {kind!r} (one of {', '.join(KINDS)})")
            elif any(pname == n for n, _ in params):
                problems.add(path, name, f"parameter {pname} appears twice")
            else:
                params.append((pname, kind))
                if p.get("unused"):
                    unused.add(pname)
        plural = entry.get("plural")
        if plural is not None and ((plural, "int") not in params or plural in unused):
            problems.add(path, name, f"plural marker {plural!r} must name an int parameter that the texts show")
            plural = None
        key = Key(area, name, params, plural)
        key.unused = unused
        all_keys[name] = key
        keys.append(key)
    return keys, area_complete


def read_plain_or_joined(key, value, where, problems):
    if not isinstance(value, str):
        problems.add(where, key.name, "expected a text")
        return None
    params = dict(key.params)
    pieces = parse_template(value, params, where, key.name, problems, key.unused)
    if pieces is None:
        return None
    missing = [n for n, _ in key.params if n not in used_params(pieces) and n not in key.unused]
    if missing:
        problems.add(where, key.name, "missing placeholders " + ", ".join("{%s}" % n for n in missing))
        return None
    return pieces


def read_plural(key, language, value, where, problems):
    if not isinstance(value, dict):
        problems.add(where, key.name, 'expected an object of plural forms ("one", "other", ...)')
        return None
    by_category = counts_by_category(language)
    # Zero, one and two forms are allowed everywhere because a count of exactly 0, 1 or 2 takes them first.
    allowed = set(by_category) | {"zero", "one", "two", "other"}
    params = dict(key.params)
    parsed = {}
    ok = True
    for form, text in value.items():
        if form not in PLURAL_FORMS and form not in FIXED_TEXT_AROUND_FORM:
            problems.add(where, key.name, f"bad plural category {form!r} (one of {', '.join(PLURAL_FORMS)})")
            ok = False
        elif form in PLURAL_FORMS and form not in allowed:
            problems.add(where, key.name, f"plural category {form!r} never applies in {language} to a whole count")
            ok = False
        elif not isinstance(text, str):
            problems.add(where, key.name, f"{form}: expected a text")
            ok = False
        else:
            pieces = parse_template(text, params, where, f"{key.name}.{form}", problems, key.unused)
            ok = ok and pieces is not None
            parsed[form] = pieces
    if not ok:
        return None
    # Every category that the language's rule gives some count must have its form, or that count would read
    # in the wrong number ("2 plików").
    required = ["one", "other"] + [c for c in PLURAL_FORMS if c in by_category and c not in ("one", "other")]
    for category in required:
        if category not in parsed:
            counts = by_category.get(category)
            why = f": {language} uses it for {listed_counts(counts)}" if counts else ""
            problems.add(where, key.name, f'plural form "{category}" is missing{why}')
            ok = False
    if not ok:
        return None
    around = used_params(parsed.get("before", [])) | used_params(parsed.get("after", []))
    forms = {f: p for f, p in parsed.items() if f in PLURAL_FORMS}
    served = {}
    for n in RULE_SAMPLE:
        served.setdefault(chosen_form(language, n, forms), []).append(n)
    for pname in (n for n, _ in key.params if n not in key.unused):
        # A form that serves a single count may name it in words ("one fixture"); any other must show it.
        needed_in = [f for f in forms if len(served.get(f, [])) != 1] if pname == key.plural else list(forms)
        lacking = [f for f in needed_in if pname not in used_params(forms[f]) and pname not in around]
        for form in lacking:
            counts = served.get(form, [])
            why = f" (it serves {listed_counts(counts)})" if pname == key.plural and counts else ""
            problems.add(where, key.name, f"missing placeholder {{{pname}}} in form {form}{why}")
            ok = False
    if not ok:
        return None
    before, after = parsed.get("before", []), parsed.get("after", [])
    return {f: before + p + after for f, p in forms.items()}


def read_catalogue(texts_dir, problems):
    catalogue_path = texts_dir / "catalogue.json"
    catalogue = load_json(catalogue_path, problems)
    if not isinstance(catalogue, dict):
        return None
    languages = catalogue.get("languages", [])
    complete = catalogue.get("complete", [])
    fallback = catalogue.get("fallback")
    areas = catalogue.get("areas", [])
    for code in languages:
        if not re.fullmatch(r"[a-z]{2}", str(code)):
            problems.add(catalogue_path, None, f"bad language code {code!r}")
    for code in complete:
        if code not in languages:
            problems.add(catalogue_path, None, f"complete language {code!r} is not in the language list")
    if fallback not in complete:
        problems.add(catalogue_path, None, "the fallback language must be a complete language")
    for folder in sorted(p.name for p in texts_dir.iterdir() if p.is_dir()):
        if folder not in areas:
            problems.add(texts_dir / folder, None, 'area is not listed in "areas" of catalogue.json')
    if problems.lines:
        return None

    all_keys = {}
    keys = []
    for area in areas:
        area_dir = texts_dir / area
        if not (area_dir / "schema.json").is_file():
            problems.add(area_dir / "schema.json", None, "schema file missing")
            continue
        area_keys, area_complete = read_schema(area, area_dir / "schema.json", languages, problems, all_keys)
        keys += area_keys
        by_name = {k.name: k for k in area_keys}
        for path in sorted(area_dir.glob("*.json")):
            if path.name == "schema.json":
                continue
            language = path.stem
            if language not in languages:
                problems.add(path, None, "file of an unknown language")
                continue
            table = load_json(path, problems)
            if not isinstance(table, dict):
                if table is not None:
                    problems.add(path, None, "expected an object of key: text")
                continue
            for name, value in table.items():
                key = by_name.get(name)
                if key is None:
                    problems.add(path, name, f"key is not in {area}/schema.json")
                    continue
                if key.plural:
                    pieces = read_plural(key, language, value, path, problems)
                else:
                    pieces = read_plain_or_joined(key, value, path, problems)
                if pieces is not None:
                    key.texts[language] = pieces
        required = [code for code in languages if code in complete or code in area_complete]
        for key in area_keys:
            key.complete = required
        for language in required:
            for key in area_keys:
                if language not in key.texts:
                    problems.add(area_dir / f"{language}.json", key.name, "text missing in a complete language")
    check_counts(texts_dir, keys, all_keys, problems)
    return {"languages": languages, "complete": complete, "fallback": fallback, "keys": keys}


COUNT_EXCEPTIONS = "count_exceptions.json"
NUMBER_KINDS = ("int", "decimal")


def check_counts(texts_dir, keys, all_keys, problems):
    """A message that shows a number gives plural forms, or is listed in count_exceptions.json with the reason why
    its words never change with that number ("Stations: {count}", a unit sign, only fixed values)."""
    path = texts_dir / COUNT_EXCEPTIONS
    exceptions = load_json(path, problems) if path.is_file() else {}
    if not isinstance(exceptions, dict):
        if exceptions is not None:
            problems.add(path, None, "expected an object of key: reason")
        return
    for name, reason in exceptions.items():
        key = all_keys.get(name)
        if not isinstance(reason, str) or not reason.strip():
            problems.add(path, name, "give the reason why the words never change with the number")
        elif key is None:
            problems.add(path, name, "no such key")
        elif key.plural:
            problems.add(path, name, "the key has plural forms; drop it from the list")
        elif not any(kind in NUMBER_KINDS and n not in key.unused for n, kind in key.params):
            problems.add(path, name, "the key shows no number; drop it from the list")
    for key in keys:
        shown = [n for n, kind in key.params if kind in NUMBER_KINDS and n not in key.unused]
        if shown and not key.plural and key.name not in exceptions:
            numbers = ", ".join("{%s}" % n for n in shown)
            problems.add(texts_dir / key.area / "schema.json", key.name,
                         f"shows the number {numbers} but gives no plural forms: mark it plural, or list it in "
                         f"{COUNT_EXCEPTIONS} with the reason why its words never change with the number")


def cpp_string(text):
    """A UTF-16 literal; everything outside printable ASCII is escaped so invisible characters stay visible."""
    out = []
    for ch in text:
        code = ord(ch)
        if ch in '"\\':
            out.append("\\" + ch)
        elif ch == "\n":
            out.append("\\n")
        elif 0x20 <= code < 0x7F:
            out.append(ch)
        elif code <= 0xFFFF:
            out.append(f"\\u{code:04X}")
        else:
            out.append(f"\\U{code:08X}")
    return 'u"' + "".join(out) + '"'


def cpp_language(code):
    return "Language::" + code.capitalize()


def text_form(pname):
    """The local holding a value's text; the underscore keeps it apart from every parameter name."""
    return pname + "_text"


def value_name(key, pname):
    kind = dict(key.params)[pname]
    return pname if KINDS[kind][1] is None else text_form(pname)


def merged(pieces):
    result = []
    for kind, value in pieces:
        if kind == "text" and result and result[-1][0] == "text":
            result[-1] = ("text", result[-1][1] + value)
        elif not (kind == "text" and value == ""):
            result.append((kind, value))
    return result


def join_expression(key, pieces):
    pieces = merged(pieces)
    if not pieces:
        return "QString()"
    if len(pieces) == 1:
        kind, value = pieces[0]
        return cpp_string(value) + "_s" if kind == "text" else value_name(key, value)
    parts = [cpp_string(v) if k == "text" else value_name(key, v) for k, v in pieces]
    return "joinPieces({" + ", ".join(parts) + "})"


def plural_statement(key, forms, indent, rules_of):
    given = " | ".join("PluralForm::" + f.capitalize() for f in PLURAL_FORMS if f in forms)
    lines = [f"{indent}switch (choosePluralForm({rules_of}, {key.plural}, {given})) {{"]
    for form in PLURAL_FORMS:
        if form in forms and form != "other":
            lines.append(f"{indent}case PluralForm::{form.capitalize()}:")
            lines.append(f"{indent}    return {join_expression(key, forms[form])};")
    lines.append(f"{indent}default:")
    lines.append(f"{indent}    return {join_expression(key, forms['other'])};")
    lines.append(f"{indent}}}")
    return lines


def answer_lines(key, texts, indent, rules_of="m_language"):
    if key.plural:
        return plural_statement(key, texts, indent, rules_of)
    return [f"{indent}return {join_expression(key, texts)};"]


def signature(key, qualified):
    # Only the definition marks a parameter no text shows, which keeps the unused-parameter warning quiet.
    params = ", ".join(f"{'[[maybe_unused]] ' if qualified and name in key.unused else ''}"
                       f"{KINDS[kind][0]}{'' if KINDS[kind][0].endswith('&') else ' '}{name}"
                       for name, kind in key.params)
    prefix = "MessageTexts::" if qualified else ""
    return f"QString {prefix}{key.name}({params}) const"


def definition(key, catalogue):
    fallback = catalogue["fallback"]
    lines = [signature(key, True), "{"]
    for pname, kind in key.params:
        conversion = KINDS[kind][1]
        if conversion and pname not in key.unused:
            lines.append(f"    const QString {text_form(pname)} = {conversion.format(name=pname)};")
    # Languages whose answer is the same code share one case.
    groups = {}
    for language in catalogue["languages"]:
        if language == fallback or language not in key.texts:
            continue
        body = "\n".join(answer_lines(key, key.texts[language], "        "))
        if body != "\n".join(answer_lines(key, key.texts[fallback], "        ", cpp_language(fallback))):
            groups.setdefault(body, []).append(language)
    if groups:
        lines.append("    switch (m_language) {")
        for body, languages in groups.items():
            lines += [f"    case {cpp_language(code)}:" for code in languages]
            lines += body.split("\n")
        lines += ["    default:", "        break;", "    }"]
    # Languages still without this text show the fallback's, counted by the fallback's own plural rules.
    lines += answer_lines(key, key.texts[fallback], "    ", cpp_language(fallback))
    lines.append("}")
    return "\n".join(lines)


HEADER_NOTE = "// Generated by src/app/l10n/generate_messages.py from src/app/l10n/texts; edit those, not this file.\n"


def write_header(catalogue):
    uses_variant = any(kind == "any" for k in catalogue["keys"] for _, kind in k.params)
    lines = [HEADER_NOTE, "#pragma once", "", '#include "l10n/language.h"', "", "#include <QString>"]
    if uses_variant:
        lines.append("#include <QVariant>")
    lines += ["", "namespace tolvek {", "",
              "// One accessor per message key, in layout order; L adds the language's name and lookup.",
              "class MessageTexts", "{", "public:"]
    area = None
    for key in catalogue["keys"]:
        if key.area != area:
            area = key.area
            lines.append(f"    // {area}")
        lines.append(f"    {signature(key, False)};")
    lines += ["", "protected:", "    explicit MessageTexts(Language language) : m_language(language) {}", "",
              "    Language m_language;", "};", "", "} // namespace tolvek", ""]
    return "\n".join(lines)


def write_source(catalogue):
    lines = [HEADER_NOTE, '#include "l10n/message_texts.h"', "", '#include "l10n/message_forms.h"', "",
             "using namespace Qt::Literals::StringLiterals;", "", "namespace tolvek {", ""]
    for key in catalogue["keys"]:
        lines += [definition(key, catalogue), ""]
    lines += ["} // namespace tolvek", ""]
    return "\n".join(lines)


def sample_text(key, pieces, language):
    """A form's text with the sample values in place and the count left as its placeholder."""
    parts = []
    for kind, value in merged(pieces):
        if kind == "text":
            parts.append(cpp_string(value))
        elif value == key.plural:
            parts.append(cpp_string("{" + value + "}"))
        else:
            param_kind = dict(key.params)[value]
            parts.append({"int": 'u"1"', "text": cpp_string(f"<{value}>"), "any": cpp_string(f"<{value}>"),
                          "decimal": f"formatDecimal({cpp_language(language)}, 3.0)"}[param_kind])
    return "QString()" if not parts else "joinPieces({" + ", ".join(parts) + "})"


def write_samples(catalogue):
    """The header and the source of the sample answers: the table is compiled once, in a source of its own."""
    header = [HEADER_NOTE, "#pragma once", "", '#include "l10n/app_localizations.h"', "", "#include <QList>",
              "#include <QStringList>", "#include <QVariant>", "",
              "// For tests: every key answered with sample values (integers 1, decimals 3, texts \"<name>\"),",
              "// with the languages that must answer it.",
              "namespace tolvek::message_samples {", "",
              "struct Sample", "{", "    QString area;", "    QString key;", "    QString text;",
              "    QStringList complete;", "};", "",
              "QList<Sample> answerAll(const L &l);", "", "} // namespace tolvek::message_samples", ""]
    # A table of small functions: one expression of every answer at once cost minutes of compile time.
    source = [HEADER_NOTE, '#include "l10n/message_samples.h"', "", "#include <iterator>", "",
              "namespace tolvek::message_samples {", "", "using namespace Qt::Literals::StringLiterals;", "",
              "namespace {", "", "struct Row", "{", "    const char16_t *area;", "    const char16_t *key;",
              "    QString (*answer)(const L &);", "    const char16_t *complete; // languages, separated by spaces",
              "};", "", "const Row kRows[] = {"]
    for key in catalogue["keys"]:
        args = ", ".join(SAMPLE_ARGUMENTS[kind].format(name=name) for name, kind in key.params)
        complete = " ".join(key.complete)
        source.append(f'    {{u"{key.area}", u"{key.name}", [](const L &l) {{ return l.{key.name}({args}); }}, '
                      f'u"{complete}"}},')
    source += ["};", "", "} // namespace", "",
               "QList<Sample> answerAll(const L &l)", "{", "    QList<Sample> samples;",
               "    samples.reserve(std::size(kRows));", "    for (const Row &row : kRows) {",
               "        samples.append({QString::fromUtf16(row.area), QString::fromUtf16(row.key), row.answer(l),",
               "                        QString::fromUtf16(row.complete).split(u' ', Qt::SkipEmptyParts)});",
               "    }", "    return samples;", "}", "", "} // namespace tolvek::message_samples", ""]
    return "\n".join(header), "\n".join(source)


def write_plural_samples(catalogue):
    """The header and the source of the plural samples, built like the sample answers."""
    header = [HEADER_NOTE, "#pragma once", "", '#include "l10n/app_localizations.h"',
              '#include "l10n/message_forms.h"', "", "#include <QHash>", "#include <QList>", "#include <QVariant>", "",
              "#include <functional>", "",
              "// For tests: every key that chooses its wording by a count, answered for any count (the other values",
              "// as in message_samples.h), and per language the text of each form it gives, the count still written",
              "// as its placeholder.",
              "namespace tolvek::message_samples {", "",
              "struct PluralSample", "{", "    QString key;", "    QString count;",
              "    std::function<QString(const L &, qint64)> answer;",
              "    QHash<QString, QHash<QString, QString>> forms;", "};", "",
              "QList<PluralSample> pluralKeys();", "", "} // namespace tolvek::message_samples", ""]
    # One small function per key, for the same reason as the sample answers.
    source = [HEADER_NOTE, '#include "l10n/message_plural_samples.h"', "", "#include <iterator>", "",
              "namespace tolvek::message_samples {", "", "using namespace Qt::Literals::StringLiterals;", "",
              "namespace {", "", "using Forms = QHash<QString, QHash<QString, QString>>;", "",
              "struct Row", "{", "    const char16_t *key;", "    const char16_t *count;",
              "    QString (*answer)(const L &, qint64);", "    Forms (*forms)();", "};", "",
              "const Row kRows[] = {"]
    for key in (k for k in catalogue["keys"] if k.plural):
        args = ", ".join("count" if name == key.plural else SAMPLE_ARGUMENTS[kind].format(name=name)
                         for name, kind in key.params)
        source.append(f'    {{u"{key.name}", u"{key.plural}",')
        source.append(f"     [](const L &l, qint64 count) {{ return l.{key.name}({args}); }},")
        source.append("     [] {")
        source.append("         return Forms{")
        for language in catalogue["languages"]:
            if language not in key.texts:
                continue
            forms = ", ".join(f'{{u"{form}"_s, {sample_text(key, pieces, language)}}}'
                              for form, pieces in key.texts[language].items())
            source.append(f'             {{u"{language}"_s, {{{forms}}}}},')
        source.append("         };")
        source.append("     }},")
    source += ["};", "", "} // namespace", "",
               "QList<PluralSample> pluralKeys()", "{", "    QList<PluralSample> keys;",
               "    keys.reserve(std::size(kRows));", "    for (const Row &row : kRows)",
               "        keys.append({QString::fromUtf16(row.key), QString::fromUtf16(row.count), row.answer, row.forms()});",
               "    return keys;", "}", "", "} // namespace tolvek::message_samples", ""]
    return "\n".join(header), "\n".join(source)


def write_if_changed(path, text):
    if path.exists() and path.read_text(encoding="utf-8") == text:
        return
    path.write_text(text, encoding="utf-8")


def print_plural_categories(languages, counts):
    for language in languages:
        for count in counts:
            print(language, count, integer_category(language, count))


def main(argv):
    if len(argv) >= 2 and argv[1] == "--plural-categories":
        print_plural_categories(argv[2:], [int(line) for line in sys.stdin if line.strip()])
        return 0
    if len(argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    texts_dir, out_dir = Path(argv[1]), Path(argv[2])
    problems = Problems()
    catalogue = read_catalogue(texts_dir, problems)
    if problems.lines or catalogue is None:
        for line in problems.lines:
            print(f"error: {line}", file=sys.stderr)
        return 1
    out_dir.mkdir(parents=True, exist_ok=True)
    write_if_changed(out_dir / "message_texts.h", write_header(catalogue))
    write_if_changed(out_dir / "message_texts.cpp", write_source(catalogue))
    for name, (header, source) in (("message_samples", write_samples(catalogue)),
                                   ("message_plural_samples", write_plural_samples(catalogue))):
        write_if_changed(out_dir / f"{name}.h", header)
        write_if_changed(out_dir / f"{name}.cpp", source)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
